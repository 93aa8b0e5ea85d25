// The Remanco Vision framing: the line bid, the block with its length
// field and check, the acknowledgements both ways.
#include "drivers/pos/ProtRemancoVisionClass.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/TimerControl.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

#include <cmath>

namespace qor {

namespace {
// Carries records in blocks of STX, a four-character length field, the record, ETB and one check
// character. Sending is a dialogue: Send bids for the line, awaits an acknowledgement, then sends
// the block and awaits another. ReadChar reports to those waits through shared flags: m_ackSeen
// and m_nakSeen for the device's answers, m_peerBid and m_peerBids for a bid of its own. Incoming
// blocks go from ReadChar to ReadRec, which checks them and passes them on with their
// acknowledgement. Init has to run first to set timings, retry counts and the acknowledgement
// toggle.
const QString kClass = QStringLiteral("ProtRemancoVisionClass");
const QString kOwnSource = QStringLiteral("LLC_RC2/");
const QString kCheck = QStringLiteral("CKS_XOR");
constexpr char16_t Ack1 = 0x07;
const QString kBid = Ctl::str(Ctl::EOT) + Ctl::str(Ctl::ENQ);
} // namespace

ProtRemancoVisionClass::ProtRemancoVisionClass(QObject *parent) : ProtBlockClass(parent) {}

ProtRemancoVisionClass::~ProtRemancoVisionClass() = default;

bool ProtRemancoVisionClass::Init(ObjPropertyCol &poComm)
{
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), kClass + QStringLiteral("/Init/"));
    const QString rc2 = LayerProtPath(poComm) + QStringLiteral("/LLC_RC2");
    m_readCharSeconds = basics.readCharMs / 1000.0;
    m_peerBlockSeconds = FramingWhole(rc2, QStringLiteral("LLC_EOTENQTimeOut")) / 1000.0;
    m_alternating = FramingText(rc2, QStringLiteral("LLC_AlternatingACK")) == QLatin1String("Y");
    m_toggle = m_alternating ? 1 : 0;
    // A setting of -5 gives 5 tries and keeps m_endless, 3 gives 3 tries and clears it, 0 keeps
    // both defaults. Endless means that Send bids afresh after that many tries instead of raising.
    m_retries = 4;
    m_endless = true;
    const qint64 retries = FramingWhole(rc2, QStringLiteral("LLC_ENQRetries"));
    if (retries < 0) {
        // Compared before negating: the smallest count has no negation.
        m_retries = retries < -32767 ? 32767 : int(-retries);
    } else if (retries > 0) {
        m_retries = int(qMin<qint64>(retries, 32767));
        m_endless = false;
    }
    m_buffer.clear();
    m_inRecord = false;
    m_lastCheck.clear();
    m_replySeconds = 3;
    m_deliverWord = 0;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtRemancoVisionClass-->done"));
    return true;
}

// Writes the length as four hexadecimal digits, the high one first, each in the low half of a
// character from 0x70 to 0x7F. A record of 300 characters, 0x012C, gives 0x70 0x71 0x72 0x7C. No
// such character equals ETB, so the field cannot end a block early in ReadChar.
QString ProtRemancoVisionClass::LengthField(const QString &record)
{
    if (record.size() > 32767)
        throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record too long to be framed"));
    const int n = int(record.size());
    QString field;
    for (int shift : {12, 8, 4, 0})
        field += QChar(char16_t(0x70 | ((n >> shift) & 0xF)));
    return field;
}

// The check covers length field, record and ETB but not STX. The real block has to be made first:
// it leaves its check in m_lastCheck, which the monitor copy then reuses.
QString ProtRemancoVisionClass::makeBlock(const QString &record, bool monitorCopy)
{
    const QString body = LengthField(record) + record + Ctl::str(Ctl::ETB);
    // A monitor copy of a masked record shows the check of the real one.
    if (!monitorCopy)
        m_lastCheck = CalcChecksum(kCheck, body, GetChecksumLen(kCheck));
    return Ctl::str(Ctl::STX) + body + m_lastCheck;
}

