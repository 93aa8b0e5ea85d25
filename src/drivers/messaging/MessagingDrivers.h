// Registration of the messaging drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the messaging drivers built so far.
void RegisterMessagingDrivers(DriverFactory &factory);

} // namespace qor
