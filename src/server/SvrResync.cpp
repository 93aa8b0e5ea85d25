// The data resynchronisation of an interface. The rows are read and the
// records built first; then they go out one by one. A hard
// resynchronisation purges the guest table only after every record went
// out: the rooms announced meanwhile hold fresh rows, and a walk that ends
// early (the link went down, the database failed) leaves the table as it
// was for the rooms it did not reach.
#include "server/SvrResync.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/QorQueueClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrGuestChanges.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrVirtualNumbers.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Gives six digits with the year first, so 5 March 2024 becomes 240305. A value that does not read
// as a valid date gives an empty string instead of raising.
QString YyMmDd(const Variant &value)
{
    const QDateTime at = Ctx::readDateTime(value);
    return at.isValid() ? at.toString(QStringLiteral("yyMMdd")) : QString();
}

// Decides whether a list entry is used at all. The lists keep an empty entry where no record was
// built, and walk() withdraws a built record by clearing its RoomNum; both fail this test, so
// entries can be dropped without shifting the indexes of the others.
bool Present(const ActionValue &record)
{
    return record.isRecord() && HasValue(Ctx::attr(record, QStringLiteral("RoomNum")));
}

} // namespace

// The timer is created switched off and is armed by DataResync_I, so a resynchronisation starts
// from the event loop and not inside the call that asked for it.
SvrResync::SvrResync(SvrHandlerContext &context, SvrGuestChanges &guests, SvrVirtualNumbers &numbers)
    : m_ctx(context)
    , m_guests(guests)
    , m_numbers(numbers)
{
    m_timer = EventLoop::current().createTimer();
    m_timer->setInterval(1);
    m_timer->setEnabled(false);
    m_timer->setTickHandler([this] { DataResyncTimer_Timer(); });
}

SvrResync::~SvrResync() = default;

// Reads from the row m_slot currently stands on. Everything a record needs from its row must
// therefore be read before the walk calls NextRec.
Variant SvrResync::column(const char *name) const
{
    return m_ctx.comm().ReadField(Variant(QString::fromLatin1(name)), m_slot);
}

// Stores the request and arms the timer; the work follows on a later tick. True means accepted,
// not done. False means another one is armed or running, and then the request is not kept.
bool SvrResync::DataResync_I(const ActionValue &request)
{
    if (m_timer->isEnabled() || m_running)
        return false;
    m_pending = request;
    m_timer->setEnabled(true);
    return true;
}

