// The credentials that a transport's Port item carries after its address:
// "<address>|<user>|<password>[|...]". The password may be stored enciphered
// (a tagged configuration value, whose tag itself holds a "|": a tagged
// password is everything after the second "|"); a password found in plain
// text is enciphered in the configuration file when it is read. Monitor
// lines show the value with the password masked.
#pragma once

#include <QString>

namespace qor {

struct PortCredentials
{
    QString address;
    QString user;
    QString password; // plain
    bool stored = false; // the value held a password item
    QString shown;     // the value as a monitor line may show it
};

// The mask shown in place of a secret.
extern const QString MaskedSecret;

PortCredentials SplitPortCredentials(const QString &portValue);

// When the configuration store holds xmlPath/attrName and the password in it
// is plain, writes the item back with the password enciphered (items after
// the password are dropped: they are not used).
void ProtectPortPassword(const QString &xmlPath, const QString &attrName, const QString &portValue);

// A protected option: the value deciphered when it carries a tag; a plain
// value is returned as it is and, when the configuration store holds it,
// written back enciphered.
QString ReadProtectedSetting(const QString &xmlPath, const QString &attrName);

} // namespace qor
