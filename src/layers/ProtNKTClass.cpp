// The NKT framing: receiving, checking, delivering and acknowledging
// records, the polling ENQ, and the send with its ENQ bid and repetitions.
#include "layers/ProtNKTClass.h"

#include "core/CheckedArithmetic.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"

#include <algorithm>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtNKTClass");
const QString kOwnSource = QStringLiteral("LLC_NKT/");
// The longest interval of the framing's timers.
constexpr qint64 MaxTimerMs = 65535;
} // namespace

ProtNKTClass::ProtNKTClass(QObject *parent) : ProtBlockClass(parent) {}

ProtNKTClass::~ProtNKTClass() = default;

bool ProtNKTClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_nktPath = LayerProtPath(poComm) + QStringLiteral("/LLC_NKT");
    m_ignoreCheck = FramingText(m_nktPath, QStringLiteral("NKT_IgnoreChecksum")) == QLatin1String("Y");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    m_eotIsAck = FramingText(m_nktPath, QStringLiteral("NKT_Use_EOT_like_ACK")) == QLatin1String("1");
    m_sendEnq = FramingText(m_nktPath, QStringLiteral("NKT_SendENQ")) == QLatin1String("1");
    const qint64 enqMs = FramingWhole(m_nktPath, QStringLiteral("LLC_ENQTimeOut"));
    m_enqTimeOut = double(enqMs) / 1000.0;
    // Whole 16-bit seconds: one beyond them fails Init with the overflow error.
    m_ackTimeOut = ReplyTimeOutSeconds(double(FramingWhole(m_nktPath, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0,
                                       QStringLiteral("LLC_ACKTimeOut"));
    const qint64 enqRetries = FramingWhole(m_nktPath, QStringLiteral("LLC_ENQRetries"));
    // The count is held to 2^30; the smallest setting, whose absolute value
    // has no place in 64 bits, is beyond that hold as well.
    const qint64 magnitude = CheckedAbs<qint64>(enqRetries).value_or(qint64(1) << 30);
    m_enqRetries = enqRetries == 0 ? 4 : int(std::min<qint64>(magnitude, 1 << 30));
    m_enqUnlimited = enqRetries <= 0;
    m_pollMs = int(std::clamp<qint64>(FramingWhole(m_nktPath, QStringLiteral("NKT_PollingTimeout")), 0, MaxTimerMs));
    m_pollAnswerMs = int(std::clamp<qint64>(enqMs, 0, MaxTimerMs));
    m_pollTimer = FramingTimer(poComm, QStringLiteral("PollProt"), this, initSource, [this] { moPollTimer_Timer(); });
    m_pollAnswerTimer = FramingTimer(poComm, QStringLiteral("PollAnswerProt"), this, initSource,
                                     [this] { StopFramingTimer(m_pollAnswerTimer); });
    m_pollAnswerTimer->setInterval(m_pollAnswerMs);
    RestartFramingTimer(m_pollTimer, m_pollMs);
    m_buffer.clear();
    m_inRecord = m_sending = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtNKTClass-->done"));
    return true;
}

qint16 ProtNKTClass::ReplyTimeOut() const
{
    return m_ackTimeOut;
}

void ProtNKTClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

QString ProtNKTClass::buildFrame(const QString &data, bool monitorOnly)
{
    const QString text = data + Ctl::str(Ctl::ETX);
    if (!monitorOnly)
        m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    return Ctl::str(Ctl::STX) + text + m_checkField;
}

void ProtNKTClass::answerReceived(bool ack)
{
    OnMonDisplay(MonRecSend, m_buffer);
    (ack ? m_ackReceived : m_nakReceived) = true;
    m_buffer.clear();
    StopFramingTimer(m_pollAnswerTimer);
}

void ProtNKTClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            switch (m_buffer.at(0).unicode()) {
            case Ctl::STX:
                m_inRecord = true;
                break;
            case Ctl::ACK:
                answerReceived(true);
                return;
            case Ctl::NAK:
                answerReceived(false);
                return;
            case Ctl::EOT:
                if (m_eotIsAck) {
                    answerReceived(true);
                    return;
                }
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            case Ctl::ENQ: {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                qint32 zero = 0;
                OnSend(Ctl::str(Ctl::ACK), zero, QString());
                return;
            }
            default:
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
        }
        if (m_buffer.size() - m_n > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            m_buffer.clear();
            m_inRecord = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX))
            ReadRec(m_buffer);
        else
            RestartFramingTimer(m_readCharTimer, int(std::clamp<qint64>(m_readCharMs, 0, MaxTimerMs)));
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtNKTClass::ReadRec(const QString &frameRef)
{
    const QString frame = frameRef;
    m_buffer.clear();
    m_inRecord = false;
    try {
        const QString check = frame.right(m_n);
        QString text = frame.mid(1, frame.size() - 1 - m_n);
        OnMonDisplay(MonRecSend, ReceivedFrameMonValue(frame, text.left(text.size() - 1)));
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        // A bad record gets no answer: the device sends it again.
        if (expected != check && !m_ignoreCheck)
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        text.chop(1);
        RestartFramingTimer(m_pollTimer, m_pollMs);
        DeliverHeld(*this, kClass, text, m_depth, m_deliverWord,
                    [this] { OnSend(Ctl::str(Ctl::ACK), m_deliverWord, QString()); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtNKTClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtNKTClass::moPollTimer_Timer()
{
    BusyScope busy(this);
    // No poll while a send waits for the line either: a poll answer that
    // does not come would hold the send back again at every poll.
    if (isReleased() || m_inRecord || m_sending || m_sendBusy)
        return;
    if (const DriverHost *host = DriverHostOf(m_col); host && host->LinkState() <= LinkCommOff)
        return;
    qint32 result = 0;
    OnSend(Ctl::str(Ctl::ENQ), result, QString());
    // Until the device answers the poll, a send holds back.
    if ((result & SendFailedMask) == 0)
        RestartFramingTimer(m_pollAnswerTimer, m_pollAnswerMs);
}

bool ProtNKTClass::sendAttempts(const QString &what, const QString &mon, double seconds, int attempts, bool unlimited,
                                qint32 &piResult)
{
    int made = 0;
    do {
        m_ackReceived = m_nakReceived = false;
        OnSend(what, piResult, mon);
        if (piResult & SendCommFailed)
            break;
        FramingWait(
            *this, seconds, [this] { return m_ackReceived || m_nakReceived; }, 25);
        ++made;
        if (FramingStopping(*this) || m_ackReceived)
            break;
    } while (unlimited || made < attempts);
    return m_ackReceived;
}

void ProtNKTClass::raiseUnanswered(const QString &frame, const QString &retriesText)
{
    if (m_nakReceived) {
        m_nakReceived = false;
        throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
    }
    if (FramingStopping(*this))
        RaiseShutDownWhileSending(kOwnSource, frame);
    throw RaisedError(Prot_ExpEnq, kOwnSource, retriesText);
}

bool ProtNKTClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_ackReceived = true;
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    bool ok = false;
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord || FramingTimerRunning(m_pollAnswerTimer); }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_sending = true;
        const qint64 retries
            = std::clamp<qint64>(FramingWhole(m_nktPath, QStringLiteral("LLC_SendRetries")), 0, 1 << 30);
        const QString frame = buildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
        if (m_sendEnq
            && !sendAttempts(Ctl::str(Ctl::ENQ), QString(), m_enqTimeOut, m_enqRetries, m_enqUnlimited, piResult))
            raiseUnanswered(ShownSendRecord(frame, psMonBuffer), QStringLiteral("ENQ retries expired"));
        if (!sendAttempts(frame, monFrame, m_ackTimeOut, int(retries) + 1, false, piResult))
            raiseUnanswered(ShownSendRecord(frame, psMonBuffer), QStringLiteral("Send retries expired"));
        ok = true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
    }
    m_sending = false;
    m_ackReceived = m_nakReceived = false;
    return ok;
}

} // namespace qor
