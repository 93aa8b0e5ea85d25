// The CBX driver.
#include "drivers/pbx/ParseCBXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/CbxDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

constexpr int FirstAliveMs = 1000;
constexpr int AliveMs = 10000;
// Rooms whose minibar posting may be collected at one time.
constexpr qsizetype MaxCollections = 1024;
const QString AliveCommand = QStringLiteral("SendAliveRecord");

const DriverTable &cbxTable()
{
    static const DriverTable table(QStringLiteral("CBX"), data::CbxDriverTable, data::CbxDriverTableSize);
    return table;
}

DriverProfile cbxProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCBXClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    return profile;
}

// The value without its star as a number; a value that is none fails.
double number(const Variant &value, const char *name)
{
    bool numeric = false;
    const double n = StripStar(value).toString().trimmed().toDouble(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          QLatin1String(name) + QStringLiteral(" is no number: \"") + value.toString() + u'"');
    return n;
}

QString setAt(QString text, qsizetype index, QChar c)
{
    if (index < text.size())
        text[index] = c;
    return text;
}

} // namespace

ParseCBXClass::ParseCBXClass(QObject *parent) : DeviceDriverClass(cbxProfile(), cbxTable(), parent) {}

ParseCBXClass::~ParseCBXClass()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

void ParseCBXClass::initOptions()
{
    if (m_col) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
        m_sendTimer->setInterval(FirstAliveMs);
        StopFramingTimer(m_sendTimer);
    }
    m_roomLength = numberOption(QStringLiteral("_RoomNumLenght"), std::nullopt) == 4 ? 4 : 8;
    m_sequence = 0;
    m_minibar.clear();
}

QChar ParseCBXClass::nextSequenceDigit()
{
    const QChar digit(u'0' + m_sequence);
    m_sequence = (m_sequence + 1) % 10;
    return digit;
}

QString ParseCBXClass::encodeRoom(const QString &roomNum) const
{
    return ReverseChunks(AlignRight(roomNum, QStringLiteral("0"), m_roomLength, true), 2);
}

QString ParseCBXClass::decodeRoom(const QString &record, qint32 position) const
{
    return TrimLeadZeros(ReverseChunks(record.mid(position - 1, m_roomLength), 2).trimmed());
}

void ParseCBXClass::sendPacked(const QString &digits, qint32 &piResult)
{
    monitor(MonMessLvl3, QStringLiteral("Send record: \"") + digits + u'"');
    sendRecord(PackDigits(digits, 0), piResult);
}

void ParseCBXClass::sendRoomRecord(const QString &type, const QString &subCode, const QString &roomNum,
                                   const QString &tail, qint32 &piResult)
{
    sendPacked(type + nextSequenceDigit() + subCode + encodeRoom(roomNum) + tail, piResult);
}

void ParseCBXClass::sendLinkRecord(const QString &function, qint32 &piResult)
{
    sendPacked(QStringLiteral("70") + nextSequenceDigit() + function, piResult);
}

