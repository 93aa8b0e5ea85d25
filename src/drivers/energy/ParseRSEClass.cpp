// The RSE energy-management driver.
#include "drivers/energy/ParseRSEClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/RseDriverTable.h"

namespace qor {

namespace {

const DriverTable &rseTable()
{
    static const DriverTable table(QStringLiteral("RSE"), data::RseDriverTable, data::RseDriverTableSize);
    return table;
}

DriverProfile rseProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseRSEClass"), QStringLiteral("1.0"));
    profile.linkRecordsInXmlIn = true;
    // Every record goes to the framing, also after an undelivered one.
    profile.guardedSend = false;
    return profile;
}

} // namespace

ParseRSEClass::ParseRSEClass(QObject *parent) : DeviceDriverClass(rseProfile(), rseTable(), parent)
{
    m_fktLogo = QStringLiteral("RSE");
}

ParseRSEClass::~ParseRSEClass() = default;

void ParseRSEClass::sendRoomState(const QString &classOfService, const QString &room, bool swap, qint32 &piResult)
{
    const bool vacant = classOfService == QLatin1String("0");
    const QChar code = vacant ? (swap ? u'7' : u'1') : (swap ? u'2' : u'3');
    sendRecord(code + AlignRight(room, QStringLiteral("0"), 4, true), piResult);
}

bool ParseRSEClass::sendAction(const QString &action, qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
    const bool swap = attr(QStringLiteral("SwapFlag")) == QLatin1String("Y");
    if (action == QLatin1String("GuestIn")) {
        sendRoomState(HasValue(classOfService) ? StripStar(classOfService).toString() : QStringLiteral("3"), room, swap,
                      piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        // The old room of a room move is vacated whoever else stays in it.
        if (swap || share.isEmpty() || share == QLatin1String("N"))
            sendRoomState(QStringLiteral("0"), room, swap, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        if (HasValue(classOfService))
            sendRoomState(StripStar(classOfService).toString(), room, false, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseRSEClass::receiveRecord(const QString &record)
{
    QString room = record.left(4).trimmed();
    while (room.startsWith(u'0'))
        room.remove(0, 1);
    ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
    status.setMember(QStringLiteral("RoomNum"), room);
    status.setMember(QStringLiteral("RoomStatus"), record.mid(4, 1));
    raiseAction(status);
}

} // namespace qor
