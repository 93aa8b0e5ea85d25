// The A44 driver.
#include "drivers/pbx/ParseA44Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "definitions/GuestLanguageCodes.h"
#include "xml/XmlConfigModule.h"
#include "embedded/A44DriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/MonLineTags.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

constexpr qint32 ExtNum = 0x10;
constexpr qint32 DidNum = 0x200;
const QString MaskText = QStringLiteral("***MASKED-DATA***");

const DriverTable &a44Table()
{
    static const DriverTable table(QStringLiteral("A44"), data::A44DriverTable, data::A44DriverTableSize);
    return table;
}

DriverProfile a44Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseA44Class");
    profile.version = QStringLiteral("3.2");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.didPoolTypes = true;
    return profile;
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

QString at(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length);
}

void put(QString &buffer, qint32 position, const QString &text)
{
    buffer.replace(position - 1, text.size(), text);
}

QString nextDate(const QString &time)
{
    const QDate today = EventLoop::current().now().date();
    return (time < GetTimeHhnnss() ? today.addDays(1) : today).toString(QStringLiteral("yyMMdd"));
}

} // namespace

ParseA44Class::ParseA44Class(QObject *parent) : DeviceDriverClass(a44Profile(), a44Table(), parent) {}

ParseA44Class::~ParseA44Class() = default;

void ParseA44Class::initOptions()
{
    m_useUnits = plainOption(QStringLiteral("UseUnits"));
    m_minibarFormat = numberOption(QStringLiteral("_Minibar_Format"), std::nullopt);
    bool numeric = false;
    const double multiplier = option(QStringLiteral("_Charge_Multiplier")).trimmed().toDouble(&numeric);
    m_chargeMultiplier = numeric ? multiplier : 1;
    m_sendCosInCheckin = numberOption(QStringLiteral("_SendCOSinCheckinRecord"), std::nullopt);
    m_cosBar = option(QStringLiteral("_COS_Bar"));
    m_cosUnbar = option(QStringLiteral("_COS_Unbar"));
    m_cosLocal = option(QStringLiteral("_COS_Local"));
    m_cosNational = option(QStringLiteral("_COS_National"));
    m_dndEnable = option(QStringLiteral("_DND_Enable_Value"));
    m_guestMode = option(QStringLiteral("_Room_Or_GPIN")) == QLatin1String("G");
    m_sendNightAudit = option(QStringLiteral("_SendNightAudit")) != QLatin1String("N");
    m_sendVoicemailOpen = option(QStringLiteral("_SendVoicemailOpen"));
    m_width = option(QStringLiteral("_Use8digitExtensions")) == QLatin1String("1") ? 8 : 5;
    m_replyWakeupResult = option(QStringLiteral("_ReplyWakeupResult")) == QLatin1String("1");
    m_wakeupClearDateTime = option(QStringLiteral("_WakeupClear_Use_DateTime")) == QLatin1String("1");
    m_processIncoming = option(QStringLiteral("_ProcessIncomingCalls"));
    m_decimalPlaces = qBound(0, numberOption(QStringLiteral("_DecimalPlaces"), std::nullopt), 9);
    m_requestType = m_guestMode ? ExtNum | DidNum : ExtNum;
}

bool ParseA44Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("guest"))
        return m_guestMode;
    if (name == QLatin1String("room"))
        return !m_guestMode;
    if (name == QLatin1String("cos"))
        return m_sendCosInCheckin == 1;
    return true;
}

QString ParseA44Class::number(const QString &text) const
{
    return AlignRight(text.trimmed(), QStringLiteral(" "), m_width);
}

QString ParseA44Class::stationRecord(QChar type, const QString &num, const Station &s) const
{
    const qint32 d = m_width - 5;
    QString buffer(54 + d, u' ');
    put(buffer, 1, QString(type));
    put(buffer, 2, number(num));
    put(buffer, 7 + d, QString(s.share));
    put(buffer, 8 + d, AlignLeft(s.name, QStringLiteral(" "), 20, true));
    put(buffer, 28 + d, QString(s.language));
    put(buffer, 29 + d, QString(s.vip));
    put(buffer, 37 + d, AlignLeft(s.cos, QStringLiteral(" "), 2, true));
    put(buffer, 48 + d, QString(s.lamp));
    put(buffer, 49 + d, AlignLeft(s.time, QStringLiteral(" "), 5));
    put(buffer, 54 + d, QString(s.dnd));
    return buffer.left(54 + d);
}

