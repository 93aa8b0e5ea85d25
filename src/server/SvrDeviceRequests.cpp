// The registration of the device-request handlers.
#include "server/SvrDeviceRequests.h"

#include "actions/ActionNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/ParseSvrClass.h"
#include "server/SvrBillView.h"
#include "server/SvrCardHandlers.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrKeyHandlers.h"
#include "server/SvrMessageHandlers.h"
#include "server/SvrRoomAssignments.h"
#include "server/SvrRoomEquipment.h"

namespace qor {

namespace {

// Connects action names with the handler objects that serve them. Plug attaches a context to the
// server, builds one set of handlers on it and registers small callables in two tables: device
// actions under a prefixed name, workstation requests under a plain one. The callables share the
// set, which lives as long as one of them does. A call passes the action record to its handler and
// returns that handler's bool. SetLookups hands the shared lookups to the same context, so Plug
// has to run first.
struct Handlers
{
    explicit Handlers(SvrHandlerContext &context)
        : assignments(context), bills(context), cards(context), keys(context), messages(context), rooms(context)
    {
    }
    SvrRoomAssignments assignments;
    SvrBillView bills;
    SvrCardHandlers cards;
    SvrKeyHandlers keys;
    SvrMessageHandlers messages;
    SvrRoomEquipment rooms;
};

} // namespace

void SvrDeviceRequests::Plug(ParseSvrClass &server)
{
    // The context must exist first, because the constructor of each handler takes a reference to
    // it.
    SvrHandlerContext &context = SvrHandlerContext::attach(server);
    // Shared ownership is needed because the callables in the tables outlive this function.
    auto handlers = std::make_shared<Handlers>(context);
    SvrHandlerTable &device = server.deviceHandlers();
    // The second parameter is a plain function pointer, so the lambdas passed in cannot capture
    // anything; they get the handlers as an argument instead.
    const auto plug = [&](const QString &action, bool (*run)(Handlers &, ActionValue &)) {
        device.plug(ActionInPrefix + action, [handlers, run](ActionValue &rec) { return run(*handlers, rec); });
    };
    plug(QStringLiteral("CcCourtesy"), [](Handlers &h, ActionValue &r) { return h.cards.CcCourtesy_I(r); });
    // These names end in the same handler, which receives only the record and not the name it was
    // plugged under.
    for (const char *name :
         {"CcUsage", "CpUsage", "CcCurrency", "CcAuthor", "CpAuthor", "CcSettl", "CpSettl", "CcPayOnly", "CpPayOnly"})
        plug(QLatin1String(name), [](Handlers &h, ActionValue &r) { return h.cards.CcCp_I(r); });
    plug(QStringLiteral("CancelReply"), [](Handlers &h, ActionValue &r) { return h.cards.CancelReply_I(r); });
    plug(QStringLiteral("CcBatchEntered"), [](Handlers &h, ActionValue &r) { return h.cards.CcBatchEntered_I(r); });
    plug(QStringLiteral("GuestCheckdetail"),
         [](Handlers &h, ActionValue &r) { return h.messages.GuestCheckdetail_I(r); });
    plug(QStringLiteral("GuestMess"), [](Handlers &h, ActionValue &r) { return h.messages.GuestMess_I(r); });
    plug(QStringLiteral("GuestMessDelete"),
         [](Handlers &h, ActionValue &r) { return h.messages.GuestMessDelete_I(r); });
    plug(QStringLiteral("GuestMessRequest"),
         [](Handlers &h, ActionValue &r) { return h.messages.GuestMessRequest_I(r); });
    // Here too the handler can tell the actions apart only by the record.
    for (const char *name : {"LocatorRetrieve", "LocatorOn", "LocatorOff"})
        plug(QLatin1String(name), [](Handlers &h, ActionValue &r) { return h.messages.Locator_I(r); });
    plug(QStringLiteral("GuestBillRequest"),
         [](Handlers &h, ActionValue &r) { return h.bills.GuestBillRequest_I(r); });
    plug(QStringLiteral("GuestRemoteChko"), [](Handlers &h, ActionValue &r) { return h.bills.GuestRemoteChko_I(r); });
    plug(QStringLiteral("RoomEquipment"), [](Handlers &h, ActionValue &r) { return h.rooms.RoomEquipment_I(r); });

    plug(QStringLiteral("KeyAnswer"), [](Handlers &h, ActionValue &r) { return h.keys.KeyAnswer_I(r); });
    plug(QStringLiteral("KeyRead"), [](Handlers &h, ActionValue &r) { return h.keys.KeyRead_I(r); });
    plug(QStringLiteral("RoomAssignment"),
         [](Handlers &h, ActionValue &r) { return h.assignments.RoomAssignment_I(r); });

    // These go into a separate table and without ActionInPrefix, so the keys here are the complete
    // names.
    SvrHandlerTable &requests = server.requestHandlers();
    requests.plug(QStringLiteral("CcCp_O"), [handlers](ActionValue &rec) { return handlers->cards.CcCp_O(rec); });
    requests.plug(QStringLiteral("KeyRequest_O"), [handlers](ActionValue &rec) { return handlers->keys.KeyRequest_O(rec); });
    requests.plug(QStringLiteral("KeydataChange_O"),
                  [handlers](ActionValue &rec) { return handlers->keys.KeydataChange_O(rec); });
    requests.plug(QStringLiteral("KeyDelete_O"), [handlers](ActionValue &rec) { return handlers->keys.KeyDelete_O(rec); });
    requests.plug(QStringLiteral("KeyRead_O"), [handlers](ActionValue &rec) { return handlers->keys.KeyRead_O(rec); });
    requests.plug(QStringLiteral("RoomAssignmentToPms"),
                  [handlers](ActionValue &rec) { return handlers->assignments.RoomAssignmentToPms(rec); });
}

void SvrDeviceRequests::SetLookups(ParseSvrClass &server, std::shared_ptr<SvrDeviceLookups> lookups)
{
    // Without a context nothing can hold the lookups and the call has no effect.
    if (SvrHandlerContext *context = SvrHandlerContext::of(server))
        context->setLookups(std::move(lookups));
}

} // namespace qor
