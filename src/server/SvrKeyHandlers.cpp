// The key handlers of the interface server.
#include "server/SvrKeyHandlers.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrKeyCoders.h"
#include "server/SvrTrack2.h"
#include "server/WsEntry.h"

#include <tuple>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// An error of a key handler with the action text it names.
class KeyError : public RaisedError
{
public:
    // The source text passed to the base class stays empty, because the handler that catches the
    // error puts its own name in when it reports it. What this class adds is the action text, for
    // instance the "Cannot process" sentence.
    KeyError(qint32 number, const QString &description, QString action)
        : RaisedError(number, QString(), description), m_action(std::move(action))
    {
    }
    // Handed to m_context.error in the KeyError catch blocks, in the place where the plain
    // RaisedError blocks pass the routing text or nothing.
    const QString &action() const { return m_action; }

private:
    QString m_action;
};

} // namespace

// Builds a track of fixed layout: the last character of the hotel id, the room in 7 places and the
// guest number in 8, both filled with zeros on the left. Hotel "12", room "101" and guest "4711"
// give "2", "0000101" and "00004711", so "2000010100004711". Longer values keep their right end:
// room "12345678" goes in as "2345678". With an empty hotel id the text is one character shorter.
QString SvrKeyHandlers::StandardTrack2(const QString &hotelId, const QString &room, const QString &guestNum)
{
    const QString zero = QStringLiteral("0");
    return hotelId.right(1) + AlignRight(room.trimmed().right(7), zero, 7, true)
           + AlignRight(guestNum.trimmed().right(8), zero, 8, true);
}

// Raises instead of returning a flag, so a handler must call it inside its try block. There the
// error becomes a report and an "UR" status, unless the record already has a status. A switch
// value of 0 refuses the action, any other number lets it pass.
void SvrKeyHandlers::checkSwitch(const QString &action) const
{
    if (Ctx::switchNumber(m_context.config().mvCmdKey) == 0)
        throw RaisedError(DataBase_InvValue, QString(), action + QStringLiteral(" not supported (ICFG_CMD_KEY=\"0\")"));
}

// True means the caller has to stop and return false: the record then already carries "DN" as its
// AnswerStat, so the "UR" fallback at the end of the handlers is not needed. The routing text may
// be empty, in which case nothing is written to the monitor.
bool SvrKeyHandlers::routingRefuses(ActionValue &rec, QString &text) const
{
    if (!m_context.routedNoProcess(rec, text))
        return false;
    if (!text.isEmpty())
        m_context.monitor(MonMessLvl2, text);
    Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("DN")));
    return true;
}

// Turns the room text of one attribute into the destination type and id that the card queries use
// as keys. The roomNumber pointer may be null when the caller needs just the destination. The
// attribute name lets KeydataChange_O resolve RoomOldNum in the same way.
void SvrKeyHandlers::room(ActionValue &rec, Variant &destType, Variant &destId, QString *roomNumber,
                          const QString &attr) const
{
    Variant roomText = Ctx::attr(rec, attr);
    // A "|" as second character marks a text that already has the destination written into it:
    // "1|204" does, "204" has "0" there and does not. The test comes before SetRoomQuery, which is
    // handed the same variable.
    const bool written = roomText.toString().mid(1, 1) == QLatin1String("|");
    m_context.lookups().SetRoomQuery(destType, destId, 2, roomText, true, false);
    // For a plain room number the type, id and room number are taken from the row the room query
    // stands on. They have to be read here, before another query replaces that row. For a written
    // destination the values left by SetRoomQuery stand as they are.
    if (!written) {
        destType = m_context.field(QStringLiteral("DEST_TYPE"));
        destId = m_context.field(QStringLiteral("DEST_ID"));
        if (roomNumber)
            *roomNumber = m_context.field(QStringLiteral("ROOMNUM")).toString();
    } else if (roomNumber) {
        *roomNumber = roomText.toString();
    }
}

// Looks up a key coder when the published schema has that attribute and the record brings none. In
// the other cases there is nothing to look up and the answer is true. A false from GetIDMP becomes
// the handler's own result, and a workstation without a mapping raises, which the handler must
// catch before it commits.
bool SvrKeyHandlers::encoder(ActionValue &rec, const QString &schema) const
{
    if (SchemaHasAttr(m_context.published(), schema, QStringLiteral("KeyCoder")) && !Ctx::has(rec, QStringLiteral("KeyCoder")))
        return m_context.lookups().GetIDMP(rec);
    return true;
}

// Tells how the room is shared by counting guests with active, confirmed cards: "N" for none, "O"
// when the one guest found is the guest asked about, "Y" otherwise. If guest 4711 holds the one
// entry, asking for 4711 gives "O" and asking for 4712 gives "Y". The rows pointer may be null.
// The query runs on the common transport, so fields of an earlier query must be read before the
// call.
QString SvrKeyHandlers::shareFlag(const Variant &destType, const Variant &destId, const Variant &guestNum,
                                  qint32 *rows) const
{
    CommMainClass &comm = *m_context.transport();
    Variant params = AddSqlParam(QStringLiteral("DestType"), destType, 3);
    params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
    qint32 count = 0;
    QString first;
    // DISTINCT over the active flag and YRES_ID makes a row stand for a guest and not for a card,
    // because the flag is fixed to 1. Two cards of guest 4711 therefore count as one row.
    if (comm.Query(QStringLiteral("SELECT DISTINCT ICRD_ACTIVE, YRES_ID FROM Y6_QOR_CARD WHERE ICFG_ID = ")
                       + QString::number(m_context.qorNum())
                       + QStringLiteral(" AND DEST_TYPE = :DestType AND DEST_ID = :DestId AND ICRD_ACTIVE = 1 AND "
                                        "ICRD_ANSWERSTAT = 'OK'"),
                   0, 0, params)
        && HasValue(comm.ReadField(Variant(QStringLiteral("ICRD_ACTIVE"))))) {
        // The first number has to be taken before NextRec moves on. It is compared just when the
        // count ends at 1, so the numbers of later rows are not needed.
        first = comm.ReadField(Variant(QStringLiteral("YRES_ID"))).toString().trimmed();
        count = 1;
        while (comm.NextRec(0))
            ++count;
    }
    if (rows)
        *rows = count;
    if (count == 0)
        return QStringLiteral("N");
    return count == 1 && first == guestNum.toString().trimmed() ? QStringLiteral("O") : QStringLiteral("Y");
}

