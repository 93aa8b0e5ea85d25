// Plugs the interface server's handlers of device requests (card payments
// and courtesy cards, guest messages, check details and the locator, room
// equipment, the bill view and the remote check-out) and of the workstations' card requests into the server's
// handler tables. Each device handler runs to an answer: an error it
// raises is reported and, where the device waits, answered with a status.
#pragma once

#include <memory>

namespace qor {

class ParseSvrClass;
class SvrDeviceLookups;

class SvrDeviceRequests
{
public:
    static void Plug(ParseSvrClass &server);
    // The shared lookups; nullptr goes back to the stand-in that refuses.
    static void SetLookups(ParseSvrClass &server, std::shared_ptr<SvrDeviceLookups> lookups);
};

} // namespace qor
