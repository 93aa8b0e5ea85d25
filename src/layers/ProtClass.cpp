// The default character framing.
#include "layers/ProtClass.h"

#include "core/Checksum.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "xml/XmlConfigModule.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

constexpr char16_t SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, DLE = 0x10,
                   NAK = 0x15;

// The characters of each framing name; 0 for none. The last row serves every
// other name.
struct FramingRow
{
    const char16_t *name;
    char16_t start, end, dle, enq, ack, nak, eot;
    qint16 replyDefault;
    bool ownCodes; // StxChar and EtxChar may replace start and end
};

constexpr FramingRow FramingRows[] = {
    {u"N", STX, ETX, 0, ENQ, ACK, 0, 0, 3, true},
    {u"STD", STX, ETX, 0, ENQ, ACK, NAK, 0, 5, true},
    {u"ISO", STX, ETX, DLE, ENQ, ACK, NAK, 0, 3, false},
    {u"ISOA", STX, ETX, DLE, 0, 0, 0, 0, 3, false},
    {u"VXCV24", SOH, ETX, 0, ENQ, ACK, NAK, EOT, 3, false},
    {u"VXCTCP", SOH, ETX, 0, 0, 0, 0, EOT, 3, false},
    {nullptr, STX, ETX, 0, 0, 0, 0, 0, 3, true},
};

const FramingRow &rowOf(const QString &layer2)
{
    for (const FramingRow &row : FramingRows)
        if (!row.name || layer2 == QStringView(row.name))
            return row;
    return FramingRows[std::size(FramingRows) - 1];
}

QString charText(char16_t c)
{
    return c ? QString(QChar(c)) : QString();
}

// The data of the two empty records of the VXCTCP framing.
const QString EmptyData25 = QString(8, u' ') + u'0' + QString(16, u' ');
const QString EmptyData18 = QString(1, u' ') + u'0' + QString(16, u' ');

const QString ReadRecSource = QStringLiteral("ProtClass/ReadRec");

} // namespace

ProtClass::ProtClass(QObject *parent) : ProtMainClass(parent) {}

ProtClass::~ProtClass()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

