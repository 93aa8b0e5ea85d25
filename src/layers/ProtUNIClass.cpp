// The UNI character framing: cutting records, answering ENQs and records,
// polling, and the framed send.
#include "layers/ProtUNIClass.h"

#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtUNIClass");
const QString kOwnSource = QStringLiteral("LLC_UNI/");

// The characters of a list of decimal codes; none when an item is bad.
QString CodeChars(const QString &codes)
{
    QString chars;
    return ParseCharCodes(codes, chars, QStringLiteral(",")) == 1 ? chars : QString();
}

bool InByteRange(qint64 code)
{
    return code >= 0 && code <= 255;
}
} // namespace

ProtUNIClass::ProtUNIClass(QObject *parent) : ProtBlockClass(parent) {}

ProtUNIClass::~ProtUNIClass() = default;

bool ProtUNIClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    const QString u = LayerProtPath(poComm) + QStringLiteral("/LLC_UNI");
    m_startChar = FramingWhole(u, QStringLiteral("UNI_StartCharacter"));
    m_startList = FramingText(u, QStringLiteral("UNI_StartCharList"));
    m_stopChar = FramingWhole(u, QStringLiteral("UNI_StopCharacter"));
    m_recordLength = FramingWhole(u, QStringLiteral("UNI_RecordLength"));
    m_sendStart = CodeChars(FramingText(u, QStringLiteral("UNI_SendStartCharList")));
    m_sendStop = CodeChars(FramingText(u, QStringLiteral("UNI_SendStopCharList")));
    // Read for the configuration's sake; the framing tests no check field.
    FramingWhole(u, QStringLiteral("UNI_CheckSumPos"));
    FramingText(u, QStringLiteral("LLC_IgnoreChecksum"));
    const QString polling = FramingText(u, QStringLiteral("UNI_EnablePolling"));
    m_polling = polling == QLatin1String("Y") || polling == QLatin1String("L");
    m_pollSequence.clear();
    if (m_polling) {
        const QString sequence = FramingText(u, QStringLiteral("UNI_PollingSequence"));
        m_pollSequence = polling == QLatin1String("L") ? CodeChars(sequence) : sequence;
    }
    m_pollInterval = qBound(qint64(0), FramingWhole(u, QStringLiteral("UNI_PollingTimeout")) / 1000, qint64(65535));
    m_answerEnq = FramingYes(u, QStringLiteral("UNI_AnswerENQWithACK"));
    m_answerRecord = FramingYes(u, QStringLiteral("UNI_AnswerRecordWithACK"));
    m_useDefinitions = FramingYes(u, QStringLiteral("UNI_UseACKDefinition"));
    m_enqAnswer = CodeChars(FramingText(u, QStringLiteral("UNI_ENQ_ACKDefinition")));
    m_recordAnswer = CodeChars(FramingText(u, QStringLiteral("UNI_Record_ACKDefinition")));
    m_replyTimeOut = FramingWhole(u, QStringLiteral("LLC_TimeOutWaitingForACK")) / 1000.0;
    m_ackDelay = FramingDecimal(u, QStringLiteral("UNI_ACKAnswerDelay")) / 1000.0;
    // Only 1 to 3 remove anything: any other value, however wide, keeps
    // the record whole.
    m_remove = FramingWhole(u, QStringLiteral("UNI_Remove_STX_ETX"));

    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    if (m_polling) {
        m_pollTimer
            = FramingTimer(poComm, QStringLiteral("PollProt"), this, initSource, [this] { moPollTimer_Timer(); });
        m_pollTimer->setInterval(1000);
        m_pollTimer->setEnabled(true);
    } else if (m_pollTimer) {
        StopFramingTimer(m_pollTimer);
        m_pollTimer = nullptr;
    }
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtUNIClass-->done"));
    return true;
}

qint16 ProtUNIClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_replyTimeOut, QStringLiteral("LLC_TimeOutWaitingForACK"));
}

void ProtUNIClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

bool ProtUNIClass::startsRecord(QChar c) const
{
    const ushort code = c.unicode();
    switch (m_startChar) {
    case -1:
        return true;
    case -2:
        return c >= u'0' && c <= u'9';
    case -3:
        for (const QString &item : m_startList.split(u',')) {
            bool numeric = false;
            const qint64 listed = item.trimmed().toLongLong(&numeric);
            if (numeric && InByteRange(listed) && listed == code)
                return true;
        }
        return false;
    default:
        return InByteRange(m_startChar) && m_startChar == code;
    }
}

