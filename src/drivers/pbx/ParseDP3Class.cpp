// The DP3 driver.
#include "drivers/pbx/ParseDP3Class.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "embedded/Dp3DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &dp3Table()
{
    static const DriverTable table(QStringLiteral("DP3"), data::Dp3DriverTable, data::Dp3DriverTableSize);
    return table;
}

DriverProfile dp3Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDP3Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUnhandled = true;
    return profile;
}

QString withoutStar(const QString &value)
{
    return StripStar(Variant(value)).toString();
}

} // namespace

ParseDP3Class::ParseDP3Class(QObject *parent)
    : DeviceDriverClass(dp3Profile(), dp3Table(), parent)
    , m_records(dp3Table())
{}

ParseDP3Class::~ParseDP3Class() = default;

void ParseDP3Class::initOptions()
{
    m_sendGuestName = option(QStringLiteral("_Send_Guestname")) != QLatin1String("N");
}

QString ParseDP3Class::roomRecord(const QString &type, const QString &value) const
{
    return m_records.write(QStringLiteral("Room"),
                           {{QStringLiteral("Type"), type},
                            {QStringLiteral("RoomNum"), attr(QStringLiteral("RoomNum"))},
                            {QStringLiteral("Value"), value}},
                           0);
}

bool ParseDP3Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendCheckinOrNameChange(true, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendCheckinOrNameChange(false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N") || attr(QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendRecord(roomRecord(QStringLiteral("LN"), QStringLiteral("5")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const QString lamp = attr(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            sendRecord(roomRecord(QStringLiteral("MW"),
                                  withoutStar(lamp) == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1")),
                       piResult);
    } else {
        return false;
    }
    return true;
}

void ParseDP3Class::sendCheckinOrNameChange(bool checkIn, qint32 &piResult)
{
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    if (name.isEmpty())
        name = QStringLiteral("-");
    QString record;
    if (checkIn) {
        record = roomRecord(m_sendGuestName ? QStringLiteral("LG") : QStringLiteral("LN"), QStringLiteral("0"));
    } else {
        QString classOfService = attr(QStringLiteral("ClassofService"));
        if (classOfService.isEmpty())
            classOfService = QStringLiteral("3");
        record
            = roomRecord(QStringLiteral("LG"),
                         withoutStar(classOfService) == QLatin1String("0") ? QStringLiteral("4") : QStringLiteral("1"));
    }
    if (!checkIn || m_sendGuestName)
        record += u' ' + name;
    sendRecord(record, piResult);
}

void ParseDP3Class::receiveRecord(const QString &record)
{
    if (!receiveFixed(m_records, record, 0))
        monitor(MonMessLvl3, QStringLiteral("Recordtype not supported: \"%1\"").arg(record.left(2)));
}

void ParseDP3Class::completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action)
{
    if (layout.action != QLatin1String("PostSimple"))
        return;
    const QString length = GetRecAttr(action, QStringLiteral("Duration")).toString();
    SetRecAttr(action, QStringLiteral("Duration"),
               SecToTime(StrToLong(length.left(2), 0) * 60 + StrToLong(length.mid(2, 2), 0), false));
    SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
}

} // namespace qor
