// The BMP block framing: receiving, checking, delivering and acknowledging
// records, and the send with its ENQ bid, repetitions and collision handling.
#include "layers/ProtBMPClass.h"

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
const QString kClass = QStringLiteral("ProtBMPClass");
const QString kOwnSource = QStringLiteral("LLC_BMP/");

// Start and end sequences by selector.
void SequencesOf(qint64 startSelector, qint64 endSelector, QString &start, QString &end)
{
    using namespace Ctl;
    switch (startSelector) {
    case 1: start = str(SOH); break;
    case 2: start = str(SOH) + str(SOH) + QStringLiteral("0001") + str(STX); break;
    case 3: start = str(DLE) + str(SOH); break;
    default: start = str(STX); break;
    }
    switch (endSelector) {
    case 1: end = str(DLE) + str(ETX); break;
    case 2: end = str(ETB); break;
    case 3: end = str(EOT); break;
    default: end = str(ETX); break;
    }
}

int DelayStep(double seconds)
{
    // A delay of any length sleeps in steps of at most 25 ms.
    return RoundToIntegerWithin<int>(seconds * 1000.0 / 10.0, 1, 25).value_or(1);
}

// A pause that lets events run, the way the acknowledgement delays wait.
void DelayWait(const LayerObject &layer, double seconds, int stepMs)
{
    if (seconds > 0)
        FramingWait(layer, seconds, [] { return false; }, stepMs);
}
} // namespace

ProtBMPClass::ProtBMPClass(QObject *parent) : ProtBlockClass(parent)
{
    useDeferredReadChar();
}

ProtBMPClass::~ProtBMPClass() = default;

bool ProtBMPClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_bmpPath = LayerProtPath(poComm) + QStringLiteral("/LLC_BMP");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("ProtReadChar"), initSource);
    const QString &b = m_bmpPath;
    m_readCharTimeOut = basics.readCharMs / 1000.0;
    // The counts, modes and the check position are held at 16 or 32 bits: a
    // setting beyond its width fails Init with the overflow error.
    m_minCheckLen = FramingWhole32(b, QStringLiteral("BMP_MinimumLengthForChecksum"));
    m_endCovered = FramingText(b, QStringLiteral("BMP_UseETXforChecksum")) != QLatin1String("N");
    m_startCovered = FramingYes(b, QStringLiteral("BMP_UseSTXforChecksum"));
    m_checkPos = FramingWhole16(b, QStringLiteral("BMP_CheckSumPos"));
    m_checkIgnored = FramingYes(b, QStringLiteral("BMP_IgnoreChecksum"));
    m_enqIgnoredWhileBidding = FramingYes(b, QStringLiteral("BMP_IgnoreENQWhileSending"));
    m_enqFirst = FramingText(b, QStringLiteral("BMP_SendENQ"));
    m_leadingNul = FramingWhole16(b, QStringLiteral("BMP_SendLeadingZero"));
    m_trailingNul = FramingWhole16(b, QStringLiteral("BMP_SendTrailingZero"));
    m_answerEnqWithNak = FramingText(b, QStringLiteral("BMP_AnswerENQWithNAK"));
    m_retriesWithEnq = FramingText(b, QStringLiteral("BMP_StartRetriesWithENQ"));
    m_nakIgnored = FramingYes(b, QStringLiteral("BMP_IgnoreNAKs"));
    m_enqTimeOut = FramingWhole(b, QStringLiteral("LLC_ENQTimeOut")) / 1000.0;
    m_ackTimeOut = FramingWhole(b, QStringLiteral("LLC_ACKTimeOut")) / 1000.0;
    m_dataTimeOut = FramingWhole(b, QStringLiteral("LLC_DataTimeOut")) / 1000.0;
    const qint16 retries = FramingWhole16(b, QStringLiteral("LLC_ENQRetries"));
    m_enqUnlimited = retries <= 0;
    m_enqRetries = retries == 0 ? 4 : SettingAbs16(retries, QStringLiteral("LLC_ENQRetries"));
    const QString dle = FramingText(b, QStringLiteral("BMP_AddDLEtoCtrlChars"));
    m_dleMode = dle == QLatin1String("Y") ? 1 : dle == QLatin1String("T") ? 2 : 0;
    m_framedAck = FramingYes(b, QStringLiteral("BMP_SupportEmbeddedACK"));
    m_inRecordAck = FramingWhole16(b, QStringLiteral("BMP_SupportACKsInRecord"));
    m_ackDelay = FramingDecimal(b, QStringLiteral("BMP_ACKAnswerDelay")) / 1000.0;
    m_postAckDelay = FramingDecimal(b, QStringLiteral("BMP_PostACKDelay")) / 1000.0;
    m_ackStep = DelayStep(m_ackDelay);
    m_postAckStep = DelayStep(m_postAckDelay);
    // A selector is only compared with the values of its table: any other,
    // however wide, is the default sequence.
    m_startSelector = FramingWhole(b, QStringLiteral("BMP_STXSelector"));
    SequencesOf(m_startSelector, FramingWhole(b, QStringLiteral("BMP_ETXSelector")), m_start, m_end);

    readRoadSettings();

    m_buffer.clear();
    m_inRecord = false;
    m_blockedByEnqTimer = FramingTimer(poComm, QStringLiteral("ProtBlockedByENQ"), this, initSource,
                                       [this] { moBlockedByENQTimer_Timer(); });
    m_dataIntervalMs = FramingIntervalMs(m_dataTimeOut, QStringLiteral("LLC_DataTimeOut"));
    m_blockedByEnqTimer->setInterval(m_dataIntervalMs);
    m_deliverWord = 0;
    m_depth = 0;
    m_restartWait = false;
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtBMPClass-->done"));
    return true;
}

