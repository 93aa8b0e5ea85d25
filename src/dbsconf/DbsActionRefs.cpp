// The reference fields and schema attribute items of the pickers.
#include "dbsconf/DbsActionRefs.h"

#include "actions/XmlLogicModule.h"
#include "dbsconf/DbsColumnValues.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

bool startsWithAny(const QString &key, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (key.startsWith(QLatin1String(name)))
            return true;
    return false;
}

void appendField(QString &fields, const QString &field)
{
    if (!fields.isEmpty())
        fields += QLatin1Char(';');
    fields += field;
}

} // namespace

QString DbsActionRefs::RefFields(const QString &key)
{
    QString fields;
    if (key.isEmpty())
        return fields;
    const QChar direction = key.back();
    if (direction == QLatin1Char('O')) {
        if (startsWithAny(key, {"GuestIn", "GuestdataChange", "PostListItem", "GuestBillBalance", "GuestBillOnline",
                                "GuestMessTextItem", "KeyRequest", "KeydataChange", "GuestRemoteChko", "CcCourtesy",
                                "CcUsage", "CpUsage", "CcAuthor", "CpAuthor", "CcSettl", "CpSettl", "CcPayOnly",
                                "CpPayOnly", "CcCurrency"}))
            appendField(fields, QStringLiteral("DefRef"));
        if (startsWithAny(key, {"GuestIn", "GuestdataChange", "GuestOut", "PostListItem", "GuestBillBalance",
                                "GuestBillOnline", "GuestMess", "GuestMessText", "KeyRequest", "CcCourtesy"}))
            appendField(fields, QStringLiteral("GuestFormattedname"));
        if (startsWithAny(key, {"PostListItem", "KeyRequest"})) {
            appendField(fields, QStringLiteral("Track2"));
            if (key.startsWith(QLatin1String("KeyRequest")))
                appendField(fields, QStringLiteral("Track1"));
        }
    } else if (direction == QLatin1Char('I')) {
        if (startsWithAny(key, {"PostInquiry", "PostSimple", "PostRequest"}))
            appendField(fields, QStringLiteral("Track2"));
    }
    return fields;
}

bool DbsActionRefs::SchemaAttributes(const XmlDocClass &cache, const QString &schema, QStringList &names)
{
    // A scratch document on the same cache: the caller's document stays.
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.SetSchemaCache(cache.SchemaCache());
    Variant requestType;
    if (!CreateActionXml(schema, doc, false, requestType))
        return false;
    // Every attribute of the record, those of its items too, in document
    // order.
    if (!doc.SelectItemList(QStringLiteral(".//@*")))
        return true;
    for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
        const QString name = doc.GetItemName(i);
        if (name != QStringLiteral("xmlns"))
            names.append(name);
    }
    return true;
}

QStringList DbsActionRefs::DeclaredElements(const XmlDocClass &cache, bool lastFirst)
{
    QStringList names;
    for (qint32 n = 0; n < cache.SchemaItemNum(); ++n) {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.LoadXml(cache.GetSchemaItemXml(n));
        if (!doc.SelectItemList(QStringLiteral("./Schema/ElementType")))
            continue;
        const qint32 count = doc.GetItemCount();
        for (qint32 k = 0; k < count; ++k) {
            doc.SelectItem(lastFirst ? count - 1 - k : k);
            names.append(doc.GetAttrNameVal(QStringLiteral("name")).toString());
        }
    }
    return names;
}

QString DbsActionRefs::AttributeItem(const QString &name)
{
    return QStringLiteral("Attribute = \"") + name + QLatin1Char('"');
}

void DbsActionRefs::AddSchemaAttrItems(const XmlDocClass &cache, const QString &schema, QStringList &items)
{
    QStringList names;
    SchemaAttributes(cache, schema, names);
    for (const QString &name : names)
        DbsColumnValues::AddItemIfMissing(items, AttributeItem(name));
}

void DbsActionRefs::AddKnownAttrItem(const XmlDocClass &in, const XmlDocClass &out, const QString &name,
                                     QStringList &items)
{
    if (name.isEmpty())
        return;
    for (const XmlDocClass *cache : {&out, &in}) {
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i) {
            if (SchemaHasAttr(*cache, cache->GetSchemaName(i), name)) {
                items.append(AttributeItem(name));
                return;
            }
        }
    }
}

void DbsActionRefs::AddRefAttrItems(const XmlDocClass &in, const XmlDocClass &out, const QString &action,
                                    const QString &direction, QStringList &items)
{
    QString base = action;
    if (action == QStringLiteral("PostListItem"))
        base = QStringLiteral("PostList");
    else if (action == QStringLiteral("GuestMessTextItem"))
        base = QStringLiteral("GuestMessText");
    const bool incoming = direction == QStringLiteral("I");
    const XmlDocClass &cache = incoming ? in : out;
    QStringList names;
    if (!SchemaAttributes(cache, base + (incoming ? QStringLiteral("Schema_I") : QStringLiteral("Schema_O")), names))
        return;
    const QString fields = RefFields(action + QLatin1Char('_') + (incoming ? QLatin1Char('I') : QLatin1Char('O')));
    if (fields.isEmpty())
        return;
    const bool defRefs = fields.contains(QStringLiteral("DefRef"));
    const bool track2 = fields.contains(QStringLiteral("Track2"));
    for (const QString &name : names) {
        QString kept;
        if (fields.contains(name)
            || (name.startsWith(QStringLiteral("DefRef")) && name != QStringLiteral("DefRef0") && defRefs))
            kept = name;
        if (name == QStringLiteral("PostInformation") && action == QStringLiteral("PostInquiry") && track2)
            kept = QStringLiteral("Track2");
        if (!kept.isEmpty())
            DbsColumnValues::AddItemIfMissing(items, AttributeItem(kept));
    }
}

} // namespace qor
