// Registration of the payment drivers.
#pragma once

namespace qor {

class DriverFactory;
class TransportFactory;
class FramingFactory;

// Enters the creators of the payment drivers built so far.
void RegisterPaymentDrivers(DriverFactory &factory);
// Enters the transport over the payment-terminal control ("OCX_SRP").
void RegisterPaymentTransports(TransportFactory &factory);
// Enters the framing of the payment-terminal server ("LLC_MNS").
void RegisterPaymentFramings(FramingFactory &factory);

} // namespace qor
