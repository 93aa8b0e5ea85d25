// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/pbx/ParseA4LClass.h"
#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/ParseDP3Class.h"
#include "drivers/pbx/ParseHCXClass.h"
#include "drivers/pbx/ParseSATClass.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "drivers/pbx/ProtDTWClass.h"

namespace qor {

void RegisterPbxDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<ParseCSBClass>(); });
    factory.setCreator(QStringLiteral("ParseA4L"), [] { return std::make_unique<ParseA4LClass>(); });
    factory.setCreator(QStringLiteral("ParseDP3"), [] { return std::make_unique<ParseDP3Class>(); });
    factory.setCreator(QStringLiteral("ParseSAT"), [] { return std::make_unique<ParseSATClass>(); });
    factory.setCreator(QStringLiteral("ParseHCX"), [] { return std::make_unique<ParseHCXClass>(); });
}

void RegisterPbxFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_ACOM"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtACOMClass>()); });
    factory.add(QStringLiteral("LLC_DTW"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtDTWClass>()); });
}

} // namespace qor
