// Guest and room changes from the workstations to the devices.
#include "server/SvrGuestChanges.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrDefRefs.h"
#include "server/SvrFrontOfficeNotes.h"
#include "server/SvrGuestTable.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrHistory.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrWakeupHandlers.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Carries guest and room changes from the workstations into the room table IRMS and the guest
// table IGST, and prepares the record that goes on to the device. The handlers work on a copy
// renamed to the outgoing action; those that need the room look it up first and answer NG when it
// is missing. Fields are read from the row the last search left current, so the order of searches
// and reads matters. The guest handlers replace the caller's record with the copy only when they
// return true. Wake-up deletions caused by a check-out collect in m_deferred until takeDeferred
// fetches them.
const QString kRoomNum = QStringLiteral("RoomNum");
const QString kGuestNum = QStringLiteral("GuestNum");
const QString kDefRef0 = QStringLiteral("DefRef0");
const QString kGuestName = QStringLiteral("GuestName");
const QString kFormatted = QStringLiteral("GuestFormattedname");
const QString kShare = QStringLiteral("GuestShareflag");
const QString kSwap = QStringLiteral("SwapFlag");

ActionValue Working(const ActionValue &record, const QString &action)
{
    ActionValue working = record;
    Ctx::setAttr(working, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_") + action));
    return working;
}

} // namespace

const QList<SvrGuestChanges::RightColumn> &SvrGuestChanges::rights()
{
    // The order of this list is shared: statesOf and statesOfRow fill their lists by it, and
    // updateRoomStates pairs state and column by index. The code also forms the names AL_ and ST_
    // and is the key of the standard values in fillRoomRights.
    static const QList<RightColumn> list = {
        {"ClassofService", "IRMS_ST_COS", "COS"},
        {"DoNotdisturb", "IRMS_ST_DND", "DND"},
        {"MessageLightstatus", "IRMS_ST_ML", "ML"},
        {"MinibarRights", "IRMS_ST_MR", "MR"},
        {"Tvright", "IRMS_ST_TV", "TV"},
        {"VideoRight", "IRMS_ST_VR", "VR"},
    };
    return list;
}

QList<ActionValue> SvrGuestChanges::takeDeferred()
{
    QList<ActionValue> out;
    // The swap empties the member, so each deferred record is handed out once.
    out.swap(m_deferred);
    return out;
}

Variant SvrGuestChanges::GetQorLanguage(const Variant &pmsCode) const
{
    const QString code = pmsCode.toString().trimmed();
    // A blank code is passed as an empty Variant instead of an empty text, together with the
    // server's default language.
    return Variant(SvrHistory::GetQorLanguage(m_ctx.server().lookupContext(), code.isEmpty() ? Variant() : Variant(code),
                                              m_ctx.defaultLanguage().toString()));
}

void SvrGuestChanges::translateLanguage(ActionValue &working) const
{
    Ctx::setAttr(working, QStringLiteral("GuestLanguage"),
                 GetQorLanguage(Ctx::attr(working, QStringLiteral("GuestLanguage"))));
}

QList<Variant> SvrGuestChanges::statesOf(const ActionValue &record) const
{
    QList<Variant> states;
    // A right missing from the record still adds its entry; leaving it out would shift the later
    // states onto the wrong columns.
    for (const RightColumn &right : rights())
        states << StripStar(Ctx::attr(record, QString::fromLatin1(right.attribute)));
    return states;
}

QList<Variant> SvrGuestChanges::statesOfRow(bool viewColumns) const
{
    QList<Variant> states;
    for (const RightColumn &right : rights()) {
        // The room search and the guest search name the same state differently: the class of
        // service is ST_COS after findRoom and IRMS_ST_COS after findIgst.
        const QString column
            = viewColumns ? QStringLiteral("ST_") + QLatin1String(right.code) : QString::fromLatin1(right.column);
        states << StripStar(m_ctx.comm().ReadField(Variant(column)));
    }
    return states;
}

