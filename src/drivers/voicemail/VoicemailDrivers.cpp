// Registration of the voicemail drivers.
#include "drivers/voicemail/VoicemailDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/voicemail/ParseATVClass.h"
#include "drivers/voicemail/ParseAVCClass.h"
#include "drivers/voicemail/ParseCCIClass.h"
#include "drivers/voicemail/ParseIPXClass.h"

namespace qor {

// Each entry ties a driver name, the class name without its Class ending, to a creator that builds
// a new object on every call. The objects get no parent, so the returned unique_ptr is their only
// owner.
void RegisterVoicemailDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseAVC"), [] { return std::make_unique<ParseAVCClass>(); });
    factory.setCreator(QStringLiteral("ParseATV"), [] { return std::make_unique<ParseATVClass>(); });
    factory.setCreator(QStringLiteral("ParseCCI"), [] { return std::make_unique<ParseCCIClass>(); });
    factory.setCreator(QStringLiteral("ParseIPX"), [] { return std::make_unique<ParseIPXClass>(); });
}

} // namespace qor
