// Kept link records in the configuration file.
#include "layers/KeptLinkRecords.h"

#include "actions/ActionNames.h"
#include "actions/ActionValue.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "monitor/ActionTextMasking.h"

namespace qor {

namespace {

// Stores one action text per object and attribute in the configuration file. The public functions
// differ only in the attribute name they hand to the shared helpers, so a parse record and a
// protocol record of one object can stand side by side. Saving filters by action kind and
// enciphers card data; reading undoes that.
const QString ParseRecAttr = QStringLiteral("LinkParseRec");
const QString ProtRecAttr = QStringLiteral("LinkProtRec");

bool hasRec(const QString &objName, const QString &attr)
{
    return ConfExist(GetParsePath(objName), attr);
}

bool getRec(const QString &objName, const QString &attr, QString &record)
{
    const QString path = GetParsePath(objName);
    // Tested first, so a missing attribute leaves the caller's record untouched.
    if (!ConfExist(path, attr))
        return false;
    const QString stored = ReadConf(path, attr, false);
    // The stored text itself tells which form it has, so no separate flag is kept.
    record = IsCrypted(stored) ? DecryptText(stored, GetDefCryptParam()) : stored;
    return true;
}

void saveRec(const QString &objName, const QString &attr, const QString &record)
{
    // A record of another kind also leaves an earlier kept one in place.
    if (!IsKeptLinkRecKind(objName, record))
        return;
    const QString stored =
        IsCardActionText(record) ? EncryptText(record, GetDefCryptParam(), CryptForm_Base64) : record;
    WriteConf(GetParsePath(objName), attr, false, stored);
    SaveConf(GetConfFileName());
}

void clearRec(const QString &objName, const QString &attr)
{
    DeleteConf(GetParsePath(objName), attr);
    SaveConf(GetConfFileName());
}

} // namespace

bool IsKeptLinkRecKind(const QString &objName, const QString &record)
{
    QString reply, request;
    // Only the returned kind decides; reply and request just take the other outputs.
    const qint32 kind = GetActionReqType(GetActionName(ActionValue(Variant(record))), reply, request);
    // The prefix test is case-sensitive, and a name with neither prefix keeps nothing.
    if (objName.startsWith(QStringLiteral("QOR")))
        return kind == 0 || kind == 1;
    if (objName.startsWith(QStringLiteral("PMS")))
        return kind == 4 || kind == 5;
    return false;
}

bool HasLinkParseRec(const QString &objName)
{
    return hasRec(objName, ParseRecAttr);
}

bool GetLinkParseRec(const QString &objName, QString &record)
{
    return getRec(objName, ParseRecAttr, record);
}

void SaveLinkParseRec(const QString &objName, const QString &record)
{
    saveRec(objName, ParseRecAttr, record);
}

void ClearLinkParseRec(const QString &objName)
{
    clearRec(objName, ParseRecAttr);
}

bool HasLinkProtRec(const QString &objName)
{
    return hasRec(objName, ProtRecAttr);
}

bool GetLinkProtRec(const QString &objName, QString &record)
{
    return getRec(objName, ProtRecAttr, record);
}

void SaveLinkProtRec(const QString &objName, const QString &record)
{
    saveRec(objName, ProtRecAttr, record);
}

void ClearLinkProtRec(const QString &objName)
{
    clearRec(objName, ProtRecAttr);
}

} // namespace qor
