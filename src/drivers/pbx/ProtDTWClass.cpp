// The DTW framing: cutting frames, checking and handing them up, the
// offline warning, and the send that waits only for an incoming frame.
#include "drivers/pbx/ProtDTWClass.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtDTWClass");
const QString kOwnSource = QStringLiteral("LLC_DTW/");
constexpr int OfflineWarningMs = 30000;
} // namespace

ProtDTWClass::ProtDTWClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("DTW");
    m_maxDepth = 30;
}

ProtDTWClass::~ProtDTWClass() = default;

bool ProtDTWClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moPollTimer_Timer(); });
    m_readCharMs = basics.readCharMs;
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    RestartFramingTimer(m_pollTimer, OfflineWarningMs);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtDTWClass-->done"));
    return true;
}

qint16 ProtDTWClass::ReplyTimeOut() const
{
    return 3;
}

QString ProtDTWClass::BuildFrame(const QString &data, bool keepCheck)
{
    return CheckBeforeEtxFrame(m_checkName, m_n, data, keepCheck, m_lastCheck);
}

void ProtDTWClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtDTWClass::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, [](QChar c) { return c == QChar(Ctl::STX); }))
            return;
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(FrameMonValue(*m_col, m_buffer, m_buffer), kOwnSource);
        if (m_buffer.size() > 1 && m_buffer.endsWith(QChar(Ctl::ETX))) {
            StopFramingTimer(m_readCharTimer);
            const QString frame = m_buffer;
            ReadRec(frame);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtDTWClass::ReadRec(const QString &frame)
{
    m_buffer.clear();
    m_inRecord = false;
    try {
        const auto [data, received] = SplitCheckBeforeEtx(frame, m_n);
        m_lastCheck = received;
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
        const QString expected = CalcChecksum(m_checkName, data, qint16(m_n));
        if (expected == received)
            RestartFramingTimer(m_pollTimer, OfflineWarningMs);
        else
            OnMonDisplay(MonRecSendRepeat, CheckSumMismatchText(expected, received));
        DeliverUnheld(data);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtDTWClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtDTWClass::moPollTimer_Timer()
{
    OnMonDisplay(MonMessLvl4, QStringLiteral("ProtDTWClass/Timer - Offline warning: No data since 30 secs"));
}

bool ProtDTWClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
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
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
        OnSend(frame, piResult, monFrame);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
