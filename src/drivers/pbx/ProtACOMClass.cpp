// The ACOM framing: the receive side (control characters, records with
// their check, the held hand-over and its ACK) and the send with its
// transmissions, ENQs and flow control.
#include "drivers/pbx/ProtACOMClass.h"

#include "core/Checksum.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtACOMClass");
const QString kOwnSource = QStringLiteral("LLC_ACOM/");
// The collection item of the record whose ENQ retries expired.
const QString kLastRecItem = QStringLiteral("ProtOff_LastRec");
constexpr char16_t DC2 = 0x12;
// How long a send held by XOFF waits for XON.
constexpr double XonWaitSeconds = 5;
constexpr int InitTimerMs = 1000;
} // namespace

ProtACOMClass::ProtACOMClass(QObject *parent) : ProtBlockClass(parent), m_lastReply(Ctl::str(Ctl::NAK)) {}

ProtACOMClass::~ProtACOMClass() = default;

bool ProtACOMClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_initTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moInitTimer_Timer(); });
    m_readCharMs = basics.readCharMs;
    const QString acom = LayerProtPath(poComm) + QStringLiteral("/LLC_ACOM");
    m_ignoreChecksum = FramingYes(acom, QStringLiteral("LLC_IgnoreChecksum"));
    m_ackTimeOut = ReplyTimeOutSeconds(double(FramingWhole(acom, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
    m_sendRetries = FramingWhole(acom, QStringLiteral("LLC_SendRetries"));
    m_startupMode = FramingText(acom, QStringLiteral("ACOM_StartupMode")).trimmed();
    m_xoffAck = FramingText(acom, QStringLiteral("ACOM_XOFF_ACK")).trimmed();
    m_lastReply = Ctl::str(Ctl::NAK);
    if (m_startupMode == QLatin1String("2"))
        m_state = AcomWaitDc2;
    else if (m_startupMode == QLatin1String("1"))
        RestartFramingTimer(m_initTimer, InitTimerMs);
    else
        m_state = AcomIdle;
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtACOMClass-->done"));
    return true;
}

qint16 ProtACOMClass::ReplyTimeOut() const
{
    return qint16(m_ackTimeOut);
}

QString ProtACOMClass::BuildRecord(const QString &data, bool keepCheck)
{
    if (!keepCheck)
        m_checkField = CalcChecksum(m_checkName, data, qint16(m_n));
    return Ctl::str(Ctl::STX) + data + Ctl::str(Ctl::ETX) + m_checkField;
}

void ProtACOMClass::sendCtl(char16_t c)
{
    qint32 word = 0;
    OnSend(Ctl::str(c), word, QString());
}

void ProtACOMClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtACOMClass::readControl(QChar first)
{
    const char16_t c = first.unicode();
    if (c == Ctl::STX) {
        m_inRecord = true;
        if (m_state != AcomWaitAck && m_state != AcomAckRecv)
            m_state = AcomRecvRec;
        return;
    }
    if (c != Ctl::NAK && c != Ctl::ACK && c != Ctl::DC1 && c != DC2 && c != Ctl::DC3 && c != Ctl::ENQ
        && c != Ctl::EOT) {
        DropNoise(m_buffer);
        m_buffer.clear();
        return;
    }
    OnMonDisplay(MonRecSend, m_buffer);
    m_buffer.clear();
    switch (c) {
    case Ctl::NAK:
        if (m_state == AcomWaitAck)
            m_state = AcomSendRec;
        break;
    case Ctl::ACK:
        if (m_state == AcomWaitAck || m_state == AcomXoffWaitAck)
            m_state = AcomAckRecv;
        else if (m_state == AcomWaitXon)
            m_state = AcomSendRec;
        break;
    case Ctl::DC1:
        OnMonDisplay(MonMessLvl3, QStringLiteral("Received DC1/XON"));
        if (m_state == AcomXoffHold)
            m_state = AcomIdle;
        else if (m_state == AcomWaitXon)
            m_state = AcomSendRec;
        break;
    case DC2:
        OnMonDisplay(MonMessLvl3, QStringLiteral("Received DC2"));
        sendCtl(DC2);
        if (m_state == AcomWaitDc2)
            m_state = AcomIdle;
        break;
    case Ctl::DC3:
        OnMonDisplay(MonMessLvl3, QStringLiteral("Received DC3/XOFF"));
        if (m_state == AcomWaitAck && m_xoffAck == QLatin1String("1"))
            sendCtl(Ctl::ENQ);
        else if (m_state == AcomIdle)
            m_state = AcomXoffHold;
        else if (m_state == AcomWaitAck)
            m_state = AcomXoffWaitAck;
        break;
    case Ctl::ENQ:
        if (m_state == AcomIdle || m_state == AcomRecvRec) {
            sendCtl(Ctl::NAK);
            m_state = AcomIdle;
        } else {
            qint32 word = 0;
            OnSend(m_lastReply, word, QString());
        }
        break;
    case Ctl::EOT:
        m_state = AcomIdle;
        break;
    default:
        break;
    }
}

void ProtACOMClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            readControl(m_buffer.at(0));
            if (!m_inRecord)
                return;
        }
        if (m_buffer.size() - m_n > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            m_buffer.clear();
            m_inRecord = false;
            m_state = AcomIdle;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            const QString record = m_buffer;
            ReadRec(record);
            return;
        }
        if (m_buffer.size() > 1 && m_buffer.endsWith(QChar(Ctl::ETX))) {
            RestartFramingTimer(m_readCharTimer, m_readCharMs);
            return;
        }
        const QChar last = m_buffer.back();
        if (m_buffer.size() > 1 && (last == QChar(Ctl::ENQ) || last == QChar(DC2))) {
            // The switch broke off its record.
            OnMonDisplay(MonRecSendRepeat, m_buffer.left(m_buffer.size() - 1));
            OnMonDisplay(MonRecSendRepeat, QString(last));
            if (last == QChar(Ctl::ENQ)) {
                sendCtl(Ctl::NAK);
                m_lastReply = Ctl::str(Ctl::NAK);
            } else {
                sendCtl(DC2);
            }
            m_buffer.clear();
            m_inRecord = false;
            if (m_state == AcomRecvRec)
                m_state = AcomIdle;
            return;
        }
        if (m_state == AcomIdle)
            m_state = AcomRecvRec;
        RestartFramingTimer(m_readCharTimer, m_readCharMs);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtACOMClass::ReadRec(const QString &record)
{
    m_buffer.clear();
    m_inRecord = false;
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString received = record.right(m_n);
        const QString body = record.left(record.size() - m_n - 1); // STX and the data
        const QString data = body.mid(1);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, data));
        const QString expected = CalcChecksum(m_checkName, body, qint16(m_n));
        if (expected != received && !m_ignoreChecksum) {
            sendCtl(Ctl::NAK);
            m_lastReply = Ctl::str(Ctl::NAK);
            if (m_state == AcomRecvRec)
                m_state = AcomIdle;
            throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
        }
        try {
            RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        } catch (const RaisedError &e) {
            throw RaisedError(e.number(), ownSource, e.description());
        }
        DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this] {
            if (m_state == AcomRecvRec)
                m_state = AcomIdle;
            m_lastReply = Ctl::str(Ctl::ACK);
            sendCtl(Ctl::ACK);
        });
    } catch (const RaisedError &e) {
        if (e.source() != ownSource)
            m_state = AcomIdle;
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtACOMClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    StopFramingTimer(m_readCharTimer);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(m_readCharMs) + QStringLiteral("ms] in Data-$"));
    m_buffer.clear();
    m_inRecord = false;
}

