// Registration of the telephone-switch drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the telephone-switch drivers built so far.
void RegisterPbxDrivers(DriverFactory &factory);

} // namespace qor
