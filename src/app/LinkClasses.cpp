// One start-up registration of the layer classes of every library.
#include "app/LinkClasses.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "definitions/TransportFactory.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/energy/EnergyDrivers.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/payment/PaymentDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "drivers/voicemail/VoicemailDrivers.h"
#include "pmslink/PmsLinkDrivers.h"
#include "server/ServerTransportRegistration.h"
#include "server/ServerLinkDrivers.h"
#include "simulator/SimulatorLayers.h"
#include "transports/TransportRegistration.h"

namespace qor {

void RegisterLinkClasses()
{
    RegisterDrivers();
    RegisterPmsLinkDrivers(DriverFactory::instance());
    RegisterPbxDrivers(DriverFactory::instance());
    RegisterMinibarDrivers(DriverFactory::instance());
    RegisterMessagingDrivers(DriverFactory::instance());
    RegisterDoorLockDrivers(DriverFactory::instance());
    RegisterEnergyDrivers(DriverFactory::instance());
    RegisterVoicemailDrivers(DriverFactory::instance());
    RegisterPosDrivers(DriverFactory::instance());
    RegisterPayTvDrivers(DriverFactory::instance());
    RegisterPaymentDrivers(DriverFactory::instance());
    RegisterPaymentTransports(TransportFactory::instance());
    RegisterServerLinkDrivers(DriverFactory::instance());
    RegisterFramings();
    RegisterPbxFramings(FramingFactory::instance());
    RegisterEnergyFramings(FramingFactory::instance());
    RegisterPosFramings(FramingFactory::instance());
    RegisterMinibarFramings(FramingFactory::instance());
    RegisterPaymentFramings(FramingFactory::instance());
    RegisterPayTvFramings(FramingFactory::instance());
    RegisterMessagingFramings(FramingFactory::instance());
    RegisterTransports();
    RegisterServerTransports();
    RegisterSimulator();
}

} // namespace qor