// Finds the workstation for an answer in two steps: the queue index remembered with the request,
// if there is one, else the entry of the workstation list whose WSNum matches the answer. If both
// fail, the answer is reported as an error and not sent.
void SvrKeyHandlers::replyToAsker(ActionValue &answer, const Variant &index) const
{
    ParseSvrClass &server = m_context.server();
    if (HasNumber(index)) {
        server.SendReplyToMsq(answer, index, Variant(), true);
        return;
    }
    const QString ws = Ctx::attr(answer, QStringLiteral("WSNum")).toString();
    const QList<WsEntry> &list = server.wsList();
    // The search starts at 1, so entry 0 is not a candidate. Upper and lower case are treated
    // alike, and an empty WSNum matches no entry, even one whose own number is empty. The position
    // in the list is itself the index the reply is sent with.
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (!ws.isEmpty() && list.at(i).WSNum.toString().compare(ws, Qt::CaseInsensitive) == 0) {
            server.SendReplyToMsq(answer, Variant(qint32(i)), Variant(), true);
            return;
        }
    }
    // Key data name a guest and a room: they go to the asker or to nobody.
    m_context.error(Parse_ItemNotFound, QStringLiteral("SendReplyToMsq"),
                    QStringLiteral("No workstation known for the answer \"%1\" (WSNum=\"%2\"): key answers are not sent to "
                                   "all workstations")
                        .arg(GetActionName(answer), ws));
}

