// Registration of the door-lock drivers.
#include "drivers/doorlock/DoorLockDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/doorlock/ParseCKSClass.h"
#include "drivers/doorlock/ParseHT24Class.h"
#include "drivers/doorlock/ParseIHVClass.h"
#include "drivers/doorlock/ParseMIAClass.h"
#include "drivers/doorlock/ParseMSTClass.h"
#include "drivers/doorlock/ParseSLKClass.h"
#include "drivers/doorlock/ParseTLXClass.h"
#include "drivers/doorlock/ParseVC2Class.h"
#include "drivers/doorlock/ParseVC3Class.h"
#include "drivers/doorlock/ParseYALClass.h"

namespace qor {

void RegisterDoorLockDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseTLX"), [] { return std::make_unique<ParseTLXClass>(); });
    factory.setCreator(QStringLiteral("ParseMIA"), [] { return std::make_unique<ParseMIAClass>(); });
    factory.setCreator(QStringLiteral("ParseVC3"), [] { return std::make_unique<ParseVC3Class>(); });
    factory.setCreator(QStringLiteral("ParseVC2"), [] { return std::make_unique<ParseVC2Class>(); });
    factory.setCreator(QStringLiteral("ParseHT24"), [] { return std::make_unique<ParseHT24Class>(); });
    factory.setCreator(QStringLiteral("ParseIHV"), [] { return std::make_unique<ParseIHVClass>(); });
    factory.setCreator(QStringLiteral("ParseSLK"), [] { return std::make_unique<ParseSLKClass>(); });
    factory.setCreator(QStringLiteral("ParseCKS"), [] { return std::make_unique<ParseCKSClass>(); });
    factory.setCreator(QStringLiteral("ParseMST"), [] { return std::make_unique<ParseMSTClass>(); });
    factory.setCreator(QStringLiteral("ParseYAL"), [] { return std::make_unique<ParseYALClass>(); });
}

} // namespace qor
