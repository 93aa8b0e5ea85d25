// Views of an action for display and logging: its text with the card fields
// masked, one attribute value read out of an action text, the directions in
// which a link's schemas carry card data, and the short attribute text that
// names where an action came from.
#pragma once

#include "actions/ActionRecord.h"
#include "core/Variant.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

class XmlDocClass;

// Card-data bits of GetCardDataMask.
enum CardDataBits : qint32 {
    CardData_None = 0,
    CardData_Incoming = 1, // schemas ending "_I" (or in no direction)
    CardData_Outgoing = 2, // schemas ending "_O"
};

// The text of an action with the values of its card fields masked (in the
// action element and its item elements) when it is a card action, else the
// text unchanged; "<MASKED-DATA>" whenever it cannot be masked, so that
// nothing unmasked is shown.
// A document: its Xml text.
QString GetMaskedXml(const XmlDocClass &doc);
// An action's XML text.
QString GetMaskedXml(const QString &actionText);
// A longer text (the first entry) holding the action's text (the last
// entry): the longer text with the action's part masked.
QString GetMaskedXml(const QStringList &texts);
// A dynamic value holding a text or an array of texts; anything else gives
// "<MASKED-DATA>".
QString GetMaskedXml(const Variant &action);

// The value of the attribute of that whole name (Track1 is not Track10) in an
// XML text; nothing when the text has no such attribute. A value without its
// closing double quote raises Xml_Parse.
std::optional<QString> GetTextAttrVal(const QString &xmlText, const QString &attrName);

// In which directions the card schemas of the document's cache carry card
// data (CardDataBits).
qint32 GetCardDataMask(const XmlDocClass &doc);

// The first of WSNum, SalesOutlet and UserID that has a value, as
// name="value"; the empty text when none has. A document's root element
// becomes its current item.
QString GetWsAttrText(XmlDocClass &doc);
QString GetWsAttrText(const ActionRecord &record);

} // namespace qor
