// The TP2 framing: cutting the switch's lines, prompts and password
// requests into records, and the send that waits for a line being received.
#include "drivers/pbx/ProtTP2Class.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtTP2Class");
const QChar RecordEnd = u'\n';
const QChar PromptEnd = u'>';
} // namespace

ProtTP2Class::ProtTP2Class(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtTP2Class::~ProtTP2Class() = default;

bool ProtTP2Class::BeginsRecord(QChar c)
{
    static const QString starts = QStringLiteral("0123456789ABCD$*#/P>");
    return starts.contains(c);
}

bool ProtTP2Class::Init(ObjPropertyCol &poComm)
{
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), kClass + QStringLiteral("/Init/"));
    m_readCharSeconds = double(basics.readCharMs) / 1000.0;
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtTP2Class-->done"));
    return true;
}

qint16 ProtTP2Class::ReplyTimeOut() const
{
    return 3;
}

void ProtTP2Class::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtTP2Class::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, qint64(std::llround(m_readCharSeconds * 1000)), BeginsRecord))
            return;
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(m_buffer, QString());
        const QChar first = m_buffer.at(0);
        if (m_buffer.endsWith(RecordEnd) || ((first == u'P' || first == PromptEnd) && m_buffer.endsWith(PromptEnd))) {
            const QString record = m_buffer;
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            ReadRec(record);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtTP2Class::ReadRec(const QString &record)
{
    try {
        const QString data = record.endsWith(RecordEnd) ? record.chopped(1) : record;
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, data));
        DeliverUnheld(data);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtTP2Class::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharSeconds);
}

bool ProtTP2Class::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    // The driver's record carries its own end.
    return SendLine(Buffer, QString(), piResult, psMonBuffer, qint64(std::llround(m_readCharSeconds * 1000)), kClass,
                    QStringLiteral("LLC_TP2/"));
}

} // namespace qor
