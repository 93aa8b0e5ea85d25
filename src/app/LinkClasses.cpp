// One start-up registration of the layer classes of every library.
#include "app/LinkClasses.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "pmslink/PmsLinkDrivers.h"
#include "server/ServerDriverRegistration.h"
#include "server/ServerTransportRegistration.h"
#include "simulator/SimulatorLayers.h"
#include "transports/TransportRegistration.h"

namespace qor {

void RegisterLinkClasses()
{
    RegisterDrivers();
    RegisterPmsLinkDrivers(DriverFactory::instance());
    RegisterServerDrivers(DriverFactory::instance());
    RegisterFramings();
    RegisterTransports();
    RegisterServerTransports();
    RegisterSimulator();
}

} // namespace qor