// Builds the statement from the request as walk() has already narrowed it. Each branch leaves its
// text ending in AND, which the room condition near the end completes, so a condition added
// between them has to end in AND as well.
bool SvrResync::ResyncQuery(const ActionValue &request, qint32 &slot)
{
    const qint32 r = Ctx::flags(request, QStringLiteral("RequestType"));
    const QString n = QString::number(m_ctx.qorNum());
    // 296 is 256 + 32 + 8, the bits walk() reads as guest out, equipment and guest in. Vacant
    // rooms can be left out only when guest in is asked without the other two: 12 gives 8 and
    // qualifies, while 264 (256 + 8) stays 264 and does not.
    const bool checkedInOnly = (r & 296) == 8;
    Variant params;
    QString sql;
    // Bit 128 takes the guests from IGST instead of the reservation view. The Null columns stand
    // in for what IGST does not supply here, so that walk() can read the same column names after
    // either statement. The outer join keeps rooms that have no IGST row.
    if ((r & 128) == 128) {
        sql = QStringLiteral("SELECT IGST.IGST_CHKIN GuestResStatus, IGST.IGST_YRES_ID ReservationNumber,"
                             " IGST.IGST_XCMS_ID GuestNumber,"
                             " (SELECT MIN(ILAN_PMS) FROM ILAN WHERE IGST_GL = ILAN_QOR AND NOT ILAN_PMS IS NULL)"
                             " LANGUAGE, IGST.IGST_GN LastName, IGST.IGST_GN_FRM GuestFormattedname, IGST.IGST_VIP Vip,"
                             " Decode(IGST.IGST_SHARE, 'Y', 1, Null) ShareNumber, Y6_QOR_ROOM.*, IGST.*,"
                             " Null NoPostFlag, Null ArrivalDate, Null DepartureDate, Null FirstName, Null Title,"
                             " Null GroupId FROM Y6_QOR_ROOM, IGST WHERE Y6_QOR_ROOM.ICFG_ID = ")
              + n + QStringLiteral(" AND IGST.IGST_IRMS_ID(+)=Y6_QOR_ROOM.IRMS_ID AND");
        if (checkedInOnly)
            sql += QStringLiteral(" Y6_QOR_ROOM.CHKIN = 1 AND");
    } else {
        // The reservation view carries the interface number in its name: interface 7 reads
        // Y6_QOR_RES_7.
        const QString res = QStringLiteral("Y6_QOR_RES_") + n;
        sql = QStringLiteral("SELECT ") + res + QStringLiteral(".*, Y6_QOR_ROOM.*");
        // walk() reads PMS_ST_RS under this same schema test; the two conditions have to stay
        // alike, or it would ask for a column the statement did not select.
        if (SchemaHasAttr(m_ctx.towardsDevices(), QStringLiteral("RoomEquipmentSchema_O"),
                          QStringLiteral("RoomStatus")))
            sql += QStringLiteral(
                ", (SELECT MIN(YFVT_QOR_CODE) FROM YRMS, YFVT WHERE YRMS_SHORTDESC = Y6_QOR_ROOM.ROOMNUM"
                " AND YRMS_YHKS_ID = YFVT_YHKS_ID) PMS_ST_RS");
        sql += QStringLiteral(" FROM ") + res + QStringLiteral(", Y6_QOR_ROOM WHERE Y6_QOR_ROOM.ICFG_ID = ") + n
               + QStringLiteral(" AND ") + res + QStringLiteral(".ROOMNUMBER(+) = Y6_QOR_ROOM.ROOMNUM AND");
        // Without the (+) this condition also removes rooms that have no matching reservation, so
        // a request for one guest returns that guest's rows alone.
        if (HasValue(Ctx::attr(request, QStringLiteral("GuestNum")))) {
            sql += QStringLiteral(" ") + res + QStringLiteral(".RESERVATIONNUMBER = :GuestNum AND");
            params
                = AddSqlParam(QStringLiteral("GuestNum"),
                              Variant(Ctx::attr(request, QStringLiteral("GuestNum")).toString().trimmed()), 3, params);
        }
        // The column is tested first because naming one the view lacks would make the whole
        // statement fail. With (+) a room without a primary guest still comes back, as a room
        // without reservation.
        if (m_ctx.comm().FieldExist(Variant::array({Variant(res), Variant(QStringLiteral("PRIMARY_GUEST"))})))
            sql += QStringLiteral(" ") + res + QStringLiteral(".PRIMARY_GUEST(+) = 1 AND");
        // The first form drops rooms without a guest in house. The second keeps every room: a
        // reservation with status 4 does not join, and a room with no other reservation comes back
        // with empty reservation columns, from which walk() can build a guest out.
        sql += checkedInOnly ? QStringLiteral(" ") + res + QStringLiteral(".GUESTRESSTATUS = 1 AND")
                             : QStringLiteral(" ") + res + QStringLiteral(".GUESTRESSTATUS(+) <> 4 AND");
    }
    // A request for one room binds its extension and is not limited by EXTTYPE; otherwise all
    // extensions whose type begins with R are taken.
    if (HasValue(Ctx::attr(request, QStringLiteral("RoomNum")))) {
        sql += QStringLiteral(" Y6_QOR_ROOM.EXTNUM = :RoomNum");
        params = AddSqlParam(QStringLiteral("RoomNum"),
                             Variant(Ctx::attr(request, QStringLiteral("RoomNum")).toString().trimmed()), 5, params);
    } else {
        sql += QStringLiteral(" Y6_QOR_ROOM.EXTTYPE LIKE 'R%'");
    }
    // walk() compares each row only with the last one it kept, so the rows of a room must follow
    // one another. Changing this order would break its removal of duplicates.
    sql += QStringLiteral(" ORDER BY Y6_QOR_ROOM.IRMS_ID ASC, RESERVATIONNUMBER DESC");
    return m_ctx.query(sql, slot, params);
}

// Extension and reservation are trimmed because walk() compares them between rows, where padding
// would make one room look like two. An empty or fractional status becomes 0 and so counts as not
// in house.
SvrResync::Row SvrResync::ReadResyncRow(qint32 slot) const
{
    CommMainClass &db = m_ctx.comm();
    Row row;
    // In house (1) only as the whole number the statements select by
    // ("GUESTRESSTATUS = 1", "CHKIN = 1"); any other number is not in house.
    row.status = WholeToInteger<qint32>(db.ReadField(Variant(QStringLiteral("GuestResStatus")), slot)).value_or(0);
    row.ext = db.ReadField(Variant(QStringLiteral("ExtNum")), slot).toString().trimmed();
    row.reservation = db.ReadField(Variant(QStringLiteral("ReservationNumber")), slot).toString().trimmed();
    row.guest = db.ReadField(Variant(QStringLiteral("GuestNumber")), slot).toString().trimmed();
    return row;
}