// Prepares a key request for the lock system: it settles the key type, resolves the room, adds
// tracks and guest data, stores the card and finds the key coder. True lets the request go on.
// False means it stops here. A raised error leaves through the catch blocks, before the commit, so
// that the record ends with an AnswerStat.
bool SvrKeyHandlers::KeyRequest_O(ActionValue &rec)
{
    const QString cannot = QStringLiteral("Cannot process \"KeyRequest\".");
    QString routeText;
    try {
        SvrHandlerTransaction transaction(m_context);
        transaction.raiseIfRefused();
        checkSwitch(QStringLiteral("KeyRequest"));
        if (routingRefuses(rec, routeText))
            return false;
        XmlDocClass &toDevices = m_context.towardsDevices();
        const QString lockSchema = QStringLiteral("KeyRequestSchema_O");
        // A KeyType of "O" is the one kind of key that may come without a guest, so the guest
        // checks are skipped for it. The other types must name a guest.
        if (Ctx::attr(rec, QStringLiteral("KeyType")).toString() != QLatin1String("O")) {
            // Text that is not a number is blanked first, so that the GuestNum test below and the
            // later lookups by number do not work with it.
            for (const char *name : {"GuestNum", "DefRef0"})
                if (!HasNumber(Ctx::attr(rec, QString::fromLatin1(name))))
                    Ctx::setAttr(rec, QString::fromLatin1(name), Variant(QString()));
            if (!Ctx::has(rec, QStringLiteral("GuestNum")))
                throw KeyError(Parse_InvAttrValue, QStringLiteral("\"KeyRequest\" without \"GuestNum\" are not allowed"),
                               cannot);
        }
        // The type is chosen here when the request has none or the lock system's schema does not
        // know the attribute. Even an "O" is replaced then, provided a guest is named; without one
        // it is refused as not supported. A schema with KeyCount gets "N", one without it "D".
        // Later steps compare KeyType with these letters, so it must be settled before them.
        if (!SchemaHasAttr(toDevices, lockSchema, QStringLiteral("KeyType")) || !Ctx::has(rec, QStringLiteral("KeyType"))) {
            if (!Ctx::has(rec, QStringLiteral("GuestNum")))
                throw KeyError(Parse_NotSupported,
                               QStringLiteral("OneShotKey are not supported by ") + m_context.config().mvIcfgLongdesc.toString(),
                               cannot);
            Ctx::setAttr(rec, QStringLiteral("KeyType"),
                         Variant(SchemaHasAttr(toDevices, lockSchema, QStringLiteral("KeyCount")) ? QStringLiteral("N")
                                                                                                 : QStringLiteral("D")));
        }
        Variant destType, destId;
        QString roomNumber;
        room(rec, destType, destId, &roomNumber);
        SvrKeyCoders::GetIDLR(m_context.server().lookupContext(), rec);

        const QString schema = QStringLiteral("KeyRequestSchema_O");
        XmlDocClass &published = m_context.published();
        const bool wantTrack1 = SchemaHasAttr(published, schema, QStringLiteral("Track1"));
        const bool wantTrack2 = SchemaHasAttr(published, schema, QStringLiteral("Track2"));
        const bool wantTrack3 = SchemaHasAttr(published, schema, QStringLiteral("Track3"));
        const bool wantName = SchemaHasAttr(published, schema, QStringLiteral("GuestFormattedname"));
        const bool wantRefs = SchemaHasAttr(published, schema, QStringLiteral("DefRef[1-6]"));
        CommMainClass &comm = *m_context.transport();
        // The reservation is queried just when the published schema asks for something it can
        // supply. Keys of type "O" skip it, since they need no guest.
        if (Ctx::attr(rec, QStringLiteral("KeyType")).toString() != QLatin1String("O")
            && (wantTrack1 || wantTrack2 || wantTrack3 || wantName || wantRefs)) {
            // The lookup works on copies, so that destType and destId still name the room of the
            // request when the cards are counted and stored further down.
            Variant type = destType, id = destId;
            if (m_context.lookups().SetFoResQuery(rec, type, id, 2, false, 1 | 4)) {
                // A request that names its DefRef0 takes the data from the row the lookup stands
                // on. Without it, the search for the primary guest below picks the row. GetDefRef,
                // the formatted name and the tracks read from the row the cursor is left on, so
                // the row must be settled first.
                if (Ctx::has(rec, QStringLiteral("DefRef0"))) {
                    m_context.server().defRefs().GetDefRef(rec, comm, 0, Variant(qint32(1)), m_context.server());
                } else {
                    // The primary guest's row; when no row is one, the first.
                    // Only a whole 1 is one, as the views' "= 1" has it: a
                    // stored 1.4 sorts first but names no primary guest.
                    bool primary = !comm.FieldExist(Variant(QStringLiteral("PRIMARY_GUEST")));
                    // The current row is tested before moving on, so the first row takes part and
                    // the cursor stays on the row that matched. If the view has no PRIMARY_GUEST
                    // column, the loop does not run and the current row is used.
                    while (!primary) {
                        primary = WholeToInteger<qint32>(comm.ReadField(Variant(QStringLiteral("PRIMARY_GUEST")))) == 1;
                        if (!primary && !comm.NextRec(0))
                            break;
                    }
                    // After a search without a match the cursor has run to the end of the result.
                    // Without this step the reads below would not take the first row.
                    if (!primary && m_context.dbs())
                        m_context.dbs()->FirstRec(0);
                    m_context.server().defRefs().GetDefRef(rec, comm, 0, Variant(), m_context.server());
                }
                if (wantName)
                    m_context.server().defRefs().GetGuestFormattedname(rec, comm, 0, m_context.server());
                if (wantTrack2)
                    SvrTrack2::SetTrack2(m_context.server().lookupContext(), rec, false);
                for (const char *track : {"Track1", "Track3"}) {
                    if (!(QLatin1String(track) == QLatin1String("Track1") ? wantTrack1 : wantTrack3))
                        continue;
                    // A column made for this action, such as KeyRequest_Track1, wins over the
                    // general Track1. If the view has neither, the attribute keeps what the
                    // request brought.
                    const QString own = QStringLiteral("KeyRequest_") + QString::fromLatin1(track);
                    if (comm.FieldExist(Variant(own)))
                        Ctx::setAttr(rec, QString::fromLatin1(track), comm.ReadField(Variant(own)));
                    else if (comm.FieldExist(Variant(QString::fromLatin1(track))))
                        Ctx::setAttr(rec, QString::fromLatin1(track), comm.ReadField(Variant(QString::fromLatin1(track))));
                }
            } else {
                const QString view = QStringLiteral("Y6_QOR_RES_") + QString::number(m_context.qorNum());
                m_context.monitor(MonMessLvl2, QStringLiteral("Guest not found in ") + view
                                               + QStringLiteral(" (setting of Track2/DefRef1...63/GuestFormattedname may "
                                                                "not be possible)"));
                // A missing reservation is fatal just for Track2. With miTr2Mode 1 and a guest
                // number the track can still be computed from hotel, room and guest; otherwise the
                // request ends in an error. The remaining data are left out after the message
                // above.
                if (wantTrack2) {
                    if (Ctx::has(rec, QStringLiteral("GuestNum")) && m_context.config().miTr2Mode == 1)
                        Ctx::setAttr(rec, QStringLiteral("Track2"),
                                     Variant(StandardTrack2(m_context.config().mvHotelId.toString(), roomNumber,
                                                            Ctx::attr(rec, QStringLiteral("GuestNum")).toString())));
                    else
                        throw KeyError(DataBase_NotFound, QStringLiteral("Guest/Track2 data not found in ") + view, cannot);
                }
            }
        }
        // With miTr2Mode above 0 the cards are stored, and the key type can be checked against the
        // keys already out for the room. The count is taken before InsertIcrd, so the new card has
        // no part in it.
        if (m_context.config().miTr2Mode > 0) {
            const Variant guest = Ctx::attr(rec, QStringLiteral("GuestNum"));
            qint32 rows = 0;
            QString share = shareFlag(destType, destId, guest, &rows);
            const QString keyType = Ctx::attr(rec, QStringLiteral("KeyType")).toString();
            // The request says "N" for sharing, yet the room's active keys do not belong to this
            // guest alone. A "D" is kept if the guest has an active key of type "N" of their own.
            // Otherwise there is no such key to go with it and the type becomes "N". The test
            // needs the share flag as the request brought it, so it must stay ahead of the line
            // that overwrites it.
            if (rows > 0 && share == QLatin1String("Y") && Ctx::attr(rec, QStringLiteral("GuestShareflag")).toString() == QLatin1String("N")
                && keyType == QLatin1String("D")) {
                Variant params = AddSqlParam(QStringLiteral("DestType"), destType, 3);
                params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
                params = AddSqlParam(QStringLiteral("GuestNum"), guest, 3, params);
                const bool own = comm.Query(QStringLiteral("SELECT YRES_ID FROM Y6_QOR_CARD WHERE ICFG_ID = ")
                                                + QString::number(m_context.qorNum())
                                                + QStringLiteral(" AND DEST_TYPE = :DestType AND DEST_ID = :DestId AND "
                                                                 "ICRD_ACTIVE = 1 AND ICRD_ANSWERSTAT = 'OK' AND "
                                                                 "ICRD_KEYTYPE = 'N' AND YRES_ID = :GuestNum"),
                                            0, 0, params)
                                 && HasValue(comm.ReadField(Variant(QStringLiteral("YRES_ID"))));
                // Example: guest 4711 holds the active key of the room and 4712 asks for "D" with
                // share flag "N". The count is 1, the share result is "Y", the query finds no "N"
                // key of 4712, and the request goes on as "N".
                if (!own) {
                    m_context.monitor(MonMessLvl3, QStringLiteral("Active Key with KeyType=\"N\" not found for this Guest, "
                                                              "changing KeyType=\"D\"-->\"N\""));
                    Ctx::setAttr(rec, QStringLiteral("KeyType"), Variant(QStringLiteral("N")));
                }
            } else if (rows == 0 && keyType == QLatin1String("D")) {
                m_context.monitor(MonMessLvl3, QStringLiteral("No active Key for RoomNum=\"")
                                               + Ctx::attr(rec, QStringLiteral("RoomNum")).toString()
                                               + QStringLiteral("\" found, changing KeyType=\"D\"-->\"N\""));
                Ctx::setAttr(rec, QStringLiteral("KeyType"), Variant(QStringLiteral("N")));
            }
            // From here on the record carries the counted flag in place of the one from the
            // request.
            Ctx::setAttr(rec, QStringLiteral("GuestShareflag"), Variant(share));
            // A lock system whose schema has no DefRef0, GuestNum or GuestShareflag cannot tell
            // guests apart, just rooms. While another guest's key is active, an "N" is turned into
            // "D" for it. This can take back the change made above: the "D" of guest 4712 became
            // "N" and now becomes "D" again. With share flag "O" the "N" stays.
            if (!SchemaHasAttr(toDevices, lockSchema, QStringLiteral("DefRef0"))
                && !SchemaHasAttr(toDevices, lockSchema, QStringLiteral("GuestNum"))
                && !SchemaHasAttr(toDevices, lockSchema, QStringLiteral("GuestShareflag")) && share == QLatin1String("Y")
                && Ctx::attr(rec, QStringLiteral("KeyType")).toString() == QLatin1String("N")) {
                m_context.monitor(MonMessLvl3, QStringLiteral("RoomBased VendorSystem with GuestshareFlag<>\"N\", changing "
                                                          "KeyType=\"N\"-->\"D\""));
                Ctx::setAttr(rec, QStringLiteral("KeyType"), Variant(QStringLiteral("D")));
            }
            // Comes after the last change of KeyType, so the card is stored with the type the lock
            // system gets. The status handed over is "SV", while the card queries here ask for
            // 'OK'; KeyAnswer_I later passes on the status from the lock system.
            m_cards.InsertIcrd(rec, destType, destId, 1, QStringLiteral("SV"));
        }
        // Runs ahead of the commit on purpose: a workstation without a key coder raises here, and
        // the stored card is then not committed for a request that cannot leave.
        const bool goesOn = encoder(rec, schema);
        // The cards are stored before the request leaves.
        if (!transaction.commit())
            throw RaisedError(DataBase_InvValue, QString(), QStringLiteral("The key cards were not stored"));
        // KeyError must be caught ahead of its base class. With the order reversed the RaisedError
        // block would take both and the action text would be lost.
        return goesOn;
    } catch (const KeyError &error) {
        m_context.error(error.number(), QStringLiteral("KeyRequest_O"), error.description(), error.action());
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("KeyRequest_O"), error.description(), routeText);
    }
    // A status set earlier is kept; "UR" fills in just when there is none.
    if (!Ctx::has(rec, QStringLiteral("AnswerStat")))
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    return false;
}

