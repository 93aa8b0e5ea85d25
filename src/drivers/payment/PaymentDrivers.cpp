// Registration of the payment drivers.
#include "drivers/payment/PaymentDrivers.h"

#include "definitions/DriverFactory.h"
#include "definitions/FramingFactory.h"
#include "definitions/TransportFactory.h"
#include "drivers/payment/CommOCX_SRPClass.h"
#include "drivers/payment/ParseSRPClass.h"
#include "drivers/payment/ParseBOCClass.h"
#include "drivers/payment/ParseCAXClass.h"
#include "drivers/payment/ParseCC9Class.h"
#include "drivers/payment/ParseCCCClass.h"
#include "drivers/payment/ParseDIBClass.h"
#include "drivers/payment/ParseMNSClass.h"
#include "drivers/payment/ParseNWSClass.h"
#include "drivers/payment/ParseZVTClass.h"
#include "drivers/payment/ProtMNSClass.h"

namespace qor {

void RegisterPaymentDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCCC"), [] { return std::make_unique<ParseCCCClass>(); });
    factory.setCreator(QStringLiteral("ParseCC9"), [] { return std::make_unique<ParseCC9Class>(); });
    factory.setCreator(QStringLiteral("ParseBOC"), [] { return std::make_unique<ParseBOCClass>(); });
    factory.setCreator(QStringLiteral("ParseCAX"), [] { return std::make_unique<ParseCAXClass>(); });
    factory.setCreator(QStringLiteral("ParseDIB"), [] { return std::make_unique<ParseDIBClass>(); });
    factory.setCreator(QStringLiteral("ParseMNS"), [] { return std::make_unique<ParseMNSClass>(); });
    factory.setCreator(QStringLiteral("ParseNWS"), [] { return std::make_unique<ParseNWSClass>(); });
    factory.setCreator(QStringLiteral("ParseSRP"), [] { return std::make_unique<ParseSRPClass>(); });
    factory.setCreator(QStringLiteral("ParseZVT"), [] { return std::make_unique<ParseZVTClass>(); });
}

void RegisterPaymentTransports(TransportFactory &factory)
{
    factory.add(QStringLiteral("OCX_SRP"),
                [] { return std::unique_ptr<CommMainClass>(std::make_unique<CommOCX_SRPClass>()); });
}

void RegisterPaymentFramings(FramingFactory &factory)
{
    factory.add(QStringLiteral("LLC_MNS"),
                [] { return std::unique_ptr<ProtMainClass>(std::make_unique<ProtMNSClass>()); });
}

} // namespace qor