QString ParseA44Class::cosText(const QString &value) const
{
    const std::optional<double> cos = flagNumberIfAny(value);
    if (!cos)
        return m_cosUnbar;
    return *cos == 0 ? m_cosBar : *cos == 1 ? m_cosLocal : *cos == 2 ? m_cosNational : m_cosUnbar;
}

ParseA44Class::Station ParseA44Class::guestStation(bool change) const
{
    Station s;
    const QString share = attr(QStringLiteral("GuestShareflag"));
    s.share = (change && share.isEmpty()) || share == QLatin1String("N") ? u' ' : u'*';
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = attr(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    if (m_fktLogo == QLatin1String("A41") && name.size() > 10)
        name = name.left(9) + u'-';
    s.name = name;
    const QString language = langCode(attr(QStringLiteral("GuestLanguage")));
    s.language = language.isEmpty() ? u' ' : language.at(0);
    s.vip = TransVipCode(ConfObjRef(m_objName), attr(QStringLiteral("GuestVip")), QStringLiteral(" "))
                    == QLatin1String("V")
                ? u'V'
                : u' ';
    s.time = QString(5, u' ');
    if (!change) {
        if (m_sendCosInCheckin == 1)
            s.cos = cosText(attr(QStringLiteral("ClassofService")));
        return s;
    }
    const QString cos = attr(QStringLiteral("ClassofService"));
    if (realValue(cos))
        s.cos = cosText(cos);
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    if (realValue(lamp))
        s.lamp = flagNumberIfAny(lamp) == 1 ? u'1' : u'0';
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (realValue(dnd))
        s.dnd = flagNumberIfAny(dnd) == 1 ? (m_dndEnable.isEmpty() ? QChar(u' ') : m_dndEnable.at(0)) : u'0';
    return s;
}

QString ParseA44Class::voiceMailOpen(const QString &num) const
{
    return QStringLiteral("F") + number(num) + QStringLiteral("P1") + QString(5, u' ');
}

QString ParseA44Class::roomTie(const QString &room, const QString &num) const
{
    return QStringLiteral("H") + number(num) + (HasText(Variant(room)) ? number(room) : QString(m_width, u' '));
}

QString ParseA44Class::release(const QString &num) const
{
    return QStringLiteral("D") + number(num);
}

bool ParseA44Class::checkDidType(const QString &type)
{
    bool numeric = false;
    const qint32 value = type.trimmed().toInt(&numeric);
    if (numeric && (value & 3) != 0)
        return true;
    monitor(MonMessLvl4, QStringLiteral("Invalid attribute (EquipmentPoolId)."));
    return false;
}

bool ParseA44Class::hasVoiceMailBit(const QString &type)
{
    bool numeric = false;
    const qint32 value = type.trimmed().toInt(&numeric);
    return numeric && (value & 4) != 0;
}

void ParseA44Class::missingLists()
{
    monitor(MonMessLvl2,
            QStringLiteral("Invalid or missing attribute (EquipmentPoolId/EquipmentNumber/EquipmentStatus)."));
}

std::optional<QList<EquipmentEntry>> ParseA44Class::entries(const QString &prefix, bool needStatus)
{
    const QString base = QStringLiteral("Equipment") + prefix;
    const QString numbers = attr(base + QStringLiteral("Number"));
    const QString pools = attr(base + QStringLiteral("PoolId"));
    QString statuses = attr(base + QStringLiteral("Status"));
    if (!HasValue(Variant(numbers)) || !HasValue(Variant(pools)) || (needStatus && !HasValue(Variant(statuses)))) {
        missingLists();
        return std::nullopt;
    }
    if (!needStatus)
        statuses = QStringList(pools.split(u'|').size(), QStringLiteral("0")).join(u'|');
    QList<EquipmentEntry> valid;
    for (const EquipmentEntry &entry : equipmentEntries(numbers, pools, statuses, true))
        if (checkDidType(poolType(entry.pool)))
            valid.append(entry);
    return valid;
}

bool ParseA44Class::sendAction(const QString &action, qint32 &piResult)
{
    m_ended = false;
    if (action == QLatin1String("GuestIn")) {
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeup(true, piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendWakeup(false, piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        if (m_sendNightAudit)
            sendRecord(QStringLiteral("N") + QString(m_width, u' ') + QStringLiteral("00001") + QString(20, u' '),
                       piResult);
    } else {
        return false;
    }
    return true;
}

void ParseA44Class::sendGuestIn(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const Station station = guestStation(false);
    if (!m_guestMode) {
        if (!HasText(Variant(room))) {
            monitor(MonMessLvl2, QStringLiteral("Invalid or missing attribute (RoomNum)."));
            m_ended = true;
            return;
        }
        sendRecord(stationRecord(u'A', room, station), piResult);
        if (m_sendVoicemailOpen == QLatin1String("1"))
            sendRecord(voiceMailOpen(room), piResult);
        return;
    }
    const std::optional<QList<EquipmentEntry>> list = entries(QString(), true);
    if (!list)
        return;
    const bool swap = attr(QStringLiteral("SwapFlag")) == QLatin1String("Y");
    for (const EquipmentEntry &entry : *list) {
        if (entry.status < 1 || entry.status > 3)
            continue;
        sendRecord(stationRecord(u'A', entry.number, station), piResult);
        sendRecord(roomTie(room, entry.number), piResult);
        if (swap)
            sendRecord(stationRecord(u'M', entry.number, station), piResult);
        if (hasVoiceMailBit(poolType(entry.pool)))
            sendRecord(voiceMailOpen(entry.number), piResult);
    }
}

void ParseA44Class::sendGuestdataChange(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const Station station = guestStation(true);
    if (!m_guestMode) {
        if (!HasText(Variant(room))) {
            monitor(MonMessLvl2, QStringLiteral("Invalid or missing attribute (RoomNum)."));
            m_ended = true;
            return;
        }
        sendRecord(stationRecord(u'M', room, station), piResult);
        return;
    }
    const QString oldBase = QStringLiteral("EquipmentOld");
    if (HasValue(Variant(attr(oldBase + QStringLiteral("Number"))))
        && HasValue(Variant(attr(oldBase + QStringLiteral("PoolId"))))
        && HasValue(Variant(attr(oldBase + QStringLiteral("Status"))))) {
        for (const EquipmentEntry &entry : entries(QStringLiteral("Old"), true).value_or(QList<EquipmentEntry>()))
            if (entry.status == 0)
                sendRecord(release(entry.number), piResult);
    }
    const std::optional<QList<EquipmentEntry>> list = entries(QString(), true);
    if (!list)
        return;
    for (const EquipmentEntry &entry : *list) {
        switch (entry.status) {
        case 2:
            sendRecord(stationRecord(u'M', entry.number, station), piResult);
            break;
        case 1:
            sendRecord(stationRecord(u'A', entry.number, station), piResult);
            sendRecord(roomTie(room, entry.number), piResult);
            if (hasVoiceMailBit(poolType(entry.pool)))
                sendRecord(voiceMailOpen(entry.number), piResult);
            break;
        case 3:
            if (HasText(Variant(room)))
                sendRecord(roomTie(room, entry.number), piResult);
            break;
        case 0:
            sendRecord(release(entry.number), piResult);
            break;
        default:
            break;
        }
    }
}

void ParseA44Class::sendGuestOut(qint32 &piResult)
{
    const QString swap = attr(QStringLiteral("SwapFlag"));
    if (m_guestMode && (swap.isEmpty() || swap == QLatin1String("N"))) {
        const std::optional<QList<EquipmentEntry>> list = entries(QString(), true);
        if (!list)
            return;
        for (const EquipmentEntry &entry : *list) {
            if (entry.status == 0)
                sendRecord(release(entry.number), piResult);
            else if (entry.status == 2)
                sendRecord(roomTie(QString(), entry.number), piResult);
        }
        return;
    }
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if (share.isEmpty() || share == QLatin1String("N"))
        sendRecord(release(attr(QStringLiteral("RoomNum"))), piResult);
}

void ParseA44Class::sendRoomEquipment(qint32 &piResult)
{
    Station s;
    const QString cos = attr(QStringLiteral("ClassofService"));
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (!realValue(cos) && !realValue(lamp) && !realValue(dnd))
        return;
    if (realValue(cos))
        s.cos = cosText(cos);
    if (realValue(lamp))
        s.lamp = flagNumberIfAny(lamp) == 1 ? u'1' : u'0';
    if (realValue(dnd))
        s.dnd = flagNumberIfAny(dnd) == 1 ? (m_dndEnable.isEmpty() ? QChar(u' ') : m_dndEnable.at(0)) : u'0';
    sendRecord(stationRecord(u'M', attr(QStringLiteral("RoomNum")), s), piResult);
}

void ParseA44Class::sendWakeup(bool set, qint32 &piResult)
{
    Station s;
    s.time = set ? attr(QStringLiteral("Time")).left(4) + u' ' : QStringLiteral("00000");
    if (!m_guestMode) {
        sendRecord(stationRecord(u'M', attr(QStringLiteral("RoomNum")), s), piResult);
    } else if (const std::optional<QList<EquipmentEntry>> list = entries(QString(), false)) {
        for (const EquipmentEntry &entry : *list) {
            // Fax numbers get no wake-up call.
            const QString type = poolType(entry.pool);
            if (type != QLatin1String("3") && type != QLatin1String("7"))
                sendRecord(stationRecord(u'M', entry.number, s), piResult);
        }
    }
    if (set && m_replyWakeupResult) {
        ActionRecord reply = inAction(QStringLiteral("WakeupResult"));
        for (const char *name : {"RoomNum", "Date", "Time"})
            SetRecAttr(reply, QString::fromLatin1(name), attr(QString::fromLatin1(name)));
        reply.setMember(QStringLiteral("AnswerStat"), QStringLiteral("OK"));
        raiseAction(reply, QStringLiteral("WakeupSet"));
    }
}

void ParseA44Class::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    if (!m_ended)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
    m_ended = false;
}

QString ParseA44Class::ConvertA44Duration(const QString &psTime)
{
    bool numeric = false;
    qint32 minutes = psTime.mid(0, 3).trimmed().toInt(&numeric);
    if (!numeric)
        minutes = 0;
    qint32 seconds = psTime.mid(3, 2).trimmed().toInt(&numeric);
    if (!numeric)
        seconds = 0;
    const auto two = [](qint32 n) { return AlignRight(QString::number(n), QStringLiteral("0"), 2); };
    return two(minutes / 60) + two(minutes % 60) + two(seconds);
}

QString ParseA44Class::ChargeToMinorUnits(const QString &text, qint32 places)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    t.replace(u',', u'.');
    const qsizetype point = t.indexOf(u'.');
    if (point >= 0)
        t = (t.left(point) + t.mid(point + 1) + QStringLiteral("000")).left(point + places);
    else
        t += QString(places, u'0');
    t = TrimLeadZeros(t);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString ParseA44Class::UnitsFromText(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c == u'.')
            break;
        if (c.isDigit())
            digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString ParseA44Class::GetMonMask(const Variant &psBuffer)
{
    QString text = DeviceDriverClass::GetMonMask(psBuffer);
    // The PIN of the switch's answer is never shown.
    if (text.startsWith(u'R') && text.size() > 6 + (m_width - 5))
        text.replace(6 + (m_width - 5), 4, MaskText);
    return text;
}

ActionRecord ParseA44Class::numbered(const QString &action, const QString &num) const
{
    ActionRecord a = inAction(action);
    a.setMember(QStringLiteral("RoomNum"), num);
    a.setMember(QStringLiteral("RequestType"), QString::number(m_requestType));
    return a;
}

void ParseA44Class::receiveRecord(const QString &record)
{
    const qint32 d = m_width - 5;
    const QChar type = record.at(0);
    const QString num = record.mid(1, m_width).trimmed();
    if (type == u'J') {
        receiveCharge(record, num);
    } else if (type == u'P') {
        receiveP(record, num);
    } else if (type == u'C') {
        ActionRecord action = numbered(QStringLiteral("RoomEquipment"), num);
        const bool four = option(QStringLiteral("_RoomStatusLength")) == QLatin1String("4");
        action.setMember(QStringLiteral("UserID"), at(record, 7 + d, four ? 1 : 4).trimmed());
        action.setMember(QStringLiteral("RoomStatus"), four ? at(record, 8 + d, 4) : at(record, 11 + d, 1));
        raiseAction(action);
    } else if (type == u'F') {
        if (at(record, 7 + d, 1) != QLatin1String("M"))
            return;
        ActionRecord action = numbered(QStringLiteral("RoomEquipment"), num);
        action.setMember(QStringLiteral("VoiceMail"), at(record, 8 + d, 1));
        raiseAction(action);
    } else if (type == u'U') {
        if (at(record, 7 + d, 1) != QLatin1String("F"))
            return;
        ActionRecord action = numbered(QStringLiteral("RoomEquipment"), at(record, 8 + d, m_width).trimmed());
        action.setMember(QStringLiteral("VoiceMail"), at(record, 61 + d, 1));
        raiseAction(action);
    } else if (type == u'R') {
        const QString first = at(record, 11 + d, 1);
        const QString second = at(record, 12 + d, 1);
        monitor(MonMessLvl3, QStringLiteral("Reply-Message for GPIN/Room:") + num + QStringLiteral(" Pwd:") + MaskText
                                 + QStringLiteral(" Status:") + first + second);
        if (!m_guestMode)
            return;
        QString answer;
        if (first == QLatin1String("I") || first == QLatin1String("M"))
            answer = QStringLiteral("OK");
        else if (first == QLatin1String("J") || first == QLatin1String("N"))
            answer = second == QLatin1String("A") ? QStringLiteral("AA") : QStringLiteral("UR");
        else
            return;
        ActionRecord action = inAction(QStringLiteral("RoomAssignment"));
        action.setMember(QStringLiteral("EquipmentNumber"), num);
        SetRecAttr(action, QStringLiteral("GuestPin"), at(record, 7 + d, 4).trimmed());
        action.setMember(QStringLiteral("AnswerStat"), answer);
        raiseAction(action);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
    }
}

void ParseA44Class::receiveCharge(const QString &record, const QString &num)
{
    const qint32 d = m_width - 5;
    const QString callType = at(record, 11 + d, 1);
    const bool incoming = callType == QLatin1String("4") || callType == QLatin1String("A");
    if (m_processIncoming == QLatin1String("1") && incoming)
        return;
    // A record cut short would post nothing for the call.
    if (record.size() < 40 + 2 * d) {
        monitor(MonMessLvl2, QStringLiteral("ParseA44Class/Received/ - Charge record too short (")
                                 + QString::number(record.size()) + QStringLiteral(" of ") + QString::number(40 + 2 * d)
                                 + QStringLiteral(" characters):\"") + record + u'"');
        return;
    }
    ActionRecord action = numbered(QStringLiteral("PostSimple"), num);
    action.setMember(QStringLiteral("SalesOutlet"), at(record, 7 + d, 4).trimmed());
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, qint16(21 + 2 * d), qint16(19 + 2 * d),
                                                           qint16(17 + 2 * d), false, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, qint16(23 + 2 * d), qint16(25 + 2 * d), 0));
    action.setMember(QStringLiteral("Duration"), ConvertA44Duration(at(record, 28 + 2 * d, 5)));
    const QString charge = TrimLeadZeros(at(record, 33 + 2 * d, 8).trimmed());
    if (m_useUnits == QLatin1String("1")) {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        action.setMember(QStringLiteral("TotalAmount"), ChargeToMinorUnits(charge, m_decimalPlaces));
    } else {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        action.setMember(QStringLiteral("MeterPulse"), m_processIncoming == QLatin1String("0") && incoming
                                                           ? QStringLiteral("0")
                                                           : UnitsFromText(charge));
    }
    action.setMember(QStringLiteral("PostRoute"), at(record, 41 + 2 * d, 4).trimmed());
    action.setMember(QStringLiteral("DialedDigits"), at(record, 45 + 2 * d, 20).trimmed());
    raiseAction(action);
}

