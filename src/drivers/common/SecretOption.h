// A driver's password or vendor code kept in its type node: stored
// enciphered with the configuration cipher, a value typed in clear is used,
// enciphered and written back (the editor is asked to show the node again).
// The placeholder the definitions declare, like an empty value, counts as
// not configured, so that no built-in text ever goes to a device as a
// password.
#pragma once

#include <QString>

namespace qor {

class DriverHost;

// The text the definitions declare for a secret until the site sets its own.
extern const QString SecretPlaceholder;
// What the monitor shows in place of a secret.
extern const QString MaskedSecretText;

// The plain value of the item key of the node; empty when the item holds
// no value or the placeholder. A missing item raises the configuration
// store's error.
QString ReadSecretOption(const QString &nodePath, const QString &key, DriverHost *host);

} // namespace qor
