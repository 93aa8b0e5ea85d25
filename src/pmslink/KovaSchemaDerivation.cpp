// Direction schemas from the schemas a Kova peer declares.
#include "pmslink/KovaSchemaDerivation.h"

#include "actions/DataTable.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaSchemaAdaptation.h"
#include "pmslink/KovaSchemaText.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"
#include "embedded/KovaSchemaDerivation.h"
#include "embedded/KovaSuppliedSchemas.h"

#include <QHash>

namespace qor {

namespace {

// Splits a schema declared by the peer into an outbound "_O" and an inbound "_I" form. A table row
// found by schema name gives one cell per direction, and Deriver::apply carries it out, either by
// adding or removing attributes or through one of the lettered rules. Results gather in m_set, and
// run copies them into the two caches at the end, by the suffix of their names. The rules for
// check-in and bills also read what earlier calls left in the outbound cache, so successive
// declarations of a link must use the same caches.
struct Derivation
{
    QString out;
    QString in;
};

// Built on first use and shared by later calls. Rows with fewer than three cells are skipped, and
// the row named "*" serves the schemas that have none of their own.
const QHash<QString, Derivation> &derivations()
{
    static const QHash<QString, Derivation> table = [] {
        QHash<QString, Derivation> rows;
        for (const QStringList &row : ReadDataTable(data::KovaSchemaDerivation, data::KovaSchemaDerivationSize))
            if (row.size() >= 3)
                rows.insert(row.at(0), {row.at(1), row.at(2)});
        return rows;
    }();
    return table;
}

QStringList cellItems(const QString &cell)
{
    // The first word is the verb and is dropped: "without RoomNum CrossReference*" gives "RoomNum"
    // and "CrossReference*".
    return cell.section(QLatin1Char(' '), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void removeAll(KovaSchemaText &schema, const QStringList &names)
{
    for (const QString &name : names) {
        // A trailing "*" names a family: "CrossReference*" calls removeFamily with
        // "CrossReference", while a plain name goes to remove.
        if (name.endsWith(QLatin1Char('*')))
            schema.removeFamily(name.chopped(1));
        else
            schema.remove(name);
    }
}

bool declaresAny(const KovaSchemaText &schema, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (schema.declares(QLatin1String(name)))
            return true;
    return false;
}

class Deriver
{
public:
    Deriver(const QString &declaredText, XmlDocClass &out, XmlDocClass &in, const QString &fktLogo)
        : m_declared(declaredText), m_name(m_declared.name()), m_out(out), m_in(in), m_fktLogo(fktLogo)
    {
        m_set = std::make_unique<XmlDocClass>();
        m_set->Init(QStringLiteral("N"), true);
    }

    // Meant for one call per object, because it moves m_set out.
    std::unique_ptr<XmlDocClass> run();

private:
    KovaSchemaText direction(const QString &suffix) const
    {
        KovaSchemaText schema = m_declared;
        schema.setName(m_name + suffix);
        return schema;
    }
    // Reaches m_set only; the caches get the schema when run has finished both cells.
    void add(const KovaSchemaText &schema) { m_set->AddSchemaCache(schema.text()); }
    // A cell of the table; false when the call ends with an empty set.
    bool apply(const QString &cell, const QString &suffix);
    void checkIn(const QString &suffix);
    void roomEquipment();
    void guestMess();
    bool bill();
    void postInquiry();
    QString cached(const XmlDocClass &doc, const QString &name) const { return doc.GetSchemaNameXml(name); }

    // Must stay declared before m_name, whose initialiser reads the name from it; members are
    // initialised in the order of their declaration.
    KovaSchemaText m_declared;
    QString m_name;
    XmlDocClass &m_out;
    XmlDocClass &m_in;
    QString m_fktLogo;
    std::unique_ptr<XmlDocClass> m_set;
};

bool Deriver::apply(const QString &cell, const QString &suffix)
{
    if (cell == QLatin1String("none"))
        return true;
    if (cell == QLatin1String("declared")) {
        add(direction(suffix));
        return true;
    }
    if (cell.startsWith(QLatin1String("without "))) {
        KovaSchemaText schema = direction(suffix);
        removeAll(schema, cellItems(cell));
        add(schema);
        return true;
    }
    if (cell.startsWith(QLatin1String("plus "))) {
        KovaSchemaText schema = direction(suffix);
        for (const QString &name : cellItems(cell))
            schema.declare(name);
        add(schema);
        return true;
    }
    // The second word is the letter, "A" in "rule A". Only checkIn uses the suffix, as the other
    // rules choose their directions themselves. An unknown letter adds nothing and still counts as
    // success.
    const QString rule = cell.section(QLatin1Char(' '), 1, 1);
    if (rule == QLatin1String("A"))
        checkIn(suffix);
    else if (rule == QLatin1String("B"))
        roomEquipment();
    else if (rule == QLatin1String("C"))
        guestMess();
    else if (rule == QLatin1String("E"))
        return bill();
    else if (rule == QLatin1String("F"))
        postInquiry();
    return true;
}

void Deriver::checkIn(const QString &suffix)
{
    const QString status = QStringLiteral("EquipmentStatus");
    const QString number = QStringLiteral("EquipmentNumber");
    KovaSchemaText schema = direction(suffix);
    if (m_name == QLatin1String("GuestInSchema")) {
        const QString change = QStringLiteral("GuestdataChangeSchema_O");
        // The two equipment attributes belong in the outbound check-in schema as soon as the
        // outbound data change has EquipmentStatus. This branch covers a data change that was
        // declared before the check-in.
        if (m_out.GetSchemaNum(change) >= 0 && SchemaHasAttr(m_out, change, status)) {
            schema.declare(status);
            schema.declare(number);
        }
        add(schema);
        return;
    }
    add(schema);
    const QString checkInName = QStringLiteral("GuestInSchema_O");
    const QString checkInText = cached(m_out, checkInName);
    // The opposite order: the check-in is already cached without either attribute and the schema
    // at hand brings EquipmentStatus. The cached text is extended and added again, and run carries
    // it to m_out because its name ends in "_O".
    if (!checkInText.isEmpty() && schema.text().contains(status) && !checkInText.contains(number)
        && !checkInText.contains(status)) {
        KovaSchemaText renewed(checkInText);
        renewed.declare(status);
        renewed.declare(number);
        add(renewed);
    }
}

void Deriver::roomEquipment()
{
    bool statusOut = false;
    bool statusIn = false;
    // The logo decides only the way of RoomStatus: out for "KOVA_RsOut", both ways for
    // "KOVA_RsInOut", in for anything else. Without RoomStatus both flags stay false and the other
    // attributes alone decide which schemas arise.
    if (m_declared.declares(QStringLiteral("RoomStatus"))) {
        if (m_fktLogo.startsWith(QLatin1String("KOVA_RsOut"))) {
            statusOut = true;
        } else if (m_fktLogo.startsWith(QLatin1String("KOVA_RsInOut"))) {
            statusOut = true;
            statusIn = true;
        } else {
            statusIn = true;
        }
    }
    // With RoomStatus, MinibarRights and VoiceMail declared and a logo of neither kind, the
    // outbound schema keeps MinibarRights and the inbound one keeps RoomStatus and VoiceMail. A
    // declaration with none of the listed attributes yields no schema at all.
    if (statusOut || declaresAny(m_declared, {"ClassofService", "DoNotdisturb", "MessageLightstatus", "MinibarRights",
                                              "Tvright", "VideoRight"})) {
        KovaSchemaText schema = direction(QStringLiteral("_O"));
        removeAll(schema, {QStringLiteral("ClearText"), QStringLiteral("PrinterPort"), QStringLiteral("WSNum"),
                           QStringLiteral("VoiceMail"), QStringLiteral("UserID")});
        if (!statusOut)
            schema.remove(QStringLiteral("RoomStatus"));
        add(schema);
    }
    if (statusIn || declaresAny(m_declared, {"VoiceMail", "PrinterPort", "ClearText", "NumberOfPersons"})) {
        KovaSchemaText schema = direction(QStringLiteral("_I"));
        removeAll(schema, {QStringLiteral("MessageLightstatus"), QStringLiteral("MinibarRights"),
                           QStringLiteral("Tvright"), QStringLiteral("VideoRight"), QStringLiteral("ClassofService"),
                           QStringLiteral("DoNotdisturb")});
        if (!statusIn)
            schema.remove(QStringLiteral("RoomStatus"));
        add(schema);
    }
}

void Deriver::guestMess()
{
    const bool messageId = m_declared.declares(QStringLiteral("MessageId"));
    if (messageId) {
        KovaSchemaText schema = direction(QStringLiteral("_O"));
        removeAll(schema, {QStringLiteral("RequestType"), QStringLiteral("TransNum"), QStringLiteral("EquipmentStatus"),
                           QStringLiteral("CrossReference*")});
        add(schema);
    }
    // MessageId alone gives the outbound schema, MessageId with TransNum gives both, and a
    // declaration without MessageId gives the inbound one, so at least one schema results.
    if (!messageId || m_declared.declares(QStringLiteral("TransNum"))) {
        KovaSchemaText schema = direction(QStringLiteral("_I"));
        schema.remove(QStringLiteral("MessageId"));
        add(schema);
    }
}

// Towards the devices a bill and its items share one schema; false when an
// item schema waits for its balance and the call yields nothing.
bool Deriver::bill()
{
    const QString balanceName = QStringLiteral("GuestBillBalanceSchema_O");
    const QString itemName = QStringLiteral("GuestBillItemSchema_O");
    const QString balanceType = QStringLiteral("GuestBillBalance");
    const QString itemType = QStringLiteral("GuestBillItem");
    const KovaSchemaText derived = direction(QStringLiteral("_O"));
    const QString cachedBalance = cached(m_out, balanceName);
    // Balance and items may be declared in either order. Whichever comes second finds the first in
    // m_out and is joined with it under the balance's name.
    if (m_name == QLatin1String("GuestBillBalanceSchema")) {
        if (!cachedBalance.isEmpty()) {
            KovaSchemaText joined(cachedBalance);
            joined.moveElementType(derived, balanceType);
            add(joined);
        } else if (const QString cachedItem = cached(m_out, itemName); !cachedItem.isEmpty()) {
            // The items came first and were parked in m_out. They are moved into the balance's
            // schema and their own entry is cleared, so that the outbound cache holds them in one
            // place.
            m_out.AddSchemaCache(derived.text());
            KovaSchemaText joined = derived;
            joined.moveElementType(KovaSchemaText(cachedItem), itemType);
            joined.moveElementType(joined, balanceType);
            m_out.ClearSchemaCache(QStringLiteral("x-schema:") + itemName);
            add(joined);
        } else {
            add(derived);
        }
        return true;
    }
    if (!cachedBalance.isEmpty()) {
        KovaSchemaText joined(cachedBalance);
        joined.moveElementType(derived, itemType);
        // With joined as its own source, this call works on the text the line before has just
        // changed, so the two must keep their order.
        joined.moveElementType(joined, balanceType);
        add(joined);
        return true;
    }
    // Written to m_out directly, because run discards m_set on false and skips its copying loop. A
    // later balance declaration finds the items here.
    m_out.AddSchemaCache(derived.text());
    return false;
}

void Deriver::postInquiry()
{
    KovaSchemaText request = direction(QStringLiteral("_I"));
    removeAll(request, {QStringLiteral("PostInformation"), QStringLiteral("MaximumGuestsNum")});
    add(request);
    // Checked before the renaming below, which needs the position of that element type. Up to here
    // the request schema stands in m_set alone, so the exception leaves nothing of this rule in
    // the caches.
    if (!m_declared.hasElementType(QStringLiteral("PostRequest")))
        throw RaisedError(Parse_Schema, QStringLiteral("KovaLogicModule/DeriveKovaSchemas"),
                          QStringLiteral("Schema \"%1\" declares no element type \"PostRequest\"").arg(m_name));
    // The inquiry is the request's declaration under the inquiry's names.
    KovaSchemaText inquiry = m_declared;
    inquiry.setName(QStringLiteral("PostInquirySchema_I"));
    QString text = inquiry.text();
    const QString from = QStringLiteral("name=\"PostRequest\"");
    // The closing quote in the search text keeps longer names, such as one beginning with
    // PostRequestSchema, from matching.
    text.replace(text.indexOf(from), from.size(), QStringLiteral("name=\"PostInquiry\""));
    KovaSchemaText renamed(text);
    // Starting from m_declared and not from request, the inquiry keeps PostInformation and
    // MaximumGuestsNum, which the request has lost.
    removeAll(renamed, {QStringLiteral("RoomNum"), QStringLiteral("GuestNum"), QStringLiteral("GuestName")});
    add(renamed);
}

std::unique_ptr<XmlDocClass> Deriver::run()
{
    static const QList<QStringList> supplied =
        ReadDataTable(data::KovaSuppliedSchemas, data::KovaSuppliedSchemasSize);
    for (const QStringList &row : supplied) {
        const XmlDocClass &cache = row.value(1) == QLatin1String("out") ? m_out : m_in;
        // A supplied schema joins the set only while its cache has none of that name, so one that
        // is already cached is not put over the present text.
        if (cache.GetSchemaNum(row.value(0)) < 0)
            m_set->AddSchemaCache(SchemaRowText(row, QString(), false));
    }
    const auto found = derivations().constFind(m_name);
    const Derivation &row = found != derivations().constEnd() ? *found : derivations().value(QStringLiteral("*"));
    // The fresh set drops the supplied schemas too. As they have not reached the caches, the next
    // call offers them again.
    if (!apply(row.out, QStringLiteral("_O"))) {
        m_set = std::make_unique<XmlDocClass>();
        m_set->Init(QStringLiteral("N"), true);
        return std::move(m_set);
    }
    // The rules above that yield both directions do so in one call each.
    if (!row.in.startsWith(QLatin1String("rule ")) || row.in != row.out)
        apply(row.in, QStringLiteral("_I"));
    // The suffix in the text decides the cache, not the cell that produced it, so the supplied
    // schemas and the renewed check-in are sorted in the same pass.
    for (qint32 i = 0; i < m_set->SchemaItemNum(); ++i) {
        const QString text = m_set->GetSchemaItemXml(i);
        const QString name = KovaSchemaText(text).name();
        if (name.endsWith(QLatin1String("_O")))
            m_out.AddSchemaCache(text);
        else if (name.endsWith(QLatin1String("_I")))
            m_in.AddSchemaCache(text);
    }
    // A member is not moved implicitly on return, and a unique_ptr cannot be copied.
    return std::move(m_set);
}

} // namespace

std::unique_ptr<XmlDocClass> DeriveKovaSchemas(const QString &psXmlSchema, XmlDocClass &poOutXml,
                                               XmlDocClass &poInXml, const QString &psFktLogo)
{
    return Deriver(psXmlSchema, poOutXml, poInXml, psFktLogo).run();
}

} // namespace qor
