// The HDX framing: answering the device's bids, checking, delivering and
// acknowledging its records, releasing them with the device's EOT, and the
// send with its bids, repetitions and closing EOT.
#include "layers/ProtHDXClass.h"

#include "core/ValueTests.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <cmath>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtHDXClass");
const QString kOwnSource = QStringLiteral("LLC_HDX/");
const QString kAck0 = Ctl::str(Ctl::DLE) + u'0';
const QString kAck1 = Ctl::str(Ctl::DLE) + u'1';
} // namespace

ProtHDXClass::ProtHDXClass(QObject *parent) : ProtBlockClass(parent)
{
    useDeferredReadChar();
}

ProtHDXClass::~ProtHDXClass() = default;

bool ProtHDXClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    const QString hdx = LayerProtPath(poComm) + QStringLiteral("/LLC_HDX");
    m_readCharTimeOut = basics.readCharMs / 1000.0;
    // The check position and the ENQ count are 16-bit settings: one beyond
    // that width fails Init with the overflow error.
    m_checkPos = FramingWhole16(hdx, QStringLiteral("HDX_CheckSumPos"));
    m_checkIgnored = FramingYes(hdx, QStringLiteral("HDX_IgnoreChecksum"));
    bool isNumber = false;
    const double mode = FramingText(hdx, QStringLiteral("LLC_ACK_Mode")).trimmed().toDouble(&isNumber);
    m_ackMode = isNumber && mode == 1 ? 1 : 0;
    m_answerEnqWithNak = FramingText(hdx, QStringLiteral("HDX_AnswerENQWithNAK"));
    m_startRetriesWithEnq = FramingText(hdx, QStringLiteral("HDX_StartRetriesWithENQ"));
    m_enqTimeOut = FramingWhole(hdx, QStringLiteral("LLC_ENQTimeOut")) / 1000.0;
    // The end-of-exchange timer's interval, worked out here so that one
    // beyond 32 bits fails Init rather than a delivery.
    m_enqIntervalMs = FramingIntervalMs(m_enqTimeOut, QStringLiteral("LLC_ENQTimeOut"));
    const qint16 retries = FramingWhole16(hdx, QStringLiteral("LLC_ENQRetries"));
    m_enqUnlimited = retries <= 0;
    m_enqRetries = qMax<qint16>(0, retries);
    m_endOfExchangeTimer = FramingTimer(poComm, QStringLiteral("ProtWaitForEot"), this, initSource,
                                        [this] { moEndOfExchangeTimer_Timer(); });
    // A record still held from before goes to the owner now.
    if (m_releasesPending > 0)
        releaseDeliveries();
    m_buffer.clear();
    m_inRecord = m_peerHoldsLine = false;
    m_deliverWord = 0;
    m_depth = 0;
    m_replyTimeOut = 3;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtHDXClass-->done"));
    return true;
}

qint16 ProtHDXClass::ReplyTimeOut() const
{
    return 3;
}

void ProtHDXClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtHDXClass::sendCtl(const QString &bytes, qint32 &result)
{
    OnSend(bytes, result, QString());
}

bool ProtHDXClass::acknowledged(bool alternate) const
{
    return m_ackMode == 1 && alternate ? m_ack1Received : m_ack0Received;
}

QString ProtHDXClass::buildFrame(const QString &data, bool monitorOnly)
{
    const QString etx = Ctl::str(Ctl::ETX);
    if (m_checkPos == 1) {
        if (!monitorOnly)
            m_checkField = CalcChecksum(m_checkName, data, qint16(m_n));
        return Ctl::str(Ctl::STX) + data + m_checkField + etx;
    }
    if (!monitorOnly)
        m_checkField = CalcChecksum(m_checkName, data + etx, qint16(m_n));
    return Ctl::str(Ctl::STX) + data + etx + m_checkField;
}

void ProtHDXClass::strayCharacter()
{
    DropNoise(m_buffer, QStringLiteral("received unexpected character"));
}

