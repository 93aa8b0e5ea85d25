// Authorization keys of protected links, kept enciphered.
#include "definitions/AuthKeyProtection.h"

#include "core/ValueTests.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfRepairSink.h"
#include "definitions/DefinitionRun.h"
#include "definitions/LinkAuthKeys.h"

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

QString protect(const QString &plain)
{
    return EncryptText(plain, GetDefCryptParam(), CryptForm_Base64);
}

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
    warning.description =
        QStringLiteral("The link runs without authorization: no QorAuthKey is configured in ") + path;
    ReportConfRepair(warning);
}

ResultUse keyResultUse(bool configured)
{
    // A key that was never configured is no fault: the link simply runs
    // unprotected.
    return configured ? ResultUse::Examined : ResultUse::Ignored;
}

} // namespace

bool GetProtectedAuthKeyItems(const QString &psPath, QStringList &psItems, QString &psToolTip)
{
    const bool usable = GetAuthKeyItems(psPath, psItems, psToolTip);
    // The list's new key is made without being stored; it is offered as it
    // would be stored.
    if (psItems.size() > 1 && HasValue(psItems.at(1)))
        psItems[1] = protect(psItems.at(1));
    return usable;
}

QString NewProtectedAuthKey(const QString &psPath, bool pbWrite)
{
    const QString key = protect(NewAuthKey(psPath, false));
    if (pbWrite)
        WriteConf(psPath, KeyName, true, key);
    return key;
}

QString ProtectStoredAuthKey(DefinitionRun &run, const QString &psPath)
{
    const QString stored = ReadConf(psPath, KeyName, true);
    const qint32 tag = GetCryptTagId(stored);
    if (!HasValue(stored) || (tag != 0 && tag != TagBase64Key))
        return stored;
    const QString protectedKey = protect(stored);
    WriteConf(psPath, KeyName, true, protectedKey);
    // The key must not stay in clear on disk until the configuration is
    // saved, nor when it never is.
    StoreConfOnDisk(psPath, KeyName, stored, protectedKey);
    run.corrected(psPath, KeyName, ConfDeclarer::MaskedValue());
    return protectedKey;
}

qint32 DefPmsAuthKeyItems(DefinitionRun &run, const QString &psPath, qint32 piBaseMeth, bool pbCryptMeth)
{
    const bool configured = HasValue(ProtectStoredAuthKey(run, psPath));
    QStringList items;
    QString help;
    if (!GetProtectedAuthKeyItems(psPath, items, help)) {
        const qint32 result = run.item(TextValues(items), KeyName, psPath, SpecInit, help, QString(), Variant(),
                                       Variant(), true, keyResultUse(configured), ConfValueKind::Masked);
        warnWhenEmpty(run, psPath);
        return result;
    }

    const qint32 kind = GetAuthKeyKind(psPath, items[0]);
    if (ConfExist(psPath, MethName)) {
        const bool rsaAes = configuredMethod(psPath) == GetCryptMethName(CryptMeth_RsaAes);
        if ((!rsaAes && kind == KindAes) || (rsaAes && kind == KindDes3))
            items[0] = NewProtectedAuthKey(psPath, true);
    }
    if (!pbCryptMeth)
        return run.item(TextValues(items), KeyName, psPath, SpecInit, help, Variant(), Variant(), Variant(), true,
                        ResultUse::Examined, ConfValueKind::Masked);

    // The key's error is raised once the method is declared as well.
    const qint32 result = run.item(TextValues(items), KeyName, psPath, SpecInit, help, Variant(), Variant(),
                                   Variant(), true, ResultUse::Deferred, ConfValueKind::Masked);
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
    if (result != 0)
        run.errDesc() = keyErrDesc;
    run.settle(result, psPath, KeyName, true);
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
    const QString help =
        configured ? psToolTipSet
                   : KeyHelp + QStringLiteral(" (to enable enter the \"QorAuthKey\" of the connected PMS object here)");
    const qint32 result = run.item({Variant(stored)}, KeyName, psPath, SpecInit, help, stored, Variant(), Variant(),
                                   false, keyResultUse(configured), ConfValueKind::Masked);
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
    if (!configured) {
        help += QStringLiteral(" (currently not used, select from list to enable)");
    } else if (!DecryptText(stored, GetDefCryptParam()).isEmpty()) {
        items = {Variant(stored), Variant(QString())};
        defaultKey = Variant();
    }
    const qint32 result = run.item(items, KeyName, psPath, SpecInit, help, defaultKey, Variant(), Variant(), true,
                                   keyResultUse(configured), ConfValueKind::Masked);
    warnWhenEmpty(run, psPath);
    return result;
}

} // namespace qor
