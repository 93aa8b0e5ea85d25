// Registration of the pay-TV drivers.
#include "drivers/paytv/PayTvDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/paytv/ParseCISClass.h"
#include "drivers/paytv/ParseProdacClass.h"

namespace qor {

void RegisterPayTvDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCIS"), [] { return std::make_unique<ParseCISClass>(); });
    factory.setCreator(QStringLiteral("ParsePPC"), [] { return std::make_unique<ParseProdacClass>(); });
}

} // namespace qor
