// Registration of the point-of-sale drivers.
#include "drivers/pos/PosDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/pos/ParseVXAClass.h"

namespace qor {

void RegisterPosDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseVXA"), [] { return std::make_unique<ParseVXAClass>(); });
}

} // namespace qor
