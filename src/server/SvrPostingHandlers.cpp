// Charges from devices: destination, checks, lines, booking and answer.
#include "server/SvrPostingHandlers.h"

#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrAccounts.h"
#include "server/SvrDefRefs.h"
#include "server/SvrDepartmentCodes.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrHistory.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrInterfaceLists.h"
#include "server/SvrPostInquiry.h"
#include "server/SvrPostType.h"
#include "server/SvrRounding.h"
#include "server/SvrRows.h"
#include "server/SvrSupplements.h"
#include "server/SvrTariffs.h"
#include "server/SvrTrack2.h"

#include <QRegularExpression>
#include <QCryptographicHash>

#include <cmath>
#include <optional>

namespace qor {

namespace {

constexpr qint32 ParamInteger = 3;

// A voucher's balance (minor units) as the answer shows it.
QString voucherText(const Variant &balance)
{
    return QStringLiteral("VoucherBalance=") + MinorToAmount(balance) + GetCurrSymbol();
}
constexpr qint32 ParamText = 5;
// Stands for a destination without a credit limit. PostSimple_I compares against it, so a stored
// limit this high or higher skips the bill query just as -1 does.
constexpr double NoLimit = 9900000000.0;

Variant attr(const ActionValue &rec, const char *name)
{
    return PostAttr(rec, QString::fromLatin1(name));
}

void setAttr(ActionValue &rec, const char *name, const Variant &value)
{
    SetPostAttr(rec, QString::fromLatin1(name), value);
}

Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

// RequestType is a bit mask of the way the destination is found. GetPostDest sets and tests 1 for
// PaymentMethod, 2 for Track2, 4 for FoRoomNum, 16 for ExtNum, 32 for GuestNum and 512 for DidNum;
// PostSimple_I reads 1024 as a voucher posting. A value that is no number counts as no bit set.
qint32 flags(const ActionValue &rec)
{
    return RoundToInteger<qint32>(attr(rec, "RequestType")).value_or(0);
}

QString quoted(const Variant &value)
{
    return u'"' + value.toString() + u'"';
}

// A value without a numeric form counts as 0, so a missing amount does not stop a sum or a
// comparison.
double amountOf(const Variant &value)
{
    return value.numericForm().value_or(0);
}

// The whole number of a destination's type or id in 64 bits: an integer
// or a whole number as read, never through a double, which holds only 53
// bits; a fraction rounded halves to even. Nothing for a value that is no
// number or has no 64-bit whole number.
std::optional<qint64> destinationNumber(const Variant &value)
{
    const std::optional<Variant> exact = SqlExactNumber(value);
    if (!exact || !HasValue(*exact))
        return std::nullopt;
    // Returned as it is: 9007199254740993 (2^53 + 1) would come back from a double as
    // 9007199254740992 and name another destination.
    if (exact->kind() == Variant::Kind::Integer)
        return exact->integerValue();
    return RoundToInteger<qint64>(*exact);
}

// A failure that ends the posting with its answer status.
struct Refusal
{
    QString status;
};

} // namespace

// The context source is called once per posting, at the start of PostSimple_I, and the sink
// receives each reply. outSchemas may be null; GetPostDest then runs no guest lookup for an
// account posting. The post inquiry is handed over separately by RegisterPostingHandlers, and
// without it a posting that names a list item is refused.
SvrPostingHandlers::SvrPostingHandlers(ContextSource context, AnswerSink answer, XmlDocClass *outSchemas)
    : m_context(std::move(context))
    , m_answer(std::move(answer))
    , m_outSchemas(outSchemas)
{}

// Gives equal postings the same key, so that a device's repetition is recognised. The fields are
// joined and hashed with SHA-256, whose 64 hex digits fill IPKY_KEY VARCHAR(64) exactly.
// ActionName is among them, so a PostSimple and a PostRequest with the same data have different
// keys.
QString SvrPostingHandlers::PostingKey(qint32 qorNum, const ActionValue &rec)
{
    const bool timed = HasValue(attr(rec, "Date")) && HasValue(attr(rec, "Time"));
    // Without a date and time, a check number or a sequence number, two equal charges made one
    // after the other could not be told from a repetition. The empty key switches off both the
    // search for a stored answer and the storing of one.
    if (!timed && !HasValue(attr(rec, "CheckNum")) && !HasValue(attr(rec, "SequenceNum")))
        return QString();
    // Empty fields add an empty part too, so a posting always gives 1 + 19 + 4 * 64 = 276 parts
    // and the position tells which field a value belongs to. The separator keeps "1" and "23"
    // apart from "12" and "3".
    QStringList parts = {QString::number(qorNum)};
    for (const char *name : {"ActionName", "RoomNum", "GuestNum", "Track2", "PaymentMethod", "SalesOutlet", "Date",
                             "Time", "TotalAmount", "CheckNum", "SequenceNum", "DialedDigits", "Duration", "MeterPulse",
                             "MinibarArticle", "MinibarArtNum", "PostListItemNum", "WSNum", "Tip"})
        parts.append(attr(rec, name).toString());
    for (const char *array : {"Subtotal", "Tax", "Discount", "ServiceCharge"})
        for (int i = 0; i < 64; ++i)
            parts.append(PostAttr(rec, QString::fromLatin1(array) + QString::number(i)).toString());
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Runs its database work until it has succeeded once for this handler object. A failed creation
// leaves m_keyTableChecked unset, so the next posting tries again; the current one goes on without
// a search for a stored answer, but book still has to insert its key.
bool SvrPostingHandlers::ensureKeyTable(const SvrLookupContext &ctx)
{
    if (m_keyTableChecked)
        return true;
    qint32 result = 0;
    if (!ctx.comm.FieldExist(Variant::array({Variant(QStringLiteral("IPKY")), Variant(QStringLiteral("IPKY_KEY"))}))
        && !ctx.comm.Send(QStringLiteral("CREATE TABLE IPKY (IPKY_ICFG_ID INTEGER NOT NULL, IPKY_KEY VARCHAR(64) NOT "
                                         "NULL, IPKY_ANSWERSTAT VARCHAR(4), IPKY_CLEARTEXT VARCHAR(200), IPKY_DATE "
                                         "TIMESTAMP, PRIMARY KEY (IPKY_ICFG_ID, IPKY_KEY))"),
                          result))
        return false;
    // Keys only need to outlive a device's repetitions of a posting.
    ctx.comm.Send(
        QStringLiteral("DELETE FROM IPKY WHERE IPKY_DATE < SYSDATE - 7 AND IPKY_ICFG_ID = %1").arg(ctx.qorNum), result);
    m_keyTableChecked = true;
    return true;
}

// Finds the answer of a posting already booked under this key and copies it into answer. Only book
// writes these rows, and only together with the booking, so a posting that was refused is
// processed anew when the device repeats it.
bool SvrPostingHandlers::answerStored(const SvrLookupContext &ctx, const QString &key, ActionValue &answer)
{
    const Variant params = AddSqlParam(QStringLiteral("PostKey"), Variant(key), ParamText);
    if (!ctx.comm.Query(
            QStringLiteral("SELECT * FROM IPKY WHERE IPKY_ICFG_ID = %1 AND IPKY_KEY = :PostKey").arg(ctx.qorNum),
            SetQuery, 0, params))
        return false;
    const Variant status = field(ctx.comm, "IPKY_ANSWERSTAT");
    // A query can run and still find no row. The empty status shows that, and the posting is then
    // processed as a new one.
    if (!HasValue(status))
        return false;
    setAttr(answer, "AnswerStat", status);
    const Variant clearText = field(ctx.comm, "IPKY_CLEARTEXT");
    if (HasValue(clearText))
        setAttr(answer, "ClearText", clearText);
    ctx.driver.OnMonDisplay(5, QStringLiteral("%1: the posting was booked before, answered %2 again without booking")
                                   .arg(GetActionName(answer), quoted(status)));
    return true;
}

// Finds the destination in two passes. The first tries the account of the payment method, then the
// card data, then the guest number or the extension, and records the way taken in the bits of
// RequestType. The second goes by those bits, completes extension type and dial mask and builds
// the trace text. On success DestType and DestId both have a value; on failure SplitAnswerStat is
// set and false returned, so the caller only has to send the answer.
bool SvrPostingHandlers::GetPostDest(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split,
                                     ActionValue &answer)
{
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    const QString n = QString::number(ctx.qorNum);
    const bool request = attr(rec, "ActionName").toString() == QLatin1String("Qor_In_Action_PostRequest");
    QString view = QStringLiteral("Y6_QOR_RES_") + n;
    // Captures view by reference, so a switch to the account view further down takes effect in
    // later calls. The text already ends in a WHERE condition, which is why callers append " AND
    // ..." to it.
    const auto guestQuery = [&]() {
        const QString status = ctx.config.mbPosPost2Vacant
                                   ? QStringLiteral("( %1.GuestResStatus=1 OR %1.GuestResStatus=2)").arg(view)
                                   : QStringLiteral(" %1.GuestResStatus=1").arg(view);
        return QStringLiteral("SELECT %1.* FROM %1 WHERE ").arg(view) + status;
    };
    const auto schemaHas = [this](const char *name) {
        return m_outSchemas
               && SchemaHasAttr(*m_outSchemas, QStringLiteral("PostAnswerSchema_O"), QString::fromLatin1(name));
    };
    const auto setFlags = [&rec](qint32 value) { setAttr(rec, "RequestType", Variant(value)); };
    try {
        // A device that sends no usable RequestType gets one from its data: 2 when there is card
        // data, otherwise 0. Bits sent by the device are kept and only adjusted below.
        if (!HasNumber(attr(rec, "RequestType"), true))
            setFlags(HasValue(attr(rec, "Track2")) ? 2 : 0);
        bool found = false;
        Variant extNum;
        Variant poolId;
        SvrAccount account;
        const bool toAccount = SvrAccounts::GetIacc(ctx, attr(rec, "PaymentMethod"), attr(rec, "SalesOutlet"), account);
        // Taken over even when no account is found. The catch block reads AccountType to choose
        // its status when bit 1 is set, and the device may have sent that bit itself.
        split.DestType = account.DestType;
        split.DestId = account.DestId;
        split.IdcoPostType = account.IdcoPostType;
        split.AccountType = account.AcctType;
        if (toAccount) {
            split.ExtType = Variant(QStringLiteral("R"));
            setFlags(flags(rec) | 1);
            // The destination is already known from the account. The guest query runs only when
            // the answer schema publishes one of the guest attributes, as its row serves just to
            // fill the answer below.
            if (schemaHas("GuestFormattedname") || schemaHas("GuestName") || schemaHas("GuestNum")) {
                found = SvrHandlerLookups::FoResQuery(ctx, rec, split.DestType, split.DestId, false, 1);
            } else if (schemaHas("RoomNum") && split.DestType.integerValue() == 2
                       && !HasValue(attr(answer, "RoomNum"))) {
                setAttr(answer, "RoomNum", split.DestId);
            }
        } else if ((flags(rec) & 2) && ctx.config.miTr2Mode > 0
                   && attr(rec, "Track2").toString().size() >= ctx.config.miTr2MinLen) {
            // 560 is 512 + 32 + 16. With these bits gone, a RequestType of 562 becomes 2 and the
            // second pass treats the posting as one by card data.
            setFlags(flags(rec) & ~560);
            QString sql = guestQuery();
            Variant params;
            // The row must name a reservation to count as found. Without one, DestType and DestId
            // stay as the account lookup left them, and the test at the end decides whether the
            // posting has a destination.
            if (SvrTrack2::GetTrack2Sql(ctx, rec, sql, params) && ctx.comm.Query(sql, SetQuery, 0, params)
                && HasValue(field(ctx.comm, "ReservationNumber"))) {
                found = true;
                split.ExtType = Variant(QStringLiteral("R"));
                split.DestId = field(ctx.comm, "DEST_ID");
                split.DestType = field(ctx.comm, "DEST_TYPE");
                if (!HasValue(attr(rec, "GuestName")))
                    setAttr(rec, "GuestName", field(ctx.comm, "LASTNAME"));
                if (!HasValue(attr(rec, "GuestNum")))
                    setAttr(rec, "GuestNum", field(ctx.comm, "RESERVATIONNUMBER"));
                if (!HasValue(attr(rec, "DefRef0")))
                    setAttr(rec, "DefRef0", field(ctx.comm, "GUESTNUMBER"));
            }
        } else {
            // Must come before the guest query below, which builds its SQL from the view as it
            // stands at that moment.
            if (SvrInterfaceLists::IsArPayMethod(ctx.arPayMethods, attr(rec, "PaymentMethod")))
                view = QStringLiteral("Y6_QOR_ACC_") + n;
            const Variant guestNum = attr(rec, "GuestNum");
            if (request && HasValue(guestNum)) {
                // Clears 512 and 16 (together 528) and sets 32, so 528 becomes 32. The bit has to
                // be set before the query, because a failed search throws and the catch block
                // derives its status from it.
                setFlags((flags(rec) & ~528) | 32);
                const Variant params
                    = AddSqlParam(QStringLiteral("ResNum"), SqlBoundNumberOrZero(guestNum), ParamInteger);
                if (!(ctx.comm.Query(guestQuery() + QStringLiteral(" AND RESERVATIONNUMBER=:ResNum"), SetQuery, 0,
                                     params)
                      && HasValue(field(ctx.comm, "ReservationNumber"))))
                    throw RaisedError(
                        Parse_ItemNotFound, QString(),
                        QStringLiteral("Posting destination GuestNum=%1 not found in %2").arg(quoted(guestNum), view));
                found = true;
                split.ExtType = Variant(QStringLiteral("R"));
                split.DestId = field(ctx.comm, "DEST_ID");
                split.DestType = field(ctx.comm, "DEST_TYPE");
                if (!HasValue(attr(rec, "GuestName")))
                    setAttr(rec, "GuestName", field(ctx.comm, "LASTNAME"));
            } else if (!request) {
                // A simple posting is not looked up by guest number. The bit is dropped so that
                // the extension lookup below is not skipped and the second pass does not report a
                // guest number search.
                setFlags(flags(rec) & ~32);
            }
            // Skipped for a guest found by number, which also keeps that guest's row current for
            // the answer fields read next.
            if (!(flags(rec) & 4) && !(flags(rec) & 32))
                extNum
                    = SvrHandlerLookups::GetExtByDidNum(ctx, rec, split.DestType, split.DestId, split.ExtType, poolId);
        }
        // The fields come from the row of the last query, so they have to be read before the
        // second pass sends queries of its own. Values the answer already carries are kept.
        if (found) {
            if (!HasValue(attr(answer, "RoomNum")))
                setAttr(answer, "RoomNum", field(ctx.comm, "ROOMNUMBER"));
            if (!HasValue(attr(answer, "GuestName")))
                setAttr(answer, "GuestName", field(ctx.comm, "LASTNAME"));
            if (!HasValue(attr(answer, "GuestNum")))
                setAttr(answer, "GuestNum", field(ctx.comm, "RESERVATIONNUMBER"));
            if (schemaHas("GuestFormattedname") && !HasValue(attr(answer, "GuestFormattedname")) && ctx.defRefs)
                ctx.defRefs->GetGuestFormattedname(answer, ctx.comm, 0, ctx.driver);
        }

        // Read only now, as the first pass may have rewritten RequestType. Several bits can be set
        // at once; the order of the tests below decides, so 33 (32 + 1) is reported as a posting
        // by payment method.
        const qint32 f = flags(rec);
        const QString dest = quoted(split.DestType.toString() + u'|' + split.DestId.toString());
        const Variant roomNum = attr(rec, "RoomNum");
        QString text;
        // Leaves the extension's row current in ctx.comm, from which the callers read type, dial
        // mask and destination. The number is bound as text, so leading zeros count.
        const auto irmsByExtension = [&](const Variant &ext) {
            const Variant params = AddSqlParam(QStringLiteral("ExtNum"), Variant(ext.toString()), ParamText);
            return ctx.comm.Query(QStringLiteral("SELECT * FROM IRMS  WHERE IRMS_ICFG_ID=%1 AND IRMS_EXT_NUM=:ExtNum "
                                                 "AND (IRMS_IO=0 OR IRMS_IO=1)")
                                      .arg(n),
                                  SetQuery, 0, params);
        };
        if (f & 1) {
            text = QStringLiteral("Posted by PaymentMethod=%1 to DesType|DestId=%2")
                       .arg(quoted(attr(rec, "PaymentMethod")), dest);
        } else if (f & 2) {
            text = QStringLiteral("Posted by Track2=%1 to DesType|DestId=%2").arg(quoted(attr(rec, "Track2")), dest);
        } else if (f & 32) {
            text
                = QStringLiteral("Posted by GuestNum=%1 to DesType|DestId=%2").arg(quoted(attr(rec, "GuestNum")), dest);
        } else if (f & 512) {
            // Without a pool and with type H there is no guest behind the number. A request is
            // refused by the throw, while a simple posting goes on and bookLine records it in the
            // history without charging anyone.
            if (!HasValue(poolId) && split.ExtType.toString() == QLatin1String("H")) {
                if (request)
                    throw RaisedError(Parse_ItemNotFound, QString(),
                                      QStringLiteral("Posting destination RoomNum=%1 not found in "
                                                     "Y6_QOR_DID_ASSIGNMENTS")
                                          .arg(quoted(roomNum)));
                text = QStringLiteral("Posted by DidNum=%1 (not assigned by PMS) to ExtNum=%1").arg(quoted(roomNum));
            } else if (HasValue(extNum) && HasValue(poolId)) {
                if (irmsByExtension(extNum)) {
                    split.ExtType = field(ctx.comm, "IRMS_EXT_TYPE");
                    split.DialMask = field(ctx.comm, "IRMS_DIAL_MSK");
                    text = QStringLiteral("Posted by DidNum=%1 to ExtNum=%2").arg(quoted(roomNum), quoted(extNum));
                    if (HasValue(attr(rec, "GuestNum")))
                        text += QStringLiteral(" / GuestNum=") + quoted(attr(rec, "GuestNum"));
                    if (HasValue(attr(rec, "DefRef0")))
                        text += QStringLiteral(" / DefRef0=") + quoted(attr(rec, "DefRef0"));
                }
            } else if (HasValue(poolId)) {
                // A pool without extension: the pool's extension type names
                // the destination's extension.
                const QString pool = poolId.toString();
                // IPOL_POOL_INFO can hold several pools separated by bars, so four patterns cover
                // the pool alone, first, last and in the middle. Pool 12 is found in "7|12|30" by
                // the fourth pattern but not in "112|7", which a plain "%12%" would match.
                Variant params = AddSqlParam(QStringLiteral("PoolInfo1"), Variant(pool), ParamText);
                params
                    = AddSqlParam(QStringLiteral("PoolInfo2"), Variant(pool + QStringLiteral("|%")), ParamText, params);
                params
                    = AddSqlParam(QStringLiteral("PoolInfo3"), Variant(QStringLiteral("%|") + pool), ParamText, params);
                params = AddSqlParam(QStringLiteral("PoolInfo4"),
                                     Variant(QStringLiteral("%|") + pool + QStringLiteral("|%")), ParamText, params);
                if (ctx.comm.Query(
                        QStringLiteral("SELECT * FROM Y6_QOR_POOL WHERE IPOL_ICFG_ID=%1 AND IPOL_STATUS=1 AND "
                                       "(IPOL_POOL_INFO=:PoolInfo1 OR IPOL_POOL_INFO LIKE :PoolInfo2 OR "
                                       "IPOL_POOL_INFO LIKE :PoolInfo3 OR IPOL_POOL_INFO LIKE :PoolInfo4)")
                            .arg(n),
                        SetQuery, 0, params))
                    split.ExtType = field(ctx.comm, "IPOL_EXT_TYPE");
                // The pool gives only an extension type. Together with the destination's id and
                // type it picks the extension, whose dial mask then replaces the configured
                // default.
                if (HasValue(split.ExtType)) {
                    Variant irms = AddSqlParam(QStringLiteral("ExtType"), Variant(split.ExtType.toString()), ParamText);
                    irms
                        = AddSqlParam(QStringLiteral("DestId"), SqlBoundNumberOrZero(split.DestId), ParamInteger, irms);
                    irms = AddSqlParam(QStringLiteral("DestType"), SqlBoundNumberOrZero(split.DestType), ParamInteger,
                                       irms);
                    if (ctx.comm.Query(
                            QStringLiteral("SELECT IRMS_EXT_NUM, IRMS_DIAL_MSK FROM IRMS  WHERE IRMS_ICFG_ID = "
                                           "%1 AND IRMS_EXT_TYPE=:ExtType AND IRMS_DEST_ID=:DestId AND "
                                           "IRMS_DEST_TYPE=:DestType AND (IRMS_IO = 0 OR IRMS_IO = 1)")
                                .arg(n),
                            SetQuery, 0, irms)
                        && HasValue(field(ctx.comm, "IRMS_EXT_NUM"))) {
                        split.DialMask = field(ctx.comm, "IRMS_DIAL_MSK");
                        text = QStringLiteral("Posted by DidNum=%1 to ExtNum=%2")
                                   .arg(quoted(roomNum), quoted(field(ctx.comm, "IRMS_EXT_NUM")));
                    }
                }
            }
            // Catches the cases above that found a destination but no extension to name in the
            // trace.
            if (text.isEmpty() && HasValue(split.DestId) && HasValue(split.DestType))
                text = QStringLiteral("Posted by DidNum=%1 to DesType|DestId=%2").arg(quoted(roomNum), dest);
        } else if (f & 16) {
            text = QStringLiteral("Posted by ExtNum=%1").arg(quoted(roomNum));
            irmsByExtension(roomNum);
            split.DestId = Variant(field(ctx.comm, "IRMS_DEST_ID").toString().trimmed());
            // An extension with a destination but without a type gets -1, and one without an
            // extension type gets H. Both therefore have a value and pass the final test.
            if (HasValue(split.DestId)) {
                const QString type = field(ctx.comm, "IRMS_DEST_TYPE").toString().trimmed();
                const QString ext = field(ctx.comm, "IRMS_EXT_TYPE").toString().trimmed();
                split.DestType = type.isEmpty() ? Variant(qint32(-1)) : Variant(type);
                split.ExtType = Variant(ext.isEmpty() ? QStringLiteral("H") : ext);
                split.DialMask = field(ctx.comm, "IRMS_DIAL_MSK");
            } else if (request) {
                throw RaisedError(
                    Parse_ItemNotFound, QString(),
                    QStringLiteral("Posting destination RoomNum=%1 not found in IRMS").arg(quoted(roomNum)));
            } else {
                // An unknown extension does not stop a simple posting. Id 0 and type -1 count as
                // values in the final test, and type H makes bookLine write history only.
                split.DestId = Variant(qint32(0));
                split.DestType = Variant(qint32(-1));
                split.ExtType = Variant(QStringLiteral("H"));
            }
        } else if ((f & 4) && !request) {
            text = QStringLiteral("Posted by FoRoomNum=%1").arg(quoted(roomNum));
            const Variant params = AddSqlParam(QStringLiteral("RoomNum"), Variant(roomNum.toString()), ParamText);
            if (ctx.comm.Query(guestQuery() + QStringLiteral(" AND ROOMNUMBER=:RoomNum"), SetQuery, 0, params)
                && HasValue(field(ctx.comm, "ReservationNumber"))) {
                split.ExtType = Variant(QStringLiteral("R"));
                split.DestId = field(ctx.comm, "DEST_ID");
                split.DestType = field(ctx.comm, "DEST_TYPE");
            } else {
                // The rows from Y6_QOR_YRMS_ID carry 0 as AUTONUMBER, so with ascending order they
                // come before rows of Y6_QOR_ZFAC_ID that have a positive number. The first row is
                // the one read.
                ctx.comm.Query(QStringLiteral("SELECT DEST_TYPE, DEST_ID, 0 AUTONUMBER FROM Y6_QOR_YRMS_ID WHERE "
                                              "DEST_DESCRIPTION=:RoomNum UNION SELECT DEST_TYPE, DEST_ID, AUTONUMBER "
                                              "FROM Y6_QOR_ZFAC_ID WHERE DEST_DESCRIPTION=:RoomNum ORDER BY AUTONUMBER "
                                              "ASC"),
                               SetQuery, 0, params);
                split.DestId = Variant(field(ctx.comm, "DEST_ID").toString().trimmed());
                if (HasValue(split.DestId)) {
                    split.ExtType = Variant(QStringLiteral("R"));
                    split.DestType = Variant(field(ctx.comm, "DEST_TYPE").toString().trimmed());
                } else {
                    text = QStringLiteral("Post by FoRoomNum not possible: %1 not found in Y6_QOR_YRMS_ID or "
                                          "Y6_QOR_ZFAC_ID")
                               .arg(quoted(roomNum));
                    split.ExtType = Variant(QStringLiteral("H"));
                    split.DestId = Variant(qint32(0));
                    split.DestType = Variant(qint32(-1));
                }
            }
        }
        // The configured mask applies only when no extension row supplied one. PostSimple_I later
        // hides that many digits at the end of the dialled number.
        if (!HasValue(split.DialMask))
            split.DialMask = Variant(qint32(ctx.config.miDialMsk));
        // This test decides for all ways of searching. A destination of id 0 and type -1 passes
        // it, as both are values; only a missing one leads to the throw.
        if (HasValue(split.DestType) && HasValue(split.DestId)) {
            SvrHandlerLookups::TraceStep(ctx, start, text, false, 6);
            return true;
        }
        throw RaisedError(Parse_ItemNotFound, QString(),
                          FormatElapsed(start, QStringLiteral("Posting destination not found"), 0));
    } catch (const RaisedError &error) {
        // The bits set so far tell which search failed. Bits 2 and 32 are tested before 1, so a
        // RequestType of 3 gives 11 as well; an account posting gives 10 or 8 by its account type,
        // and the remaining ways give 18.
        const qint32 f = flags(rec);
        qint32 status = 18;
        if (f & (2 | 32))
            status = 11;
        else if (f & 1)
            status = split.AccountType.integerValue() == 0 ? 10 : 8;
        split.SplitAnswerStat = Variant(AnswerStatusToStr(status));
        ctx.driver.OnError(error.number(), QStringLiteral("GetPostDest/") + error.source(), error.description(),
                           QStringLiteral("Cannot process ") + quoted(GetActionName(rec)), -1);
        return false;
    }
}

// Books one line within the transaction that book has opened, and returns false when the whole
// posting has to be rolled back. True can also mean that the line had nothing to book.
bool SvrPostingHandlers::bookLine(const SvrLookupContext &ctx, ActionValue &copy, SvrPostSplit &split, qint32 line)
{
    const Variant amount = split.LineAmount.value(line);
    const bool postable = SvrDepartmentCodes::IsPostableAmount(ctx, amount);
    // Only extension types beginning with R are charged through the database. The others are
    // answered "OK" with post id -1, and a postable amount is written to the history alone.
    if (!split.ExtType.toString().startsWith(u'R')) {
        split.PostId = Variant(qint32(-1));
        split.SplitAnswerStat = Variant(QStringLiteral("OK"));
        return !postable || SvrHistory::WriteIhst(ctx, copy, split, line);
    }
    // A line without a postable amount is still booked for type E and for a minibar posting with
    // article and count. Otherwise it is skipped as done, and SplitAnswerStat keeps the value it
    // had.
    if (!(split.SplitPostType.toString() == QLatin1String("E") || postable
          || (HasValue(attr(copy, "MinibarArtNum")) && HasValue(attr(copy, "MinibarArticle")))))
        return true;
    auto *dbs = qobject_cast<CommDbsClass *>(&ctx.comm);
    // The cast gives null for a transport of another class. The throw passes through book, which
    // rolls back, to PostSimple_I, which answers "UR".
    if (!dbs)
        throw RaisedError(DataBase_Global, QString(), QStringLiteral("No database transport to book on"));
    DbPostingRecord db = split.toDb();
    const bool ran = dbs->PostSimple(db, line, copy.record());
    split.SplitAnswerStat = db.AnswerStat;
    split.PostId = db.PostId;
    // Both must hold: the call ran and its status is "OK". If it left no status, "UR" is filled
    // in, so a refused line does not reach finish with an empty status, which would be sent as
    // "OK".
    if (!ran || db.AnswerStat.toString() != QLatin1String("OK")) {
        if (!HasValue(split.SplitAnswerStat))
            split.SplitAnswerStat = Variant(QStringLiteral("UR"));
        return false;
    }
    // The history row is part of the same transaction, so a failure to write it undoes the booked
    // line too.
    return SvrHistory::WriteIhst(ctx, copy, split, line);
}

bool SvrPostingHandlers::book(const SvrLookupContext &ctx, ActionValue &copy, SvrPostSplit &split, qint32 startLine,
                              bool difference, const QString &key, const QString &clearText)
{
    auto *dbs = qobject_cast<CommDbsClass *>(&ctx.comm);
    if (!dbs || !dbs->BeginTrans())
        throw RaisedError(DataBase_Global, QString(), QStringLiteral("The posting transaction could not begin"));
    // Every line, the difference, the balancing payment and the posting key
    // are booked together or not at all.
    bool ok = true;
    qint32 booked = 0;
    QString failedStatus;
    try {
        const qint32 last = startLine == 0 ? 0 : qint32(split.lineCount()) - 1;
        for (qint32 line = startLine; line <= last && ok; ++line) {
            ok = bookLine(ctx, copy, split, line);
            if (ok)
                ++booked;
            else
                failedStatus = split.SplitAnswerStat.toString();
        }
        if (ok && difference) {
            // The copy is cut down to a single line. The line lists have to stay equally long, so
            // all five are replaced together, and split keeps its own lines for the steps that
            // follow.
            SvrPostSplit diff = split;
            diff.LineAmount = {Variant(amountOf(split.LineAmount.at(0)) - amountOf(split.PostedSum))};
            diff.ZdcoId = {Variant()};
            diff.PsacId = {Variant()};
            diff.IdcoMulti = {Variant()};
            diff.HideMode = {0};
            SvrDepartmentCodes::GetIdco(ctx, copy, diff, QStringLiteral("DF"), Variant(qint32(0)));
            diff.SupplementDef = Variant(QStringLiteral("Posting difference"));
            if (HasNumber(diff.LineAmount.at(0))) {
                DbPostingRecord db = diff.toDb();
                // Booked directly and not through bookLine, so the difference gets no history row
                // of its own.
                ok = dbs->PostSimple(db, 0, copy.record()) && db.AnswerStat.toString() == QLatin1String("OK");
                if (!ok)
                    failedStatus = QStringLiteral("UR");
            }
        }
        // Concerns postings whose account, as found by GetIacc, has type 2 and names a posting
        // type. The status is "OK" here only if a line was really answered so; a posting whose
        // lines all had nothing to book leaves it empty and needs no balance.
        if (ok && split.AccountType.integerValue() == 2 && HasValue(split.IdcoPostType)
            && split.SplitAnswerStat.toString() == QLatin1String("OK")) {
            SvrPostSplit balance = split;
            balance.LineAmount = {split.PostedSum};
            balance.ZdcoId = {Variant()};
            balance.PsacId = {Variant()};
            balance.IdcoMulti = {Variant()};
            balance.HideMode = {0};
            SvrDepartmentCodes::GetIdco(ctx, copy, balance, QStringLiteral("A"), split.IdcoPostType);
            DbPostingRecord db = balance.toDb();
            if (!dbs->PostSimple(db, 0, copy.record()) || db.AnswerStat.toString() != QLatin1String("OK"))
                ctx.driver.OnError(
                    DataBase_InvValue, QStringLiteral("PostSimple_I"),
                    QStringLiteral("Cannot process autobalance posting for: ZDCO_ID=%1 Dest_Id=%2 "
                                   "Dest_Type=%3")
                        .arg(quoted(balance.ZdcoId.value(0)), quoted(split.DestId), quoted(split.DestType)),
                    QStringLiteral("Please check the IACC configuration"), -1);
        }
        // Written in the same transaction as the charge, so a key never exists without its
        // booking. The primary key makes a second insert of the same key fail, which rolls back a
        // repetition that got past the search for a stored answer. The text is cut to the 200
        // characters of its column.
        if (ok && !key.isEmpty()) {
            Variant params = AddSqlParam(QStringLiteral("PostKey"), Variant(key), ParamText);
            params = AddSqlParam(QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")), ParamText, params);
            params = AddSqlParam(QStringLiteral("ClearText"), Variant(clearText.left(200)), ParamText, params);
            ok = ExecuteBound(
                ctx.comm,
                QStringLiteral("INSERT INTO IPKY (IPKY_ICFG_ID, IPKY_KEY, IPKY_ANSWERSTAT, IPKY_CLEARTEXT, "
                               "IPKY_DATE) VALUES (%1, :PostKey, :AnswerStat, :ClearText, SYSDATE)")
                    .arg(ctx.qorNum),
                params);
            if (!ok)
                failedStatus = QStringLiteral("UR");
        }
    } catch (...) {
        // Ends the transaction before the exception leaves, so the next posting does not start
        // inside this one.
        dbs->RollBackTrans();
        throw;
    }
    // A commit that fails is handled like a refused line. No failedStatus is set in that case, so
    // the answer becomes "UR".
    if (ok && dbs->CommitTrans()) {
        split.SplitAnswerStat = Variant(QStringLiteral("OK"));
        return true;
    }
    dbs->RollBackTrans();
    // A line refused on its own keeps its status; a posting that had booked
    // lines before the refusal is refused as a whole.
    split.SplitAnswerStat = Variant(booked == 0 && !failedStatus.isEmpty() ? failedStatus : QStringLiteral("UR"));
    // An id from a line booked before the refusal would name a posting that the rollback has
    // removed.
    split.PostId = Variant(qint32(-1));
    return false;
}

// Requests share the path of simple postings. The ActionName in rec makes the difference: it turns
// on the no-post and credit checks and the refusal of unknown destinations.
bool SvrPostingHandlers::PostRequest_I(ActionValue &rec)
{
    return PostSimple_I(rec);
}

// Takes a charge from the record to the answer: stored answer, destination, checks, type, amounts
// and lines, then booking. Lookups work on copy and split, and replies leave through the sink. It
// returns true for refusals as well, since the device has been answered; the status in the answer
// tells the outcome. Only a failure to get the context is thrown on, after an "UR" has been sent.
bool SvrPostingHandlers::PostSimple_I(ActionValue &rec)
{
    std::optional<SvrLookupContext> context;
    try {
        context.emplace(m_context());
    } catch (const RaisedError &) {
        // Without its database the server still answers the device.
        ActionValue answer = rec;
        setAttr(answer, "ActionName", Variant(QStringLiteral("Qor_Out_Action_PostAnswer")));
        setAttr(answer, "AnswerStat", Variant(QStringLiteral("UR")));
        m_answer(answer);
        throw;
    }
    const SvrLookupContext &ctx = *context;
    const SvrInterfaceConfig &cfg = ctx.config;
    // Comes before the key is formed, so a posting without an amount and one with the amount 0
    // have the same key.
    if (!HasNumber(attr(rec, "TotalAmount"), true))
        setAttr(rec, "TotalAmount", Variant(qint32(0)));
    ActionValue copy = rec;
    ActionValue answer = rec;
    setAttr(answer, "ActionName", Variant(QStringLiteral("Qor_Out_Action_PostAnswer")));
    const bool request = attr(rec, "ActionName").toString() == QLatin1String("Qor_In_Action_PostRequest");
    const QString name = GetActionName(rec);
    SvrPostSplit split;
    QString clearText;
    Variant voucherBalance;
    // Each ordinary way out ends here, so the answer goes out once. An empty SplitAnswerStat is
    // sent as "OK", which means that a step that fails has to set a status first.
    const auto finish = [&]() {
        setAttr(answer, "AnswerStat",
                HasValue(split.SplitAnswerStat) ? split.SplitAnswerStat : Variant(QStringLiteral("OK")));
        if (!clearText.isEmpty())
            setAttr(answer, "ClearText", Variant(clearText));
        m_answer(answer);
        return true;
    };
    const auto refuse = [&](const char *status) {
        split.SplitAnswerStat = Variant(QString::fromLatin1(status));
        return finish();
    };
    try {
        const QString key = PostingKey(ctx.qorNum, rec);
        // The order matters: without a key nothing is looked up, and the table has to exist before
        // it is queried.
        if (!key.isEmpty() && ensureKeyTable(ctx) && answerStored(ctx, key, answer)) {
            // Sent directly, because finish would overwrite the stored status with the one from
            // the still empty split.
            m_answer(answer);
            return true;
        }
        // Destination.
        bool lostPosting = false;
        // An item of an earlier post list brings its own destination. This way does not go through
        // GetPostDest or the payment method, no-post and credit checks of the other branch.
        if (HasValue(attr(copy, "PostListItemNum"))) {
            if (!m_inquiry) {
                ctx.driver.OnError(Parse_NotSupported, QStringLiteral("ParseSvrClass/PostSimple_I"),
                                   QStringLiteral("Posting by post-list item (PostListItemNum=%1) is not supported")
                                       .arg(quoted(attr(copy, "PostListItemNum"))),
                                   QStringLiteral("Cannot process ") + quoted(name), -1);
                return refuse("UR");
            }
            if (!m_inquiry->GetPostListDest(ctx, copy, split, answer))
                return HasValue(split.SplitAnswerStat) ? finish() : refuse("UR");
            // Type -2 marks a posting for which nobody was found. It is remembered here so that
            // the posting can be written to the history once it is booked.
            lostPosting = split.DestType.integerValue() == -2;
        } else {
            // Where payment methods for A/R are configured, a posting without one could be meant
            // for a room or for an account, so it is refused rather than booked on a guess.
            if (!HasValue(attr(copy, "PaymentMethod")) && SvrInterfaceLists::HasArPayMethods(ctx.arPayMethods)) {
                ctx.driver.OnError(
                    Parse_InvAttrValue, QStringLiteral("PostSimple_I"),
                    name
                        + QStringLiteral(".PaymentMethod is not available --> distinction if Room or A/R "
                                         "posting is attempted is not possible"),
                    QStringLiteral("Processing of A/R postings are not possible, please check the IACC "
                                   "configuration"),
                    -1);
                return refuse("IA");
            }
            if (!GetPostDest(ctx, copy, split, answer))
                return finish();
            // No-post and credit-limit checks of a request, on the destination
            // row. The flag is 1 as it stands: a 1.4 or 0.6 is no 1.
            if (request && cfg.miNoPost == 1 && ctx.comm.FieldExist(Variant(QStringLiteral("NOPOSTFLAG")))
                && HasNumber(field(ctx.comm, "NOPOSTFLAG")) && field(ctx.comm, "NOPOSTFLAG").numericForm() == 1.0) {
                ctx.driver.OnMonDisplay(5, QStringLiteral("NoPost check failed --> Posting will be refused"));
                return refuse("NP");
            }
            if (request && cfg.miCredLmt == 1) {
                // Starts as unlimited, and so stays when the column is missing, holds no number or
                // holds -1. The bill is then not summed up at all.
                double limit = NoLimit;
                if (ctx.comm.FieldExist(Variant(QStringLiteral("CreditLimit")))) {
                    const Variant value = field(ctx.comm, "CreditLimit");
                    if (HasNumber(value, true))
                        limit = value.doubleValue() == -1 ? NoLimit : value.doubleValue();
                }
                // The type as it stands: a 0.4 is none of the three.
                const qint64 destType = WholeToInteger<qint64>(split.DestType).value_or(-1);
                if (limit < NoLimit && destType >= 0 && destType <= 2) {
                    // Type 0 sums the bill of a reservation, types 1 and 2 that of a financial
                    // account. The id comes from DestId for type 1 and from the posting's GuestNum
                    // for types 0 and 2.
                    const QString sql
                        = destType == 0
                              ? QStringLiteral("SELECT SUM(ItemAmount) BILLSUM FROM Y6_QOR_GETBILLITEMYRES WHERE "
                                               "RESERVATION_ID = :BillId")
                              : QStringLiteral("SELECT SUM(ItemAmount) BILLSUM FROM Y6_QOR_GETBILLITEMZFAC WHERE "
                                               "FINANCIALACC_ID = :BillId");
                    // The bill's number as it stands: 8001.4 is no reservation
                    // 8001, and a number that is none names no bill.
                    const Variant billId = destType == 1 ? split.DestId : attr(copy, "GuestNum");
                    const bool ran = ctx.comm.Query(
                        sql, SetQuery, 0, AddSqlParam(QStringLiteral("BillId"), SqlBoundNumber(billId), ParamInteger));
                    if (ran) {
                        // Named, as the backends name an aggregate column each their own way.
                        const Variant sum = field(ctx.comm, "BILLSUM");
                        // SUM over no rows gives no value, so a guest without bill items keeps the
                        // full limit.
                        if (HasNumber(sum, true))
                            limit -= sum.doubleValue();
                        // Amounts of the PMS are in major units, those of devices in minor units.
                        const double diff = AmountToMinor(Variant(limit)) - amountOf(attr(copy, "TotalAmount"));
                        const QString override = attr(copy, "CreditlimitOverride").toString();
                        if (diff < 0 && override != QLatin1String("Y")) {
                            ctx.driver.OnMonDisplay(
                                5, QStringLiteral("CreditLimit check failed, Difference=%1 --> Posting "
                                                  "will be refused")
                                       .arg(quoted(Variant(diff))));
                            // An override of "Y" has let the charge pass above. "N" is answered
                            // with "CO", and anything else, a missing override included, with
                            // "FX".
                            return refuse(override == QLatin1String("N") ? "CO" : "FX");
                        }
                    }
                }
            }
        }
        // The destination as the posting books it: whole numbers of 64 bits,
        // as read. One that has no such value names no destination, and
        // none is ever held onto another room or type.
        if (!HasNumber(split.DestType, true))
            throw RaisedError(DataBase_InvValue, QStringLiteral("DestType"),
                              QStringLiteral("The destination type %1 is no whole number").arg(quoted(split.DestType)));
        const std::optional<qint64> destType = destinationNumber(split.DestType);
        if (!destType)
            throw RaisedError(System_Overflow, QStringLiteral("DestType"),
                              QStringLiteral("Overflow: the destination type %1 has no place in 64 bits")
                                  .arg(quoted(split.DestType)));
        // Unlike the type, an id that is no number is left as it is. Only a numeric one is turned
        // into a 64-bit whole number, and one that does not fit ends the posting.
        if (HasNumber(split.DestId, true)) {
            const std::optional<qint64> destId = destinationNumber(split.DestId);
            if (!destId)
                throw RaisedError(System_Overflow, QStringLiteral("DestId"),
                                  QStringLiteral("Overflow: the destination id %1 has no place in 64 bits")
                                      .arg(quoted(split.DestId)));
            split.DestId = Variant(*destId);
        }
        split.DestType = Variant(*destType);
        // Dialled digits masked at their end.
        const Variant dialled = attr(copy, "DialedDigits");
        if (HasNumber(split.DialMask) && HasValue(dialled)) {
            const qint32 length = qint32(dialled.toString().size());
            // A mask longer than the number is cut to its length, which hides every digit. For
            // 0123456789 and a mask of 4, 6 digits are kept and the result is 012345XXXX, as long
            // as before.
            const qint32 mask = std::min(length, RoundToIntegerWithin<qint32>(split.DialMask).value_or(0));
            // The digits kept are the first length - mask; a negative mask
            // keeps more than there are, and one so far below 0 that the
            // difference leaves 32 bits keeps them all as well.
            const qint32 kept = CheckedSubtract<qint32>(length, mask).value_or(length);
            setAttr(copy, "DialedDigits",
                    Variant(AlignLeft(dialled.toString().left(kept), QStringLiteral("X"), length, true)));
        }
        split.addLine(Variant(amountOf(attr(copy, "TotalAmount"))), cfg.mvZdcoId);
        split.PostedSum = Variant(qint32(0));
        split.Cashier = cfg.mvIcfgZcasId;
        split.CallDateTime
            = Variant::fromDateTime(XmlToDateTime(attr(copy, "Date").toString(), attr(copy, "Time").toString()));
        if (cfg.mbVipCt) {
            const Variant params
                = AddSqlParam(QStringLiteral("ExtNum"), Variant(attr(copy, "RoomNum").toString()), ParamText);
            ctx.comm.Query(
                QStringLiteral("SELECT IGST_VIP FROM IRMS, IGST WHERE IGST_IRMS_ID = IRMS_ID AND IRMS_ICFG_ID = "
                               "%1 AND IGST_ICFG_ID = %1 AND (IRMS_IO = 0 OR IRMS_IO = 1) AND IRMS_EXT_NUM = "
                               ":ExtNum")
                    .arg(ctx.qorNum),
                SetQuery, 0, params);
            const Variant vip = field(ctx.comm, "IGST_VIP");
            // A guest without a VIP row counts as 0, so the value is set whenever the check is
            // configured.
            split.GuestVip = HasValue(vip) ? vip : Variant(qint32(0));
        }
        // Call charges and the posting type.
        if (SvrTariffs::GetIctsCas(ctx, copy, split) && SvrTariffs::GetIctt(ctx, copy, split)) {
            split.SplitPostType = Variant(QStringLiteral("C"));
            split.LineAmount[0] = Variant(amountOf(attr(copy, "TotalAmount")));
        }
        // GetPostType has already set "UR" and reported the error when it returns false, so finish
        // is enough here.
        if (!HasValue(split.SplitPostType) && !SvrPostType::GetPostType(ctx, copy, split))
            return finish();
        const QString type = split.SplitPostType.toString();
        if (type == QLatin1String("T")) {
            if (!SvrTariffs::GetIcts(ctx, copy, split) || !SvrTariffs::GetIctt(ctx, copy, split))
                return HasValue(split.SplitAnswerStat) ? finish() : refuse("UR");
            split.LineAmount[0] = Variant(amountOf(attr(copy, "TotalAmount")));
        }
        if ((flags(copy) & 1024) == 1024) {
            if (!HasValue(attr(copy, "PostInformation"))) {
                ctx.driver.OnMonDisplay(5,
                                        QStringLiteral("VoucherInfo not found in PostInformation --> Voucher posting "
                                                       "will be refused"));
                return refuse("UR");
            }
            auto *dbs = qobject_cast<CommDbsClass *>(&ctx.comm);
            // Asks about the voucher with a copy that carries the type "CheckVoucher", before book
            // opens its transaction, so split keeps the type of the real charge.
            SvrPostSplit check = split;
            check.SplitPostType = Variant(QStringLiteral("CheckVoucher"));
            DbPostingRecord db = check.toDb();
            // Without a database transport the status stays empty, and the test below refuses the
            // posting with "UR".
            if (dbs)
                dbs->PostSimple(db, 0, copy.record());
            // The balance is put into the answer even if the voucher is then refused, so the
            // device can show what is left on it.
            if (HasNumber(db.VoucherBalance)) {
                voucherBalance = db.VoucherBalance;
                clearText = voucherText(voucherBalance);
            }
            if (db.AnswerStat.toString() != QLatin1String("OK")) {
                split.SplitAnswerStat = HasValue(db.AnswerStat) ? db.AnswerStat : Variant(QStringLiteral("UR"));
                return finish();
            }
        }
        // A charge divided by GetIntSplt is handled as type C from here on, whatever letter was
        // chosen before.
        if (HasValue(split.IntSplit) && HasNumber(split.LineAmount.at(0)) && SvrTariffs::GetIntSplt(ctx, copy, split))
            split.SplitPostType = Variant(QStringLiteral("C"));
        // Itemized amounts.
        bool items = false;
        // Itemized amounts count only when the configured selection contains I. One filled place
        // among the four arrays, or a tip, is enough, and the loop stops there.
        if (cfg.msIdcoSelect.contains(u'I')) {
            items = HasValue(attr(copy, "Tip"));
            for (int i = 0; i < 64 && !items; ++i)
                for (const char *array : {"Discount", "ServiceCharge", "Subtotal", "Tax"})
                    items = items || HasValue(PostAttr(copy, QString::fromLatin1(array) + QString::number(i)));
        }
        // Asks rec and not copy, because CheckPostType may have cleared the total in copy. The
        // posting is answered "OK" although nothing is booked, and no key is stored for it.
        if (items && !HasNumber(attr(rec, "TotalAmount")) && cfg.mbPosNotPostTA0) {
            ctx.driver.OnMonDisplay(5, QStringLiteral("TotalAmount=\"0\" will be not posted by QOR5 "
                                                      "(IDRV_FEATURES=\"PosNotPostTA0\")"));
            return finish();
        }
        qint32 startLine = 0;
        const QString finalType = split.SplitPostType.toString();
        const bool select = !cfg.msIdcoSelect.isEmpty();
        if (finalType == QLatin1String("C") && !select) {
            SvrRounding::GetIrnd(ctx, copy, split);
        } else if (finalType == QLatin1String("E") || finalType == QLatin1String("T")
                   || (finalType == QLatin1String("C") && !items)) {
            // Without a configured selection the line keeps the department code from the interface
            // configuration it was created with.
            if (select)
                SvrDepartmentCodes::GetIdco(ctx, copy, split, QString(), Variant(qint32(0)));
            SvrRounding::GetIrnd(ctx, copy, split);
        } else if (finalType == QLatin1String("M")) {
            QString prefix;
            if (ctx.comm.Query(QStringLiteral("SELECT * From IDRV WHERE IDRV_ICFG_ID = %1").arg(ctx.qorNum)))
                prefix = field(ctx.comm, "IDRV_AN_PREF").toString().trimmed();
            // The prefix's digits and the article's make one whole number.
            // Anything else (a fraction, an exponent, a letter, a sign inside)
            // names no article, and one beyond 64 bits has no place: either
            // refuses the posting, never books article 0.
            // A posting without an article books nothing (its line has no
            // amount and no article) and is answered "OK"; an article of
            // blanks beside a prefix is the prefix's number.
            const Variant given = attr(copy, "MinibarArticle");
            if (HasValue(given)) {
                // The two are joined as text, not added: prefix "10" and article " 25 " give
                // "1025". Leading zeros of the article count after a prefix, so "10" and "05" give
                // 1005.
                const QString joined = prefix + given.toString().trimmed();
                static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
                if (!digits.match(joined).hasMatch())
                    throw RaisedError(Parse_InvAttrValue, QStringLiteral("MinibarArticle"),
                                      QStringLiteral("Invalid MinibarArticle=%1 with IDRV_AN_PREF=%2: the article "
                                                     "number %3 is no whole number")
                                          .arg(quoted(given), quoted(Variant(prefix)), quoted(Variant(joined))));
                bool whole = false;
                // The pattern has settled the form, so a failure here can only mean size:
                // 99999999999999999999 is all digits but lies beyond 64 bits.
                const qint64 article = joined.toLongLong(&whole);
                if (!whole)
                    throw RaisedError(System_Overflow, QStringLiteral("MinibarArticle"),
                                      QStringLiteral("Overflow: the article number %1 has no place in 64 bits")
                                          .arg(quoted(Variant(joined))));
                split.Article = Variant(article);
            }
            // An article sent without a count is taken as one piece. bookLine needs both to book a
            // line that has no amount.
            if (!HasValue(attr(copy, "MinibarArtNum")))
                setAttr(copy, "MinibarArtNum", Variant(qint32(1)));
            SvrDepartmentCodes::GetIdco(ctx, copy, split, QString(), Variant(qint32(0)));
            setAttr(copy, "TotalAmount", Variant());
            split.LineAmount[0] = Variant::null();
        } else if (finalType == QLatin1String("C") && select && items) {
            startLine = 1;
            for (const char *kind : {"S", "X", "D", "T", "C"})
                SvrDepartmentCodes::GetIdco(ctx, copy, split, QString::fromLatin1(kind), Variant(qint32(0)));
        } else {
            ctx.driver.OnError(Parse_Global, QStringLiteral("PostSimple_I"),
                               QStringLiteral("Receiving invalid postig / case: invalid PostType- or "
                                              "IdcoSelect-Configuration"),
                               QString(), -1);
            return refuse("UR");
        }
        SvrSupplements::GetIsup(ctx, copy, split);
        // A split whose lines do not add up to the total.
        bool difference = false;
        if (startLine == 1 && split.ExtType.toString().startsWith(u'R') && cfg.mbDiffCheck) {
            double lines = 0;
            for (qsizetype l = 1; l < split.lineCount(); ++l)
                lines += amountOf(split.LineAmount.at(l));
            split.PostedSum = Variant(lines);
            const double total = amountOf(split.LineAmount.at(0));
            // The tolerance absorbs the rounding of sums in doubles. Parts of 600 and 350 against
            // a total of 1000 leave 50, which is reported and then either refused or booked as a
            // line of its own.
            if (std::fabs(total - lines) > 0.00005) {
                ctx.driver.OnError(Parse_InvAttrValue, QStringLiteral("ParseSvrClass/PostSimple_I"),
                                   QStringLiteral("Posting difference detected (PostDifference=%1)")
                                       .arg(quoted(Variant(total - lines))),
                                   QString(), -1);
                // Only a request can be refused with "DM", and only if so configured. A simple
                // posting goes on, and book adds the missing amount.
                if (request && cfg.mbNoDiffPost)
                    return refuse("DM");
                difference = true;
            }
        } else {
            split.PostedSum = split.LineAmount.at(0);
        }
        // The balance the voucher keeps after this posting.
        if (HasValue(voucherBalance))
            clearText = voucherText(
                Variant(voucherBalance.numericForm().value_or(0) - split.LineAmount.at(0).numericForm().value_or(0)));
        const bool booked = book(ctx, copy, split, startLine, difference, key, clearText);
        if (booked && lostPosting && !cfg.mbFillIhst) {
            // A posting nobody could be found for stays traceable.
            SvrInterfaceConfig withHistory = cfg;
            withHistory.mbFillIhst = true;
            const SvrLookupContext traced{ctx.comm,     withHistory,      ctx.qorNum,          ctx.driver,
                                          ctx.defRefs,  ctx.rightsIcfgId, ctx.defaultLanguage, ctx.arPayMethods,
                                          ctx.traceMark};
            SvrHistory::WriteIhst(traced, copy, split, 0);
        }
        // book has already rolled back and set the status, so all that is left is to report it and
        // send the answer.
        if (!booked)
            ctx.driver.OnError(DataBase_Global, QStringLiteral("ParseSvrClass/PostSimple_I"),
                               QStringLiteral("The posting was not booked (AnswerStat=%1), nothing of it is kept")
                                   .arg(quoted(split.SplitAnswerStat)),
                               QStringLiteral("Cannot process ") + quoted(name), -1);
        return finish();
    } catch (const RaisedError &error) {
        // Whatever failed, the device gets an answer and nothing half-booked
        // stays behind.
        ctx.driver.OnError(error.number(), QStringLiteral("ParseSvrClass/PostSimple_I/") + error.source(),
                           error.description(), QStringLiteral("Cannot process ") + quoted(name), -1);
        // The device sees the reason in the answer, replacing a voucher text that may have been
        // prepared. The cut keeps it as short as the stored texts.
        clearText = error.description().left(200);
        return refuse("UR");
    }
}

// Connects the three device actions with one posting handler and one inquiry object. The lambdas
// hold server by reference, so it has to outlive them and must not be moved. Each posting fetches
// a fresh lookup context from it.
void RegisterPostingHandlers(ParseSvrClass &server)
{
    const auto context = [&server] { return server.lookupContext(); };
    const auto answer = [&server](ActionValue &reply) {
        qint32 idx = 0;
        server.MsqRead(reply, idx);
    };
    auto inquiry = std::make_shared<SvrPostInquiry>(context, answer, server.XmlIn(), server.XmlOut());
    auto handlers = std::make_shared<SvrPostingHandlers>(context, answer, server.XmlOut());
    // Both handlers use the same inquiry object, because a posting by item number depends on the
    // lists that an earlier inquiry has kept there.
    handlers->setPostInquiry(inquiry.get());
    // The handler is given only a plain pointer to the inquiry. Capturing the shared pointer as
    // well keeps that object alive for as long as a posting action is plugged in.
    server.deviceHandlers().plug(QStringLiteral("Qor_In_Action_PostSimple"),
                                 [handlers, inquiry](ActionValue &rec) { return handlers->PostSimple_I(rec); });
    server.deviceHandlers().plug(QStringLiteral("Qor_In_Action_PostRequest"),
                                 [handlers, inquiry](ActionValue &rec) { return handlers->PostRequest_I(rec); });
    server.deviceHandlers().plug(QStringLiteral("Qor_In_Action_PostInquiry"),
                                 [inquiry](ActionValue &rec) { return inquiry->PostInquiry_I(rec, false); });
}

} // namespace qor
