// The PEG energy-management driver.
#include "drivers/energy/ParsePEGClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/PegDriverTable.h"

namespace qor {

namespace {

const DriverTable &pegTable()
{
    static const DriverTable table(QStringLiteral("PEG"), data::PegDriverTable, data::PegDriverTableSize);
    return table;
}

DriverProfile pegProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParsePEGClass"), QStringLiteral("1.0"));
    profile.linkRecordsInXmlIn = true;
    profile.guardedSend = false;
    return profile;
}

QString occupancyRecord(bool occupied, const QString &room)
{
    return (occupied ? u'O' : u'U') + AlignRight(room, QStringLiteral(" "), 20, true);
}

} // namespace

ParsePEGClass::ParsePEGClass(QObject *parent) : DeviceDriverClass(pegProfile(), pegTable(), parent)
{
    m_fktLogo = QStringLiteral("PEG");
}

ParsePEGClass::~ParsePEGClass() = default;

bool ParsePEGClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        sendRecord(occupancyRecord(true, GetRecAttr(guest, QStringLiteral("RoomNum")).toString()), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const Variant share = GetRecAttr(guest, QStringLiteral("GuestShareflag"));
        if (!HasValue(share) || share.toString() == QLatin1String("N"))
            sendRecord(occupancyRecord(false, GetRecAttr(guest, QStringLiteral("RoomNum")).toString()), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const Variant service = GetRecAttr(equipment, QStringLiteral("ClassofService"));
        if (HasRealValue(service))
            sendRecord(occupancyRecord(ClassOfServiceLet(service),
                                       GetRecAttr(equipment, QStringLiteral("RoomNum")).toString()),
                       piResult);
    } else {
        return false;
    }
    return true;
}

void ParsePEGClass::receiveRecord(const QString &record)
{
    if (record.startsWith(QLatin1String("REQINI")))
        raiseAction(DataResyncRequest(48));
}

} // namespace qor
