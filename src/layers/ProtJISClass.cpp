// The JIS framing: the receive state machine (ENQ sequences, DLE pairs,
// records held until EOT, the last answer repeated on a lone ENQ) and the
// send with its bids, transmissions and closing EOT.
#include "layers/ProtJISClass.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtJISClass");
const QString kOwnSource = QStringLiteral("LLC_JIS/");
// The wait for a record after an ENQ or a record, and the life of an ACK
// given to an ENQ sequence as the last answer.
constexpr int StateTimeOutMs = 5000;
constexpr int LastAnswerMs = 5000;
// Transmissions of one record without an ACK before the send fails.
constexpr int MaxAttempts = 4;
} // namespace

ProtJISClass::ProtJISClass(QObject *parent) : ProtBlockClass(parent), m_lastAnswer(Ctl::str(Ctl::NAK))
{
    m_checkName = QStringLiteral("CKS_XOR");
    m_maxDepth = 30;
}

ProtJISClass::~ProtJISClass() = default;

bool ProtJISClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = qMin<qint32>(basics.readCharMs, 65535);
    m_stateTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moStateTimer_Timer(); });
    m_lastAnswerTimer = FramingTimer(poComm, QStringLiteral("ProtPollAnswer"), this, initSource,
                                     [this] { moLastAnswerTimer_Timer(); });
    const QString jis = LayerProtPath(poComm) + QStringLiteral("/LLC_JIS");
    m_enqSequence = CodesToStr(FramingText(jis, QStringLiteral("JIS_ENQ_String")));
    m_header = CodesToStr(FramingText(jis, QStringLiteral("JIS_Record_Header")));
    m_answerRviWithEot = FramingYes(jis, QStringLiteral("JIS_AnswerRVIWithEOT"));
    m_checkTrailingEnq = FramingYes(jis, QStringLiteral("JIS_CheckForTrailingENQs"));
    m_enqTimeOut = FramingWhole(jis, QStringLiteral("LLC_ENQTimeOut")) / 1000.0;
    // Zero or any number below it, however far, sets endless bids; only a
    // count goes into 16 bits, and one beyond fails Init with the overflow
    // error rather than standing for another count.
    const QString retriesKey = QStringLiteral("LLC_ENQRetries");
    const std::optional<double> below = Variant(FramingText(jis, retriesKey).trimmed()).numericForm();
    m_enqEndless = below && *below < 0;
    if (!m_enqEndless) {
        const qint16 retries = FramingWhole16(jis, retriesKey);
        m_enqEndless = retries <= 0;
        if (retries > 0)
            m_enqRetries = retries;
    }
    // Only 1 and 2 have a meaning of their own: any other value, however
    // wide, removes the configured header.
    m_removeHeader = FramingWhole(jis, QStringLiteral("JIS_IncomingRecord_RemoveHeader"));
    m_buffer.clear();
    m_inRecord = m_waitingForRecord = false;
    m_ackPending = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtJISClass-->done"));
    return true;
}

qint16 ProtJISClass::ReplyTimeOut() const
{
    return qint16(m_replyTimeOut);
}

QString ProtJISClass::BuildRecord(const QString &data, bool keepCheck)
{
    const QString text = m_header + data + Ctl::str(Ctl::ETX);
    if (!keepCheck)
        m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    return Ctl::str(Ctl::STX) + text + m_checkField;
}

void ProtJISClass::sendCtl(const QString &bytes)
{
    qint32 zero = 0;
    OnSend(bytes, zero, QString());
}

void ProtJISClass::SendAck()
{
    sendCtl(Ctl::str(Ctl::ACK));
    SetLastAnswer(Ctl::str(Ctl::ACK));
}

void ProtJISClass::SendNak()
{
    sendCtl(Ctl::str(Ctl::NAK));
    SetLastAnswer(Ctl::str(Ctl::NAK));
}

void ProtJISClass::SetLastAnswer(const QString &answer)
{
    m_lastAnswer = answer;
    RestartFramingTimer(m_lastAnswerTimer, LastAnswerMs);
}

