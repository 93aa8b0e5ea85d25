// Registration of the link simulator.
#include "simulator/SimulatorLayers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "definitions/TransportFactory.h"
#include "simulator/CommSimClass.h"
#include "simulator/ParseSimClass.h"
#include "simulator/ProtSimClass.h"

namespace qor {

// Gives each factory a creator function under a fixed name. No simulator object is built here;
// each call of a creator makes a new one and passes its ownership on in a unique_ptr.
void RegisterSimulator()
{
    DriverFactory::instance().setCreator(QStringLiteral("ParseSIM"), [] { return std::make_unique<ParseSimClass>(); });
    FramingFactory::instance().add(QStringLiteral("LLC_SIM"), [] { return std::make_unique<ProtSimClass>(); });
    TransportFactory::instance().add(QStringLiteral("SIM"), [] { return std::make_unique<CommSimClass>(); });
}

} // namespace qor
