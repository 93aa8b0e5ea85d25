// The HSK framing: the answers to the switch's polls and records, one
// character at a time, and the send that waits for each echo.
#include "drivers/pbx/ProtHSKClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"
#include "monitor/MonHooks.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtHSKClass");
const QString kOwnSource = QStringLiteral("LLC_HSK/");
// How long a send waits for a record of the switch to end.
constexpr qint64 kLineBusyLimitMs = 60000;
constexpr char16_t ESC = 0x1B;

bool isShownAsIs(QChar c)
{
    const char16_t code = c.unicode();
    return code == ESC || code == Ctl::SYN || code == Ctl::STX || code == Ctl::CR || code == Ctl::ETX
           || code == Ctl::NAK || code == Ctl::ACK;
}
} // namespace

ProtHSKClass::ProtHSKClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtHSKClass::~ProtHSKClass() = default;

bool ProtHSKClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("ReadProt"), initSource);
    StopFramingTimer(m_readCharTimer);
    m_recBuffTimeOutMs = basics.readCharMs;
    const QString hsk = LayerProtPath(poComm) + QStringLiteral("/LLC_HSK");
    bool numeric = false;
    const qint32 retries = FramingText(hsk, QStringLiteral("LLC_SendRetries")).trimmed().toInt(&numeric);
    if (numeric)
        m_sendRetries = retries;
    m_depth = 0;
    m_buffer.clear();
    m_state = HskIdle;
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtHSKClass-->done"));
    return true;
}

qint16 ProtHSKClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(double(m_recBuffTimeOutMs) / 1000.0, QStringLiteral("RecBuffTimeOut"));
}

void ProtHSKClass::Received(const QString &psBuffer)
{
    // Every character of the piece is handshaked: a transport may hand
    // several at once.
    FeedReceived(psBuffer);
}

QString ProtHSKClass::shownChar(QChar c) const
{
    if (isShownAsIs(c) || !m_col || !IsMaskNeeded(*m_col, MonRecSend))
        return QString(c);
    return QStringLiteral("X");
}

void ProtHSKClass::answer(QChar c, const QString &monitorText)
{
    qint32 word = 0;
    OnSend(QString(c), word, monitorText);
}