void SvrGuestChanges::fillDetail(Detail &detail, const ActionValue &working) const
{
    // The room id as read: its statements name the row by it.
    detail.irmsId = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
    detail.guestNum = Ctx::attr(working, kGuestNum);
    detail.defRef0 = Ctx::attr(working, kDefRef0);
    detail.language = Ctx::attr(working, QStringLiteral("GuestLanguage"));
    detail.name = Ctx::attr(working, kGuestName);
    detail.share = Ctx::attr(working, kShare);
    detail.vip = Ctx::attr(working, QStringLiteral("GuestVip"));
    detail.states = statesOf(working);
}

void SvrGuestChanges::fillRoomRights(ActionValue &working) const
{
    // The rights a device needs that the workstation left out come from
    // the room: free use (5) gives the room's state, a fixed right (1) its
    // standard value, a blocked one (2) 0.
    CommMainClass &db = m_ctx.comm();
    static const QHash<QString, qint32> granted
        = {{QStringLiteral("COS"), 3}, {QStringLiteral("MR"), 2},  {QStringLiteral("VR"), 2},
           {QStringLiteral("TV"), 3},  {QStringLiteral("DND"), 1}, {QStringLiteral("ML"), 1}};
    const QString schema = GetRecSchemaName(working.record());
    for (const RightColumn &right : rights()) {
        const QString attribute = QString::fromLatin1(right.attribute);
        const QString code = QString::fromLatin1(right.code);
        // A right with a real value stays as the workstation sent it, and one that the device's
        // schema does not know is not added.
        if (HasRealValue(Ctx::attr(working, attribute)) || !SchemaHasAttr(m_ctx.towardsDevices(), schema, attribute))
            continue;
        const Variant allowed = db.ReadField(Variant(QStringLiteral("AL_") + code));
        // A right is one of its codes only as a whole number, as the
        // statements that look for rooms with a right of 5 compare it.
        const qint32 al = WholeToInteger<qint32>(allowed).value_or(-1);
        if (al == 5)
            Ctx::setAttr(working, attribute, StripStar(db.ReadField(Variant(QStringLiteral("ST_") + code))));
        else if (al == 2)
            Ctx::setAttr(working, attribute, Variant(qint32(0)));
        else if (al == 1)
            Ctx::setAttr(working, attribute, Variant(granted.value(code)));
    }
}

void SvrGuestChanges::updateRoomStates(const Variant &irmsId, const QList<Variant> &states, bool writeAll) const
{
    QStringList sets;
    for (qsizetype i = 0; i < rights().size(); ++i) {
        // Without writeAll, only states that have a value are written and the other columns keep
        // their content. With it, each column is written and a missing state clears its column.
        if (writeAll || HasValue(states.value(i)))
            sets << QString::fromLatin1(rights().at(i).column) + QStringLiteral(" = ")
                        + (HasValue(states.value(i)) ? Ctx::text(states.value(i)) : QStringLiteral("''"));
    }
    // With no column to set the statement would have an empty SET list, so none is run.
    if (sets.isEmpty())
        return;
    m_ctx.exec(QStringLiteral("UPDATE IRMS SET ") + sets.join(QStringLiteral(", "))
               + QStringLiteral(" WHERE IRMS_ICFG_ID = ") + QString::number(m_ctx.qorNum())
               + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 2) AND IRMS_ID = ")
               + Ctx::number(irmsId, QStringLiteral("IRMS_ID")));
}

void SvrGuestChanges::completeFromReservation(ActionValue &working, const ActionValue &received, const QString &schema)
{
    XmlDocClass &published = m_ctx.published();
    const bool formatted = SchemaHasAttr(published, schema, kFormatted);
    const bool defRefs = SchemaHasAttr(published, schema, QStringLiteral("DefRef"));
    // The reservation is searched only when the published schema has a field it could fill, which
    // spares the query otherwise.
    if (!formatted && !defRefs)
        return;
    CommMainClass &db = m_ctx.comm();
    // Both fields come from the room row that findRoom left current, so they must be read before
    // the reservation search moves on to rows of its own.
    Variant destType = db.ReadField(Variant(QStringLiteral("DEST_TYPE")));
    Variant destId = db.ReadField(Variant(QStringLiteral("DEST_ID")));
    // The search uses the record as received and does not raise. Without a reservation the working
    // record simply stays without these additions, and the guest change goes on.
    if (!m_notes.SetFoResQuery(received, destType, destId, 2, false, 1))
        return;
    ParseSvrClass &server = m_ctx.server();
    // Both calls read the reservation that the search left current in slot 0, hence the 0 they are
    // given.
    if (formatted)
        server.defRefs().GetGuestFormattedname(working, db, 0, server);
    if (defRefs)
        server.defRefs().GetDefRef(working, db, 0, Variant(), server);
}

