// The EBP framing: the receive side (control characters, frames with their
// check, the held hand-over and its ACK), the idle-line poll with its answer
// window, and the send with its ENQ bids and transmissions.
#include "drivers/pbx/ProtEBPClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/AckedFraming.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtEBPClass");
const QString kOwnSource = QStringLiteral("LLC_EBP/");
constexpr int PollMs = 5000;
constexpr int PollAnswerMs = 2000;
constexpr int Transmissions = 4;
constexpr int ReplySeconds = 3;

BlockFramingSettings ebpSettings()
{
    return {.className = kClass, .optionNode = QStringLiteral("LLC_EBP"), .startChars = Ctl::str(Ctl::STX),
            .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::AfterEnd, .checkFrom = 1, .maskOverlong = true,
            .loneAnswers = true, .answerEnq = true, .readCharInMs = true, .replyTimeOut = ReplySeconds,
            .checkName = QStringLiteral("LRC"), .maxDepth = 30, .pollMs = PollMs};
}
} // namespace

ProtEBPClass::ProtEBPClass(QObject *parent) : BlockFramingClass(ebpSettings(), parent) {}

ProtEBPClass::~ProtEBPClass() = default;

bool ProtEBPClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    BeginBlockInit(poComm);
    m_pollAnswerTimer = FramingTimer(poComm, QStringLiteral("ProtPollAnswer"), this, initSource,
                                     [this] { moPollAnswerTimer_Timer(); });
    const QString &ebp = m_optionPath;
    // The check position and the ENQ count are 16-bit settings: one beyond
    // that width (or a count of -32768, without an absolute value there)
    // fails Init with the overflow error.
    m_checkPos = FramingWhole16(ebp, QStringLiteral("EBP_CheckSumPos"));
    if (m_checkName.trimmed().toUpper() == QLatin1String("N") || m_n == 0)
        m_checkPos = 0;
    m_settings.checkAt = m_checkPos == 1 ? BlockCheckAt::BeforeEnd : BlockCheckAt::AfterEnd;
    m_answerEnqWithNak = FramingText(ebp, QStringLiteral("EBP_AnswerENQWithNAK")).trimmed() == QLatin1String("1");
    m_enqTimeOut = double(FramingWhole(ebp, QStringLiteral("LLC_ENQTimeOut"))) / 1000.0;
    const qint16 retries = FramingWhole16(ebp, QStringLiteral("LLC_ENQRetries"));
    m_enqRetries = 4;
    m_enqEndless = true;
    if (retries != 0)
        m_enqRetries = SettingAbs16(retries, QStringLiteral("LLC_ENQRetries"));
    if (retries > 0)
        m_enqEndless = false;
    m_bidding = m_sending = false;
    StopFramingTimer(m_pollAnswerTimer);
    EndBlockInit();
    return true;
}

bool ProtEBPClass::pollWindowOpen() const
{
    return FramingTimerRunning(m_pollAnswerTimer);
}

void ProtEBPClass::sendCtl(char16_t c, qint32 &result)
{
    OnSend(Ctl::str(c), result, QString());
}

void ProtEBPClass::Answer(char16_t c)
{
    qint32 zero = 0;
    sendCtl(c, zero);
}

char16_t ProtEBPClass::EnqAnswer() const
{
    return m_answerEnqWithNak && m_bidding ? Ctl::NAK : Ctl::ACK;
}

bool ProtEBPClass::FrameComplete()
{
    const qsizetype etxAt = m_buffer.size() - 1 - m_n;
    return (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX))
           || (m_checkPos == 1 && m_buffer.size() >= 2 && m_buffer.endsWith(QChar(Ctl::ETX)));
}

void ProtEBPClass::TakeFrame(const QString &frame, const FrameParts &, const QString &ownSource)
{
    QString covered = frame.mid(1);
    if (m_checkPos == 1)
        covered.chop(1);
    // A frame of STX and ETX alone is shorter than its check: it has
    // neither check nor data and is dropped as noise.
    if (covered.size() < m_n) {
        DropNoise(frame, QStringLiteral("frame shorter than its check"));
        return;
    }
    const QString received = covered.right(m_n);
    covered.chop(m_n);
    m_lastCheck = received;
    const QString data = m_checkPos == 1 ? covered : covered.left(covered.size() - 1);
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
    const QString expected = CalcChecksum(m_checkName, covered, qint16(m_n));
    RefuseMismatchedCheck(expected, received, false, ownSource, [this] { Answer(Ctl::NAK); });
    RefuseDeepHandUp(m_depth, m_maxDepth, m_deliverWord, ownSource);
    DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this] { sendCtl(Ctl::ACK, m_deliverWord); });
    // The switch answered the poll.
    StopFramingTimer(m_pollAnswerTimer);
}

void ProtEBPClass::PollTick()
{
    BusyScope busy(this);
    const DriverHost *host = DriverHostOf(m_col);
    const qint32 state = host ? host->LinkState() : qint32(LinkCommOff);
    if (state == LinkCommOff || m_inRecord || m_sending)
        return;
    RestartFramingTimer(m_pollAnswerTimer, PollAnswerMs);
    qint32 zero = 0;
    sendCtl(Ctl::NAK, zero);
}

void ProtEBPClass::moPollAnswerTimer_Timer()
{
    StopFramingTimer(m_pollAnswerTimer);
}

void ProtEBPClass::awaitAnswer(double seconds)
{
    FramingWait(
        *this, seconds, [this] { return m_ackReceived || m_nakReceived; }, 25);
}

bool ProtEBPClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendGuarded(Buffer, piResult, Buffer, [&] { return transmit(Buffer, piResult, psMonBuffer); });
}

bool ProtEBPClass::transmit(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    try {
        // Both ends of the wait are bounded: the read-char timer ends a
        // frame that stalls, the answer window closes after 2 s.
        WaitForFreeLine(
            *this, [this] { return m_inRecord || pollWindowOpen(); }, 25, Buffer, kOwnSource);
        m_sending = true;
        m_bidding = m_ackReceived = m_nakReceived = false;
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
        bool commFailed = false;
        for (int sent = 0; sent < Transmissions && !commFailed;) {
            m_bidding = true;
            int enqCount = 0;
            for (;;) {
                sendCtl(Ctl::ENQ, piResult);
                if (piResult & SendCommFailed) {
                    commFailed = true;
                    break;
                }
                m_nakReceived = false;
                awaitAnswer(m_enqTimeOut);
                ++enqCount;
                if (FramingStopping(*this) || m_ackReceived)
                    break;
                if (!m_enqEndless && enqCount >= m_enqRetries)
                    break;
            }
            if (!m_ackReceived) {
                if (FramingStopping(*this) && !m_nakReceived)
                    RaiseShutDownWhileSending(kOwnSource, frame);
                if (!m_nakReceived)
                    throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
                m_nakReceived = false;
                throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
            }
            m_ackReceived = m_nakReceived = m_bidding = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            awaitAnswer(ReplySeconds);
            ++sent;
            if (FramingStopping(*this) || m_ackReceived)
                break;
        }
        if (m_nakReceived && !m_ackReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        if (!m_ackReceived) {
            if (FramingStopping(*this))
                RaiseShutDownWhileSending(kOwnSource, frame);
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        }
        m_sending = false;
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        m_bidding = m_sending = false;
        return false;
    }
}

} // namespace qor