// Column AL_ plus the code holds the rule for a right, and ST_ plus the code its present state.
// For COS, rule 5 gives the fallback in a hard run and the stored ST_COS otherwise, rule 2 gives
// 0, rule 1 gives the 3 of the table, and rule 0 empties the attribute. Any other rule leaves the
// record as it is.
void SvrResync::SetRoomRight(const QString &code, qint32 fallback, bool hard, ActionValue &record, qint32 slot) const
{
    static const QHash<QString, QPair<QString, qint32>> table
        = {{QStringLiteral("COS"), {QStringLiteral("ClassofService"), 3}},
           {QStringLiteral("MR"), {QStringLiteral("MinibarRights"), 2}},
           {QStringLiteral("VR"), {QStringLiteral("VideoRight"), 2}},
           {QStringLiteral("TV"), {QStringLiteral("Tvright"), 3}},
           {QStringLiteral("DND"), {QStringLiteral("DoNotdisturb"), 1}},
           {QStringLiteral("ML"), {QStringLiteral("MessageLightstatus"), 1}}};
    const auto it = table.constFind(code);
    if (it == table.constEnd())
        return;
    const QString attribute = it->first;
    // The message light is set only when bit 1 of mvCmdMsg is on, whatever the rule in the row
    // says.
    if (attribute == QLatin1String("MessageLightstatus") && !(Ctx::switchValue(m_ctx.config().mvCmdMsg) & 1))
        return;
    // An attribute the published schema does not carry is left out. The same call therefore serves
    // guest in and equipment records, whose schemas may differ.
    if (!record.isRecord() || !SchemaHasAttr(m_ctx.published(), GetRecSchemaName(record.record()), attribute))
        return;
    CommMainClass &db = m_ctx.comm();
    const Variant allowed = db.ReadField(Variant(QStringLiteral("AL_") + code), slot);
    // One of the right's codes only as a whole number, as the statements
    // that look for rooms with a right of 5 compare it.
    const std::optional<qint32> rule = WholeToInteger<qint32>(allowed);
    // An empty or fractional rule leaves the attribute untouched, which is not the same as rule 0,
    // which empties it.
    if (!rule)
        return;
    switch (*rule) {
    case 5:
        // A hard run ignores the stored state and goes back to the caller's fallback, which
        // depends on whether the room is occupied; the value in the table above is used for rule 1
        // only.
        Ctx::setAttr(record, attribute,
                     hard ? Variant(fallback) : StripStar(db.ReadField(Variant(QStringLiteral("ST_") + code), slot)));
        break;
    case 2:
        Ctx::setAttr(record, attribute, Variant(qint32(0)));
        break;
    case 1:
        Ctx::setAttr(record, attribute, Variant(it->second));
        break;
    case 0:
        Ctx::setAttr(record, attribute, Variant());
        break;
    default:
        break;
    }
}

// Every state other than alive counts as gone, including one that is only on its way up.
bool SvrResync::linkGone() const
{
    return m_ctx.server().GetLinkState() != LinkAlive;
}

// Lets waiting events run in the middle of the walk. Without it a change of the link state could
// go unnoticed until the end; with it other code may run between two steps, which is why m_running
// exists.
void SvrResync::yield() const
{
    EventLoop::current().pump(0);
}

// Confines a failure to one step, so that a bad value costs one record and not the whole walk. The
// rest of the failed step is skipped and its record may stay partly filled. An invalid attribute
// value becomes a monitor line, any other raised error is reported; other exception types pass
// through.
void SvrResync::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const RaisedError &error) {
        if (error.number() == Parse_InvAttrValue)
            m_ctx.monitor(MonMessLvl2, error.description());
        else
            m_ctx.error(error.number(), QStringLiteral("DataResyncTimer/") + error.source(), error.description());
    }
}

// Uses the server's MsqRead, as a message from the queue does, but with connection 0 in place of a
// workstation's index. It is not guarded here: an error raised by it ends the walk unless the
// caller guards the call.
void SvrResync::send(ActionValue &record)
{
    qint32 connection = 0;
    m_ctx.server().MsqRead(record, connection);
    yield();
}

void SvrResync::DataResyncTimer_Timer()
{
    if (m_running)
        return;
    // A tick while the walk lets events run must not start a second one.
    m_timer->setEnabled(false);
    // The timer is off by now, so this flag is what makes DataResync_I refuse a request that
    // arrives during the walk; accepting it would overwrite m_pending while walk() is using it.
    m_running = true;
    QorQueueClass *queue = m_ctx.server().msqQueue();
    if (queue)
        queue->ActiveEvent(false);
    // The guard matters for what follows: even when the walk raises, the queue's active event is
    // switched on again and m_running is cleared. Otherwise no later resynchronisation could
    // start.
    guarded([this] { walk(); });
    if (queue)
        queue->ActiveEvent(true);
    m_running = false;
}

