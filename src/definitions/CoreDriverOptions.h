// The option groups of the core driver stems and the common tail of every
// driver node, entered into the driver factory. The creators already entered
// for a stem are kept, so the drivers may be registered before or after.
#pragma once

namespace qor {

class DriverFactory;

void RegisterCoreDriverOptions(DriverFactory &factory);

} // namespace qor
