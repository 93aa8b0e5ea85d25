// The SAE framing: the receive side (ACK and NAK, six-character frames with
// their check, the held hand-over and its answer) and the send with its
// repetitions.
#include "drivers/energy/ProtSAEClass.h"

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
const QString kClass = QStringLiteral("ProtSAEClass");
const QString kOwnSource = QStringLiteral("LLC_SAE/");
// The collection item of a record whose send failed in another framing.
const QString kLastRecItem = QStringLiteral("ProtOff_LastRec");
// Every frame is this long, its check character included.
constexpr qsizetype FrameLength = 6;
} // namespace

ProtSAEClass::ProtSAEClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("LRC");
    m_maxDepth = 30;
}

ProtSAEClass::~ProtSAEClass() = default;

bool ProtSAEClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    const QString sae = LayerProtPath(poComm) + QStringLiteral("/LLC_SAE");
    m_ignoreChecksum = FramingYes(sae, QStringLiteral("SAE_IgnoreChecksum"));
    m_ackTimeOut = RoundHalfEven(double(FramingWhole(sae, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0);
    m_sendRetries = FramingWhole(sae, QStringLiteral("LLC_SendRetries"));
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtSAEClass-->done"));
    return true;
}

qint16 ProtSAEClass::ReplyTimeOut() const
{
    return qint16(m_ackTimeOut);
}

QString ProtSAEClass::FrameRecord(const QString &record, bool keepCheck)
{
    if (!keepCheck)
        m_checkField = CalcChecksum(m_checkName, record.mid(1), qint16(m_n));
    return record + m_checkField;
}

void ProtSAEClass::sendCtl(char16_t c)
{
    qint32 word = 0;
    OnSend(Ctl::str(c), word, QString());
}

void ProtSAEClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtSAEClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (TakeLoneAnswer(*this, m_buffer, m_ackReceived, m_nakReceived))
                return;
            const QChar first = m_buffer.at(0);
            if (first != u'E' && first != u'V') {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        if (m_buffer.size() < FrameLength) {
            RestartFramingTimer(m_readCharTimer, int(m_readCharMs));
            return;
        }
        const QString frame = m_buffer;
        m_buffer.clear();
        m_inRecord = false;
        ReadRec(frame);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtSAEClass::ReadRec(const QString &frame)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString received = frame.right(m_n);
        const QString record = frame.left(frame.size() - m_n);
        const QString data = record.mid(1);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
        RefuseDeepHandUp(m_depth, m_maxDepth, m_deliverWord, ownSource);
        RefuseMismatchedCheck(CalcChecksum(m_checkName, data, qint16(m_n)), received, m_ignoreChecksum, ownSource,
                              [this] { sendCtl(Ctl::NAK); });
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this] { sendCtl(Ctl::ACK); });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtSAEClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool ProtSAEClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        if (m_col)
            m_col->remove(kLastRecItem);
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // A frame of the device is never interleaved with ours.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        m_ackReceived = false;
        m_nakReceived = false;
        const QString frame = FrameRecord(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? psMonBuffer + m_checkField : frame;
        const qint64 attempts = 1 + qMax<qint64>(m_sendRetries, 0);
        const bool lastNak
            = TransmitUntilAcked(frame, monFrame, attempts, m_ackTimeOut, m_ackReceived, m_nakReceived, piResult);
        if (!m_ackReceived)
            RaiseUnacknowledged(*this, lastNak, true, ShownSendRecord(frame, psMonBuffer), kOwnSource, QStringLiteral("Send retries expired"));
        if (m_col)
            m_col->remove(kLastRecItem);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
