// Declaration of configuration items on the shared configuration document.
#include "definitions/ConfDeclarer.h"

#include "core/ConfStoreHost.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "xml/XmlDocClass.h"

#include <QSet>

namespace qor {

namespace {

const QString ConfigName = QStringLiteral("CONFIG");
const QString ValueName = QStringLiteral("VALUE");

QString elementNotFound(DeclarePolicy policy, const QString &path)
{
    if (policy == DeclarePolicy::Library)
        return QStringLiteral("Element not found in ConfigXml - XmlPath:<") + path + QLatin1Char('>');
    return QStringLiteral("Element not found in \"") + ConfStoreHost::current().configXmlName()
        + QStringLiteral("\" XmlPath:<") + path + QLatin1Char('>');
}

QString elementAt(const QList<Variant> &items, int index)
{
    return index < items.size() ? items.at(index).toString() : QString();
}

} // namespace

ConfDeclarer::ConfDeclarer(DeclarePolicy policy) : m_policy(policy) {}

bool ConfDeclarer::Init()
{
    // The store creates its document on first use; there is nothing that
    // could fail here.
    GetConfDoc();
    return true;
}

QString ConfDeclarer::SheetImage(qint32 kind)
{
    QString image;
    if (kind & ConfSheetDbs)
        image = QStringLiteral("SheetDbs");
    else if (kind & ConfSheetSpec)
        image = QStringLiteral("SheetSpec");
    else if (kind & ConfSheetMain)
        image = QStringLiteral("SheetMain");
    else if (kind & ConfSheetStd)
        image = QStringLiteral("SheetStd");
    if (kind & ConfSheetInit)
        image += QStringLiteral("Init");
    return image;
}

bool ConfDeclarer::NumericTest(const QList<Variant> &items, DeclarePolicy policy)
{
    if (items.isEmpty())
        return false;
    if (policy == DeclarePolicy::Library)
        return !items.first().isText();
    return !items.first().isText() && !items.last().isText();
}

QString ConfDeclarer::MaskedValue()
{
    return QStringLiteral("********");
}

qint32 ConfDeclarer::AddConfNode(const QList<Variant> &psItems, const QString &psItemName, const QString &psXPath,
                                 qint32 piXmlConfAttrType, QString &psErrDesc, const QString &psToolTipTxt,
                                 const Variant &psDefaultVal, const Variant &pvMinVal, const Variant &pvMaxVal,
                                 bool pbCompareByItems, ConfValueKind valueKind)
{
    if (piXmlConfAttrType == ConfFolder)
        return declareFolder(psItems, psItemName, psXPath, psErrDesc, psToolTipTxt);
    return declareItem(psItems, psItemName, psXPath, piXmlConfAttrType, psErrDesc, psToolTipTxt, psDefaultVal,
                       pvMinVal, pvMaxVal, pbCompareByItems, valueKind);
}

bool ConfDeclarer::selectOrCreateNode(const QString &path, QString &errDesc)
{
    XmlDocClass &doc = GetConfDoc();
    if (doc.SelectItemList(path))
        return true;
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    // The definitions declare from the root down, so the parent exists; a
    // path whose parent is missing as well creates nothing.
    if (cut > 0 && doc.SelectItemList(path.left(cut)))
        doc.AddElement(path.mid(cut + 1));
    errDesc = elementNotFound(m_policy, path);
    return false;
}

qint32 ConfDeclarer::declareFolder(const QList<Variant> &items, const QString &name, const QString &path,
                                   QString &errDesc, const QString &toolTip)
{
    XmlDocClass &doc = GetConfDoc();
    qint32 result = 0;
    if (!selectOrCreateNode(path, errDesc)) {
        result = Config_ElementNotFound;
        if (!doc.SelectItemList(path))
            return result;
    }
    const QString configPath = path + QLatin1Char('/') + ConfigName;
    if (doc.SelectItemList(configPath)) {
        doc.RemoveItemSelection(configPath + QStringLiteral("/*"));
    } else {
        doc.SelectItemList(path);
        doc.AddElement(ConfigName);
    }
    doc.SelectItemList(configPath);
    doc.SetAttrNameVal(QStringLiteral("Name"), name);
    doc.SetAttrNameVal(QStringLiteral("Image"), elementAt(items, 0));
    doc.SetAttrNameVal(QStringLiteral("ExpandedImage"), elementAt(items, 1));
    doc.SetAttrNameVal(QStringLiteral("ToolTip"), toolTip);
    doc.SetAttrNameVal(QStringLiteral("XmlConfAttrType"), QStringLiteral("1"));
    return result;
}

qint32 ConfDeclarer::declareItem(const QList<Variant> &items, const QString &name, const QString &path, qint32 kind,
                                 QString &errDesc, const QString &toolTip, const Variant &defaultVal,
                                 const Variant &minVal, const Variant &maxVal, bool compareByItems,
                                 ConfValueKind valueKind)
{
    if (!selectOrCreateNode(path, errDesc))
        return Config_ElementNotFound;

    const bool numeric = NumericTest(items, m_policy);
    QString description;
    const qint32 result = CheckConf(path, name, numeric, minVal, maxVal,
                                    compareByItems ? Variant::array(items) : Variant(), &description);
    const bool secret = valueKind == ConfValueKind::Secret;
    if (result != 0) {
        if (valueKind != ConfValueKind::Plain && result == Config_InvValue) {
            // The description quotes the refused value; a secret is not shown.
            const QString stored = ReadConf(path, name, true);
            description.replace(QLatin1Char('"') + stored + QLatin1Char('"'),
                                QLatin1Char('"') + MaskedValue() + QLatin1Char('"'));
        }
        errDesc = description;
        QString value = defaultVal.toString();
        if (secret && !value.isEmpty() && !IsCrypted(value))
            value = EncryptText(value, GetDefCryptParam(), CryptForm_Base64);
        WriteConf(path, name, true, value);
    }

    QList<QString> values;
    if (secret) {
        // Only the stored (enciphered) value is offered: it stays the same
        // from run to run, where a fresh encipherment would not.
        values.append(ReadConf(path, name, true));
    } else {
        values.reserve(items.size());
        for (const Variant &item : items)
            values.append(item.toString());
    }
    recordDefinition(path, name, kind, toolTip, values, valueKind);
    return result;
}

namespace {
bool definitionsRecorded = true;
}

void ConfDeclarer::SetDefinitionsRecorded(bool recorded)
{
    definitionsRecorded = recorded;
}

bool ConfDeclarer::DefinitionsRecorded()
{
    return definitionsRecorded;
}

void ConfDeclarer::recordDefinition(const QString &path, const QString &name, qint32 kind, const QString &toolTip,
                                    const QList<QString> &values, ConfValueKind valueKind)
{
    XmlDocClass &doc = GetConfDoc();
    const QString configPath = path + QLatin1Char('/') + ConfigName;
    if (!definitionsRecorded) {
        // The node is still marked declared.
        if (!doc.SelectItemList(configPath)) {
            doc.SelectItemList(path);
            doc.AddElement(ConfigName);
        }
        return;
    }
    const QString definitionPath = configPath + QLatin1Char('/') + name;

    // The values already listed are read once, so a long list (the type
    // codes of a side) is completed in one pass.
    QSet<QString> listed;
    const bool existed = doc.SelectItemList(definitionPath);
    if (existed && doc.SelectItemList(definitionPath + QLatin1Char('/') + ValueName)) {
        const qint32 count = doc.GetItemCount();
        listed.reserve(count);
        for (qint32 i = 0; i < count; ++i)
            listed.insert(doc.GetItemNumVal(i).toString());
    }
    if (!existed) {
        if (!doc.SelectItemList(configPath)) {
            doc.SelectItemList(path);
            doc.AddElement(ConfigName);
            doc.SelectItemList(configPath);
        }
        doc.AddElement(name);
    }
    doc.SelectItemList(definitionPath);
    doc.SetAttrNameVal(QStringLiteral("Image"), SheetImage(kind));
    doc.SetAttrNameVal(QStringLiteral("ToolTip"), toolTip);
    doc.SetAttrNameVal(QStringLiteral("XmlConfAttrType"), QString::number(kind));
    // The editor shows such items masked and stores a secret enciphered.
    if (valueKind != ConfValueKind::Plain)
        doc.SetAttrNameVal(QStringLiteral("ValueKind"),
                           valueKind == ConfValueKind::Secret ? QStringLiteral("Secret") : QStringLiteral("Masked"));
    for (const QString &value : values) {
        if (existed) {
            if (listed.contains(value))
                continue;
            listed.insert(value);
        }
        doc.AddElement(ValueName, value);
    }
}

} // namespace qor
