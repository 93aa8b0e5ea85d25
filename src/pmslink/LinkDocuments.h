// The documents of the XML links: their (re-)initialisation, which keeps the
// schema caches that the factory filled, and the sorting of a link schema
// into the cache that its name picks.
#pragma once

#include <QString>

#include <initializer_list>

namespace qor {

class XmlDocClass;

// Init of every document with the declaration setting and the pack flag;
// a document that has a schema cache keeps it.
void InitLinkDocuments(std::initializer_list<XmlDocClass *> docs, const QString &xmlDecl, bool pack);

// Adds a schema to the cache its name picks. A schema describes records
// from the point of view of the end that wrote it: one of ours ending in
// "_I" (fromPeer false) and one of the peer's ending in "_O" describe what
// we send and go into out's cache, the opposite endings into in's; any
// other name into both, out first. The number of the last addition that
// failed (0 when all went in), its text in errorText.
qint32 AddLinkSchema(XmlDocClass &out, XmlDocClass &in, const QString &text, const QString &name, bool fromPeer,
                     QString &errorText);

// True when the name ends in neither "_I" nor "_O".
bool IsUnsidedSchemaName(const QString &name);

} // namespace qor
