// Front-office notifications and the reservation and workstation lookups.
#include "server/SvrFrontOfficeNotes.h"

#include "actions/ActionAttributes.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrForwarding.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrInterfaceConfig.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Turns incoming voicemail and message actions into copies for other interfaces, and finds
// reservations and workstations for the handlers. FoNotify first gives voicemail states, new
// messages and deletions to the PMS through morAction, whose text and message id then feed the
// copies. It next walks the configured targets, where bit 2 of a target's NotifyValue asks for a
// message action and bit 1 for a lamp action, so a value of 3 can get both. Each copy is built and
// sent by forward.
qint32 FlagsOf(const NotifyIcfgRow &row)
{
    return Ctx::whole(row.NotifyValue);
}

QString Quoted(const Variant &value)
{
    return u'"' + value.toString() + u'"';
}

} // namespace

bool SvrFrontOfficeNotes::morAction(ActionValue &record, qint32 receiveType, qint32 messageType, Variant &text,
                                    Variant &messageId)
{
    // The cast gives null when the comm layer is not a CommDbsClass. The answer is then false,
    // which FoNotify takes as not accepted by the PMS, so nothing is forwarded.
    auto *dbs = qobject_cast<CommDbsClass *>(&m_ctx.comm());
    if (!dbs || !record.isRecord())
        return false;
    Variant icfg;
    return dbs->MorAction(record.record(), receiveType, messageType, text, messageId, icfg);
}

