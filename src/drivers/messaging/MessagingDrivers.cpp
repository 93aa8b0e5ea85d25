// Registration of the messaging drivers.
#include "drivers/messaging/MessagingDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/messaging/ParseIFXClass.h"
#include "drivers/messaging/ParseNHCClass.h"
#include "drivers/messaging/ParseNRAClass.h"
#include "drivers/messaging/ProtNHCClass.h"
#include "drivers/messaging/ParseHCZClass.h"
#include "drivers/messaging/ParseMCRClass.h"
#include "drivers/messaging/ParseNRAClass.h"
#include "drivers/messaging/ParsePRNClass.h"
#include "drivers/messaging/ParseSRSClass.h"
#include "drivers/messaging/ParseUNIClass.h"
#include "drivers/messaging/ProtHCZClass.h"
#include "drivers/messaging/ProtPRNClass.h"

namespace qor {

// Fills two factories with creator functions stored under text keys, one set for the drivers and
// one for the framings. No driver or framing is built while registering: an object comes into
// being when a factory runs the creator, which hands over sole ownership through a unique pointer.
// Of the driver names entered here, NHC, HCZ and PRN also have a framing under the same letters,
// with LLC_ in front.
void RegisterMessagingDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseNRA"), [] { return std::make_unique<ParseNRAClass>(); });
    factory.setCreator(QStringLiteral("ParseNHC"), [] { return std::make_unique<ParseNHCClass>(); });
    factory.setCreator(QStringLiteral("ParseIFX"), [] { return std::make_unique<ParseIFXClass>(); });
    factory.setCreator(QStringLiteral("ParseSRS"), [] { return std::make_unique<ParseSRSClass>(); });
    factory.setCreator(QStringLiteral("ParseMCR"), [] { return std::make_unique<ParseMCRClass>(); });
    factory.setCreator(QStringLiteral("ParseHCZ"), [] { return std::make_unique<ParseHCZClass>(); });
    factory.setCreator(QStringLiteral("ParsePRN"), [] { return std::make_unique<ParsePRNClass>(); });
    factory.setCreator(QStringLiteral("ParseUNI"), [] { return std::make_unique<ParseUNIClass>(); });
}

void RegisterMessagingFramings(FramingFactory &factory)
{
    // The pointer is converted inside the lambda, so that the creator's return type is already the
    // common base ProtMainClass and not the concrete framing.
    factory.add(QStringLiteral("LLC_NHC"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtNHCClass>()); });
    factory.add(QStringLiteral("LLC_HCZ"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtHCZClass>()); });
    factory.add(QStringLiteral("LLC_PRN"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtPRNClass>()); });
}

} // namespace qor