bool SvrGuestChanges::RoomEquipment_O(ActionValue &record)
{
    ActionValue working = Working(record, QStringLiteral("RoomEquipment"));
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    const Variant irmsId = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
    QList<Variant> states = statesOf(working);
    const Variant roomStatus = StripStar(Ctx::attr(working, QStringLiteral("RoomStatus")));
    bool any = false;
    for (const Variant &state : states)
        any = any || HasValue(state);
    // A record with neither a right nor a room status changes nothing, so it ends here without an
    // update and without setting AnswerStat.
    if (!any && !HasValue(roomStatus))
        return false;
    updateRoomStates(irmsId, states, false);
    // The room status is not in the list of rights, so updateRoomStates does not cover it and it
    // needs a statement of its own.
    if (HasValue(roomStatus))
        m_ctx.exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_RS = ") + Ctx::text(roomStatus)
                   + QStringLiteral(" WHERE IRMS_ICFG_ID = ") + QString::number(m_ctx.qorNum())
                   + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 2) AND IRMS_ID = ")
                   + Ctx::number(irmsId, QStringLiteral("IRMS_ID")));
    return true;
}

bool SvrGuestChanges::startGuest(ActionValue &record, const QString &action, ActionValue &working, Detail &detail)
{
    working = Working(record, action);
    // Done before fillDetail, so that the guest table gets the translated language and not the PMS
    // code.
    translateLanguage(working);
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    // The order of these three calls matters. fillDetail takes the states while the record holds
    // only what the workstation sent; after fillRoomRights a blocked right would be stored in the
    // room as 0. Both read the current room row, as does the start of completeFromReservation,
    // whose search then replaces it.
    fillDetail(detail, working);
    fillRoomRights(working);
    completeFromReservation(working, record, action + QStringLiteral("Schema_O"));
    return true;
}

bool SvrGuestChanges::GuestIn_O(ActionValue &record)
{
    ActionValue working;
    Detail detail;
    if (!startGuest(record, QStringLiteral("GuestIn"), working, detail))
        return false;
    updateRoomStates(detail.irmsId, detail.states, false);
    // The old guest row must go first, because the number this call returns decides the swap
    // number of the new row.
    const qint32 previous = deleteIgst(detail, Ctx::attr(working, kSwap));
    insertIgst(detail, working, SvrGuestTable::NextSwapNum(previous));
    record = working;
    return true;
}

bool SvrGuestChanges::GuestdataChange_O(ActionValue &record)
{
    ActionValue working;
    Detail detail;
    if (!startGuest(record, QStringLiteral("GuestdataChange"), working, detail))
        return false;

    const Variant oldRoom = Ctx::attr(working, QStringLiteral("RoomOldNum"));
    if (HasValue(oldRoom)) {
        // The guest's own row in the old room is tried first, then the room alone. When neither is
        // found, the monitor says so and the change is handled as one without a move.
        if (findIgst(oldRoom, detail.guestNum, detail.defRef0)) {
            detail.irmsIdOld = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
            detail.oldStates = statesOfRow(false);
        } else if (m_ctx.findRoom(oldRoom, 2, false)) {
            detail.irmsIdOld = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
            detail.oldStates = statesOfRow(true);
        } else {
            m_ctx.monitor(MonMessLvl3, QStringLiteral("Guest with ") + guestText(working)
                                           + QStringLiteral("RoomOldNum=\"") + oldRoom.toString()
                                           + QStringLiteral("\" not found in IGST/IRMS"));
        }
    }
    const bool moved = HasValue(detail.irmsIdOld);
    // HasNumber comes first because numericForm is dereferenced right after it. Wake-ups follow
    // the guest only when the share flag is "N"; otherwise they stay with the old room. The
    // statement moves only open ones, with no result yet and a retry count of at least 0.
    if (moved && HasNumber(m_ctx.config().mvCmdWak, true) && *m_ctx.config().mvCmdWak.numericForm() == 1
        && detail.share.toString().trimmed() == QLatin1String("N"))
        m_ctx.exec(QStringLiteral("UPDATE IWKC SET IWKC_IRMS_ID = ")
                   + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID")) + QStringLiteral(" WHERE IWKC_ICFG_ID = ")
                   + QString::number(m_ctx.qorNum())
                   + QStringLiteral(" AND IWKC_RETRY >= 0 AND IWKC_RESULT IS NULL AND IWKC_IRMS_ID = ")
                   + Ctx::number(detail.irmsIdOld, QStringLiteral("IRMS_ID_OLD")));
    // The old room is written with writeAll, so a state that was empty there is cleared. The new
    // room comes second: should both be the same room, the values just sent stand.
    if (moved)
        updateRoomStates(detail.irmsIdOld, detail.oldStates, true);
    updateRoomStates(detail.irmsId, detail.states, false);
    updateIgstChange(detail, working);
    record = working;
    return true;
}

