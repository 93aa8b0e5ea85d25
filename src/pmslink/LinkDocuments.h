// The schemas of the XML links: the sorting of a link schema into the cache
// that its name picks.
#pragma once

#include <QString>

namespace qor {

class XmlDocClass;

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
