// The WSW framing: cutting STX ... ETX check CR records out of the stream,
// checking them, answering a failed posting, and framing what goes out.
#include "drivers/paytv/ProtWSWClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtWSWClass");
const QChar RecordEnd = u'\r';
} // namespace

ProtWSWClass::ProtWSWClass(QObject *parent) : ProtBlockClass(parent)
{
    // Until Init: a kind without check characters, checks ignored.
    m_checkName = QStringLiteral("WSW");
    m_n = 0;
    m_maxDepth = 30;
}

ProtWSWClass::~ProtWSWClass() = default;

bool ProtWSWClass::Init(ObjPropertyCol &poComm)
{
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), kClass + QStringLiteral("/Init/"));
    m_readCharMs = basics.readCharMs;
    m_ignoreCheck = FramingYes(LayerProtPath(poComm) + QStringLiteral("/LLC_WSW"), QStringLiteral("LLC_IgnoreChecksum"));
    ResetRecord();
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtWSWClass-->done"));
    return true;
}

qint16 ProtWSWClass::ReplyTimeOut() const
{
    return 3;
}

void ProtWSWClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtWSWClass::ResetRecord()
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
}

QString ProtWSWClass::FrameRecord(const QString &psText, bool pbMonOnly)
{
    const QString s = psText + Ctl::str(Ctl::ETX);
    if (!pbMonOnly)
        m_checkText = CalcChecksum(m_checkName, s, qint16(m_n));
    return Ctl::str(Ctl::STX) + s + m_checkText + RecordEnd;
}

void ProtWSWClass::ReadChar(QChar psChar)
{
    try {
        if (!TakeRecordChar(psChar, m_readCharMs, [](QChar c) { return c == QChar(Ctl::STX); }))
            return;
        if (m_buffer.size() - m_n > m_maxRecLen) {
            // A masked link never shows what it dropped.
            if (IsMaskNeeded(*m_col, MonRecSend)) {
                ResetRecord();
                throw RaisedError(Prot_Frame, QString(), QStringLiteral("Record not terminated or too long"));
            }
            DropOverlongRecord(m_buffer, QString());
        }
        if (m_buffer.endsWith(RecordEnd)) {
            StopFramingTimer(m_readCharTimer);
            ReadRec();
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtWSWClass::ReadRec()
{
    try {
        // STX, the check characters and CR: a CR before there is room for
        // them cannot end a record, and would leave a text of negative length.
        if (m_buffer.size() < 2 + m_n) {
            OnMonDisplay(MonRecSendRepeat, m_buffer + QStringLiteral(" (record too short, dropped)"));
            ResetRecord();
            return;
        }
        const QString inner = m_buffer.mid(1, m_buffer.size() - 2);
        const QString check = inner.right(m_n);
        const QString text = inner.left(inner.size() - m_n);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, m_buffer, text.chopped(text.endsWith(QChar(Ctl::ETX)) ? 1 : 0)));
        if (!text.endsWith(QChar(Ctl::ETX))) {
            // The CR was data or a check character: the record goes on.
            RestartFramingTimer(m_readCharTimer, m_readCharMs);
            return;
        }
        ResetRecord();
        m_checkText = check;
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        if (expected != check && !m_ignoreCheck) {
            // A posting the system sent is answered as not taken.
            if (text.size() > 1 && text.at(0) != u'4' && text.at(1) == u'1') {
                qint32 word = 0;
                OnSend(FrameRecord(QStringLiteral("52") + text.mid(3, 10) + u'0', false), word, QString());
            }
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        }
        DeliverUnheld(text.chopped(1));
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtWSWClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

bool ProtWSWClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    // A record of the system is never interleaved with ours.
    return SendFramed(Buffer, piResult, psMonBuffer, m_readCharMs, kClass, QStringLiteral("LLC_WSW/"),
                      [this](const QString &text, bool monOnly) { return FrameRecord(text, monOnly); });
}

} // namespace qor
