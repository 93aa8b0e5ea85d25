// Registration of the point-of-sale drivers.
#include "drivers/pos/PosDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/pos/ParseGTFClass.h"
#include "drivers/pos/ParseVXAClass.h"

namespace qor {

void RegisterPosDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseVXA"), [] { return std::make_unique<ParseVXAClass>(); });
    factory.setCreator(QStringLiteral("ParseGTF"), [] { return std::make_unique<ParseGTFClass>(); });
}

} // namespace qor