// Fills the guest names for a DefRef0 that lists several profiles, one name for each profile
// found, in the order of the list. With profiles "17|18" both found, GuestName gets the two last
// names joined by "|". For a single profile, or a schema without name attributes, the record is
// left alone.
void SvrKeyHandlers::profileNames(ActionValue &rec, const QString &schema) const
{
    const QString profiles = Ctx::attr(rec, QStringLiteral("DefRef0")).toString();
    XmlDocClass &published = m_context.published();
    if (GetListCount(profiles, QStringLiteral("|")) <= 1
        || !(SchemaHasAttr(published, schema, QStringLiteral("GuestName"))
             || SchemaHasAttr(published, schema, QStringLiteral("GuestFirstname"))))
        return;
    CommMainClass &comm = *m_context.transport();
    for (qint32 i = 0; i < GetListCount(profiles, QStringLiteral("|")); ++i) {
        if (!comm.Query(QStringLiteral("SELECT GUEST_NAME, GUEST_FIRSTNAME FROM Y6_QOR_PROFILESEARCH WHERE GUEST_XCMS_ID = "
                                       ":Profile"),
                        0, 0, AddSqlParam(QStringLiteral("Profile"), Variant(GetListItem(profiles, i, QStringLiteral("|"))), 3))
            || !HasValue(comm.ReadField(Variant(QStringLiteral("GUEST_NAME")))))
            continue;
        if (i == 0) {
            Ctx::setAttr(rec, QStringLiteral("GuestName"), Variant(QString()));
            Ctx::setAttr(rec, QStringLiteral("GuestFirstname"), Variant(QString()));
        }
        for (const auto &[attr, column] : {std::pair{"GuestName", "GUEST_NAME"}, std::pair{"GuestFirstname", "GUEST_FIRSTNAME"}})
            Ctx::setAttr(rec, QString::fromLatin1(attr),
                         Variant(AddListItem(Ctx::attr(rec, QString::fromLatin1(attr)).toString(),
                                             comm.ReadField(Variant(QString::fromLatin1(column))).toString(),
                                             QStringLiteral("|"))));
    }
}

