// Registration of the pay-TV drivers and framings.
#include "drivers/paytv/PayTvDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/paytv/ParseCBCClass.h"
#include "drivers/paytv/ParseCISClass.h"
#include "drivers/paytv/ParseDHSClass.h"
#include "drivers/paytv/ParseGASClass.h"
#include "drivers/paytv/ParseGSVClass.h"
#include "drivers/paytv/ParseLDGClass.h"
#include "drivers/paytv/ParseMENClass.h"
#include "drivers/paytv/ParseMNEClass.h"
#include "drivers/paytv/ParseOCVClass.h"
#include "drivers/paytv/ParseMOVClass.h"
#include "drivers/paytv/ParseProdacClass.h"
#include "drivers/paytv/ParseTC2Class.h"
#include "drivers/paytv/ParseTC3Class.h"
#include "drivers/paytv/ParseTGLClass.h"
#include "drivers/paytv/ParseTOVClass.h"
#include "drivers/paytv/ParseVDEClass.h"
#include "drivers/paytv/ParseWSWClass.h"
#include "drivers/paytv/ProtWSWClass.h"

namespace qor {

void RegisterPayTvDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCBC"), [] { return std::make_unique<ParseCBCClass>(); });
    factory.setCreator(QStringLiteral("ParseCIS"), [] { return std::make_unique<ParseCISClass>(); });
    factory.setCreator(QStringLiteral("ParseDHS"), [] { return std::make_unique<ParseDHSClass>(); });
    factory.setCreator(QStringLiteral("ParseGAS"), [] { return std::make_unique<ParseGASClass>(); });
    factory.setCreator(QStringLiteral("ParseGSV"), [] { return std::make_unique<ParseGSVClass>(); });
    factory.setCreator(QStringLiteral("ParseLDG"), [] { return std::make_unique<ParseLDGClass>(); });
    factory.setCreator(QStringLiteral("ParseMEN"), [] { return std::make_unique<ParseMENClass>(); });
    factory.setCreator(QStringLiteral("ParseMNE"), [] { return std::make_unique<ParseMNEClass>(); });
    factory.setCreator(QStringLiteral("ParseOCV"), [] { return std::make_unique<ParseOCVClass>(); });
    factory.setCreator(QStringLiteral("ParseMOV"), [] { return std::make_unique<ParseMOVClass>(); });
    factory.setCreator(QStringLiteral("ParsePPC"), [] { return std::make_unique<ParseProdacClass>(); });
    factory.setCreator(QStringLiteral("ParseTC2"), [] { return std::make_unique<ParseTC2Class>(); });
    factory.setCreator(QStringLiteral("ParseTC3"), [] { return std::make_unique<ParseTC3Class>(); });
    factory.setCreator(QStringLiteral("ParseTGL"), [] { return std::make_unique<ParseTGLClass>(); });
    factory.setCreator(QStringLiteral("ParseTOV"), [] { return std::make_unique<ParseTOVClass>(); });
    factory.setCreator(QStringLiteral("ParseVDE"), [] { return std::make_unique<ParseVDEClass>(); });
    factory.setCreator(QStringLiteral("ParseWSW"), [] { return std::make_unique<ParseWSWClass>(); });
}

void RegisterPayTvFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_WSW"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtWSWClass>()); });
}

} // namespace qor
