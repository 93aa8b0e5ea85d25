// The ATD driver.
#include "drivers/pbx/ParseATDClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "embedded/AtdDriverTable.h"

namespace qor {

namespace {

constexpr qint32 ResyncRequestType = 8 | 32 | 256;
constexpr int FirstAliveMs = 1000;
constexpr int AliveMs = 10000;

const DriverTable &atdTable()
{
    static const DriverTable table(QStringLiteral("ATD"), data::AtdDriverTable, data::AtdDriverTableSize);
    return table;
}

DriverProfile atdProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseATDClass");
    profile.version = QStringLiteral("1.7");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // DataThrough carries the driver's own commands: handled below.
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    return profile;
}



} // namespace

ParseATDClass::ParseATDClass(QObject *parent) : DeviceDriverClass(atdProfile(), atdTable(), parent) {}

ParseATDClass::~ParseATDClass()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

bool ParseATDClass::aliveTimerRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

void ParseATDClass::initOptions()
{
    if (m_col && !m_sendTimer) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
    }
    if (m_sendTimer) {
        m_sendTimer->setEnabled(false);
        m_sendTimer->setInterval(FirstAliveMs);
    }
    m_coveragePath = option(QStringLiteral("_CoveragePath"));
    m_transparentMode = option(QStringLiteral("_TransparentMode")) == QLatin1String("Y");
    m_seqNum = m_transparentMode ? 2 : 0;
    m_checkoutBeforeNameChange
        = m_transparentMode && option(QStringLiteral("_CheckoutBeforeNameChange")) == QLatin1String("Y");
    m_sendSwapOnOff = option(QStringLiteral("_SendSwapOnOff")) == QLatin1String("Y");
    m_allowDbSwap = option(QStringLiteral("_AllowDbSwap"));
}

bool ParseATDClass::schemaCondition(const QString &name) const
{
    return name == QLatin1String("swap") && m_allowDbSwap != QLatin1String("N");
}

QString ParseATDClass::PutRoomDigits(const QString &room, qint32 length)
{
    const QString d = AlignRight(room.trimmed(), QStringLiteral("0"), length);
    if (d.size() == 4 && length == 4)
        return d.mid(2, 2) + d.mid(0, 2);
    if (d.size() == 6 && length == 6)
        return d.mid(4, 2) + d.mid(2, 2) + u'?' + d.mid(1, 1);
    return d;
}

QString ParseATDClass::GetRoomDigits(const QString &digits, qint32 position, qint32 length)
{
    const qint32 p = position - 1;
    QString room;
    if (length == 4 && digits.size() >= p + 4)
        room = digits.mid(p + 2, 2) + digits.mid(p, 2);
    else if (length == 6 && digits.size() >= p + 6)
        room = u'F' + digits.mid(p + 5, 1) + digits.mid(p + 2, 2) + digits.mid(p, 2);
    else
        return GetField(digits, position, length, true);
    return TrimLeadZeros(TrimLeadChar(room.trimmed(), QStringLiteral("F")));
}

QString ParseATDClass::value(const QString &name) const
{
    return MemberText(m_action, name);
}

QString ParseATDClass::NextSeqDigit()
{
    const QChar digit(48 + m_seqNum);
    ++m_seqNum;
    if (m_transparentMode && m_seqNum > 11)
        m_seqNum = 2;
    else if (!m_transparentMode && m_seqNum > 9)
        m_seqNum = 0;
    return QString(digit);
}

QString ParseATDClass::nameField() const
{
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    return AlignLeft(name, QStringLiteral(" "), 15, true) + QString(5, QChar(255));
}

void ParseATDClass::sendDigits(const QString &digits, const QString &name, qint32 &piResult)
{
    monitor(MonMessLvl3, QStringLiteral("Send record: \"") + digits + name + u'"');
    OnSend(PackDigits(digits, m_transparentMode ? 1 : 0) + name, piResult);
}

void ParseATDClass::SendLinkRecord(const QString &code, qint32 &piResult)
{
    sendDigits(QStringLiteral("70") + NextSeqDigit() + code, QString(), piResult);
}

bool ParseATDClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        SendLinkRecord(QStringLiteral("3??"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        SendLinkRecord(QStringLiteral("4??"), piResult);
    } else if (action == QLatin1String("DataThrough")) {
        m_action = outAction(action);
        sendDataThrough(piResult);
    } else {
        return false;
    }
    return true;
}

