// Enters the drivers of the interface server into a driver factory.
#pragma once

namespace qor {

class DriverFactory;

// Sets the creator of the stem "ParseSERV" (the interface server object).
void RegisterServerDrivers(DriverFactory &factory);

} // namespace qor
