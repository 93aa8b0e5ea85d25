// Authorization keys of protected PMS links.
#include "definitions/LinkAuthKeys.h"

#include "core/ValueTests.h"
#include "core/ByteConv.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"

namespace qor {

namespace {

const QString KeyName = QStringLiteral("QorAuthKey");
const QString MethodName = QStringLiteral("QorCryptMeth");
constexpr qint32 TagBase64 = 1;
constexpr qint32 TagDatabase = 10;
constexpr qint32 TagConf = 17;

QString configuredMethod(const QString &path)
{
    return ReadConf(path, MethodName, true).section(QLatin1Char('|'), 0, 0);
}

QString rsaPadPrefix()
{
    return GetCryptMethName(CryptMeth_RsaAes) + QStringLiteral("|RsaPad:");
}

} // namespace

bool GetAuthKeyItems(const QString &psTypePath, QStringList &psItems, QString &psToolTip)
{
    psItems = {ReadConf(psTypePath, KeyName, true), QString()};
    psToolTip = QStringLiteral("The Qor5 authorization key for protected Xml communication");
    const QString key = psItems.first();
    if (!HasValue(key)) {
        psItems[1] = NewAuthKey(psTypePath, false);
        psToolTip += QStringLiteral(" (currently not used, select from list to enable)");
        return false;
    }
    if (GetCryptMethId(configuredMethod(psTypePath)) == CryptMeth_RsaAes && GetCryptTagId(key) == TagDatabase) {
        psItems = {QString(), NewAuthKey(psTypePath, false)};
        return false;
    }
    if (GetCryptTagId(DecryptText(key, GetDefCryptParam())) == TagBase64) {
        psToolTip += QStringLiteral(" (use QorAuthKey=\"\" to build a new QorAuthKey)");
        return true;
    }
    psItems = {QString(), NewAuthKey(psTypePath, false)};
    return false;
}

QString NewAuthKey(const QString &psTypePath, bool pbWrite)
{
    QString key = NewAesKey(128).KeyText;
    if (ConfExist(psTypePath, MethodName) && configuredMethod(psTypePath) != GetCryptMethName(CryptMeth_RsaAes))
        key = NewDes3Key(192).KeyText;
    if (pbWrite)
        WriteConf(psTypePath, KeyName, true, key);
    return key;
}

qint32 GetAuthKeyKind(const QString &psTypePath, QString &psKey)
{
    if (GetCryptTagId(psKey) == TagDatabase) {
        psKey = ConvConfCrypt(psKey);
        WriteConf(psTypePath, KeyName, true, psKey);
        return 4;
    }
    QString key = psKey;
    if (GetCryptTagId(key) == TagConf)
        key = DecryptText(key, GetDefCryptParam());
    const QByteArray bytes = Base64ToBytes(StripCryptTag(key));
    return bytes.size() == 24 ? 4 : 5;
}

qint32 DefAuthKeyItems(DefinitionRun &run, const QString &psTypePath, qint32 piBaseMethod)
{
    QStringList items;
    QString help;
    if (!GetAuthKeyItems(psTypePath, items, help)) {
        const bool configured = HasValue(ReadConf(psTypePath, KeyName, true));
        return run.item(TextValues(items), KeyName, psTypePath, 18, help, QString(), Variant(), Variant(), true,
                        configured ? ResultUse::Examined : ResultUse::Ignored, ConfValueKind::Masked);
    }
    QString key = items.first();
    const qint32 kind = GetAuthKeyKind(psTypePath, key);
    items[0] = key;
    if (ConfExist(psTypePath, MethodName)) {
        const bool rsaAes = configuredMethod(psTypePath) == GetCryptMethName(CryptMeth_RsaAes);
        if ((!rsaAes && kind == 5) || (rsaAes && kind == 4))
            items[0] = NewAuthKey(psTypePath, true);
    }
    // The key's error is raised once the method is declared as well.
    const qint32 result = run.item(TextValues(items), KeyName, psTypePath, 18, help, Variant(), Variant(), Variant(),
                                   true, ResultUse::Deferred, ConfValueKind::Masked);
    const QString base = GetCryptMethName(piBaseMethod);
    const QString prefix = rsaPadPrefix();
    run.item(TextValues({base, prefix + QStringLiteral("ZERO"), prefix + QStringLiteral("PKCS7"),
                         prefix + QStringLiteral("OAEP")}),
             MethodName, psTypePath, 18,
             QStringLiteral("The predefined crypting method for protected XML communication (standard is "
                            "HighestSafety=\"")
                 + prefix + QStringLiteral("OAEP\")"),
             kind == 5 ? prefix + QStringLiteral("OAEP") : base, Variant(), Variant(), true, ResultUse::Ignored);
    run.settle(result, psTypePath, KeyName, true);
    return result;
}

} // namespace qor
