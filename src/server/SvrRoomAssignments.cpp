// The room (virtual-number) assignments of the interface server.
#include "server/SvrRoomAssignments.h"

#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "server/ParseSvrClass.h"
#include "server/SvrErrorTexts.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Separates the entries of the equipment attributes; lists that belong together match by position.
const QString kSep = QStringLiteral("|");

} // namespace

// Handles each number in a transaction of its own, so a refusal or failure of one does not stop
// those after it. rec is reused for every pass and holds the last number's values on return.
bool SvrRoomAssignments::RoomAssignment_I(ActionValue &rec)
{
    // Two switches decide the work: vn 3 or 4 hands the assignment to the PMS, bit 8 of mvCmdMsg
    // allows the guest message. With messages alone the result stays false, since no hand-over
    // runs.
    const double vn = Ctx::switchNumber(m_context.config().mvCmdVn);
    const bool messages = (Ctx::switchValue(m_context.config().mvCmdMsg) & 8) == 8;
    if (vn < 3 && !messages)
        return false;
    ParseSvrClass &server = m_context.server();
    bool result = false;
    const QString numbers = Ctx::attr(rec, QStringLiteral("EquipmentNumber")).toString();
    // The list was copied into numbers beforehand because the next steps overwrite EquipmentNumber
    // with a single entry. qMax keeps one pass even when the count is 0.
    for (qint32 i = 0; i < qMax(1, GetListCount(numbers, kSep)); ++i) {
        SvrHandlerTransaction transaction(m_context);
        Ctx::setAttr(rec, QStringLiteral("EquipmentNumber"), Variant(GetListItem(numbers, i, kSep)));
        if (transaction.refused()) {
            m_context.reportRefused(QStringLiteral("RoomAssignment_I"));
            // A refused transaction is answered to the workstation at once, and the loop goes on
            // with the next number.
            Ctx::setAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
            server.SendReplyToMsq(rec, Variant(), Ctx::attr(rec, QStringLiteral("WSNum")), true);
            result = false;
            continue;
        }
        // Status and pool are emptied so that nothing from the device or the previous number is
        // left when the lookup fills the record.
        Ctx::setAttr(rec, QStringLiteral("EquipmentStatus"), Variant(QString()));
        Ctx::setAttr(rec, QStringLiteral("EquipmentPoolId"), Variant(QString()));
        // The device's PIN is set aside and the attribute emptied, so that what stands there after
        // FillDidAssignments is the stored PIN. The device's PIN must be put back before the
        // hand-over, which works on rec.
        const Variant devicePin = Ctx::attr(rec, QStringLiteral("GuestPin"));
        Ctx::setAttr(rec, QStringLiteral("GuestPin"), Variant(QString()));
        m_context.lookups().FillDidAssignments(rec, 0);
        const QString storedPin = Ctx::attr(rec, QStringLiteral("GuestPin")).toString();
        Ctx::setAttr(rec, QStringLiteral("GuestPin"), devicePin);
        const bool swap = Ctx::attr(rec, QStringLiteral("SwapFlag")).toString() == QLatin1String("Y");
        // Decided before morAction and SetIerrText get the record, so it rests on AnswerStat as it
        // stands here. With device PIN 1234 and stored PIN 1234 no message is due; with an empty
        // stored PIN one is, if the other conditions hold.
        const bool messageDue = messages && Ctx::attr(rec, QStringLiteral("AnswerStat")).toString() == QLatin1String("OK")
                                && HasValue(devicePin) && devicePin.toString() != storedPin && !swap
                                && (Ctx::has(rec, QStringLiteral("RoomNum")) || Ctx::has(rec, QStringLiteral("GuestNum")));
        if (vn == 3 || vn == 4)
            result = m_context.morAction(rec);
        if (!transaction.commit())
            result = false;
        // Must come before the reply and the guest message, as the latter takes its text from
        // ClearText.
        server.errorTexts().SetIerrText(rec, server);
        const Variant status = Ctx::attr(rec, QStringLiteral("EquipmentStatus"));
        // An answer with status 0 or for a swap is not passed on. With vn 3 the workstation hears
        // only of an AnswerStat other than OK; with vn 4 it also gets an OK that carries a device
        // PIN.
        if ((vn == 3 || vn == 4) && !swap && !(HasNumber(status, true) && Ctx::whole(status) == 0)
            && (Ctx::attr(rec, QStringLiteral("AnswerStat")).toString() != QLatin1String("OK")
                || (vn == 4 && HasValue(devicePin))))
            server.SendReplyToMsq(rec, Variant(), Ctx::attr(rec, QStringLiteral("WSNum")), true);
        if (messageDue) {
            ActionValue message = Ctx::globalCopy(rec, ActionInPrefix + QStringLiteral("GuestMess"));
            Ctx::setAttr(message, QStringLiteral("MessageText"), Ctx::attr(rec, QStringLiteral("ClearText")));
            // Send transmits what xmlBusiOut holds, so it runs only if the conversion has filled
            // it.
            if (ActionTypeToXml(message.record(), server.xmlBusiOut(), CharSetArg(-1))) {
                qint32 ignored = 0;
                server.Send(server.xmlBusiOut().Xml(true, true), ignored);
            }
        }
    }
    return result;
}

