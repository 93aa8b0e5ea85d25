// Default, merged and announced schemas of a Kova link.
#include "pmslink/KovaSchemaAdaptation.h"

#include "actions/DataTable.h"
#include "pmslink/KovaSchemaText.h"
#include "actions/BuiltInSchemas.h"
#include "xml/XmlDocClass.h"
#include "embedded/KovaDefaultSchemas.h"

#include <QStringList>

namespace qor {

namespace {

// Builds schema texts from table rows and merges the two direction caches into one set without
// directions. AdaptKovaSchemas first joins each outbound schema with its inbound partner, then
// adds inbound schemas that have no entry yet, and only then applies the special cases, which look
// schemas up by their direction-free names and so depend on both loops having run. All changes go
// to the new set, and KovaSchemaText does the editing of the texts.
const QString CrLf = QStringLiteral("\r\n");

std::unique_ptr<XmlDocClass> newSchemaSet()
{
    auto set = std::make_unique<XmlDocClass>();
    set->Init(QStringLiteral("N"), true);
    return set;
}

} // namespace

QString SchemaRowText(const QStringList &row, const QString &lineSeparator, bool xmlDeclaration)
{
    QStringList lines;
    if (xmlDeclaration)
        lines.append(QStringLiteral("<?xml version=\"1.0\"?>"));
    lines.append(SchemaStartTag(row.value(0)));
    lines.append(ElementTypeStartTag(row.value(2)));
    // Taken by value because the mark is cut off: "RoomNum! GuestNum" declares RoomNum as required
    // and GuestNum without that mark.
    for (QString attr : row.value(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool required = attr.endsWith(QLatin1Char('!'));
        if (required)
            attr.chop(1);
        lines.append(QStringLiteral("<AttributeType name=\"%1\"%2/>")
                         .arg(attr, required ? QStringLiteral(" required=\"yes\"") : QString()));
        lines.append(QStringLiteral("<attribute type=\"%1\"/>").arg(attr));
    }
    lines.append(QStringLiteral("</ElementType>"));
    lines.append(QStringLiteral("</Schema>"));
    return lines.join(lineSeparator);
}

void GetKovaSchemaDef(XmlDocClass &poOutXml, XmlDocClass &poInXml)
{
    static const QList<QStringList> rows = ReadDataTable(data::KovaDefaultSchemas, data::KovaDefaultSchemasSize);
    // Rows with fewer than four cells are skipped, and a second cell other than "out" sends the
    // schema to the inbound cache.
    for (const QStringList &row : rows)
        if (row.size() >= 4)
            (row.at(1) == QLatin1String("out") ? poOutXml : poInXml).AddSchemaCache(SchemaRowText(row, CrLf, true));
}

QString MergeSchemaXml(const QString &psSchemaA, const QString &psSchemaB, const QString &psNewName)
{
    if (psSchemaA.isEmpty() && psSchemaB.isEmpty())
        return QString();
    // A is the base whenever it has text, and B only adds what A lacks. With just one text given,
    // that one is merely renamed.
    KovaSchemaText merged(psSchemaA.isEmpty() ? psSchemaB : psSchemaA);
    if (!psSchemaA.isEmpty() && !psSchemaB.isEmpty())
        merged.addMissingFrom(KovaSchemaText(psSchemaB));
    merged.setName(psNewName);
    return merged.text();
}

std::unique_ptr<XmlDocClass> AdaptKovaSchemas(const XmlDocClass &poOutXml, const XmlDocClass &poInXml)
{
    std::unique_ptr<XmlDocClass> set = newSchemaSet();
    XmlDocClass &w = *set;
    for (qint32 i = 0; i < poOutXml.SchemaItemNum(); ++i) {
        const QString outText = poOutXml.GetSchemaItemXml(i);
        const QString name = KovaSchemaText(outText).name();
        QString partner = name;
        if (partner.endsWith(QLatin1Char('O')))
            partner.back() = QLatin1Char('I');
        else if (partner.endsWith(QLatin1Char('I')))
            partner.back() = QLatin1Char('O');
        // For "GuestInSchema_O" the partner is "GuestInSchema_I", and cutting two characters
        // leaves "GuestInSchema". The inbound text is passed first and is therefore the base of
        // the union.
        w.AddSchemaCache(MergeSchemaXml(poInXml.GetSchemaNameXml(partner), outText, partner.chopped(2)));
    }
    for (qint32 i = 0; i < poInXml.SchemaItemNum(); ++i) {
        KovaSchemaText schema(poInXml.GetSchemaItemXml(i));
        const QString base = schema.name().chopped(2);
        // The base name is already there when the first loop merged this schema with its outbound
        // partner; adding the inbound text again would bring in a version without the outbound
        // attributes.
        if (w.GetSchemaNum(base) >= 0)
            continue;
        schema.setName(base);
        w.AddSchemaCache(schema.text());
    }
    const QString guestMess = w.GetSchemaNameXml(QStringLiteral("GuestMessSchema"));
    if (!guestMess.isEmpty() && !guestMess.contains(QLatin1String("TransNum"))) {
        KovaSchemaText schema(guestMess);
        schema.declare(QStringLiteral("TransNum"));
        w.AddSchemaCache(schema.text());
    }
    const QString inquiry = w.GetSchemaNameXml(QStringLiteral("PostInquirySchema"));
    if (!inquiry.isEmpty()) {
        // The inquiry leaves the set under its own name. Its element type is then renamed, so that
        // the merge below meets two declarations of PostRequest and unites their attributes.
        w.ClearSchemaCache(QStringLiteral("x-schema:PostInquirySchema"));
        QString asRequest = KovaSchemaText(inquiry).text();
        const QString from = QStringLiteral("name=\"PostInquiry\"");
        const qsizetype at = asRequest.indexOf(from);
        if (at >= 0)
            asRequest.replace(at, from.size(), QStringLiteral("name=\"PostRequest\""));
        w.AddSchemaCache(MergeSchemaXml(w.GetSchemaNameXml(QStringLiteral("PostRequestSchema")), asRequest,
                                        QStringLiteral("PostRequestSchema")));
    }
    const QString balanceText = w.GetSchemaNameXml(QStringLiteral("GuestBillBalanceSchema"));
    if (!balanceText.isEmpty()) {
        KovaSchemaText balance(balanceText);
        const QString itemType = QStringLiteral("GuestBillItem");
        if (balance.hasElementType(itemType)) {
            KovaSchemaText item = KovaSchemaText::create(QStringLiteral("GuestBillItemSchema"));
            // The item type is copied out before it is removed from the balance, since afterwards
            // there would be nothing left to copy.
            item.appendElementTypeXml(balance.elementTypeXml(itemType));
            balance.removeElementType(itemType);
            balance.removeItemRefs(itemType);
            const QString stored = balance.text();
            w.AddSchemaCache(stored);
            // The stored text no longer contains the item type, so the test sees what the balance
            // itself declares. The items, now on their own, get the same RoomNum and GuestNum.
            if (stored.contains(QLatin1String("RoomNum")))
                item.declare(QStringLiteral("RoomNum"));
            if (stored.contains(QLatin1String("GuestNum")))
                item.declare(QStringLiteral("GuestNum"));
            w.AddSchemaCache(item.text());
        }
    }
    const QString postList = w.GetSchemaNameXml(QStringLiteral("PostListSchema"));
    if (postList.contains(QLatin1String("PathId"))) {
        KovaSchemaText schema(postList);
        // Compared with the text as KovaSchemaText writes it, not with postList, so that a mere
        // difference in writing does not count as a change. PathId may also stand outside
        // PostListItem, and then nothing is stored.
        const QString before = schema.text();
        schema.remove(QStringLiteral("PathId"), QStringLiteral("PostListItem"));
        if (schema.text() != before)
            w.AddSchemaCache(schema.text());
    }
    return set;
}

} // namespace qor
