// Registration of the door-lock drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the door-lock drivers built so far.
void RegisterDoorLockDrivers(DriverFactory &factory);

} // namespace qor
