// The PEG framing: the receive side (ACK and NAK while idle, CR-ended
// records handed up and acknowledged) and the send with its repetitions.
#include "drivers/energy/ProtPEGClass.h"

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
const QString kClass = QStringLiteral("ProtPEGClass");
const QString kOwnSource = QStringLiteral("LLC_PEG/");
} // namespace

ProtPEGClass::ProtPEGClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtPEGClass::~ProtPEGClass() = default;

bool ProtPEGClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    // The records carry no check, whatever the framing node names.
    m_n = 0;
    m_optionPath = LayerProtPath(poComm) + QStringLiteral("/LLC_PEG");
    m_ackTimeOut = RoundHalfEven(double(FramingWhole(m_optionPath, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0);
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtPEGClass-->done"));
    return true;
}

qint16 ProtPEGClass::ReplyTimeOut() const
{
    return qint16(m_ackTimeOut);
}

QString ProtPEGClass::FrameRecord(const QString &record)
{
    return record + QChar(Ctl::CR);
}

void ProtPEGClass::SendAck()
{
    OnSend(Ctl::str(Ctl::ACK), m_deliverWord, QString());
}

void ProtPEGClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtPEGClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (TakeLoneAnswer(*this, m_buffer, m_ackReceived, m_nakReceived))
                return;
            m_inRecord = true;
        }
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        if (!m_buffer.endsWith(QChar(Ctl::CR))) {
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

void ProtPEGClass::ReadRec(const QString &frame)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString record = frame.left(frame.size() - 1);
        if (record.isEmpty()) {
            // A lone CR carries nothing; handed up it would read as the end
            // of a hand-up. It is answered so that the device goes on.
            DropNoise(frame, QStringLiteral("empty record"));
            SendAck();
            return;
        }
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
        HandUpAcknowledged(*this, kClass, ownSource, record, m_depth, m_maxDepth, m_deliverWord, [this] { SendAck(); });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtPEGClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool ProtPEGClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_ackReceived = true;
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // A record of the device is never interleaved with ours.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        m_ackReceived = false;
        m_nakReceived = false;
        const qint64 attempts = qMax<qint64>(FramingWhole(m_optionPath, QStringLiteral("LLC_SendRetries")), 1);
        const QString frame = FrameRecord(Buffer);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? FrameRecord(psMonBuffer) : frame;
        const bool lastNak
            = TransmitUntilAcked(frame, monFrame, attempts, m_ackTimeOut, m_ackReceived, m_nakReceived, piResult);
        if (!m_ackReceived) {
            m_nakReceived = false;
            RaiseUnacknowledged(*this, lastNak, false, ShownSendRecord(frame, psMonBuffer), kOwnSource, QStringLiteral("Send retries expired"));
        }
        return true;
    } catch (const RaisedError &e) {
        m_ackReceived = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
