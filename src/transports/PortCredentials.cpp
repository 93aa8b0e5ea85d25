// Credentials in the Port item and other protected transport settings.
#include "transports/PortCredentials.h"

#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"

namespace qor {

const QString MaskedSecret = QStringLiteral("***MASKED-DATA***");

PortCredentials SplitPortCredentials(const QString &portValue)
{
    PortCredentials c;
    const QString sep = QStringLiteral("|");
    c.address = GetListItem(portValue, 0, sep);
    c.user = GetListItem(portValue, 1, sep);
    const qsizetype first = portValue.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : portValue.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0) {
        c.shown = portValue;
        return c;
    }
    c.stored = true;
    const QString rest = portValue.mid(second + 1);
    QString tail;
    if (IsCrypted(Variant(rest))) {
        c.password = DecryptText(rest, GetDefCryptParam());
    } else {
        c.password = GetListItem(portValue, 2, sep);
        const qsizetype third = portValue.indexOf(QLatin1Char('|'), second + 1);
        if (third >= 0)
            tail = portValue.mid(third);
    }
    c.shown = portValue.left(second + 1) + MaskedSecret + tail;
    return c;
}

void ProtectPortPassword(const QString &xmlPath, const QString &attrName, const QString &portValue)
{
    const PortCredentials c = SplitPortCredentials(portValue);
    if (!c.stored || c.password.isEmpty())
        return;
    const qsizetype second = portValue.indexOf(QLatin1Char('|'), portValue.indexOf(QLatin1Char('|')) + 1);
    if (IsCrypted(Variant(portValue.mid(second + 1))) || !ConfExist(xmlPath, attrName) ||
        ReadConf(xmlPath, attrName, true) != portValue)
        return;
    WriteConf(xmlPath, attrName, true,
              portValue.left(second + 1) + EncryptText(c.password, GetDefCryptParam(), CryptForm_Base64));
}

QString ReadProtectedSetting(const QString &xmlPath, const QString &attrName)
{
    const QString value = LayerSettings::read(xmlPath, attrName, true);
    if (value.isEmpty())
        return value;
    if (IsCrypted(Variant(value)))
        return DecryptText(value, GetDefCryptParam());
    if (ConfExist(xmlPath, attrName) && ReadConf(xmlPath, attrName, true) == value)
        WriteConfProtected(xmlPath, attrName, value);
    return value;
}

} // namespace qor