bool ProtClass::Init(ObjPropertyCol &poComm)
{
    m_col = &poComm;
    const QString protPath = GetProtPath(poComm);
    m_checkSum = LayerSettings::read(protPath, QStringLiteral("CheckSum"));
    m_recBuffMs = qint32(std::clamp<qint64>(LayerSettings::readNumber(protPath, QStringLiteral("RecBuffTimeOut")), 0,
                                            std::numeric_limits<qint32>::max()));
    m_recMaxLength = LayerSettings::readNumber(protPath, QStringLiteral("RecMaxLength"));
    m_layer2 = LayerSettings::read(protPath, QStringLiteral("Layer2"));
    m_maxStackCount = LayerSettings::readNumber(protPath, QStringLiteral("MaxStackCount"));

    const QString framingPath = protPath + QLatin1Char('/') + m_layer2;
    const FramingRow &row = rowOf(m_layer2);
    m_enqAckN = m_layer2 == QStringLiteral("N")
                && LayerSettings::read(framingPath, QStringLiteral("EnqAckHandling"), true) == QStringLiteral("Y");
    const bool framingN = m_layer2 == QStringLiteral("N");

    m_start = charText(row.start);
    m_end = charText(row.end);
    m_dle = charText(row.dle);
    m_eot = charText(row.eot);
    m_enq = framingN && !m_enqAckN ? QString() : charText(row.enq);
    m_ack = framingN && !m_enqAckN ? QString() : charText(row.ack);
    m_nak = charText(row.nak);
    if (row.ownCodes) {
        for (auto [key, target] : {std::pair{QStringLiteral("StxChar"), &m_start},
                                   std::pair{QStringLiteral("EtxChar"), &m_end}}) {
            if (!LayerSettings::exists(framingPath, key))
                continue;
            QString chars;
            if (ParseCharCodes(LayerSettings::read(framingPath, key, true), chars, QStringLiteral(",")) != 1)
                chars.clear();
            *target = chars;
        }
    }
    m_header.clear();
    if (framingN) {
        const QString sohId = LayerSettings::read(framingPath, QStringLiteral("SohId"), true);
        if (!sohId.isEmpty())
            m_header = QString(QChar(SOH)) + sohId;
    }
    m_dleFraming = !m_dle.isEmpty();
    m_vxcTcp = m_layer2 == QStringLiteral("VXCTCP");
    m_dleStart = m_dle + m_start;
    m_dleEnd = m_dle + m_end;
    m_emptyFrame25 = m_start + EmptyData25 + QChar(STX) + m_end + m_eot;
    m_emptyFrame18 = m_start + EmptyData18 + QChar(STX) + m_end + m_eot;
    m_openers.clear();
    for (const QString *opener : {&m_dleStart, &m_enq, &m_nak, &m_ack})
        if (!opener->isEmpty())
            m_openers += opener->front();

    m_checkKind = m_checkSum == QStringLiteral("VXCCS") ? CheckKind::Vxccs
                  : m_checkSum == QStringLiteral("LRA")  ? CheckKind::Lra
                  : m_checkSum == QStringLiteral("N")    ? CheckKind::None
                                                         : CheckKind::Other;
    m_cksLen = GetChecksumLen(m_checkSum) + (m_checkKind == CheckKind::Vxccs ? 1 : 0);

    m_replyTimeOut = row.replyDefault;
    // Milliseconds of numeric text, kept as whole seconds with the fraction
    // dropped ("3000.5" is 3 s, "-5000" is -5 s); only a value that gives 0
    // takes the default. The seconds are answered as a 16-bit number: one
    // beyond that width fails Init with the overflow error naming the
    // setting, rather than a cap taking its place.
    const Variant replyMs(LayerSettings::read(framingPath, QStringLiteral("ReplyTimeOut"), true));
    if (HasNumber(replyMs, true)) {
        const double seconds = std::trunc(*replyMs.numericForm() / 1000.0);
        if (seconds != 0)
            m_replyTimeOut = ReplyTimeOutSeconds(seconds, QStringLiteral("ReplyTimeOut"));
    }
    if (LayerSettings::read(GetCommPath(poComm), QStringLiteral("Layer1"), true).startsWith(QStringLiteral("WCF")))
        m_replyTimeOut = 7;

    if (!m_timer) {
        m_timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(poComm) + QStringLiteral("Prot"), poComm,
                                QStringLiteral("ProtClass/Init/"));
        connect(m_timer, &TimerControl::tick, this, [this] { readCharTimeOut(); });
    }
    m_timer->setEnabled(false);

    m_buffer.clear();
    m_started = false;
    m_scanPos = 0;
    m_dleOdd = false;
    m_controlRecord = false;
    m_nesting = 0;
    m_sendResult = 0;
    m_lastAcceptedMs = -1;
    m_noise = NoiseRun();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtClass-->done"));
    return true;
}

// ---- Framing ----

bool ProtClass::isEmptyRecordText(const QString &data) const
{
    return data == EmptyData25 || data == EmptyData18;
}

bool ProtClass::isEmptyRecordFrame(const QString &buffer) const
{
    if (!m_vxcTcp || (buffer.size() != m_emptyFrame25.size() && buffer.size() != m_emptyFrame18.size()))
        return false;
    return buffer == m_emptyFrame25 || buffer == m_emptyFrame18;
}

QString ProtClass::CheckChars(const QString &data) const
{
    switch (m_checkKind) {
    case CheckKind::Vxccs:
        if (isEmptyRecordText(data))
            return m_eot;
        return CalcChecksum(m_checkSum, data + m_end, qint16(m_cksLen - 1)) + m_eot;
    case CheckKind::Lra:
        return CalcChecksum(m_checkSum, m_start + data + m_end, qint16(m_cksLen));
    case CheckKind::None:
        return QString();
    case CheckKind::Other:
        break;
    }
    return CalcChecksum(m_checkSum, data + m_end, qint16(m_cksLen));
}

