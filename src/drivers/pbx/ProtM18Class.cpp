// The M18 framing: cutting and checking frames, the held hand-over with its
// ACK, the idle poll and the plain send.
#include "drivers/pbx/ProtM18Class.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtM18Class");
const QString kOwnSource = QStringLiteral("LLC_M18/");
constexpr int PollMs = 5000;
} // namespace

ProtM18Class::ProtM18Class(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("CKS_XOR");
}

ProtM18Class::~ProtM18Class()
{
    StopFramingTimer(m_pollTimer);
}

bool ProtM18Class::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const QString prot = LayerProtPath(poComm);
    m_ignoreCheck = FramingText(prot + QStringLiteral("/LLC_M18"), QStringLiteral("M18_IgnoreChecksum"))
                    == QLatin1String("Y");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moPollTimer_Timer(); });
    m_readCharMs = basics.readCharMs;
    m_deliverWord &= ~qint32(SendAckInReceive);
    m_depth = 0;
    RestartFramingTimer(m_pollTimer, PollMs);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtM18Class-->done"));
    return true;
}

qint16 ProtM18Class::ReplyTimeOut() const
{
    return 3;
}

void ProtM18Class::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtM18Class::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, [](QChar c) { return c == QChar(Ctl::STX); }))
            return;
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        // Complete once ETX and the check characters behind it are in.
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            StopFramingTimer(m_readCharTimer);
            const QString frame = m_buffer;
            ReadRec(frame);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtM18Class::ReadRec(const QString &frame)
{
    m_buffer.clear();
    m_inRecord = false;
    try {
        const QString withEtx = frame.mid(1, frame.size() - 1 - m_n);
        const QString received = frame.right(m_n);
        const QString record = withEtx.left(withEtx.size() - 1);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        const QString expected = CalcChecksum(m_checkName, withEtx, qint16(m_n));
        if (expected != received && !m_ignoreCheck)
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, received));
        RestartFramingTimer(m_pollTimer, PollMs);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord,
                    [this] { OnSend(Ctl::str(Ctl::ACK), m_deliverWord, QString()); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtM18Class::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtM18Class::moPollTimer_Timer()
{
    BusyScope busy(this);
    const DriverHost *host = DriverHostOf(m_col);
    const qint32 state = host ? host->LinkState() : qint32(LinkCommOff);
    if (state <= LinkCommOff || m_inRecord || m_sendBusy)
        return;
    qint32 zero = 0;
    OnSend(Ctl::str(Ctl::NAK), zero, QString());
}

bool ProtM18Class::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    try {
        // A frame being received ends at its ETX or its read time-out; one
        // without a time-out is dropped after 10 s.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, Buffer, kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_sendBusy = true;
        OnSend(Buffer, piResult, HasValue(Variant(psMonBuffer)) ? psMonBuffer : Buffer);
        m_sendBusy = false;
        return true;
    } catch (const RaisedError &e) {
        m_sendBusy = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
