// The link controller's path-id prefixes: when one device object serves
// several PMS objects, a PMS object with a single path id puts that id in
// front of the identifiers it hands to the device and takes it off the ones
// that come back, so that the device side can route by them.
#include "controller/QOR5Form.h"
#include "controller/SettingValues.h"

#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "xml/XdrSchema.h"
#include "xml/XmlDocClass.h"
#include "xml/XmlSchemaCache.h"

namespace qor {

namespace {

// Schemas are looked up in the cache under this prefix followed by the schema name.
const QString kSchemaPrefix = QStringLiteral("x-schema:");

// The path id of a record: its root's numeric PathId, else the object's.
Variant recordPathId(XmlDocClass &poXml, const ObjPropertyCol &col)
{
    poXml.SelectRootElement();
    const Variant own = poXml.GetAttrNameVal(QStringLiteral("PathId"));
    // The record's own PathId counts only if it is numeric; otherwise the setting of the object is
    // used.
    if (HasNumber(own, true))
        return own;
    return GetColItem(col, QStringLiteral("PmsPathId"));
}

} // namespace

bool QOR5Form::UsesPathIdPrefix() const
{
    // A "|" in PmsPathId means several path ids, so no single one could serve as the prefix: "2"
    // qualifies, "2|3" does not.
    return isPms() && PmsObjectCount(moPropertyCol) > 1
        && !GetColItem(moPropertyCol, QStringLiteral("PmsPathId")).toString().contains(u'|');
}

// Puts the path id in front of identifiers that are filled, so guest 1045 of path 2 becomes 21045.
// Empty ones stay empty. RemovePathIdPrefix undoes this and must cover the same attributes.
void QOR5Form::AddPathIdPrefix(XmlDocClass &poXml)
{
    if (!UsesPathIdPrefix())
        return;
    const Variant p = recordPathId(poXml, moPropertyCol);
    for (const char *attr : {"GuestNum", "DefRef0", "SequenceNum"})
        SetPathIdAttr(poXml, QString::fromLatin1(attr), p, true, false, false);
}

void QOR5Form::RemovePathIdPrefix(XmlDocClass &poXml)
{
    if (!UsesPathIdPrefix())
        return;
    poXml.SelectRootElement();
    const Variant requestType = poXml.GetAttrNameVal(QStringLiteral("RequestType"));
    // A RequestType that is missing or not a number gives 0, so no flag is set.
    const qint32 flags = RoundToInteger<qint32>(requestType).value_or(0);
    const Variant p = recordPathId(poXml, moPropertyCol);
    poXml.SelectRootElement();
    // PostInformation is stripped only if bit 32 is set and its content is numeric: RequestType 33
    // contains the bit, 31 does not.
    if ((flags & 32) && HasNumber(poXml.GetAttrNameVal(QStringLiteral("PostInformation")), true))
        SetPathIdAttr(poXml, QStringLiteral("PostInformation"), p, true, false, true);
    for (const char *attr : {"GuestNum", "DefRef0", "SequenceNum"})
        SetPathIdAttr(poXml, QString::fromLatin1(attr), p, true, false, true);
}

// Gives the number of characters in the first path id: "12|3" gives 2. A device takes the id from
// PMS object 1, a PMS from its own settings. With no value, or with a single PMS, "1" is assumed
// and the length is 1.
qint32 QOR5Form::GetPathIdLength() const
{
    const bool several = PmsObjectCount(moPropertyCol) > 1;
    QString value;
    if (isDevice() && several)
        value = m_host->PmsColItem(1, QStringLiteral("PmsPathId")).toString();
    else if (isPms() && several)
        value = GetColItem(moPropertyCol, QStringLiteral("PmsPathId")).toString();
    if (value.isEmpty())
        value = QStringLiteral("1");
    return qint32(GetListItem(value, 0, QStringLiteral("|")).size());
}

// Adds or strips the path id on one attribute wherever the schema declares it. With
// pbPathIdIsAttr, vPathId is the name of an attribute on the same element that holds the id;
// otherwise it is the id itself.
void QOR5Form::SetPathIdAttr(XmlDocClass &poXml, const QString &psAttrName, const Variant &vPathId,
                             bool pbOnlyFilled, bool pbPathIdIsAttr, bool pbStrip)
{
    poXml.SelectRootElement();
    const QString root = poXml.GetElementName();
    // Link and schema records carry no identifiers to route by and are left alone.
    if (root.left(4) == QStringLiteral("Link") || root == QStringLiteral("Schema"))
        return;

    // The element paths whose schema declares the attribute: the root,
    // then each child element type in schema order.
    QStringList paths;
    const std::shared_ptr<XmlSchemaCache> cache = poXml.SchemaCache();
    const std::shared_ptr<const XdrSchema> schema =
        cache ? cache->find((kSchemaPrefix + poXml.SchemaName()).toUtf8().toStdString()) : nullptr;
    // Without a schema the path list stays empty and the record is not changed.
    if (schema) {
        const std::string attr = psAttrName.toStdString();
        if (const XdrSchema::ElementType *type = schema->elementType(root.toStdString())) {
            if (type->attribute(attr))
                paths << QStringLiteral("/") + root;
            // Only the root and its direct children are examined, not elements nested deeper.
            for (const XdrSchema::ElementRef &child : type->elements) {
                const XdrSchema::ElementType *childType = schema->elementType(child.type);
                if (childType && childType->attribute(attr))
                    paths << QStringLiteral("/") + root + QStringLiteral("/") + QString::fromStdString(child.type);
            }
        }
    }

    for (const QString &path : paths) {
        if (!poXml.SelectItemList(path))
            continue;
        const qint32 count = poXml.GetItemCount();
        for (qint32 i = 0; i < count; ++i) {
            const Variant value = poXml.GetAttrNameVal(psAttrName);
            const QString v = HasValue(value) ? value.toString() : QString();
            QString p;
            if (pbPathIdIsAttr) {
                const Variant own = poXml.GetAttrNameVal(vPathId.toString());
                p = HasValue(own) ? own.toString() : QString();
            } else {
                p = HasValue(vPathId) ? vPathId.toString() : QString();
            }
            // With pbOnlyFilled an empty value is left empty. Without it the roles turn round: an
            // empty value receives the bare path id, and a filled one is not touched.
            if (v.isEmpty() || !pbOnlyFilled) {
                if (v.isEmpty() && !pbOnlyFilled && !p.isEmpty())
                    poXml.SetAttrNameVal(psAttrName, Variant(p));
            } else if (pbStrip) {
                // Only a value that begins with the id is cut: for id 2, "21045" becomes "1045"
                // and "31045" stays. An empty id cuts nothing.
                if (v.startsWith(p))
                    poXml.SetAttrNameVal(psAttrName, Variant(v.mid(p.size())));
            } else {
                poXml.SetAttrNameVal(psAttrName, Variant(p + v));
            }
            poXml.SelectNextItem();
        }
    }
    // Callers go on to read root attributes, so the selection is returned to the root.
    poXml.SelectRootElement();
}

} // namespace qor
