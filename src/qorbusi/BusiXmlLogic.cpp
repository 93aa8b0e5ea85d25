// The workstation library's action-document and list routines.
#include "qorbusi/BusiXmlLogic.h"

#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/CryptMethods.h"
#include "core/RecordFields.h"
#include "core/Registry.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiMasking.h"
#include "qorbusi/XmlDocClass.h"

#include <QRegularExpression>

#include <array>

namespace qor::busi {

bool CreateActionXml(const QString &schemaName, XmlDocClass &target, BusiErrorClass *error)
{
    const QString schemaText = target.GetSchemaNameXml(schemaName);
    if (schemaName.isEmpty() || schemaText.isEmpty())
        return false;
    XmlDocClass reader;
    reader.Init(QStringLiteral("N"), error);
    reader.LoadXml(schemaText);
    reader.SelectItemList(QStringLiteral("./Schema/ElementType"));
    auto addAttributesOf = [&](const QString &expression) {
        if (!reader.SelectItemList(expression))
            return;
        const qint32 count = reader.ElementItemNum();
        for (qint32 i = 0; i < count; ++i) {
            reader.SelectItem(i);
            target.AddAttr(reader.GetAttrNameVal(QStringLiteral("type")).toString(), QString::fromLatin1(""));
        }
    };
    auto attributeQuery = [](const QString &elementName) {
        return QStringLiteral("./Schema/ElementType[@name=\"%1\"]/attribute").arg(elementName);
    };
    if (reader.ElementItemNum() < 2) {
        target.CreateXml(reader.GetAttrNameVal(QStringLiteral("name")).toString());
        target.SetSchemaName(schemaName);
        addAttributesOf(QStringLiteral("./Schema/ElementType/attribute"));
        return true;
    }
    reader.SelectLastItem();
    const QString rootName = reader.GetAttrNameVal(QStringLiteral("name")).toString();
    target.CreateXml(rootName);
    target.SetSchemaName(schemaName);
    reader.SelectFirstItem();
    const QString childName = reader.GetAttrNameVal(QStringLiteral("name")).toString();
    target.AddElement(childName, Variant());
    target.SelectItemList(QStringLiteral("./") + rootName);
    addAttributesOf(attributeQuery(rootName));
    target.SelectItemList(QStringLiteral(".//") + childName);
    addAttributesOf(attributeQuery(childName));
    return true;
}

void CreateLinkXml(XmlDocClass &target, const QString &actionName)
{
    static const std::array<QString, 4> linkNames = {QStringLiteral("LinkStart"), QStringLiteral("LinkEnd"),
                                                     QStringLiteral("LinkAlive"), QStringLiteral("LinkDescription")};
    if (std::find(linkNames.begin(), linkNames.end(), actionName) == linkNames.end())
        return;
    target.CreateXml(actionName);
    target.AddAttr(QStringLiteral("Date"), qor::GetXmlDate());
    target.AddAttr(QStringLiteral("Time"), qor::GetXmlTime());
}

bool XmlToActionType(XmlDocClass &doc, ActionRecord &record)
{
    const QString source = QStringLiteral("XmlLogicModule/XmlToActionType/");
    const QString typeName = record.typeName();
    const qsizetype prefix = typeName.indexOf(QLatin1String("_Action_"));
    const QString name = prefix < 0 ? QString() : typeName.mid(prefix + 8);
    const QString expected = name + QStringLiteral("Schema_") + typeName.mid(4, 1);
    const QString schemaName = doc.SchemaName();
    if (name.isEmpty() || schemaName != expected)
        throw RaisedError(Parse_Schema, source,
                          QStringLiteral("Schema:\"%1\" not matching with ActionType:\"%2\"").arg(schemaName, typeName));
    doc.SelectRootElement();
    for (qint32 j = 0; j < doc.AttrItemNum(); ++j)
        SetRecAttr(record, doc.GetAttrName(j).toString(), doc.GetAttrNumVal(j));
    // Child elements: every element of one name is one item of the list of
    // that name, in document order.
    if (!doc.SelectItemList(QStringLiteral(".//") + name + QStringLiteral("/*")))
        return true;
    QStringList listNames;
    for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
        const QString itemName = doc.GetItemName(i);
        if (!listNames.contains(itemName))
            listNames << itemName;
    }
    for (const QString &listName : listNames) {
        if (!record.hasItemList(listName))
            continue;
        QList<ActionRecord> items;
        doc.SelectItemList(QStringLiteral(".//") + name + QStringLiteral("/") + listName);
        for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
            doc.SelectItem(i);
            std::optional<ActionRecord> item = ActionRecord::create(record.itemTypeOf(listName));
            if (!item)
                break;
            for (qint32 j = 0; j < doc.AttrItemNum(); ++j)
                SetRecAttr(*item, doc.GetAttrName(j).toString(), doc.GetAttrNumVal(j));
            items.append(*item);
        }
        record.setItemList(listName, items);
    }
    return true;
}