void ProtBMPClass::readRoadSettings()
{
    m_roadRevision = LayerSettings::revision();
    // A missing or unreadable count fails the send that needs it, not Init.
    m_sendRetriesError.reset();
    try {
        m_sendRetries = FramingWhole(m_bmpPath, QStringLiteral("LLC_SendRetries"));
    } catch (const RaisedError &e) {
        m_sendRetries = 0;
        m_sendRetriesError = e;
    }
    // Only a setting of "Y" drops frames; without the key the frame is taken.
    m_recsIgnoredWhileWaiting =
        LayerSettings::read(m_bmpPath, QStringLiteral("BMP_IgnoreRecsWhileWaitForACK"), true) == QLatin1String("Y");
}

void ProtBMPClass::refreshRoadSettings()
{
    if (LayerSettings::revision() != m_roadRevision)
        readRoadSettings();
}

qint64 ProtBMPClass::sendRetries()
{
    refreshRoadSettings();
    if (m_sendRetriesError)
        throw *m_sendRetriesError;
    return m_sendRetries;
}

qint16 ProtBMPClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackTimeOut, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtBMPClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtBMPClass::sendCtl(char16_t c, qint32 &result)
{
    OnSend(Ctl::str(c), result, QString());
}

void ProtBMPClass::sendAck(qint32 &result)
{
    DelayWait(*this, m_ackDelay, m_ackStep);
    qint32 zero = 0;
    if (m_leadingNul == 1)
        sendCtl(Ctl::NUL, zero);
    sendCtl(Ctl::ACK, result);
    zero = 0;
    if (m_trailingNul == 1)
        sendCtl(Ctl::NUL, zero);
}

void ProtBMPClass::sendNak(qint32 &result)
{
    qint32 zero = 0;
    if (m_leadingNul == 1)
        sendCtl(Ctl::NUL, zero);
    sendCtl(Ctl::NAK, result);
    zero = 0;
    if (m_trailingNul == 1)
        sendCtl(Ctl::NUL, zero);
}

void ProtBMPClass::receiveReset()
{
    stopReadChar();
    m_buffer.clear();
    m_inRecord = false;
    m_enqReceived = false;
    StopFramingTimer(m_blockedByEnqTimer);
    m_restartWait = false;
}

QString ProtBMPClass::buildFrame(const QString &data, bool monitorOnly)
{
    QString d;
    if (m_dleMode == 0) {
        d = data;
    } else {
        for (QChar c : data) {
            if ((m_dleMode == 1 && c.unicode() < 0x20) || (m_dleMode == 2 && c.unicode() == Ctl::DLE))
                d.append(QChar(Ctl::DLE));
            d.append(c);
        }
    }
    QString text = m_startCovered ? m_start + d : d;
    if (m_checkPos == 1) {
        if (!monitorOnly)
            m_checkField = d.size() < m_minCheckLen ? QString() : CalcChecksum(m_checkName, text, qint16(m_n));
        if (!m_startCovered)
            text.prepend(m_start);
        return text + m_checkField + m_end;
    }
    if (m_endCovered) {
        text.append(m_end);
        if (!monitorOnly)
            m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    } else {
        if (!monitorOnly)
            m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
        text.append(m_end);
    }
    if (!m_startCovered)
        text.prepend(m_start);
    return text + m_checkField;
}

