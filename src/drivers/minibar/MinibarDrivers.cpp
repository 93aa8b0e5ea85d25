// Registration of the minibar drivers.
#include "drivers/minibar/MinibarDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/minibar/ParseBUTClass.h"
#include "drivers/minibar/ParseHXQClass.h"
#include "drivers/minibar/ParseNCSClass.h"
#include "drivers/minibar/ParseROBClass.h"
#include "drivers/minibar/ParseSCBClass.h"
#include "drivers/minibar/ParseSVTClass.h"
#include "drivers/minibar/ParseYAVClass.h"
#include "drivers/minibar/ProtNCSClass.h"

namespace qor {

// Maps driver and framing names to small functions that each make a new object when called.
// Registration itself constructs no driver or framing, so their constructors run only when a
// creator is called. The names are the keys by which the factories are filled, so they must stay
// equal to the ones asked for.
void RegisterMinibarDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseBUT"), [] { return std::make_unique<ParseBUTClass>(); });
    factory.setCreator(QStringLiteral("ParseHXQ"), [] { return std::make_unique<ParseHXQClass>(); });
    factory.setCreator(QStringLiteral("ParseNCS"), [] { return std::make_unique<ParseNCSClass>(); });
    factory.setCreator(QStringLiteral("ParseROB"), [] { return std::make_unique<ParseROBClass>(); });
    factory.setCreator(QStringLiteral("ParseSCB"), [] { return std::make_unique<ParseSCBClass>(); });
    factory.setCreator(QStringLiteral("ParseSVT"), [] { return std::make_unique<ParseSVTClass>(); });
    factory.setCreator(QStringLiteral("ParseYAV"), [] { return std::make_unique<ParseYAVClass>(); });
}

void RegisterMinibarFramings(FramingFactory &factory)
{
    // The result is converted to the base pointer explicitly, which makes the lambda's return type
    // exactly that of a ProtMainClass owner; ownership goes to whoever calls the creator.
    factory.add(QStringLiteral("LLC_NCS"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtNCSClass>()); });
}

} // namespace qor
