// Registration of the server link drivers.
#include "server/ServerLinkDrivers.h"

#include "definitions/DriverFactory.h"
#include "server/ParseSvrClass.h"
#include "server/ParseSvrEftClass.h"
#include "server/ParseSvrVXAClass.h"

namespace qor {

// Gives the factory a creator for each of three stems, and every call of a creator makes a new
// object. The stem ParseSvrVXC is served by ParseSvrVXAClass, whose name differs from it.
void RegisterServerLinkDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseSERV"), [] { return std::make_unique<ParseSvrClass>(); });
    factory.setCreator(QStringLiteral("ParseSvrEft"), [] { return std::make_unique<ParseSvrEftClass>(); });
    factory.setCreator(QStringLiteral("ParseSvrVXC"), [] { return std::make_unique<ParseSvrVXAClass>(); });
}

} // namespace qor
