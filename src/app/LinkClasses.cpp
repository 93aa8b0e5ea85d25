// One start-up registration of the layer classes of every library.
#include "app/LinkClasses.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "pmslink/PmsLinkDrivers.h"
#include "server/ServerLinkDrivers.h"
#include "simulator/SimulatorLayers.h"
#include "transports/TransportRegistration.h"

namespace qor {

void RegisterLinkClasses()
{
    RegisterDrivers();
    RegisterPmsLinkDrivers(DriverFactory::instance());
    RegisterServerLinkDrivers(DriverFactory::instance());
    RegisterFramings();
    RegisterTransports();
    RegisterSimulator();
}

} // namespace qor