void ProtACOMClass::moInitTimer_Timer()
{
    const DriverHost *host = DriverHostOf(m_col);
    if (m_state != AcomIdle || !host || host->LinkState() != 0)
        return;
    sendCtl(Ctl::NAK);
    StopFramingTimer(m_initTimer);
}

void ProtACOMClass::waitWhile(AcomState state, double seconds)
{
    FramingWait(
        *this, seconds, [this, state] { return m_state != state; }, 25);
}

bool ProtACOMClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_state = AcomIdle;
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    try {
        WaitForFreeLine(
            *this,
            [this] { return m_inRecord || (m_state != AcomIdle && m_state != AcomSendRec && m_state != AcomXoffHold); },
            25, Buffer, kOwnSource);
        if (m_state == AcomIdle) {
            // The record whose ENQs ran out last time: first ask whether the
            // switch took it after all.
            m_state = m_col && m_col->value(kLastRecItem).toString() == Buffer ? AcomWaitAck : AcomSendRec;
        }
        const QString record = BuildRecord(Buffer, false);
        const QString monRecord = HasValue(Variant(psMonBuffer)) ? BuildRecord(psMonBuffer, true) : record;
        qint64 sendCount = 0;
        qint64 enqCount = 0;
        const qint64 retries = m_sendRetries;
        bool commFailed = false;
        qint64 incomingSince = -1;
        while (!commFailed) {
            if (sendCount <= retries) {
                switch (m_state) {
                case AcomXoffHold:
                    sendCount = 0;
                    m_state = AcomWaitXon;
                    waitWhile(AcomWaitXon, XonWaitSeconds);
                    if (m_state == AcomXoffWaitAck) {
                        m_state = AcomXoffHold;
                    } else if (m_state == AcomRecvRec) {
                        m_lastReply = Ctl::str(Ctl::NAK);
                        m_state = AcomXoffHold;
                    }
                    break;
                case AcomIdle:
                    sendCount = 0;
                    [[fallthrough]];
                case AcomSendRec:
                    m_state = AcomWaitAck;
                    OnSend(record, piResult, monRecord);
                    if (piResult & SendCommFailed) {
                        commFailed = true;
                        break;
                    }
                    ++sendCount;
                    waitWhile(AcomWaitAck, m_ackTimeOut);
                    if (m_state == AcomXoffWaitAck) {
                        m_state = AcomXoffHold;
                    } else if (m_state == AcomRecvRec) {
                        m_lastReply = Ctl::str(Ctl::NAK);
                        m_state = AcomIdle;
                    }
                    break;
                case AcomWaitAck:
                case AcomXoffWaitAck:
                case AcomWaitXon: {
                    const AcomState asked = m_state;
                    OnSend(Ctl::str(Ctl::ENQ), piResult, QString());
                    if (piResult & SendCommFailed) {
                        commFailed = true;
                        break;
                    }
                    waitWhile(asked, m_ackTimeOut);
                    ++enqCount;
                    break;
                }
                default: {
                    // A record of the switch is coming in: let it finish, but
                    // not for ever (a switch that stops in the middle).
                    if (incomingSince < 0)
                        incomingSince = EventLoop::current().monotonicMs();
                    RaiseIfLineBusyTooLong(incomingSince, kOwnSource, Buffer, lineBusyLimitMs());
                    FramingSleep(25, 25);
                    break;
                }
                }
            }
            if (FramingStopping(*this) || enqCount > retries || sendCount > retries || m_state == AcomAckRecv)
                break;
        }
        if (FramingStopping(*this) && m_state != AcomAckRecv)
            RaiseShutDownWhileSending(kOwnSource, record);
        if (enqCount > retries && m_state != AcomAckRecv) {
            if (m_col)
                m_col->set(kLastRecItem, Variant(Buffer));
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
        }
        if (m_col)
            m_col->remove(kLastRecItem);
        if (m_state == AcomAckRecv) {
            m_state = AcomIdle;
            return true;
        }
        throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        m_state = AcomIdle;
        return false;
    }
}

} // namespace qor
