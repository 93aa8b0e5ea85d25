// Registration of the telephone-switch drivers.
#include "drivers/pbx/PbxDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/pbx/ParseA15Class.h"
#include "drivers/pbx/ParseA24Class.h"
#include "drivers/pbx/ParseA26Class.h"
#include "drivers/pbx/ParseA44Class.h"
#include "drivers/pbx/ParseABCClass.h"
#include "drivers/pbx/ParseA4LClass.h"
#include "drivers/pbx/ParseAOMClass.h"
#include "drivers/pbx/ParseATDClass.h"
#include "drivers/pbx/ParseCBXClass.h"
#include "drivers/pbx/ParseCORClass.h"
#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/ParseDASClass.h"
#include "drivers/pbx/ParseDISClass.h"
#include "drivers/pbx/ParseDP3Class.h"
#include "drivers/pbx/ParseDPSClass.h"
#include "drivers/pbx/ParseDTWClass.h"
#include "drivers/pbx/ParseEBPClass.h"
#include "drivers/pbx/ParseER1Class.h"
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
#include "drivers/pbx/ParseIWAClass.h"
#include "drivers/pbx/ParseM2KClass.h"
#include "drivers/pbx/ParseN2AClass.h"
#include "drivers/pbx/ParseNKTClass.h"
#include "drivers/pbx/ParseMTXClass.h"
#include "drivers/pbx/ParseN7MClass.h"
#include "drivers/pbx/ParseNK1Class.h"
#include "drivers/pbx/ParseN24Class.h"
#include "drivers/pbx/ParseN2SClass.h"
#include "drivers/pbx/ParseS20Class.h"
#include "drivers/pbx/ParseS25Class.h"
#include "drivers/pbx/ParseO18Class.h"
#include "drivers/pbx/ParseSATClass.h"
#include "drivers/pbx/ParseSCVClass.h"
#include "drivers/pbx/ParseSLBClass.h"
#include "drivers/pbx/ParseSLVClass.h"
#include "drivers/pbx/ParseSOPClass.h"
#include "drivers/pbx/ParseTEBClass.h"
#include "drivers/pbx/ParseTIGClass.h"
#include "drivers/pbx/ParseTNUClass.h"
#include "drivers/pbx/ParseTP2Class.h"
#include "drivers/pbx/ParseTNSClass.h"
#include "drivers/pbx/ParseTNOClass.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "drivers/pbx/ProtBGTClass.h"
#include "drivers/pbx/ParseTNAClass.h"
#include "drivers/pbx/ParseTNMClass.h"
#include "drivers/pbx/ParseTNSClass.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "drivers/pbx/ProtAOMClass.h"
#include "drivers/pbx/ProtDASClass.h"
#include "drivers/pbx/ProtDTWClass.h"
#include "drivers/pbx/ProtEBPClass.h"
#include "drivers/pbx/ProtERIClass.h"
#include "drivers/pbx/ProtS20Class.h"
#include "drivers/pbx/ProtHSKClass.h"
#include "drivers/pbx/ProtMTXClass.h"
#include "drivers/pbx/ProtM18Class.h"
#include "drivers/pbx/ProtM1GClass.h"
#include "drivers/pbx/ProtN2IClass.h"
#include "drivers/pbx/ProtSLBClass.h"
#include "drivers/pbx/ProtSLVCDRClass.h"
#include "drivers/pbx/ProtTP2Class.h"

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
    factory.setCreator(QStringLiteral("ParseNKT"), [] { return std::make_unique<ParseNKTClass>(); });
    factory.setCreator(QStringLiteral("ParseTNU"), [] { return std::make_unique<ParseTNUClass>(); });
    factory.setCreator(QStringLiteral("ParseA26"), [] { return std::make_unique<ParseA26Class>(); });
    factory.setCreator(QStringLiteral("ParseA15"), [] { return std::make_unique<ParseA15Class>(); });
    factory.setCreator(QStringLiteral("ParseDPS"), [] { return std::make_unique<ParseDPSClass>(); });
    factory.setCreator(QStringLiteral("ParseCBX"), [] { return std::make_unique<ParseCBXClass>(); });
    factory.setCreator(QStringLiteral("ParseN2A"), [] { return std::make_unique<ParseN2AClass>(); });
    factory.setCreator(QStringLiteral("ParseA24"), [] { return std::make_unique<ParseA24Class>(); });
    factory.setCreator(QStringLiteral("ParseS25"), [] { return std::make_unique<ParseS25Class>(); });
    factory.setCreator(QStringLiteral("ParseER1"), [] { return std::make_unique<ParseER1Class>(); });
    factory.setCreator(QStringLiteral("ParseNK1"), [] { return std::make_unique<ParseNK1Class>(); });
    factory.setCreator(QStringLiteral("ParseTEB"), [] { return std::make_unique<ParseTEBClass>(); });
    factory.setCreator(QStringLiteral("ParseMTX"), [] { return std::make_unique<ParseMTXClass>(); });
    factory.setCreator(QStringLiteral("ParseN7M"), [] { return std::make_unique<ParseN7MClass>(); });
    factory.setCreator(QStringLiteral("ParseTP2"), [] { return std::make_unique<ParseTP2Class>(); });
    factory.setCreator(QStringLiteral("ParseDIS"), [] { return std::make_unique<ParseDISClass>(); });
    factory.setCreator(QStringLiteral("ParseN2S"), [] { return std::make_unique<ParseN2SClass>(); });
    factory.setCreator(QStringLiteral("ParseN24"), [] { return std::make_unique<ParseN24Class>(); });
    factory.setCreator(QStringLiteral("ParseAOM"), [] { return std::make_unique<ParseAOMClass>(); });
    factory.setCreator(QStringLiteral("ParseTNA"), [] { return std::make_unique<ParseTNAClass>(); });
    factory.setCreator(QStringLiteral("ParseTNM"), [] { return std::make_unique<ParseTNMClass>(); });
    factory.setCreator(QStringLiteral("ParseLAS"), [] { return std::make_unique<ParseLASClass>(); });
    factory.setCreator(QStringLiteral("ParseF96"), [] { return std::make_unique<ParseF96Class>(); });
    factory.setCreator(QStringLiteral("ParseM18"), [] { return std::make_unique<ParseM18Class>(); });
    factory.setCreator(QStringLiteral("ParseM1G"), [] { return std::make_unique<ParseM1GClass>(); });
    factory.setCreator(QStringLiteral("ParseINF"), [] { return std::make_unique<ParseINFClass>(); });
    factory.setCreator(QStringLiteral("ParseH20"), [] { return std::make_unique<ParseH20Class>(); });
    factory.setCreator(QStringLiteral("ParseTNO"), [] { return std::make_unique<ParseTNOClass>(); });
    factory.setCreator(QStringLiteral("ParseIWA"), [] { return std::make_unique<ParseIWAClass>(); });
}

void RegisterPbxFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_ACOM"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtACOMClass>()); });
    factory.add(QStringLiteral("LLC_AOM"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtAOMClass>()); });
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
    factory.add(QStringLiteral("LLC_BGT"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtBGTClass>()); });
    factory.add(QStringLiteral("LLC_ERI"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtERIClass>()); });
    factory.add(QStringLiteral("LLC_M18"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtM18Class>()); });
    factory.add(QStringLiteral("LLC_M1G"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtM1GClass>()); });
    factory.add(QStringLiteral("LLC_N2I"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtN2IClass>()); });
    factory.add(QStringLiteral("LLC_SLVCDR"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtSLVCDRClass>()); });
    factory.add(QStringLiteral("LLC_MTX"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtMTXClass>()); });
    factory.add(QStringLiteral("LLC_TP2"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtTP2Class>()); });
}

} // namespace qor
