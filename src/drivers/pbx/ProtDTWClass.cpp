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
    if (!keepCheck)
        m_lastCheck = CalcChecksum(m_checkName, data, qint16(m_n));
    return Ctl::str(Ctl::STX) + data + m_lastCheck + Ctl::str(Ctl::ETX);
}

void ProtDTWClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtDTWClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (m_buffer.at(0) != QChar(Ctl::STX)) {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        RestartFramingTimer(m_readCharTimer, int(m_readCharMs));
        if (m_buffer.size() - m_n > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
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
        const QString inner = frame.mid(1, frame.size() - 2);
        const QString received = inner.right(m_n);
        const QString data = inner.left(qMax<qsizetype>(0, inner.size() - m_n));
        m_lastCheck = received;
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
        const QString expected = CalcChecksum(m_checkName, data, qint16(m_n));
        if (expected == received)
            RestartFramingTimer(m_pollTimer, OfflineWarningMs);
        else
            OnMonDisplay(MonRecSendRepeat, CheckSumMismatchText(expected, received));
        if (m_depth >= m_maxDepth)
            throw RaisedError(Prot_Stack, QString(), QStringLiteral("Internal stack overflow, record ignored"));
        ++m_depth;
        try {
            OnReceived(data, false);
        } catch (...) {
            m_depth = qMax<qint64>(0, m_depth - 1);
            throw;
        }
        m_depth = qMax<qint64>(0, m_depth - 1);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtDTWClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    StopFramingTimer(m_readCharTimer);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(m_readCharMs) + QStringLiteral("ms] in Data-$"));
    m_buffer.clear();
    m_inRecord = false;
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
