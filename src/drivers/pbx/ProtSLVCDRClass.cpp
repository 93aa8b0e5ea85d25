// The SLV call-record framing: cutting line records at their start
// character and line feed, handing them up, and the send that waits only
// for an incoming record to end.
#include "drivers/pbx/ProtSLVCDRClass.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "monitor/Masking.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtSLVCDRClass");
const QString kOwnSource = QStringLiteral("LLC_SLVCDR/");
// The characters a call record may begin with.
const QString kStartCharacters = QStringLiteral(" NSXEITAL");
} // namespace

ProtSLVCDRClass::ProtSLVCDRClass(QObject *parent) : ProtBlockClass(parent) {}

ProtSLVCDRClass::~ProtSLVCDRClass() = default;

bool ProtSLVCDRClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    // The records carry no check.
    m_n = 0;
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtSLVCDRClass-->done"));
    return true;
}

qint16 ProtSLVCDRClass::ReplyTimeOut() const
{
    return 3;
}

void ProtSLVCDRClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtSLVCDRClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const QChar first = m_buffer.at(0);
            if (!kStartCharacters.contains(first)) {
                // Line ends between records are no noise.
                if (first != QChar(Ctl::CR) && first != QChar(Ctl::LF))
                    DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        RestartFramingTimer(m_readCharTimer, int(m_readCharMs));
        if (m_buffer.size() > m_maxRecLen) {
            if (!IsMaskNeeded(*m_col, MonRecSend))
                OnMonDisplay(MonRecSendRepeat, m_buffer);
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        if (m_buffer.endsWith(QChar(Ctl::LF))) {
            StopFramingTimer(m_readCharTimer);
            const QString record = m_buffer;
            ReadRec(record);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtSLVCDRClass::ReadRec(const QString &record)
{
    m_buffer.clear();
    m_inRecord = false;
    try {
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, record));
        if (m_depth >= m_maxDepth)
            throw RaisedError(Prot_Stack, QString(), QStringLiteral("Internal stack overflow, record ignored"));
        ++m_depth;
        try {
            OnReceived(record, false);
        } catch (...) {
            m_depth = qMax<qint64>(0, m_depth - 1);
            throw;
        }
        m_depth = qMax<qint64>(0, m_depth - 1);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtSLVCDRClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    StopFramingTimer(m_readCharTimer);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(m_readCharMs) + QStringLiteral("ms] in Data-$"));
    m_buffer.clear();
    m_inRecord = false;
}

bool ProtSLVCDRClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    try {
        // A record being received ends at its line feed or its read
        // time-out; one without a time-out is dropped after 10 s.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, Buffer, kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        const QString lf = Ctl::str(Ctl::LF);
        OnSend(Buffer + lf, piResult, HasValue(Variant(psMonBuffer)) ? psMonBuffer + lf : Buffer + lf);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
