// The BSC framing: receiving and acknowledging the device's exchanges and
// the send with its bid, answer loop and closing EOT.
#include "layers/ProtBSCClass.h"

#include "core/ValueTests.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qor {

namespace {
// Runs both directions of an exchange over one set of flags. Received characters reach ReadChar
// one by one, which reacts to a control character at once or collects a record until its check is
// in and hands it to ReadRec. Send bids, transmits the record and closes with EOT; it learns of
// the device's answers only through the flags that ReadChar sets while Send waits. A record
// delivered inside the device's exchange stays held until EOT or a timer calls releaseDeliveries.
// Init has to come first, as it creates the timers and reads the settings.
const QString kClass = QStringLiteral("ProtBSCClass");
const QString kOwnSource = QStringLiteral("LLC_BSC/");
} // namespace

ProtBSCClass::ProtBSCClass(QObject *parent) : ProtBlockClass(parent)
{
    // From here on stopReadChar and restartReadChar mostly move a due time instead of stopping and
    // starting the timer for every character; readCharTick sorts out the ticks that come too
    // early.
    useDeferredReadChar();
}

ProtBSCClass::~ProtBSCClass() = default;

bool ProtBSCClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    const QString bsc = prot + QStringLiteral("/LLC_BSC");
    const FramingBasics basics = ReadBasics(prot);
    // A negative time-out becomes 0, and one above 32000 ms is cut to 32000.
    m_readCharMs = std::clamp<qint32>(basics.readCharMs, 0, 32000);
    m_alternating = FramingYes(bsc, QStringLiteral("LLC_AlternatingACK"));
    m_master = FramingText(bsc, QStringLiteral("LLC_MasterSlave")) == QLatin1String("M");
    m_enqTimeOut = FramingWhole(bsc, QStringLiteral("LLC_ENQTimeOut")) / 1000.0;
    // The end-of-exchange timer's interval, worked out here so that one
    // beyond 32 bits fails Init rather than a delivery.
    m_enqIntervalMs = FramingIntervalMs(m_enqTimeOut, QStringLiteral("LLC_ENQTimeOut"));
    m_replyTimeOut = ReplyTimeOutSeconds(FramingWhole(bsc, QStringLiteral("LLC_ACKTimeOut")) / 1000.0, QStringLiteral("LLC_ACKTimeOut"));
    m_dataMs = qMax<qint32>(0, FramingWhole32(bsc, QStringLiteral("LLC_DataTimeOut")));
    // A 16-bit count whose sign is the unlimited flag: one beyond that
    // width, or -32768 without an absolute value there, fails Init.
    const qint16 retries = FramingWhole16(bsc, QStringLiteral("LLC_ENQRetries"));
    m_enqUnlimited = retries <= 0;
    // A setting of 3 ends the bid after three rounds. A setting of -3 stores 3 and 0 stores 4, but
    // both also set the unlimited flag, so the count does not end the loop in Send.
    m_enqRetries = retries == 0 ? 4 : SettingAbs16(retries, QStringLiteral("LLC_ENQRetries"));
    QString sync;
    // The parsed characters are used only when ParseCharCodes returns 1. With any other result
    // m_sync is empty and transmissions go out without a lead-in.
    m_sync = ParseCharCodes(FramingText(bsc, QStringLiteral("BSC_SyncCharacterList")), sync, QStringLiteral(",")) == 1
                 ? sync
                 : QString();

    m_readCharTimer = FramingTimer(poComm, QStringLiteral("ProtReadChar"), this, initSource,
                                   [this] { readCharTick(); });
    m_waitingForDataTimer = FramingTimer(poComm, QStringLiteral("ProtWaitForData"), this, initSource,
                                         [this] { moWaitingForDataTimer_Timer(); });
    m_waitingForDataTimer->setInterval(m_dataMs);
    m_endOfExchangeTimer = FramingTimer(poComm, QStringLiteral("ProtWaitForEot"), this, initSource,
                                        [this] { moEndOfExchangeTimer_Timer(); });
    // A record still held from before goes to the owner now.
    if (m_releasesPending > 0)
        releaseDeliveries();
    // The read state and the depth are reset only after the held deliveries have been released,
    // because that release still works with m_depth.
    receiveReset();
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtBSCClass-->done"));
    return true;
}

