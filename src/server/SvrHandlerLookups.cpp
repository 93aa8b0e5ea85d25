// Room, virtual-number and reservation lookups of the action handlers.
#include "server/SvrHandlerLookups.h"

#include "actions/ActionNames.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrPostSplit.h"

namespace qor {

namespace {

// Turns the room number, virtual number or guest known to a handler into destinations and rows of
// the PMS database. The lookups take the connection and the interface number from the
// SvrLookupContext and bind their search values as parameters. A row found by a query stays
// current in slot 0, where the caller may read further columns until the next query replaces it.
// Results also come back through the reference parameters, and GetExtByDidNum rewrites RequestType
// in the record as well. TraceStep stands apart: it writes timed trace lines and shares a running
// mark through the context.
constexpr qint32 ParamInteger = 3;
constexpr qint32 ParamText = 5;

// Reads the row left by the latest query, so a call has to come after its own query and before the
// next one.
Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

// A RequestType that yields no 32-bit integer reads as 0, a request with no flag set.
qint32 requestType(const ActionValue &rec)
{
    return RoundToInteger<qint32>(PostAttr(rec, QStringLiteral("RequestType"))).value_or(0);
}

void setRequestType(ActionValue &rec, qint32 value)
{
    SetPostAttr(rec, QStringLiteral("RequestType"), Variant(value));
}

// A number the statement compares with a key as it stands: a fraction
// names no key (it is never rounded onto one), a whole number beyond 32 bits
// its own; null for a value that is no number.
Variant integerOrNull(const Variant &value)
{
    return SqlBoundNumber(value);
}

} // namespace

// Bits 512 and 16 of RequestType choose how RoomNum is read. With 512 set and cmdVn above 0 the
// number is looked up as a virtual one, and a hit leaves 512 set and 16 clear. Without a hit it
// becomes a plain extension, 16 set and 512 clear, unless 512 came without 16. An empty RoomNum
// returns an empty value and leaves the record and the outputs untouched.
Variant SvrHandlerLookups::GetExtByDidNum(const SvrLookupContext &ctx, ActionValue &rec, Variant &destType,
                                          Variant &destId, Variant &extType, Variant &poolId)
{
    const Variant roomNum = PostAttr(rec, QStringLiteral("RoomNum"));
    if (!HasValue(roomNum))
        return Variant();
    if (!HasNumber(PostAttr(rec, QStringLiteral("RequestType")), true))
        setRequestType(rec, 0);
    const bool postSimple
        = PostAttr(rec, QStringLiteral("ActionName")).toString() == QLatin1String("Qor_In_Action_PostSimple");
    const double cmdVn = SvrHandlerContext::switchNumber(ctx.config.mvCmdVn);
    qint32 flags = requestType(rec);
    // Bit 2 is dropped for Qor_In_Action_PostSimple only: 530 (512 + 16 + 2) becomes 16 there and
    // 18 for another action.
    const auto asExtension = [&]() {
        flags = (flags & ~512) | 16;
        if (postSimple)
            flags &= ~2;
        setRequestType(rec, flags);
        return roomNum;
    };
    // The request allowed the virtual reading alone, so the number is handed back marked with
    // destination type -1 and extension type H, and RequestType keeps its bits.
    const auto unassigned = [&]() {
        extType = Variant(QStringLiteral("H"));
        destId = roomNum;
        destType = Variant(qint32(-1));
        return roomNum;
    };
    if (cmdVn > 0 && (flags & 512)) {
        const bool ran = ctx.comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_DID_ASSIGNMENTS WHERE ICFG_ID=%1 AND "
                                                       "EQUIPMENT_NUMBER=:RoomNum AND INUSE=1")
                                            .arg(ctx.qorNum),
                                        SetQuery, 0,
                                        AddSqlParam(QStringLiteral("RoomNum"), Variant(roomNum.toString()), ParamText));
        // ran is tested first so that a failed query does not read a row left by an earlier one.
        // The failure then counts as a number without an assignment.
        if (ran && HasValue(field(ctx.comm, "EQUIPMENT_NUMBER"))) {
            flags = (flags & ~16) | 512;
            if (postSimple)
                flags &= ~2;
            setRequestType(rec, flags);
            destId = field(ctx.comm, "DEST_ID");
            destType = field(ctx.comm, "DEST_TYPE");
            poolId = field(ctx.comm, "POOLID");
            // GuestNum and DefRef0 already in the record win; the assignment fills gaps only.
            // FoResQuery uses the same two attributes as filters.
            if (field(ctx.comm, "POOLTYPE").toString() == QLatin1String("G")) {
                if (!HasValue(PostAttr(rec, QStringLiteral("GuestNum"))))
                    SetPostAttr(rec, QStringLiteral("GuestNum"), field(ctx.comm, "RESERVATIONNUMBER"));
                if (!HasValue(PostAttr(rec, QStringLiteral("DefRef0"))))
                    SetPostAttr(rec, QStringLiteral("DefRef0"), field(ctx.comm, "XCMS_ID"));
            }
            return field(ctx.comm, "EXT_NUM");
        }
        // 528 is 512 + 16, so the test holds only when 512 is set and 16 is not. A request with
        // both bits may still fall back to the extension.
        if ((flags & 528) == 512)
            return unassigned();
        return asExtension();
    }
    // Reports an error only where no other reading is left: with 16 set as well, the number passes
    // quietly as an extension.
    if ((flags & 528) == 512 && cmdVn == 0) {
        ctx.driver.OnError(Parse_NotSupported, QStringLiteral("GetExtByDidNum"),
                           QStringLiteral("Cannot process by virtual number, virtual number handling is not enabled: "
                                          "ICFG_CMD_VN=\"%1\"")
                               .arg(ctx.config.mvCmdVn.toString()),
                           QString(), -1);
        return unassigned();
    }
    return asExtension();
}