void ProtHDXClass::ReadChar(QChar psChar)
{
    try {
        stopReadChar();
        m_buffer.append(psChar);
        if (!m_inRecord) {
            bool keep = false;
            bool release = false;
            qint32 zero = 0;
            switch (m_buffer.at(0).unicode()) {
            case Ctl::ENQ:
                OnMonDisplay(MonRecSend, m_buffer);
                if (m_answerEnqWithNak == QLatin1String("1") && m_bidding)
                    sendCtl(Ctl::str(Ctl::NAK), zero);
                else
                    sendCtl(m_ackMode == 1 ? kAck0 : Ctl::str(Ctl::ACK), zero);
                m_peerBid = true;
                ++m_peerBidSerial;
                break;
            case Ctl::EOT:
                OnMonDisplay(MonRecSend, m_buffer);
                m_peerBid = false;
                release = m_releasesPending > 0;
                break;
            case Ctl::NAK:
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakReceived = true;
                break;
            case Ctl::DLE:
                if (m_ackMode != 1) {
                    strayCharacter();
                } else if (m_buffer.size() < 2) {
                    keep = true;
                } else if (m_buffer.startsWith(kAck1)) {
                    OnMonDisplay(MonRecSend, m_buffer);
                    m_ack1Received = true;
                } else if (m_buffer.startsWith(kAck0)) {
                    OnMonDisplay(MonRecSend, m_buffer);
                    m_ack0Received = true;
                } else {
                    OnMonDisplay(MonRecSendRepeat, m_buffer);
                }
                break;
            case Ctl::STX:
                m_inRecord = keep = true;
                break;
            case Ctl::ACK:
                if (m_ackMode == 0) {
                    OnMonDisplay(MonRecSend, m_buffer);
                    m_ack0Received = true;
                } else {
                    strayCharacter();
                }
                break;
            default:
                strayCharacter();
                break;
            }
            if (!keep)
                m_buffer.clear();
            // The device's EOT ends its exchange: the records delivered in
            // it go to the owner, which may answer at once.
            if (release) {
                releaseDeliveries();
                return;
            }
            if (!m_inRecord)
                return;
        }
        restartReadChar(FramingIntervalMs(m_readCharTimeOut, QStringLiteral("RecBuffTimeOut")));
        if (m_buffer.size() - m_n > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            stopReadChar();
            m_buffer.clear();
            m_inRecord = false;
            m_peerBid = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        const bool complete = (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) ||
                              (m_checkPos == 1 && m_buffer.size() >= 2 + m_n && m_buffer.endsWith(QChar(Ctl::ETX)));
        if (complete) {
            stopReadChar();
            // A bid answered while the record is delivered is the peer's next;
            // a delivered record keeps the peer's bid until its EOT.
            const quint32 bid = m_peerBidSerial;
            ReadRec(m_buffer);
            if (m_peerBidSerial == bid && m_releasesPending == 0)
                m_peerBid = false;
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtHDXClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharTimeOut);
}

void ProtHDXClass::releaseDeliveries()
{
    StopFramingTimer(m_endOfExchangeTimer);
    m_peerHoldsLine = false;
    ReleaseHeldDeliveries(*this, kClass, m_releasesPending, m_depth);
}

void ProtHDXClass::moEndOfExchangeTimer_Timer()
{
    BusyScope busy(this);
    // No EOT within the ENQ time-out: the exchange counts as ended, unless
    // the peer has bid anew meanwhile.
    OnMonDisplay(MonRecSendRepeat, QStringLiteral("Error: timeout waiting for EOT"));
    if (m_peerBidSerial == m_heldBidSerial)
        m_peerBid = false;
    releaseDeliveries();
}

void ProtHDXClass::ReadRec(const QString &frameRef)
{
    const QString frame = frameRef;
    m_buffer.clear();
    m_inRecord = false;
    try {
        if (!frame.startsWith(QChar(Ctl::STX))) {
            OnMonDisplay(MonRecSendRepeat, frame);
            throw RaisedError(Prot_Global, QString(), QStringLiteral("Unexpected protocol Error"));
        }
        QString text = frame.mid(1);
        if (m_checkPos == 1)
            text.chop(1);
        const QString check = text.right(m_n);
        text.chop(m_n);
        const QString data = m_checkPos == 1 ? text : text.left(text.size() - 1);
        OnMonDisplay(MonRecSend, ReceivedFrameMonValue(frame, data));
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        if (!m_checkIgnored && expected != check) {
            qint32 zero = 0;
            sendCtl(Ctl::str(Ctl::NAK), zero);
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        }
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        m_peerHoldsLine = true;
        DeliverHeldOpen(*this, kClass, data, m_depth, m_deliverWord,
                        [this] { sendCtl(m_ackMode == 1 ? kAck1 : Ctl::str(Ctl::ACK), m_deliverWord); });
        // The peer gives the line back with EOT, and only then is the record
        // processed. The EOT is not waited for here: this call runs inside
        // the transport's receive event, which hands over no more bytes
        // until it returns, so the EOT would only come once the wait had run
        // out. The EOT, read as any character, or the ENQ time-out releases
        // the record.
        ++m_releasesPending;
        if (!m_peerBid) {
            releaseDeliveries();
        } else {
            m_heldBidSerial = m_peerBidSerial;
            if (m_releasesPending == 1) {
                m_eotDeadline = GetClock() + m_enqTimeOut;
                RestartFramingTimer(m_endOfExchangeTimer, m_enqIntervalMs);
            }
        }
    } catch (const RaisedError &e) {
        m_peerHoldsLine = false;
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

bool ProtHDXClass::bid(qint32 &piResult)
{
    m_bidding = true;
    int enqCount = 0;
    do {
        sendCtl(Ctl::str(Ctl::ENQ), piResult);
        if (piResult & SendCommFailed)
            break;
        m_nakReceived = m_peerBid = false;
        FramingWait(*this, m_replyTimeOut, [this] { return acknowledged(false) || m_nakReceived || m_peerBid; }, 25);
        ++enqCount;
        if (FramingStopping(*this) || acknowledged(false))
            break;
    } while (m_enqUnlimited || enqCount < m_enqRetries);
    return acknowledged(false);
}

bool ProtHDXClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        // The peer holds the line until its EOT; a send entered from the
        // events of the delivery's own EOT wait must not outwait that wait.
        WaitForFreeLine(
            *this,
            [this] { return m_inRecord || (m_peerHoldsLine && m_peerBid && !CheckTimeOutMax(m_eotDeadline, 3600)); },
            25, Buffer, kOwnSource,
            m_readCharTimeOut > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        const QString frame = buildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
        int sendCount = 0;
        for (;;) {
            m_bidding = m_ack0Received = m_ack1Received = m_nakReceived = m_peerBid = false;
            if (sendCount == 0 || m_startRetriesWithEnq == QLatin1String("1")) {
                // Only a granted bid lets the record out; every other end of
                // the bid fails the send.
                if (!bid(piResult)) {
                    if (FramingStopping(*this) && !m_nakReceived)
                        RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
                    if (m_peerBid)
                        throw RaisedError(Prot_ExpNak, kOwnSource,
                                          QStringLiteral("ENQ retries expired (received ENQ)"));
                    if (!m_nakReceived)
                        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired (no ACK/NAK)"));
                    m_nakReceived = false;
                    throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("ENQ retries expired (received NAK)"));
                }
            }
            m_ack0Received = m_ack1Received = m_nakReceived = m_bidding = false;
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            FramingWait(*this, m_replyTimeOut, [this] { return acknowledged(true) || m_nakReceived; }, 25);
            ++sendCount;
            if (acknowledged(true)) {
                sendCtl(Ctl::str(Ctl::EOT), piResult);
                return true;
            }
            if (sendCount > 3)
                break;
        }
        if (m_nakReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        if (FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        sendCtl(Ctl::str(Ctl::EOT), piResult);
        m_bidding = false;
        return false;
    }
}

} // namespace qor
