// Registration of the link simulator's driver, framing and transport with
// the factories that create them by configured name.
#pragma once

namespace qor {

// Sets the creator of the driver stem "ParseSIM" (keeping its option group)
// and enters the framing "LLC_SIM" and the transport "SIM".
void RegisterSimulator();

} // namespace qor
