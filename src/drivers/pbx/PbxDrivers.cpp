// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/pbx/ParseA4LClass.h"
#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/ParseDP3Class.h"

namespace qor {

void RegisterPbxDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<ParseCSBClass>(); });
    factory.setCreator(QStringLiteral("ParseA4L"), [] { return std::make_unique<ParseA4LClass>(); });
    factory.setCreator(QStringLiteral("ParseDP3"), [] { return std::make_unique<ParseDP3Class>(); });
}

} // namespace qor
