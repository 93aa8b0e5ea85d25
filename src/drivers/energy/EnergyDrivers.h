// Registration of the energy-management drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the energy-management drivers built so far.
void RegisterEnergyDrivers(DriverFactory &factory);

} // namespace qor
