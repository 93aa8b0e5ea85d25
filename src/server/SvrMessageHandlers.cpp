// The guest-message, check-detail and locator handlers of the interface
// server.
#include "server/SvrMessageHandlers.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Serves the actions devices send about guest messages, check details and the locator. Each
// handler opens a SvrHandlerTransaction, has the guest or room turned into a destination text
// where the action needs one, hands the record to morAction or FoNotify and commits. The lookups
// leave their row in the context and its fields are read straight after the search, so no other
// query may come between the two. GuestMessRequest_I and a LocatorRetrieve have a device waiting,
// so errors raised there become an answer; from the other actions they reach the caller.
const QString kRoomNum = QStringLiteral("RoomNum");
const QString kGuestNum = QStringLiteral("GuestNum");
const QString kItems = QStringLiteral("GuestMessTextItem");

// Type 1 and id 205 give "1|205", the form in which a destination travels in RoomNum.
QString DestText(const Variant &type, const Variant &id)
{
    return type.toString() + u'|' + id.toString();
}

} // namespace

// One matching bit is enough: GuestMessDelete_I passes 2 | 8, so a switch value of 2 or of 8 lets
// it through, while 4 raises.
void SvrMessageHandlers::checkFeature(qint32 mask, const QString &source) const
{
    if ((Ctx::switchValue(m_context.config().mvCmdMsg) & mask) == 0)
        throw RaisedError(Config_Global, source, QStringLiteral("GuestMessage feature not active in ICFG_CMD_MSG"));
}

// The room is tried first, but only when the record has both a guest number and a room; in every
// other case the reservation search decides. RoomNum is overwritten on success, so a caller that
// must answer with the device's own room has to fetch it through deviceRoom.
bool SvrMessageHandlers::destination(ActionValue &rec, bool keepDeviceRoom, QString *deviceRoom)
{
    SvrDeviceLookups &lookups = m_context.lookups();
    Variant destType, destId;
    bool found = false;
    if (Ctx::has(rec, kGuestNum) && Ctx::has(rec, kRoomNum)) {
        Variant room = Ctx::attr(rec, kRoomNum);
        if (lookups.SetRoomQuery(destType, destId, 1, room, false, false)) {
            destType = m_context.field(QStringLiteral("DEST_TYPE"));
            destId = m_context.field(QStringLiteral("DEST_ID"));
            found = true;
        } else {
            // The room was not found, so it is emptied before the reservation search, which then
            // goes by the record's other data.
            Ctx::setAttr(rec, kRoomNum, Variant(QString()));
        }
    }
    if (!found) {
        if (!lookups.SetFoResQuery(rec, destType, destId, 1, true, 1))
            return false;
        // Whatever part of the destination the search left unset is filled from the row it found,
        // and so is a missing guest number.
        if (!HasValue(destType))
            destType = m_context.field(QStringLiteral("DEST_TYPE"));
        if (!HasValue(destId))
            destId = m_context.field(QStringLiteral("DEST_ID"));
        if (!Ctx::has(rec, kGuestNum))
            Ctx::setAttr(rec, kGuestNum, m_context.field(QStringLiteral("RESERVATIONNUMBER")));
    }
    // This has to happen before the next statement replaces the room by the destination text.
    if (keepDeviceRoom && deviceRoom)
        *deviceRoom = Ctx::attr(rec, kRoomNum).toString();
    Ctx::setAttr(rec, kRoomNum, Variant(DestText(destType, destId)));
    return true;
}

// Works on a copy, so the request stays usable for a further answer. When the item record cannot
// be created, the answer goes out without an item.
ActionValue SvrMessageHandlers::emptyMessText(const ActionValue &request) const
{
    ActionValue answer = Ctx::globalCopy(request, ActionOutPrefix + QStringLiteral("GuestMessText"));
    ActionRecord &record = answer.record();
    std::optional<ActionRecord> item = ActionRecord::create(record.itemTypeOf(kItems));
    if (item) {
        item->setMember(QStringLiteral("Date"), Variant(GetXmlDate()));
        item->setMember(QStringLiteral("Time"), Variant(GetXmlTime()));
        item->setMember(QStringLiteral("MessageId"), Ctx::attr(request, QStringLiteral("MessageId")));
        record.setItemList(kItems, {*item});
    }
    return answer;
}

