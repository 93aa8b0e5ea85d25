// The CME framing: cutting records out of the character stream, their
// acknowledgement and delivery, the polling "<ENQ>" and the send with its
// repetitions.
#include "drivers/pos/ProtCMEClass.h"

#include "core/CheckedArithmetic.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qor {

namespace {
// Turns a character stream into records and back, with the length in front of the text telling
// where a record ends. ReadChar collects in m_buffer and moves m_state from idle through header to
// text; a control word goes to controlWord, a whole record to deliver. Send and the receiving side
// meet in the answer flags: Send clears them, transmits, and waits until controlWord sets one. Two
// timers poll the line while it is idle. Init has to run first, since it reads the settings and
// creates the timers.
const QString kClass = QStringLiteral("ProtCMEClass");
const QString kOwnSource = QStringLiteral("LLC_CME/");
const QString kEnq = QStringLiteral("<ENQ>");
const QString kAck = QStringLiteral("<ACK>");
const QString kNak = QStringLiteral("<NAK>");
constexpr qsizetype ControlWordLength = 5;
// The longest interval of the framing's timers.
constexpr qint64 MaxTimerMs = 65535;

// Brings a setting into the timer's range before it is narrowed to int: -1 becomes 0 and 70000
// becomes 65535.
int timerMs(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, MaxTimerMs));
}
} // namespace

ProtCMEClass::ProtCMEClass(QObject *parent) : ProtBlockClass(parent) {}

ProtCMEClass::~ProtCMEClass() = default;

bool ProtCMEClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_cmePath = LayerProtPath(poComm) + QStringLiteral("/LLC_CME");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharMs = basics.readCharMs;
    // A 16-bit setting: one beyond that width fails Init with the overflow
    // error, so the link does not start with a wait nobody configured.
    m_ackTimeOutMs = FramingWhole(m_cmePath, QStringLiteral("LLC_ACKTimeOut"));
    if (!std::in_range<qint16>(m_ackTimeOutMs))
        throw RaisedError(System_Overflow, QString(),
                          QStringLiteral("Overflow: LLC_ACKTimeOut \"%1\" is beyond 16 bits").arg(m_ackTimeOutMs));
    // Whole milliseconds for the timer, a half to the even neighbour.
    m_enqTimeOutMs
        = RoundToIntegerWithin<qint64>(FramingDecimal(m_cmePath, QStringLiteral("LLC_ENQTimeOut"))).value_or(0);
    // The counts are 32-bit settings and the poll period a 16-bit one: one
    // beyond its width fails Init with the overflow error, and so does an
    // ENQ count of -2^31, whose absolute value has no place in 32 bits.
    const QString enqKey = QStringLiteral("LLC_ENQRetries");
    const qint32 enqRetries = FramingWhole32(m_cmePath, enqKey);
    // Zero keeps these defaults. A setting of 4 gives limit 4 with the unlimited flag off; -5
    // gives limit 5 but leaves the flag set, and moPollAnswerTimer_Timer looks at the limit only
    // when the flag is off.
    m_pollLimit = 3;
    m_pollUnlimited = true;
    if (enqRetries < 0) {
        const std::optional<qint32> limit = CheckedAbs<qint32>(enqRetries);
        if (!limit)
            RaiseSettingOverflow(enqKey, 32);
        m_pollLimit = *limit;
    } else if (enqRetries > 0) {
        m_pollLimit = enqRetries;
        m_pollUnlimited = false;
    }
    // A negative count becomes 0, which still sends the record once: Send makes one transmission
    // plus this many repeats.
    m_sendRetries = std::clamp<qint32>(FramingWhole32(m_cmePath, QStringLiteral("LLC_SendRetries")), 0, 1 << 30);
    m_pollSeconds = FramingWhole16(m_cmePath, QStringLiteral("CME_ENQPollingTime"));
    const ConfObjRef obj(LayerObjName(poComm));
    m_xmlRecords = LayerSettings::read(GetParsePath(obj), QStringLiteral("FktLogo"), true) == QLatin1String("CME");
    m_pollTimer = FramingTimer(poComm, QStringLiteral("PollProt"), this, initSource, [this] { moPollTimer_Timer(); });
    m_pollAnswerTimer = FramingTimer(poComm, QStringLiteral("PollAnswerProt"), this, initSource,
                                     [this] { moPollAnswerTimer_Timer(); });
    m_pollAnswerTimer->setInterval(timerMs(m_enqTimeOutMs));
    if (m_pollSeconds > 0)
        RestartFramingTimer(m_pollTimer, 1000);
    m_buffer.clear();
    m_state = 0;
    m_inRecord = m_sending = false;
    m_deliverWord = 0;
    m_depth = 0;
    m_pollTicks = m_pollRepeats = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtCMEClass-->done"));
    return true;
}

