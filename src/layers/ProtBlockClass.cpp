// The shared part of the block framings.
#include "layers/ProtBlockClass.h"
#include "monitor/MonLineTags.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

// Holds what the block framings share: collecting characters under a time-out, showing dropped
// noise, limiting nested deliveries and sending with retries. FeedReceived passes each character
// to the derived ReadChar, which can use TakeRecordChar to fill m_buffer. While m_inRecord is set,
// SendFramed holds its record back. A derived class has to load its settings and read timer,
// through BeginInit or ReadBasics, before characters arrive.
ProtBlockClass::ProtBlockClass(QObject *parent) : ProtMainClass(parent) {}

ProtBlockClass::~ProtBlockClass() = default;

FramingBasics ProtBlockClass::BeginInit(ObjPropertyCol &poComm, const QString &timerSuffix, const QString &initSource)
{
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    m_readCharTimer = FramingTimer(poComm, timerSuffix, this, initSource, [this] { readCharTick(); });
    // Forgets a due time from an earlier initialisation, so that a tick of the new timer finds
    // nothing pending.
    m_readCharDueMs = -1;
    return ReadBasics(prot);
}

QString ProtBlockClass::ShownSendRecord(const QString &record, const QString &monRecord)
{
    return ShownRecord(m_col, m_sendMask, record, monRecord);
}

FramingBasics ProtBlockClass::ReadBasics(const QString &protPath)
{
    const FramingBasics basics = ReadFramingBasics(protPath);
    m_checkName = basics.checkName;
    m_n = basics.checkLen;
    m_maxRecLen = basics.maxRecLen;
    m_maxDepth = basics.maxDepth;
    return basics;
}

Variant ProtBlockClass::ReceivedFrameMonValue(const QString &frame, const QString &data)
{
    // Frame and data go out as a pair only when the receive mask needs the data; otherwise the
    // monitor gets the plain frame.
    if (m_col && m_receiveMask.needed(*m_col, MonRecSend))
        return Variant::array({Variant(frame), Variant(data)});
    return Variant(frame);
}

void ProtBlockClass::restartReadChar(int ms)
{
    if (!m_readCharDeferred || ms <= 0) {
        m_readCharDueMs = -1;
        RestartFramingTimer(m_readCharTimer, ms);
        return;
    }
    if (!m_readCharTimer)
        return;
    m_readCharDueMs = EventLoop::current().monotonicMs() + ms;
    // A running timer armed for no longer than ms ticks before the new due
    // time and waits for the rest then.
    if (m_readCharTimer->isEnabled() && m_readCharTimer->interval() <= ms)
        return;
    RestartFramingTimer(m_readCharTimer, ms);
}

// In deferred mode the timer keeps running and only the due time is dropped; the next tick sees -1
// and stops the timer.
void ProtBlockClass::stopReadChar()
{
    m_readCharDueMs = -1;
    if (!m_readCharDeferred)
        StopFramingTimer(m_readCharTimer);
}

void ProtBlockClass::readCharTick()
{
    if (m_readCharDeferred) {
        if (m_readCharDueMs < 0) {
            StopFramingTimer(m_readCharTimer);
            return;
        }
        // With 500 ms, a timer started at 0 and a last character at 100, the due time is 600. The
        // tick at 500 finds 100 left and arms the timer for that; the next one runs the handler.
        const qint64 left = m_readCharDueMs - EventLoop::current().monotonicMs();
        if (left > 0) {
            RestartFramingTimer(m_readCharTimer, int(left));
            return;
        }
        m_readCharDueMs = -1;
    }
    moReadCharTimer_Timer();
}

void ProtBlockClass::FeedReceived(const QString &psBuffer)
{
    BusyScope busy(this);
    m_input.feed(psBuffer, [this](QChar c) { ReadChar(c); });
    // Ends the noise run with the buffer, so dropped characters do not stay hidden until something
    // else is shown.
    FlushNoise();
}

void ProtBlockClass::DropNoise(const QString &chars, const QString &remark)
{
    // One run carries one remark, so a different remark first shows what has gathered.
    if (m_noise.startsAnother(remark))
        FlushNoise();
    m_noise.add(chars, remark);
}

void ProtBlockClass::FlushNoise()
{
    if (!m_noise.isOpen())
        return;
    const NoiseRun::Line line = m_noise.take();
    // Calls the base version directly, because this class's OnMonDisplay would call FlushNoise
    // again.
    ProtMainClass::OnMonDisplay(MonRecSendRepeat, line.shown);
    if (!line.remark.isEmpty())
        ProtMainClass::OnMonDisplay(MonErrMsg, line.remark);
}

