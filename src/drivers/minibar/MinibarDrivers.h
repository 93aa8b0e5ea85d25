// Registration of the minibar drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the minibar drivers built so far.
void RegisterMinibarDrivers(DriverFactory &factory);

} // namespace qor