void ProtRemancoVisionClass::sendCtl(const QString &chars, qint32 &result)
{
    OnSend(chars, result, QString());
}

// With alternation on, a bid is answered with ACK and sets the toggle to 0; the first block after
// it gets Ack1, the next one ACK again. Keep leaves the toggle alone, so a repeated answer is the
// same character as before.
void ProtRemancoVisionClass::sendAck(AckMode mode, qint32 &result)
{
    if (!m_alternating || mode == AckMode::Restart)
        m_toggle = 0;
    else if (mode == AckMode::Next)
        m_toggle ^= 1;
    sendCtl(m_toggle == 1 ? Ctl::str(Ack1) : Ctl::str(Ctl::ACK), result);
}

void ProtRemancoVisionClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtRemancoVisionClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            qint32 zero = 0;
            // Outside a block the buffer holds one character, or two when an EOT was kept waiting;
            // an EOT followed by something other than ENQ is dropped as noise together with it.
            const QChar first = m_buffer.at(0);
            if (first == QChar(Ctl::ENQ)) {
                OnMonDisplay(MonRecSend, m_buffer);
                // The other side missed the last answer: it is repeated.
                sendAck(AckMode::Keep, zero);
            } else if (first == QChar(Ctl::NAK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakSeen = true;
            } else if (m_buffer == kBid) {
                OnMonDisplay(MonRecSend, m_buffer);
                sendAck(AckMode::Restart, zero);
                m_peerBid = true;
                // The flag falls again once the block has come, while the count stays changed, so
                // a wait can still tell that a bid came in between.
                ++m_peerBids;
            } else if (first == QChar(Ctl::ETX)) {
                OnMonDisplay(MonRecSend, m_buffer);
                sendAck(AckMode::Restart, zero);
            } else if (first == QChar(Ctl::ACK) || first == QChar(Ack1)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackSeen = true;
            } else if (first == QChar(Ctl::STX)) {
                m_inRecord = true;
            } else if (m_buffer == Ctl::str(Ctl::EOT)) {
                // A bid's EOT waits for its ENQ.
                return;
            } else {
                DropNoise(m_buffer);
            }
            if (!m_inRecord) {
                m_buffer.clear();
                return;
            }
        }
        if (m_buffer.size() - m_lastCheck.size() > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        // The character after ETB is the check, so the block is whole when ETB stands second to
        // last. A check that happens to equal ETB is still taken as the check.
        if (m_buffer.size() >= 2 && m_buffer.at(m_buffer.size() - 2) == QChar(Ctl::ETB)) {
            const QString block = m_buffer;
            m_buffer.clear();
            m_inRecord = false;
            ReadRec(block);
            // Ends the other side's turn, which lets a waiting Send go on. ReadRec catches its own
            // RaisedErrors, so this line is reached after a wrong check too.
            m_peerBid = false;
            return;
        }
        RestartFramingTimer(m_readCharTimer, int(std::lround(m_readCharSeconds * 1000)));
    } catch (const RaisedError &e) {
        m_buffer.clear();
        m_inRecord = false;
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtRemancoVisionClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharSeconds);
}

