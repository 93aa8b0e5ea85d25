// The handlers of guests, wake-ups, notifications and resynchronisation,
// plugged into the interface server.
#include "server/SvrGuestSyncHandlers.h"

#include "actions/ActionNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "server/ParseSvrClass.h"
#include "server/SvrFrontOfficeLookups.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// DataBase_NotFound becomes "NG", any other error number "UR". answerDevice and request both take
// the status from here, so a device and a workstation see the same status for the same error.
QString StatusOf(const RaisedError &error)
{
    return error.number() == DataBase_NotFound ? QStringLiteral("NG") : QStringLiteral("UR");
}

} // namespace

// The members are initialised in the order the class declares them, not in the order written here,
// and later ones take references to earlier ones: m_guests needs m_notes and m_wakeups, m_resync
// needs m_guests and m_numbers. Keep that order in the header when a member is added.
SvrGuestSyncHandlers::SvrGuestSyncHandlers(ParseSvrClass &server)
    : m_server(server)
    , m_context(SvrHandlerContext::attach(server))
    , m_numbers(m_context)
    , m_forwarding(m_context)
    , m_notes(m_context, m_forwarding)
    , m_wakeups(m_context, m_numbers)
    , m_guests(m_context, m_notes, m_wakeups)
    , m_resync(m_context, m_guests, m_numbers)
{}

void SvrGuestSyncHandlers::plug()
{
    SvrHandlerTable &devices = m_server.deviceHandlers();
    // The inner lambda keeps its own copies of label and work, because the table calls it after
    // plug() has returned and its locals are gone. It holds this as a plain pointer, so the object
    // must live as long as the table may call it.
    const auto plugDevice = [&](const char *action, const char *label, Work work) {
        devices.plug(ActionInPrefix + QLatin1String(action),
                     [this, label = QString::fromLatin1(label), work](ActionValue &record) {
                         return device(label, record, work);
                     });
    };
    plugDevice("WakeupSet", "WakeupSet_I", [this](ActionValue &r) { return m_wakeups.WakeupSet_I(r); });
    plugDevice("WakeupClear", "WakeupClear_I", [this](ActionValue &r) { return m_wakeups.WakeupClear_I(r); });
    plugDevice("WakeupResult", "WakeupResult_I", [this](ActionValue &r) { return m_wakeups.WakeupResult_I(r); });
    // Plugged without device(), so that wrapper's transaction, answer on error and sendDeferred()
    // do not apply here.
    devices.plug(ActionInPrefix + QStringLiteral("DataResync"),
                 [this](ActionValue &record) { return m_resync.DataResync_I(record); });

    SvrHandlerTable &requests = m_server.requestHandlers();
    const auto plugRequest = [&](const char *name, Work work) {
        requests.plug(QString::fromLatin1(name), [this, label = QString::fromLatin1(name), work](ActionValue &record) {
            return request(label, record, work);
        });
    };
    plugRequest("GuestIn_O", [this](ActionValue &r) { return m_guests.GuestIn_O(r); });
    plugRequest("GuestOut_O", [this](ActionValue &r) { return m_guests.GuestOut_O(r); });
    plugRequest("GuestdataChange_O", [this](ActionValue &r) { return m_guests.GuestdataChange_O(r); });
    // Request name and method differ here; errors are reported under the request name,
    // GuestdataLang_O.
    plugRequest("GuestdataLang_O", [this](ActionValue &r) { return m_guests.GuestdataPass_O(r); });
    plugRequest("RoomEquipment_O", [this](ActionValue &r) { return m_guests.RoomEquipment_O(r); });
    // The check takes nothing from the record and runs outside request(): an error is reported and
    // gives false, but no AnswerStat is set.
    requests.plug(QStringLiteral("IwkcChk"), [this](ActionValue &) {
        try {
            return m_wakeups.IwkcChk();
        } catch (const RaisedError &error) {
            m_context.error(error.number(), QStringLiteral("IwkcChk/") + error.source(), error.description());
            return false;
        }
    });
    // The device-request handlers find rooms (the postings' search) and
    // reservations, notify the front office and resolve virtual numbers
    // through these handlers.
    m_context.setLookups(std::make_shared<SvrFrontOfficeLookups>(m_server, m_notes, m_numbers, m_context.sharedLookups()));
    // The guest records go on to the devices after the room assignments;
    // where no handler of those is plugged they go on unchanged.
    if (!requests.has(QStringLiteral("RoomAssignmentToPms")))
        requests.plug(QStringLiteral("RoomAssignmentToPms"), [](ActionValue &) { return true; });
}

void SvrGuestSyncHandlers::linkStarted()
{
    m_wakeups.startTimer();
}

// Called once inTransaction has returned, so what leaves here belongs to committed writes. The
// guest records go before the wake-up reports.
void SvrGuestSyncHandlers::sendDeferred()
{
    for (ActionValue &record : m_guests.takeDeferred())
        m_context.passToQor(record);
    m_wakeups.flushReports();
}

bool SvrGuestSyncHandlers::device(const QString &label, ActionValue &record, const Work &work)
{
    bool result = false;
    try {
        m_context.inTransaction([&] { result = work(record); });
    } catch (const RaisedError &error) {
        // The returned list is dropped on purpose: these records and reports belong to writes that
        // were rolled back, and left in place they would go out with the next handler that
        // succeeds.
        m_guests.takeDeferred();
        m_wakeups.dropReports();
        m_context.error(error.number(), label + QStringLiteral("/") + error.source(), error.description());
        answerDevice(record, error);
        return false;
    }
    sendDeferred();
    return result;
}

bool SvrGuestSyncHandlers::request(const QString &label, ActionValue &record, const Work &work)
{
    bool result = false;
    // The handler changes a copy, which replaces the record after the commit. If it raises, the
    // record keeps the values it came with and gains just AnswerStat, so no half-completed record
    // gets out.
    ActionValue working = record;
    try {
        m_context.inTransaction([&] { result = work(working); });
    } catch (const RaisedError &error) {
        m_guests.takeDeferred();
        m_wakeups.dropReports();
        m_context.error(error.number(), label + QStringLiteral("/") + error.source(), error.description());
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(StatusOf(error)));
        return false;
    }
    record = working;
    sendDeferred();
    return result;
}

void SvrGuestSyncHandlers::answerDevice(ActionValue &record, const RaisedError &error)
{
    // A device that asks gets an answer with the status; an event has none
    // to get, its error is reported above.
    const QString name = Ctx::attr(record, QStringLiteral("ActionName")).toString();
    QString reply, requestName;
    const qint32 kind
        = GetActionReqType(Variant(name), reply, requestName, Ctx::attr(record, QStringLiteral("RequestType")));
    if (kind != ReqKind_DeviceRequest)
        return;
    ActionValue answer = record;
    Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(StatusOf(error)));
    Ctx::setAttr(answer, QStringLiteral("ActionName"),
                 Variant(ActionOutPrefix + (reply.isEmpty() ? GetActionName(record) : reply)));
    // device() calls this from its catch block. An error while sending is reported and ends here,
    // so device() still returns false instead of raising.
    try {
        m_context.passToQor(answer);
    } catch (const RaisedError &again) {
        m_context.error(again.number(), QStringLiteral("AnswerDevice/") + again.source(), again.description());
    }
}

} // namespace qor
