// Authorization key and crypt method of protected links.
#include "definitions/LinkAuthKeys.h"

#include "actions/ValueTests.h"
#include "core/ByteConv.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/RecordFields.h"
#include "core/XmlConfigModule.h"
#include "definitions/ConfRepairSink.h"
#include "definitions/DefinitionRun.h"
#include "monitor/RaisedError.h"

namespace qor {

namespace {

constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;
constexpr qint32 TagBase64Key = 1; // "MorCrypt0S|": the plain Base64 key text
constexpr qint32 TagDatabase = 10; // "MorCryptDB|": the earlier stored form
constexpr qint32 KindDes3 = 4;
constexpr qint32 KindAes = 5;

const QString KeyName = QStringLiteral("QorAuthKey");
const QString MethName = QStringLiteral("QorCryptMeth");
const QString KeyHelp = QStringLiteral("The Qor5 authorization key for protected Xml communication");
const QString EnableFromPmsHelp =
    QStringLiteral(" (to enable enter the \"QorAuthKey\" of the connected PMS object here)");

QString protect(const QString &plain)
{
    return EncryptText(plain, GetDefCryptParam(), CryptForm_Base64);
}

bool isProtected(const QString &value)
{
    return GetCryptKind(value, 0) == CryptKind_Conf;
}

// The first "|" item of the node's crypt method; empty when none is set.
QString configuredMethod(const QString &path)
{
    return GetListItem(ReadConf(path, MethName, true), 0, QStringLiteral("|"));
}

QString rsaPadPrefix()
{
    return GetCryptMethName(CryptMeth_RsaAes) + QStringLiteral("|RsaPad:");
}

// One line for the monitor: the link will run unprotected.
void warnWhenEmpty(DefinitionRun &run, const QString &path)
{
    if (HasValue(ReadConf(path, KeyName, true)))
        return;
    ConfRepair warning;
    warning.objName = run.objName();
    warning.path = path;
    warning.description = QStringLiteral("The link runs without authorization: no QorAuthKey is configured in ")
                          + path;
    ReportConfRepair(warning);
}

ResultUse keyResultUse(bool configured)
{
    // A key that was never configured is no fault: the link simply runs
    // unprotected.
    return configured ? ResultUse::Examined : ResultUse::Ignored;
}

} // namespace

bool GetAuthKeyItems(const QString &psPath, QList<QString> &psItems, QString &psToolTip)
{
    psItems = {ReadConf(psPath, KeyName, true), QString()};
    psToolTip = KeyHelp;
    if (!HasValue(psItems.at(0))) {
        psItems[1] = NewAuthKey(psPath, false);
        psToolTip += QStringLiteral(" (currently not used, select from list to enable)");
        return false;
    }
    if (GetCryptMethId(configuredMethod(psPath)) == CryptMeth_RsaAes && GetCryptTagId(psItems.at(0)) == TagDatabase) {
        psItems = {QString(), NewAuthKey(psPath, false)};
        return false;
    }
    if (GetCryptTagId(DecryptText(psItems.at(0), GetDefCryptParam())) == TagBase64Key) {
        psToolTip += QStringLiteral(" (use QorAuthKey=\"\" to build a new QorAuthKey)");
        return true;
    }
    psItems = {QString(), NewAuthKey(psPath, false)};
    return false;
}

QString NewAuthKey(const QString &psPath, bool pbWrite)
{
    QString key = NewAesKey(128).KeyText;
    if (ConfExist(psPath, MethName) && configuredMethod(psPath) != GetCryptMethName(CryptMeth_RsaAes))
        key = NewDes3Key(192).KeyText;
    key = protect(key);
    if (pbWrite)
        WriteConf(psPath, KeyName, true, key);
    return key;
}

qint32 GetAuthKeyKind(const QString &psPath, QString &psKey)
{
    if (GetCryptTagId(psKey) == TagDatabase) {
        psKey = ConvConfCrypt(psKey);
        WriteConf(psPath, KeyName, true, psKey);
        return KindDes3;
    }
    QString keyText = psKey;
    if (isProtected(keyText))
        keyText = DecryptText(keyText, GetDefCryptParam());
    const QByteArray bytes = Base64ToBytes(StripCryptTag(keyText));
    return bytes.size() == 24 ? KindDes3 : KindAes;
}

QString ProtectStoredAuthKey(DefinitionRun &run, const QString &psPath)
{
    const QString stored = ReadConf(psPath, KeyName, true);
    const qint32 tag = GetCryptTagId(stored);
    if (!HasValue(stored) || (tag != 0 && tag != TagBase64Key))
        return stored;
    const QString protectedKey = protect(stored);
    WriteConf(psPath, KeyName, true, protectedKey);
    run.corrected(psPath, KeyName, ConfDeclarer::MaskedValue());
    return protectedKey;
}

qint32 DefPmsAuthKeyItems(DefinitionRun &run, const QString &psPath, qint32 piBaseMeth, bool pbCryptMeth)
{
    const bool configured = HasValue(ProtectStoredAuthKey(run, psPath));
    QList<QString> items;
    QString help;
    if (!GetAuthKeyItems(psPath, items, help)) {
        const qint32 result = run.item(TextValues(items), KeyName, psPath, SpecInit, help, QString(), Variant(),
                                       Variant(), true, keyResultUse(configured), ConfValueKind::Masked);
        warnWhenEmpty(run, psPath);
        return result;
    }

    const qint32 kind = GetAuthKeyKind(psPath, items[0]);
    if (ConfExist(psPath, MethName)) {
        const bool rsaAes = configuredMethod(psPath) == GetCryptMethName(CryptMeth_RsaAes);
        if ((!rsaAes && kind == KindAes) || (rsaAes && kind == KindDes3))
            items[0] = NewAuthKey(psPath, true);
    }
    if (!pbCryptMeth)
        return run.item(TextValues(items), KeyName, psPath, SpecInit, help, Variant(), Variant(), Variant(), true,
                        ResultUse::Examined, ConfValueKind::Masked);

    const qint32 result = run.item(TextValues(items), KeyName, psPath, SpecInit, help, Variant(), Variant(),
                                   Variant(), true, ResultUse::Ignored, ConfValueKind::Masked);
    const QString keyErrDesc = run.errDesc();
    const QString oaep = rsaPadPrefix() + QStringLiteral("OAEP");
    const QString baseName = GetCryptMethName(piBaseMeth);
    run.item(TextValues({baseName, rsaPadPrefix() + QStringLiteral("ZERO"), rsaPadPrefix() + QStringLiteral("PKCS7"),
                         oaep}),
             MethName, psPath, SpecInit,
             QStringLiteral("The predefined crypting method for protected XML communication (standard is "
                            "HighestSafety=\"")
                 + oaep + QStringLiteral("\")"),
             kind == KindAes ? oaep : baseName, Variant(), Variant(), true, ResultUse::Ignored);
    if (result != 0 && run.raises()) {
        run.errDesc() = keyErrDesc;
        throw RaisedError(result, QString(), keyErrDesc);
    }
    return result;
}

qint32 DefDeviceAuthKey(DefinitionRun &run, const QString &psPath, const QString &psToolTipSet)
{
    QString stored = ReadConf(psPath, KeyName, true);
    if (GetCryptTagId(stored) == TagDatabase) {
        stored = ConvConfCrypt(stored);
        WriteConf(psPath, KeyName, true, stored);
    } else {
        stored = ProtectStoredAuthKey(run, psPath);
    }
    const bool configured = HasValue(stored);
    const qint32 result =
        run.item({Variant(stored)}, KeyName, psPath, SpecInit, configured ? psToolTipSet : KeyHelp + EnableFromPmsHelp,
                 stored, Variant(), Variant(), false, keyResultUse(configured), ConfValueKind::Masked);
    warnWhenEmpty(run, psPath);
    return result;
}

qint32 DefEftAuthKey(DefinitionRun &run, const QString &psPath)
{
    const QString stored = ProtectStoredAuthKey(run, psPath);
    const bool configured = HasValue(stored);
    const QString newKey = protect(StripCryptTag(NewDes3Key(192).KeyText));
    QList<Variant> items = {Variant(QString()), Variant(newKey)};
    QString help = KeyHelp;
    Variant defaultKey = QString();
    if (!configured)
        help += QStringLiteral(" (currently not used, select from list to enable)");
    else if (!DecryptText(stored, GetDefCryptParam()).isEmpty()) {
        items = {Variant(stored), Variant(QString())};
        defaultKey = Variant();
    }
    const qint32 result = run.item(items, KeyName, psPath, SpecInit, help, defaultKey, Variant(), Variant(), true,
                                   keyResultUse(configured), ConfValueKind::Masked);
    warnWhenEmpty(run, psPath);
    return result;
}

} // namespace qor