// Narrows the request to what is configured and published, runs the query, fills four parallel
// lists, and then takes one of two ways. With bit 1024 only the guest table is rewritten.
// Otherwise the rooms are sent between a start and an end record, followed by the number
// assignments and, in a hard run, the purge.
void SvrResync::walk()
{
    const SvrInterfaceConfig &config = m_ctx.config();
    XmlDocClass &published = m_ctx.published();
    const auto isPublished
        = [&published](const char *schema) { return published.GetSchemaNum(QString::fromLatin1(schema)) >= 0; };
    // A reference, so the flags and room number changed below are what ResyncQuery sees.
    ActionValue &request = m_pending;
    const QString kRequestType = QStringLiteral("RequestType");

    // Flags.
    guarded([&] {
        const Variant asked = Ctx::attr(request, kRequestType);
        // A request without a numeric type takes the server's default as it stands; the narrowing
        // below is not applied to it.
        if (!HasNumber(asked, false)) {
            Ctx::setAttr(request, kRequestType, Variant(m_ctx.server().dataResyncDefault()));
            return;
        }
        // Bits are only ever taken away here. A request of 296 (256 + 32 + 8) with bit 1 of
        // mvCmdChk off loses 8 and 256 and becomes 32, provided the equipment schema is published.
        qint32 r = Ctx::whole(asked);
        const bool chk = Ctx::switchValue(config.mvCmdChk) & 1;
        if (!chk || !isPublished("GuestInSchema_O"))
            r &= ~8;
        if (!chk || !isPublished("GuestOutSchema_O"))
            r &= ~256;
        if (!(Ctx::switchValue(config.mvCmdMsg) & 2) || !isPublished("GuestMessTextSchema_O"))
            r &= ~64;
        if (!isPublished("RoomEquipmentSchema_O"))
            r &= ~32;
        Ctx::setAttr(request, kRequestType, Variant(r));
    });
    // Taken before bits 512 and 128 are cleared from the request, so f still shows them. The start
    // and end records carry f, not the request's later value.
    const qint32 f = Ctx::flags(request, kRequestType);
    bool hard = f & 4, guestIn = f & 8, guestOut = f & 256, equipment = f & 32, messages = f & 64;
    const bool unassigned = f & 2, igstUpd = f & 1024;
    bool igstMode = false;
    // The room number must be settled before the hard flag is decided and the query binds it. Bit
    // 512 is cleared only after GetExtByDidNum has had the request with the bit still set.
    guarded([&] {
        Ctx::setAttr(request, QStringLiteral("RoomNum"), Variant(m_numbers.GetExtByDidNum(request)));
        Ctx::setAttr(request, kRequestType, Variant(qint32(Ctx::flags(request, kRequestType) & ~512)));
    });
    // With 128 and 1024 together the table is to be rewritten, so it cannot be the source as well:
    // 1160 (1024 + 128 + 8) becomes 1032 and the reservation view is read. With 128 alone IGST is
    // the source, and a hard run would end by purging the very rows it had read.
    if ((f & 128) && igstUpd) {
        Ctx::setAttr(request, kRequestType, Variant(qint32(Ctx::flags(request, kRequestType) & ~128)));
    } else if (f & 128) {
        igstMode = true;
        hard = false;
        messages = false;
    }
    // The purge deletes by interface and not by room. After a request for one room or guest it
    // would remove the rows of all the rooms that were not walked.
    if (HasValue(Ctx::attr(request, QStringLiteral("RoomNum")))
        || HasValue(Ctx::attr(request, QStringLiteral("GuestNum"))))
        hard = false;
    XmlDocClass &devices = m_ctx.towardsDevices();
    const QString guestInSchema = QStringLiteral("GuestInSchema_O");
    // True when the devices' guest in record has at least one field that tells guests apart. If it
    // has none, further guests in the same room would look the same to them, and the row loop
    // skips those.
    bool identity = false;
    for (const char *name : {"GuestNum", "DefRef0", "GuestName", "GuestFormattedname"})
        identity = identity || SchemaHasAttr(devices, guestInSchema, QString::fromLatin1(name));
    const bool roomStatus
        = SchemaHasAttr(devices, QStringLiteral("RoomEquipmentSchema_O"), QStringLiteral("RoomStatus"));

    if (!ResyncQuery(request, m_slot))
        throw RaisedError(DataBase_Global, QStringLiteral("ResyncQuery"),
                          QStringLiteral("The resynchronisation query failed"));

    // The rows, read into the four lists.
    Lists lists;
    CommMainClass &db = m_ctx.comm();
    const QString date = GetXmlDate(), time = GetXmlTime();
    // An empty result is recognised by its missing room id, and the loop below is then not
    // entered.
    const bool hasRows = HasValue(column("IRMS_ID"));
    Row previous;
    qsizetype n = 0;
    for (bool more = hasRows; more;) {
        yield();
        Row current = ReadResyncRow(m_slot);
        bool ended = false;
        // From the second entry on, rows that add nothing to the last kept one are skipped.
        // previous is that kept row, and its records stand at index n - 1.
        if (n > 0) {
            const auto next = [&] {
                if (!db.NextRec(m_slot)) {
                    ended = true;
                    return false;
                }
                current = ReadResyncRow(m_slot);
                return true;
            };
            // The join can return a reservation more than once for the same extension; the repeats
            // are passed over.
            while (!ended && current.reservation == previous.reservation && current.ext == previous.ext)
                next();
            // A guest in house outranks any other reservation of the room. For statuses 0, 2, 1
            // the first row is kept, the second skipped, and the third withdraws the records of
            // the first and gets an entry of its own. For 1, 0 the second row is skipped.
            while (!ended && current.ext == previous.ext && !(current.status == 1 && previous.status == 1)) {
                if (current.status == 1) {
                    // Clearing the room number makes Present() false, so the devices are not told
                    // that the room is vacant just before its guest is checked in.
                    Ctx::setAttr(lists.guestOut[n - 1], QStringLiteral("RoomNum"), Variant());
                    Ctx::setAttr(lists.equipment[n - 1], QStringLiteral("RoomNum"), Variant());
                    break;
                }
                next();
            }
            while (!ended && current.ext == previous.ext && current.status == 1 && previous.status == 1 && !identity)
                next();
            // The rows ran out while skipping, so current is one already dealt with and must not
            // get an entry.
            if (ended)
                break;
        }
        // All four lists grow together even when a record is not wanted, so that index n means the
        // same row in each.
        lists.guestIn.append(ActionValue());
        lists.guestOut.append(ActionValue());
        lists.messages.append(ActionValue());
        lists.equipment.append(ActionValue());
        previous = current;
        const auto stamp = [&](ActionValue &record) {
            Ctx::setAttr(record, QStringLiteral("Date"), Variant(date));
            Ctx::setAttr(record, QStringLiteral("Time"), Variant(time));
        };
        // Each kind of record is built in a guarded step of its own, so a failure in one does not
        // cost the room the others.
        guarded([&] {
            if (current.status == 1 && messages) {
                ActionValue &m = lists.messages[n];
                m = Ctx::newRecord(QStringLiteral("Qor_In_Action_GuestMessRequest"));
                stamp(m);
                Ctx::setAttr(m, QStringLiteral("GuestNum"), Variant(current.reservation));
                Ctx::setAttr(m, QStringLiteral("RoomNum"), Variant(current.ext));
                Ctx::setAttr(m, kRequestType, Variant(qint32(config.mlVmNotify == 2 ? 12 : 8)));
            }
        });
        guarded([&] {
            if (current.status == 1 && guestIn) {
                ActionValue &g = lists.guestIn[n];
                g = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestIn"));
                stamp(g);
                Ctx::setAttr(g, QStringLiteral("GuestArrival"), Variant(YyMmDd(column("ArrivalDate"))));
                Ctx::setAttr(g, QStringLiteral("GuestDeparture"), Variant(YyMmDd(column("DepartureDate"))));
                Ctx::setAttr(g, QStringLiteral("GuestFirstname"), column("FirstName"));
                Ctx::setAttr(g, QStringLiteral("GuestGroupNum"), column("GroupId"));
                Ctx::setAttr(g, QStringLiteral("GuestLanguage"), column("LANGUAGE"));
                if (SchemaHasAttr(published, guestInSchema, QStringLiteral("DefRef0")))
                    Ctx::setAttr(g, QStringLiteral("DefRef0"), Variant(current.guest));
                if (SchemaHasAttr(published, guestInSchema, QStringLiteral("GuestName")))
                    Ctx::setAttr(g, QStringLiteral("GuestName"), column("LastName"));
                if (SchemaHasAttr(published, guestInSchema, QStringLiteral("GuestNum")))
                    Ctx::setAttr(g, QStringLiteral("GuestNum"), Variant(current.reservation));
                Ctx::setAttr(g, QStringLiteral("GuestTitle"), column("Title"));
                Ctx::setAttr(g, QStringLiteral("GuestVip"), column("Vip"));
                Ctx::setAttr(g, QStringLiteral("NoPost"), column("NoPostFlag"));
                Ctx::setAttr(g, QStringLiteral("RoomNum"), Variant(current.ext));
                Ctx::setAttr(g, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
                Ctx::setAttr(g, QStringLiteral("GuestShareflag"),
                             Variant(HasValue(column("ShareNumber")) ? QStringLiteral("Y") : QStringLiteral("N")));
                // The fallbacks apply to rights with rule 5 in a hard run: an occupied room gets
                // its rights back, while do-not-disturb and the message light go to 0.
                for (const auto &[code, fallback] : QList<QPair<QString, qint32>>{{QStringLiteral("MR"), 2},
                                                                                  {QStringLiteral("VR"), 2},
                                                                                  {QStringLiteral("TV"), 3},
                                                                                  {QStringLiteral("COS"), 3},
                                                                                  {QStringLiteral("DND"), 0},
                                                                                  {QStringLiteral("ML"), 0}})
                    SetRoomRight(code, fallback, hard, g, m_slot);
                // Comes after SetRoomRight so that it overrides the rights just set. Only
                // attributes that already have a value are changed: class of service 3, TV 3 and
                // minibar 2 become 0, 1 and 0.
                if (Ctx::whole(Ctx::attr(g, QStringLiteral("NoPost"))) == 1 && config.miNoPost != 0) {
                    if (HasValue(Ctx::attr(g, QStringLiteral("ClassofService"))))
                        Ctx::setAttr(g, QStringLiteral("ClassofService"), Variant(qint32(0)));
                    if (HasValue(Ctx::attr(g, QStringLiteral("Tvright"))))
                        Ctx::setAttr(g, QStringLiteral("Tvright"), Variant(qint32(1)));
                    if (HasValue(Ctx::attr(g, QStringLiteral("MinibarRights"))))
                        Ctx::setAttr(g, QStringLiteral("MinibarRights"), Variant(qint32(0)));
                }
            } else if (current.status != 1 && guestOut) {
                ActionValue &o = lists.guestOut[n];
                o = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestOut"));
                stamp(o);
                const QString outSchema = QStringLiteral("GuestOutSchema_O");
                // There are three sources: the reservation view, the guest table when it was the
                // one queried, and nothing but a share flag of N for a room without a reservation.
                if (!current.reservation.isEmpty() && !igstMode) {
                    if (SchemaHasAttr(published, outSchema, QStringLiteral("GuestName")))
                        Ctx::setAttr(o, QStringLiteral("GuestName"), column("LastName"));
                    if (SchemaHasAttr(published, outSchema, QStringLiteral("GuestNum")))
                        Ctx::setAttr(o, QStringLiteral("GuestNum"), Variant(current.reservation));
                    Ctx::setAttr(o, QStringLiteral("GuestArrival"), Variant(YyMmDd(column("ArrivalDate"))));
                    Ctx::setAttr(o, QStringLiteral("GuestDeparture"), Variant(YyMmDd(column("DepartureDate"))));
                    Ctx::setAttr(o, QStringLiteral("GuestFirstname"), column("FirstName"));
                    Ctx::setAttr(o, QStringLiteral("GuestGroupNum"), column("GroupId"));
                    Ctx::setAttr(o, QStringLiteral("GuestLanguage"), column("LANGUAGE"));
                    Ctx::setAttr(o, QStringLiteral("GuestTitle"), column("Title"));
                    Ctx::setAttr(o, QStringLiteral("GuestVip"), column("Vip"));
                    Ctx::setAttr(o, QStringLiteral("GuestShareflag"),
                                 Variant(HasValue(column("ShareNumber")) ? QStringLiteral("Y") : QStringLiteral("N")));
                } else if (!current.reservation.isEmpty()) {
                    Ctx::setAttr(o, QStringLiteral("GuestName"), column("IGST_GN"));
                    Ctx::setAttr(o, QStringLiteral("GuestFormattedname"), column("IGST_GN_FRM"));
                    Ctx::setAttr(o, QStringLiteral("GuestLanguage"), column("LANGUAGE"));
                    Ctx::setAttr(o, QStringLiteral("GuestVip"), column("Vip"));
                    Ctx::setAttr(o, QStringLiteral("GuestNum"), Variant(current.reservation));
                    Ctx::setAttr(o, QStringLiteral("GuestShareflag"), column("IGST_SHARE"));
                } else {
                    Ctx::setAttr(o, QStringLiteral("GuestShareflag"), Variant(QStringLiteral("N")));
                }
                Ctx::setAttr(o, QStringLiteral("RoomNum"), Variant(current.ext));
                Ctx::setAttr(o, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
                // The record is converted once as a trial while the lists are built, so that one
                // the published schema cannot express is withdrawn now and not met when sending.
                bool fits = false;
                try {
                    fits = ActionTypeToXml(o.record(), published, CharSetArg(-1));
                } catch (const RaisedError &) {
                    // Caught here and not left to guarded(), which would skip the monitor line and
                    // the clearing of the room number below.
                    fits = false;
                }
                if (!fits) {
                    m_ctx.monitor(MonMessLvl2, QStringLiteral("GuestOut for ExtNum=\"") + current.ext
                                                   + QStringLiteral("\" not possible"));
                    Ctx::setAttr(o, QStringLiteral("RoomNum"), Variant());
                }
            }
        });
        guarded([&] {
            if (!equipment)
                return;
            // Built for every kept row, occupied or not. With rule 5 in a hard run the TV right
            // becomes 3 for a room in house and 0 for any other.
            ActionValue &e = lists.equipment[n];
            e = Ctx::newRecord(QStringLiteral("Qor_Out_Action_RoomEquipment"));
            Ctx::setAttr(e, QStringLiteral("RoomNum"), Variant(current.ext));
            Ctx::setAttr(e, QStringLiteral("GuestNum"), Variant(current.reservation));
            const bool in = current.status == 1;
            for (const auto &[code, fallback] : QList<QPair<QString, qint32>>{{QStringLiteral("COS"), in ? 3 : 0},
                                                                              {QStringLiteral("MR"), in ? 2 : 0},
                                                                              {QStringLiteral("VR"), in ? 2 : 0},
                                                                              {QStringLiteral("TV"), in ? 3 : 0},
                                                                              {QStringLiteral("DND"), 0},
                                                                              {QStringLiteral("ML"), 0}})
                SetRoomRight(code, fallback, hard, e, m_slot);
            if (roomStatus)
                Ctx::setAttr(e, QStringLiteral("RoomStatus"), (f & 128) ? column("ST_RS") : column("PMS_ST_RS"));
            // The flag comes from the guest in entry of the same index, so that record has to be
            // built before this one.
            const qint32 noPost = Ctx::whole(Ctx::attr(lists.guestIn[n], QStringLiteral("NoPost")));
            // Both values must have bit 1 set and nothing else in common: 1 & 3 gives 1 and
            // applies, 1 & 2 gives 0 and does not. Only rights with rule 5 are then changed, so
            // values fixed by another rule stand.
            if ((noPost & config.miNoPost) == 1 && hard) {
                if (HasValue(Ctx::attr(e, QStringLiteral("ClassofService")))
                    && WholeToInteger<qint32>(column("AL_COS")) == 5)
                    Ctx::setAttr(e, QStringLiteral("ClassofService"), Variant(qint32(0)));
                // A row that is also reported as guest out gets 0, any other gets 1.
                if (HasValue(Ctx::attr(e, QStringLiteral("Tvright"))) && WholeToInteger<qint32>(column("AL_TV")) == 5)
                    Ctx::setAttr(e, QStringLiteral("Tvright"), Variant(qint32(Present(lists.guestOut[n]) ? 0 : 1)));
                if (HasValue(Ctx::attr(e, QStringLiteral("MinibarRights")))
                    && WholeToInteger<qint32>(column("AL_MR")) == 5)
                    Ctx::setAttr(e, QStringLiteral("MinibarRights"), Variant(qint32(0)));
            }
        });
        ++n;
        more = db.NextRec(m_slot);
    }

    // The rows the walk does not renew are purged at the end (hard).
    Variant lastOldId;
    // The highest id is read before anything is sent. If it is 500, the purge removes ids up to
    // 500 and spares the rows that the walk adds with higher ids. For an empty table MAX gives
    // null, lastOldId stays without a value, and nothing is purged.
    if (hard
        && m_ctx.select(QStringLiteral("SELECT MAX(IGST_ID) IGST_ID FROM IGST WHERE IGST_ICFG_ID = ")
                            + QString::number(m_ctx.qorNum()),
                        QStringLiteral("IGST_ID")))
        lastOldId = db.ReadField(Variant(QStringLiteral("IGST_ID")));

    const double cmdVn = Ctx::switchNumber(config.mvCmdVn);
    bool completed = true;
    if (igstUpd) {
        // The table alone: one transaction, nothing to the devices.
        m_ctx.inTransaction([&] {
            // Guest in comes before equipment and equipment before guest out, the same order in
            // which the sending loop below takes a room's records.
            for (qsizetype i = 0; i < n; ++i) {
                if (Present(lists.guestIn[i]))
                    m_guests.GuestIn_O(lists.guestIn[i]);
                if (Present(lists.equipment[i]))
                    m_guests.RoomEquipment_O(lists.equipment[i]);
                if (Present(lists.guestOut[i]))
                    m_guests.GuestOut_O(lists.guestOut[i]);
            }
            // The result is dropped on purpose here, because this way sends nothing on.
            m_guests.takeDeferred();
            // Deleting the old rows belongs to the same transaction as writing the new ones, so
            // the table is not left with the old guests removed and the new ones missing.
            if (HasValue(lastOldId))
                m_ctx.exec(QStringLiteral("DELETE FROM IGST WHERE IGST_ICFG_ID = ") + QString::number(m_ctx.qorNum())
                           + QStringLiteral(" AND IGST_ID <= ") + Ctx::number(lastOldId, QStringLiteral("IGST_ID")));
        });
        return;
    }

    // Goes out only when the schema is published, and is guarded, so a failed announcement does
    // not stop the rooms from being sent.
    if (isPublished("DataresyncStartSchema_O")) {
        ActionValue start = Ctx::newRecord(QStringLiteral("Qor_Out_Action_DataresyncStart"));
        Ctx::setAttr(start, QStringLiteral("Date"), Variant(GetXmlDate()));
        Ctx::setAttr(start, QStringLiteral("Time"), Variant(GetXmlTime()));
        Ctx::setAttr(start, kRequestType, Variant(f));
        guarded([&] { m_ctx.passToQor(start); });
    }
    // Message requests are given straight to the handler and do not pass through send(). Without a
    // handler they are skipped.
    const SvrHandlerTable::Handler *messageHandler
        = m_ctx.server().deviceHandlers().find(QStringLiteral("Qor_In_Action_GuestMessRequest"));
    for (qsizetype i = 0; i < n && completed; ++i) {
        if (Present(lists.guestIn[i])) {
            // Only the number assignment is guarded. If it fails the guest in is still sent,
            // whereas an error raised by send() leaves the walk and so skips the purge.
            guarded([&] {
                if (cmdVn > 0)
                    m_numbers.FillDidAssignments(lists.guestIn[i], m_slot);
            });
            send(lists.guestIn[i]);
        }
        if (Present(lists.messages[i]) && messageHandler)
            guarded([&] { (*messageHandler)(lists.messages[i]); });
        if (Present(lists.equipment[i]))
            send(lists.equipment[i]);
        if (Present(lists.guestOut[i])) {
            guarded([&] {
                if (cmdVn > 0)
                    m_numbers.FillDidAssignments(lists.guestOut[i], m_slot);
            });
            send(lists.guestOut[i]);
        }
        yield();
        // Checked after the events have run and once per entry, so a room that has been started is
        // finished before the walk stops.
        completed = !linkGone();
    }
    // Returning here skips the purge, which would otherwise delete the old rows of rooms that were
    // not renewed, and also the end record, which would announce a complete run.
    if (!completed) {
        m_ctx.monitor(MonMessLvl2, QStringLiteral("DataResync ended early: the link went down, ") + QString::number(n)
                                       + QStringLiteral(" rooms not all sent"));
        return;
    }
    if (cmdVn > 0) {
        ActionValue numbers = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestdataChange"));
        if (guestIn) {
            Ctx::setAttr(numbers, kRequestType, Variant(qint32(3)));
            Ctx::setAttr(numbers, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
            for (;;) {
                // Reset on every round: if the call raises, filled stays false and the loop ends,
                // where a value left over from the last round would send the same record again
                // without end.
                bool filled = false;
                guarded([&] { filled = m_numbers.FillDidAssignments(numbers, m_slot); });
                if (!filled)
                    break;
                send(numbers);
            }
        }
        if (unassigned) {
            // The record of the guest in part is turned into a guest out. Type and swap flag are
            // set again because that part may not have run.
            Ctx::setAttr(numbers, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_GuestOut")));
            Ctx::setAttr(numbers, kRequestType, Variant(qint32(3)));
            Ctx::setAttr(numbers, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
            bool filled = false;
            guarded([&] { filled = m_numbers.FillDidAssignments(numbers, m_slot); });
            if (filled)
                send(numbers);
        }
    }
    // lastOldId has a value only in a hard run. The guard lets the end record go out even when the
    // delete fails.
    if (HasValue(lastOldId))
        guarded([&] {
            m_ctx.exec(QStringLiteral("DELETE FROM IGST WHERE IGST_ICFG_ID = ") + QString::number(m_ctx.qorNum())
                       + QStringLiteral(" AND IGST_ID <= ") + Ctx::number(lastOldId, QStringLiteral("IGST_ID")));
        });
    // The link is asked again because sending the number assignments let events run since the last
    // check.
    if (isPublished("DataresyncEndSchema_O") && !linkGone()) {
        ActionValue end = Ctx::newRecord(QStringLiteral("Qor_Out_Action_DataresyncEnd"));
        Ctx::setAttr(end, QStringLiteral("Date"), Variant(GetXmlDate()));
        Ctx::setAttr(end, QStringLiteral("Time"), Variant(GetXmlTime()));
        Ctx::setAttr(end, kRequestType, Variant(f));
        guarded([&] { m_ctx.passToQor(end); });
    }
}

} // namespace qor
