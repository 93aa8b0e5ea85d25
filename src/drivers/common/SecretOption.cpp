// Secrets of the drivers' type nodes.
#include "drivers/common/SecretOption.h"

#include "core/CryptMethods.h"
#include "core/Variant.h"
#include "layers/DriverHost.h"
#include "xml/XmlConfigModule.h"

namespace qor {

const QString SecretPlaceholder = QStringLiteral("[Jsuzo Lmitxepe]");
const QString MaskedSecretText = QStringLiteral("***MASKED-DATA***");

QString ReadSecretOption(const QString &nodePath, const QString &key, DriverHost *host)
{
    const QString stored = ReadConf(nodePath, key);
    const bool crypted = IsCrypted(Variant(stored));
    const QString plain = crypted ? DecryptText(stored, GetDefCryptParam()) : stored;
    if (plain.trimmed().isEmpty() || plain == SecretPlaceholder)
        return QString();
    if (!crypted) {
        WriteConf(nodePath, key, true, EncryptText(plain, GetDefCryptParam(), 2));
        if (host)
            host->RefreshConfNode(nodePath);
    }
    return plain;
}

} // namespace qor
