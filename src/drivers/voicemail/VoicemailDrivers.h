// Registration of the voicemail drivers.
#pragma once

namespace qor {

class DriverFactory;

// Enters the creators of the voicemail drivers built so far.
void RegisterVoicemailDrivers(DriverFactory &factory);

} // namespace qor
