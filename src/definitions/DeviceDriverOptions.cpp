// Registration of the device families' option tables.
#include "definitions/DeviceDriverOptions.h"

#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionTables.h"
#include "definitions/PaymentDriverOptions.h"

#include <cstddef>

namespace qor::data {
extern const char DoorLockDriverOptions[];
extern const std::size_t DoorLockDriverOptionsSize;
extern const char PaymentDriverOptions[];
extern const std::size_t PaymentDriverOptionsSize;
extern const char PosDriverOptions[];
extern const std::size_t PosDriverOptionsSize;
extern const char PayTvDriverOptions[];
extern const std::size_t PayTvDriverOptionsSize;
extern const char EnergyDriverOptions[];
extern const std::size_t EnergyDriverOptionsSize;
extern const char MinibarDriverOptions[];
extern const std::size_t MinibarDriverOptionsSize;
extern const char MessagingDriverOptions[];
extern const std::size_t MessagingDriverOptionsSize;
} // namespace qor::data

namespace qor {

namespace {

QByteArray table(const char *text, std::size_t size)
{
    return QByteArray::fromRawData(text, qsizetype(size));
}

} // namespace

QStringList RegisterDeviceDriverOptions(DriverFactory &factory)
{
    QStringList stems;
    stems += RegisterDriverOptionTable(factory,
                                       table(data::EnergyDriverOptions, data::EnergyDriverOptionsSize));
    stems += RegisterDriverOptionTable(factory, table(data::PaymentDriverOptions, data::PaymentDriverOptionsSize),
                                       PaymentDriverOptionRoutines());
    stems += RegisterDriverOptionTable(factory,
                                       table(data::DoorLockDriverOptions, data::DoorLockDriverOptionsSize));
    stems += RegisterDriverOptionTable(factory, table(data::MinibarDriverOptions, data::MinibarDriverOptionsSize));
    stems += RegisterDriverOptionTable(factory,
                                       table(data::MessagingDriverOptions, data::MessagingDriverOptionsSize));
    stems += RegisterDriverOptionTable(factory, table(data::PosDriverOptions, data::PosDriverOptionsSize));
    stems += RegisterDriverOptionTable(factory, table(data::PayTvDriverOptions, data::PayTvDriverOptionsSize));
    return stems;
}

} // namespace qor
