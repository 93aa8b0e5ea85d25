// The F96 driver.
#include "drivers/pbx/ParseF96Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/F96DriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

constexpr qint32 ResyncRequestType = 8 | 32 | 256;
constexpr qint32 InquiryRequestType = 144;
constexpr int FirstStatusMs = 1000;
constexpr int StatusMs = 10000;
// A status request that the queue has not released after three periods is
// taken as lost, so that a dropped one does not stop the status records.
constexpr qint64 StatusStaleMs = 3 * StatusMs;
constexpr qint32 DriverFailed = 0x40;

const QString SendAliveRecord = QStringLiteral("SendAliveRecord");

const DriverTable &f96Table()
{
    static const DriverTable table(QStringLiteral("F96"), data::F96DriverTable, data::F96DriverTableSize);
    return table;
}

DriverProfile f96Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseF96Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    // DataThrough carries the driver's own requests and answers: handled below.
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    return profile;
}



bool isLost(qint32 state)
{
    return state == LinkCommOff || state == LinkProtFail;
}

} // namespace

ParseF96Class::ParseF96Class(QObject *parent) : DeviceDriverClass(f96Profile(), f96Table(), parent) {}

ParseF96Class::~ParseF96Class()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

bool ParseF96Class::statusTimerRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

int ParseF96Class::statusTimerInterval() const
{
    return m_sendTimer ? m_sendTimer->interval() : 0;
}

void ParseF96Class::initOptions()
{
    if (m_col && !m_sendTimer) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
    }
    if (m_sendTimer) {
        m_sendTimer->setEnabled(false);
        m_sendTimer->setInterval(FirstStatusMs);
    }
    m_linkHandling = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_bar = AlignRight(option(QStringLiteral("_COS_Bar")), QStringLiteral("0"), 2, true);
    m_unbar = AlignRight(option(QStringLiteral("_COS_Unbar")), QStringLiteral("0"), 2, true);
    m_model = numberOption(QStringLiteral("_Model"), std::nullopt);
    m_roomLength = widthOption(QStringLiteral("_RoomNum_Length"));
    m_statusOption = numberOption(QStringLiteral("_StatusRequest_Option"), std::nullopt);
    m_additionalName = numberOption(QStringLiteral("_Additional_GuestdataChange"), std::nullopt);
    m_allowDbSwap = option(QStringLiteral("_AllowDbSwap"));
    m_seq = 1;
}

bool ParseF96Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("wake"))
        return m_model != 0;
    if (name == QLatin1String("wakein"))
        return m_model >= 2 && m_model <= 4;
    if (name == QLatin1String("swap"))
        return m_allowDbSwap != QLatin1String("N") || m_statusOption > 0;
    return true;
}

// ------------------------------------------------------------ record fields

QString ParseF96Class::WriteRoomNum(const QString &room, qint32 length, QString &tail)
{
    const QString d = AlignRight(room.trimmed(), QStringLiteral("0"), length, true);
    if (length == 5) {
        tail = d.left(1);
        return d.mid(3, 2) + d.mid(1, 2);
    }
    tail.clear();
    return d.mid(2, 2) + d.left(2);
}

QString ParseF96Class::ReadRoomNum(const QString &digits, qint32 length)
{
    QString room = digits.mid(6, 2) + digits.mid(4, 2);
    if (length == 5)
        room.prepend(digits.right(1));
    return TrimLeadZeros(room.trimmed());
}

QString ParseF96Class::NameToDigits(const QString &name)
{
    QString digits;
    for (QChar c : name.toUpper()) {
        ushort code = c.unicode();
        if (code < 32 || code > 90)
            code = 32;
        digits += u'0' + QString::number(code);
    }
    return AlignLeft(digits, QStringLiteral("0"), 64);
}

QString ParseF96Class::value(const QString &name) const
{
    return MemberText(m_action, name);
}

QString ParseF96Class::flagOf(const QString &name) const
{
    const QString v = value(name);
    return HasValue(Variant(v)) ? v : QStringLiteral("N");
}

QString ParseF96Class::NextSeqDigit()
{
    const QString digit = QString::number(m_seq);
    if (++m_seq > 9)
        m_seq = 1;
    return digit;
}

