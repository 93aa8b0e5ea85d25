// Registration of the interface server drivers.
#include "server/ServerDriverRegistration.h"

#include "definitions/DriverFactory.h"
#include "server/ParseSvrClass.h"

namespace qor {

void RegisterServerDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseSERV"), [] { return std::make_unique<ParseSvrClass>(); });
}

} // namespace qor
