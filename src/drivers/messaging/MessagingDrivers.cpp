// Registration of the messaging drivers.
#include "drivers/messaging/MessagingDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/messaging/ParseIFXClass.h"
#include "drivers/messaging/ParseNHCClass.h"
#include "drivers/messaging/ParseNRAClass.h"
#include "drivers/messaging/ProtNHCClass.h"

namespace qor {

void RegisterMessagingDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseNRA"), [] { return std::make_unique<ParseNRAClass>(); });
    factory.setCreator(QStringLiteral("ParseNHC"), [] { return std::make_unique<ParseNHCClass>(); });
    factory.setCreator(QStringLiteral("ParseIFX"), [] { return std::make_unique<ParseIFXClass>(); });
}

void RegisterMessagingFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_NHC"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtNHCClass>()); });
}

} // namespace qor
