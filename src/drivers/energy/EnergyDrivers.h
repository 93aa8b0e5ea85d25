// Registration of the energy-management drivers.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the energy-management drivers built so far.
void RegisterEnergyDrivers(DriverFactory &factory);
// Enters the framings that only the energy-management drivers use.
void RegisterEnergyFramings(FramingFactory &factory);

} // namespace qor