// Changes the keys of a room, or moves them from RoomOldNum to RoomNum. It reads the data of the
// active cards into the record, adds guest data, updates the stored cards and sets the share flags
// of the new and, for a move, the old room. True and false mean the same as in KeyRequest_O.
bool SvrKeyHandlers::KeydataChange_O(ActionValue &rec)
{
    const QString cannot = QStringLiteral("Cannot process \"KeydataChange\".");
    QString routeText;
    try {
        SvrHandlerTransaction transaction(m_context);
        transaction.raiseIfRefused();
        checkSwitch(QStringLiteral("KeydataChange"));
        if (routingRefuses(rec, routeText))
            return false;
        Variant destType, destId, oldType, oldId;
        room(rec, destType, destId, nullptr);
        const bool moved = Ctx::has(rec, QStringLiteral("RoomOldNum"));
        // The new room's values are already copied out of the query at this point, so the second
        // room query may replace it.
        if (moved)
            room(rec, oldType, oldId, nullptr, QStringLiteral("RoomOldNum"));
        SvrKeyCoders::GetIDLR(m_context.server().lookupContext(), rec);
        // Holds the option text as the request brought it, after GetIDLR rebuilt it. It is needed
        // twice later: to see whether options were given at all, and to store these and not the
        // ones collected from the cards.
        const QString given = Ctx::attr(rec, QStringLiteral("KeyOptions")).toString();
        const QString schema = QStringLiteral("KeydataChangeSchema_O");
        XmlDocClass &published = m_context.published();
        CommMainClass &comm = *m_context.transport();
        const bool wantTrack1 = SchemaHasAttr(published, schema, QStringLiteral("Track1"));
        const bool wantTrack3 = SchemaHasAttr(published, schema, QStringLiteral("Track3"));
        // Must be noted before the card data are read, because Track2 is filled from the cards
        // below and would then look as if the request had named it.
        const bool givenTrack2 = Ctx::has(rec, QStringLiteral("Track2"));
        if (SchemaHasAttr(published, schema, QStringLiteral("Track2"))
            || SchemaHasAttr(published, schema, QStringLiteral("GuestFormattedname"))) {
            QString columns = QStringLiteral("ICRD_ACTIVE, GUESTFORMATTEDNAME, XCMS_ID, ICRD_KEYOPTIONS, ICRD_TRACK2");
            if (wantTrack3)
                columns += QStringLiteral(", ICRD_TRACK3");
            if (wantTrack1)
                columns += QStringLiteral(", ICRD_TRACK1");
            // Repeated rows are dropped unless ICRD_TRACK3 is selected, when equal cards can come
            // back more than once. PRIMARY_GUEST is in the column list because a DISTINCT query
            // can in general sort just by columns it selects.
            QString sql = QStringLiteral("SELECT ") + (wantTrack3 ? QString() : QStringLiteral("DISTINCT ")) + columns
                          + QStringLiteral(", PRIMARY_GUEST FROM Y6_QOR_CARD WHERE ICFG_ID = ")
                          + QString::number(m_context.qorNum())
                          + QStringLiteral(" AND DEST_TYPE = :DestType AND DEST_ID = :DestId AND ICRD_ACTIVE = 1 AND "
                                           "ICRD_ANSWERSTAT = 'OK'");
            // In a move the active cards are still stored under the old room, so that is where
            // they are looked up.
            Variant params = AddSqlParam(QStringLiteral("DestType"), moved ? oldType : destType, 3);
            params = AddSqlParam(QStringLiteral("DestId"), moved ? oldId : destId, 3, params);
            // Guest, profile and track narrow the search when the request has them; without them
            // the active cards of the whole room are found. Names of columns and parameters come
            // from this fixed table, and the values are bound. KeyDelete_O builds its filter the
            // same way.
            for (const auto &[attr, column, code] : {std::tuple{"GuestNum", "YRES_ID", 3},
                                                     std::tuple{"DefRef0", "XCMS_ID", 3},
                                                     std::tuple{"Track2", "ICRD_TRACK2", 5}}) {
                const Variant value = Ctx::attr(rec, QString::fromLatin1(attr));
                if (HasValue(value)) {
                    sql += QStringLiteral(" AND %1 = :%2").arg(QString::fromLatin1(column), QString::fromLatin1(attr));
                    params = AddSqlParam(QString::fromLatin1(attr), value, code, params);
                }
            }
            // A query that succeeds may still have no row, so a filled ICRD_ACTIVE serves as proof
            // of one. Sorting by PRIMARY_GUEST downwards puts the primary guest's card in front,
            // and its data become the first items of the lists.
            if (!comm.Query(sql + QStringLiteral(" ORDER BY PRIMARY_GUEST DESC"), 0, 0, params)
                || !HasValue(comm.ReadField(Variant(QStringLiteral("ICRD_ACTIVE")))))
                throw KeyError(DataBase_NotFound, QStringLiteral("Track2 data not found in Y6_QOR_CARD"), cannot);
            const auto read = [&comm](const char *column) { return comm.ReadField(Variant(QString::fromLatin1(column))); };
            // The formatted name is taken from the card in any case. The other values are filled
            // in just where the request left them open.
            Ctx::setAttr(rec, QStringLiteral("GuestFormattedname"), read("GUESTFORMATTEDNAME"));
            if (!Ctx::has(rec, QStringLiteral("DefRef0")))
                Ctx::setAttr(rec, QStringLiteral("DefRef0"), read("XCMS_ID"));
            if (!givenTrack2)
                Ctx::setAttr(rec, QStringLiteral("Track2"), read("ICRD_TRACK2"));
            if (wantTrack1 && !Ctx::has(rec, QStringLiteral("Track1")))
                Ctx::setAttr(rec, QStringLiteral("Track1"), read("ICRD_TRACK1"));
            if (wantTrack3 && !Ctx::has(rec, QStringLiteral("Track3")))
                Ctx::setAttr(rec, QStringLiteral("Track3"), read("ICRD_TRACK3"));
            if (given.isEmpty())
                Ctx::setAttr(rec, QStringLiteral("KeyOptions"), read("ICRD_KEYOPTIONS"));
            // Further cards are added as "|" lists in row order, so the items at one position come
            // from the same card. KeyAnswer_I relies on this when it splits Track2 and DefRef0 by
            // position. A given Track2 already names the key, so no lists are built then.
            while (!givenTrack2 && comm.NextRec(0)) {
                const auto append = [&](const char *attr, const Variant &value) {
                    Ctx::setAttr(rec, QString::fromLatin1(attr),
                                 Variant(AddListItem(Ctx::attr(rec, QString::fromLatin1(attr)).toString(), value.toString(),
                                                     QStringLiteral("|"))));
                };
                append("GuestFormattedname", read("GUESTFORMATTEDNAME"));
                append("DefRef0", read("XCMS_ID"));
                append("Track2", read("ICRD_TRACK2"));
                if (wantTrack1)
                    append("Track1", read("ICRD_TRACK1"));
                if (wantTrack3)
                    append("Track3", read("ICRD_TRACK3"));
                // Options from the request are repeated for each further card, which keeps this
                // list in step with the others.
                append("KeyOptions", given.isEmpty() ? read("ICRD_KEYOPTIONS") : Variant(given));
            }
        }
        if (SchemaHasAttr(published, schema, QStringLiteral("DefRef[1-6]"))) {
            const QString profiles = Ctx::attr(rec, QStringLiteral("DefRef0")).toString();
            bool first = true;
            // The lookup and GetDefRef take the profile from the record, so DefRef0 is set to one
            // item of the list at a time. The lower bound of 1 gives an empty list one pass too,
            // in which the guest is looked for without a profile.
            for (qint32 i = 0; i < qMax(1, GetListCount(profiles, QStringLiteral("|"))); ++i) {
                Ctx::setAttr(rec, QStringLiteral("DefRef0"), Variant(GetListItem(profiles, i, QStringLiteral("|"))));
                Variant type = destType, id = destId;
                if (m_context.lookups().SetFoResQuery(rec, type, id, 2, false, 1 | 4)) {
                    // The names from the request are cleared at the first guest found and not
                    // before. If no guest is found, they stay.
                    if (first) {
                        Ctx::setAttr(rec, QStringLiteral("GuestName"), Variant(QString()));
                        Ctx::setAttr(rec, QStringLiteral("GuestFirstname"), Variant(QString()));
                        first = false;
                    }
                    m_context.server().defRefs().GetDefRef(rec, comm, 0, Variant(qint32(1)), m_context.server());
                    for (const auto &[attr, column] : {std::pair{"GuestName", "LASTNAME"}, std::pair{"GuestFirstname", "FIRSTNAME"}})
                        Ctx::setAttr(rec, QString::fromLatin1(attr),
                                     Variant(AddListItem(Ctx::attr(rec, QString::fromLatin1(attr)).toString(),
                                                         comm.ReadField(Variant(QString::fromLatin1(column))).toString(),
                                                         QStringLiteral("|"))));
                } else if (SchemaHasAttr(m_context.towardsDevices(), schema, QStringLiteral("DefRef"))) {
                    m_context.monitor(MonMessLvl2, QStringLiteral("Guest not found in Y6_QOR_RES_") + QString::number(m_context.qorNum())
                                                   + QStringLiteral(" (setting of DefRef1..63 may not be possible)"));
                }
            }
            // Puts the whole list back after the loop left the last item in the record. The card
            // update and the message need all profiles.
            Ctx::setAttr(rec, QStringLiteral("DefRef0"), Variant(profiles));
        } else {
            profileNames(rec, schema);
        }
        if (m_context.config().miTr2Mode > 0) {
            // KeyOptions may now be a list collected from several cards. For the update it is
            // swapped for the text the request gave, which may be empty, so that the joined list
            // is not written to the cards. The message gets the collected list back afterwards.
            const Variant collected = Ctx::attr(rec, QStringLiteral("KeyOptions"));
            Ctx::setAttr(rec, QStringLiteral("KeyOptions"), Variant(given));
            m_cards.UpdateIcrd(rec, destType, destId, 1, QStringLiteral("SV"), moved ? oldType : Variant(),
                               moved ? oldId : Variant(), givenTrack2);
            Ctx::setAttr(rec, QStringLiteral("KeyOptions"), collected);
        }
        Ctx::setAttr(rec, QStringLiteral("GuestShareflag"),
                     Variant(shareFlag(destType, destId, Ctx::attr(rec, QStringLiteral("GuestNum")), nullptr)));
        if (moved) {
            qint32 rows = 0;
            // No guest is passed, because the old room is judged by its count alone, and the
            // returned letter is ignored. No guest left gives "N", one "O", more than one "Y".
            shareFlag(oldType, oldId, Variant(), &rows);
            Ctx::setAttr(rec, QStringLiteral("GuestShareflagOld"),
                         Variant(rows == 0 ? QStringLiteral("N") : rows == 1 ? QStringLiteral("O") : QStringLiteral("Y")));
        }
        const bool goesOn = encoder(rec, schema);
        if (!transaction.commit())
            throw RaisedError(DataBase_InvValue, QString(), QStringLiteral("The key cards were not updated"));
        return goesOn;
    } catch (const KeyError &error) {
        m_context.error(error.number(), QStringLiteral("KeydataChange"), error.description(), error.action());
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("KeydataChange"), error.description(), routeText);
    }
    if (!Ctx::has(rec, QStringLiteral("AnswerStat")))
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    return false;
}

