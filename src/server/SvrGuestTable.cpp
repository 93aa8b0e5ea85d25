// Keeping the interface's guest table.
#include "server/SvrGuestTable.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrPostSplit.h"
#include "server/SvrRows.h"

namespace qor {

namespace {

constexpr qint32 ParamInteger = 3;
constexpr qint32 ParamText = 5;

Variant attr(const ActionValue &rec, const char *name)
{
    return PostAttr(rec, QString::fromLatin1(name));
}

// A number read from a row as a statement takes it back: a whole number
// within 64 bits as that integer, any other as it was read.
Variant AsRead(const Variant &value, const char *column)
{
    // Both no result and a null result are refused. A null bound to "column = :name" would match
    // no row, and the statement would silently do nothing.
    const std::optional<Variant> exact = SqlExactNumber(value);
    if (!exact || exact->isNull())
        throw RaisedError(DataBase_InvValue, QStringLiteral("IGST"),
                          QStringLiteral("\"%1\" is no number for %2").arg(value.toString(), QLatin1String(column)));
    return *exact;
}

// A statement's conditions and values, every value bound.
class Where
{
public:
    // The prefix starts each parameter name, so conditions can be merged with other parameters in
    // one statement without a clash: "W" gives W0, W1 and so on, beside the S0, S1 of a SET list.
    explicit Where(const QString &prefix) : m_prefix(prefix) {}
    // Takes whole numbers within 64 bits, with blanks around them allowed: " 42 " binds 42, while
    // "4.5" or an empty text raises DataBase_InvValue before a statement is run.
    void number(const char *column, const Variant &value)
    {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw RaisedError(
                DataBase_InvValue, QStringLiteral("IGST"),
                QStringLiteral("\"%1\" is no number for %2").arg(value.toString(), QLatin1String(column)));
        add(column, Variant(n), ParamInteger);
    }
    // A number read from a row (a room id), bound exactly as it was read.
    void read(const char *column, const Variant &value) { add(column, AsRead(value, column), ParamInteger); }
    // Bound as it stands, without trimming, so blanks in a name count in the comparison.
    void text(const char *column, const Variant &value) { add(column, Variant(value.toString()), ParamText); }
    // Goes into the SQL unbound. Pass it text built in this code, such as the interface number or
    // a condition whose values are bound separately, and not a value from a record.
    void raw(const QString &condition) { m_parts.append(condition); }
    QString sql() const { return m_parts.join(QStringLiteral(" AND ")); }
    // Returned by reference so that a caller who adds a raw condition with a placeholder can add
    // its parameter as well, as DeleteIgst does.
    Variant &params() { return m_params; }

private:
    // The list holds three parallel arrays: names, values and types at elements 0, 1 and 2. The
    // methods below rely on that layout when they merge one list into another.
    void add(const char *column, const Variant &value, qint32 type)
    {
        const QString name = m_prefix + QString::number(m_count++);
        m_parts.append(QStringLiteral("%1 = :%2").arg(QLatin1String(column), name));
        m_params = AddSqlParam(name, value, type, m_params);
    }
    QString m_prefix;
    QStringList m_parts;
    Variant m_params;
    int m_count = 0;
};

// A row's swap counter one higher, held at the largest 32-bit counter as a
// new row's is (SvrGuestTable::NextSwapNum). The stored counter counts by
// its whole part toward zero, as DeleteIgst reads it: the embedded
// database's cast would cut a text "2.5" to 2 and PostgreSQL's refuses it,
// so the number is truncated by the one function both have.
const QString kSwapCounter = QStringLiteral("TRUNC(CAST(COALESCE(IGST_SWAP_NUM, '0') AS NUMERIC))");
// A missing counter counts as 0 and becomes 1; "2.5" is cut to 2 and becomes 3; 2147483647 stays.
// The text is built from kSwapCounter during static initialisation, so it must stay defined after
// it.
const QString kSwapRaised = QStringLiteral("IGST_SWAP_NUM = CASE WHEN ") + kSwapCounter
                            + QStringLiteral(" >= 2147483647 THEN 2147483647 ELSE CAST(") + kSwapCounter
                            + QStringLiteral(" AS BIGINT) + 1 END");

// An "O" is stored as "N", other flags unchanged. The insert and the guest data change both store
// the flag through here, so the column keeps one spelling.
QString shareFlag(const Variant &flag)
{
    const QString f = flag.toString();
    return f == QLatin1String("O") ? QStringLiteral("N") : f;
}

// The guest's rows: by profile alone when there is one, else by
// reservation and (with names) names.
void matchGuest(Where &where, const ActionValue &data, bool withNames)
{
    if (HasValue(attr(data, "DefRef0"))) {
        where.number("IGST_XCMS_ID", attr(data, "DefRef0"));
        // With a profile, the reservation and the names are not looked at, even when present. With
        // none of them present, no condition is added and the caller's statement covers all the
        // guest rows of the room.
        return;
    }
    if (HasValue(attr(data, "GuestNum")))
        where.number("IGST_YRES_ID", attr(data, "GuestNum"));
    if (withNames) {
        if (HasValue(attr(data, "GuestName")))
            where.text("IGST_GN", attr(data, "GuestName"));
        if (HasValue(attr(data, "GuestFormattedname")))
            where.text("IGST_GN_FRM", attr(data, "GuestFormattedname"));
    }
}

// Returns true or raises, so callers need not test the result. The error carries the statement
// with its placeholders, not the bound values.
bool run(const SvrLookupContext &ctx, const QString &sql, const Variant &params)
{
    if (!ExecuteBound(ctx.comm, sql, params))
        throw RaisedError(DataBase_Global, QStringLiteral("IGST"), QStringLiteral("Statement refused: ") + sql);
    return true;
}

} // namespace

// Looks for a guest row in the room with this external number, where room and guest row belong to
// this interface and IRMS_IO is 0 or 2. Reservation and profile narrow the search when they have a
// value; without both, any guest in the room counts as found.
bool SvrGuestTable::FindIgst(const SvrLookupContext &ctx, const Variant &roomNum, const Variant &guestNum,
                             const Variant &profileNum)
{
    Where where(QStringLiteral("F"));
    where.raw(QStringLiteral("IRMS_ICFG_ID = %1 AND IGST_ICFG_ID = %1 AND (IRMS_IO = 0 OR IRMS_IO = 2) AND "
                             "IGST_IRMS_ID = IRMS_ID")
                  .arg(ctx.qorNum));
    where.text("IRMS_EXT_NUM", roomNum);
    if (HasValue(guestNum))
        where.number("IGST_YRES_ID", guestNum);
    if (HasValue(profileNum))
        where.number("IGST_XCMS_ID", profileNum);
    ctx.comm.Query(QStringLiteral("SELECT * FROM IGST, IRMS WHERE ") + where.sql(), SetQuery, 0, where.params());
    // The answer rests on the row just queried on SetQuery: a row that was found has an IGST_ID.
    return HasValue(ctx.comm.ReadField(Variant(QStringLiteral("IGST_ID"))));
}

// Runs up to two statements: the first moves the guest's row to the new room if there is an old
// one, the second writes the changed values. The second looks for the row in the new room, so the
// move has to come first.
void SvrGuestTable::UpdateIgstGuestdataChange(const SvrLookupContext &ctx, const SvrGuestDetail &detail,
                                              const ActionValue &data)
{
    const Variant oldRoom = detail.IRMS_ID_OLD;
    const bool move = HasValue(oldRoom);
    if (move) {
        Where where(QStringLiteral("M"));
        where.raw(QStringLiteral("IGST_ICFG_ID = %1").arg(ctx.qorNum));
        where.read("IGST_IRMS_ID", oldRoom);
        // The names are matched as well, so that in a shared room without a profile the other
        // guests' rows stay behind.
        matchGuest(where, data, true);
        Variant params = where.params();
        params = AddSqlParam(QStringLiteral("NewRoom"), AsRead(detail.IRMS_ID, "IGST_IRMS_ID"), ParamInteger, params);
        run(ctx, QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = :NewRoom WHERE ") + where.sql(), params);
    }
    QStringList sets;
    Variant params;
    // The parameter is numbered by the entries already in the list, so the first value is S0. The
    // swap counter has no parameter and is appended last, which leaves this numbering alone.
    const auto set = [&](const char *column, const Variant &value) {
        const QString name = QStringLiteral("S%1").arg(sets.size());
        sets.append(QStringLiteral("%1 = :%2").arg(QLatin1String(column), name));
        params = AddSqlParam(name, Variant(value.toString()), ParamText, params);
    };
    // A column is written just when its new value is present; an absent field keeps what the table
    // holds and does not blank it.
    if (HasValue(detail.GuestLanguage))
        set("IGST_GL", detail.GuestLanguage);
    if (HasValue(detail.GuestName))
        set("IGST_GN", detail.GuestName);
    if (HasValue(attr(data, "GuestFormattedname")))
        set("IGST_GN_FRM", attr(data, "GuestFormattedname"));
    if (HasValue(detail.GuestShareflag))
        set("IGST_SHARE", Variant(shareFlag(detail.GuestShareflag)));
    if (HasValue(detail.GuestVip))
        set("IGST_VIP", detail.GuestVip);
    if (attr(data, "SwapFlag").toString() == QLatin1String("Y"))
        sets.append(kSwapRaised);
    // Nothing to set would leave an UPDATE with an empty SET list. A move has already been carried
    // out at this point.
    if (sets.isEmpty())
        return;
    Where where(QStringLiteral("W"));
    where.raw(QStringLiteral("IGST_ICFG_ID = %1").arg(ctx.qorNum));
    where.read("IGST_IRMS_ID", detail.IRMS_ID);
    // Names are matched just after a move. Without one the record may bring a new name, which the
    // stored row does not have yet, and matching by it would miss the row to be changed.
    matchGuest(where, data, move);
    Variant all = params;
    const Variant w = where.params();
    // Copies the condition's names, values and types behind those of the SET list, so that one
    // parameter list serves the whole statement.
    for (qsizetype i = 0; w.isArray() && i < w.elements()[0].elements().size(); ++i)
        all = AddSqlParam(w.elements()[0].elements()[i].toString(), w.elements()[1].elements()[i],
                          RoundToIntegerWithin<qint32>(w.elements()[2].elements()[i]).value_or(0), all);
    run(ctx,
        QStringLiteral("UPDATE IGST SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where.sql(),
        all);
}

// Marks the guest as checked out and keeps the row. The match uses reservation and names but not
// the profile; with none of these in the record, all the guest rows of the room are marked.
void SvrGuestTable::UpdateIgstGuestOut(const SvrLookupContext &ctx, const SvrGuestDetail &detail,
                                       const ActionValue &data)
{
    Where where(QStringLiteral("O"));
    where.raw(QStringLiteral("IGST_ICFG_ID = %1").arg(ctx.qorNum));
    where.read("IGST_IRMS_ID", detail.IRMS_ID);
    if (HasValue(attr(data, "GuestNum")))
        where.number("IGST_YRES_ID", attr(data, "GuestNum"));
    if (HasValue(attr(data, "GuestName")))
        where.text("IGST_GN", attr(data, "GuestName"));
    if (HasValue(attr(data, "GuestFormattedname")))
        where.text("IGST_GN_FRM", attr(data, "GuestFormattedname"));
    const QString swap
        = attr(data, "SwapFlag").toString() == QLatin1String("Y") ? QStringLiteral(", ") + kSwapRaised : QString();
    run(ctx, QStringLiteral("UPDATE IGST SET IGST_CHKIN = 0") + swap + QStringLiteral(" WHERE ") + where.sql(),
        where.params());
}

// Raises the swap counter for the guests of a list in one UPDATE, with one bracketed condition
// group per item, joined by OR. A row that two items match is therefore raised by one, not by two.
void SvrGuestTable::UpdateIgstPostList(const SvrLookupContext &ctx, const QList<ActionValue> &items,
                                       const XmlDocClass *publishedSchemas)
{
    // Without schemas this is false, and then neither the formatted name nor the profile narrows
    // an item's match.
    const auto published = [publishedSchemas](const char *name) {
        return publishedSchemas
               && SchemaHasAttr(*publishedSchemas, QStringLiteral("GuestInSchema_O"), QString::fromLatin1(name));
    };
    QStringList groups;
    Variant params;
    int n = 0;
    for (const ActionValue &item : items) {
        // An item without a reservation names no row.
        if (!HasNumber(attr(item, "GuestNum"), true))
            continue;
        // Each item used gets its own prefix, as all groups share one parameter list: the first
        // binds P0_0, P0_1, the second P1_0, P1_1. Skipped items use up no number.
        Where where(QStringLiteral("P%1_").arg(n++));
        where.number("IGST_YRES_ID", attr(item, "GuestNum"));
        if (HasValue(attr(item, "GuestName")))
            where.text("IGST_GN", attr(item, "GuestName"));
        if (published("GuestFormattedname") && HasValue(attr(item, "GuestFormattedname")))
            where.text("IGST_GN_FRM", attr(item, "GuestFormattedname"));
        if (published("DefRef0") && HasNumber(attr(item, "DefRef0"), true))
            where.number("IGST_XCMS_ID", attr(item, "DefRef0"));
        groups.append(u'(' + where.sql() + u')');
        const Variant w = where.params();
        // No test for an empty list is needed here, since the reservation has been bound for each
        // item that gets this far.
        for (qsizetype i = 0; i < w.elements()[0].elements().size(); ++i)
            params = AddSqlParam(w.elements()[0].elements()[i].toString(), w.elements()[1].elements()[i],
                                 RoundToIntegerWithin<qint32>(w.elements()[2].elements()[i]).value_or(0), params);
    }
    // With each item skipped, the statement would end in an empty bracket.
    if (groups.isEmpty())
        return;
    run(ctx,
        QStringLiteral("UPDATE IGST SET ") + kSwapRaised
            + QStringLiteral(" WHERE IGST_ICFG_ID = %1 AND (").arg(ctx.qorNum) + groups.join(QStringLiteral(" OR "))
            + u')',
        params);
}

// Deletes the guest's row, or the whole room's, and returns the counter the row had. Without the
// swap flag "Y" the result is -1, from which NextSwapNum makes 0.
qint32 SvrGuestTable::DeleteIgst(const SvrLookupContext &ctx, const SvrGuestDetail &detail, const Variant &swapFlag)
{
    qint32 swapNum = -1;
    // The counter has to be read before the DELETE, as it goes with the row. A profile identifies
    // the row alone; otherwise reservation and name do.
    if (swapFlag.toString() == QLatin1String("Y")) {
        Where where(QStringLiteral("R"));
        where.raw(QStringLiteral("IGST_ICFG_ID = %1").arg(ctx.qorNum));
        where.read("IGST_IRMS_ID", detail.IRMS_ID);
        if (HasValue(detail.DefRef0)) {
            where.number("IGST_XCMS_ID", detail.DefRef0);
        } else {
            if (HasValue(detail.GuestNum))
                where.number("IGST_YRES_ID", detail.GuestNum);
            if (HasValue(detail.GuestName))
                where.text("IGST_GN", detail.GuestName);
        }
        ctx.comm.Query(QStringLiteral("SELECT IGST_SWAP_NUM FROM IGST WHERE ") + where.sql(), SetQuery, 0,
                       where.params());
        // The whole part, as the statements that raise the counter take it.
        const Variant current = ctx.comm.ReadField(Variant(QStringLiteral("IGST_SWAP_NUM")));
        // A counter that gives no whole number within 32 bits counts as 0.
        swapNum = TruncateToIntegerWithin<qint32>(current).value_or(0);
    }
    Where where(QStringLiteral("D"));
    where.raw(QStringLiteral("IGST_ICFG_ID = %1").arg(ctx.qorNum));
    where.read("IGST_IRMS_ID", detail.IRMS_ID);
    // With "N" the room is cleared of all its guest rows; with any other flag, an empty one
    // included, the reservation and profile narrow the deletion. The flag is compared as received,
    // not through shareFlag, so "O" takes the narrow way too.
    if (detail.GuestShareflag.toString() != QLatin1String("N")) {
        if (HasValue(detail.GuestNum))
            where.number("IGST_YRES_ID", detail.GuestNum);
        if (HasValue(detail.DefRef0)) {
            // Where joins its conditions with AND, so the OR is built in a second one and added as
            // a single bracketed condition. Its prefix X keeps the parameter apart from D0, D1.
            // Rows stored without a profile are deleted as well.
            Where profile(QStringLiteral("X"));
            profile.number("IGST_XCMS_ID", detail.DefRef0);
            where.raw(u'(' + profile.sql() + QStringLiteral(" OR IGST_XCMS_ID IS NULL)"));
            const Variant p = profile.params();
            where.params() = AddSqlParam(p.elements()[0].elements()[0].toString(), p.elements()[1].elements()[0],
                                         ParamInteger, where.params());
        }
    }
    run(ctx, QStringLiteral("DELETE FROM IGST WHERE ") + where.sql(), where.params());
    return swapNum;
}

qint32 SvrGuestTable::NextSwapNum(qint32 previous)
{
    // CheckedAdd gives no value on overflow, and the counter then stays where it is: -1 becomes 0,
    // 5 becomes 6, 2147483647 remains.
    return CheckedAdd<qint32>(previous, 1).value_or(previous);
}

// Adds a checked-in row with a fresh id. Columns and values grow side by side, and a field without
// a value is left out of both, so the database fills in that column's default. swapNum is stored
// as given; raising it is up to the caller.
bool SvrGuestTable::InsertIgst(const SvrLookupContext &ctx, const SvrGuestDetail &detail, const ActionValue &guest,
                               qint32 swapNum)
{
    Variant id;
    ctx.comm.GetNextId(QStringLiteral("IGST"), id);
    QStringList columns = {QStringLiteral("IGST_CHKIN"), QStringLiteral("IGST_ID"), QStringLiteral("IGST_ICFG_ID"),
                           QStringLiteral("IGST_SWAP_NUM")};
    QStringList values
        = {QStringLiteral("1"), QStringLiteral(":Id"), QString::number(ctx.qorNum), QString::number(swapNum)};
    Variant params = AddSqlParam(QStringLiteral("Id"), id, ParamInteger);
    // How a value is bound: Text as it stands, Number as a whole 64-bit number or an error, Read
    // as AsRead takes it, for the room id that came from a row.
    enum Kind { Text, Number, Read };
    const auto add = [&](const char *column, const Variant &value, Kind kind) {
        if (!HasValue(value))
            return;
        // Named after the columns so far. Four are there from the start, so the first value added
        // is V4, and the names cannot repeat.
        const QString name = QStringLiteral("V%1").arg(columns.size());
        columns.append(QString::fromLatin1(column));
        values.append(u':' + name);
        if (kind == Read) {
            params = AddSqlParam(name, AsRead(value, column), ParamInteger, params);
        } else if (kind == Number) {
            bool ok = false;
            const qint64 n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw RaisedError(
                    DataBase_InvValue, QStringLiteral("InsertIgst"),
                    QStringLiteral("\"%1\" is no number for %2").arg(value.toString(), QLatin1String(column)));
            params = AddSqlParam(name, Variant(n), ParamInteger, params);
        } else {
            params = AddSqlParam(name, Variant(value.toString()), ParamText, params);
        }
    };
    add("IGST_IRMS_ID", detail.IRMS_ID, Read);
    add("IGST_YRES_ID", detail.GuestNum, Number);
    add("IGST_XCMS_ID", detail.DefRef0, Number);
    add("IGST_VIP", detail.GuestVip, Text);
    add("IGST_GN", detail.GuestName, Text);
    add("IGST_GN_FRM", attr(guest, "GuestFormattedname"), Text);
    add("IGST_GL", detail.GuestLanguage, Text);
    // The test is on the flag as received; shareFlag then turns "O" into "N" for the table, just
    // as the guest data change does.
    if (HasValue(detail.GuestShareflag))
        add("IGST_SHARE", Variant(shareFlag(detail.GuestShareflag)), Text);
    return run(ctx,
               QStringLiteral("INSERT INTO IGST (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                   + values.join(QStringLiteral(", ")) + u')',
               params);
}

} // namespace qor