// Takes the destination from roomText when that is written as type|id; otherwise searches the
// interface's room rows by destination or, lacking one, by extension. A query that fails returns
// false at once, even with raise set: the exception is kept for a search that ran and found
// nothing.
bool SvrHandlerLookups::SetRoomQuery(const SvrLookupContext &ctx, Variant &destType, Variant &destId, qint32 direction,
                                     Variant &roomText, bool raise, bool pmsRoomFallback)
{
    const QString text = roomText.toString();
    QString message;
    bool found = false;
    // "2|101" gives type 2 with both id and room text "101". No query runs here, so slot 0 holds
    // no row for this result.
    if (text.startsWith(QLatin1String("2|"))) {
        destType = Variant(qint32(2));
        destId = Variant(text.section(u'|', 1, 1));
        roomText = destId;
        return true;
    }
    // Only a type of one character is recognised: "1|57" gives type 1 and id "57", and the
    // description found replaces roomText. "12|57" goes to the other branch as plain text.
    // pmsRoomFallback has no effect on this path.
    if (text.size() > 1 && text.at(1) == u'|') {
        destType = Variant(qint32(text.section(u'|', 0, 0).toInt()));
        destId = Variant(text.section(u'|', 1, 1));
        const QString key = GetDestKeyField(RoundToIntegerWithin<qint32>(destType).value_or(0));
        if (!ctx.comm.Query(QStringLiteral("SELECT DEST_DESCRIPTION FROM Y6_QOR_%1 WHERE DEST_ID=:DestId").arg(key),
                            SetQuery, 0, AddSqlParam(QStringLiteral("DestId"), integerOrNull(destId), ParamInteger)))
            return false;
        roomText = field(ctx.comm, "DEST_DESCRIPTION");
        found = HasValue(roomText);
        message = QStringLiteral("PmsRoom not found for %1=\"%2\"").arg(key, destId.toString());
    } else {
        QString sql = QStringLiteral("SELECT * FROM Y6_QOR_ROOM WHERE ICFG_ID = %1 AND (IRMS_IO = 0 OR IRMS_IO = %2)")
                          .arg(ctx.qorNum)
                          .arg(direction);
        // Working copies, because a type 1 destination is swapped below for its description as
        // type 2, and the caller's destType and destId must not change with it.
        Variant type = destType;
        Variant id = destId;
        Variant params;
        if (HasValue(type) && HasValue(id) && type.integerValue() == 1) {
            message = QStringLiteral("FinancialAccount ZFAC_ID=\"%1\" not found in Y6_QOR_ZFAC_ID").arg(id.toString());
            if (!ctx.comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_ZFAC_ID WHERE DEST_ID=:DestId"), SetQuery, 0,
                                AddSqlParam(QStringLiteral("DestId"), integerOrNull(id), ParamInteger)))
                return false;
            const Variant description = field(ctx.comm, "DEST_DESCRIPTION");
            if (HasValue(description)) {
                type = Variant(qint32(2));
                id = description;
            }
        }
        if (HasValue(type) && HasValue(id) && type.integerValue() != 1) {
            message = QStringLiteral("DestType|DestId=\"%1|%2\" not found in Y6_QOR_ROOM")
                          .arg(type.toString(), id.toString());
            sql += QStringLiteral(" AND DEST_TYPE=:DestType AND DEST_ID=:DestId");
            params = AddSqlParam(QStringLiteral("DestType"), integerOrNull(type), ParamInteger, params);
            // The id of type 2 is a room description and is bound as text: a room such as "12A"
            // would turn into null as a number.
            params = AddSqlParam(QStringLiteral("DestId"),
                                 type.integerValue() == 2 ? Variant(id.toString()) : integerOrNull(id),
                                 type.integerValue() == 2 ? ParamText : ParamInteger, params);
        } else if (HasValue(roomText)) {
            message = QStringLiteral("ExtNum=\"%1\" not found in Y6_QOR_ROOM").arg(text);
            sql += QStringLiteral(" AND EXTNUM=:ExtNum");
            params = AddSqlParam(QStringLiteral("ExtNum"), Variant(text), ParamText, params);
        }
        // A type that is still 1 had no description to search the room table by. The query is
        // skipped, found stays false, and only the fallback can succeed.
        if (!(HasValue(type) && type.integerValue() == 1 && HasValue(id))) {
            if (!ctx.comm.Query(sql, SetQuery, 0, params))
                return false;
            found = HasValue(field(ctx.comm, "EXTNUM"));
        }
        // The fallback compares the original room text with the descriptions of both id tables.
        // Its row has just DEST_TYPE and DEST_ID, and they are not copied into destType and
        // destId, so a caller that needs them reads them from the row.
        if (!found && pmsRoomFallback) {
            message += QStringLiteral(" and PmsRoom=\"%1\" not found in Y6_QOR_YRMS/ZFAC_ID").arg(text);
            if (!ctx.comm.Query(QStringLiteral("SELECT DEST_TYPE, DEST_ID FROM Y6_QOR_YRMS_ID WHERE "
                                               "DEST_DESCRIPTION=:RoomNum UNION SELECT DEST_TYPE, DEST_ID FROM "
                                               "Y6_QOR_ZFAC_ID WHERE DEST_DESCRIPTION=:RoomNum"),
                                SetQuery, 0, AddSqlParam(QStringLiteral("RoomNum"), Variant(text), ParamText)))
                return false;
            found = HasValue(field(ctx.comm, "DEST_ID"));
        }
    }
    if (!found && raise)
        throw RaisedError(DataBase_NotFound, QStringLiteral("SetRoomQuery"), message);
    return found;
}