// Takes keys out of use. False is not always a failure here: with status "DE" the deletion is done
// as far as this side goes and the lock system needs no message. That happens when the card store
// has no active key, or when a room-based lock system must keep the room open for others.
bool SvrKeyHandlers::KeyDelete_O(ActionValue &rec)
{
    QString routeText;
    try {
        SvrHandlerTransaction transaction(m_context);
        transaction.raiseIfRefused();
        checkSwitch(QStringLiteral("KeyDelete"));
        if (routingRefuses(rec, routeText))
            return false;
        Variant destType, destId;
        room(rec, destType, destId, nullptr);
        const QString schema = QStringLiteral("KeyDeleteSchema_O");
        XmlDocClass &published = m_context.published();
        CommMainClass &comm = *m_context.transport();
        QString sql = QStringLiteral("SELECT DISTINCT ICRD_ACTIVE, GUESTFORMATTEDNAME, XCMS_ID, ICRD_TRACK2, PRIMARY_GUEST, "
                                     "ICRD_SUITEINFO FROM Y6_QOR_CARD WHERE ICFG_ID = ")
                      + QString::number(m_context.qorNum())
                      + QStringLiteral(" AND DEST_TYPE = :DestType AND DEST_ID = :DestId AND ICRD_ACTIVE = 1 AND "
                                       "ICRD_ANSWERSTAT = 'OK'");
        Variant params = AddSqlParam(QStringLiteral("DestType"), destType, 3);
        params = AddSqlParam(QStringLiteral("DestId"), destId, 3, params);
        // As in KeydataChange_O, this must be noted before Track2 is filled from the card, since
        // it decides on the loop and goes to UpdateIcrd.
        const bool givenTrack2 = Ctx::has(rec, QStringLiteral("Track2"));
        for (const auto &[attr, column, code] : {std::tuple{"GuestNum", "YRES_ID", 3}, std::tuple{"DefRef0", "XCMS_ID", 3},
                                                 std::tuple{"Track2", "ICRD_TRACK2", 5}}) {
            const Variant value = Ctx::attr(rec, QString::fromLatin1(attr));
            if (HasValue(value)) {
                sql += QStringLiteral(" AND %1 = :%2").arg(QString::fromLatin1(column), QString::fromLatin1(attr));
                params = AddSqlParam(QString::fromLatin1(attr), value, code, params);
            }
        }
        const bool found = comm.Query(sql + QStringLiteral(" ORDER BY PRIMARY_GUEST DESC"), 0, 0, params)
                           && HasValue(comm.ReadField(Variant(QStringLiteral("ICRD_ACTIVE"))));
        const bool storage = m_context.config().miTr2Mode > 0;
        if (found) {
            if (SchemaHasAttr(published, schema, QStringLiteral("SuiteInfo")) || SchemaHasAttr(published, schema, QStringLiteral("Track2"))
                || SchemaHasAttr(published, schema, QStringLiteral("DefRef0"))
                || SchemaHasAttr(published, schema, QStringLiteral("GuestFormattedname"))) {
                // Values the request brought are kept, apart from the formatted name, which comes
                // from the card.
                if (!Ctx::has(rec, QStringLiteral("SuiteInfo")))
                    Ctx::setAttr(rec, QStringLiteral("SuiteInfo"), comm.ReadField(Variant(QStringLiteral("ICRD_SUITEINFO"))));
                Ctx::setAttr(rec, QStringLiteral("GuestFormattedname"), comm.ReadField(Variant(QStringLiteral("GUESTFORMATTEDNAME"))));
                if (!Ctx::has(rec, QStringLiteral("DefRef0")))
                    Ctx::setAttr(rec, QStringLiteral("DefRef0"), comm.ReadField(Variant(QStringLiteral("XCMS_ID"))));
                if (!givenTrack2)
                    Ctx::setAttr(rec, QStringLiteral("Track2"), comm.ReadField(Variant(QStringLiteral("ICRD_TRACK2"))));
                // Joins the data of the remaining cards to lists, so that one message can name the
                // keys of several cards. A request with its own Track2 means that key and gets no
                // lists.
                while (!givenTrack2 && comm.NextRec(0)) {
                    for (const auto &[attr, column] : {std::pair{"GuestFormattedname", "GUESTFORMATTEDNAME"},
                                                       std::pair{"DefRef0", "XCMS_ID"}, std::pair{"Track2", "ICRD_TRACK2"}})
                        Ctx::setAttr(rec, QString::fromLatin1(attr),
                                     Variant(AddListItem(Ctx::attr(rec, QString::fromLatin1(attr)).toString(),
                                                         comm.ReadField(Variant(QString::fromLatin1(column))).toString(),
                                                         QStringLiteral("|"))));
                }
            }
        } else {
            m_context.monitor(MonMessLvl2, QStringLiteral("No active keys found in Y6_QOR_CARD"));
            // With stored cards, finding none proves there is nothing to delete, and the request
            // ends with "DE". Without storage it proves nothing: the deletion goes on, unless the
            // lock system's message needs a Track2 that can come from nowhere else.
            if (storage) {
                Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("DE")));
                return false;
            }
            if (SchemaHasAttr(published, schema, QStringLiteral("Track2")))
                throw KeyError(DataBase_NotFound, QStringLiteral("Track2 data not found in Y6_QOR_CARD"),
                               QStringLiteral("Cannot process \"KeyDelete\". To resolve this problem activate the ICRD "
                                              "storing via IDRV_TR2_NUM"));
        }
        profileNames(rec, schema);
        QString share = Ctx::attr(rec, QStringLiteral("GuestShareflag")).toString();
        // The share flag is counted anew after the update, so it describes the keys that remain.
        // If two guests had keys and one guest's are deleted, one row is left and the flag is "O";
        // with none left it is "N". Without storage the flag of the request stands.
        if (storage) {
            m_cards.UpdateIcrd(rec, destType, destId, 0, QStringLiteral("DE"), Variant(), Variant(), givenTrack2);
            qint32 rows = 0;
            shareFlag(destType, destId, Ctx::attr(rec, QStringLiteral("GuestNum")), &rows);
            share = rows == 0 ? QStringLiteral("N") : rows == 1 ? QStringLiteral("O") : QStringLiteral("Y");
            Ctx::setAttr(rec, QStringLiteral("GuestShareflag"), Variant(share));
        }
        XmlDocClass &toDevices = m_context.towardsDevices();
        // A lock system that knows just rooms would drop the keys of the remaining guests too, so
        // it gets no message while the flag is not "N". The test for the schema number is needed
        // because a schema that does not exist has none of these attributes either and would look
        // room-based.
        if (!SchemaHasAttr(toDevices, schema, QStringLiteral("GuestNum")) && !SchemaHasAttr(toDevices, schema, QStringLiteral("DefRef0"))
            && !SchemaHasAttr(toDevices, schema, QStringLiteral("GuestShareflag")) && share != QLatin1String("N")
            && m_context.towardsDevices().GetSchemaNum(schema) >= 0) {
            transaction.commit();
            m_context.monitor(MonMessLvl3, QStringLiteral("Don't sent \"KeyDelete\" for RoomBased VendorSystem if "
                                                      "GuestshareFlag<>\"N\""));
            Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("DE")));
            return false;
        }
        const bool goesOn = encoder(rec, schema);
        if (!transaction.commit())
            throw RaisedError(DataBase_InvValue, QString(), QStringLiteral("The key cards were not updated"));
        // The commit has already run at this point, so the stored cards stay changed even though
        // the request goes no further.
        if (!goesOn)
            Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
        return goesOn;
    } catch (const KeyError &error) {
        m_context.error(error.number(), QStringLiteral("KeyDelete_O"), error.description(), error.action());
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("KeyDelete_O"), error.description(), routeText);
    }
    if (!Ctx::has(rec, QStringLiteral("AnswerStat")))
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    return false;
}