QString ParseF96Class::languageDigit() const
{
    const QString language = langCode(value(QStringLiteral("GuestLanguage")));
    // Compared as text, so that a two-character code such as 10 passes.
    return language >= QLatin1String("1") && language <= QLatin1String("9") ? language : QStringLiteral("1");
}

QString ParseF96Class::vipDigit() const
{
    return vipCode(value(QStringLiteral("GuestVip"))) == QLatin1String("1") ? QStringLiteral("1")
                                                                           : QStringLiteral("0");
}

QString ParseF96Class::nameValue() const
{
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    return name;
}

QString ParseF96Class::room(const QString &roomNum, QString &tail) const
{
    return WriteRoomNum(roomNum, m_roomLength, tail);
}

// ------------------------------------------------------------ to the switch

void ParseF96Class::SendRecord(const QString &head, const QString &data, const QString &tailDigit, bool rawData,
                               qint32 &piResult, bool swapRecord)
{
    const QString tail = !tailDigit.isEmpty() && m_roomLength == 5 ? u'?' + tailDigit : QString();
    if (swapRecord && !m_swap.mayGo()) {
        monitor(MonMessLvl2,
                QStringLiteral("Database swap failed before: record held back: \"") + head + data + tail + u'"');
        return;
    }
    monitor(MonMessLvl3, QStringLiteral("Send record: \"") + head + data + tail + u'"');
    QString record;
    if (rawData && (m_model == 1 || m_model == 4))
        record = PackDigits(head, 0) + data + (tail.isEmpty() ? QString() : PackDigits(tail, 0));
    else
        record = PackDigits(head + data + tail, 0);
    OnSend(record, piResult);
    m_swap.note(piResult);
}

void ParseF96Class::SendCosRecord(const QString &roomNum, const QString &value, qint32 &piResult)
{
    QString tail;
    const QString field = room(roomNum, tail);
    const bool bar = ValueIs(value, 0);
    const QString classString = bar ? m_bar : m_unbar;
    if (m_model == 0)
        SendRecord(QStringLiteral("16") + NextSeqDigit() + (bar ? u'2' : u'1') + field + QStringLiteral("??"),
                   QString(), tail, false, piResult);
    else
        SendRecord(QStringLiteral("15") + NextSeqDigit() + (m_model == 3 ? u'1' : u'2') + field + classString
                       + QStringLiteral("????"),
                   QString(), tail, false, piResult);
}

void ParseF96Class::SendLampRecord(const QString &roomNum, const QString &value, qint32 &piResult)
{
    QString tail;
    const QString field = room(roomNum, tail);
    SendRecord(QStringLiteral("13") + NextSeqDigit() + (ValueIs(value, 1) ? u'1' : u'2') + field, QString(), tail,
               false, piResult);
}

void ParseF96Class::SendNameRecord(const QString &roomNum, const QString &name, const QString &language,
                                   const QString &vip, qint32 &piResult, bool swapRecord)
{
    QString data;
    const QString ff(2, QChar(255));
    switch (m_model) {
    case 1:
        data = AlignLeft(name, QStringLiteral(" "), 20, true) + language + vip + u'0' + ff;
        break;
    case 4:
        data = AlignLeft(name, QStringLiteral(" "), 20, true) + language;
        if (m_roomLength == 5)
            data += vip + u'0' + ff;
        break;
    case 2:
        data = NameToDigits(name).left(45) + u'?' + language + vip + QStringLiteral("00");
        break;
    case 3:
        data = NameToDigits(name).left(45) + u'?' + language + QStringLiteral("???");
        break;
    case 5:
        data = NameToDigits(name).left(44) + language + QStringLiteral("000");
        break;
    default:
        return;
    }
    QString tail;
    const QString head = QStringLiteral("32") + NextSeqDigit() + u'1' + room(roomNum, tail);
    SendRecord(head, data, tail, true, piResult, swapRecord);
}

void ParseF96Class::SendControlRecord(const QString &code, qint32 &piResult)
{
    SendRecord(QStringLiteral("70") + NextSeqDigit() + code, QString(), QString(), false, piResult);
}

