// The secret items of driver nodes.
#include "drivers/common/DriverSecret.h"

#include "core/CryptMethods.h"
#include "core/Variant.h"
#include "layers/DriverHost.h"
#include "xml/XmlConfigModule.h"

namespace qor {

const QString DriverSecretMask = QStringLiteral("***MASKED-DATA***");
const QString DriverSecretPlaceholder = QStringLiteral("[Jsuzo Lmitxepe]");

QString ReadDriverSecret(const QString &path, const QString &name, const QString &placeholder, DriverHost *host)
{
    const QString stored = ReadConf(path, name);
    const bool crypted = IsCrypted(Variant(stored));
    // Text not recognised as enciphered passes through unchanged, so the tests below work on the
    // plain value in both cases.
    const QString plain = crypted ? DecryptText(stored, GetDefCryptParam()) : stored;
    if (plain.trimmed().isEmpty() || (!placeholder.isEmpty() && plain == placeholder))
        return QString();
    // Reached only by a real value, so an empty or placeholder item is never written back. Without
    // a host the item is still enciphered, just not refreshed.
    if (!crypted) {
        WriteConf(path, name, true, EncryptText(plain, GetDefCryptParam(), 2));
        if (host)
            host->RefreshConfNode(path);
    }
    return plain;
}

} // namespace qor
