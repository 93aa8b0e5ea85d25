// Registration of the energy-management drivers.
#include "drivers/energy/EnergyDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/energy/ParseKPGClass.h"

namespace qor {

void RegisterEnergyDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseKPG"), [] { return std::make_unique<ParseKPGClass>(); });
}

} // namespace qor
