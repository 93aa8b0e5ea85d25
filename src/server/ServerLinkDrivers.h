// Registration of the drivers of the server links in the driver factory.
#pragma once

namespace qor {

class DriverFactory;

// Sets the creators of the stems that the server links serve
// ("ParseSERV", "ParseSvrEft", "ParseSvrVXC"), keeping their option groups.
void RegisterServerLinkDrivers(DriverFactory &factory);

} // namespace qor
