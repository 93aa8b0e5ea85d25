// The Trackcard cashless framing: frames with their check after ETX, the
// receive side (control frames, data records handed up and acknowledged)
// and the send with its ENQ and NAK handshake.
#include "drivers/minibar/ProtNCSClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/AckedFraming.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

#include <cstdlib>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtNCSClass");
const QString kOwnSource = QStringLiteral("LLC_NCS/");
// Polling step of the waits, in milliseconds.
constexpr int PollMs = 25;
} // namespace

ProtNCSClass::ProtNCSClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("CKS_NCS");
    m_n = 3;
    m_maxDepth = 30;
}

ProtNCSClass::~ProtNCSClass() = default;

bool ProtNCSClass::Init(ObjPropertyCol &poComm)
{
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), kClass + QStringLiteral("/Init/"));
    m_readCharMs = basics.readCharMs;
    const QString ncs = LayerProtPath(poComm) + QStringLiteral("/LLC_NCS");
    m_ackTimeOut = double(FramingWhole(ncs, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0;
    m_enqTimeOut = double(FramingWhole(ncs, QStringLiteral("LLC_ENQTimeOut"))) / 1000.0;
    const qint16 enq = qint16(FramingWhole(ncs, QStringLiteral("LLC_ENQRetries")));
    m_enqEndless = enq < 0;
    m_enqRetries = std::abs(enq);
    const qint16 send = qint16(FramingWhole(ncs, QStringLiteral("LLC_SendRetries")));
    m_sendEndless = send < 0;
    m_sendRetries = std::abs(send);
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtNCSClass-->done"));
    return true;
}

qint16 ProtNCSClass::ReplyTimeOut() const
{
    return qint16(RoundHalfEven(m_ackTimeOut + 0.5));
}

QString ProtNCSClass::BuildFrame(const QString &content, bool keepCheck)
{
    const QString text = Ctl::str(Ctl::STX) + content + Ctl::str(Ctl::ETX);
    if (!keepCheck)
        m_lastCheck = CalcChecksum(m_checkName, text, qint16(m_n));
    return text + m_lastCheck;
}

void ProtNCSClass::sendCtl(char16_t c, qint32 &piResult)
{
    OnSend(BuildFrame(Ctl::str(c), false), piResult, QString());
}

void ProtNCSClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtNCSClass::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, [](QChar c) { return c == QChar(Ctl::STX); }))
            return;
        m_inRecord = true;
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, QString());
        const qsizetype end = m_buffer.size() - m_n - 1;
        if (end > 0 && m_buffer.at(end) == QChar(Ctl::ETX)) {
            const QString frame = m_buffer;
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            ReadRec(frame);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtNCSClass::ReadRec(const QString &frame)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString received = frame.right(m_n);
        const QString body = frame.left(frame.size() - m_n);
        const QString content = body.mid(1, body.size() - 2);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, content));
        RefuseMismatchedCheck(CalcChecksum(m_checkName, body, qint16(m_n)), received, false, ownSource, [this] {
            qint32 word = 0;
            sendCtl(Ctl::NAK, word);
        });
        if (content.startsWith(QChar(Ctl::ENQ))) {
            qint32 word = 0;
            sendCtl(Ctl::ACK, word);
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
        HandUpAcknowledged(*this, kClass, ownSource, content, m_depth, m_maxDepth, m_deliverWord, [this] {
            qint32 word = 0;
            sendCtl(Ctl::ACK, word);
        });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtNCSClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool ProtNCSClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // A frame of the device is never interleaved with ours.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, PollMs, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        m_ackReceived = false;
        // The record goes out first, as after a NAK.
        m_nakReceived = true;
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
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
        const bool acknowledged = m_ackReceived;
        const bool refused = m_nakReceived;
        m_ackReceived = false;
        m_nakReceived = false;
        if (!acknowledged)
            RaiseUnacknowledged(*this, refused, false, ShownSendRecord(frame, psMonBuffer), kOwnSource, QStringLiteral("ENQ retries expired"));
        return true;
    } catch (const RaisedError &e) {
        m_ackReceived = false;
        m_nakReceived = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
