// The ORI energy-management driver.
#include "drivers/energy/ParseORIClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/OriDriverTable.h"

namespace qor {

namespace {

const DriverTable &oriTable()
{
    static const DriverTable table(QStringLiteral("ORI"), data::OriDriverTable, data::OriDriverTableSize);
    return table;
}

DriverProfile oriProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseORIClass"), QStringLiteral("1.0"));
    profile.linkRecordsInXmlIn = true;
    // A record the system did not take is lost: nothing is kept, and the
    // link start reports the link alive without a resend.
    profile.keepUndelivered = false;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

} // namespace

ParseORIClass::ParseORIClass(QObject *parent) : DeviceDriverClass(oriProfile(), oriTable(), parent)
{
    m_fktLogo = QStringLiteral("ORI");
}

ParseORIClass::~ParseORIClass() = default;

bool ParseORIClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        const QString departure = text(guest, QStringLiteral("GuestDeparture"));
        const QString date
            = HasValue(Variant(departure))
                  ? GetCentury() + AlignLeft(departure, QStringLiteral("0"), 6, true)
                  : EventLoop::current().now().date().toString(QStringLiteral("yyyyMMdd"));
        const QString time = AlignLeft(plainOption(QStringLiteral("CO_Time_Default")), QStringLiteral("0"), 4, true);
        sendRecord(QStringLiteral("CCA;EA0;CO") + date + time + QStringLiteral(";GR")
                       + text(guest, QStringLiteral("RoomNum")).trimmed() + u';',
                   piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString share = valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = valueOr(text(guest, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendRecord(QStringLiteral("CCG;EA0;GR") + text(guest, QStringLiteral("RoomNum")).trimmed() + u';',
                       piResult);
    } else {
        return false;
    }
    return true;
}

void ParseORIClass::receiveRecord(const QString &record)
{
    // The system's records carry nothing for the PMS.
    Q_UNUSED(record);
}

} // namespace qor
