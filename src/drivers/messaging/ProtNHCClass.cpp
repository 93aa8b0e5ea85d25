// The NHC framing: the packet reader with its length test, the answers to
// received packets and the send with its repetitions.
#include "drivers/messaging/ProtNHCClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/AckedFraming.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtNHCClass");
const QString kOwnSource = QStringLiteral("LLC_NHC/");
// STX, the two channel characters and the two length bytes.
constexpr qsizetype HeadLength = 5;
constexpr int PollMs = 25;
} // namespace

ProtNHCClass::ProtNHCClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("CKS_XOR");
    m_n = 1;
    m_maxDepth = 30;
}

ProtNHCClass::~ProtNHCClass() = default;

bool ProtNHCClass::Init(ObjPropertyCol &poComm)
{
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), kClass + QStringLiteral("/Init/"));
    StopFramingTimer(m_readCharTimer);
    m_readCharMs = basics.readCharMs;
    m_optionPath = LayerProtPath(poComm) + QStringLiteral("/LLC_NHC");
    m_ignoreCheck = FramingText(m_optionPath, QStringLiteral("NHC_IgnoreChecksum")) == QLatin1String("Y");
    m_ackTimeOut = RoundHalfEven(double(FramingWhole(m_optionPath, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0);
    m_buffer.clear();
    m_inRecord = false;
    m_ackReceived = false;
    m_nakReceived = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtNHCClass-->done"));
    return true;
}

qint16 ProtNHCClass::ReplyTimeOut() const
{
    return qint16(m_ackTimeOut);
}

QString ProtNHCClass::BuildFrame(const QString &packet, bool keepCheck)
{
    const QString text = packet + Ctl::str(Ctl::ETX);
    if (!keepCheck)
        m_lastCheck = CalcChecksum(m_checkName, text, qint16(m_n));
    return Ctl::str(Ctl::STX) + text + m_lastCheck;
}

void ProtNHCClass::sendCtl(char16_t c)
{
    // The answer's own result is not looked at.
    qint32 word = 0;
    OnSend(Ctl::str(c), word, QString());
}

void ProtNHCClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtNHCClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (TakeLoneAnswer(*this, m_buffer, m_ackReceived, m_nakReceived))
                return;
            const QChar first = m_buffer.at(0);
            if (first != QChar(Ctl::STX)) {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        if (m_buffer.size() > m_maxRecLen) {
            m_inRecord = false;
            DropOverlongRecord(m_buffer, kOwnSource);
        }
        RestartFramingTimer(m_readCharTimer, int(m_readCharMs));
        const qsizetype size = m_buffer.size();
        // With the length bytes read, the frame's whole length is known: a
        // frame that has reached it without ending in ETX and its check can
        // never complete, and would swallow the packets behind it.
        const bool headRead = size >= HeadLength;
        const qint64 declared
            = headRead ? 256 * qint64(m_buffer.at(3).unicode() & 0xFF) + qint64(m_buffer.at(4).unicode() & 0xFF) : 0;
        const qsizetype frameLength = HeadLength + qsizetype(declared) + 1 + m_n;
        const bool endsWithEtx = size >= m_n + 1 && m_buffer.at(size - 1 - m_n) == QChar(Ctl::ETX);
        if (!endsWithEtx) {
            if (headRead && size >= frameLength)
                dropMalformed(QStringLiteral("Detected no ETX at the end of the packet's length (")
                              + QString::number(declared) + QStringLiteral("); record dropped."));
            return;
        }
        const qint64 data = qint64(size) - 1 - 1 - m_n - 4;
        const qint64 length = size > HeadLength ? declared : 0;
        if (data == length) {
            const QString frame = m_buffer;
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            ReadRec(frame);
        } else if (data > length) {
            dropMalformed(QStringLiteral("Detected ETX: record too long (") + QString::number(data) + u'/'
                          + QString::number(length) + QStringLiteral(")."));
        } else {
            // The ETX belongs to the data.
            OnMonDisplay(MonMessLvl4, QStringLiteral("Detected ETX: record too short (") + QString::number(data) + u'/'
                                          + QString::number(length) + QStringLiteral(")."));
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtNHCClass::dropMalformed(const QString &line)
{
    OnMonDisplay(MonErrMsg, line);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
}

void ProtNHCClass::ReadRec(const QString &frame)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString received = frame.right(m_n);
        const QString body = frame.mid(1, frame.size() - 1 - m_n);
        const QString packet = body.left(body.size() - 1);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, packet));
        RefuseDeepHandUp(m_depth, m_maxDepth, m_deliverWord, ownSource);
        // A packet whose check fails is never handed up.
        RefuseMismatchedCheck(CalcChecksum(m_checkName, body, qint16(m_n)), received, m_ignoreCheck, ownSource,
                              [this] { sendCtl(Ctl::NAK); });
        DeliverHeld(*this, kClass, packet, m_depth, m_deliverWord, [this] { sendCtl(Ctl::ACK); });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtNHCClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool ProtNHCClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // A packet of the device is never interleaved with ours.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, PollMs, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        m_ackReceived = false;
        m_nakReceived = false;
        const qint64 retries = FramingWhole(m_optionPath, QStringLiteral("LLC_SendRetries"));
        if (retries < -32768 || retries > 32767)
            throw RaisedError(Config_InvValue, kOwnSource,
                              QStringLiteral("LLC_SendRetries out of range: ") + QString::number(retries));
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
        const bool lastNak = TransmitUntilAcked(frame, monFrame, qMax<qint64>(retries, 0) + 1, m_ackTimeOut,
                                                m_ackReceived, m_nakReceived, piResult);
        if (!m_ackReceived) {
            m_nakReceived = false;
            RaiseUnacknowledged(*this, lastNak, false, ShownSendRecord(frame, psMonBuffer), kOwnSource, QStringLiteral("Send retries expired"));
        }
        m_ackReceived = false;
        return true;
    } catch (const RaisedError &e) {
        m_ackReceived = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
