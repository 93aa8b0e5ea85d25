// Credentials in a transport's Port item.
#include "definitions/CredentialPort.h"

#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Where the password part starts: after the second "|"; -1 without one.
qsizetype passwordStart(const QString &value)
{
    const qsizetype first = value.indexOf(u'|');
    if (first < 0)
        return -1;
    const qsizetype second = value.indexOf(u'|', first + 1);
    return second < 0 ? -1 : second + 1;
}

} // namespace

QString PlainCredentialPort(const QString &stored)
{
    if (IsCrypted(Variant(stored)))
        return DecryptText(stored, GetDefCryptParam());
    const qsizetype start = passwordStart(stored);
    if (start < 0 || !IsCrypted(Variant(stored.mid(start))))
        return stored;
    return stored.left(start) + DecryptText(stored.mid(start), GetDefCryptParam());
}

QString ProtectedCredentialPort(const QString &plain)
{
    const qsizetype start = passwordStart(plain);
    if (start < 0 || plain.mid(start).isEmpty())
        return plain;
    return plain.left(start) + EncryptText(plain.mid(start), GetDefCryptParam(), CryptForm_Base64);
}

QString ReadCredentialPort(const QString &path, const QString &name)
{
    if (!ConfExist(path, name))
        return QString();
    const QString stored = ReadConf(path, name);
    const QString plain = PlainCredentialPort(stored);
    // A value already in the part form stays as it is: a fresh encipherment
    // would change it at every definition.
    const qsizetype start = passwordStart(stored);
    const bool partForm = start >= 0 && IsCrypted(Variant(stored.mid(start)));
    if (!partForm && ProtectedCredentialPort(plain) != plain)
        WriteCredentialPort(path, name, plain);
    return plain;
}

void WriteCredentialPort(const QString &path, const QString &name, const QString &plain)
{
    WriteConf(path, name, true, ProtectedCredentialPort(plain));
}

} // namespace qor