bool SvrGuestChanges::GuestdataPass_O(ActionValue &record)
{
    // Needs neither the room nor the guest table: it only renames the action, translates the
    // language and returns true.
    ActionValue working = Working(record, QStringLiteral("GuestdataChange"));
    translateLanguage(working);
    // No reservation is searched here, so the plain guest name serves as the formatted one where
    // the schema has that field.
    if (SchemaHasAttr(m_ctx.published(), QStringLiteral("GuestdataChangeSchema_O"), kFormatted))
        Ctx::setAttr(working, kFormatted, Ctx::attr(working, kGuestName));
    record = working;
    return true;
}

bool SvrGuestChanges::GuestOut_O(ActionValue &record)
{
    ActionValue working = Working(record, QStringLiteral("GuestOut"));
    translateLanguage(working);
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    Detail detail;
    // The room id as read: its statements name the row by it.
    detail.irmsId = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
    detail.guestNum = Ctx::attr(working, kGuestNum);
    detail.share = Ctx::attr(working, kShare);

    XmlDocClass &published = m_ctx.published();
    const QString schema = QStringLiteral("GuestOutSchema_O");
    // The guest table is read only when the schema wants a formatted name or DefRef0 that the
    // record lacks. This must come before updateIgstOut, which closes the guest's row.
    if ((SchemaHasAttr(published, schema, kFormatted) && !HasValue(Ctx::attr(working, kFormatted)))
        || (SchemaHasAttr(published, schema, kDefRef0) && !HasValue(Ctx::attr(working, kDefRef0)))) {
        // The profile is left empty in this search, since DefRef0 may be the very value that is
        // missing.
        if (findIgst(Ctx::attr(working, kRoomNum), detail.guestNum, Variant())) {
            CommMainClass &db = m_ctx.comm();
            Ctx::setAttr(working, kFormatted, db.ReadField(Variant(QStringLiteral("IGST_GN_FRM"))));
            if (!HasValue(Ctx::attr(working, kDefRef0)))
                Ctx::setAttr(working, kDefRef0, db.ReadField(Variant(QStringLiteral("IGST_XCMS_ID"))));
        } else {
            m_ctx.monitor(MonMessLvl3, QStringLiteral("Guest with ") + guestText(working) + QStringLiteral("RoomNum=\"")
                                           + Ctx::attr(working, kRoomNum).toString()
                                           + QStringLiteral("\" not found in IGST"));
        }
    }
    updateIgstOut(detail, working);

    XmlDocClass &devices = m_ctx.towardsDevices();
    // Only "N" means not shared; an empty flag counts as shared.
    const bool shared = detail.share.toString().trimmed() != QLatin1String("N");
    // A device whose schema has neither guest number, DefRef0 nor share flag cannot tell which
    // guest of a shared room leaves. The action is therefore kept back, and the workstation is
    // still answered OK.
    if (!SchemaHasAttr(devices, schema, kDefRef0) && !SchemaHasAttr(devices, schema, kGuestNum)
        && !SchemaHasAttr(devices, schema, kShare) && shared) {
        m_ctx.monitor(MonMessLvl3, QStringLiteral("Don't sent \"GuestOut\" for RoomBased VendorSystem if "
                                                  "GuestshareFlag<>\"N\""));
        // The guest's row is closed; nothing goes to the device.
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")));
        return false;
    }
    if (!shared) {
        // Built from the working record, so the wake-up deletion carries the same room and guest
        // data under its own action name.
        ActionValue clear = Working(working, QStringLiteral("WakeupClear"));
        QStringList times, dates;
        if (m_wakeups.SetIwkcResult(clear, detail.irmsId, SvrWakeupHandlers::ResultFilter::NotOk, QString(),
                                    QStringLiteral("DE"), -1, &times, &dates)) {
            // Without single times one general deletion is deferred. Otherwise each time gets a
            // record of its own with the date at the same index, so two times give two records; a
            // missing date is left empty.
            if (times.isEmpty()) {
                m_deferred.append(clear);
            } else {
                for (qsizetype i = 0; i < times.size(); ++i) {
                    ActionValue one = clear;
                    Ctx::setAttr(one, QStringLiteral("Time"), Variant(times.at(i)));
                    Ctx::setAttr(one, QStringLiteral("Date"), Variant(dates.value(i)));
                    m_deferred.append(one);
                }
            }
        }
    }
    record = working;
    return true;
}

