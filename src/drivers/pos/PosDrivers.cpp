// Registration of the point-of-sale drivers.
#include "drivers/pos/PosDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "drivers/pos/ParseAD9Class.h"
#include "drivers/pos/ParseCMEClass.h"
#include "drivers/pos/ParseCTCClass.h"
#include "drivers/pos/ParseFCPClass.h"
#include "drivers/pos/ParseFDSClass.h"
#include "drivers/pos/ParseGTFClass.h"
#include "drivers/pos/ParseHPCClass.h"
#include "drivers/pos/ParseNC1Class.h"
#include "drivers/pos/ParsePCTClass.h"
#include "drivers/pos/ParsePITClass.h"
#include "drivers/pos/ParseRC1Class.h"
#include "drivers/pos/ParseRISClass.h"
#include "drivers/pos/ParseRSMClass.h"
#include "drivers/pos/ParseRemancoVisionClass.h"
#include "drivers/pos/ParseSABClass.h"
#include "drivers/pos/ParseSH1Class.h"
#include "drivers/pos/ParseSMSClass.h"
#include "drivers/pos/ParseSQ3Class.h"
#include "drivers/pos/ParseSquirrelClass.h"
#include "drivers/pos/ParseVXAClass.h"
#include "drivers/pos/ParseVXCClass.h"
#include "drivers/pos/ParseVXCPOSClass.h"
#include "drivers/pos/ParseXML_POSClass.h"
#include "drivers/pos/ProtCMEClass.h"
#include "drivers/pos/ProtRemancoVisionClass.h"

namespace qor {

// Fills the two factories with the point-of-sale drivers and the two framings that come with them.
// Each entry pairs a text key with a lambda that makes a new object, so these lines create no
// driver themselves; whoever runs a creator later owns the result through its unique_ptr. Several
// keys differ from the name of the class they make, so renaming a class must leave its key alone.
// The two functions share no state, and neither relies on the other having run.
void RegisterPosDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseVXA"), [] { return std::make_unique<ParseVXAClass>(); });
    factory.setCreator(QStringLiteral("ParseGTF"), [] { return std::make_unique<ParseGTFClass>(); });
    // The key ends in "Pos" while the class name has "POS"; the spelling of the key is the one
    // that counts in the factory.
    factory.setCreator(QStringLiteral("ParseXML_Pos"), [] { return std::make_unique<ParseXML_POSClass>(); });
    // ParseVXCCONV makes a ParseVXCClass. ParseVXCPOSClass has its own key, ParseVXCPOS, further
    // down, and the two must not be swapped.
    factory.setCreator(QStringLiteral("ParseVXCCONV"), [] { return std::make_unique<ParseVXCClass>(); });
    // RC2 is the Remanco Vision driver, as LLC_RC2 below is its framing; ParseRC1 makes a
    // different class.
    factory.setCreator(QStringLiteral("ParseRC2"), [] { return std::make_unique<ParseRemancoVisionClass>(); });
    factory.setCreator(QStringLiteral("ParseCME"), [] { return std::make_unique<ParseCMEClass>(); });
    // ParseSQL makes the Squirrel driver, whereas ParseSQ3 makes a class of its own.
    factory.setCreator(QStringLiteral("ParseSQL"), [] { return std::make_unique<ParseSquirrelClass>(); });
    factory.setCreator(QStringLiteral("ParseNC1"), [] { return std::make_unique<ParseNC1Class>(); });
    factory.setCreator(QStringLiteral("ParsePCT"), [] { return std::make_unique<ParsePCTClass>(); });
    factory.setCreator(QStringLiteral("ParseAD9"), [] { return std::make_unique<ParseAD9Class>(); });
    factory.setCreator(QStringLiteral("ParsePIT"), [] { return std::make_unique<ParsePITClass>(); });
    factory.setCreator(QStringLiteral("ParseFDS"), [] { return std::make_unique<ParseFDSClass>(); });
    factory.setCreator(QStringLiteral("ParseRIS"), [] { return std::make_unique<ParseRISClass>(); });
    factory.setCreator(QStringLiteral("ParseCTC"), [] { return std::make_unique<ParseCTCClass>(); });
    factory.setCreator(QStringLiteral("ParseSAB"), [] { return std::make_unique<ParseSABClass>(); });
    factory.setCreator(QStringLiteral("ParseFCP"), [] { return std::make_unique<ParseFCPClass>(); });
    factory.setCreator(QStringLiteral("ParseSMS"), [] { return std::make_unique<ParseSMSClass>(); });
    factory.setCreator(QStringLiteral("ParseRC1"), [] { return std::make_unique<ParseRC1Class>(); });
    factory.setCreator(QStringLiteral("ParseSQ3"), [] { return std::make_unique<ParseSQ3Class>(); });
    factory.setCreator(QStringLiteral("ParseHPC"), [] { return std::make_unique<ParseHPCClass>(); });
    factory.setCreator(QStringLiteral("ParseVXCPOS"), [] { return std::make_unique<ParseVXCPOSClass>(); });
    factory.setCreator(QStringLiteral("ParseSH1"), [] { return std::make_unique<ParseSH1Class>(); });
    factory.setCreator(QStringLiteral("ParseRSM"), [] { return std::make_unique<ParseRSMClass>(); });
}

void RegisterPosFramings(FramingFactory &factory)
{
    // The lambda converts to the base pointer itself, so both framing creators have the same
    // return type, although each makes a different class.
    factory.add(QStringLiteral("LLC_RC2"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtRemancoVisionClass>()); });
    factory.add(QStringLiteral("LLC_CME"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtCMEClass>()); });
}

} // namespace qor
