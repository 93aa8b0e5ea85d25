// The direction schemas of a Kova link derived from one schema that the
// peer declares: which directions an action has, the attributes that only
// the request or only the answer carries, the joined bill schema, the
// inquiry derived from the posting request and the data-resynchronisation
// schemas supplied while the link's caches lack them.
#pragma once

#include <QString>

#include <memory>

namespace qor {

class XmlDocClass;

// Derives the schemas of psXmlSchema (a declared "<Action>Schema"), adds the
// "_O" ones to poOutXml's cache and the "_I" ones to poInXml's, and returns
// them in the cache of a new document. psFktLogo decides the directions of
// the room status. A text that does not parse raises Xml_Parse.
std::unique_ptr<XmlDocClass> DeriveKovaSchemas(const QString &psXmlSchema, XmlDocClass &poOutXml,
                                               XmlDocClass &poInXml, const QString &psFktLogo);

} // namespace qor
