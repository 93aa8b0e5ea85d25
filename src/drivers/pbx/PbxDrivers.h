// Registration of the telephone-switch drivers.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the telephone-switch drivers built so far.
void RegisterPbxDrivers(DriverFactory &factory);
// Enters the framings that only the telephone switches use.
void RegisterPbxFramings(FramingFactory &factory);

} // namespace qor