void ParseF96Class::SendOutByQueue(const QString &text, qint32 priority)
{
    if (queueOwnRecord(m_road, text, priority, false, QStringLiteral("SendOutByQueue")))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + text);
}

void ParseF96Class::queueAnswer(QString digits, qint32 length, QChar mark)
{
    digits = digits.left(length);
    if (digits.size() >= 4)
        digits[3] = mark;
    monitor(MonMessLvl3, QStringLiteral("Send record: \"") + digits + u'"');
    SendOutByQueue(digits, 0);
}

bool ParseF96Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        SendNameRecord(value(QStringLiteral("RoomNum")), nameValue(), languageDigit(), vipDigit(), piResult, false);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        sendWakeupSet(piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        QString tail;
        const QString field = room(value(QStringLiteral("RoomNum")), tail);
        SendRecord(QStringLiteral("30") + NextSeqDigit() + u'2' + field + QString(4, u' '), QString(), tail, false,
                   piResult);
    } else if (action == QLatin1String("DataThrough")) {
        m_action = outAction(action);
        sendDataThrough(piResult);
    } else if (action == QLatin1String("PostList")) {
        m_action = outAction(action);
        sendPostList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        m_action = outAction(action);
        sendPostAnswer(piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        m_swap.start();
        SendControlRecord(QStringLiteral("3??"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendSwapEnd(piResult);
    } else {
        return false;
    }
    return true;
}

void ParseF96Class::sendGuestIn(qint32 &piResult)
{
    const QString roomNum = value(QStringLiteral("RoomNum"));
    QString tail;
    const QString field = room(roomNum, tail);
    if (flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        const QString language = m_model == 2 || m_model == 3 ? languageDigit() : QStringLiteral("?");
        const QString lamp = HasValue(Variant(value(QStringLiteral("MessageLightstatus"))))
                                     && ValueIs(value(QStringLiteral("MessageLightstatus")), 1)
                                 ? QStringLiteral("1")
                                 : QStringLiteral("0");
        SendRecord(QStringLiteral("17") + NextSeqDigit() + u'3' + field,
                   language + QStringLiteral("1?") + lamp + m_unbar + QStringLiteral("??????"), tail, true, piResult,
                   true);
        SendNameRecord(roomNum, nameValue(), language, vipDigit(), piResult, true);
        return;
    }
    if (m_model == 4) {
        QString data = AlignLeft(nameValue(), QStringLiteral(" "), 20, true) + languageDigit() + vipDigit() + u'0';
        if (m_roomLength == 4)
            data = data.left(19);
        SendRecord(QStringLiteral("16") + NextSeqDigit() + u'9' + field, data, tail, true, piResult);
        return;
    }
    SendRecord(QStringLiteral("16") + NextSeqDigit() + u'1' + field, QStringLiteral("??"), tail, true, piResult);
    if (m_additionalName == 2 || (m_additionalName == 1 && flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("Y")))
        SendNameRecord(roomNum, nameValue(), languageDigit(), vipDigit(), piResult, false);
}

void ParseF96Class::sendGuestOut(qint32 &piResult)
{
    QString tail;
    const QString field = room(value(QStringLiteral("RoomNum")), tail);
    if (flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        SendRecord(QStringLiteral("17") + NextSeqDigit() + u'3' + field + QStringLiteral("?0??")
                       + (m_model == 2 || m_model == 3 ? m_bar : QStringLiteral("??")) + QStringLiteral("??????"),
                   QString(), tail, false, piResult, true);
    } else if (flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("N")) {
        SendRecord(QStringLiteral("16") + NextSeqDigit() + u'2' + field + QStringLiteral("??"), QString(), tail, false,
                   piResult);
    }
}

void ParseF96Class::sendRoomEquipment(qint32 &piResult)
{
    const QString roomNum = value(QStringLiteral("RoomNum"));
    const QString classOfService = value(QStringLiteral("ClassofService"));
    if (IsRealValue(classOfService))
        SendCosRecord(roomNum, classOfService, piResult);
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    if (IsRealValue(lamp))
        SendLampRecord(roomNum, lamp, piResult);
}

void ParseF96Class::sendWakeupSet(qint32 &piResult)
{
    const QString time = value(QStringLiteral("Time"));
    if (!HasText(Variant(time))) {
        monitor(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent."));
        return;
    }
    const QString t = AlignLeft(time, QStringLiteral("0"), 4);
    QString tail;
    const QString field = room(value(QStringLiteral("RoomNum")), tail);
    SendRecord(QStringLiteral("30") + NextSeqDigit() + u'1' + field + t.mid(2, 2) + t.left(2), QString(), tail,
               false, piResult);
}

void ParseF96Class::sendDataThrough(qint32 &piResult)
{
    const QString text = value(QStringLiteral("Cryptogram"));
    if (!HasValue(Variant(text)))
        return;
    if (text == SendAliveRecord) {
        m_road.pollBack();
        if (m_sendTimer)
            m_sendTimer->setEnabled(false);
        SendControlRecord(QStringLiteral("???"), piResult);
        if (m_sendTimer)
            m_sendTimer->setEnabled(true);
        return;
    }
    const bool own = m_road.back(text);
    OnSend(PackDigits(text, 0), piResult);
    // An answer of the driver's own that the link could not carry goes again
    // after the next link start.
    if (own)
        keepIfNotSent(m_road, text, piResult);
}

void ParseF96Class::sendPostList(qint32 &piResult)
{
    const QList<ActionRecord> items
        = m_action ? m_action->itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>())
                   : QList<ActionRecord>();
    const QString postNum = value(QStringLiteral("PostNum"));
    if (!HasText(Variant(postNum)) || items.isEmpty())
        return;
    const ActionRecord &item = items.first();
    const QString roomNum = GetRecAttr(item, QStringLiteral("RoomNum")).toString();
    if (postNum == QLatin1String("93"))
        SendLampRecord(roomNum, GetRecAttr(item, QStringLiteral("MessageLightstatus")).toString(), piResult);
    else
        SendCosRecord(roomNum, QStringLiteral("3"), piResult);
}

void ParseF96Class::sendPostAnswer(qint32 &piResult)
{
    const QString postNum = value(QStringLiteral("PostNum"));
    if (!HasText(Variant(postNum)))
        return;
    const QString roomNum = value(QStringLiteral("RoomNum"));
    if (postNum == QLatin1String("93"))
        SendLampRecord(roomNum, QStringLiteral("0"), piResult);
    else
        SendCosRecord(roomNum, QStringLiteral("0"), piResult);
}

void ParseF96Class::sendSwapEnd(qint32 &piResult)
{
    QString report;
    if (m_swap.finish(report)) {
        SendControlRecord(QStringLiteral("4??"), piResult);
        return;
    }
    reportError(RaisedError(Parse_Global, QString(), report), QStringLiteral("Send"));
    piResult |= DriverFailed;
}

void ParseF96Class::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    m_road.restart();
    if (m_linkHandling == QLatin1String("N")) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
        OnReceived(&m_xmlIn);
    }
    if (m_sendTimer)
        m_sendTimer->setEnabled(true);
    for (const QString &record : m_road.takeKept())
        SendOutByQueue(record, 0);
}

