// The guest, wake-up, notification and resynchronisation handlers of one
// interface server, plugged into its handler tables from one place. Every
// handler runs in one transaction of the database transport: what it
// writes is committed before the records it made for the devices or the
// workstations leave; an error rolls its writes back and still reaches the
// side that asked, as an answer with a status.
#pragma once

#include "server/SvrForwarding.h"
#include "server/SvrFrontOfficeNotes.h"
#include "server/SvrGuestChanges.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrResync.h"
#include "server/SvrVirtualNumbers.h"
#include "server/SvrWakeupHandlers.h"

namespace qor {

class ParseSvrClass;
class RaisedError;

class SvrGuestSyncHandlers
{
public:
    explicit SvrGuestSyncHandlers(ParseSvrClass &server);

    // Plugs the handlers into the server's tables.
    void plug();
    // The link starts: the wake timer begins.
    void linkStarted();

    SvrHandlerContext &context() { return m_context; }
    SvrVirtualNumbers &numbers() { return m_numbers; }
    SvrForwarding &forwarding() { return m_forwarding; }
    SvrFrontOfficeNotes &notes() { return m_notes; }
    SvrWakeupHandlers &wakeups() { return m_wakeups; }
    SvrGuestChanges &guests() { return m_guests; }
    SvrResync &resync() { return m_resync; }

private:
    using Work = std::function<bool(ActionValue &)>;
    // A device action: one transaction; an error answers the device.
    bool device(const QString &label, ActionValue &record, const Work &work);
    // A workstation request: one transaction; an error leaves the status
    // for the reader's answer to the workstation.
    bool request(const QString &label, ActionValue &record, const Work &work);
    void answerDevice(ActionValue &record, const RaisedError &error);
    void sendDeferred();

    ParseSvrClass &m_server;
    SvrHandlerContext &m_context;
    SvrVirtualNumbers m_numbers;
    SvrForwarding m_forwarding;
    SvrFrontOfficeNotes m_notes;
    SvrWakeupHandlers m_wakeups;
    SvrGuestChanges m_guests;
    SvrResync m_resync;
};

} // namespace qor
