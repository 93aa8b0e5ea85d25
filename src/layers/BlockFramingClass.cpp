// The block framing driven by its settings: cutting frames, their check, the
// lone answers, the held hand-over and the send with its repetitions.
#include "layers/BlockFramingClass.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/AckedFraming.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"

#include <utility>

namespace qor {

namespace {
// Runs a framing whose start and end characters, check and answers come from its settings.
// ReadChar gathers characters in m_buffer until FrameComplete finds the end; ReadRec and TakeFrame
// then verify the frame and hand its data up. SendAcked sends one record and waits for the ACK or
// NAK flag that ReadChar sets meanwhile, so both directions share m_inRecord and the two flags.
// Init goes from BeginBlockInit over ReadAckTimeOut to EndBlockInit. PollMs is the step in which a
// send waits for a free line.
constexpr int PollMs = 25;
} // namespace

BlockFramingClass::BlockFramingClass(BlockFramingSettings settings, QObject *parent)
    : ProtBlockClass(parent), m_settings(std::move(settings))
{
    // These are starting values: BeginBlockInit replaces the character time-out and ReadAckTimeOut
    // the answer time-out.
    m_checkName = m_settings.checkName;
    m_n = m_settings.checkLen;
    m_maxDepth = m_settings.maxDepth;
    m_readCharMs = m_settings.readCharMs;
    m_ackTimeOut = m_settings.ackTimeOut;
    m_ignoreCheck = m_settings.ignoreCheck;
}

BlockFramingClass::~BlockFramingClass() = default;

qint16 BlockFramingClass::ReplyTimeOut() const
{
    // A negative setting means no fixed value; the time is then derived from the answer time-out.
    if (m_settings.replyTimeOut >= 0)
        return m_settings.replyTimeOut;
    return ReplyTimeOutSeconds(m_ackTimeOut, QStringLiteral("LLC_ACKTimeOut"));
}

void BlockFramingClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

// keepCheck reuses the check of the frame built last instead of computing one. The monitor text of
// a send needs this to show the check really sent, so the real frame has to be built first.
QString BlockFramingClass::BuildFrame(const QString &data, bool keepCheck)
{
    // With startInData the data brings its own start character, and adding one here would double
    // it.
    const bool framedStart = !m_settings.startChars.isEmpty() && !m_settings.startInData;
    const QString start = framedStart ? QString(m_settings.startChars.at(0)) : QString();
    const QString end = m_settings.endChar.isNull() ? QString() : QString(m_settings.endChar);
    switch (m_settings.checkAt) {
    case BlockCheckAt::None:
        return start + data + end;
    case BlockCheckAt::BeforeEnd:
        if (!keepCheck)
            m_lastCheck = CalcChecksum(m_checkName, data, qint16(m_n));
        return start + data + m_lastCheck + end;
    case BlockCheckAt::AfterEnd:
        break;
    }
    const QString body = start + data + end;
    // The check covers the framed text from checkFrom on: with STX, AB and ETX, a checkFrom of 1
    // leaves out STX and covers AB and ETX. BeforeEnd covers the data alone.
    if (!keepCheck)
        m_lastCheck = CalcChecksum(m_checkName, body.mid(m_settings.checkFrom), qint16(m_n));
    return body + m_lastCheck;
}

BlockFramingClass::FrameParts BlockFramingClass::SplitFrame(const QString &frame) const
{
    const qsizetype lead = !m_settings.startChars.isEmpty() && !m_settings.startInData ? 1 : 0;
    const qsizetype tail = m_settings.endChar.isNull() || m_settings.endInData ? 0 : 1;
    const qsizetype checkLen = m_settings.checkAt == BlockCheckAt::None ? 0 : m_n;
    FrameParts parts;
    if (m_settings.checkAt == BlockCheckAt::BeforeEnd) {
        const CheckedFrameParts split = SplitCheckBeforeEtx(frame, m_n);
        parts.data = split.data;
        parts.checked = split.data;
        parts.check = split.check;
        return parts;
    }
    // For STX, ABC, ETX and one check character the size is 6, and 6 - 1 - 1 - 1 leaves 3
    // characters from index 1. FrameComplete must have accepted the frame first, since mid takes a
    // negative length as up to the end.
    parts.data = frame.mid(lead, frame.size() - lead - tail - checkLen);
    if (checkLen > 0) {
        parts.check = frame.right(checkLen);
        // Must cover the same stretch as in BuildFrame: in the example, with checkFrom 1, 6 - 1 -
        // 1 gives 4 characters, ABC and ETX.
        parts.checked = frame.mid(m_settings.checkFrom, frame.size() - m_settings.checkFrom - checkLen);
    }
    return parts;
}

FramingBasics BlockFramingClass::BeginBlockInit(ObjPropertyCol &poComm)
{
    const QString initSource = m_settings.className + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    if (m_settings.pollMs > 0)
        m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this, initSource, [this] { PollTick(); });
    m_readCharMs = basics.readCharMs;
    // ReadAckTimeOut and SendAttempts read their options below this path, so it has to be set
    // before they run.
    m_optionPath = LayerProtPath(poComm) + u'/' + m_settings.optionNode;
    m_buffer.clear();
    m_inRecord = false;
    m_ackReceived = false;
    m_nakReceived = false;
    m_deliverWord = 0;
    m_depth = 0;
    return basics;
}