// Needs no transaction and no room, since a read stores nothing: it checks the switch and finds
// the key coder. If there is no coder the record is answered with "UR" and not sent.
bool SvrKeyHandlers::KeyRead_O(ActionValue &rec)
{
    try {
        checkSwitch(QStringLiteral("KeyRead"));
        if (encoder(rec, QStringLiteral("KeyReadSchema_O")))
            return true;
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
        return false;
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("KeyRead_O"), error.description());
    }
    if (!Ctx::has(rec, QStringLiteral("AnswerStat")))
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    return false;
}

// Takes the lock system's answer back to the workstation that asked. It finds the request the
// answer belongs to, fills in what the answer lacks, brings the stored cards up to date and sends
// the reply. Failures on the way are reported but do not stop the reply, and the result is true in
// any case.
bool SvrKeyHandlers::KeyAnswer_I(ActionValue &rec)
{
    // An answer without a status counts as a success. The default is set ahead of the copy below,
    // so the copy has it as well.
    if (!Ctx::has(rec, QStringLiteral("AnswerStat")))
        Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")));
    ActionValue answer = Ctx::globalCopy(rec, ActionInPrefix + QStringLiteral("KeyAnswer"));
    bool found = false;
    // Searches the remembered outgoing requests with a name starting with "Key", by key coder and
    // workstation. If none fits, found is false, the request stays empty and the cards are not
    // touched.
    const RoutingRef ref = m_context.server().routingRefs().GetLastQorOut(
        QStringLiteral("Key*"), rec.isRecord() ? GetRecSchemaName(rec.record()) : QString(),
        Ctx::attr(answer, QStringLiteral("KeyCoder")), Variant(), Ctx::attr(answer, QStringLiteral("WSNum")),
        m_context.fromDevices(), m_context.server(), found);
    ActionValue request = found ? ref.ActionRec : ActionValue();
    if (found)
        for (const char *name : {"RoomNum", "WSNum"})
            if (!Ctx::has(answer, QString::fromLatin1(name)))
                Ctx::setAttr(answer, QString::fromLatin1(name), Ctx::attr(request, QString::fromLatin1(name)));
    const QString requested = found ? GetActionName(request) : QString();
    // Just these two requests leave cards waiting for an answer; KeyDelete_O has already updated
    // its cards before sending.
    if ((requested == QLatin1String("KeydataChange") || requested == QLatin1String("KeyRequest"))
        && m_context.config().miTr2Mode > 0 && m_context.transport()) {
        // The answer reaches its workstation whatever the store of the
        // cards makes of it: a room that is not found is reported, the
        // answer keeps the lock system's own status.
        try {
            SvrHandlerTransaction transaction(m_context);
            transaction.raiseIfRefused();
            // The cards are updated from a copy of the request, because that holds guest, profile
            // and key type. Tracks reported by the lock system replace the requested ones.
            ActionValue stored = Ctx::globalCopy(request, Ctx::attr(request, QStringLiteral("ActionName")).toString());
            for (const char *name : {"Track1", "Track2", "Track3"})
                if (Ctx::has(answer, QString::fromLatin1(name)))
                    Ctx::setAttr(stored, QString::fromLatin1(name), Ctx::attr(answer, QString::fromLatin1(name)));
            Variant destType, destId;
            Variant roomText = Ctx::attr(answer, QStringLiteral("RoomNum"));
            m_context.lookups().SetRoomQuery(destType, destId, 1, roomText, true, true);
            destType = m_context.field(QStringLiteral("DEST_TYPE"));
            destId = m_context.field(QStringLiteral("DEST_ID"));
            // A key of type "O" is passed on with active flag 0 even when its status is "OK", so
            // it is not handed over as an active card.
            const bool oneShot = Ctx::attr(stored, QStringLiteral("KeyType")).toString() == QLatin1String("O");
            const QString stats = Ctx::attr(answer, QStringLiteral("AnswerStat")).toString();
            const QStringList items = stats.split(u'|');
            // A change of several keys may be answered with one status for each. "OK|UR" differs
            // and is stored key by key. "OK|OK" has 2 items equal to the first, the same as its
            // size, so one update with "OK" does for all.
            const bool perKey = requested == QLatin1String("KeydataChange") && items.size() > 1
                                && items.count(items.first()) != items.size();
            if (perKey) {
                const QString tracks = Ctx::attr(stored, QStringLiteral("Track2")).toString();
                const QString profiles = Ctx::attr(stored, QStringLiteral("DefRef0")).toString();
                for (qsizetype i = 0; i < items.size(); ++i) {
                    ActionValue one = stored;
                    // When a list has no item at this position, its last item is used. With
                    // profiles "17|18" and a third status, position 2 is empty and "18" is taken.
                    const auto item = [](const QString &list, qsizetype at) {
                        const QString value = GetListItem(list, qint32(at), QStringLiteral("|"));
                        return value.isEmpty() ? GetListItem(list, GetListCount(list, QStringLiteral("|")) - 1,
                                                             QStringLiteral("|"))
                                               : value;
                    };
                    // Track and profile of this position pick out the card, and the status at the
                    // same position decides whether it is handed over as active.
                    Ctx::setAttr(one, QStringLiteral("Track2"), Variant(item(tracks, i)));
                    Ctx::setAttr(one, QStringLiteral("DefRef0"), Variant(item(profiles, i)));
                    m_cards.UpdateIcrd(one, destType, destId, items.at(i) == QLatin1String("OK") && !oneShot ? 1 : 0,
                                       items.at(i), Variant(), Variant(), true);
                }
            } else {
                // The workstation gets one status instead of a list here, so "OK|OK" reaches it as
                // "OK". In the other branch the answer keeps its full list.
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(items.first()));
                m_cards.UpdateIcrd(stored, destType, destId, items.first() == QLatin1String("OK") && !oneShot ? 1 : 0,
                                   items.first(), Variant(), Variant(), false);
            }
            if (!transaction.commit())
                throw RaisedError(DataBase_InvValue, QString(), QStringLiteral("The key cards were not updated"));
        } catch (const RaisedError &error) {
            m_context.error(error.number(), QStringLiteral("KeyAnswer_I/") + error.source(), error.description(),
                            QStringLiteral("The key answer is sent to the workstation without its key cards stored"));
        }
    }
    const Variant index = found ? ref.MsqIdx : Variant();
    // The mapping from key coder to workstation is the last resort, tried when neither a queue
    // index nor a WSNum is known. If it raises, replyToAsker still runs and reports that there is
    // no workstation.
    if (!HasNumber(index) && Ctx::has(answer, QStringLiteral("KeyCoder")) && !Ctx::has(answer, QStringLiteral("WSNum"))) {
        try {
            m_context.lookups().GetIDMP(answer);
        } catch (const RaisedError &error) {
            m_context.error(error.number(), QStringLiteral("KeyAnswer_I/") + error.source(), error.description());
        }
    }
    replyToAsker(answer, index);
    return true;
}