bool ProtUNIClass::stopHolds() const
{
    if (!InByteRange(m_stopChar))
        return false;
    const qsizetype at = m_buffer.size() - 1 - m_n;
    return at >= 0 && m_buffer.at(at).unicode() == m_stopChar;
}

void ProtUNIClass::ReadChar(QChar psChar)
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.append(psChar);
    if (!m_inRecord) {
        if (psChar == QChar(Ctl::ENQ)) {
            OnMonDisplay(MonRecSend, QString(psChar));
            if (m_answerEnq)
                answerWith(m_useDefinitions ? m_enqAnswer : Ctl::str(Ctl::ACK));
            m_buffer.clear();
            return;
        }
        if (!startsRecord(psChar)) {
            if (psChar == QChar(Ctl::ACK) || psChar == QChar(Ctl::NAK))
                OnMonDisplay(MonRecSend, QString(psChar));
            else
                DropNoise(QString(psChar));
            m_buffer.clear();
            return;
        }
        m_inRecord = true;
    }
    RestartFramingTimer(m_readCharTimer, m_readCharMs);
    const qsizetype dataLength = m_buffer.size() - m_n;
    if (dataLength > m_maxRecLen) {
        if (!IsMaskNeeded(*m_col, MonRecSend))
            OnMonDisplay(MonRecSendRepeat, m_buffer);
        StopFramingTimer(m_readCharTimer);
        m_buffer.clear();
        m_inRecord = false;
        OnError(Prot_Frame, kClass + QStringLiteral("/ReadChar/") + kOwnSource,
                QStringLiteral("Record not terminated or too long"));
        return;
    }
    const bool complete = stopHolds() ? (m_recordLength <= 0 || dataLength >= m_recordLength)
                                      : (m_stopChar <= 0 && m_recordLength >= 1 && dataLength >= m_recordLength);
    if (complete) {
        StopFramingTimer(m_readCharTimer);
        ReadRec();
    }
}

void ProtUNIClass::ReadRec()
{
    QString record = m_buffer;
    m_buffer.clear();
    m_inRecord = false;
    OnMonDisplay(MonRecSend, ReceivedFrameMonValue(record, record));
    try {
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        if (m_remove == 1 || m_remove == 3)
            record.remove(0, 1);
        if (m_remove == 2 || m_remove == 3)
            record.chop(1);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this] { answerRecord(); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtUNIClass::answerRecord()
{
    if (!m_answerRecord)
        return;
    // The delay is a deadline on the monotonic clock, however long; a
    // release of the layer (its link ended) ends it.
    if (m_ackDelay > 0) {
        EventLoop &loop = EventLoop::current();
        const qint64 deadline = loop.monotonicMs() + qint64(std::llround(m_ackDelay * 1000.0));
        const int step = m_ackDelay <= 0.04 ? 1 : 10;
        while (!isReleased() && loop.monotonicMs() < deadline)
            loop.pump(int(std::min<qint64>(step, deadline - loop.monotonicMs())));
    }
    answerWith(m_useDefinitions ? m_recordAnswer : Ctl::str(Ctl::ACK));
}

void ProtUNIClass::answerWith(const QString &answer)
{
    qint32 zero = 0;
    OnSend(answer, zero, QString());
}

void ProtUNIClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharMs / 1000.0);
}

void ProtUNIClass::moPollTimer_Timer()
{
    const DriverHost *host = DriverHostOf(m_col);
    if ((host && host->LinkState() == LinkCommOff) || m_inRecord)
        return;
    if (m_pollCount == m_pollInterval) {
        qint32 zero = 0;
        OnSend(m_pollSequence, zero, QString());
        m_pollCount = 0;
    } else {
        ++m_pollCount;
    }
}

bool ProtUNIClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (Buffer.isEmpty())
        return true;
    BusyScope busy(this);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 10, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        const QString framed = m_sendStart + Buffer + m_sendStop;
        const QString shown = HasValue(Variant(psMonBuffer)) ? m_sendStart + psMonBuffer + m_sendStop : framed;
        OnSend(framed, piResult, shown);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
