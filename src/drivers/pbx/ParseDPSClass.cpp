// The DPS driver.
#include "drivers/pbx/ParseDPSClass.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/DpsDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// GuestIn, RoomEquipment and GuestOut data.
const QString SwapRequestType = QStringLiteral("296");

const DriverTable &dpsTable()
{
    static const DriverTable table(QStringLiteral("DPS"), data::DpsDriverTable, data::DpsDriverTableSize);
    return table;
}

DriverProfile dpsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDPSClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    return profile;
}

QString room5(const QString &roomNum)
{
    return AlignLeft(roomNum, QStringLiteral(" "), 5, true);
}

QString name30(const ActionRecord &action)
{
    return AlignLeft(GuestNameOrElse(action, QString()), QStringLiteral(" "), 30, true);
}

// An amount field as hundredths.
QString hundredths(const QString &record, qint32 position)
{
    return AmountToDigits(GetFieldEx(record, position, 8, true, true), 2);
}

} // namespace

ParseDPSClass::ParseDPSClass(QObject *parent) : DeviceDriverClass(dpsProfile(), dpsTable(), parent) {}

ParseDPSClass::~ParseDPSClass() = default;

void ParseDPSClass::initOptions()
{
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
    m_swapMode = option(QStringLiteral("_SwapMode"));
    m_useVoiceMail = option(QStringLiteral("_UseVoiceMail"));
    m_sharerHandling = option(QStringLiteral("_SharerHandling"));
    m_wakeupCallHandling = option(QStringLiteral("_WakeupCallHandling"));
    bool numeric = false;
    const float multiplier = option(QStringLiteral("_Charge_Multiplier")).trimmed().toFloat(&numeric);
    m_chargeMultiplier = numeric ? multiplier : 1;
}

bool ParseDPSClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("pms"))
        return pmsPort();
    if (name == QLatin1String("vm"))
        return m_useVoiceMail == QLatin1String("1");
    if (name == QLatin1String("wk"))
        return m_wakeupCallHandling == QLatin1String("1");
    return false;
}

QString ParseDPSClass::header(QChar type)
{
    return QString(type) + u' ' + GetDateYymmdd() + u' ' + GetTimeHhnnss();
}

QString ParseDPSClass::vipFlag(const ActionRecord &action) const
{
    const QString vip = vipCode(RecText(action, QStringLiteral("GuestVip"))).trimmed();
    return vip.left(1) > QLatin1String("0") ? QStringLiteral("01") : QStringLiteral("00");
}