qint16 ProtCMEClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(double(m_ackTimeOutMs) / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtCMEClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

qint64 ProtCMEClass::GetHeaderLength(const QString &text)
{
    if (!text.startsWith(u'<'))
        return -2;
    const qsizetype end = text.indexOf(u'>');
    if (end < 0)
        return 0;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    const QString digits = text.mid(1, end - 1);
    if (!number.match(digits).hasMatch())
        return 0;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        return -1;
    return n;
}

void ProtCMEClass::controlWord(const QString &wordRef)
{
    const QString word = wordRef; // the buffer it may refer to is cleared here
    OnMonDisplay(MonRecSend, word);
    m_buffer.clear();
    m_state = 0;
    m_inRecord = false;
    if (word == kEnq) {
        m_enqReceived = true;
        // The device polls the line as this side does: an answer tells it
        // the line is alive.
        qint32 result = 0;
        OnSend(kAck, result, QString());
    } else if (word == kNak) {
        m_nakReceived = true;
    } else {
        // An <ACK> may answer a record or a poll, and nothing in it tells which, so it both sets
        // the flag Send waits on and stops the wait for a poll answer.
        m_ackReceived = true;
        StopFramingTimer(m_pollAnswerTimer);
    }
}

void ProtCMEClass::ReadChar(QChar psChar)
{
    try {
        // Each character stops the timer and only the paths that still collect start it again, so
        // it measures the gap between two characters, not the whole record.
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (m_state == 0) {
            if (psChar != u'<') {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_state = 1;
            m_inRecord = true;
            RestartFramingTimer(m_readCharTimer, timerMs(m_readCharMs));
            return;
        }
        if (m_buffer.size() > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            // Reset before the throw, because the catch below only reports and would leave a state
            // that Send takes for a busy line.
            m_buffer.clear();
            m_state = 0;
            m_inRecord = false;
            m_enqReceived = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        if (m_state == 1) {
            // Tested before the header is read: "<ACK>" closes with ">" too and would otherwise be
            // dropped as a header without a number.
            if (m_buffer.size() == ControlWordLength && (m_buffer == kEnq || m_buffer == kAck || m_buffer == kNak)) {
                controlWord(m_buffer);
                return;
            }
            const qsizetype end = m_buffer.indexOf(u'>');
            if (end < 0) {
                RestartFramingTimer(m_readCharTimer, timerMs(m_readCharMs));
                return;
            }
            const qint64 n = GetHeaderLength(m_buffer);
            if (n < 1) {
                // Not a header: nothing could tell where its text ends.
                DropNoise(m_buffer);
                m_buffer.clear();
                m_state = 0;
                m_inRecord = false;
                return;
            }
            // "<5>HELLO" comes here at its third character, with m_length 5 and m_headerLength 3,
            // and is whole at 8 characters. The same call goes on to completeRecord, which cannot
            // succeed yet, since the length is at least 1.
            m_state = 2;
            m_length = n;
            m_headerLength = end + 1;
        }
        QString record;
        if (completeRecord(record)) {
            // The frame is copied and the state cleared before delivery, so a character arriving
            // meanwhile opens a new record instead of extending this one.
            const QString frame = m_buffer;
            m_buffer.clear();
            m_state = 0;
            m_inRecord = false;
            deliver(frame, record);
        } else {
            RestartFramingTimer(m_readCharTimer, timerMs(m_readCharMs));
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadRec/") + e.source(), e.description());
    }
}

bool ProtCMEClass::completeRecord(QString &record) const
{
    // Equality is enough because the buffer grows by one character per call. Once an XML text has
    // failed the test below at this size, no later character can make it match.
    if (m_buffer.size() != m_headerLength + m_length)
        return false;
    const QString text = m_buffer.mid(m_headerLength);
    // An XML text of the driver ends with its last ">"; one that does not is
    // not whole and runs into the read-char time-out.
    if (m_xmlRecords && (!text.startsWith(u'<') || !text.endsWith(u'>')))
        return false;
    record = text;
    return true;
}

void ProtCMEClass::deliver(const QString &frame, const QString &record)
{
    try {
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
        // If this raises, DeliverHeld is not reached and no <ACK> leaves from here; the
        // acknowledgement is handed to DeliverHeld as a function.
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this] { OnSend(kAck, m_deliverWord, QString()); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtCMEClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
    // m_state belongs to this class, so it is cleared here; left at 1 or 2 it would hold back both
    // the poll and Send.
    m_state = 0;
}

void ProtCMEClass::sendEnq()
{
    qint32 result = 0;
    OnSend(kEnq, result, QString());
}

void ProtCMEClass::moPollTimer_Timer()
{
    BusyScope busy(this);
    if (isReleased())
        return;
    // With a period of 30 the first 30 ticks only count and the 31st polls. If the line is busy
    // then, the count stays at 30 and each later tick tries again.
    if (m_pollTicks < m_pollSeconds) {
        ++m_pollTicks;
        return;
    }
    // Only on an idle line; a send waiting for the line counts as busy, or a
    // poll answer that does not come would hold it back again at every poll.
    if (m_state != 0 || m_sending || m_sendBusy || FramingTimerRunning(m_pollAnswerTimer))
        return;
    m_pollRepeats = 0;
    m_pollTicks = 0;
    if (const DriverHost *host = DriverHostOf(m_col); host && host->LinkState() <= LinkCommOff)
        return;
    sendEnq();
    RestartFramingTimer(m_pollAnswerTimer, timerMs(m_enqTimeOutMs));
}

void ProtCMEClass::moPollAnswerTimer_Timer()
{
    BusyScope busy(this);
    const DriverHost *host = DriverHostOf(m_col);
    const bool commOff = host && host->LinkState() <= LinkCommOff;
    // With a limit of 3 the poll's own <ENQ> is followed by three repeats, and the fourth expiry
    // reports the error. Without a limit the repeats go on until an <ACK> stops the timer or the
    // link state is at LinkCommOff or below.
    if ((!m_pollUnlimited && m_pollRepeats >= m_pollLimit) || commOff) {
        StopFramingTimer(m_pollAnswerTimer);
        m_pollRepeats = 0;
        OnError(Prot_ExpEnq, kClass + QStringLiteral("/moPollAnswerTimer_Timer/") + kOwnSource,
                QStringLiteral("Send retries expired"));
        return;
    }
    ++m_pollRepeats;
    sendEnq();
}

bool ProtCMEClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        m_ackReceived = true;
        return true;
    }
    // Card requests go this way: an error quotes the record as the monitor
    // may show it.
    const QString shown = ShownRecord(m_col, m_maskDecision, Buffer, psMonBuffer);
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, shown, piResult);
    bool ok = false;
    try {
        // The line is free once no record is being collected and no poll answer is due; sent
        // earlier, the record could take the poll's <ACK> for its own. The time-out handler is
        // passed along only when the read-char interval is not positive.
        WaitForFreeLine(
            *this, [this] { return m_state != 0 || FramingTimerRunning(m_pollAnswerTimer); }, 25, shown, kOwnSource,
            m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_sending = true;
        // Cleared only after the wait, so an answer to something earlier does not count for this
        // record.
        m_ackReceived = m_nakReceived = m_enqReceived = false;
        const QString header = QLatin1Char('<') + QString::number(Buffer.size()) + QLatin1Char('>');
        const QString frame = header + Buffer;
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? header + psMonBuffer : frame;
        // A retry count of 2 allows three transmissions. A <NAK> or a time-out leads to the next
        // one; a failed transmission ends the loop at once.
        for (qint64 made = 0; made <= m_sendRetries; ++made) {
            m_nakReceived = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(
                *this, ReplyTimeOut(), [this] { return m_ackReceived || m_nakReceived; }, 25);
            if (FramingStopping(*this) || m_ackReceived)
                break;
        }
        // The <NAK> flag is cleared at each pass, so only the last transmission decides the error:
        // a <NAK> followed by silence ends as Prot_ExpEnq unless the framing is stopping.
        if (!m_ackReceived) {
            if (m_nakReceived) {
                m_nakReceived = false;
                throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
            }
            if (FramingStopping(*this))
                RaiseShutDownWhileSending(kOwnSource, shown);
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        }
        ok = true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
    }
    // Reached after a caught error too; left set, m_sending would keep the poll off the line.
    m_sending = false;
    m_ackReceived = false;
    return ok;
}

} // namespace qor
