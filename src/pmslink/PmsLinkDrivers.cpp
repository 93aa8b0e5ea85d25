// Registration of the PMS link drivers.
#include "pmslink/PmsLinkDrivers.h"

#include "definitions/DriverFactory.h"
#include "pmslink/ParseKovaClass.h"
#include "pmslink/ParseXmlClass.h"
#include "pmslink/ParseXML_LudraClass.h"

namespace qor {

void RegisterPmsLinkDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseKOVA"), [] { return std::make_unique<ParseKovaClass>(); });
    factory.setCreator(QStringLiteral("ParseXML"), [] { return std::make_unique<ParseXmlClass>(); });
    factory.setCreator(QStringLiteral("ParseXML_Ludra"), [] { return std::make_unique<ParseXML_LudraClass>(); });
}

} // namespace qor