void BlockFramingClass::ReadAckTimeOut(bool exact)
{
    const double seconds = double(FramingWhole(m_optionPath, QStringLiteral("LLC_ACKTimeOut"))) / 1000.0;
    // Held in whole 16-bit seconds unless kept exact: one beyond 16 bits
    // fails Init with the overflow error.
    m_ackTimeOut = exact ? seconds : double(ReplyTimeOutSeconds(seconds, QStringLiteral("LLC_ACKTimeOut")));
}

void BlockFramingClass::EndBlockInit()
{
    // Polling starts only here, so that no poll falls into an unfinished Init.
    if (m_settings.pollMs > 0)
        RestartFramingTimer(m_pollTimer, m_settings.pollMs);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + m_settings.className + QStringLiteral("-->done"));
}

void BlockFramingClass::ReadChar(QChar psChar)
{
    try {
        stopReadChar();
        m_buffer.append(psChar);
        // ENQ, ACK and NAK count as such only while no record is open. Inside one they are
        // ordinary characters, so a check character with the value of ACK does not pass for an
        // answer.
        if (!m_inRecord) {
            if (m_settings.answerEnq && m_buffer.at(0) == QChar(Ctl::ENQ)) {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                Answer(EnqAnswer());
                return;
            }
            if (m_settings.loneAnswers && TakeLoneAnswer(*this, m_buffer, m_ackReceived, m_nakReceived))
                return;
            // Without start characters any character opens a record. With them, others are
            // dropped, and those in quietChars skip DropNoise.
            if (!m_settings.startChars.isEmpty() && !m_settings.startChars.contains(m_buffer.at(0))) {
                if (!m_settings.quietChars.contains(m_buffer.at(0)))
                    DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        // With lengthWithCheck the buffer may hold m_n check characters beyond the limit.
        const qsizetype length = m_settings.lengthWithCheck ? m_buffer.size() - m_n : m_buffer.size();
        if (length > m_maxRecLen)
            dropOverlong();
        restartReadChar(m_readCharMs);
        if (!FrameComplete())
            return;
        stopReadChar();
        // The frame is taken out and the record closed before ReadRec, so characters arriving or
        // records sent during the hand-up find an empty buffer and a free line.
        const QString frame = m_buffer;
        m_buffer.clear();
        m_inRecord = false;
        ReadRec(frame);
    } catch (const RaisedError &e) {
        // A record whose reading failed is not read on.
        m_buffer.clear();
        m_inRecord = false;
        OnError(e.number(), m_settings.className + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void BlockFramingClass::dropOverlong()
{
    const QString source = m_settings.overlongOwnSource ? m_settings.optionNode + u'/' : QString();
    if (m_settings.hideOverlongWhenMasked && IsMaskNeeded(*m_col, MonRecSend)) {
        // A masked link never shows what it dropped.
        stopReadChar();
        m_buffer.clear();
        m_inRecord = false;
        throw RaisedError(Prot_Frame, source, QStringLiteral("Record not terminated or too long"));
    }
    DropOverlongRecord(m_settings.maskOverlong ? FrameMonValue(*m_col, m_buffer, m_buffer) : Variant(m_buffer),
                       source);
}

bool BlockFramingClass::FrameComplete()
{
    const qsizetype size = m_buffer.size();
    if (m_settings.endChar.isNull())
        return size >= m_settings.fixedLength;
    const qsizetype first = !m_settings.startChars.isEmpty() && !m_settings.startInData ? 1 : 0;
    // The end character is looked for where it must stand: STX, AB, ETX and two check characters
    // give size 6 and endAt 3. The comparison with first keeps a start character that equals the
    // end character from closing the frame at once, and keeps the index from going negative while
    // the buffer is short.
    const qsizetype endAt = size - 1 - (m_settings.checkAt == BlockCheckAt::AfterEnd ? m_n : 0);
    return endAt >= first && m_buffer.at(endAt) == m_settings.endChar;
}

void BlockFramingClass::ReadRec(const QString &frame)
{
    const QString ownSource = m_settings.className + QStringLiteral("/ReadRec");
    try {
        TakeFrame(frame, SplitFrame(frame), ownSource);
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, ownSource, e);
    }
}

void BlockFramingClass::TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource)
{
    // Comes first, so that a frame refused below is on the monitor too.
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, parts.data));
    // Refused before the check and before any answer, so TakeFrame sends neither ACK nor NAK for
    // this frame.
    if (m_settings.heldDelivery)
        RefuseDeepHandUp(m_depth, m_maxDepth, m_deliverWord, ownSource);
    if (m_settings.checkAt == BlockCheckAt::None) {
        FrameAccepted();
    } else {
        const QString expected = CalcChecksum(m_checkName, parts.checked, qint16(m_n));
        if (!m_settings.badCheckDelivered) {
            // A mismatch raises the error with or without a NAK; nakOnBadCheck decides only about
            // the answer. With m_ignoreCheck the frame goes on as accepted.
            RefuseMismatchedCheck(expected, parts.check, m_ignoreCheck, ownSource, [this] {
                if (m_settings.nakOnBadCheck)
                    Answer(Ctl::NAK);
            });
            FrameAccepted();
        } else if (expected == parts.check) {
            FrameAccepted();
        } else {
            // In this mode a wrong check is only reported: the data still goes up below, but
            // FrameAccepted does not run.
            OnMonDisplay(MonRecSendRepeat, CheckSumMismatchText(expected, parts.check));
        }
    }
    // A held hand-over gets the ACK as a callback; an unheld one is given no answer here.
    if (m_settings.heldDelivery)
        DeliverHeld(*this, m_settings.className, parts.data, m_depth, m_deliverWord, [this] { Answer(Ctl::ACK); });
    else
        DeliverUnheld(parts.data);
}

void BlockFramingClass::FrameAccepted()
{
    // An accepted frame puts the next poll off by a full pollMs.
    if (m_settings.pollOnFrame)
        RestartFramingTimer(m_pollTimer, m_settings.pollMs);
}

void BlockFramingClass::Answer(char16_t c)
{
    // The answer's own result is not looked at.
    qint32 word = 0;
    OnSend(Ctl::str(c), m_settings.answerIntoDeliverWord ? m_deliverWord : word, QString());
}

void BlockFramingClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    if (m_settings.readCharInMs)
        DropTimedOutRecordMs(m_readCharMs);
    else
        DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, double(m_readCharMs) / 1000.0);
}