// When switched off it returns false before a transaction is opened. The commit is reached only
// after morAction succeeded, and the result is true only when both did.
bool SvrMessageHandlers::GuestCheckdetail_I(ActionValue &rec)
{
    if (!m_context.config().mbGuestChkDetails)
        return false;
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    SvrHandlerTransaction transaction(m_context);
    if (transaction.refused())
        return m_context.answerRefused(rec, QStringLiteral("GuestCheckdetail_I"));
    const bool result = m_context.morAction(rec) && transaction.commit();
    m_context.trace(start, QStringLiteral("GuestCheckdetail_I done"), MonMessLvl2);
    return result;
}

bool SvrMessageHandlers::GuestMess_I(ActionValue &rec)
{
    checkFeature(8, QStringLiteral("GuestMess_I"));
    SvrHandlerTransaction transaction(m_context);
    if (transaction.refused())
        return m_context.answerRefused(rec, QStringLiteral("GuestMess_I"));
    if (!destination(rec, false, nullptr))
        return false;
    // The commit follows whatever FoNotify returned, and the caller gets FoNotify's result.
    const bool served = m_context.lookups().FoNotify(rec);
    transaction.commit();
    return served;
}

bool SvrMessageHandlers::GuestMessDelete_I(ActionValue &rec)
{
    checkFeature(2 | 8, QStringLiteral("GuestMessDelete_I"));
    SvrHandlerTransaction transaction(m_context);
    if (transaction.refused())
        return m_context.answerRefused(rec, QStringLiteral("GuestMessDelete_I"));
    if (!destination(rec, false, nullptr))
        return false;
    const bool served = m_context.lookups().FoNotify(rec);
    transaction.commit();
    return served;
}

bool SvrMessageHandlers::GuestMessRequest_I(ActionValue &rec)
{
    try {
        // This check stands inside the try block so that a feature switched off still ends in an
        // answer to the device.
        checkFeature(2, QStringLiteral("GuestMessRequest_I"));
        if (!Ctx::has(rec, QStringLiteral("RequestType")))
            Ctx::setAttr(rec, QStringLiteral("RequestType"), Variant(qint32(1)));
        qint32 requestType = Ctx::flags(rec, QStringLiteral("RequestType"));
        // Bits 4 and 8 are both clear here, so adding them is the same as setting them. A request
        // without a type starts at 1 and becomes 9, or 13 when bit 2 of mlVmNotify is set; a type
        // of 5 stays 5.
        if ((requestType & 12) == 0) {
            requestType += 8;
            if (m_context.config().mlVmNotify & 2)
                requestType += 4;
            Ctx::setAttr(rec, QStringLiteral("RequestType"), Variant(requestType));
        }
        SvrHandlerTransaction transaction(m_context);
        // Raises instead of returning, so that a refused transaction takes the same way to the
        // empty answer as any other error below.
        transaction.raiseIfRefused();
        // The answer doubles as the search record and as the record the PMS completes, while rec
        // keeps the device's own data for the empty answers.
        ActionValue answer = emptyMessText(rec);
        Variant destType, destId;
        if (!m_context.lookups().SetFoResQuery(answer, destType, destId, 1, true, 1)) {
            m_context.toDevice(emptyMessText(rec));
            return false;
        }
        if (!HasValue(destType))
            destType = m_context.field(QStringLiteral("DEST_TYPE"));
        if (!HasValue(destId))
            destId = m_context.field(QStringLiteral("DEST_ID"));
        // The PMS side needs the destination text here; the device's room is put back before the
        // answer is sent.
        Ctx::setAttr(answer, kRoomNum, Variant(DestText(destType, destId)));
        if (!Ctx::has(answer, kGuestNum))
            Ctx::setAttr(answer, kGuestNum, m_context.field(QStringLiteral("RESERVATIONNUMBER")));
        Ctx::setAttr(answer, QStringLiteral("GuestName"), m_context.field(QStringLiteral("LASTNAME")));
        if (SchemaHasAttr(m_context.published(), QStringLiteral("GuestMessTextSchema_O"),
                          QStringLiteral("GuestFormattedname"))
            && m_context.transport())
            m_context.server().defRefs().GetGuestFormattedname(answer, *m_context.transport(), 0, m_context.server());
        if (!m_context.morAction(answer) || !transaction.commit()) {
            // The device asked and waits: a refusal is answered too, with
            // the one empty item.
            m_context.monitor(MonMessLvl2, QStringLiteral("GuestMessRequest_I: the PMS refused the message request, "
                                                      "QOR5 is sending a reply with empty GuestMessText"));
            m_context.toDevice(emptyMessText(rec));
            return false;
        }
        Ctx::setAttr(answer, kRoomNum, Ctx::attr(rec, kRoomNum));
        m_context.toDevice(answer);
        const std::optional<QList<ActionRecord>> items = answer.record().itemList(kItems);
        const bool firstHasId = items && !items->isEmpty()
                                && HasValue(items->first().member(QStringLiteral("MessageId")).value_or(Variant()));
        const Variant lamp = Ctx::attr(answer, QStringLiteral("MessageLightstatus"));
        // With bit 1 requested, at least one real message and a lamp value of exactly 0, the lamp
        // state is also passed on through FoNotify. This comes after the device has its answer,
        // since rec now loses the device's room to the destination text.
        if ((Ctx::flags(rec, QStringLiteral("RequestType")) & 1) && firstHasId && HasNumber(lamp, true)
            && Ctx::whole(lamp) == 0) {
            Ctx::setAttr(rec, kRoomNum, Variant(DestText(destType, destId)));
            Ctx::setAttr(rec, QStringLiteral("MessageLightstatus"), lamp);
            m_context.lookups().FoNotify(rec);
        }
        return true;
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("GuestMessRequest_I/") + error.source(), error.description(),
                        QStringLiteral("QOR5 is sending a reply with empty GuestMessText"));
        m_context.toDevice(emptyMessText(rec));
        return false;
    }
}

