// Registration of the point-of-sale drivers.
#include "drivers/pos/PosDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/pos/ParseGTFClass.h"
#include "drivers/pos/ParseRemancoVisionClass.h"
#include "drivers/pos/ParseVXAClass.h"
#include "drivers/pos/ParseVXCClass.h"
#include "drivers/pos/ParseXML_POSClass.h"
#include "drivers/pos/ProtRemancoVisionClass.h"

namespace qor {

void RegisterPosDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseVXA"), [] { return std::make_unique<ParseVXAClass>(); });
    factory.setCreator(QStringLiteral("ParseGTF"), [] { return std::make_unique<ParseGTFClass>(); });
    factory.setCreator(QStringLiteral("ParseXML_Pos"), [] { return std::make_unique<ParseXML_POSClass>(); });
    factory.setCreator(QStringLiteral("ParseVXCCONV"), [] { return std::make_unique<ParseVXCClass>(); });
    factory.setCreator(QStringLiteral("ParseRC2"), [] { return std::make_unique<ParseRemancoVisionClass>(); });
}

void RegisterPosFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_RC2"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtRemancoVisionClass>()); });
}

} // namespace qor
