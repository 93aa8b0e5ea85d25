// Registration of the minibar drivers.
#include "drivers/minibar/MinibarDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/minibar/ParseHXQClass.h"

namespace qor {

void RegisterMinibarDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseHXQ"), [] { return std::make_unique<ParseHXQClass>(); });
}

} // namespace qor
