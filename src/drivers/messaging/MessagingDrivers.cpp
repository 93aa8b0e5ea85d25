// Registration of the messaging drivers.
#include "drivers/messaging/MessagingDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/messaging/ParseMCRClass.h"
#include "drivers/messaging/ParseNRAClass.h"
#include "drivers/messaging/ParseSRSClass.h"

namespace qor {

void RegisterMessagingDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseNRA"), [] { return std::make_unique<ParseNRAClass>(); });
    factory.setCreator(QStringLiteral("ParseSRS"), [] { return std::make_unique<ParseSRSClass>(); });
    factory.setCreator(QStringLiteral("ParseMCR"), [] { return std::make_unique<ParseMCRClass>(); });
}

} // namespace qor