namespace {

struct CardMask
{
    const char16_t *name;
    qint32 plainType; // the mask type of a value without a crypt tag
};

constexpr std::array<CardMask, 9> CardMasks = {{
    {u"AvsInfo", 7},
    {u"ClearText", 6},
    {u"CreditcardNum", 0},
    {u"Cryptogram", 0},
    {u"CvvNum", 4},
    {u"ExpyDate", 9},
    {u"Track1", 1},
    {u"Track2", 2},
    {u"Track3", 3},
}};

QString maskCardValue(const CardMask &field, const QString &value)
{
    const bool tagged = QStringView(field.name) == u"Cryptogram" || IsCrypted(Variant(value));
    QString maskChar;
    qint32 keepStart = tagged ? 20 : 0;
    qint32 keepEnd = tagged ? 10 : 0;
    return MaskField(value, tagged ? 0 : field.plainType, QStringLiteral("D="), maskChar, keepStart, keepEnd);
}

} // namespace

QString GetMaskedXml(const Variant &recordText)
{
    try {
        const QString text = recordText.toString();
        // Card attributes are masked wherever they stand: a record that
        // starts with a declaration or a comment, or that is no card action,
        // must not bring card data into the log either.
        static const QRegularExpression attribute(
            QStringLiteral("(?<=[\\s<])(AvsInfo|ClearText|CreditcardNum|Cryptogram|CvvNum|ExpyDate|Track1|Track2|"
                           "Track3)(\\s*=\\s*)(\"([^\"]*)\"|'([^']*)')"));
        QString out;
        qsizetype last = 0;
        auto it = attribute.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            const bool doubleQuoted = m.capturedStart(4) >= 0;
            const QString value = doubleQuoted ? m.captured(4) : m.captured(5);
            const QChar quote = doubleQuoted ? u'"' : u'\'';
            out += QStringView(text).mid(last, m.capturedStart(0) - last);
            QString masked = value;
            if (HasValue(Variant(value))) {
                for (const CardMask &field : CardMasks) {
                    if (QStringView(field.name) == name)
                        masked = maskCardValue(field, value);
                }
            }
            out += name + m.captured(2) + quote + masked + quote;
            last = m.capturedEnd(0);
        }
        out += QStringView(text).mid(last);
        return out;
    } catch (...) {
        return QStringLiteral("<MASKED-DATA>");
    }
}

qint32 GetListItemIndex(const Variant &list, const Variant &item, const QString &separator)
{
    if (!HasValue(list))
        return -1;
    const QStringList items = list.toString().split(separator);
    const qsizetype at = items.indexOf(item.toString());
    return at < 0 ? -1 : qint32(at);
}

QString DelListItem(const Variant &list, const Variant &item, const QString &separator)
{
    if (!HasValue(list))
        return QString();
    const QString text = list.toString();
    // Remove the item as a whole list entry, never inside another item.
    QStringList items = text.split(separator);
    const qsizetype index = items.indexOf(item.toString());
    if (index < 0 || items.at(index).isEmpty())
        return text;
    items.removeAt(index);
    return items.join(separator);
}

QString AddListItem(const Variant &list, const Variant &item, const QString &separator)
{
    if (HasValue(list))
        return list.toString() + separator + item.toString();
    return item.toString();
}

bool SchemaHasAttr(const XmlDocClass &doc, const QString &schemaName, const QString &attrName)
{
    if (schemaName.isEmpty() || attrName.isEmpty())
        return false;
    return doc.GetSchemaNameXml(schemaName).contains(attrName);
}

qint32 GetCardDataMask(const XmlDocClass &doc)
{
    const auto hasAny = [&doc](const QString &schema, std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (SchemaHasAttr(doc, schema, QString::fromLatin1(name)))
                return true;
        return false;
    };
    qint32 bits = 0;
    bool cardSchemas = false;
    bool roomReceipts = false;
    for (qint32 i = 0; i < doc.SchemaItemNum(); ++i) {
        const QString name = doc.GetSchemaName(i);
        const bool receipts = hasAny(name, {"ClearText"}) && hasAny(name, {"PrinterPort"});
        if (name.startsWith(u"Cc") || name.startsWith(u"Cp")) {
            cardSchemas = true;
            if (receipts || hasAny(name, {"Track1", "Track2", "Track3", "CreditcardNum"}))
                bits |= name.endsWith(u"_O") ? 2 : 1;
        }
        if (name == u"RoomEquipmentSchema_I" && receipts)
            roomReceipts = true;
    }
    if (cardSchemas && roomReceipts)
        bits |= 1;
    return bits;
}

qint32 GetLinkCardDataMask(const XmlDocClass &incoming, const XmlDocClass &outgoing)
{
    return GetCardDataMask(incoming) | GetCardDataMask(outgoing);
}

bool OpenRegKey(qint32 rootKey, const QString &keyPath, quint16 access)
{
    static const std::array<std::pair<quint32, RegRoot>, 5> roots = {{
        {0x80000000u, RegRoot::ClassesRoot},
        {0x80000001u, RegRoot::CurrentUser},
        {0x80000002u, RegRoot::LocalMachine},
        {0x80000003u, RegRoot::Users},
        {0x80000005u, RegRoot::CurrentConfig},
    }};
    for (const auto &[handle, root] : roots)
        if (handle == quint32(rootKey))
            return qor::OpenRegKey(root, keyPath, access);
    qor::CloseRegKey();
    return false;
}

void CloseRegKey()
{
    qor::CloseRegKey();
}

bool IsValueGiven(const Variant &value)
{
    return HasValue(value) && !value.toString().startsWith(u'*');
}

QString DefaultYN()
{
    return QStringLiteral("N");
}

} // namespace qor::busi
