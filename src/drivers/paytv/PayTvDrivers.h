// Registration of the pay-TV drivers and framings.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the pay-TV drivers built so far.
void RegisterPayTvDrivers(DriverFactory &factory);
// Enters the creators of the pay-TV family's own framings.
void RegisterPayTvFramings(FramingFactory &factory);

} // namespace qor
