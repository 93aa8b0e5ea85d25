// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/ParseHCXClass.h"
#include "drivers/pbx/ParseSATClass.h"

namespace qor {

void RegisterPbxDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<ParseCSBClass>(); });
    factory.setCreator(QStringLiteral("ParseSAT"), [] { return std::make_unique<ParseSATClass>(); });
    factory.setCreator(QStringLiteral("ParseHCX"), [] { return std::make_unique<ParseHCXClass>(); });
}

} // namespace qor