QString ProtClass::frameWith(const QString &data, const QString &check) const
{
    QString body = data;
    if (m_dleFraming)
        body.replace(m_dle, m_dle + m_dle);
    else if (m_vxcTcp && isEmptyRecordText(data))
        body.append(QChar(STX));
    // One allocation of the frame's exact size.
    return m_dle % m_header % m_start % body % m_dleEnd % check;
}

QString ProtClass::BuildFrame(const QString &data) const
{
    return frameWith(data, CheckChars(data));
}

// ---- Receiving ----

void ProtClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    // The receive timer measures the pause after the last piece: it stops
    // for the piece and starts again after it when a record is still open.
    if (m_timer)
        m_timer->setEnabled(false);
    if (m_start.isEmpty() && m_end.isEmpty()) {
        receiveStep(psBuffer);
    } else if (const qsizetype scanPos = wholeRecordScanPos(psBuffer); scanPos >= 0) {
        // The usual piece of a record link: read as it came, not copied
        // into the receive buffer first. A copy of the reference, since the
        // caller's string may change in the events the delivery lets run.
        const QString record = psBuffer;
        readRec(record, scanPos);
    } else {
        const QStringView buffer(psBuffer);
        for (qsizetype i = 0; i < buffer.size();) {
            if (const qsizetype noise = noiseRun(buffer.sliced(i)); noise > 0) {
                m_noise.add(buffer.sliced(i, noise));
                i += noise;
                continue;
            }
            const qsizetype run = plainRun(buffer.sliced(i));
            if (run > 0) {
                m_buffer.append(buffer.sliced(i, run));
                m_scanPos = m_buffer.size() - m_cksLen;
                i += run;
                continue;
            }
            receiveStep(buffer.sliced(i, 1));
            ++i;
        }
    }
    // The timer also shows an open noise run once the line is quiet, so a
    // burst of noise in many pieces is still one line.
    if ((m_started || m_noise.isOpen()) && m_timer && m_recBuffMs > 0) {
        m_timer->setInterval(m_recBuffMs);
        m_timer->setEnabled(true);
    } else {
        showNoise();
    }
}

qsizetype ProtClass::noiseRun(QStringView piece) const
{
    if (m_started || !m_buffer.isEmpty() || m_dleStart.isEmpty())
        return 0;
    qsizetype run = 0;
    while (run < piece.size() && !m_openers.contains(piece[run]))
        ++run;
    return run;
}

void ProtClass::showNoise()
{
    if (m_noise.isOpen())
        ProtMainClass::OnMonDisplay(MonRecSendRepeat, m_noise.take().shown);
}

void ProtClass::OnMonDisplay(qint32 piMessType, const Variant &psBuffer)
{
    showNoise();
    ProtMainClass::OnMonDisplay(piMessType, psBuffer);
}

bool ProtClass::canStart(QStringView head) const
{
    // True when head is the beginning of a record start or a control
    // character, or begins with one.
    auto fits = [head](const QString &opener) {
        if (opener.isEmpty())
            return false;
        return head.size() >= opener.size() ? head.startsWith(opener) : QStringView(opener).startsWith(head);
    };
    return m_dleStart.isEmpty() || fits(m_dleStart) || fits(m_enq) || fits(m_nak) || fits(m_ack);
}

void ProtClass::dropUnstartable()
{
    // Throws away the characters before anything that can still open a
    // record, so that a record right after noise is not lost with it.
    qsizetype keepFrom = 0;
    while (keepFrom < m_buffer.size() && !canStart(QStringView(m_buffer).mid(keepFrom)))
        ++keepFrom;
    if (keepFrom == 0)
        return;
    m_noise.add(QStringView(m_buffer).left(keepFrom));
    m_buffer.remove(0, keepFrom);
    m_scanPos = 0;
}

