// Registration of the messaging drivers.
#include "drivers/messaging/MessagingDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/messaging/ParseNRAClass.h"

namespace qor {

void RegisterMessagingDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseNRA"), [] { return std::make_unique<ParseNRAClass>(); });
}

} // namespace qor