bool SvrMessageHandlers::Locator_I(ActionValue &rec)
{
    // Read at the start because morAction can change the record's action name, as the later test
    // for the outgoing name shows.
    const bool retrieve = GetActionName(rec) == QLatin1String("LocatorRetrieve");
    try {
        SvrHandlerTransaction transaction(m_context);
        if (transaction.refused())
            return m_context.answerRefused(rec, QStringLiteral("Locator_I"));
        QString kept;
        if (!destination(rec, true, &kept)) {
            // Caught below, where this error number gives the answer "NG"; every other number
            // gives "UR".
            if (retrieve)
                throw RaisedError(DataBase_NotFound, QString(), QStringLiteral("No reservation found for the locator"));
            return false;
        }
        const bool result = m_context.morAction(rec) && transaction.commit();
        // Only a record that now carries the outgoing name holds an answer. It gets the device's
        // own room back before it is sent.
        if (Ctx::attr(rec, QStringLiteral("ActionName")).toString() == ActionOutPrefix + QStringLiteral("LocatorRetrieve")) {
            Ctx::setAttr(rec, kRoomNum, Variant(kept));
            m_context.toDevice(Ctx::globalCopy(rec, ActionOutPrefix + QStringLiteral("LocatorRetrieve")));
        }
        return result;
    } catch (const RaisedError &error) {
        if (!retrieve)
            throw;
        // The device waits for where the guest is: it learns that it is
        // not known rather than nothing.
        m_context.error(error.number(), QStringLiteral("ParseSvrClass/Locator_I/") + error.source(),
                        error.description());
        ActionValue answer = Ctx::globalCopy(rec, ActionOutPrefix + QStringLiteral("LocatorRetrieve"));
        Ctx::setAttr(answer, QStringLiteral("AnswerStat"),
                     Variant(error.number() == DataBase_NotFound ? QStringLiteral("NG") : QStringLiteral("UR")));
        m_context.toDevice(answer);
        return false;
    }
}

} // namespace qor
