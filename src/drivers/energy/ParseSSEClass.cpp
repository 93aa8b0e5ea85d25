// The SSE building-management driver.
#include "drivers/energy/ParseSSEClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/SseDriverTable.h"

namespace qor {

namespace {

const DriverTable &sseTable()
{
    static const DriverTable table(QStringLiteral("SSE"), data::SseDriverTable, data::SseDriverTableSize);
    return table;
}

DriverProfile sseProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseSSEClass"), QStringLiteral("1.0"));
    profile.linkRecordsInXmlIn = true;
    // Every record goes to the framing, also after an undelivered one.
    profile.guardedSend = false;
    return profile;
}

} // namespace

ParseSSEClass::ParseSSEClass(QObject *parent) : DeviceDriverClass(sseProfile(), sseTable(), parent)
{
    m_fktLogo = QStringLiteral("SSE");
}

ParseSSEClass::~ParseSSEClass() = default;

void ParseSSEClass::sendRoomState(const QString &classOfService, const QString &room, qint32 &piResult)
{
    const QChar state = classOfService == QLatin1String("0") ? u'0' : u'1';
    sendRecord(state + AlignRight(room, QStringLiteral("0"), 5, true), piResult);
}

bool ParseSSEClass::sendAction(const QString &action, qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
    if (action == QLatin1String("GuestIn")) {
        sendRoomState(HasValue(classOfService) ? StripStar(classOfService).toString() : QStringLiteral("3"), room,
                      piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRoomState(QStringLiteral("0"), room, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        if (HasValue(classOfService))
            sendRoomState(StripStar(classOfService).toString(), room, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseSSEClass::receiveRecord(const QString &record)
{
    // The system's records carry nothing for the PMS.
    Q_UNUSED(record);
}

} // namespace qor
