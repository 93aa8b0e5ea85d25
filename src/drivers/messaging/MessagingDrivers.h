// Registration of the messaging drivers.
#pragma once

namespace qor {

class DriverFactory;
class FramingFactory;

// Enters the creators of the messaging drivers built so far.
void RegisterMessagingDrivers(DriverFactory &factory);
// Enters the creators of the messaging framings.
void RegisterMessagingFramings(FramingFactory &factory);

} // namespace qor
