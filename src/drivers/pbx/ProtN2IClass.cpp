// The N2I framing: numbered data frames with their answers and repeats, the
// cutting of the switch's frames out of the character stream with the held
// hand-over of its data records, and the poll clock.
#include "drivers/pbx/ProtN2IClass.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtN2IClass");
const QString kOwnSource = QStringLiteral("LLC_N2I/");
constexpr qint32 SeqNumCount = 200;

QString SeqText(qint32 seqNum)
{
    return AlignRight(QString::number(seqNum), QStringLiteral("0"), 3);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

ProtN2IClass::ProtN2IClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxRecLen = 10000;
    m_maxDepth = 30;
}

ProtN2IClass::~ProtN2IClass() = default;

bool ProtN2IClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    const QString own = LayerProtPath(poComm) + QStringLiteral("/LLC_N2I");
    m_replyTimeOut = ReplyTimeOutSeconds(double(FramingWhole(own, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
    m_ackHandling = FramingText(own, QStringLiteral("N2I_ACK_NAK_Handling")) != QLatin1String("N");
    m_readCharMs = qMin<qint32>(basics.readCharMs, MaxTimerMs);
    const qint64 pollMs = qMin(FramingWhole(own, QStringLiteral("N2I_PollingTimeout")), MaxTimerMs);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moPollTimer_Timer(); });
    RestartFramingTimer(m_pollTimer, pollMs >= 1 ? int(pollMs) : 0);
    m_status &= ~qint32(SendAckInReceive);
    m_depth = 0;
    m_seq = 0;
    m_buffer.clear();
    m_inRecord = false;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtN2IClass-->done"));
    return true;
}

qint16 ProtN2IClass::ReplyTimeOut() const
{
    return qint16(m_replyTimeOut);
}

qint32 ProtN2IClass::NextSeqNum()
{
    const qint32 seq = m_seq;
    m_seq = (m_seq + 1) % SeqNumCount;
    return seq;
}

QString ProtN2IClass::BuildFrame(const QString &record, qint32 seqNum)
{
    return QStringLiteral("10") + SeqText(seqNum) + Ctl::str(Ctl::STX) + QStringLiteral("1!L") + record
           + Ctl::str(Ctl::ETX);
}

void ProtN2IClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtN2IClass::ClearRecBuffer()
{
    StopFramingTimer(m_readCharTimer);
    m_inRecord = false;
    m_buffer.clear();
}

void ProtN2IClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (!IsDigit(m_buffer.at(0))) {
                DropNoise(m_buffer);
                ClearRecBuffer();
                return;
            }
            m_inRecord = true;
        }
        const qsizetype length = m_buffer.size();
        if (length < 5) {
            RestartFramingTimer(m_readCharTimer, m_readCharMs);
            return;
        }
        if (length > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        const QChar kind = m_buffer.at(0);
        if (kind == u'1' || kind == u'2') {
            if (length < 7) {
                RestartFramingTimer(m_readCharTimer, m_readCharMs);
                return;
            }
            if (m_buffer.at(5) != QChar(Ctl::STX)) {
                OnMonDisplay(MonRecSend, m_buffer);
                ClearRecBuffer();
                return;
            }
            if (!m_buffer.endsWith(QChar(Ctl::ETX))) {
                RestartFramingTimer(m_readCharTimer, m_readCharMs);
                return;
            }
            const QString frame = m_buffer;
            // Emptied first: characters read while the record is handed up
            // begin a frame of their own.
            ClearRecBuffer();
            if (kind == u'2')
                ReadRec(frame);
            else
                OnMonDisplay(MonRecSend, frame);
            return;
        }
        if ((kind == u'3' || kind == u'4') && length < 6) {
            RestartFramingTimer(m_readCharTimer, m_readCharMs);
            return;
        }
        OnMonDisplay(MonRecSend, m_buffer);
        if (kind == u'3') {
            if (m_buffer.at(5) == u'0')
                m_ackReceived = true;
            else
                m_nakReceived = true;
        }
        ClearRecBuffer();
    } catch (const RaisedError &e) {
        ClearRecBuffer();
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtN2IClass::ReadRec(const QString &frame)
{
    const QString seqNum = frame.mid(2, 3);
    const QString record = frame.mid(9, frame.size() - 10);
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
    try {
        if ((m_status & SendAckInReceive) || m_depth >= m_maxDepth) {
            // The record in hand keeps its guard: only this one is refused.
            const QString text = m_depth < m_maxDepth
                                     ? QStringLiteral("Internal stack overflow while sending ACK, record ignored.")
                                     : QStringLiteral("Internal stack overflow, record ignored");
            throw RaisedError(Prot_Stack, kClass + QStringLiteral("/ReadRec/") + kClass + QStringLiteral("/ReadChar"),
                              text);
        }
        DeliverHeld(*this, kClass, record, m_depth, m_status, [this, seqNum] { SendAck(seqNum); });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source(), e.description());
    }
}

void ProtN2IClass::SendAck(const QString &seqNum)
{
    if (!m_ackHandling)
        return;
    // The transport's bits of the acknowledgement stay out of the status word.
    qint32 word = m_status;
    OnSend(QStringLiteral("40") + seqNum + QStringLiteral("0"), word, QString());
}

void ProtN2IClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtN2IClass::moPollTimer_Timer()
{
    BusyScope busy(this);
    if (isReleased() || m_sendBusy || m_inRecord)
        return;
    if (const DriverHost *host = DriverHostOf(m_col); host && host->LinkState() == LinkCommOff)
        return;
    qint32 result = 0;
    OnSend(QStringLiteral("50") + SeqText(NextSeqNum()), result, QString());
}

bool ProtN2IClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    try {
        WaitForFreeLine(*this, [this] { return m_inRecord; }, 25, Buffer, kOwnSource);
        m_ackReceived = m_nakReceived = false;
        const qint64 retries =
            FramingWhole(LayerProtPath(*m_col) + QStringLiteral("/LLC_N2I"), QStringLiteral("LLC_SendRetries"));
        // The monitor copy carries the number of the frame it stands for.
        const qint32 seq = NextSeqNum();
        const QString frame = BuildFrame(Buffer, seq);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, seq) : frame;
        if (!m_ackHandling) {
            OnSend(frame, piResult, monFrame);
            return true;
        }
        bool nakLast = false;
        qint64 attempts = 0;
        do {
            // Each attempt waits for its own answer: an earlier NAK must
            // not cut the wait of the next attempt short.
            m_ackReceived = m_nakReceived = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, m_replyTimeOut, [this] { return m_ackReceived || m_nakReceived; }, 25);
            ++attempts;
            nakLast = m_nakReceived && !m_ackReceived;
            if (FramingStopping(*this) || m_ackReceived)
                break;
        } while (attempts <= retries);
        if (m_ackReceived)
            return true;
        if (FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, frame);
        m_nakReceived = false;
        if (nakLast)
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
