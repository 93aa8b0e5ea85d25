// A secret item of a driver's type node (a login password): kept enciphered
// in the configuration file, a value typed in clear enciphered at the first
// read, and never shown; monitor lines show the mask in its place.
#pragma once

#include <QString>

namespace qor {

class DriverHost;

// What a monitor line shows in place of a secret.
extern const QString DriverSecretMask;
// The text the definitions declare for a secret until the site sets its own.
extern const QString DriverSecretPlaceholder;

// The plain text of the item name of the node path. A value in clear is
// written back enciphered (and the host's view of the node refreshed). An
// empty item, or one that holds the placeholder, counts as not configured:
// the empty text is returned.
QString ReadDriverSecret(const QString &path, const QString &name, const QString &placeholder, DriverHost *host);

} // namespace qor