void ProtJISClass::StopReadChar()
{
    StopFramingTimer(m_readCharTimer);
    m_buffer.clear();
    m_inRecord = false;
}

void ProtJISClass::StartStateTimer()
{
    m_waitingForRecord = true;
    RestartFramingTimer(m_stateTimer, StateTimeOutMs);
}

void ProtJISClass::StopStateTimer()
{
    m_waitingForRecord = false;
    StopFramingTimer(m_stateTimer);
}

void ProtJISClass::restartReadChar()
{
    RestartFramingTimer(m_readCharTimer, m_readCharMs);
}

void ProtJISClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    if (psBuffer.isEmpty())
        return;
    const QChar enq(Ctl::ENQ);
    if (psBuffer.size() > 1 && m_checkTrailingEnq && psBuffer.endsWith(enq)
        && psBuffer.at(psBuffer.size() - 2) != QChar(Ctl::ETX)
        && (m_enqSequence.isEmpty() || !(m_buffer + psBuffer).endsWith(m_enqSequence))) {
        // The device gave up what it was sending and asks again.
        OnMonDisplay(MonRecSend, m_buffer + psBuffer);
        OnMonDisplay(MonMessLvl3, QStringLiteral("Received ENQ. Previously received data will be discarded."));
        SendNak();
        StopReadChar();
        StartStateTimer();
        return;
    }
    // A delivery that arrives while an earlier one is read (from the events
    // a hand-over lets run) joins the same queue, so the line's order holds;
    // a bid counts as ending its delivery only when nothing is left unread.
    m_input.feed(psBuffer, [this](QChar c) {
        m_following = m_input.unread();
        ReadChar(c);
    });
    m_following = 0;
    FlushNoise();
}

void ProtJISClass::deliverPending()
{
    if (m_pending.isEmpty())
        return;
    if (m_depth >= m_maxDepth)
        throw RaisedError(Prot_Stack, kOwnSource, QStringLiteral("Internal stack overflow, record ignored"));
    const QString record = m_pending;
    m_pending.clear();
    ++m_depth;
    try {
        OnReceived(record, false);
    } catch (...) {
        m_depth = qMax<qint64>(0, m_depth - 1);
        throw;
    }
    m_depth = qMax<qint64>(0, m_depth - 1);
}

void ProtJISClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const QChar first = m_buffer.at(0);
            if (first == QChar(Ctl::ENQ)) {
                OnMonDisplay(MonRecSend, m_buffer);
                sendCtl(m_lastAnswer);
                StartStateTimer();
                m_buffer.clear();
                return;
            }
            if (!m_enqSequence.isEmpty() && first == m_enqSequence.at(0)) {
                m_inRecord = true;
            } else if (first == QChar(Ctl::NAK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakReceived = true;
                m_buffer.clear();
                return;
            } else if (first == QChar(Ctl::ACK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackReceived = true;
                m_buffer.clear();
                return;
            } else if (first == QChar(Ctl::EOT)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                StopStateTimer();
                deliverPending();
                return;
            } else if (first == QChar(Ctl::DLE) || first == QChar(Ctl::STX)) {
                m_inRecord = true;
            } else {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
        }
        readElement();
    } catch (const RaisedError &e) {
        StopReadChar();
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtJISClass::readElement()
{
    StopStateTimer();
    if (m_buffer.size() - m_n > m_maxRecLen) {
        OnMonDisplay(MonRecSendRepeat, m_buffer);
        StopReadChar();
        throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
    }
    const QChar first = m_buffer.at(0);
    if (first == QChar(Ctl::DLE)) {
        if (m_buffer.size() < 2) {
            // The second character of the pair is still to come.
            RestartFramingTimer(m_stateTimer, StateTimeOutMs);
            restartReadChar();
            return;
        }
        const QChar second = m_buffer.at(1);
        OnMonDisplay(MonRecSend, m_buffer.left(2));
        StopReadChar();
        if (second == u':' && m_enqPhase)
            m_ackReceived = true;
        else if (second == u'<' && m_answerRviWithEot)
            sendCtl(Ctl::str(Ctl::EOT));
        return;
    }
    if (first == QChar(Ctl::EOT)) {
        OnMonDisplay(MonRecSend, m_buffer);
        StopReadChar();
        deliverPending();
        return;
    }
    if (!m_enqSequence.isEmpty() && first == m_enqSequence.at(0)) {
        if (m_buffer.size() >= m_enqSequence.size()) {
            OnMonDisplay(MonRecSend, m_buffer);
            // Only a bid that ends the delivery is granted: more behind it
            // means the device is not waiting for the answer.
            if (m_buffer.startsWith(m_enqSequence) && m_following == 0)
                SendAck();
            StopReadChar();
        } else {
            RestartFramingTimer(m_stateTimer, StateTimeOutMs);
            restartReadChar();
        }
        return;
    }
    if (first == QChar(Ctl::STX)) {
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            const QString frame = m_buffer;
            ReadRec(frame);
            StopReadChar();
            StartStateTimer();
        } else {
            restartReadChar();
        }
        return;
    }
    m_lastAnswer = Ctl::str(Ctl::NAK);
    StopFramingTimer(m_lastAnswerTimer);
    StopReadChar();
}

void ProtJISClass::ReadRec(const QString &buffer)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString received = buffer.right(m_n);
        const QString text = buffer.mid(1, buffer.size() - 1 - m_n); // header, data, ETX
        const int headerLen = m_removeHeader == 1 ? 2 : m_removeHeader == 2 ? 0 : int(m_header.size());
        const QString data = text.left(text.size() - 1).mid(headerLen);
        OnMonDisplay(MonRecSend, ReceivedFrameMonValue(buffer, data));
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        m_checkField = received;
        if (expected != received) {
            m_ackPending = false;
            SendNak();
            m_buffer.clear();
            m_pending.clear();
            throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
        }
        if (m_ackPending) {
            OnMonDisplay(MonMessLvl3, QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
        } else {
            m_ackPending = true;
            SendAck();
            m_ackPending = false;
        }
        m_pending = data;
        StopFramingTimer(m_lastAnswerTimer);
    } catch (const RaisedError &e) {
        if (e.source() != ownSource)
            m_ackPending = false;
        ReportReceiveError(*this, ownSource, e);
    }
}

void ProtJISClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(m_readCharMs) + QStringLiteral("ms] in Data-$"));
    StopReadChar();
}

void ProtJISClass::moStateTimer_Timer()
{
    BusyScope busy(this);
    OnMonDisplay(MonErrMsg, QStringLiteral("Timeout waiting for data record"));
    StopStateTimer();
    m_inRecord = false;
}

void ProtJISClass::moLastAnswerTimer_Timer()
{
    m_lastAnswer = Ctl::str(Ctl::NAK);
    StopFramingTimer(m_lastAnswerTimer);
}

bool ProtJISClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord || m_waitingForRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);
        m_enqPhase = m_ackReceived = m_nakReceived = false;
        const QString frame = BuildRecord(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildRecord(psMonBuffer, true) : frame;
        const auto answered = [this] { return m_ackReceived || m_nakReceived; };
        for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
            m_enqPhase = true;
            int enqCount = 0;
            for (;;) {
                OnSend(m_enqSequence, piResult, QString());
                if (piResult & SendCommFailed)
                    break;
                m_nakReceived = false;
                FramingWait(*this, m_enqTimeOut, answered, 25);
                ++enqCount;
                if (FramingStopping(*this) || m_ackReceived)
                    break;
                if (!m_enqEndless && enqCount >= m_enqRetries)
                    break;
            }
            if (!m_ackReceived) {
                if (FramingStopping(*this))
                    RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
                if (m_nakReceived) {
                    m_nakReceived = false;
                    throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
                }
                throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
            }
            m_ackReceived = m_nakReceived = m_enqPhase = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, m_replyTimeOut, answered, 25);
            if (FramingStopping(*this) || m_ackReceived)
                break;
        }
        if (m_ackReceived) {
            OnSend(Ctl::str(Ctl::EOT), piResult, QString());
            m_enqPhase = false;
            return true;
        }
        if (FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
        if (m_nakReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        m_enqPhase = false;
        return false;
    }
}

} // namespace qor
