// The DAS framing: the receive handshake, the two-phase send with its
// refusals and repeats, and the poll clock.
#include "drivers/pbx/ProtDASClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtDASClass");
const QString kOwnSource = QStringLiteral("LLC_DAS/");
const QChar Hash = u'#';
} // namespace

ProtDASClass::ProtDASClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtDASClass::~ProtDASClass() = default;

bool ProtDASClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { moPollTimer_Timer(); });
    m_readCharMs = basics.readCharMs;
    const QString special = LayerProtPath(poComm) + QStringLiteral("/LLC_DAS");
    m_ignoreChecksum = FramingText(special, QStringLiteral("LLC_IgnoreChecksum")) == QLatin1String("Y");
    m_answerWaitS = ReplyTimeOutSeconds(FramingDecimal(special, QStringLiteral("LLC_TimeOutWaitingForACK")) / 1000.0, QStringLiteral("LLC_TimeOutWaitingForACK"));
    bool numeric = false;
    const int retries = FramingText(special, QStringLiteral("LLC_ENQRetries")).trimmed().toInt(&numeric);
    if (numeric)
        m_retries = retries;
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    m_queueLocked = false;
    m_state = Idle;
    RestartFramingTimer(m_pollTimer, PollMs);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtDASClass-->done"));
    return true;
}

qint16 ProtDASClass::ReplyTimeOut() const
{
    return qint16(m_answerWaitS);
}

QString ProtDASClass::BuildFrame(const QString &data, bool keepCheck)
{
    if (!keepCheck)
        m_lastCheck = m_n > 0 ? CalcChecksum(m_checkName, data, qint16(m_n)) : QString();
    return data + m_lastCheck + Hash;
}

void ProtDASClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtDASClass::sendControl(const QString &text, qint32 &piResult)
{
    OnSend(text, piResult, QString());
}

void ProtDASClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        if (!m_inRecord) {
            const QString c(psChar);
            if (psChar == u'?') {
                OnMonDisplay(MonRecSend, c);
                m_nak = true;
                if (m_state == RecvRequested)
                    m_state = Idle;
                return;
            }
            if (psChar == Hash) {
                OnMonDisplay(MonRecSend, c);
                m_ack = true;
                if (m_state == Idle) {
                    qint32 ignored = 0;
                    sendControl(QStringLiteral("$01#"), ignored);
                    m_state = RecvRequested;
                } else if (m_state == RecvRequested || m_state == RecvAcknowledged) {
                    m_state = Idle;
                }
                return;
            }
            if (psChar == u'*') {
                OnMonDisplay(MonRecSend, c);
                OnMonDisplay(MonRecSendRepeat, QStringLiteral("Received discard"));
                m_state = Idle;
                m_discard = true;
                return;
            }
            if (psChar == u'\r') {
                OnMonDisplay(MonRecSend, c);
                return;
            }
            m_inRecord = true;
            m_buffer.clear();
        }
        m_buffer += psChar;
        RestartFramingTimer(m_readCharTimer, m_readCharMs);
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(FrameMonValue(*m_col, m_buffer, m_buffer), kOwnSource);
        if (m_buffer.endsWith(Hash)) {
            StopFramingTimer(m_readCharTimer);
            const QString frame = m_buffer;
            ReadRec(frame);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtDASClass::ReadRec(const QString &frame)
{
    m_buffer.clear();
    m_inRecord = false;
    const QString body = frame.chopped(1);
    // A frame too short to hold its check characters cannot be read: it is
    // dropped with a line and not confirmed.
    if (body.size() < m_n) {
        OnMonDisplay(MonRecSendRepeat, frame);
        OnError(Prot_Frame, kClass + QStringLiteral("/ReadRec"),
                QStringLiteral("Record too short for its check characters, record ignored"));
        m_state = Idle;
        return;
    }
    const QString data = body.left(body.size() - m_n);
    m_lastCheck = body.right(m_n);
    bool handedUp = false;
    try {
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
        if (m_n > 0 && !m_ignoreChecksum) {
            const QString expected = CalcChecksum(m_checkName, data, qint16(m_n));
            if (expected != m_lastCheck)
                throw RaisedError(Prot_CheckSum, kClass + QStringLiteral("/ReadRec"),
                                  CheckSumMismatchText(expected, m_lastCheck));
        }
        if (m_depth >= m_maxDepth)
            throw RaisedError(Prot_Stack, kClass + QStringLiteral("/ReadRec"),
                              QStringLiteral("Internal stack overflow, record ignored"));
        if (m_queueLocked)
            throw RaisedError(Prot_Global, kClass + QStringLiteral("/ReadRec"),
                              QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
        m_queueLocked = true;
        handedUp = true;
        ++m_depth;
        try {
            OnReceived(data, true);
        } catch (...) {
            m_depth = qMax<qint64>(0, m_depth - 1);
            throw;
        }
        m_depth = qMax<qint64>(0, m_depth - 1);
        qint32 word = SendAckInReceive;
        sendControl(QStringLiteral("$02#"), word);
        m_state = RecvAcknowledged;
        m_queueLocked = false;
        OnReceived(QString(), false);
    } catch (const RaisedError &e) {
        RaisedError reported = e;
        if (handedUp) {
            m_queueLocked = false;
            OnReceived(QString(), false);
            reported = e.withSource(kClass + QStringLiteral("/ReadRec/"));
        }
        m_state = Idle;
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), reported);
    }
}

void ProtDASClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtDASClass::moPollTimer_Timer()
{
    switch (m_state) {
    case Idle: {
        const DriverHost *host = DriverHostOf(m_col);
        if (host && host->LinkState() == LinkAlive) {
            qint32 ignored = 0;
            sendControl(QStringLiteral("?"), ignored);
        }
        break;
    }
    case RecvRequested:
    case RecvAcknowledged:
    case NakPoll:
        m_state = Idle;
        break;
    case NakWait:
        m_state = NakPoll;
        break;
    case Announce:
    case SendData:
        break;
    }
}

bool ProtDASClass::announce(const QString &record, qint32 &piResult)
{
    // A refusal is repeated after the next poll tick; the wait for that tick
    // and the one after are bounded by the poll clock.
    const double pollWaitS = 2.0 * PollMs / 1000.0;
    m_state = Announce;
    m_ack = m_nak = m_discard = false;
    for (int n = 0; n <= m_retries;) {
        bool skipAnnounce = false;
        if (m_nak) {
            m_state = NakWait;
            FramingWait(*this, pollWaitS, [this] { return m_ack || m_discard || m_state == NakPoll; }, 25);
            if (m_discard) {
                skipAnnounce = true;
            } else if (m_state == NakPoll) {
                sendControl(QStringLiteral("?"), piResult);
                if (piResult & SendCommFailed)
                    return false;
                FramingWait(*this, pollWaitS, [this] { return m_ack || m_discard || m_state == Idle; }, 25);
                m_ack = false;
            }
        }
        if (!skipAnnounce && !m_discard && m_state != Idle) {
            m_state = Announce;
            m_nak = false;
            sendControl(u'$' + record.left(2) + Hash, piResult);
            if (piResult & SendCommFailed)
                return false;
            FramingWait(*this, m_answerWaitS, [this] { return m_ack || m_nak || m_discard; }, 25);
        }
        ++n;
        if (FramingStopping(*this))
            return false;
        if (m_ack)
            return true;
        if (m_discard || m_state == Idle)
            return false;
    }
    return false;
}

void ProtDASClass::sendData(const QString &record, const QString &monRecord, qint32 &piResult, QString &lastFrame)
{
    m_state = SendData;
    m_ack = m_nak = false;
    int n = 0;
    do {
        m_nak = false;
        lastFrame = BuildFrame(record.mid(2), false);
        const QString mon = HasValue(Variant(monRecord)) ? BuildFrame(monRecord.mid(2), true) : lastFrame;
        OnSend(lastFrame, piResult, mon);
        if (piResult & SendCommFailed)
            return;
        FramingWait(*this, m_answerWaitS, [this] { return m_ack || m_nak; }, 25);
        ++n;
    } while (!FramingStopping(*this) && !m_ack && n <= m_retries && !m_discard);
}

bool ProtDASClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_state = Idle;
        return true;
    }
    QString lastFrame;
    try {
        // An exchange the switch began is finished (or ended by the poll
        // clock) before a record is announced; the wait is bounded.
        WaitForFreeLine(
            *this, [this] { return m_inRecord || m_state != Idle; }, 25, Buffer, kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        if (announce(Buffer, piResult))
            sendData(Buffer, psMonBuffer, piResult, lastFrame);
        if (m_discard)
            throw RaisedError(Prot_Global, kOwnSource, QStringLiteral("Error sending :"));
        if (!m_ack && m_nak) {
            m_nak = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        if (!m_ack && FramingStopping(*this))
            throw RaisedError(Prot_Global, kOwnSource,
                              QStringLiteral("Error ShutDown while sending: \"%1\"").arg(lastFrame));
        if (!m_ack)
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        m_state = Idle;
        return true;
    } catch (const RaisedError &e) {
        m_state = Idle;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
