// The version check of the component layer that provides the serial port,
// the HTTP client, the web-service host and client and the crypt operations.
// This program carries that layer itself, so the version checked is the one
// its own layer reports.
#pragma once

#include <QString>

namespace qor {

// The lowest version of the component layer that the transports accept.
extern const QString ComExMinVersion;

// The version that the program's own component layer reports: the interface
// level it provides.
QString GetComExVersion();

// True when the version is at least ComExMinVersion; otherwise the message
// names both versions. A version part too large for 32 bits throws.
bool CheckComExVer(const QString &psVersion, QString &psMessage);

} // namespace qor
