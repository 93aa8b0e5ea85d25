// The AOM framing: the receive side (control characters, records with their
// check, the held hand-over and its ACK) and the send with its repeats.
#include "drivers/pbx/ProtAOMClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtAOMClass");
const QString kOwnSource = QStringLiteral("LLC_AOM/");
constexpr int MaxSendings = 4;
// A record of this mark is never acknowledged, either way.
constexpr char16_t Unacknowledged = u'$';
// One of this mark is taken whatever its check.
constexpr char16_t Unchecked = u'@';
} // namespace

ProtAOMClass::ProtAOMClass(QObject *parent) : ProtBlockClass(parent)
{
    m_checkName = QStringLiteral("LRC");
    m_n = 1;
    m_maxDepth = 30;
}

ProtAOMClass::~ProtAOMClass() = default;

bool ProtAOMClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    const QString aom = LayerProtPath(poComm) + QStringLiteral("/LLC_AOM");
    m_ignoreChecksum = FramingYes(aom, QStringLiteral("AOM_IgnoreChecksum"));
    m_replyTimeOut = RoundHalfEven(double(FramingWhole(aom, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0);
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtAOMClass-->done"));
    return true;
}

qint16 ProtAOMClass::ReplyTimeOut() const
{
    return qint16(m_replyTimeOut);
}

QString ProtAOMClass::BuildFrame(const QString &data, bool keepCheck)
{
    return CheckBeforeEtxFrame(m_checkName, m_n, data, keepCheck, m_checkField);
}

void ProtAOMClass::sendCtl(char16_t c, qint32 &word)
{
    OnSend(Ctl::str(c), word, QString());
}

void ProtAOMClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtAOMClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const char16_t c = m_buffer.at(0).unicode();
            if (c == Ctl::STX) {
                m_inRecord = true;
            } else if (c == Ctl::ENQ || c == Ctl::ACK || c == Ctl::NAK) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                if (c == Ctl::ENQ) {
                    qint32 word = 0;
                    sendCtl(Ctl::ACK, word);
                } else if (c == Ctl::ACK) {
                    m_ackReceived = true;
                } else {
                    m_nakReceived = true;
                }
                return;
            } else {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
        }
        RestartFramingTimer(m_readCharTimer, int(m_readCharMs));
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        // The end is known by the last character alone: a check character
        // that equals ETX ends the record there.
        if (m_buffer.size() > 1 && m_buffer.endsWith(QChar(Ctl::ETX))) {
            StopFramingTimer(m_readCharTimer);
            const QString record = m_buffer;
            ReadRec(record);
        }
    } catch (const RaisedError &e) {
        m_buffer.clear();
        m_inRecord = false;
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtAOMClass::ReadRec(const QString &record)
{
    m_buffer.clear();
    m_inRecord = false;
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString inner = record.mid(1, record.size() - 2);
        const bool unacknowledged = inner.startsWith(QChar(Unacknowledged));
        const QString received = inner.right(m_n);
        const QString data = unacknowledged ? inner : inner.left(qMax<qsizetype>(0, inner.size() - m_n));
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, data));
        if (!unacknowledged && !data.startsWith(QChar(Unchecked)) && !m_ignoreChecksum) {
            const QString expected = CalcChecksum(m_checkName, data, qint16(m_n));
            if (expected != received) {
                qint32 word = 0;
                sendCtl(Ctl::NAK, word);
                throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
            }
        }
        try {
            RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        } catch (const RaisedError &e) {
            throw RaisedError(e.number(), ownSource, e.description());
        }
        DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this, unacknowledged] {
            qint32 word = 0;
            if (!unacknowledged)
                sendCtl(Ctl::ACK, word);
        });
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source().isEmpty() ? ownSource : e.source(), e.description());
    }
}

void ProtAOMClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    StopFramingTimer(m_readCharTimer);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + SecondsText(double(m_readCharMs) / 1000.0)
                + QStringLiteral("sec.] in Data-$"));
    m_buffer.clear();
    m_inRecord = false;
}

bool ProtAOMClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, Buffer, kOwnSource);
        m_ackReceived = m_nakReceived = false;
        // No answer comes to such a record.
        if (Buffer.startsWith(QChar(Unacknowledged)))
            m_ackReceived = true;
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
        const auto answered = [this] { return m_ackReceived || m_nakReceived; };
        for (int sending = 1; sending <= MaxSendings; ++sending) {
            m_nakReceived = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, m_replyTimeOut, answered, 25);
            if (FramingStopping(*this) || m_ackReceived)
                break;
        }
        if (m_nakReceived && !m_ackReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        if (m_ackReceived)
            return true;
        if (FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, frame);
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