// Splits the parallel equipment lists of rec into single assignments and hands them over one by
// one. rec itself is only read; all changes go to the assignment copy.
bool SvrRoomAssignments::RoomAssignmentToPms(ActionValue &rec)
{
    const double vn = Ctx::switchNumber(m_context.config().mvCmdVn);
    if (!Ctx::has(rec, QStringLiteral("EquipmentStatus"))
        || Ctx::attr(rec, QStringLiteral("SwapFlag")).toString() == QLatin1String("Y") || vn <= 0)
        return true;
    ParseSvrClass &server = m_context.server();
    ActionValue assignment = Ctx::globalCopy(rec, ActionInPrefix + QStringLiteral("RoomAssignment"));
    const QString stat = vn == 4 ? QStringLiteral("SV") : QStringLiteral("OK");
    const Variant room = Ctx::attr(rec, QStringLiteral("RoomNum"));
    bool result = true;
    // The number of statuses sets the number of passes. For statuses "1|0", numbers "701|702" and
    // room 105, the first pass sends 701 with room 105 and the second sends 702 with an empty
    // room.
    const auto handOver = [&](const char *statuses, const char *pools, const char *numbers) {
        const QString s = Ctx::attr(rec, QString::fromLatin1(statuses)).toString();
        const QString p = Ctx::attr(rec, QString::fromLatin1(pools)).toString();
        const QString n = Ctx::attr(rec, QString::fromLatin1(numbers)).toString();
        for (qint32 i = 0; i < GetListCount(s, kSep); ++i) {
            const QString status = GetListItem(s, i, kSep);
            Ctx::setAttr(assignment, QStringLiteral("EquipmentStatus"), Variant(status));
            Ctx::setAttr(assignment, QStringLiteral("EquipmentPoolId"), Variant(GetListItem(p, i, kSep)));
            Ctx::setAttr(assignment, QStringLiteral("EquipmentNumber"), Variant(GetListItem(n, i, kSep)));
            Ctx::setAttr(assignment, QStringLiteral("RoomNum"), status == QLatin1String("0") ? Variant(QString()) : room);
            // The one assignment record serves every pass, so the answer state is set anew each
            // time along with the list values.
            Ctx::setAttr(assignment, QStringLiteral("AnswerStat"), Variant(stat));
            server.errorTexts().SetIerrText(assignment, server);
            SvrHandlerTransaction transaction(m_context);
            if (transaction.refused())
                m_context.reportRefused(QStringLiteral("RoomAssignmentToPms"));
            // The order matters: a refused transaction never reaches the PMS, and a failed
            // hand-over is never committed. result is overwritten in each pass, so the last entry
            // decides.
            result = !transaction.refused() && m_context.morAction(assignment) && transaction.commit();
            if (!result) {
                // The text set for the attempt is dropped before a new one is asked for, then the
                // assignment data is looked up again and the workstation is told.
                Ctx::setAttr(assignment, QStringLiteral("ClearText"), Variant(QString()));
                server.errorTexts().SetIerrText(assignment, server);
                m_context.lookups().FillDidAssignments(assignment, 0);
                server.SendReplyToMsq(assignment, Variant(), Ctx::attr(assignment, QStringLiteral("WSNum")), true);
            }
        }
    };
    handOver("EquipmentStatus", "EquipmentPoolId", "EquipmentNumber");
    // The old numbers follow the current ones, and only if the last of those went through.
    if (Ctx::has(rec, QStringLiteral("EquipmentOldStatus")) && result)
        handOver("EquipmentOldStatus", "EquipmentOldPoolId", "EquipmentOldNumber");
    return result;
}

} // namespace qor
