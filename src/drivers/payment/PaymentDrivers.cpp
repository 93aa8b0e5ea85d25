// Registration of the payment drivers.
#include "drivers/payment/PaymentDrivers.h"

#include "definitions/DriverFactory.h"
#include "drivers/payment/ParseCC9Class.h"
#include "drivers/payment/ParseZVTClass.h"

namespace qor {

void RegisterPaymentDrivers(DriverFactory &factory)
{
    factory.setCreator(QStringLiteral("ParseCC9"), [] { return std::make_unique<ParseCC9Class>(); });
    factory.setCreator(QStringLiteral("ParseZVT"), [] { return std::make_unique<ParseZVTClass>(); });
}

} // namespace qor
