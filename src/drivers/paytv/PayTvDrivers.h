// Registration of the pay-TV drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the pay-TV drivers built so far.
void RegisterPayTvDrivers(DriverFactory &factory);

} // namespace qor
