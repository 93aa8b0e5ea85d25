// Registration of the door-lock drivers.
#include "drivers/doorlock/DoorLockDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/doorlock/ParseCKSClass.h"
#include "drivers/doorlock/ParseFNTClass.h"
#include "drivers/doorlock/ParseHLSClass.h"
#include "drivers/doorlock/ParseHT24Class.h"
#include "drivers/doorlock/ParseIHVClass.h"
#include "drivers/doorlock/ParseILUClass.h"
#include "drivers/doorlock/ParseMIAClass.h"
#include "drivers/doorlock/ParseMIWClass.h"
#include "drivers/doorlock/ParseMLKClass.h"
#include "drivers/doorlock/ParseMSTClass.h"
#include "drivers/doorlock/ParseNM9Class.h"
#include "drivers/doorlock/ParseSLKClass.h"
#include "drivers/doorlock/ParseTESClass.h"
#include "drivers/doorlock/ParseTLPClass.h"
#include "drivers/doorlock/ParseTLXClass.h"
#include "drivers/doorlock/ParseUQYClass.h"
#include "drivers/doorlock/ParseVC1Class.h"
#include "drivers/doorlock/ParseVC2Class.h"
#include "drivers/doorlock/ParseVC3Class.h"
#include "drivers/doorlock/ParseVCTClass.h"
#include "drivers/doorlock/ParseXML_DLSClass.h"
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
    factory.setCreator(QStringLiteral("ParseVCT"), [] { return std::make_unique<ParseVCTClass>(); });
    factory.setCreator(QStringLiteral("ParseTLP"), [] { return std::make_unique<ParseTLPClass>(); });
    factory.setCreator(QStringLiteral("ParseXML_Dls"), [] { return std::make_unique<ParseXML_DLSClass>(); });
    factory.setCreator(QStringLiteral("ParseMLK"), [] { return std::make_unique<ParseMLKClass>(); });
    factory.setCreator(QStringLiteral("ParseUQY"), [] { return std::make_unique<ParseUQYClass>(); });
    factory.setCreator(QStringLiteral("ParseTES"), [] { return std::make_unique<ParseTESClass>(); });
    factory.setCreator(QStringLiteral("ParseFNT"), [] { return std::make_unique<ParseFNTClass>(); });
    factory.setCreator(QStringLiteral("ParseMIW"), [] { return std::make_unique<ParseMIWClass>(); });
    factory.setCreator(QStringLiteral("ParseNM9"), [] { return std::make_unique<ParseNM9Class>(); });
    factory.setCreator(QStringLiteral("ParseILU"), [] { return std::make_unique<ParseILUClass>(); });
    factory.setCreator(QStringLiteral("ParseVC1"), [] { return std::make_unique<ParseVC1Class>(); });
    factory.setCreator(QStringLiteral("ParseHLS"), [] { return std::make_unique<ParseHLSClass>(); });
}

} // namespace qor
