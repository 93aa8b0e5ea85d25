// The option groups of the door-lock, payment, point-of-sale, pay-TV,
// energy-management, minibar and messaging drivers: each family's table is
// compiled in, and every stem it lists gets its group in the driver factory.
#pragma once

#include <QStringList>

namespace qor {

class DriverFactory;

// Registers the option groups of every family, keeping the creators the
// stems have already. Returns the stems registered, family by family.
QStringList RegisterDeviceDriverOptions(DriverFactory &factory);

} // namespace qor