qint16 ProtBSCClass::ReplyTimeOut() const
{
    return qint16(m_replyTimeOut);
}

// A record may arrive split over several buffers, since m_buffer and m_inRecord keep their state
// between calls.
void ProtBSCClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

// The sync characters are added here, after buildFrame has worked out the check, so the check
// never covers them. Without a monitor form of its own, the transmission is shown as sent.
void ProtBSCClass::sendLine(const QString &bytes, qint32 &piResult, const QString &mon)
{
    const QString shown = mon.isEmpty() ? bytes : mon;
    OnSend(m_sync + bytes, piResult, m_sync + shown);
}

// The digit after DLE depends on what is being accepted, a bid or a record. It does not toggle
// from one record to the next.
void ProtBSCClass::sendAck(bool acceptBid, qint32 &result)
{
    if (!m_alternating)
        sendLine(Ctl::str(Ctl::ACK), result);
    else
        sendLine(Ctl::str(Ctl::DLE) + (acceptBid ? u'0' : u'1'), result);
}

// Drops only the partly read record. The answer flags, the open exchange and its two timers stay
// as they are, so this can run in the middle of an exchange.
void ProtBSCClass::receiveReset()
{
    stopReadChar();
    m_buffer.clear();
    m_inRecord = false;
}

// The check covers the data and ETX but not STX: "AB" gives STX, A, B, ETX and then the check over
// A, B, ETX. For the monitor form the check of the last real frame is reused, so the real frame
// has to be built first.
QString ProtBSCClass::buildFrame(const QString &data, bool monitorOnly)
{
    const QString text = data + Ctl::str(Ctl::ETX);
    if (!monitorOnly)
        m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    return Ctl::str(Ctl::STX) + text + m_checkField;
}

// Setting m_ackReceived is what ends the waits in Send. A plain ACK counts in both phases, even
// with alternating acknowledgements.
void ProtBSCClass::takeAcknowledgement(QChar which)
{
    // With alternating acknowledgements DLE "0" accepts a bid and DLE "1" a
    // record; the other one is no answer to what the send waits for.
    if (!m_alternating || which == QChar(Ctl::ACK) || (which == u'1') == m_expectRecordAck)
        m_ackReceived = true;
}

