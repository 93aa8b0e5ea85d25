// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/pbx/ParseA44Class.h"
#include "drivers/pbx/ParseABCClass.h"
#include "drivers/pbx/ParseA4LClass.h"
#include "drivers/pbx/ParseATDClass.h"
#include "drivers/pbx/ParseCORClass.h"
#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/ParseDASClass.h"
#include "drivers/pbx/ParseDP3Class.h"
#include "drivers/pbx/ParseDTWClass.h"
#include "drivers/pbx/ParseEBPClass.h"
#include "drivers/pbx/ParseF96Class.h"
#include "drivers/pbx/ParseFCSClass.h"
#include "drivers/pbx/ParseGFXClass.h"
#include "drivers/pbx/ParseH20Class.h"
#include "drivers/pbx/ParseHC3Class.h"
#include "drivers/pbx/ParseHCXClass.h"
#include "drivers/pbx/ParseHISClass.h"
#include "drivers/pbx/ParseINFClass.h"
#include "drivers/pbx/ParseLASClass.h"
#include "drivers/pbx/ParseM18Class.h"
#include "drivers/pbx/ParseM1GClass.h"
#include "drivers/pbx/ParseM2KClass.h"
#include "drivers/pbx/ParseS20Class.h"
#include "drivers/pbx/ParseO18Class.h"
#include "drivers/pbx/ParseSATClass.h"
#include "drivers/pbx/ParseSCVClass.h"
#include "drivers/pbx/ParseSLBClass.h"
#include "drivers/pbx/ParseSLVClass.h"
#include "drivers/pbx/ParseSOPClass.h"
#include "drivers/pbx/ParseTIGClass.h"
#include "drivers/pbx/ParseTNSClass.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "drivers/pbx/ProtDASClass.h"
#include "drivers/pbx/ProtDTWClass.h"
#include "drivers/pbx/ProtEBPClass.h"
#include "drivers/pbx/ProtS20Class.h"
#include "drivers/pbx/ProtHSKClass.h"
#include "drivers/pbx/ProtM18Class.h"
#include "drivers/pbx/ProtM1GClass.h"
#include "drivers/pbx/ProtSLBClass.h"
#include "drivers/pbx/ProtSLVCDRClass.h"

namespace qor {

void RegisterPbxDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<ParseCSBClass>(); });
    factory.setCreator(QStringLiteral("ParseA4L"), [] { return std::make_unique<ParseA4LClass>(); });
    factory.setCreator(QStringLiteral("ParseDP3"), [] { return std::make_unique<ParseDP3Class>(); });
    factory.setCreator(QStringLiteral("ParseSAT"), [] { return std::make_unique<ParseSATClass>(); });
    factory.setCreator(QStringLiteral("ParseHCX"), [] { return std::make_unique<ParseHCXClass>(); });
    factory.setCreator(QStringLiteral("ParseSLB"), [] { return std::make_unique<ParseSLBClass>(); });
    factory.setCreator(QStringLiteral("ParseSLV"), [] { return std::make_unique<ParseSLVClass>(); });
    factory.setCreator(QStringLiteral("ParseEBP"), [] { return std::make_unique<ParseEBPClass>(); });
    factory.setCreator(QStringLiteral("ParseM2K"), [] { return std::make_unique<ParseM2KClass>(); });
    factory.setCreator(QStringLiteral("ParseSCV"), [] { return std::make_unique<ParseSCVClass>(); });
    factory.setCreator(QStringLiteral("ParseA44"), [] { return std::make_unique<ParseA44Class>(); });
    factory.setCreator(QStringLiteral("ParseDTW"), [] { return std::make_unique<ParseDTWClass>(); });
    factory.setCreator(QStringLiteral("ParseS20"), [] { return std::make_unique<ParseS20Class>(); });
    factory.setCreator(QStringLiteral("ParseDAS"), [] { return std::make_unique<ParseDASClass>(); });
    factory.setCreator(QStringLiteral("ParseSOP"), [] { return std::make_unique<ParseSOPClass>(); });
    factory.setCreator(QStringLiteral("ParseTNS"), [] { return std::make_unique<ParseTNSClass>(); });
    factory.setCreator(QStringLiteral("ParseATD"), [] { return std::make_unique<ParseATDClass>(); });
    factory.setCreator(QStringLiteral("ParseHIS"), [] { return std::make_unique<ParseHISClass>(); });
    factory.setCreator(QStringLiteral("ParseHC3"), [] { return std::make_unique<ParseHC3Class>(); });
    factory.setCreator(QStringLiteral("ParseCOR"), [] { return std::make_unique<ParseCORClass>(); });
    factory.setCreator(QStringLiteral("ParseGFX"), [] { return std::make_unique<ParseGFXClass>(); });
    factory.setCreator(QStringLiteral("ParseTIG"), [] { return std::make_unique<ParseTIGClass>(); });
    factory.setCreator(QStringLiteral("ParseABC"), [] { return std::make_unique<ParseABCClass>(); });
    factory.setCreator(QStringLiteral("ParseO18"), [] { return std::make_unique<ParseO18Class>(); });
    factory.setCreator(QStringLiteral("ParseFCS"), [] { return std::make_unique<ParseFCSClass>(); });
    factory.setCreator(QStringLiteral("ParseLAS"), [] { return std::make_unique<ParseLASClass>(); });
    factory.setCreator(QStringLiteral("ParseF96"), [] { return std::make_unique<ParseF96Class>(); });
    factory.setCreator(QStringLiteral("ParseM18"), [] { return std::make_unique<ParseM18Class>(); });
    factory.setCreator(QStringLiteral("ParseM1G"), [] { return std::make_unique<ParseM1GClass>(); });
    factory.setCreator(QStringLiteral("ParseINF"), [] { return std::make_unique<ParseINFClass>(); });
    factory.setCreator(QStringLiteral("ParseH20"), [] { return std::make_unique<ParseH20Class>(); });
}

void RegisterPbxFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_ACOM"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtACOMClass>()); });
    factory.add(QStringLiteral("LLC_DAS"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtDASClass>()); });
    factory.add(QStringLiteral("LLC_DTW"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtDTWClass>()); });
    factory.add(QStringLiteral("LLC_SLB"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtSLBClass>()); });
    factory.add(QStringLiteral("LLC_EBP"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtEBPClass>()); });
    factory.add(QStringLiteral("LLC_S20"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtS20Class>()); });
    factory.add(QStringLiteral("LLC_HSK"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtHSKClass>()); });
    factory.add(QStringLiteral("LLC_M18"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtM18Class>()); });
    factory.add(QStringLiteral("LLC_M1G"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtM1GClass>()); });
    factory.add(QStringLiteral("LLC_SLVCDR"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtSLVCDRClass>()); });
}

} // namespace qor