void ParseCBXClass::sendOutByQueue(const QString &digits, qint32 priority)
{
    if (queueRecord(digits, priority, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + digits);
}

bool ParseCBXClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString through = GetRecAttr(outAction(action), QStringLiteral("Cryptogram")).toString();
        if (through.isEmpty())
            return true;
        if (through == AliveCommand) {
            StopFramingTimer(m_sendTimer);
            sendLinkRecord(QStringLiteral("???"), piResult);
            RestartFramingTimer(m_sendTimer, AliveMs);
        } else if (through == QLatin1String("SendDbSwapStart")) {
            sendLinkRecord(QStringLiteral("3??"), piResult);
        } else if (through == QLatin1String("SendDbSwapEnd")) {
            sendLinkRecord(QStringLiteral("4??"), piResult);
        } else {
            if (through.size() < 3)
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("Record too short for its sequence digit: \"") + through + u'"');
            sendPacked(setAt(through, 2, nextSequenceDigit()), piResult);
        }
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        sendRoomRecord(QStringLiteral("16"), QStringLiteral("1"), GetRecAttr(in, QStringLiteral("RoomNum")).toString(),
                       QStringLiteral("??"), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString share = DefaultIfEmpty(GetRecAttr(out, QStringLiteral("GuestShareflag")).toString(), "N");
        const QString swap = DefaultIfEmpty(GetRecAttr(out, QStringLiteral("SwapFlag")).toString(), "N");
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendRoomRecord(QStringLiteral("16"), QStringLiteral("2"),
                           GetRecAttr(out, QStringLiteral("RoomNum")).toString(), QStringLiteral("??"), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString roomNum = GetRecAttr(equipment, QStringLiteral("RoomNum")).toString();
        const Variant service = GetRecAttr(equipment, QStringLiteral("ClassofService"));
        if (HasRealValue(service))
            sendRoomRecord(QStringLiteral("15"), QStringLiteral("1"), roomNum,
                           number(service, "ClassofService") == 0 ? QStringLiteral("01????") : QStringLiteral("00????"),
                           piResult);
        const Variant lamp = GetRecAttr(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp))
            sendPacked(QStringLiteral("13") + nextSequenceDigit()
                           + (number(lamp, "MessageLightstatus") == 1 ? u'1' : u'2') + encodeRoom(roomNum),
                       piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        sendLinkRecord(QStringLiteral("3??"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendLinkRecord(QStringLiteral("4??"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseCBXClass::closeLinkStart(qint32 &piResult)
{
    // The switch's own link record reports the link alive.
    Q_UNUSED(piResult);
}

void ParseCBXClass::linkStarted()
{
    RestartFramingTimer(m_sendTimer, FirstAliveMs);
}

void ParseCBXClass::moSendTimer_Timer()
{
    StopFramingTimer(m_sendTimer);
    if (linkState() != LinkCommOff)
        queueRecord(AliveCommand, 4, false);
    RestartFramingTimer(m_sendTimer, AliveMs);
}

void ParseCBXClass::receiveRecord(const QString &record)
{
    const QString digits = UnpackDigits(record, 0);
    monitor(MonMessLvl3, QStringLiteral("Received record: ") + digits);
    const QString type = digits.left(2);
    if (type == QLatin1String("11") || type == QLatin1String("12")) {
        receiveRoomStatus(digits, type == QLatin1String("12"));
    } else if (type == QLatin1String("19")) {
        receiveMinibar(digits);
    } else if (type == QLatin1String("24")) {
        receiveCall(digits);
    } else if (type == QLatin1String("70")) {
        raiseLinkAliveWhileStarting();
    } else if (!QStringList{"13", "14", "15", "16", "17", "18", "20"}.contains(type)) {
        monitor(MonMessLvl3, QStringLiteral("Recordtype not supported: \"") + type + u'"');
    }
}

void ParseCBXClass::receiveRoomStatus(const QString &record, bool wide)
{
    const qint32 position = wide ? 11 + m_roomLength : 5;
    const QString head = record.left(10 + (wide ? 2 : 1) * m_roomLength);
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), decodeRoom(record, position));
    action.setMember(QStringLiteral("RoomStatus"), record.mid(3, 1));
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        sendOutByQueue(setAt(head, 3, u'8'), 0);
        throw;
    }
    sendOutByQueue(setAt(head, 3, u'9'), 0);
}

void ParseCBXClass::receiveMinibar(const QString &record)
{
    QChar function = record.size() > 3 ? record.at(3) : QChar();
    // The half byte 15 unpacks to the character of code 15.
    if (function == QChar(0x0f))
        function = u'F';
    if (!((function >= u'0' && function <= u'7') || function == u'F'))
        return;
    const QString roomNum = decodeRoom(record, 5);
    const QString data = ReverseChunks(GetFieldEx(record, 5 + m_roomLength, 16, false, false), 2);
    if (function == u'F') {
        m_minibar.remove(roomNum);
        return;
    }
    if (function == u'0') {
        if (!m_minibar.contains(roomNum) && m_minibar.size() >= MaxCollections) {
            monitor(MonMessLvl2, QStringLiteral("Too many minibar postings collected, record ignored: ") + record);
            return;
        }
        m_minibar.insert(roomNum, data);
        return;
    }
    const auto entry = m_minibar.find(roomNum);
    if (function != u'7') {
        if (entry != m_minibar.end())
            entry.value() += data;
        return;
    }
    QString collected = data;
    if (entry != m_minibar.end()) {
        collected = entry.value() + data;
        m_minibar.erase(entry);
    }
    const QString head = record.left(4 + m_roomLength);
    const QString user = collected.left(4);
    for (qsizetype at = 4; at < collected.size(); at += 4) {
        const QString group = collected.mid(at, 4);
        if (!group.at(0).isDigit() || group.size() < 3 || group.at(2) != u'0')
            break;
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("UserID"), user);
        action.setMember(QStringLiteral("MinibarArticle"), group.left(2));
        action.setMember(QStringLiteral("MinibarArtNum"), group.mid(3, 1));
        try {
            raiseAction(action);
        } catch (const RaisedError &) {
            sendOutByQueue(setAt(head, 3, u'8'), 2);
            throw;
        }
    }
    sendOutByQueue(setAt(head, 3, u'9'), 2);
}

void ParseCBXClass::receiveCall(const QString &record)
{
    const qint32 l = m_roomLength;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), decodeRoom(record, 5));
    action.setMember(QStringLiteral("DialedDigits"), ReverseChunks(GetFieldEx(record, 5 + l, 10, false, false), 2));
    const QString time = ExtractHhnnss(record, 17 + l, 15 + l, 0);
    action.setMember(QStringLiteral("Time"), time);
    // Read with the byte order reversed, the eight digits from 19 + L hold
    // the units in their first five and the minutes in their last three.
    const QString counts = ReverseChunks(record.mid(18 + l, 8), 2);
    const qint32 minutes = StrToLong(counts.mid(5, 3).trimmed(), 0);
    // The duration's seconds are a 32-bit number, worked out checked as
    // every record's duration is (three packed digits never reach the
    // overflow error, but nothing here relies on that).
    const qint32 seconds = MultiplyOrOverflow<qint32>(minutes, 60);
    action.setMember(QStringLiteral("Duration"), SecToTime(seconds, false));
    QString date = GetDateYymmdd();
    if (AddOrOverflow<qint32>(TimeToSec(time), seconds) > 86400)
        date = AddDate(StrToDate(date), 0, 0, -1).toString(QStringLiteral("yyMMdd"));
    action.setMember(QStringLiteral("Date"), date);
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(counts.left(5), 1, 5, true, true));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

} // namespace qor
