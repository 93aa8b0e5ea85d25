// Registration of the payment drivers.
#pragma once

namespace qor {

class DriverFactory;
class TransportFactory;

// Enters the creators of the payment drivers built so far.
void RegisterPaymentDrivers(DriverFactory &factory);
// Enters the transport over the payment-terminal control ("OCX_SRP").
void RegisterPaymentTransports(TransportFactory &factory);

} // namespace qor