bool ProtClass::opensWithControl(QStringView text) const
{
    const auto opens = [text](const QString &opener) { return !opener.isEmpty() && text.startsWith(opener); };
    return opens(m_enq) || opens(m_nak) || opens(m_ack);
}

qsizetype ProtClass::wholeRecordScanPos(QStringView piece) const
{
    // Read character by character, such a piece would open the record with
    // its first characters and end it with its last: the first end behind
    // the start, followed by the check characters, closes the piece, and the
    // record is not beyond the longest one.
    if (m_started || !m_buffer.isEmpty() || m_dleFraming || m_vxcTcp || m_dleStart.isEmpty() || m_dleEnd.isEmpty())
        return -1;
    if (!piece.startsWith(m_dleStart) || opensWithControl(piece))
        return -1;
    const qsizetype endAt = piece.indexOf(m_dleEnd, m_dleStart.size());
    if (endAt < 0)
        return -1;
    const qsizetype scanPos = endAt + m_dleEnd.size();
    if (scanPos + m_cksLen != piece.size() || scanPos > m_recMaxLength)
        return -1;
    return scanPos;
}

qsizetype ProtClass::plainRun(QStringView piece) const
{
    // Only the middle of an open record without DLE pairs or fixed empty
    // frames goes in runs: there a character can only end the record as the
    // last character of the end, seen once the check characters behind it
    // are in, or by passing the longest record.
    if (!m_started || m_controlRecord || m_dleFraming || m_vxcTcp || m_dleEnd.isEmpty())
        return 0;
    const QChar endChar = m_dleEnd.back();
    const qsizetype size = m_buffer.size();
    // The record may end when the buffer grows to S characters where
    // position S - cksLen - 1 holds the end character.
    qsizetype limit = piece.size();
    for (qsizetype p = std::max<qsizetype>(0, size - m_cksLen); p < size; ++p)
        if (m_buffer.at(p) == endChar) {
            limit = std::min(limit, p + m_cksLen - size);
            break;
        }
    const qsizetype end = piece.left(limit).indexOf(endChar);
    if (end >= 0)
        limit = std::min(limit, end + m_cksLen);
    // Never past the longest record: the step sees the size that ends it.
    limit = std::min<qint64>(limit, m_recMaxLength + m_cksLen - size);
    return std::max<qsizetype>(0, limit);
}

void ProtClass::receiveStep(QStringView piece)
{
    m_buffer.append(piece);

    if (!m_started) {
        m_started = m_buffer.startsWith(m_dleStart) || opensWithControl(m_buffer);
        if (!m_started) {
            dropUnstartable();
            m_started = !m_buffer.isEmpty() && (m_buffer.startsWith(m_dleStart) || opensWithControl(m_buffer));
            if (!m_started)
                return;
        }
        // What opened the record does not change while it grows.
        m_controlRecord = opensWithControl(m_buffer);
    }

    const qsizetype size = m_buffer.size();
    const qsizetype scanEnd = size - m_cksLen;
    if (m_dleFraming) {
        for (; m_scanPos < scanEnd; ++m_scanPos)
            if (m_buffer.at(m_scanPos) == QChar(DLE))
                m_dleOdd = !m_dleOdd;
    } else {
        m_scanPos = scanEnd;
    }

    bool endsRecord = !m_dleOdd && size >= m_dleStart.size() + m_dleEnd.size() + m_cksLen;
    for (qsizetype i = 0, at = scanEnd - m_dleEnd.size(); endsRecord && i < m_dleEnd.size(); ++i)
        endsRecord = m_buffer.at(at + i) == m_dleEnd.at(i);
    const bool complete = endsRecord || m_controlRecord || m_scanPos > m_recMaxLength || isEmptyRecordFrame(m_buffer);
    if (!complete)
        return;

    m_dleOdd = false;
    const QString record = m_buffer;
    const qsizetype scanPos = m_scanPos;
    m_buffer.clear();
    m_started = false;
    m_controlRecord = false;
    m_scanPos = 0;
    readRec(record, scanPos);
}

