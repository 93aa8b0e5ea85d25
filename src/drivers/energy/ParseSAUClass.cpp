// The SAU energy-management driver.
#include "drivers/energy/ParseSAUClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/SauDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// RequestType of the system's resynchronisation request: check-ins and
// check-outs.
constexpr qint32 ResyncRequestType = 264;

const DriverTable &sauTable()
{
    static const DriverTable table(QStringLiteral("SAU"), data::SauDriverTable, data::SauDriverTableSize);
    return table;
}

DriverProfile sauProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseSAUClass"), QStringLiteral("1.3"));
    return profile;
}

} // namespace

ParseSAUClass::ParseSAUClass(QObject *parent) : DeviceDriverClass(sauProfile(), sauTable(), parent)
{
    m_fktLogo = QStringLiteral("SAU");
}

ParseSAUClass::~ParseSAUClass() = default;

void ParseSAUClass::initOptions()
{
    m_dbSwapOption = numberOption(QStringLiteral("_DBSwap_Option"), std::nullopt);
    m_checkoutOption = numberOption(QStringLiteral("_Checkout_Option"), std::nullopt);
}

void ParseSAUClass::sendRoomStatus(QChar type, const QString &room, qint32 &piResult)
{
    sendRecord(type + AlignLeft(room, QStringLiteral(" "), 8, true) + QString(18, u' '), piResult);
}

bool ParseSAUClass::sendAction(const QString &action, qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        const bool vacant = HasText(classOfService) && StripStar(classOfService).toString() == QLatin1String("0");
        sendRoomStatus(vacant ? u'0' : u'1', room, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (!share.isEmpty() && share != QLatin1String("N"))
            return true;
        if (m_checkoutOption != 2)
            sendRoomStatus(u'4', room, piResult);
        if (m_checkoutOption != 1)
            sendRoomStatus(u'0', room, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        if (!HasRealValue(classOfService))
            return true;
        const QString code = classOfService.toString().trimmed();
        const QChar type = code == QLatin1String("0")   ? u'0'
                           : code == QLatin1String("1") ? u'4'
                           : code == QLatin1String("2") ? u'5'
                                                        : u'1';
        sendRoomStatus(type, room, piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        sendRecord(QStringLiteral("S"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("E"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseSAUClass::receiveRecord(const QString &record)
{
    if (record.at(0) == u'R') {
        if (m_dbSwapOption == 0)
            raiseAction(DataResyncRequest(ResyncRequestType));
        return;
    }
    monitor(MonMessLvl4, QStringLiteral("Warning: received unexpected record"));
}

} // namespace qor
