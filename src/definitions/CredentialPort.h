// A "Port" item that names a server with its credentials,
// "address|user|password" (the FTP and HTTP transports). Only the password
// part is kept enciphered, after the second "|", so that the transports and
// the port-use key read the address and the user as they are; a value
// enciphered as a whole, as older configurations hold it, is read as well
// and stored again in the part form.
#pragma once

#include <QString>

namespace qor {

// The plain value of a stored one: the whole value deciphered when it is
// enciphered as a whole, else the password part deciphered when it is.
QString PlainCredentialPort(const QString &stored);
// The stored form of a plain value: the password part enciphered; a value
// without a password part (fewer than two "|") stays as it is.
QString ProtectedCredentialPort(const QString &plain);

// Reads the attribute (empty when missing), stores it in the protected form
// when it is not in it (with the changed mark) and returns the plain value.
QString ReadCredentialPort(const QString &path, const QString &name);
// Stores the plain value in the protected form, with the changed mark.
void WriteCredentialPort(const QString &path, const QString &name, const QString &plain);

} // namespace qor
