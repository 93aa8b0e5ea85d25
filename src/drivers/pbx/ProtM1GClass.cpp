// The M1G framing: frames cut and told apart (data or acknowledgement), the
// held hand-over with its acknowledgement frame, and the send repeated until
// acknowledged.
#include "drivers/pbx/ProtM1GClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtM1GClass");
const QString kOwnSource = QStringLiteral("LLC_M1G/");
const QString AckText = QStringLiteral("93");

QString threeDigits(qint32 n)
{
    return AlignRight(QString::number(n), QStringLiteral("0"), 3);
}
} // namespace

ProtM1GClass::ProtM1GClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("N");
    m_maxDepth = 30;
}

ProtM1GClass::~ProtM1GClass() = default;

QString ProtM1GClass::Frame(qint32 sequence, const QString &text)
{
    return Ctl::str(Ctl::SOH) + threeDigits(sequence) + Ctl::str(Ctl::STX) + text + Ctl::str(Ctl::ETX);
}

bool ProtM1GClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_ownPath = LayerProtPath(poComm) + QStringLiteral("/LLC_M1G");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    // Frames carry no check field.
    m_n = 0;
    m_readCharMs = basics.readCharMs;
    m_ackTimeOut = ReplyTimeOutSeconds(double(FramingWhole(m_ownPath, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
    resetReceive();
    m_deliverWord &= ~qint32(SendAckInReceive);
    m_depth = 0;
    m_sendSeq = -1;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtM1GClass-->done"));
    return true;
}

qint16 ProtM1GClass::ReplyTimeOut() const
{
    return m_ackTimeOut;
}

void ProtM1GClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtM1GClass::resetReceive()
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
}

void ProtM1GClass::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, [](QChar c) { return c == QChar(Ctl::SOH); }))
            return;
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        if (m_buffer.size() <= 5 || !m_buffer.endsWith(QChar(Ctl::ETX)))
            return;
        StopFramingTimer(m_readCharTimer);
        if (m_buffer.at(4) != QChar(Ctl::STX)) {
            resetReceive();
            OnMonDisplay(MonErrMsg, QStringLiteral("Received invalid record format, STX not found on pos 5"));
            return;
        }
        if (m_buffer.mid(5, 2) == AckText) {
            const QString frame = m_buffer;
            resetReceive();
            OnMonDisplay(MonRecSend, frame);
            if (m_sendSeq >= 0 && frame.mid(1, 3) == threeDigits(m_sendSeq))
                m_acked = true;
            return;
        }
        const QString frame = m_buffer;
        ReadRec(frame);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtM1GClass::ReadRec(const QString &frame)
{
    resetReceive();
    try {
        const QString sequence = frame.mid(1, 3);
        const QString record = frame.mid(5, frame.size() - 6);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this, sequence] {
            OnSend(Ctl::str(Ctl::SOH) + sequence + Ctl::str(Ctl::STX) + AckText + Ctl::str(Ctl::ETX), m_deliverWord,
                   QString());
        });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtM1GClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool ProtM1GClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, Buffer, kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_acked = false;
        const qint64 retries = FramingWhole(m_ownPath, QStringLiteral("LLC_SendRetries"));
        m_sendSeq = m_sendSeq < 0 ? 0 : m_sendSeq + 1;
        if (m_sendSeq > 255)
            m_sendSeq = 1;
        const QString frame = Frame(m_sendSeq, Buffer);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? Frame(m_sendSeq, psMonBuffer) : frame;
        for (qint64 sent = 0;;) {
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, m_ackTimeOut, [this] { return m_acked; }, 1);
            ++sent;
            if (FramingStopping(*this) || m_acked || sent > retries)
                break;
        }
        if (!m_acked && FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, frame);
        if (!m_acked)
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        return true;
    } catch (const RaisedError &e) {
        m_acked = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