// Returns true while the character belongs to a record; finding the record's end is left to the
// caller. Characters that cannot start one are dropped, and shown as noise unless quiet accepts
// them. The time-out restarts each time, so it limits the gap between characters, not the whole
// record.
bool ProtBlockClass::TakeRecordChar(QChar c, qint32 readCharMs, const std::function<bool(QChar)> &startsRecord,
                                    const std::function<bool(QChar)> &quiet)
{
    stopReadChar();
    m_buffer.append(c);
    if (!m_inRecord) {
        if (!startsRecord(m_buffer.at(0))) {
            if (!quiet || !quiet(m_buffer.at(0)))
                DropNoise(m_buffer);
            m_buffer.clear();
            return false;
        }
        m_inRecord = true;
    }
    restartReadChar(readCharMs);
    return true;
}

void ProtBlockClass::DropOverlongRecord(const Variant &shown, const QString &source)
{
    OnMonDisplay(MonRecSendRepeat, shown);
    // The read state is cleared before the throw, so that the next character starts afresh.
    stopReadChar();
    m_buffer.clear();
    m_inRecord = false;
    throw RaisedError(Prot_Frame, source, QStringLiteral("Record not terminated or too long"));
}

void ProtBlockClass::DropTimedOutRecordMs(qint32 readCharMs)
{
    stopReadChar();
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
            QStringLiteral("RecBuffTimeOut[") + QString::number(readCharMs) + QStringLiteral("ms] in Data-$"));
    m_buffer.clear();
    m_inRecord = false;
}

void ProtBlockClass::DeliverUnheld(const QString &data)
{
    // With m_maxDepth 1, a record delivered from within OnReceived is refused. The depth is taken
    // back on an exception too, and qMax keeps it from going below 0 if it was reset meanwhile.
    if (m_depth >= m_maxDepth)
        throw RaisedError(Prot_Stack, QString(), QStringLiteral("Internal stack overflow, record ignored"));
    ++m_depth;
    try {
        OnReceived(data, false);
    } catch (...) {
        m_depth = qMax<qint64>(0, m_depth - 1);
        throw;
    }
    m_depth = qMax<qint64>(0, m_depth - 1);
}

void ProtBlockClass::OnMonDisplay(qint32 piMessType, const Variant &psBuffer)
{
    // Gathered noise is shown first, so the monitor keeps the order in which things arrived.
    FlushNoise();
    ProtMainClass::OnMonDisplay(piMessType, psBuffer);
}

// The flags are references because the receiving side changes them during the wait. The caller has
// to clear ack beforehand: if it is already set, nothing is sent. The result is true when the last
// completed wait ended with a NAK and no ACK, which lets the caller tell refusal from silence.
bool ProtBlockClass::TransmitUntilAcked(const QString &frame, const QString &monFrame, qint64 attempts,
                                        double ackSeconds, const bool &ack, bool &nak, qint32 &piResult)
{
    bool lastNak = false;
    for (qint64 attempt = 0; attempt < attempts && !ack; ++attempt) {
        nak = false;
        OnSend(frame, piResult, monFrame);
        if (piResult & SendCommFailed)
            break;
        FramingWait(
            *this, ackSeconds, [&] { return ack || nak; }, 25);
        lastNak = nak && !ack;
        if (FramingStopping(*this))
            break;
    }
    return lastNak;
}

bool ProtBlockClass::SendLine(const QString &Buffer, const QString &end, qint32 &piResult, const QString &psMonBuffer,
                              qint32 readCharMs, const QString &className, const QString &ownSource)
{
    return SendFramed(Buffer, piResult, psMonBuffer, readCharMs, className, ownSource,
                      [&end](const QString &text, bool) { return text + end; });
}

bool ProtBlockClass::SendFramed(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer, qint32 readCharMs,
                                const QString &className, const QString &ownSource,
                                const std::function<QString(const QString &, bool)> &frame)
{
    BusyScope busy(this);
    // An empty record counts as sent and leaves piResult unchanged.
    if (Buffer.isEmpty())
        return true;
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), ownSource,
            readCharMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        // The real frame is built before the monitor form, so a frame function can keep values
        // such as the check for the second call.
        const QString framed = frame(Buffer, false);
        OnSend(framed, piResult, HasValue(Variant(psMonBuffer)) ? frame(psMonBuffer, true) : framed);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, className, e, piResult);
        return false;
    }
}

} // namespace qor
