// The SLV call-record framing: cutting lines, handing them up and ending the
// records sent.
#include "drivers/pbx/ProtSLVCDRClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtSLVCDRClass");
const QString kOwnSource = QStringLiteral("LLC_SLVCDR/");
// The characters a call-record line can begin with.
const QString kStartChars = QStringLiteral(" NSXEITAL");
constexpr char16_t LineEnd = u'\n';

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == LineEnd;
}
} // namespace

ProtSLVCDRClass::ProtSLVCDRClass(QObject *parent) : ProtBlockClass(parent) {}

ProtSLVCDRClass::~ProtSLVCDRClass() = default;

bool ProtSLVCDRClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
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
        // The line ends between records are no noise.
        if (!TakeRecordChar(
                psChar, m_readCharMs, [](QChar c) { return kStartChars.contains(c); }, isLineEnd))
            return;
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(FrameMonValue(*m_col, m_buffer, m_buffer), QString());
        if (m_buffer.endsWith(QChar(LineEnd))) {
            StopFramingTimer(m_readCharTimer);
            ReadRec(m_buffer);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtSLVCDRClass::ReadRec(const QString &record)
{
    const QString line = record;
    m_buffer.clear();
    m_inRecord = false;
    try {
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, line, line));
        DeliverUnheld(line);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtSLVCDRClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

bool ProtSLVCDRClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendLine(Buffer, QString(QChar(LineEnd)), piResult, psMonBuffer, m_readCharMs, kClass, kOwnSource);
}

} // namespace qor