bool SvrFrontOfficeNotes::forward(const QString &actionName, const ActionValue &from, const NotifyIcfgRow &target,
                                  const QList<QPair<QString, Variant>> &changes, const QString &text)
{
    ActionValue out = Ctx::newRecord(QStringLiteral("Qor_Out_Action_") + actionName);
    CopyActionRec(from, out);
    // Set once more after the copy, so that the outgoing name stands whatever CopyActionRec
    // brought over from the incoming record. The changes follow for the same reason: they win over
    // copied values.
    Ctx::setAttr(out, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_") + actionName));
    for (const auto &[name, value] : changes)
        Ctx::setAttr(out, name, value);
    // A lamp goes as RoomEquipment; the line names what it carries.
    const QString label
        = actionName == QLatin1String("RoomEquipment") ? QStringLiteral("MessageLightstatus") : actionName;
    return m_forwarding.SendToBusi(
        target, out, text + label + QStringLiteral(" to ") + Quoted(target.Longdesc) + QStringLiteral(" Result:"));
}

bool SvrFrontOfficeNotes::FoNotify(const ActionValue &record)
{
    const SvrInterfaceConfig &config = m_ctx.config();
    ActionValue copy = record;
    const QString name = Ctx::attr(copy, QStringLiteral("ActionName")).toString();
    const QString lamp = Ctx::attr(copy, QStringLiteral("MessageLightstatus")).toString().trimmed();
    const QString viaVm = QStringLiteral("Sent VoiceMail notification with ");
    const QString viaMess = QStringLiteral("Sent GuestMess notification with ");
    Variant text = Variant(QString());
    Variant messageId = Variant(qint32(0));
    bool result = false;

    if (name == QLatin1String("Qor_In_Action_RoomEquipment")) {
        // Only the part before the first bar counts: "N|x" and "0" mean off, while anything else,
        // an empty value included, means on.
        const QString first = Ctx::attr(copy, QStringLiteral("VoiceMail")).toString().section(u'|', 0, 0).trimmed();
        const bool off = first == QLatin1String("N") || first == QLatin1String("0");
        // Off is handed over as type 4. On is type 5 when a voicemail notification list is
        // configured, otherwise 0.
        const qint32 receive = off ? 4 : (config.mbVmNotifyList ? 5 : 0);
        text = Variant(QString());
        messageId = Variant(QString());
        // morAction stands first in the condition, so the PMS gets the voicemail state even when
        // no list is configured and nothing is forwarded.
        if (!morAction(copy, receive, 1, text, messageId) || !config.mbVmNotifyList)
            return false;
        for (const NotifyIcfgRow &target : config.mtVmNotifyList) {
            const qint32 flags = FlagsOf(target);
            if (!off && (flags & 2)) {
                // A lamp value of "*1" holds back only the message action. A target with flags 3
                // still gets its lamp through the test of bit 1 below.
                if (lamp == QLatin1String("*1"))
                    m_ctx.monitor(MonMessLvl2, QStringLiteral("FoNotify: VoiceMail notification with GuestMess to ")
                                                   + Quoted(target.Longdesc)
                                                   + QStringLiteral(" not sent (VoiceMail notification via GuestMess "
                                                                    "is still active)"));
                else
                    result = forward(QStringLiteral("GuestMess"), copy, target,
                                     {{QStringLiteral("MessageId"), messageId},
                                      {QStringLiteral("MessageText"), text},
                                      {QStringLiteral("RequestType"), Variant(qint32(4))}},
                                     viaVm);
            }
            // forward stands left of the || so that it runs even when the message action before it
            // already gave true; the other way round the lamp would not be sent.
            if (!off && (flags & 1))
                result = forward(QStringLiteral("RoomEquipment"), copy, target,
                                 {{QStringLiteral("MessageLightstatus"), Variant(qint32(1))}}, viaVm)
                         || result;
            if (off && (flags & 2))
                result = forward(
                    QStringLiteral("GuestMessDelete"), copy, target,
                    {{QStringLiteral("MessageId"), messageId}, {QStringLiteral("RequestType"), Variant(qint32(4))}},
                    viaVm);
            // Here the record's own lamp value goes out unchanged, so the action is sent only when
            // that value is "0". The branch for on sets the value to 1 itself.
            if (off && (flags & 1) && lamp == QLatin1String("0"))
                result = forward(QStringLiteral("RoomEquipment"), copy, target, {}, viaVm) || result;
        }
        return result;
    }

    const bool remove = name == QLatin1String("Qor_In_Action_GuestMessDelete");
    if (remove || name == QLatin1String("Qor_In_Action_GuestMessRequest")) {
        const qint32 request = Ctx::flags(copy, QStringLiteral("RequestType"));
        // A request type with none of its low four bits set gets 12 added: 0 becomes 12 and 16
        // becomes 28. One with any of these bits set stays as it came.
        if ((request & 15) == 0)
            Ctx::setAttr(copy, QStringLiteral("RequestType"), Variant(qint32(request + 12)));
        // Only a deletion goes to the PMS first, and its refusal ends the notification. A
        // GuestMessRequest goes straight on to the listed interfaces.
        if (remove) {
            text = Variant(QString());
            messageId = Variant(qint32(0));
            if (!morAction(copy, 3, 0, text, messageId))
                return false;
        }
        if (!config.mbMessList)
            return false;
        // Read only now, because morAction takes the record by a non-const reference and may have
        // changed it.
        const QString lampNow = Ctx::attr(copy, QStringLiteral("MessageLightstatus")).toString().trimmed();
        for (const NotifyIcfgRow &target : config.mtMessList) {
            const qint32 flags = FlagsOf(target);
            if (flags & 2)
                result = forward(QStringLiteral("GuestMessDelete"), copy, target, {}, viaMess);
            if ((flags & 1) && lampNow == QLatin1String("0"))
                result = forward(QStringLiteral("RoomEquipment"), copy, target, {}, viaMess) || result;
        }
        return result;
    }

    if (name == QLatin1String("Qor_In_Action_GuestMess")) {
        const qint32 request = Ctx::flags(copy, QStringLiteral("RequestType"));
        // The same test as for deletions, but with 8 as the filling: 0 becomes 8 and 16 becomes
        // 24.
        if ((request & 15) == 0)
            Ctx::setAttr(copy, QStringLiteral("RequestType"), Variant(qint32(request + 8)));
        // The PMS is asked before the list is tested, so a guest message reaches it even when no
        // interface is to be notified. The message id it gives goes along with each forwarded
        // GuestMess.
        if (!morAction(copy, 3, 0, text, messageId) || !config.mbMessList)
            return false;
        for (const NotifyIcfgRow &target : config.mtMessList) {
            const qint32 flags = FlagsOf(target);
            if (flags & 2)
                result = forward(QStringLiteral("GuestMess"), copy, target, {{QStringLiteral("MessageId"), messageId}},
                                 viaMess);
            if (flags & 1)
                result = forward(QStringLiteral("RoomEquipment"), copy, target, {}, viaMess) || result;
        }
        return result;
    }
    return false;
}

bool SvrFrontOfficeNotes::SetFoResQuery(const ActionValue &record, Variant &destType, Variant &destId, qint32 direction,
                                        bool raise, qint32 statusSet)
{
    const Variant roomNum = Ctx::attr(record, QStringLiteral("RoomNum"));
    const Variant guestNum = Ctx::attr(record, QStringLiteral("GuestNum"));
    CommMainClass &db = m_ctx.comm();
    const SvrLookupContext lookups = m_ctx.server().lookupContext();
    // The room is searched only when part of the destination is missing; a caller that passes both
    // type and id keeps them.
    if ((!HasValue(destType) || !HasValue(destId)) && HasValue(roomNum)) {
        Variant room(roomNum.toString().trimmed());
        // A destination written as "type|id" is taken as it stands; an
        // extension leaves its room row current.
        const bool written = room.toString().size() > 1 && room.toString().at(1) == u'|';
        // With a guest number at hand a room that cannot be found is no error yet, since the
        // reservation can still be searched by guest. Only without one does raise reach the room
        // search.
        if (SvrHandlerLookups::SetRoomQuery(lookups, destType, destId, direction, room, raise && !HasValue(guestNum),
                                            false)
            && !written) {
            destType = db.ReadField(Variant(QStringLiteral("DEST_TYPE")));
            destId = db.ReadField(Variant(QStringLiteral("DEST_ID")));
        }
    }
    // A guest number alone is enough to go on, even with an empty destination. The error for a
    // missing reservation is raised here, so that its text can name both room and guest.
    if ((HasValue(destType) && HasValue(destId)) || HasValue(guestNum)) {
        // The reservation search of the postings, which fills what is
        // missing of the destination.
        const bool found = SvrHandlerLookups::FoResQuery(lookups, record, destType, destId, false, statusSet);
        if (!found && raise)
            throw RaisedError(DataBase_NotFound, QStringLiteral("SetFoResQuery"),
                              QStringLiteral("No reservation found for RoomNum=") + Quoted(roomNum)
                                  + QStringLiteral("/GuestNum=") + Quoted(guestNum));
        return found;
    }
    if (raise)
        throw RaisedError(DataBase_NotFound, QStringLiteral("SetFoResQuery"),
                          QStringLiteral("No valid RoomNum or GuestNum found in QorAction"));
    return false;
}

Variant SvrFrontOfficeNotes::FindWorkstation(const Variant &wsNum) const
{
    const QString wanted = wsNum.toString().toUpper();
    const auto &list = m_ctx.server().wsList();
    // Entry 0 is passed over, so a returned index is at least 1. When two entries carry the same
    // number, the first one wins.
    for (qsizetype i = 1; i < list.size(); ++i)
        if (list.at(i).WSNum.toString().toUpper() == wanted)
            return Variant(qint32(i));
    return Variant();
}

} // namespace qor
