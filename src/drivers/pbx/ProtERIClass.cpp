// The ERI framing: its state machine, the framed records both ways and the
// polling.
#include "drivers/pbx/ProtERIClass.h"

#include "core/Checksum.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const QString kClass = QStringLiteral("ProtERIClass");
constexpr char16_t Lead = 0x81;
constexpr int DelayMs = 1000;

int cut(qint64 value, int limit)
{
    return int(qBound(qint64(0), value, qint64(limit)));
}

} // namespace

ProtERIClass::ProtERIClass(QObject *parent) : ProtMainClass(parent) {}

ProtERIClass::~ProtERIClass()
{
    for (TimerControl *t : {m_pollTimer.data(), m_readCharTimer.data()})
        if (t)
            t->setEnabled(false);
}

QString ProtERIClass::StateName(qint32 state)
{
    static const char *const names[] = {"Idle",
                                        "Send_ENQ",
                                        "Send_WaitFor_ENQ_ACK",
                                        "Send_Open",
                                        "Send_WaitFor_Data_ACK",
                                        "Send_Closing",
                                        "Send_Closed",
                                        "Receiving_Record",
                                        "Receiving_WaitFor_EOT",
                                        "Polling_WaitFor_ACK",
                                        "Delay_Before_Idle"};
    return state >= 0 && state <= DelayBeforeIdle ? QLatin1String(names[state]) : QStringLiteral("Unknown");
}

bool ProtERIClass::Init(ObjPropertyCol &poComm)
{
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    m_llcPath = prot + QStringLiteral("/LLC_ERI");
    m_ignoreCheck = FramingText(m_llcPath, QStringLiteral("ERI_IgnoreChecksum")) == QLatin1String("Y");
    const FramingBasics basics = ReadFramingBasics(prot);
    m_checkName = basics.checkName;
    m_checkLen = qint16(basics.checkLen);
    m_readCharMs = basics.readCharMs;
    m_maxRecLen = basics.maxRecLen;
    m_maxDepth = basics.maxDepth;
    m_ackMs = cut(FramingWhole(m_llcPath, QStringLiteral("LLC_ACKTimeOut")), 32767);
    m_enqMs = cut(FramingWhole(m_llcPath, QStringLiteral("LLC_ENQTimeOut")), 65535);
    m_pollMs = cut(FramingWhole(m_llcPath, QStringLiteral("ERI_PollingTimeout")), 65535);
    const QString source = kClass + QStringLiteral("/Init/");
    m_pollTimer = FramingTimer(poComm, QStringLiteral("Prot"), this, source, [this] { moPollTimer_Timer(); });
    m_readCharTimer
        = FramingTimer(poComm, QStringLiteral("ProtRead"), this, source, [this] { moReadCharTimer_Timer(); });
    m_deliverWord = 0;
    m_depth = 0;
    m_sequence = m_lastSequence = 15;
    m_buffer.clear();
    SetState(Idle, m_pollMs);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtERIClass-->done"));
    return true;
}

qint16 ProtERIClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackMs / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtERIClass::ChangeState(qint32 state)
{
    OnMonDisplay(MonMessLvl4, QStringLiteral("Changed LLC state from ") + StateName(m_state) + QStringLiteral(" to ")
                                  + StateName(state));
    m_state = state;
}

void ProtERIClass::SetState(qint32 state, int intervalMs)
{
    StopFramingTimer(m_pollTimer);
    ChangeState(state);
    RestartFramingTimer(m_pollTimer, qMax(1, intervalMs));
}

void ProtERIClass::ResetReceive()
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    if (m_state == ReceivingRecord)
        SetState(Idle, m_pollMs);
}

void ProtERIClass::sendControl(char16_t c, qint32 &piResult)
{
    OnSend(Ctl::str(c), piResult, QString());
}

void ProtERIClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    for (const QChar c : psBuffer)
        ReadChar(c);
}

