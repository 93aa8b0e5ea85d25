// Registration of the point-of-sale drivers.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the point-of-sale drivers built so far.
void RegisterPosDrivers(DriverFactory &factory);
// Enters the framings that only point-of-sale drivers use (LLC_RC2, LLC_CME).
void RegisterPosFramings(FramingFactory &factory);

} // namespace qor
