// Registration of the point-of-sale drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the point-of-sale drivers built so far.
void RegisterPosDrivers(DriverFactory &factory);

} // namespace qor