void ProtHSKClass::ReadChar(QChar c)
{
    try {
        StopFramingTimer(m_readCharTimer);
        OnMonDisplay(MonRecSend, shownChar(c));
        m_charReceived = true;
        switch (m_state) {
        case HskIdle:
        case HskSendPending:
            if (c == QChar(ESC)) {
                if (m_state == HskIdle)
                    answer(c);
                else
                    m_state = HskSendChar;
            } else if (c == QChar(Ctl::SYN)) {
                answer(QChar(Ctl::DC1));
                m_buffer.clear();
                m_state = HskReceiving;
            } else if (c == QChar(Ctl::STX)) {
                answer(c);
                m_buffer = QString(c);
                m_state = HskReceiving;
                RestartFramingTimer(m_readCharTimer, m_recBuffTimeOutMs);
            } else {
                m_buffer.clear();
            }
            break;
        case HskSendChar:
        case HskSendDone:
            break;
        case HskReceiving:
            readInRecord(c);
            break;
        case HskWaitEndAnswer:
            m_buffer.clear();
            m_state = c == QChar(Ctl::CR) || c == QChar(Ctl::ACK) ? HskSendDone : HskIdle;
            break;
        case HskWaitEcho:
            m_buffer.clear();
            if (c == m_lastSent && c != QChar(ESC) && c != QChar(Ctl::SYN)) {
                m_state = HskSendChar;
                ++m_sendPos;
            } else {
                m_state = HskIdle;
            }
            break;
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtHSKClass::readInRecord(QChar c)
{
    if (c == QChar(Ctl::CR) || c == QChar(Ctl::ETX)) {
        m_buffer.append(c);
        ReadRec();
        // The switch gets its answer once the record was handed up, also
        // when the delivery failed.
        answer(c == QChar(Ctl::CR) ? QChar(Ctl::ACK) : c);
        return;
    }
    if (c == QChar(ESC)) {
        answer(c);
        m_buffer.clear();
        m_state = HskIdle;
        return;
    }
    if (c == QChar(Ctl::SYN)) {
        OnMonDisplay(MonRecSendRepeat, QStringLiteral("Received unexpected SYN"));
        answer(QChar(Ctl::DC1));
        m_buffer.clear();
        return;
    }
    if (m_buffer.size() > m_maxRecLen) {
        if (!m_col || !IsMaskNeeded(*m_col, MonRecSend))
            OnMonDisplay(MonRecSendRepeat, m_buffer);
        StopFramingTimer(m_readCharTimer);
        m_buffer.clear();
        m_charReceived = false;
        throw RaisedError(Prot_Frame, QString(), QStringLiteral("Record not terminated or too long"));
    }
    answer(c, shownChar(c));
    m_buffer.append(c);
}

void ProtHSKClass::ReadRec()
{
    const QString record = m_buffer;
    m_buffer.clear();
    m_state = HskIdle;
    StopFramingTimer(m_readCharTimer);
    try {
        if (m_col)
            OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, record));
        try {
            DeliverUnheld(record);
        } catch (const RaisedError &e) {
            throw e.withSource(kClass + QStringLiteral("/ReadRec/"));
        }
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtHSKClass::moReadCharTimer_Timer()
{
    DropTimedOutRecordMs(m_recBuffTimeOutMs);
    m_buffer.clear();
    m_state = HskIdle;
    m_charReceived = false;
}

void ProtHSKClass::waitForCharacter()
{
    FramingWait(
        *this, double(m_recBuffTimeOutMs) / 1000.0, [this] { return m_charReceived; }, 25);
}

bool ProtHSKClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_state = HskIdle;
        m_retryCount = 0;
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    bool delivered = true;
    try {
        // A record of the switch in progress ends first: the read-char
        // timer ends one that stalls, and a switch that keeps the line busy
        // for a minute fails the send.
        const qint64 called = EventLoop::current().monotonicMs();
        while (m_state != HskIdle) {
            FramingSleep(25, 25);
            const qint64 waited = EventLoop::current().monotonicMs() - called;
            if ((waited >= 10000 && FramingStopping(*this)) || isReleased())
                throw RaisedError(Prot_Global, kOwnSource,
                                  QuotedRecord(QStringLiteral("Error: ShutDown requested while receiving data. Unable to send: "),
                                               Buffer));
            if (waited >= kLineBusyLimitMs) {
                m_buffer.clear();
                throw RaisedError(Prot_Global, kOwnSource,
                                  QuotedRecord(QStringLiteral("Error: State timeout (receiving), unable to send: "), Buffer));
            }
        }
        const QString monText = HasValue(Variant(psMonBuffer)) ? psMonBuffer : Buffer;
        m_lastSent = QChar();
        m_state = HskSendPending;
        m_charReceived = false;
        m_retryCount = 0;
        m_sendPos = 1;
        bool expired = false;
        for (;;) {
            switch (m_state) {
            case HskIdle:
                if (m_retryCount > m_sendRetries) {
                    expired = true;
                } else {
                    ++m_retryCount;
                    m_state = HskSendPending;
                }
                break;
            case HskSendChar: {
                QChar c;
                QString shown;
                if (m_sendPos > Buffer.size()) {
                    c = QChar(Ctl::CR);
                    shown = QString(c);
                    m_state = HskWaitEndAnswer;
                } else {
                    c = Buffer.at(m_sendPos - 1);
                    shown = monText.mid(m_sendPos - 1, 1);
                    m_state = HskWaitEcho;
                }
                m_lastSent = c;
                OnSend(QString(c), piResult, shown);
                if (piResult & SendCommFailed) {
                    // The transport reported its own error; the record did
                    // not go, so the action is not taken for delivered.
                    piResult |= SendOtherError;
                    delivered = false;
                }
                break;
            }
            case HskReceiving:
            case HskWaitEcho:
                m_state = HskIdle;
                m_sendPos = 1;
                break;
            default:
                break;
            }
            if (expired || !delivered)
                break;
            const HskState waited = m_state;
            if (m_state != HskSendDone)
                waitForCharacter();
            // A switch that stops polling, or never answers the final CR,
            // must not hold the send for ever: each silent wait counts as an
            // attempt.
            if (!m_charReceived && (waited == HskSendPending || waited == HskWaitEndAnswer)) {
                if (m_retryCount > m_sendRetries)
                    expired = true;
                else
                    ++m_retryCount;
            }
            m_charReceived = false;
            if (MonStartStopReq() != 0 || isReleased() || expired || m_state == HskSendDone)
                break;
        }
        if (delivered) {
            if ((MonStartStopReq() != 0 || isReleased()) && m_state != HskSendDone)
                RaiseShutDownWhileSending(kOwnSource, Buffer);
            if (expired)
                throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Retries expired, error sending :") + Buffer);
        }
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        delivered = false;
    }
    m_retryCount = 0;
    m_state = HskIdle;
    return delivered;
}

} // namespace qor