// Adds a condition for each of destination, GuestNum and DefRef0 that has a value and works on the
// first row. Attribute and column names cross: GuestNum is compared with RESERVATIONNUMBER,
// DefRef0 with GUESTNUMBER. A destType or destId that came in empty is filled from the row; one
// that was given stays.
bool SvrHandlerLookups::FoResQuery(const SvrLookupContext &ctx, const ActionValue &rec, Variant &destType,
                                   Variant &destId, bool raise, qint32 statusSet)
{
    QString sql = QStringLiteral("SELECT * FROM Y6_QOR_RES_%1 WHERE").arg(ctx.qorNum);
    // x & (x - 1) is 0 when at most one bit is set, and such a value is compared directly. That
    // includes 0, a status of its own which the loop over the bits could not name. For 6, 6 & 5 is
    // 4, so the loop runs and gives (GUESTRESSTATUS=2 OR GUESTRESSTATUS=4).
    const bool single = statusSet == 0 || (statusSet & (statusSet - 1)) == 0;
    if (single) {
        sql += QStringLiteral(" GUESTRESSTATUS=%1").arg(statusSet);
    } else {
        QStringList parts;
        for (const qint32 bit : {1, 2, 4})
            if (statusSet & bit)
                parts.append(QStringLiteral("GUESTRESSTATUS=%1").arg(bit));
        sql += QStringLiteral(" (") + parts.join(QStringLiteral(" OR ")) + u')';
    }
    Variant params;
    if (HasValue(destType) && HasValue(destId)) {
        // The view is searched for a type 2 destination under type 1, with the id compared with
        // ROOMNUMBER instead of DEST_ID.
        if (destType.integerValue() == 2) {
            sql += QStringLiteral(" AND DEST_TYPE=:DestType AND ROOMNUMBER=:DestId");
            params = AddSqlParam(QStringLiteral("DestType"), Variant(qint32(1)), ParamInteger, params);
        } else {
            sql += QStringLiteral(" AND DEST_TYPE=:DestType AND DEST_ID=:DestId");
            params = AddSqlParam(QStringLiteral("DestType"), integerOrNull(destType), ParamInteger, params);
        }
        params = AddSqlParam(QStringLiteral("DestId"), Variant(destId.toString()), ParamText, params);
    }
    const Variant guestNum = PostAttr(rec, QStringLiteral("GuestNum"));
    if (HasValue(guestNum)) {
        sql += QStringLiteral(" AND RESERVATIONNUMBER=:ResNum");
        params = AddSqlParam(QStringLiteral("ResNum"), integerOrNull(guestNum), ParamInteger, params);
    }
    const Variant defRef0 = PostAttr(rec, QStringLiteral("DefRef0"));
    if (HasValue(defRef0)) {
        sql += QStringLiteral(" AND GUESTNUMBER=:GuestNum");
        params = AddSqlParam(QStringLiteral("GuestNum"), integerOrNull(defRef0), ParamInteger, params);
    }
    // The primary guest of a shared room first.
    sql += QStringLiteral(" ORDER BY PRIMARY_GUEST DESC, RESERVATIONNUMBER");
    ctx.comm.Query(sql, SetQuery, 0, params);
    const bool found = HasValue(field(ctx.comm, "RESERVATIONNUMBER"));
    if (found) {
        if (!HasValue(destType))
            destType = field(ctx.comm, "DEST_TYPE");
        if (!HasValue(destId))
            destId = field(ctx.comm, "DEST_ID");
    }
    // The message shows the statement with its placeholder names, not the values bound to them.
    if (!found && raise)
        throw RaisedError(DataBase_NotFound, QStringLiteral("FoResQuery"),
                          QStringLiteral("Guest not found by Query:\"%1\"").arg(sql));
    return found;
}

// The shared mark holds the seconds from startMark to the previous line. Without a traceMark in
// the context a local 0 stands in, so no line sees the one before it.
void SvrHandlerLookups::TraceStep(const SvrLookupContext &ctx, const QString &startMark, const QString &text,
                                  bool continued, qint32 messType)
{
    float unshared = 0;
    float &last = ctx.traceMark ? *ctx.traceMark : unshared;
    if (!continued)
        last = 0;
    const QString now = GetTimeStr(QStringLiteral("ss.00"));
    // The line is written before last is updated, since the time since the previous line needs the
    // old value.
    ctx.driver.OnMonDisplay(messType, FormatElapsedSince(startMark, now, text, last));
    // toFloat() expects a decimal point and would give 0 for a mark with a comma.
    const auto seconds = [](const QString &mark) { return QString(mark).replace(u',', u'.').toFloat(); };
    float elapsed = seconds(now) - seconds(startMark);
    // The marks hold only seconds within the minute: from 58.50 to 01.25 is -57.25, and adding 60
    // gives 2.75. Whole minutes are lost, so 62 seconds count as 2.
    if (elapsed < 0)
        elapsed += 60;
    last = elapsed;
}

} // namespace qor
