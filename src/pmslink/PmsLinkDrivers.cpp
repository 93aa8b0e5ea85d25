// Registration of the PMS link drivers.
#include "pmslink/PmsLinkDrivers.h"

#include "definitions/DriverFactory.h"
#include "pmslink/ParseKovaClass.h"

namespace qor {

void RegisterPmsLinkDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseKOVA"), [] { return std::make_unique<ParseKovaClass>(); });
}

} // namespace qor