void ParseF96Class::moSendTimer_Timer()
{
    if (!m_sendTimer)
        return;
    m_sendTimer->setEnabled(false);
    m_sendTimer->setInterval(StatusMs);
    // A lost link ends the status records; the next link start begins them
    // again.
    if (isLost(linkState()))
        return;
    try {
        if (m_road.pollMayGo(StatusStaleMs)) {
            if (queueRecord(SendAliveRecord, 4, false)) {
                m_road.pollQueued();
                monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + SendAliveRecord);
            }
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimer_Timer"));
    }
    m_sendTimer->setEnabled(true);
}

// ----------------------------------------------------------- from the switch

void ParseF96Class::receiveRecord(const QString &record)
{
    const QString digits = UnpackDigits(record, 0);
    monitor(MonMessLvl3, QStringLiteral("Received record: ") + digits);
    const QString code = digits.left(2);
    const QString sub = digits.mid(3, 1);
    static const QStringList ignored
        = {QStringLiteral("13"), QStringLiteral("33"), QStringLiteral("15"), QStringLiteral("35"),
           QStringLiteral("17"), QStringLiteral("37"), QStringLiteral("18"), QStringLiteral("19")};
    static const QStringList cosRequests
        = {QStringLiteral("16"), QStringLiteral("36"), QStringLiteral("46"), QStringLiteral("96")};
    const bool readsWakeups = m_model >= 2 && m_model <= 4;
    if (code == QLatin1String("70")) {
        raiseLinkAliveWhileStarting();
        if ((sub == QLatin1String("1") || sub == QLatin1String("2")) && m_allowDbSwap == QLatin1String("Y")) {
            ActionRecord action = inAction(QStringLiteral("DataResync"));
            action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
            raiseAction(action);
        }
    } else if (code == QLatin1String("11") || code == QLatin1String("12")) {
        receiveRoomStatus(digits);
    } else if (ignored.contains(code)) {
        return;
    } else if (cosRequests.contains(code)) {
        if ((code == QLatin1String("96") || sub == QLatin1String("9")) && (m_statusOption & 2) != 0)
            raiseInquiry(digits, QStringLiteral("16"));
    } else if (code == QLatin1String("30")) {
        if (readsWakeups)
            receiveWakeup(digits);
    } else if (code == QLatin1String("31")) {
        if (readsWakeups)
            receiveWakeupResult(digits);
    } else if (code == QLatin1String("93")) {
        if ((m_statusOption & 1) != 0)
            raiseInquiry(digits, QStringLiteral("93"));
    } else {
        monitor(MonMessLvl3, QStringLiteral("Recordtype not supported: \"") + code + u'"');
    }
}

