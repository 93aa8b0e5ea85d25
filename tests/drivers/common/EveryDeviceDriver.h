// The device drivers of every family, for the tests that walk all of them:
// the registration of every family's drivers, and the first type code of
// every stem that has a driver.
#pragma once

#include "definitions/DriverFactory.h"
#include "definitions/FktLogoCatalogue.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/energy/EnergyDrivers.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/payment/PaymentDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "drivers/voicemail/VoicemailDrivers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace qortest {

inline void RegisterDeviceDrivers(qor::DriverFactory &factory)
{
    qor::RegisterPbxDrivers(factory);
    qor::RegisterMinibarDrivers(factory);
    qor::RegisterMessagingDrivers(factory);
    qor::RegisterDoorLockDrivers(factory);
    qor::RegisterEnergyDrivers(factory);
    qor::RegisterVoicemailDrivers(factory);
    qor::RegisterPosDrivers(factory);
    qor::RegisterPayTvDrivers(factory);
    qor::RegisterPaymentDrivers(factory);
}

// The stem and the first type code of every stem that has a driver.
inline QList<std::pair<QString, QString>> DriverTypes()
{
    qor::InitFktLogoList();
    qor::DriverFactory factory;
    RegisterDeviceDrivers(factory);
    QList<std::pair<QString, QString>> types;
    QStringList seen;
    for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
        if (!factory.hasCreator(row.ParseClassName) || seen.contains(row.ParseClassName))
            continue;
        seen.append(row.ParseClassName);
        types.append({row.ParseClassName, row.FktLogo});
    }
    return types;
}

} // namespace qortest
