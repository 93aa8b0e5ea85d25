// Registration of the payment drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the payment drivers built so far.
void RegisterPaymentDrivers(DriverFactory &factory);

} // namespace qor
