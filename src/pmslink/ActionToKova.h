// The outbound half of the Kova conversion: an action document into the
// Kova records a PMS or a Kova-speaking device expects (several records
// joined by "||" for an action with item elements), a schema document into
// the link record that declares its fields, and a guest language code into
// the Kova code.
#pragma once

#include <QString>

namespace qor {

class KovaLinkContext;
class XmlDocClass;

// The Kova text of the document. Unknown attributes and invalid language
// codes are reported through the link's driver and the conversion goes on;
// any other error (an element without record type, a missing FktLogo)
// reaches the caller and nothing is returned. The document's item selection
// moves, and bill items gain the RoomNum and GuestNum of their bill.
QString XmlToKova(XmlDocClass &poXml, KovaLinkContext &link);

// The Kova language code of a guest language; psLangCode becomes the
// configured translation when there is one. Parse_InvAttrValue for a code
// that is no ISO language; "" for an empty code.
QString XmlToKovaLang(QString &psLangCode, const QString &psParsePath);

} // namespace qor