void ProtBSCClass::ReadChar(QChar psChar)
{
    try {
        // Every character ends the running time-out. It is armed again below only where more
        // characters must follow, after a lone DLE or inside a record.
        stopReadChar();
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const QChar first = m_buffer.at(0);
            if (first == QChar(Ctl::ENQ)) {
                OnMonDisplay(MonRecSend, m_buffer);
                // A master that is sending leaves the other side's ENQ unanswered and so keeps its
                // own bid. Otherwise the bid is accepted, and a Send that is waiting sees
                // m_exchangeOpen and gives way.
                if (!(m_master && m_sending)) {
                    qint32 zero = 0;
                    sendAck(true, zero);
                    m_exchangeOpen = true;
                    ++m_exchangeSerial;
                    RestartFramingTimer(m_waitingForDataTimer, m_dataMs);
                }
                m_buffer.clear();
            } else if (first == QChar(Ctl::NAK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakReceived = true;
                m_buffer.clear();
            } else if (first == QChar(Ctl::EOT)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_exchangeOpen = false;
                StopFramingTimer(m_waitingForDataTimer);
                m_buffer.clear();
                if (m_releasesPending > 0)
                    releaseDeliveries();
            } else if (first == QChar(Ctl::ACK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                takeAcknowledgement(first);
                m_buffer.clear();
            } else if (first == QChar(Ctl::DLE)) {
                // DLE alone decides nothing, so it stays in the buffer under the read time-out
                // until the next character comes. A second character other than "0" or "1" is
                // shown and dropped without setting a flag.
                if (m_buffer.size() < 2) {
                    restartReadChar(m_readCharMs);
                    return;
                }
                const QChar second = m_buffer.at(1);
                if (second == u'0' || second == u'1')
                    takeAcknowledgement(second);
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                stopReadChar();
            } else if (first == QChar(Ctl::STX)) {
                m_inRecord = true;
            } else {
                DropNoise(m_buffer);
                m_buffer.clear();
            }
            if (!m_inRecord)
                return;
        }
        // The length counts STX, data and ETX but not the check. With m_maxRecLen 100 and m_n 1, a
        // buffer of 101 characters still passes and the 102nd raises the error, even if it would
        // complete the record.
        if (m_buffer.size() - m_n > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            StopFramingTimer(m_waitingForDataTimer);
            receiveReset();
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        // ETX is looked for exactly m_n characters before the end, so the record is complete once
        // its whole check is in. With m_n 2, STX A B ETX and two check characters make 6, and 6 -
        // 1 - 2 = 3 is the index of ETX. The test for at least 1 keeps the index off STX and above
        // zero.
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            // Bytes read while the record is delivered start afresh; a bid
            // accepted meanwhile opens an exchange of its own.
            const QString frame = m_buffer;
            const quint32 exchange = m_exchangeSerial;
            receiveReset();
            ReadRec(frame);
            // A delivered record keeps the exchange open until its EOT.
            if (m_exchangeSerial == exchange && m_releasesPending == 0)
                m_exchangeOpen = false;
        } else {
            restartReadChar(m_readCharMs);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtBSCClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    // The partial record is shown before receiveReset empties the buffer.
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[%1ms.] in Data-$").arg(m_readCharMs));
    receiveReset();
}

void ProtBSCClass::moWaitingForDataTimer_Timer()
{
    BusyScope busy(this);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moWaitingForDataTimer_Timer"),
            QStringLiteral("Timeout waiting for record after ENQ [%1ms.]").arg(m_dataMs));
    // Stopping the timer keeps it from reporting again and also ends the wait for a free line in
    // Send, which treats a running data timer as a busy line.
    StopFramingTimer(m_waitingForDataTimer);
}

void ProtBSCClass::releaseDeliveries()
{
    // Both timers go first, so that neither fires later for an exchange that is already over.
    StopFramingTimer(m_endOfExchangeTimer);
    StopFramingTimer(m_waitingForDataTimer);
    ReleaseHeldDeliveries(*this, kClass, m_releasesPending, m_depth);
}

void ProtBSCClass::moEndOfExchangeTimer_Timer()
{
    BusyScope busy(this);
    // No EOT within the ENQ time-out: the exchange counts as ended.
    m_exchangeOpen = false;
    releaseDeliveries();
}

void ProtBSCClass::ReadRec(const QString &frameRef)
{
    const QString frame = frameRef;
    const QString check = frame.right(m_n);
    // The text keeps its ETX for now because the check covers it. For STX A B ETX and one check
    // character, mid(1, 3) gives A, B, ETX; the ETX is cut off after the comparison.
    QString text = frame.mid(1, frame.size() - 1 - m_n);
    OnMonDisplay(MonRecSend, ReceivedFrameMonValue(frame, text.left(text.size() - 1)));
    try {
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        if (expected != check) {
            qint32 zero = 0;
            // NAK goes out before the error is raised, so the device gets its answer; the catch
            // below then only reports.
            sendLine(Ctl::str(Ctl::NAK), zero);
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        }
        text.chop(1);
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        // The acknowledgement is handed over as a callback. It clears the read state first, so
        // that the device's next characters start a new buffer, and leaves the result of sending
        // in m_deliverWord.
        DeliverHeldOpen(*this, kClass, text, m_depth, m_deliverWord, [this] {
            receiveReset();
            sendAck(false, m_deliverWord);
        });
        // The record is processed once the device has ended its exchange.
        // Its EOT is not waited for here: this call runs inside the
        // transport's receive event, which hands over no more bytes until it
        // returns, so the EOT would only come once the wait had run out. The
        // EOT, read as any character, or the ENQ time-out releases it.
        ++m_releasesPending;
        // Outside an open exchange no EOT is expected, so the record is released at once. Inside
        // one, only the first held record starts the timer; later ones do not extend the wait.
        if (!m_exchangeOpen)
            releaseDeliveries();
        else if (m_releasesPending == 1)
            RestartFramingTimer(m_endOfExchangeTimer, m_enqIntervalMs);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

bool ProtBSCClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        // Nothing to send; the flags of a send under way stay untouched.
        m_ackReceived = m_ackReceived || !m_sendBusy;
        return true;
    }
    const QString shown = ShownRecord(m_col, m_maskDecision, Buffer, psMonBuffer);
    // The waits below let events run, so a second Send can arrive while this one is under way; the
    // guard turns it away before it touches the flags.
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, shown, piResult);
    try {
        // The line is free when no record is due after an accepted bid and none is half read. The
        // time-out handler is passed along only when m_readCharMs is 0.
        WaitForFreeLine(*this, [this] { return FramingTimerRunning(m_waitingForDataTimer) || m_inRecord; }, 25, shown,
                        kOwnSource, m_readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_ackReceived = m_nakReceived = m_exchangeOpen = false;
        m_sending = true;
        m_expectRecordAck = false;

        int i = 0;
        do {
            if (!m_ackReceived) {
                sendLine(Ctl::str(Ctl::ENQ), piResult);
                if (piResult & SendCommFailed)
                    break;
            }
            m_nakReceived = false;
            FramingWait(*this, m_enqTimeOut, [this] { return m_ackReceived || m_nakReceived || m_exchangeOpen; }, 25);
            if (m_exchangeOpen) {
                // The device bid at the same moment and, this being the
                // slave, was let in: its exchange goes first.
                FramingWait(*this, m_dataMs / 1000.0, [this] { return !m_exchangeOpen; }, 25);
                // Closed here even if the wait ran out before the EOT, so that bidding goes on.
                // The count starts again at 0: with m_enqRetries 4, four more rounds follow
                // whatever went before.
                m_exchangeOpen = false;
                i = 0;
            } else {
                ++i;
            }
            if (FramingStopping(*this) || m_ackReceived)
                break;
        } while (m_enqUnlimited || i < m_enqRetries);
        if (!m_ackReceived) {
            if (FramingStopping(*this) && !m_nakReceived)
                RaiseShutDownWhileSending(kOwnSource, shown);
            // m_nakReceived is cleared in each round, so the last round decides the error: NAK
            // gives Prot_ExpNak, silence gives Prot_ExpEnq.
            if (!m_nakReceived)
                throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }

        // The ACK that accepted the bid has to be cleared before the record goes out, or the first
        // wait below would take it for the record's acknowledgement.
        m_ackReceived = m_nakReceived = false;
        m_expectRecordAck = true;
        const QString frame = buildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
        sendLine(frame, piResult, monFrame);
        int j = 0;
        do {
            double wait = m_replyTimeOut;
            if (j > 0) {
                if (m_nakReceived) {
                    m_nakReceived = false;
                    sendLine(frame, piResult, monFrame);
                } else {
                    // Asks the device to repeat its answer.
                    sendLine(Ctl::str(Ctl::ENQ), piResult);
                    wait = m_enqTimeOut;
                    if (m_enqUnlimited)
                        j = 0;
                }
            }
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, wait, [this] { return m_ackReceived || m_nakReceived; }, 25);
            ++j;
            if (FramingStopping(*this) || m_ackReceived)
                break;
        } while (j < 4);

        if (m_ackReceived) {
            sendLine(Ctl::str(Ctl::EOT), piResult);
        } else if (m_nakReceived) {
            m_nakReceived = false;
            sendLine(Ctl::str(Ctl::EOT), piResult);
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        } else if (FramingStopping(*this)) {
            RaiseShutDownWhileSending(kOwnSource, shown);
        } else {
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
        }
        // With m_sending cleared, a master answers the device's ENQ again.
        m_sending = false;
        m_expectRecordAck = false;
        return m_ackReceived;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        // Cleared on every raised error, so that a failed send leaves neither a stale
        // acknowledgement nor a master that ignores bids.
        m_ackReceived = m_sending = m_expectRecordAck = false;
        return false;
    }
}

} // namespace qor