void ProtRemancoVisionClass::ReadRec(const QString &block)
{
    try {
        if (!block.startsWith(QChar(Ctl::STX))) {
            OnMonDisplay(MonRecSendRepeat, block);
            throw RaisedError(Prot_Global, QString(), QStringLiteral("Unexpected protocol Error"));
        }
        const QString check = block.right(1);
        m_lastCheck = check;
        // For the record "AB" the block has 9 characters: STX, four of length, two of text, ETB
        // and the check. The body is then 7 characters, the span makeBlock computes its check
        // over, and the record is the 2 from position 4.
        const QString body = block.mid(1, block.size() - 2);
        const QString record = body.mid(4, body.size() - 5);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, block, record));
        const QString expected = CalcChecksum(kCheck, body, GetChecksumLen(kCheck));
        if (expected != check) {
            qint32 zero = 0;
            sendCtl(Ctl::str(Ctl::NAK), zero);
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        }
        // The length field is skipped unread: the block ends at its ETB.
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [this] { sendAck(AckMode::Next, m_deliverWord); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

// Tells nothing about how the wait ended: callers read the flags themselves. The count must be
// taken before the wait, or a bid whose block also came in during it would go unnoticed.
void ProtRemancoVisionClass::awaitAnswer(quint32 peerBidsBefore)
{
    // A block of the other side that came in meanwhile ends the wait too:
    // the bid it crossed is made again.
    FramingWait(
        *this, m_replySeconds,
        [this, peerBidsBefore] { return m_ackSeen || m_nakSeen || (m_peerBids != peerBidsBefore && !m_peerBid); }, 25);
}

// Does not return normally. The stop is tested first, so a framing that is shutting down is not
// reported as a device that refused or kept silent.
void ProtRemancoVisionClass::raiseUnacknowledged(const QString &record)
{
    if (FramingStopping(*this))
        RaiseShutDownWhileSending(kOwnSource, record);
    if (m_nakSeen) {
        m_nakSeen = false;
        throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
    }
    throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
}

bool ProtRemancoVisionClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // Framed before the line is touched, so a record above 32767 characters raises while
        // nothing has been sent.
        const QString block = makeBlock(Buffer, false);
        const QString monBlock = HasValue(Variant(psMonBuffer)) ? makeBlock(psMonBuffer, true) : block;
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource);

        // The bid for the line.
        m_ackSeen = m_nakSeen = m_peerBid = false;
        sendCtl(kBid, piResult);
        int tries = 0;
        do {
            // On the first pass and after a fresh bid tries is 0 and the bid is already out; later
            // passes ask with ENQ alone.
            if (!m_ackSeen && tries > 0)
                sendCtl(Ctl::str(Ctl::ENQ), piResult);
            if (piResult & SendCommFailed)
                break;
            m_nakSeen = false;
            const quint32 peerBids = m_peerBids;
            awaitAnswer(peerBids);
            if (FramingStopping(*this) && !m_ackSeen && tries > 0)
                RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(Buffer, psMonBuffer));
            ++tries;
            if (FramingStopping(*this))
                break;
            if (!m_ackSeen && (m_peerBid || m_peerBids != peerBids)) {
                // Both bid at once: the other side's block comes first.
                FramingWait(
                    *this, m_peerBlockSeconds, [this] { return !m_peerBid; }, 25);
                m_ackSeen = false;
                sendCtl(kBid, piResult);
                if (piResult & SendCommFailed)
                    break;
                m_peerBid = false;
                tries = 0;
            } else if (m_endless && !m_ackSeen && (tries >= m_retries || m_nakSeen)) {
                // With 4 tries this comes after one bid and three ENQs without an answer, or at
                // once after a NAK. In endless mode the loop is left by an ACK, a failed
                // transmission or a stop, not by the count.
                tries = 0;
                sendCtl(kBid, piResult);
                if (piResult & SendCommFailed)
                    break;
            }
        } while (!FramingStopping(*this) && !m_ackSeen && tries < m_retries);
        if (!m_ackSeen)
            raiseUnacknowledged(ShownSendRecord(Buffer, psMonBuffer));

        // The block, repeated after a NAK, asked for again after silence.
        m_ackSeen = m_nakSeen = false;
        OnSend(block, piResult, monBlock);
        int count = 0;
        // The block goes out once and is followed up at most three times: with the whole block
        // after a NAK, with a lone ENQ after silence, in case only the answer was lost. The fourth
        // wait without an acknowledgement leads to the raise.
        do {
            if (count > 0 && !m_ackSeen) {
                if (m_nakSeen) {
                    m_nakSeen = false;
                    OnSend(block, piResult, monBlock);
                } else {
                    sendCtl(Ctl::str(Ctl::ENQ), piResult);
                }
            }
            if (piResult & SendCommFailed)
                break;
            m_nakSeen = false;
            awaitAnswer(m_peerBids);
            ++count;
        } while (!FramingStopping(*this) && !m_ackSeen && count != 4);
        if (!m_ackSeen)
            raiseUnacknowledged(ShownSendRecord(Buffer, psMonBuffer));
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