void ParseA44Class::receiveP(const QString &record, const QString &num)
{
    const qint32 d = m_width - 5;
    if (at(record, 7 + d, 2) == QLatin1String("W ")) {
        const QString event = at(record, 10 + d, 1);
        const QString wakeTime = at(record, 27 + d, 2) + at(record, 29 + d, 2) + QStringLiteral("00");
        if (event == QLatin1String("M") || event == QLatin1String("P")) {
            ActionRecord action = numbered(QStringLiteral("WakeupSet"), num);
            action.setMember(QStringLiteral("Time"), wakeTime);
            action.setMember(QStringLiteral("Date"), nextDate(wakeTime));
            raiseAction(action);
        } else if (event == QLatin1String("C")) {
            ActionRecord action = numbered(QStringLiteral("WakeupClear"), num);
            if (m_wakeupClearDateTime) {
                action.setMember(QStringLiteral("Time"), wakeTime);
                action.setMember(QStringLiteral("Date"), nextDate(wakeTime));
            }
            raiseAction(action);
        } else {
            ActionRecord action = numbered(QStringLiteral("WakeupResult"), num);
            action.setMember(QStringLiteral("Date"),
                             ExtractYymmdd(record, qint16(16 + d), qint16(14 + d), qint16(12 + d), false, QString()));
            const QString resultTime
                = at(record, 27 + d, 4).trimmed().isEmpty() ? at(record, 18 + d, 4) : at(record, 27 + d, 4);
            action.setMember(QStringLiteral("Time"), resultTime + QStringLiteral("00"));
            action.setMember(QStringLiteral("AnswerStat"), event == QLatin1String("A")   ? QStringLiteral("OK")
                                                           : event == QLatin1String("B") ? QStringLiteral("BY")
                                                           : event == QLatin1String("N") ? QStringLiteral("NR")
                                                                                         : QStringLiteral("UR"));
            raiseAction(action);
        }
        return;
    }
    ActionRecord action = numbered(QStringLiteral("PostSimple"), num);
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
    const QString rest = record.mid(11 + d);
    if (m_minibarFormat == 2) {
        const QString charge = GetFieldEx(record, 12 + d, 20, true, true);
        bool numeric = false;
        const qint64 amount = charge.toLongLong(&numeric);
        if (!numeric || amount > std::numeric_limits<qint32>::max()) {
            monitor(MonMessLvl2, QStringLiteral("Posting error: minibar posting with invalid amount"));
            return;
        }
        action.setMember(QStringLiteral("SalesOutlet"), at(record, 11 + d, 1));
        action.setMember(QStringLiteral("TotalAmount"),
                         QString::number(RoundToIntegerOrOverflow<qint64>(double(amount) * m_chargeMultiplier)));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    } else {
        const bool one = m_minibarFormat == 1;
        if (rest.trimmed().size() < (one ? 4 : 3))
            return;
        const QString quantity = one ? rest.mid(1, 1).trimmed() : TrimLeadZeros(rest.mid(0, 2));
        action.setMember(QStringLiteral("MinibarArtNum"), quantity.isEmpty() ? QStringLiteral("0") : quantity);
        action.setMember(QStringLiteral("MinibarArticle"), GetDigits(rest.mid(2, 6)));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    }
    raiseAction(action);
}

} // namespace qor