void ProtClass::showRecord(qint32 type, const QString &record, const QString &data)
{
    if (type == MonRecSend && m_col && m_maskDecision.needed(*m_col, MonRecSend))
        OnMonDisplay(type, Variant::array({record, data}));
    else
        OnMonDisplay(type, record);
}

void ProtClass::fail(qint32 number, const QString &source, const QString &descr)
{
    showNoise();
    OnError(number, source, descr, QString(), -1);
}

void ProtClass::readRec(const QString &record, qsizetype scanPos)
{
    const int nestingBefore = m_nesting;
    try {
        if (record.startsWith(m_dleStart)) {
            if (scanPos > m_recMaxLength) {
                OnMonDisplay(MonRecSendRepeat, record);
                fail(Prot_Frame, ReadRecSource, QStringLiteral("Record not terminated or too long"));
                return;
            }
            QString received = record.right(m_cksLen);
            QString data = record.mid(m_dleStart.size(),
                                      qMax<qsizetype>(0, record.size() - m_dleStart.size() - m_dleEnd.size()
                                                             - m_cksLen));
            if (m_dleFraming)
                data.replace(m_dle + m_dle, m_dle);
            if (m_vxcTcp && received == QString(2, u' ') + QChar(STX) + QChar(ETX) + QChar(EOT)) {
                received = QString(QChar(EOT));
                data = record.mid(1, record.size() - 4);
            }
            showRecord(MonRecSend, record, data);
            const QString expected = CheckChars(data);
            const bool ackBeingWritten = (m_sendResult & SendAckInReceive) != 0;
            if (expected == received && m_nesting <= m_maxStackCount && !ackBeingWritten) {
                acceptRecord(data);
            } else if (ackBeingWritten) {
                fail(Prot_Global, ReadRecSource,
                     QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
            } else if (m_nesting > m_maxStackCount) {
                fail(Prot_Stack, ReadRecSource, QStringLiteral("Internal stack overflow, record ignored"));
            } else {
                if (!m_nak.isEmpty()) {
                    qint32 word = 0;
                    OnSend(m_nak, word, QString());
                }
                fail(Prot_CheckSum, ReadRecSource,
                     QStringLiteral("Invalid CheckSum Expected:\"%1\"/Received:\"%2\"").arg(expected, received));
            }
        } else if (!m_enq.isEmpty() && record.startsWith(m_enq)) {
            OnMonDisplay(MonRecSend, record);
            answerEnq(record);
        } else if (!m_nak.isEmpty() && record.startsWith(m_nak)) {
            OnMonDisplay(MonRecSend, record);
            m_nakReceived = true;
        } else if (!m_ack.isEmpty() && record.startsWith(m_ack)) {
            OnMonDisplay(MonRecSend, record);
            m_ackReceived = true;
        } else {
            OnMonDisplay(MonRecSendRepeat, record);
            fail(Prot_Global, ReadRecSource, QStringLiteral("Unexpected protocol Error"));
        }
    } catch (const RaisedError &e) {
        // An error from the owner's handling: release its queue before
        // reporting, so the record does not stay held back.
        m_sendResult &= ~qint32(SendAckInReceive);
        m_nesting = nestingBefore;
        OnReceived(QString(), false);
        fail(e.number(), QStringLiteral("ProtClass/ReadRec/") + e.source(), e.description());
    }
}

void ProtClass::acceptRecord(const QString &data)
{
    m_lastAcceptedMs = EventLoop::current().monotonicMs();
    ++m_nesting;
    m_sendResult |= SendAckInReceive;
    OnReceived(data, true);
    if (!m_enqAckN && !m_ack.isEmpty())
        OnSend(m_ack, m_sendResult, QString());
    m_sendResult &= ~qint32(SendAckInReceive);
    --m_nesting;
    OnReceived(QString(), false);
}

void ProtClass::answerEnq(const QString &)
{
    // A poll long after the last good record asks for a record we never
    // got: NAK. Within 4 seconds the peer only missed our ACK.
    const qint64 now = EventLoop::current().monotonicMs();
    const bool longAgo = m_lastAcceptedMs < 0 || now - m_lastAcceptedMs >= 4000;
    const QString answer = longAgo && !m_enqAckN && !m_nak.isEmpty() ? m_nak : m_ack;
    if (answer.isEmpty())
        return;
    qint32 word = SendAckInReceive;
    OnSend(answer, word, QString());
}

void ProtClass::readCharTimeOut()
{
    if (m_timer)
        m_timer->setEnabled(false);
    if (!m_started) {
        // Quiet after noise: its line is shown now; no record was open.
        showNoise();
        return;
    }
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    fail(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
         QStringLiteral("RecBuffTimeOut[%1sec.] in Data-$").arg(QString::number(m_recBuffMs / 1000.0)));
    m_buffer.clear();
    m_started = false;
    m_controlRecord = false;
    m_scanPos = 0;
    m_dleOdd = false;
}

// ---- Sending ----

bool ProtClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    // What came in before goes on the monitor before what goes out.
    showNoise();
    if (m_sendWaiting) {
        // The first send's handshake is still under way; an interleaved frame
        // would take its ACK.
        piResult |= SendOtherError;
        fail(Prot_Global, QStringLiteral("ProtClass/Send/"),
             QStringLiteral("Send refused while the previous record waits for its answer: \"%1\"").arg(Buffer));
        return false;
    }
    m_sendWaiting = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_sendWaiting};

    EventLoop &loop = EventLoop::current();
    // A record being received finishes first.
    WaitForRecordInProgress(m_started, m_recBuffMs, qint64(qMax<qint16>(1, m_replyTimeOut)) * 1000,
                            [this] { readCharTimeOut(); });

    m_ackReceived = m_ack.isEmpty() || m_enqAckN;
    m_nakReceived = false;
    const QString check = CheckChars(Buffer);
    const QString frame = frameWith(Buffer, check);
    const QString monFrame = psMonBuffer.isEmpty() ? frame : frameWith(psMonBuffer, check);
    OnSend(frame, piResult, monFrame);

    bool stopRequested = false;
    if (!(piResult & SendCommFailed)) {
        for (int round = 0; round < 4; ++round) {
            if (round > 0 && !m_ackReceived) {
                if (m_nakReceived) {
                    m_nakReceived = false;
                    OnSend(frame, piResult, monFrame);
                } else {
                    OnSend(m_enq, piResult, QString());
                }
                if (piResult & (SendCommFailed | SendOtherError))
                    break;
            }
            // Deadlines run on the monotonic clock, so a long reply time-out
            // waits its full time.
            const qint64 deadline = loop.monotonicMs() + qint64(ReplyTimeOut()) * 1000;
            // A layer released during its own wait (its link ended) stops
            // waiting as a shutdown does.
            const auto stopping = [this] { return MonStartStopReq() != 0 || isReleased(); };
            while (!m_ackReceived && !m_nakReceived && loop.monotonicMs() < deadline && !stopping())
                loop.pump(50);
            stopRequested = stopping();
            if (stopRequested || m_ackReceived)
                break;
        }
    }

    if (stopRequested && !m_ackReceived && !m_nakReceived) {
        piResult |= SendOtherError;
        fail(Prot_Global, QStringLiteral("ProtClass/Send/"),
             QStringLiteral("Error ShutDown while sending: \"%1\"").arg(Buffer));
    } else if (!m_ackReceived) {
        if (!m_nakReceived) {
            piResult |= SendEnqExpired;
            fail(Prot_ExpEnq, QStringLiteral("ProtClass/Send/"), QStringLiteral("ENQ retries expired"));
        } else {
            m_nakReceived = false;
            // A record the device kept refusing is not delivered: the
            // failure bit that the drivers test goes with the NAK bit.
            piResult |= SendNakExpired | SendOtherError;
            fail(Prot_ExpNak, QStringLiteral("ProtClass/Send/"), QStringLiteral("NAK retries expired"));
        }
    }
    return m_ackReceived;
}

} // namespace qor