bool ParseDPSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        if (RecFlag(in, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendSwap(in, true, piResult);
        else if (RecFlag(in, QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendGuest(in, u'I', piResult);
        else if (m_sharerHandling == QLatin1String("0"))
            sendGuest(in, u'G', piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        if (RecFlag(out, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendSwap(out, false, piResult);
        else if (RecFlag(out, QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendCheckout(RecText(out, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(outAction(action), piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        sendWakeup(outAction(action), action == QLatin1String("WakeupSet"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(header(u'E'), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseDPSClass::sendGuest(const ActionRecord &action, QChar type, qint32 &piResult)
{
    sendRecord(header(type) + u' ' + room5(RecText(action, QStringLiteral("RoomNum"))) + u' ' + name30(action) + u' '
                   + QString(4, u' ') + u' ' + vipFlag(action) + u' '
                   + AlignLeft(langCode(RecText(action, QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 2)
                   + QStringLiteral(" N 00"),
               piResult);
}

void ParseDPSClass::sendCheckout(const QString &roomNum, qint32 &piResult)
{
    sendRecord(header(u'O') + u' ' + room5(roomNum) + u' ' + QString(30, u' ') + QStringLiteral(" N      "), piResult);
}

void ParseDPSClass::sendSwap(const ActionRecord &action, bool checkedIn, qint32 &piResult)
{
    const QString lamp = checkedIn
                                 && StripStar(GetRecAttr(action, QStringLiteral("MessageLightstatus"))).toString()
                                        == QLatin1String("1")
                             ? QStringLiteral("N")
                             : QStringLiteral("F");
    const QString name = checkedIn ? name30(action) : QString(30, u' ');
    const QString vip = checkedIn ? vipFlag(action) : QStringLiteral("00");
    const QString language
        = checkedIn ? AlignLeft(langCode(RecText(action, QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 2)
                    : QStringLiteral("  ");
    sendRecord(header(u'D') + u' ' + room5(RecText(action, QStringLiteral("RoomNum"))) + u' ' + name + u' ' + lamp
                   + u' ' + (checkedIn ? u'O' : u'V') + u' ' + QString(4, u' ') + QString(2, u' ') + vip + u' '
                   + language + QStringLiteral(" N 00"),
               piResult);
}

void ParseDPSClass::sendGuestdataChange(const ActionRecord &action, qint32 &piResult)
{
    const bool sharer = RecFlag(action, QStringLiteral("GuestShareflag")) != QLatin1String("N");
    const bool sharerNames = m_sharerHandling == QLatin1String("0");
    const QString oldRoom = RecText(action, QStringLiteral("RoomOldNum"));
    if (!HasText(Variant(oldRoom))) {
        if (!sharer || sharerNames)
            sendGuest(action, u'G', piResult);
        return;
    }
    const bool wasSharer = RecFlag(action, QStringLiteral("GuestShareflagOld")) != QLatin1String("N");
    if (!sharer && !wasSharer) {
        sendRecord(header(u'S') + u' ' + room5(oldRoom) + u' ' + room5(RecText(action, QStringLiteral("RoomNum"))),
                   piResult);
    } else if (!sharer) {
        sendGuest(action, u'I', piResult);
    } else {
        // A main guest who moves in with another guest leaves his old room
        // empty.
        if (!wasSharer)
            sendCheckout(oldRoom, piResult);
        if (sharerNames)
            sendGuest(action, u'G', piResult);
    }
}

void ParseDPSClass::sendRoomEquipment(const ActionRecord &action, qint32 &piResult)
{
    const QString room = u' ' + room5(RecText(action, QStringLiteral("RoomNum")));
    const auto value = [&action](const char *name) { return GetRecAttr(action, QLatin1String(name)); };
    const auto is
        = [](const Variant &v, const char *what) { return StripStar(v).toString().trimmed() == QLatin1String(what); };
    if (const Variant v = value("ClassofService"); HasRealValue(v))
        sendRecord(header(is(v, "0") ? u'H' : u'K') + room, piResult);
    if (const Variant v = value("DoNotdisturb"); HasRealValue(v))
        sendRecord(header(is(v, "1") ? u'A' : u'Z') + room, piResult);
    if (const Variant v = value("MessageLightstatus"); HasRealValue(v))
        sendRecord(header(is(v, "1") ? u'N' : u'F') + room, piResult);
}

void ParseDPSClass::sendWakeup(const ActionRecord &action, bool set, qint32 &piResult)
{
    const bool withDate = m_wakeupCallHandling == QLatin1String("1");
    const QString time = RecText(action, QStringLiteral("Time"));
    const QString hhmm = u' ' + AlignRight(time.mid(0, 2), QStringLiteral(" "), 2)
                         + AlignRight(time.mid(2, 2), QStringLiteral(" "), 2);
    const QString date = u' ' + AlignLeft(RecText(action, QStringLiteral("Date")), QStringLiteral("0"), 6);
    QString record = header(set ? u'W' : u'X') + u' ' + room5(RecText(action, QStringLiteral("RoomNum")));
    if (set)
        record += hhmm + (withDate ? date : QString());
    else if (withDate)
        record += hhmm + date;
    sendRecord(record, piResult);
}

void ParseDPSClass::receiveRecord(const QString &record)
{
    const QChar type = record.at(0);
    const QString date = ExtractYymmdd(record, 3, 5, 7, true, QString());
    const QString time = ExtractHhnnss(record, 10, 12, 14);
    const QString roomNum = GetField(record, 17, 5);
    if (type == u'C' || type == u'M') {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        if (type == u'C') {
            action.setMember(QStringLiteral("PostCalltype"), GetFieldEx(record, 23, 1, false, false));
            action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 25, 27, 29));
            action.setMember(QStringLiteral("DialedDigits"), GetFieldEx(record, 32, 15, false, false));
            const QString amount = hundredths(record, 48);
            action.setMember(QStringLiteral("TotalAmount"), ScaleNum(amount, m_chargeMultiplier, amount));
            action.setMember(QStringLiteral("UserID"), GetField(record, 57, 4));
        } else {
            action.setMember(QStringLiteral("TotalAmount"), hundredths(record, 23));
            action.setMember(QStringLiteral("UserID"), GetField(record, 32, 4));
        }
        raiseAction(action);
    } else if (type == u'R') {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(22, 1));
        raiseAction(action);
    } else if (type == u'Q' || type == u'P') {
        if (m_useVoiceMail != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("VoiceMail"), record.size() > 24
                                                          ? QString::number(StrToLong(record.mid(22, 2), 0))
                                                      : type == u'Q' ? QStringLiteral("Y")
                                                                     : QStringLiteral("N"));
        raiseAction(action);
    } else if (type == u'B') {
        if (!pmsPort() || m_swapMode != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("RequestType"), SwapRequestType);
        raiseAction(action);
    } else if (type != u'E') {
        monitor(MonMessLvl4, QStringLiteral("Unsupported record type"));
    }
}

} // namespace qor
