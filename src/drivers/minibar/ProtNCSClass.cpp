// The Trackcard cashless framing: its settings of the block framing, the
// control frames among the received ones and the send with its ENQ and NAK
// handshake.
#include "drivers/minibar/ProtNCSClass.h"

#include "core/TimerControl.h"

#include "core/Checksum.h"
#include "layers/AckedFraming.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
// Polling step of the waits, in milliseconds.
constexpr int PollMs = 25;

BlockFramingSettings ncsSettings()
{
    return {.className = QStringLiteral("ProtNCSClass"), .optionNode = QStringLiteral("LLC_NCS"),
            .startChars = Ctl::str(Ctl::STX), .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::AfterEnd,
            .checkFrom = 0, .overlongOwnSource = false, .expiredText = QStringLiteral("ENQ retries expired"),
            .checkName = QStringLiteral("CKS_NCS"), .checkLen = 3, .maxDepth = 30, .readCharMs = 2000};
}
} // namespace

ProtNCSClass::ProtNCSClass(QObject *parent) : BlockFramingClass(ncsSettings(), parent) {}

ProtNCSClass::~ProtNCSClass() = default;

bool ProtNCSClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    ReadAckTimeOut(true);
    m_enqTimeOut = double(FramingWhole(m_optionPath, QStringLiteral("LLC_ENQTimeOut"))) / 1000.0;
    // Both counts are 16-bit settings and so is their absolute value: one
    // beyond (-32768 included) fails Init with the overflow error rather
    // than wrapping into another count (or the endless flag).
    const qint16 enq = FramingWhole16(m_optionPath, QStringLiteral("LLC_ENQRetries"));
    m_enqEndless = enq < 0;
    m_enqRetries = SettingAbs16(enq, QStringLiteral("LLC_ENQRetries"));
    const qint16 send = FramingWhole16(m_optionPath, QStringLiteral("LLC_SendRetries"));
    m_sendEndless = send < 0;
    m_sendRetries = SettingAbs16(send, QStringLiteral("LLC_SendRetries"));
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    EndBlockInit();
    return true;
}

qint16 ProtNCSClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackTimeOut + 0.5, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtNCSClass::sendCtl(char16_t c, qint32 &piResult)
{
    OnSend(BuildFrame(Ctl::str(c), false), piResult, QString());
}

void ProtNCSClass::Answer(char16_t c)
{
    qint32 word = 0;
    sendCtl(c, word);
}

void ProtNCSClass::TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource)
{
    const QString &content = parts.data;
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, content));
    RefuseMismatchedCheck(CalcChecksum(m_checkName, parts.checked, qint16(m_n)), parts.check, false, ownSource,
                          [this] { Answer(Ctl::NAK); });
    if (content.startsWith(QChar(Ctl::ENQ))) {
        Answer(Ctl::ACK);
        return;
    }
    if (content.startsWith(QChar(Ctl::NAK))) {
        m_nakReceived = true;
        return;
    }
    if (content.startsWith(QChar(Ctl::ACK))) {
        m_ackReceived = true;
        return;
    }
    HandUpAcknowledged(*this, m_settings.className, ownSource, content, m_depth, m_maxDepth, m_deliverWord,
                       [this] { Answer(Ctl::ACK); });
}

bool ProtNCSClass::Transmit(const QString &frame, const QString &monFrame, qint64, qint32 &piResult)
{
    // The record goes out first, as after a NAK.
    m_nakReceived = true;
    qint64 enqCount = 0;
    qint64 failures = 0;
    for (;;) {
        double wait = m_ackTimeOut;
        if (!m_nakReceived && (m_enqEndless || enqCount < m_enqRetries)) {
            sendCtl(Ctl::ENQ, piResult);
            wait = m_enqTimeOut;
            ++enqCount;
        } else {
            enqCount = 0;
            m_nakReceived = false;
            OnSend(frame, piResult, monFrame);
        }
        if (piResult & SendCommFailed)
            break;
        FramingWait(
            *this, wait, [this] { return m_ackReceived || m_nakReceived; }, PollMs);
        if ((!m_enqEndless && enqCount >= m_enqRetries) || (!m_sendEndless && m_nakReceived))
            ++failures;
        if (FramingStopping(*this) || m_ackReceived || (!m_sendEndless && failures > m_sendRetries))
            break;
    }
    return m_nakReceived;
}

bool ProtNCSClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendAcked(Buffer, piResult, psMonBuffer);
}

} // namespace qor
