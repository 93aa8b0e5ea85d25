// The HCZ framing: the poll state, the receive side with its check field and
// answers, and the send that waits for a valid poll and for the ACK.
#include "drivers/messaging/ProtHCZClass.h"

#include "core/Checksum.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtHCZClass");
const QString kOwnSource = QStringLiteral("LLC_HCZ/");
const QString kEnd = QStringLiteral("\r\n\x03");
// A record waits this long for the line or a poll before a pending stop
// request of the main window ends the wait.
constexpr qint64 StopGraceMs = 10000;
} // namespace

ProtHCZClass::ProtHCZClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtHCZClass::~ProtHCZClass()
{
    StopFramingTimer(m_enqValidTimer);
}

bool ProtHCZClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    const QString own = LayerProtPath(poComm) + QStringLiteral("/LLC_HCZ");
    m_ackSeconds = FramingDecimal(own, QStringLiteral("LLC_ACKTimeOut")) / 1000.0;
    m_enqValidMs = qBound(qint64(1), FramingWhole(own, QStringLiteral("HCZ_ENQValidityTimeOut")), qint64(65535));
    const qint64 retries = FramingWhole(own, QStringLiteral("LLC_SendRetries"));
    if (retries >= 0)
        m_sendRetries = qMin<qint64>(retries, 32767);
    StopFramingTimer(m_readCharTimer);
    m_enqValidTimer
        = FramingTimer(poComm, QStringLiteral("ENQValidProt"), this, initSource, [this] { moENQValidTimer_Timer(); });
    m_enqValidTimer->setInterval(int(m_enqValidMs));
    StopFramingTimer(m_enqValidTimer);
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtHCZClass-->done"));
    return true;
}

qint16 ProtHCZClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackSeconds + 0.5, QStringLiteral("LLC_ACKTimeOut"));
}

bool ProtHCZClass::pollValid() const
{
    return FramingTimerRunning(m_enqValidTimer);
}

QString ProtHCZClass::Frame(const QString &data, const QString &check)
{
    return Ctl::str(Ctl::STX) + data + check + kEnd;
}

void ProtHCZClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtHCZClass::answer(char16_t control)
{
    qint32 word = 0;
    OnSend(Ctl::str(control), word, QString());
}

void ProtHCZClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const char16_t c = psChar.unicode();
            if (c == Ctl::ENQ) {
                OnMonDisplay(MonRecSend, m_buffer);
                // Every poll makes the poll valid for the full interval.
                RestartFramingTimer(m_enqValidTimer, int(m_enqValidMs));
            } else if (c == Ctl::NAK) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakSeen = true;
            } else if (c == Ctl::ACK) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackSeen = true;
            } else if (c == Ctl::STX) {
                m_inRecord = true;
            } else {
                DropNoise(m_buffer);
            }
            if (!m_inRecord) {
                m_buffer.clear();
                return;
            }
        }
        RestartFramingTimer(m_readCharTimer, m_readCharMs);
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        if (!m_buffer.endsWith(kEnd))
            return;
        const QString frame = m_buffer;
        ReadRec(frame);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtHCZClass::ReadRec(const QString &frame)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
    // A record of the device ends the validity of the last poll.
    StopFramingTimer(m_enqValidTimer);
    // Between STX and the end sequence: the data, then the check field.
    const QString inner = frame.mid(1, frame.size() - 1 - kEnd.size());
    const qsizetype dataLength = qMax<qsizetype>(0, inner.size() - m_n);
    const QString data = inner.left(dataLength);
    const QString received = inner.mid(dataLength);
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
    try {
        const QString expected = CalcChecksum(m_checkName, data, qint16(m_n));
        if (expected != received) {
            answer(Ctl::NAK);
            throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
        }
        if (data.isEmpty()) {
            // Handed up, an empty record would read as the end of a hand-up;
            // it is answered so that the device goes on.
            DropNoise(frame, QStringLiteral("empty record"));
            answer(Ctl::ACK);
            return;
        }
        try {
            if (m_deliverWord & SendAckInReceive)
                throw RaisedError(Prot_Global, ownSource,
                                  QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
            RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        } catch (const RaisedError &e) {
            throw RaisedError(e.number(), ownSource, e.description());
        }
        DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this] { answer(Ctl::ACK); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, ownSource, e);
    }
}

void ProtHCZClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

void ProtHCZClass::moENQValidTimer_Timer()
{
    StopFramingTimer(m_enqValidTimer);
    OnMonDisplay(MonMessLvl4, QStringLiteral("ENQ validity timeout exceeded"));
}

void ProtHCZClass::waitForPoll(const QString &record)
{
    EventLoop &loop = EventLoop::current();
    const qint64 start = loop.monotonicMs();
    // A device that has stopped polling would hold the record, and every
    // record behind it, for ever: past twice the validity of a poll (at
    // least the line-busy limit) the record counts as not delivered.
    const qint64 limitMs = qMax(lineBusyLimitMs(), 2 * m_enqValidMs);
    while (!pollValid()) {
        const qint64 waited = loop.monotonicMs() - start;
        if (isReleased() || (waited >= StopGraceMs && MonStartStopReq() != 0))
            throw RaisedError(Prot_Global, kOwnSource,
                              QuotedRecord(QStringLiteral("Error ShutDown while ReceivingData & sending: "), record));
        if (waited >= limitMs)
            throw RaisedError(Prot_ExpEnq, kOwnSource,
                              QuotedRecord(QStringLiteral("No poll of the device for ")
                                               + QString::number(limitMs / 1000) + QStringLiteral(" s, record not sent: "),
                                           record));
        FramingSleep(25, 25);
    }
}

bool ProtHCZClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        waitForPoll(ShownSendRecord(Buffer, psMonBuffer));
        m_ackSeen = false;
        m_lastCheck = CalcChecksum(m_checkName, Buffer, qint16(m_n));
        const QString frame = Frame(Buffer, m_lastCheck);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? Frame(psMonBuffer, m_lastCheck) : frame;
        // Repetitions go out within the same poll: they wait for no new one.
        const bool lastNak = TransmitUntilAcked(frame, monFrame, m_sendRetries + 1, m_ackSeconds, m_ackSeen,
                                                m_nakSeen, piResult);
        if (!m_ackSeen) {
            if (lastNak || m_nakSeen)
                throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
            if (FramingStopping(*this))
                RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
        }
        m_ackSeen = false;
        m_nakSeen = false;
        return true;
    } catch (const RaisedError &e) {
        m_ackSeen = false;
        m_nakSeen = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