bool ProtBMPClass::endsFrame() const
{
    if (m_checkPos == 1)
        return m_buffer.size() >= m_start.size() + m_end.size() && m_buffer.endsWith(m_end);
    const qsizetype at = m_buffer.size() - m_n - m_end.size();
    if (at < m_start.size() || QStringView(m_buffer).mid(at, m_end.size()) != m_end)
        return false;
    if (m_dleMode == 0)
        return true;
    int dles = 0;
    for (qsizetype i = at - 1; i >= m_start.size() && m_buffer.at(i) == QChar(Ctl::DLE); --i)
        ++dles;
    return dles % 2 == 0;
}

void ProtBMPClass::ReadChar(QChar psChar)
{
    try {
        stopReadChar();
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const QChar first = m_buffer.at(0);
            qint32 zero = 0;
            if (first == QChar(Ctl::ENQ)) {
                OnMonDisplay(MonRecSend, m_buffer);
                if (m_enqIgnoredWhileBidding && m_bidding) {
                    m_buffer.clear();
                    return;
                }
                if (m_answerEnqWithNak == QLatin1String("1") && m_enqFirst == QLatin1String("1") && m_bidding) {
                    if (!m_enqReceived) {
                        sendNak(zero);
                    } else {
                        sendAck(zero);
                        m_restartWait = true;
                    }
                } else {
                    sendAck(zero);
                }
                m_enqReceived = true;
                RestartFramingTimer(m_blockedByEnqTimer, m_dataIntervalMs);
                m_buffer.clear();
                return;
            }
            if (first == QChar(Ctl::NAK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                if (!m_nakIgnored)
                    m_nakReceived = true;
                m_buffer.clear();
                return;
            }
            if (first == QChar(Ctl::ACK)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackReceived = true;
                m_buffer.clear();
                DelayWait(*this, m_postAckDelay, m_postAckStep);
                return;
            }
            if (first == m_start.at(0)) {
                if (m_buffer.size() < m_start.size()) {
                    restartReadChar(FramingIntervalMs(m_readCharTimeOut, QStringLiteral("RecBuffTimeOut")));
                    return;
                }
                if (m_buffer != m_start && m_startSelector != 2) {
                    DropNoise(m_buffer);
                    m_buffer.clear();
                    return;
                }
                m_inRecord = true;
            } else {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
        }
        if (m_buffer.size() > m_maxRecLen) {
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            receiveReset();
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        if (m_framedAck) {
            for (char16_t answer : {Ctl::ACK, Ctl::NAK}) {
                if (m_buffer.startsWith(m_start + Ctl::str(answer) + m_end)) {
                    OnMonDisplay(MonRecSend, m_buffer);
                    receiveReset();
                    (answer == Ctl::ACK ? m_ackReceived : m_nakReceived) = true;
                    return;
                }
            }
        }
        restartReadChar(FramingIntervalMs(m_readCharTimeOut, QStringLiteral("RecBuffTimeOut")));
        if (endsFrame())
            ReadRec(m_buffer);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtBMPClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharTimeOut);
}

void ProtBMPClass::moBlockedByENQTimer_Timer()
{
    m_enqReceived = false;
    StopFramingTimer(m_blockedByEnqTimer);
}

QString ProtBMPClass::removeDle(const QString &text) const
{
    if (m_dleMode == 0)
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QChar(Ctl::DLE)) {
            out.append(c);
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar(u' ');
        if ((m_dleMode == 1 && next.unicode() < 0x20) || (m_dleMode == 2 && next == QChar(Ctl::DLE))) {
            out.append(next);
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

void ProtBMPClass::ReadRec(const QString &frameRef)
{
    // The frame may be the receive buffer itself, which the reset clears.
    const QString psFrame = frameRef;
    receiveReset();
    if (m_awaitingAck) {
        refreshRoadSettings();
        if (m_recsIgnoredWhileWaiting) {
            OnMonDisplay(MonRecSendRepeat, psFrame);
            OnMonDisplay(MonMessLvl3, QStringLiteral("Record ignored while waiting for ACK"));
            return;
        }
    }
    const QString received = psFrame;
    QString frame = psFrame;
    if (m_inRecordAck == 1 && m_dleMode == 2) {
        const qsizetype tail = m_end.size() + (m_checkPos == 0 ? m_n : 0);
        qsizetype i = m_start.size();
        while (i < frame.size() - tail) {
            if (frame.at(i) == QChar(Ctl::DLE) && i + 1 < frame.size()) {
                const QChar next = frame.at(i + 1);
                if (next == QChar(Ctl::DLE)) {
                    i += 2;
                    continue;
                }
                if (next == QChar(Ctl::ACK) || next == QChar(Ctl::NAK)) {
                    (next == QChar(Ctl::ACK) ? m_ackReceived : m_nakReceived) = true;
                    frame.remove(i, 2);
                    continue;
                }
            }
            ++i;
        }
    }
    qsizetype c = m_n;
    if (m_checkPos != 0 && m_minCheckLen > 0 && frame.size() < m_start.size() + m_end.size() + m_minCheckLen)
        c = 0;
    QString checked = frame;
    QString check;
    if (m_checkPos == 1) {
        if (!m_startCovered)
            checked.remove(0, m_start.size());
        checked.chop(m_end.size());
        check = checked.right(c);
        checked.chop(c);
    } else {
        check = checked.right(c);
        if (!m_startCovered)
            checked.remove(0, m_start.size());
        checked.chop(c);
        if (!m_endCovered)
            checked.chop(m_end.size());
    }
    m_checkField = check;
    OnMonDisplay(MonRecSend, ReceivedFrameMonValue(received,
                                  frame.mid(m_start.size(), frame.size() - m_start.size() - m_end.size() - c)));
    try {
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        if (c > 0 && !m_checkIgnored) {
            const QString expected = CalcChecksum(m_checkName, checked, qint16(m_n));
            if (expected != check) {
                qint32 zero = 0;
                sendNak(zero);
                throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
            }
        }
        if (m_startCovered)
            checked.remove(0, m_start.size());
        if (m_checkPos != 1 && m_endCovered)
            checked.chop(m_end.size());
        DeliverHeld(*this, kClass, removeDle(checked), m_depth, m_deliverWord, [this] { sendAck(m_deliverWord); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

void ProtBMPClass::answerWait(double seconds, bool stopOnAck, bool stopOnNak, bool stopOnEnq, bool waitWhileEnq)
{
    FramingWait(*this, 
        seconds,
        [&] {
            return (stopOnAck && m_ackReceived) || (stopOnNak && m_nakReceived) || (stopOnEnq && m_enqReceived) ||
                   (waitWhileEnq && !m_enqReceived);
        },
        25, &m_restartWait);
}

void ProtBMPClass::enqWait()
{
    answerWait(m_enqTimeOut, true, true, !m_enqIgnoredWhileBidding, false);
}

void ProtBMPClass::collisionWait()
{
    answerWait(m_dataTimeOut, false, false, false, true);
}

void ProtBMPClass::bid(qint32 &piResult)
{
    if (m_leadingNul == 1)
        sendCtl(Ctl::NUL, piResult);
    sendCtl(Ctl::ENQ, piResult);
}

void ProtBMPClass::raiseBidFailure(const QString &record)
{
    if (m_ackReceived)
        return;
    if (FramingStopping(*this))
        RaiseShutDownWhileSending(kOwnSource, record);
    if (!m_nakReceived)
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
    m_nakReceived = false;
    throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
}

bool ProtBMPClass::collided() const
{
    return m_enqReceived && !m_enqIgnoredWhileBidding;
}

void ProtBMPClass::firstBid(qint32 &piResult)
{
    bid(piResult);
    m_bidding = true;
    int k = 0;
    do {
        if (!m_ackReceived && k > 0)
            bid(piResult);
        m_nakReceived = false;
        if (piResult & SendCommFailed)
            break;
        enqWait();
        ++k;
        if (collided()) {
            // The device bid at the same moment: let its record in first,
            // then bid again with the count started afresh.
            collisionWait();
            bid(piResult);
            m_enqReceived = false;
            k = 0;
        }
        if (FramingStopping(*this) || m_ackReceived)
            break;
    } while (m_enqUnlimited || k < m_enqRetries);
}

void ProtBMPClass::renewedBid(qint32 &piResult)
{
    m_bidding = true;
    if (collided()) {
        collisionWait();
        m_enqReceived = false;
    }
    int j = 0;
    do {
        bid(piResult);
        m_nakReceived = false;
        if (piResult & SendCommFailed)
            break;
        enqWait();
        if (collided()) {
            collisionWait();
            m_enqReceived = false;
        }
        ++j;
        if (m_ackReceived)
            break;
    } while (m_enqUnlimited || j < m_enqRetries);
}

bool ProtBMPClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty()) {
        // Nothing to send; the flags of a send under way stay untouched.
        m_ackReceived = m_ackReceived || !m_sendBusy;
        return true;
    }
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused()) {
        // The send under way shares the handshake flags: this record waits
        // for its turn instead of being turned away.
        const QString shown = ShownRecord(m_col, m_maskDecision, Buffer, psMonBuffer);
        if (isReleased()) {
            // Nothing more goes once released: the caller learns it now.
            piResult |= SendOtherError;
            reportNotSent(shown);
            return false;
        }
        if (m_queued.size() >= MaxQueued)
            return guard.refuse(*this, kClass, shown, piResult);
        m_queued.append({Buffer, psMonBuffer, shown});
        OnMonDisplay(MonMessLvl3, QStringLiteral("Record queued until the previous one is acknowledged (%1 waiting)")
                                      .arg(m_queued.size()));
        return true;
    }
    const bool sent = sendRecord(Buffer, piResult, psMonBuffer);
    // The records queued meanwhile go in their order, each with its own
    // handshake; a failure is reported as any send's.
    while (!m_queued.isEmpty() && !isReleased()) {
        const QueuedRecord next = m_queued.takeFirst();
        qint32 result = 0;
        m_queuedUnderWay = next.shown;
        sendRecord(next.record, result, next.mon);
        m_queuedUnderWay.reset();
    }
    return sent;
}

void ProtBMPClass::reportNotSent(const QString &shown)
{
    OnError(Prot_Global, kClass + QStringLiteral("/Send/") + kOwnSource,
            QuotedRecord(QStringLiteral("Framing released, record not sent: "), shown));
}

void ProtBMPClass::reportAtRelease()
{
    // A queued record's Send answered True when it was queued, so its caller
    // counts it as sent. A released framing sends nothing more: each record
    // that its ACK has not reached yet is reported now, while the owner still
    // listens, instead of going unsent without a word.
    QStringList notSent;
    if (m_queuedUnderWay && !(m_awaitingAck && m_ackReceived))
        notSent.append(*m_queuedUnderWay);
    for (const QueuedRecord &queued : std::as_const(m_queued))
        notSent.append(queued.shown);
    m_queued.clear();
    for (const QString &shown : std::as_const(notSent))
        reportNotSent(shown);
}

bool ProtBMPClass::sendRecord(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    const QString shown = ShownRecord(m_col, m_maskDecision, Buffer, psMonBuffer);
    try {
        WaitForFreeLine(
            *this, [this] {
                return (m_answerEnqWithNak == QLatin1String("1") && m_enqFirst == QLatin1String("1") &&
                        m_enqReceived) ||
                       m_inRecord;
            },
            25, shown, kOwnSource,
            m_readCharTimeOut > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        m_bidding = m_awaitingAck = m_ackReceived = m_nakReceived = m_enqReceived = false;
        StopFramingTimer(m_blockedByEnqTimer);

        if (m_enqFirst == QLatin1String("1")) {
            firstBid(piResult);
            raiseBidFailure(shown);
            m_ackReceived = m_nakReceived = m_bidding = false;
        }

        const qint64 retries = sendRetries();
        const QString frame = buildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
        int t = 0;
        do {
            m_nakReceived = false;
            m_awaitingAck = true;
            if (m_leadingNul == 1)
                sendCtl(Ctl::NUL, piResult);
            OnSend(frame, piResult, monFrame);
            if (piResult & SendCommFailed)
                break;
            answerWait(m_ackTimeOut, true, true, false, false);
            ++t;
            m_awaitingAck = false;
            if (m_retriesWithEnq == QLatin1String("1") && !m_ackReceived && t <= 3) {
                renewedBid(piResult);
                raiseBidFailure(shown);
                m_ackReceived = m_nakReceived = m_bidding = false;
            }
        } while (!FramingStopping(*this) && !m_ackReceived && t <= retries);
        m_awaitingAck = false;

        if (!m_ackReceived && m_nakReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        if (!m_ackReceived && FramingStopping(*this))
            RaiseShutDownWhileSending(kOwnSource, shown);
        if (!m_ackReceived)
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        m_bidding = m_awaitingAck = m_ackReceived = false;
        return false;
    }
}

} // namespace qor
