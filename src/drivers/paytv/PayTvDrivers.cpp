// Registration of the pay-TV drivers.
#include "drivers/paytv/PayTvDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/paytv/ParseCISClass.h"

namespace qor {

void RegisterPayTvDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCIS"), [] { return std::make_unique<ParseCISClass>(); });
}

} // namespace qor
