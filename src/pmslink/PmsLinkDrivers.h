// Registration of the PMS link drivers in the driver factory.
#pragma once

namespace qor {

class DriverFactory;

// Sets the creators of the stems that the PMS link drivers serve
// ("ParseKOVA", "ParseXML", "ParseXML_Ludra"), keeping their option groups.
void RegisterPmsLinkDrivers(DriverFactory &factory);

} // namespace qor
