// The S20 framing: cutting the character stream into lines and handing
// them up, and the send that waits only for a line being received.
#include "drivers/pbx/ProtS20Class.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "monitor/Masking.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtS20Class");
const QChar RecordEnd = u'\r';
} // namespace

ProtS20Class::ProtS20Class(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtS20Class::~ProtS20Class() = default;

bool ProtS20Class::BeginsRecord(QChar c)
{
    static const QString starts = QStringLiteral(" ACDEFHNOQRW");
    return starts.contains(c);
}

bool ProtS20Class::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtS20Class-->done"));
    return true;
}

qint16 ProtS20Class::ReplyTimeOut() const
{
    return 3;
}

void ProtS20Class::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtS20Class::ResetRecord()
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
}

void ProtS20Class::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, BeginsRecord))
            return;
        if (m_buffer.size() > m_maxRecLen) {
            // A masked link never shows what it dropped.
            if (IsMaskNeeded(*m_col, MonRecSend)) {
                ResetRecord();
                throw RaisedError(Prot_Frame, QString(), QStringLiteral("Record not terminated or too long"));
            }
            DropOverlongRecord(m_buffer, QString());
        }
        if (m_buffer.endsWith(RecordEnd)) {
            const QString record = m_buffer;
            ResetRecord();
            ReadRec(record);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtS20Class::ReadRec(const QString &record)
{
    try {
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, record));
        DeliverUnheld(record);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtS20Class::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

bool ProtS20Class::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendLine(Buffer, QString(RecordEnd), piResult, psMonBuffer, m_readCharMs, kClass, QStringLiteral("LLC_S20/"));
}

} // namespace qor