QString SvrGuestChanges::guestText(const ActionValue &record)
{
    // Each part ends with a blank, so that callers can put the room directly behind it. Without
    // guest number and DefRef0 the text is empty.
    QString text;
    if (HasValue(Ctx::attr(record, kGuestNum)))
        text += QStringLiteral("GuestNum = \"") + Ctx::attr(record, kGuestNum).toString() + QStringLiteral("\" ");
    if (HasValue(Ctx::attr(record, kDefRef0)))
        text += QStringLiteral("DefRef0 = \"") + Ctx::attr(record, kDefRef0).toString() + QStringLiteral("\" ");
    return text;
}

// The guest table ---------------------------------------------------------

SvrGuestDetail SvrGuestChanges::tableDetail(const Detail &detail)
{
    // Carries everything but the room states, which go to IRMS through updateRoomStates.
    SvrGuestDetail d;
    d.IRMS_ID = detail.irmsId;
    d.IRMS_ID_OLD = detail.irmsIdOld;
    d.GuestNum = detail.guestNum;
    d.DefRef0 = detail.defRef0;
    d.GuestLanguage = detail.language;
    d.GuestName = detail.name;
    d.GuestShareflag = Variant(detail.share.toString().trimmed());
    d.GuestVip = detail.vip;
    return d;
}

bool SvrGuestChanges::findIgst(const Variant &roomNum, const Variant &guestNum, const Variant &profile) const
{
    // The room number is trimmed here, so callers can pass the attribute as it was received.
    return SvrGuestTable::FindIgst(m_ctx.server().lookupContext(), Variant(roomNum.toString().trimmed()), guestNum,
                                   profile);
}

qint32 SvrGuestChanges::deleteIgst(const Detail &detail, const Variant &swapFlag) const
{
    return SvrGuestTable::DeleteIgst(m_ctx.server().lookupContext(), tableDetail(detail),
                                     Variant(swapFlag.toString().trimmed()));
}

void SvrGuestChanges::insertIgst(const Detail &detail, const ActionValue &guest, qint32 swapNum) const
{
    SvrGuestTable::InsertIgst(m_ctx.server().lookupContext(), tableDetail(detail), guest, swapNum);
}

void SvrGuestChanges::updateIgstChange(const Detail &detail, const ActionValue &data) const
{
    SvrGuestTable::UpdateIgstGuestdataChange(m_ctx.server().lookupContext(), tableDetail(detail), data);
}

void SvrGuestChanges::updateIgstOut(const Detail &detail, const ActionValue &data) const
{
    SvrGuestTable::UpdateIgstGuestOut(m_ctx.server().lookupContext(), tableDetail(detail), data);
}

} // namespace qor