bool BlockFramingClass::SendPlain(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFramed(Buffer, piResult, psMonBuffer, m_readCharMs, m_settings.className, m_settings.optionNode + u'/',
                      [this](const QString &text, bool keepCheck) { return BuildFrame(text, keepCheck); });
}

qint64 BlockFramingClass::SendAttempts()
{
    const qint64 retries = FramingWhole(m_optionPath, QStringLiteral("LLC_SendRetries"));
    if (retries < -32768 || retries > 32767)
        throw RaisedError(Config_InvValue, m_settings.optionNode + u'/',
                          QStringLiteral("LLC_SendRetries out of range: ") + QString::number(retries));
    // The first send is not a retry: 3 retries make 4 attempts, and a negative setting still sends
    // once.
    return qMax<qint64>(retries, 0) + 1;
}

bool BlockFramingClass::Transmit(const QString &frame, const QString &monFrame, qint64 attempts, qint32 &piResult)
{
    return TransmitUntilAcked(frame, monFrame, attempts, m_ackTimeOut, m_ackReceived, m_nakReceived, piResult);
}

bool BlockFramingClass::SendGuarded(const QString &Buffer, qint32 &piResult, const QString &shown,
                                    const std::function<bool()> &send)
{
    BusyScope busy(this);
    // An empty record counts as sent and is settled before the guard, so it is not refused while
    // another send runs.
    if (Buffer.isEmpty()) {
        SendEmpty();
        return true;
    }
    // Stays in place until send returns. A second send in that time would share m_lastCheck and
    // the answer flags with the first.
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, m_settings.className, shown, piResult);
    return send();
}

bool BlockFramingClass::SendAcked(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendGuarded(Buffer, piResult, ShownSendRecord(Buffer, psMonBuffer),
                       [&] { return transmitAcked(Buffer, piResult, psMonBuffer); });
}

bool BlockFramingClass::transmitAcked(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    const QString ownSource = m_settings.optionNode + u'/';
    try {
        // A frame of the device is never interleaved with ours.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, PollMs, ShownSendRecord(Buffer, psMonBuffer), ownSource);
        // Cleared after the wait, so that an answer which came in meanwhile is not taken for the
        // one to this record.
        m_ackReceived = false;
        m_nakReceived = false;
        const qint64 attempts = SendAttempts();
        const QString frame = BuildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(psMonBuffer, true) : frame;
        const bool lastNak = Transmit(frame, monFrame, attempts, piResult);
        // Kept aside because both flags are cleared before the outcome is acted on.
        const bool acknowledged = m_ackReceived;
        m_ackReceived = false;
        m_nakReceived = false;
        if (!acknowledged)
            RaiseUnacknowledged(*this, lastNak, m_settings.shutDownFirst, ShownSendRecord(frame, psMonBuffer),
                                ownSource, m_settings.expiredText);
        SendDone();
        return true;
    } catch (const RaisedError &e) {
        m_ackReceived = false;
        m_nakReceived = false;
        ReportSendError(*this, m_settings.className, e, piResult);
        return false;
    }
}

} // namespace qor
