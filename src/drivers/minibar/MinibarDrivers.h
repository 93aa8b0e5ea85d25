// Registration of the minibar drivers.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the minibar drivers built so far.
void RegisterMinibarDrivers(DriverFactory &factory);
// Enters the creators of the minibar family's own framings.
void RegisterMinibarFramings(FramingFactory &factory);

} // namespace qor
