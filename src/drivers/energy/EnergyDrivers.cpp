// Registration of the energy-management drivers.
#include "drivers/energy/EnergyDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/energy/ParseHONClass.h"
#include "drivers/energy/ParseITCClass.h"
#include "drivers/energy/ParseKPGClass.h"
#include "drivers/energy/ParseLNGClass.h"
#include "drivers/energy/ParseNRGClass.h"
#include "drivers/energy/ParseORIClass.h"
#include "drivers/energy/ParsePEGClass.h"
#include "drivers/energy/ParseRSEClass.h"
#include "drivers/energy/ParseSAUClass.h"
#include "drivers/energy/ParseSSEClass.h"
#include "drivers/energy/ParseTECClass.h"
#include "drivers/energy/ProtPEGClass.h"
#include "drivers/energy/ProtSAEClass.h"

namespace qor {

void RegisterEnergyDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseKPG"), [] { return std::make_unique<ParseKPGClass>(); });
    factory.setCreator(QStringLiteral("ParseLNG"), [] { return std::make_unique<ParseLNGClass>(); });
    factory.setCreator(QStringLiteral("ParseHON"), [] { return std::make_unique<ParseHONClass>(); });
    factory.setCreator(QStringLiteral("ParseSAU"), [] { return std::make_unique<ParseSAUClass>(); });
    factory.setCreator(QStringLiteral("ParseSSE"), [] { return std::make_unique<ParseSSEClass>(); });
    factory.setCreator(QStringLiteral("ParseRSE"), [] { return std::make_unique<ParseRSEClass>(); });
    factory.setCreator(QStringLiteral("ParseORI"), [] { return std::make_unique<ParseORIClass>(); });
    factory.setCreator(QStringLiteral("ParseTEC"), [] { return std::make_unique<ParseTECClass>(); });
    factory.setCreator(QStringLiteral("ParseNRG"), [] { return std::make_unique<ParseNRGClass>(); });
    factory.setCreator(QStringLiteral("ParsePEG"), [] { return std::make_unique<ParsePEGClass>(); });
    factory.setCreator(QStringLiteral("ParseITC"), [] { return std::make_unique<ParseITCClass>(); });
}

void RegisterEnergyFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_SAE"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtSAEClass>()); });
    factory.add(QStringLiteral("LLC_PEG"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtPEGClass>()); });
}

} // namespace qor