// Completes the answer to a key reading with the guest the card belongs to. The track leads to the
// stored card, and the card to the reservation. The status tells how far this got: "DE" for no
// active card, "NG" for a card without a guest, "UR" for an error. The reply is attempted in each
// case.
bool SvrKeyHandlers::KeyRead_I(ActionValue &rec)
{
    ActionValue answer = Ctx::globalCopy(rec, ActionInPrefix + QStringLiteral("KeyRead"));
    bool found = false;
    const RoutingRef ref = m_context.server().routingRefs().GetLastQorOut(
        QStringLiteral("KeyRead*"), rec.isRecord() ? GetRecSchemaName(rec.record()) : QString(),
        Ctx::attr(answer, QStringLiteral("KeyCoder")), Variant(), Variant(), m_context.fromDevices(), m_context.server(),
        found);
    const ActionValue request = found ? ref.ActionRec : ActionValue();
    CommMainClass *comm = m_context.transport();
    const Variant track2 = Ctx::attr(answer, QStringLiteral("Track2"));
    try {
        // The lookup is made for a successful reading with a track, for a known request whose
        // RequestType is exactly 2. Other answers go on as the lock system sent them. The
        // transport may be null, so it is tested first.
        if (comm && HasValue(track2) && Ctx::attr(answer, QStringLiteral("AnswerStat")).toString() == QLatin1String("OK")
            && found && Ctx::flags(request, QStringLiteral("RequestType")) == 2) {
            const QString n = QString::number(m_context.qorNum());
            // The card's track comes from the lock system: it is bound, never
            // pasted into the statement.
            const bool card = comm->Query(QStringLiteral("SELECT * FROM Y6_QOR_CARD WHERE ICFG_ID = ") + n
                                              + QStringLiteral(" AND ICRD_TRACK2 = :Track2 AND ICRD_ACTIVE = 1 AND "
                                                               "ICRD_ANSWERSTAT = 'OK' ORDER BY PRIMARY_GUEST DESC"),
                                          0, 0, AddSqlParam(QStringLiteral("Track2"), track2, 5))
                              && HasValue(comm->ReadField(Variant(QStringLiteral("YRES_ID"))));
            if (card) {
                // These values and the two attributes below must be read now, because the
                // reservation query replaces the card's row on the same transport.
                const Variant yres = comm->ReadField(Variant(QStringLiteral("YRES_ID")));
                const Variant xcms = comm->ReadField(Variant(QStringLiteral("XCMS_ID")));
                if (!Ctx::has(answer, QStringLiteral("KeyOptions")))
                    Ctx::setAttr(answer, QStringLiteral("KeyOptions"), comm->ReadField(Variant(QStringLiteral("ICRD_KEYOPTIONS"))));
                if (!Ctx::has(answer, QStringLiteral("SuiteInfo")))
                    Ctx::setAttr(answer, QStringLiteral("SuiteInfo"), comm->ReadField(Variant(QStringLiteral("ICRD_SUITEINFO"))));
                QString sql = QStringLiteral("SELECT * FROM Y6_QOR_RES_") + n
                              + QStringLiteral(" WHERE (GUESTRESSTATUS=1 OR GUESTRESSTATUS=4 OR GUESTRESSTATUS=2) AND "
                                               "RESERVATIONNUMBER = :ResNum");
                Variant params = AddSqlParam(QStringLiteral("ResNum"), yres, 3);
                // A card without a profile is matched by reservation number alone, so a guest of
                // that reservation is taken. With a profile, the guest must match too.
                if (HasValue(xcms)) {
                    sql += QStringLiteral(" AND GUESTNUMBER = :GuestNum");
                    params = AddSqlParam(QStringLiteral("GuestNum"), xcms, 3, params);
                }
                if (comm->Query(sql, 0, 0, params) && HasValue(comm->ReadField(Variant(QStringLiteral("RESERVATIONNUMBER"))))) {
                    Ctx::setAttr(answer, QStringLiteral("RoomNum"), comm->ReadField(Variant(QStringLiteral("ROOMNUMBER"))));
                    Ctx::setAttr(answer, QStringLiteral("GuestNum"), comm->ReadField(Variant(QStringLiteral("RESERVATIONNUMBER"))));
                    Ctx::setAttr(answer, QStringLiteral("GuestName"), comm->ReadField(Variant(QStringLiteral("LASTNAME"))));
                    if (SchemaHasAttr(m_context.server().xmlBusiOut(), QStringLiteral("KeyReadSchema_I"),
                                      QStringLiteral("GuestFormattedname")))
                        m_context.server().defRefs().GetGuestFormattedname(answer, *comm, 0, m_context.server());
                    Ctx::setAttr(answer, QStringLiteral("GuestFirstname"), comm->ReadField(Variant(QStringLiteral("FIRSTNAME"))));
                    // One column supplies both attributes, the date part and the time part.
                    const Variant departure = comm->ReadField(Variant(QStringLiteral("DEPARTURETIME")));
                    Ctx::setAttr(answer, QStringLiteral("GuestDeparture"), DateToXml(departure));
                    Ctx::setAttr(answer, QStringLiteral("DepartureTime"), TimeToXml(departure));
                    m_context.server().defRefs().GetDefRef(answer, *comm, 0, Variant(), m_context.server());
                } else {
                    m_context.monitor(MonMessLvl2, QStringLiteral("Guest not found with Y6_QOR_RES_") + n
                                                   + QStringLiteral(".RESERVATIONNUMBER/GUESTNUMBER='") + yres.toString()
                                                   + QStringLiteral("'/'") + xcms.toString() + u'\'');
                    Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
                }
            } else {
                m_context.monitor(MonMessLvl2, QStringLiteral("No active keys found with Y6_QOR_CARD.ICRD_TRACK2='")
                                               + track2.toString() + u'\'');
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("DE")));
            }
        }
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("KeyRead_I/") + error.source(), error.description());
        Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    }
    // The workstation of the request comes first, the mapping from the key coder second. A WSNum
    // sent with the answer is kept over both. It matters when the request has no queue index,
    // since replyToAsker then searches by this number.
    if (!Ctx::has(answer, QStringLiteral("WSNum")) && found)
        Ctx::setAttr(answer, QStringLiteral("WSNum"), Ctx::attr(request, QStringLiteral("WSNum")));
    if (!Ctx::has(answer, QStringLiteral("WSNum")) && Ctx::has(answer, QStringLiteral("KeyCoder"))) {
        try {
            m_context.lookups().GetIDMP(answer);
        } catch (const RaisedError &error) {
            m_context.error(error.number(), QStringLiteral("KeyRead_I/") + error.source(), error.description());
        }
    }
    replyToAsker(answer, found ? ref.MsqIdx : Variant());
    return true;
}

} // namespace qor