void ProtERIClass::ReadChar(QChar c)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(c);
        if (m_state != ReceivingRecord) {
            const char16_t code = c.unicode();
            qint32 word = 0;
            if (code == Ctl::SOH || code == Lead) {
                ChangeState(ReceivingRecord);
                StopFramingTimer(m_pollTimer);
            } else if (code == Ctl::ACK) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackReceived = true;
                m_buffer.clear();
                if (m_state == SendWaitForEnqAck) {
                    SetState(SendOpen, m_ackMs);
                } else if (m_state == SendWaitForDataAck) {
                    SetState(SendClosing, DelayMs);
                } else if (m_state == PollingWaitForAck) {
                    sendControl(Ctl::EOT, word);
                    SetState(DelayBeforeIdle, DelayMs);
                }
                return;
            } else if (code == Ctl::NAK) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakReceived = true;
                m_buffer.clear();
                sendControl(Ctl::EOT, word);
                SetState(DelayBeforeIdle, DelayMs);
                return;
            } else if (code == Ctl::ENQ) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                return;
            } else if (code == Ctl::EOT) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                SetState(DelayBeforeIdle, DelayMs);
                return;
            } else {
                OnMonDisplay(MonRecSendRepeat, m_buffer);
                ResetReceive();
                return;
            }
        }
        if (m_buffer.size() - m_checkLen > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, IsMaskNeeded(*m_col, MonRecSend) ? QString() : m_buffer);
            ResetReceive();
            throw RaisedError(Prot_Frame, QString(), QStringLiteral("Record not terminated or too long"));
        }
        const qsizetype etxAt = m_buffer.size() - 1 - m_checkLen;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            const QString frame = m_buffer;
            ReadRec(frame);
            return;
        }
        RestartFramingTimer(m_readCharTimer, int(qMax<qint64>(1, m_readCharMs)));
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtERIClass::ReadRec(const QString &frame)
{
    try {
        ResetReceive();
        QString body = frame.mid(1);
        const QString received = body.right(m_checkLen);
        body.chop(m_checkLen);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, body.left(body.size() - 1)));
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        const QString expected = CalcChecksum(m_checkName, body, m_checkLen);
        if (expected != received && !m_ignoreCheck) {
            SetState(DelayBeforeIdle, DelayMs);
            qint32 word = 0;
            sendControl(Ctl::NAK, word);
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, received));
        }
        const QString record = body.left(body.size() - 1).mid(4);
        SetState(ReceivingWaitForEot, m_pollMs);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this] { sendControl(Ctl::ACK, m_deliverWord); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

QString ProtERIClass::BuildFrame(const QString &text, bool monitorCopy)
{
    const qint32 sequence = monitorCopy ? m_lastSequence : m_sequence;
    const QString covered
        = Ctl::str(Ctl::SOH) + QChar(0) + QChar(char16_t(sequence)) + QChar(0x82) + text + Ctl::str(Ctl::ETX);
    if (!monitorCopy) {
        m_check = CalcChecksum(m_checkName, covered, m_checkLen);
        m_lastSequence = m_sequence;
        m_sequence = m_sequence != 1 ? 1 : 0;
    }
    return QChar(Lead) + covered + m_check;
}

bool ProtERIClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (Buffer.isEmpty())
        return true;
    BusyScope busy(this);
    try {
        const qint64 retries = FramingWhole(m_llcPath, QStringLiteral("LLC_SendRetries"));
        m_ackReceived = m_nakReceived = false;
        // Every attempt opens with an ENQ; an attempt whose ENQ goes
        // unanswered counts, so a silent switch ends the send.
        qint64 attempts = 0;
        bool stopped = false;
        const auto open = [this] {
            return m_state == SendWaitForEnqAck || m_state == SendOpen || m_state == SendWaitForDataAck
                   || m_state == SendClosing || m_state == ReceivingRecord || m_state == ReceivingWaitForEot;
        };
        while (m_state != SendClosed) {
            if (FramingStopping(*this)) {
                stopped = true;
                break;
            }
            if (attempts > retries && !open())
                break;
            if (m_state == Idle && attempts <= retries) {
                m_ackReceived = m_nakReceived = false;
                SetState(SendEnq, m_enqMs);
            } else if (m_state == SendEnq) {
                ++attempts;
                sendControl(Ctl::ENQ, piResult);
                SetState(SendWaitForEnqAck, m_enqMs);
            } else if (m_state == SendOpen) {
                const QString frame = BuildFrame(Buffer, false);
                const QString shown = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
                OnSend(frame, piResult, shown);
                if (piResult & SendCommFailed)
                    break;
                SetState(SendWaitForDataAck, m_ackMs);
            } else if (m_state == SendClosing) {
                sendControl(Ctl::EOT, piResult);
                SetState(SendClosed, DelayMs);
            }
            if (m_state != SendClosed)
                EventLoop::current().pump(10);
        }
        const qint32 ended = m_state;
        SetState(DelayBeforeIdle, DelayMs);
        if (ended == SendClosed)
            return true;
        if (m_nakReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, QString(), QStringLiteral("NAK retries expired"));
        }
        if (stopped)
            RaiseShutDownWhileSending(QString(), Buffer);
        throw RaisedError(Prot_ExpEnq, QString(), QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

void ProtERIClass::moPollTimer_Timer()
{
    OnMonDisplay(MonMessLvl4, QStringLiteral("Timeout - current state: ") + StateName(m_state));
    switch (m_state) {
    case Idle: {
        if (const DriverHost *host = DriverHostOf(m_col); host && host->LinkState() <= LinkCommOff)
            return;
        qint32 word = 0;
        sendControl(Ctl::ENQ, word);
        if (!IsSendFailed(word))
            SetState(PollingWaitForAck, m_pollMs);
        break;
    }
    case SendClosing: {
        qint32 word = 0;
        sendControl(Ctl::EOT, word);
        SetState(SendClosed, DelayMs);
        break;
    }
    case ReceivingRecord:
        break;
    default:
        SetState(Idle, m_pollMs);
        break;
    }
}

void ProtERIClass::moReadCharTimer_Timer()
{
    StopFramingTimer(m_readCharTimer);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(m_readCharMs) + QStringLiteral("ms] in Data-$"));
    ResetReceive();
    if (m_state == ReceivingRecord)
        SetState(Idle, m_pollMs);
}

} // namespace qor
