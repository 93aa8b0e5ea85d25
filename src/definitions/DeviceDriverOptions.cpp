// Registration of the device families' option tables.
#include "definitions/DeviceDriverOptions.h"

#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionTables.h"
#include "definitions/PaymentDriverOptions.h"
#include "definitions/PosDriverOptions.h"
#include "embedded/DoorLockDriverOptions.h"
#include "embedded/PaymentDriverOptions.h"
#include "embedded/PosDriverOptions.h"
#include "embedded/PayTvDriverOptions.h"
#include "embedded/EnergyDriverOptions.h"
#include "embedded/MinibarDriverOptions.h"
#include "embedded/MessagingDriverOptions.h"

#include <cstddef>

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
    stems += RegisterDriverOptionTable(factory, table(data::PosDriverOptions, data::PosDriverOptionsSize),
                                       PosDriverOptionRoutines());
    stems += RegisterDriverOptionTable(factory, table(data::PayTvDriverOptions, data::PayTvDriverOptionsSize));
    return stems;
}

} // namespace qor