void ParseF96Class::receiveRoomStatus(const QString &digits)
{
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), ReadRoomNum(digits, m_roomLength));
    action.setMember(QStringLiteral("RoomStatus"), digits.mid(3, 1));
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        queueAnswer(digits, 14, u'8');
        throw;
    }
    queueAnswer(digits, 14, u'9');
}

void ParseF96Class::receiveWakeup(const QString &digits)
{
    const QString sub = digits.mid(3, 1);
    const QString roomNum = ReadRoomNum(digits, m_roomLength);
    if (sub == QLatin1String("3")) {
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        const QString time = ExtractHhnnss(digits, 11, 9, 0);
        QString date = GetDateYymmdd();
        // A time already past today is tomorrow's.
        if (time < GetTimeHhnnss())
            date = EventLoop::current().now().date().addDays(1).toString(QStringLiteral("yyMMdd"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("Time"), time);
        action.setMember(QStringLiteral("Date"), date);
        raiseAction(action);
    } else if (sub == QLatin1String("4")) {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        raiseAction(action);
    } else if (sub == QLatin1String("8")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("AnswerStat"), QStringLiteral("UR"));
        raiseAction(action);
    } else if (sub == QLatin1String("9") || m_model == 4) {
        return;
    }
    queueAnswer(digits, 12, u'9');
}

void ParseF96Class::receiveWakeupResult(const QString &digits)
{
    const QString sub = digits.mid(3, 1);
    QString answer = QStringLiteral("UR");
    if (sub == QLatin1String("1"))
        answer = QStringLiteral("OK");
    else if (sub == QLatin1String("2"))
        answer = QStringLiteral("BY");
    else if (sub == QLatin1String("3"))
        answer = QStringLiteral("NR");
    ActionRecord action = inAction(QStringLiteral("WakeupResult"));
    action.setMember(QStringLiteral("RoomNum"), ReadRoomNum(digits, m_roomLength));
    action.setMember(QStringLiteral("AnswerStat"), answer);
    raiseAction(action);
}

void ParseF96Class::raiseInquiry(const QString &digits, const QString &postNum)
{
    ActionRecord action = inAction(QStringLiteral("PostInquiry"));
    action.setMember(QStringLiteral("PostInformation"), ReadRoomNum(digits, m_roomLength));
    action.setMember(QStringLiteral("RequestType"), QString::number(InquiryRequestType));
    action.setMember(QStringLiteral("MaximumGuestsNum"), QStringLiteral("1"));
    action.setMember(QStringLiteral("WSNum"), QStringLiteral("1"));
    action.setMember(QStringLiteral("PostNum"), postNum);
    raiseAction(action);
}

} // namespace qor