void ParseATDClass::sendGuestIn(qint32 &piResult)
{
    const qint32 width = m_transparentMode ? 6 : 4;
    const QString room = PutRoomDigits(value(QStringLiteral("RoomNum")), width);
    const QString cover = AlignLeft(m_coveragePath, QStringLiteral(" "), 4, true);
    if (value(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        const QString mw
            = ValueIs(value(QStringLiteral("MessageLightstatus")), 1) ? QStringLiteral("1") : QStringLiteral("0");
        const QString cs
            = ValueIs(value(QStringLiteral("ClassofService")), 0) ? QStringLiteral("1") : QStringLiteral("0");
        if (m_transparentMode)
            sendDigits(QStringLiteral("37") + NextSeqDigit() + u'3' + room + QStringLiteral("?1?") + mw + u'0' + cs
                           + cover,
                       nameField(), piResult);
        else
            sendDigits(QStringLiteral("17") + NextSeqDigit() + u'3' + room + QStringLiteral("?1?") + mw + u'0' + cs
                           + QStringLiteral("??????"),
                       QString(), piResult);
        return;
    }
    if (m_transparentMode)
        sendDigits(QStringLiteral("36") + NextSeqDigit() + u'1' + room + cover, nameField(), piResult);
    else
        sendDigits(QStringLiteral("16") + NextSeqDigit() + u'1' + room + QStringLiteral("??"), QString(), piResult);
}

void ParseATDClass::sendGuestdataChange(qint32 &piResult)
{
    if (!m_transparentMode)
        return;
    const QString room = PutRoomDigits(value(QStringLiteral("RoomNum")), 6);
    if (m_checkoutBeforeNameChange)
        sendDigits(QStringLiteral("46") + NextSeqDigit() + u'1' + room, QString(), piResult);
    sendDigits(QStringLiteral("38") + NextSeqDigit() + u'1' + room
                   + AlignLeft(m_coveragePath, QStringLiteral(" "), 4, true),
               nameField(), piResult);
}

void ParseATDClass::sendGuestOut(qint32 &piResult)
{
    const qint32 width = m_transparentMode ? 6 : 4;
    const QString room = PutRoomDigits(value(QStringLiteral("RoomNum")), width);
    const QString share = value(QStringLiteral("GuestShareflag"));
    if (value(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        if (m_transparentMode)
            sendDigits(QStringLiteral("37") + NextSeqDigit() + u'3' + room + QStringLiteral("?0?001")
                           + AlignLeft(m_coveragePath, QStringLiteral(" "), 4, true),
                       QString(15, u' ') + QString(5, QChar(255)), piResult);
        else
            sendDigits(QStringLiteral("17") + NextSeqDigit() + u'3' + room + QStringLiteral("?0?001??????"), QString(),
                       piResult);
    } else if (share.isEmpty() || share == QLatin1String("N")) {
        if (m_transparentMode)
            sendDigits(QStringLiteral("46") + NextSeqDigit() + u'1' + room + QStringLiteral("??"), QString(), piResult);
        else
            sendDigits(QStringLiteral("16") + NextSeqDigit() + u'2' + room + QStringLiteral("??"), QString(), piResult);
    }
}

void ParseATDClass::sendRoomEquipment(qint32 &piResult)
{
    const qint32 width = m_transparentMode ? 6 : 4;
    const QString room = PutRoomDigits(value(QStringLiteral("RoomNum")), width);
    const QString cos = value(QStringLiteral("ClassofService"));
    if (IsRealValue(cos)) {
        const QString digits = (m_transparentMode ? QStringLiteral("35") : QStringLiteral("15")) + NextSeqDigit() + u'1'
                               + room + (ValueIs(cos, 0) ? QStringLiteral("01") : QStringLiteral("00"));
        monitor(MonMessLvl3, QStringLiteral("Send record: \"") + digits + u'"');
        const QString packed = m_transparentMode ? digits : digits + QStringLiteral("????");
        OnSend(PackDigits(packed, m_transparentMode ? 1 : 0), piResult);
    }
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    if (IsRealValue(lamp))
        sendDigits((m_transparentMode ? QStringLiteral("33") : QStringLiteral("13")) + NextSeqDigit()
                       + (ValueIs(lamp, 1) ? u'1' : u'2') + room,
                   QString(), piResult);
}

void ParseATDClass::sendDataThrough(qint32 &piResult)
{
    const QString command = value(QStringLiteral("Cryptogram"));
    if (command.isEmpty())
        return;
    if (command == QLatin1String("SendAliveRecord")) {
        if (m_sendTimer)
            m_sendTimer->setEnabled(false);
        SendLinkRecord(QStringLiteral("???"), piResult);
        if (m_sendTimer)
            m_sendTimer->setEnabled(true);
    } else if (command == QLatin1String("SendStopRecord")) {
        SendLinkRecord(QStringLiteral("6??"), piResult);
    } else if (command == QLatin1String("SendDbSwapStart")) {
        SendLinkRecord(QStringLiteral("3??"), piResult);
    } else if (command == QLatin1String("SendDbSwapEnd")) {
        SendLinkRecord(QStringLiteral("4??"), piResult);
    } else {
        // An acknowledgement: the switch's record with our own sequence.
        QString digits = command;
        if (digits.size() >= 3)
            digits.replace(2, 1, NextSeqDigit());
        sendDigits(digits, QString(), piResult);
    }
}

void ParseATDClass::closeLinkStart(qint32 &piResult)
{
    // The link comes alive with the switch's first maintenance record.
    Q_UNUSED(piResult);
    if (m_sendTimer)
        m_sendTimer->setEnabled(true);
}

void ParseATDClass::SendOutByQueue(const QString &command, qint32 priority)
{
    if (queueRecord(command, priority, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + command);
}

void ParseATDClass::moSendTimer_Timer()
{
    if (!m_sendTimer)
        return;
    m_sendTimer->setEnabled(false);
    m_sendTimer->setInterval(AliveMs);
    if (linkState() != LinkCommOff)
        SendOutByQueue(QStringLiteral("SendAliveRecord"), 4);
    m_sendTimer->setEnabled(true);
}

// ----------------------------------------------------------- from the switch

void ParseATDClass::receiveRecord(const QString &record)
{
    const QString digits = UnpackDigits(record, m_transparentMode ? 1 : 0);
    monitor(MonMessLvl3, QStringLiteral("Received record: ") + digits);
    const QString code = digits.left(2);
    if (code == QLatin1String("70")) {
        const QString f = digits.mid(3, 1);
        if (f != QLatin1String("5") && linkState() < LinkStart) {
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
            OnReceived(&m_xmlIn);
        }
        if (f == QLatin1String("1")) {
            SendOutByQueue(QStringLiteral("SendDbSwapStart"), 0);
            SendOutByQueue(QStringLiteral("SendDbSwapEnd"), 0);
        } else if (f == QLatin1String("2")) {
            if (m_sendSwapOnOff) {
                SendOutByQueue(QStringLiteral("SendDbSwapStart"), 0);
                SendOutByQueue(QStringLiteral("SendDbSwapEnd"), 0);
            }
            if (m_allowDbSwap == QLatin1String("Y")) {
                ActionRecord action = inAction(QStringLiteral("DataResync"));
                action.setMember(QStringLiteral("Date"), GetDateYymmdd());
                action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
                action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
                raiseAction(action);
            }
        } else if (f == QLatin1String("5")) {
            SendOutByQueue(QStringLiteral("SendStopRecord"), 0);
            if (linkState() == LinkAlive) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        }
        return;
    }
    static const QStringList roomStatus
        = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("31"), QStringLiteral("32")};
    static const QStringList answers
        = {QStringLiteral("13"), QStringLiteral("33"), QStringLiteral("15"), QStringLiteral("35"), QStringLiteral("16"),
           QStringLiteral("36"), QStringLiteral("38"), QStringLiteral("46"), QStringLiteral("17"), QStringLiteral("37"),
           QStringLiteral("18"), QStringLiteral("19"), QStringLiteral("30")};
    if (roomStatus.contains(code)) {
        receiveRoomStatus(digits, code);
    } else if (answers.contains(code)) {
        return;
    } else if (code == QLatin1String("93") || code == QLatin1String("96")) {
        monitor(MonMessLvl3, QStringLiteral("Received error recordtype: \"") + code + u'"');
    } else {
        monitor(MonMessLvl3, QStringLiteral("Recordtype not supported: \"") + code + u'"');
    }
}

void ParseATDClass::receiveRoomStatus(const QString &digits, const QString &code)
{
    const qint32 width = code.startsWith(u'3') ? 6 : (m_transparentMode ? 6 : 4);
    QString user = digits.mid(width + 8, 2) + digits.mid(width + 6, 2) + digits.mid(width + 4, 2);
    user.remove(u'F');
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), GetRoomDigits(digits, 5, width));
    action.setMember(QStringLiteral("RoomStatus"), digits.mid(3, 1));
    action.setMember(QStringLiteral("UserID"), ReverseChunks(user.trimmed(), 1));
    QString ack = digits.left(m_transparentMode ? 16 : 14);
    bool converted = false;
    try {
        converted = ActionTypeToXml(action, m_xmlIn, CharSetArg());
    } catch (const RaisedError &) {
        converted = false;
    }
    if (!converted) {
        if (ack.size() >= 4)
            ack.replace(3, 1, u'8');
        SendOutByQueue(ack, 0);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    }
    OnReceived(&m_xmlIn);
    if (ack.size() >= 4)
        ack.replace(3, 1, u'9');
    SendOutByQueue(ack, 0);
}

} // namespace qor
