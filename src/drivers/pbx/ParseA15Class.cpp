// The A15 driver.
#include "drivers/pbx/ParseA15Class.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/A15DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &a15Table()
{
    static const DriverTable table(QStringLiteral("A15"), data::A15DriverTable, data::A15DriverTableSize);
    return table;
}

DriverProfile a15Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseA15Class");
    profile.version = QStringLiteral("1.2");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    // Every record of an action goes down, also after one that failed.
    profile.guardedSend = false;
    profile.keepUnhandled = true;
    return profile;
}

QString room4(const QString &roomNum)
{
    return AlignRight(roomNum, QStringLiteral(" "), 4, true);
}

} // namespace

ParseA15Class::ParseA15Class(QObject *parent) : DeviceDriverClass(a15Profile(), a15Table(), parent) {}

ParseA15Class::~ParseA15Class() = default;

void ParseA15Class::initOptions()
{
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
}

bool ParseA15Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        sendGuest(in, true, piResult);
        sendShort(QStringLiteral("68"), RecText(in, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuest(outAction(action), false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        if (DefaultIfEmpty(RecText(out, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N")) {
            sendShort(QStringLiteral("60"), RecText(out, QStringLiteral("RoomNum")), piResult);
            sendShort(QStringLiteral("67"), RecText(out, QStringLiteral("RoomNum")), piResult);
        }
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString roomNum = RecText(equipment, QStringLiteral("RoomNum"));
        const Variant service = GetRecAttr(equipment, QStringLiteral("ClassofService"));
        if (HasRealValue(service))
            sendShort(StripStar(service).toString() == QLatin1String("0") ? QStringLiteral("67") : QStringLiteral("68"),
                      roomNum, piResult);
        const Variant lamp = GetRecAttr(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp))
            sendShort(StripStar(lamp).toString() == QLatin1String("0") ? QStringLiteral("64") : QStringLiteral("63"),
                      roomNum, piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord wakeup = outAction(action);
        const QString time = RecText(wakeup, QStringLiteral("Time"));
        if (!HasText(Variant(time))) {
            monitor(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent."));
            return true;
        }
        sendRecord(QStringLiteral("65 ") + room4(RecText(wakeup, QStringLiteral("RoomNum"))) + u' '
                       + AlignLeft(time.trimmed().left(4), QStringLiteral("0"), 4) + u' ',
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendShort(QStringLiteral("66"), RecText(outAction(action), QStringLiteral("RoomNum")), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseA15Class::sendGuest(const ActionRecord &action, bool checkIn, qint32 &piResult)
{
    QString name = GuestNameOrElse(action, QStringLiteral(" "));
    for (const QChar c : {u'*', u'#', u'/', u'\\'})
        name.replace(c, u' ');
    const QString language
        = AlignRight(langCode(RecText(action, QStringLiteral("GuestLanguage"))), QStringLiteral("0"), 3, true);
    QString vip = vipCode(RecText(action, QStringLiteral("GuestVip"))).left(1);
    if (vip.isEmpty())
        vip = QStringLiteral("0");
    sendRecord((checkIn ? QStringLiteral("61 ") : QStringLiteral("62 "))
                   + room4(RecText(action, QStringLiteral("RoomNum"))) + QString(4, u' ')
                   + AlignLeft(name, QStringLiteral(" "), 35, true) + u' ' + language + u' ' + vip
                   + QStringLiteral(" 0 "),
               piResult);
}

void ParseA15Class::sendShort(const QString &code, const QString &roomNum, qint32 &piResult)
{
    sendRecord(code + u' ' + room4(roomNum) + u' ', piResult);
}

void ParseA15Class::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("50")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 31, 4, true));
        action.setMember(QStringLiteral("RoomStatus"), record.mid(23, 1));
        raiseAction(action);
    } else if (type == QLatin1String("00")) {
        if ((m_portSelection & 2) != 0)
            receiveCall(record);
    } else if (type != QLatin1String("10") && type != QLatin1String("20") && type != QLatin1String("40")
               && type != QLatin1String("41") && type != QLatin1String("42")) {
        monitor(MonMessLvl3, QStringLiteral("Recordtype not supported: \"") + type + u'"');
    }
}

void ParseA15Class::receiveCall(const QString &record)
{
    const QString callType = record.mid(28, 1);
    if (callType.size() != 1 || !QStringLiteral(" LADH").contains(callType))
        return;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    action.setMember(QStringLiteral("PostCalltype"), callType);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 0, 14, 16, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 19, 21, 0));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 31, 4, true));
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 36, 4, true, true));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 41, 20));
    const qint32 seconds = StrToLong(record.mid(23, 1), 0) * 3600 + StrToLong(record.mid(24, 2), 0) * 60
                           + StrToLong(record.mid(26, 1), 0) * 6;
    action.setMember(QStringLiteral("Duration"), SecToTime(seconds, false));
    raiseAction(action);
}

} // namespace qor
