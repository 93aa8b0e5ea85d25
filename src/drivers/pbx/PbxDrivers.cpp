// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/pbx/ParseCSBClass.h"

namespace qor {

void RegisterPbxDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<ParseCSBClass>(); });
}

} // namespace qor
