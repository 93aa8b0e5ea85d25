// Shared machinery of the block framings.
#include "layers/FramingSupport.h"

#include "core/CheckedArithmetic.h"
#include "core/Checksum.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/Rounding.h"
#include "core/TimerControl.h"
#include "layers/LayerObject.h"
#include "layers/LayerSettings.h"
#include "layers/ProtMainClass.h"
#include "layers/SendResult.h"
#include "monitor/LinkMaskDecision.h"
#include "monitor/Masking.h"
#include "monitor/MonHooks.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <algorithm>
#include <cmath>

namespace qor {

// Gives the block framings their common steps on a single event thread: waits pump the event loop
// instead of blocking, so timer ticks, received characters and even a second send can run inside
// them. State such as delivery depth, deliver word and record buffer belongs to the caller and
// comes in by reference; the delivery steps put depth and flag back when a handler throws.
// Settings are read as text or 64-bit numbers and narrowed by checked conversions that throw on
// overflow. Errors travel as RaisedError until one of the Report functions turns them into
// OnError.
TimerControl *FramingTimer(ObjPropertyCol &col, const QString &suffix, QObject *receiver, const QString &source,
                           const std::function<void()> &onTick)
{
    TimerControl *timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(col) + suffix, col, source);
    timer->setEnabled(false);
    // A second Init finds the same control: its tick goes to this layer
    // alone, however often Init runs.
    QObject::disconnect(timer, &TimerControl::tick, nullptr, nullptr);
    QObject::connect(timer, &TimerControl::tick, receiver, onTick);
    return timer;
}

void RestartFramingTimer(TimerControl *timer, int ms)
{
    if (!timer)
        return;
    // The timer is off while its interval changes, and an ms of zero or below leaves it off.
    timer->setEnabled(false);
    timer->setInterval(ms);
    timer->setEnabled(ms > 0);
}

void StopFramingTimer(TimerControl *timer)
{
    if (timer)
        timer->setEnabled(false);
}

// An enabled control with an interval of 0 counts as not running.
bool FramingTimerRunning(const TimerControl *timer)
{
    return timer && timer->isEnabled() && timer->interval() > 0;
}

void FramingSleep(int ms, int stepMs)
{
    EventLoop &loop = EventLoop::current();
    // What is left is taken from the clock after each pump, not by subtracting the step, because
    // handlers run by a pump may take longer than it. With ms 250 and stepMs 100 the pumps ask for
    // 100, 100 and 50 when each returns on time.
    const qint64 end = loop.monotonicMs() + ms;
    for (qint64 left = ms; left > 0; left = end - loop.monotonicMs())
        loop.pump(int(qMin<qint64>(left, qMax(1, stepMs))));
}

bool FramingWait(const LayerObject &layer, double seconds, const std::function<bool()> &done, int stepMs,
                 bool *restart)
{
    // The deadline is on the monotonic clock: a wait of any length (an ENQ
    // window beyond 10 s, one across midnight) lasts what it was given.
    EventLoop &loop = EventLoop::current();
    // Bounded so that an absurd or infinite length cannot overflow the count.
    const qint64 windowMs = seconds > 0 ? qint64(std::llround(std::min(seconds, 1e9) * 1000)) : 0;
    // The window is at most 1e12 ms. Zero, negative or NaN seconds give 0, which still leaves one
    // pump and one test of done() before the wait fails.
    qint64 start = loop.monotonicMs();
    for (;;) {
        loop.pump(0);
        // Tested before the deadline, so a restart requested during the last pump still gains a
        // full new window.
        if (restart && *restart) {
            start = loop.monotonicMs();
            *restart = false;
        }
        // Asked before the release and the deadline, so an answer that came in during the last
        // step counts as success.
        if (done())
            return true;
        if (layer.isReleased() || loop.monotonicMs() - start >= windowMs)
            return false;
        loop.pump(stepMs);
    }
}

bool FramingStopping(const LayerObject &layer)
{
    return MonStartStopReq() != 0 || layer.isReleased();
}

void RaiseIfLineBusyTooLong(qint64 sinceMs, const QString &ownSource, const QString &record, qint64 limitMs)
{
    // A device that never frees the line must not hold the send (and with
    // it the object) for ever: the record fails and is kept.
    if (EventLoop::current().monotonicMs() - sinceMs >= limitMs)
        throw RaisedError(Prot_Global, ownSource,
                          QuotedRecord(QStringLiteral("Line busy for %1 s, record not sent: ").arg(limitMs / 1000),
                                       record));
}

void WaitForFreeLine(const ProtMainClass &layer, const std::function<bool()> &lineBusy, int stepMs,
                     const QString &record, const QString &ownSource, const std::function<void()> &dropStaleRecord)
{
    // Taken once and not reset: the 10 s mark and the layer's busy limit both count from the
    // entry. A line that is free on entry returns without letting events run.
    const qint64 called = EventLoop::current().monotonicMs();
    while (lineBusy()) {
        RaiseIfLineBusyTooLong(called, ownSource, record, layer.lineBusyLimitMs());
        FramingSleep(stepMs, stepMs);
        const qint64 waited = EventLoop::current().monotonicMs() - called;
        const bool waitedLong = waited >= 10000;
        // During the first 10 s only a release gets past this test; a pending start or stop
        // request has to wait until then.
        if (!waitedLong && !layer.isReleased())
            continue;
        if (FramingStopping(layer))
            throw RaisedError(Prot_Global, ownSource,
                              QuotedRecord(QStringLiteral("Error ShutDown while ReceivingData & sending: "), record));
        // The callback ends the wait only by making lineBusy() false. If the line stays busy, it
        // is called again after the next sleep, so it must bear repeated calls.
        if (waitedLong && dropStaleRecord)
            dropStaleRecord();
    }
}

QString FramingText(const QString &path, const QString &key)
{
    return LayerSettings::read(path, key);
}

bool FramingYes(const QString &path, const QString &key)
{
    return LayerSettings::read(path, key) == QLatin1String("Y");
}

qint64 FramingWhole(const QString &path, const QString &key)
{
    return LayerSettings::readNumber(path, key);
}

void RaiseSettingOverflow(const QString &setting, int bits)
{
    throw RaisedError(System_Overflow, QString(),
                      QStringLiteral("Overflow: %1 is beyond the %2-bit range").arg(setting).arg(bits));
}

qint16 FramingWhole16(const QString &path, const QString &key)
{
    if (const std::optional<qint16> value = CheckedFit<qint16>(FramingWhole(path, key)))
        return *value;
    // This call does not return, so no path leaves the function without a value.
    RaiseSettingOverflow(key, 16);
}

qint32 FramingWhole32(const QString &path, const QString &key)
{
    if (const std::optional<qint32> value = CheckedFit<qint32>(FramingWhole(path, key)))
        return *value;
    RaiseSettingOverflow(key, 32);
}

qint16 SettingAbs16(qint16 value, const QString &setting)
{
    if (const std::optional<qint16> absolute = CheckedAbs<qint16>(value))
        return *absolute;
    RaiseSettingOverflow(setting, 16);
}

int FramingIntervalMs(double seconds, const QString &setting)
{
    // 1.25 s gives 1250. Beyond 2147483.647 s the count no longer fits 32 bits and the throw below
    // names the setting.
    if (const std::optional<qint32> ms = RoundToInteger<qint32>(seconds * 1000.0))
        return *ms;
    RaiseSettingOverflow(setting, 32);
}

qint16 ReplyTimeOutSeconds(double seconds, const QString &setting)
{
    // 2.5 gives 2 and 3.5 gives 4. 32767.5 would round to 32768, which does not fit and ends in
    // the overflow error.
    if (const std::optional<qint16> whole = RoundToInteger<qint16>(seconds))
        return *whole;
    throw RaisedError(System_Overflow, QString(),
                      QStringLiteral("Overflow: %1 gives a reply time-out beyond 32767 seconds").arg(setting));
}

double FramingDecimal(const QString &path, const QString &key)
{
    bool ok = false;
    const double value = LayerSettings::read(path, key).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString SecondsText(double seconds)
{
    // Twelve significant digits hide binary tails: 0.1 + 0.2 shows as 0.3.
    return QString::number(seconds, 'g', 12);
}

FramingBasics ReadFramingBasics(const QString &protPath)
{
    FramingBasics basics;
    basics.checkName = FramingText(protPath, QStringLiteral("CheckSum"));
    // Derived from the name just read, so the length used to split a frame matches the check used
    // to build it.
    basics.checkLen = GetChecksumLen(basics.checkName);
    basics.readCharMs = FramingWhole32(protPath, QStringLiteral("RecBuffTimeOut"));
    basics.maxRecLen = FramingWhole32(protPath, QStringLiteral("RecMaxLength"));
    basics.maxDepth = FramingWhole32(protPath, QStringLiteral("MaxStackCount"));
    return basics;
}

void ReportReadCharTimeOut(ProtMainClass &layer, const QString &partial, double seconds)
{
    layer.OnMonDisplay(MonRecSendRepeat, partial);
    layer.OnError(Prot_TimeOut, QStringLiteral("ReadChar/moReadCharTimer_Timer"),
                  QStringLiteral("RecBuffTimeOut[") + SecondsText(seconds) + QStringLiteral("sec.] in Data-$"));
}

void DropTimedOutRecord(ProtMainClass &layer, TimerControl *timer, QString &buffer, bool &inRecord, double seconds)
{
    StopFramingTimer(timer);
    // Must come before the clear below, since it shows the partial record held in buffer.
    ReportReadCharTimeOut(layer, buffer, seconds);
    buffer.clear();
    inRecord = false;
}

void RefuseNestedDelivery(qint64 depth, qint64 maxDepth, qint32 deliverWord)
{
    // depth counts the deliveries already open: with maxDepth 32 a record at depth 31 still passes
    // and one at depth 32 is refused. Nothing is counted here; DeliverHeldOpen does that.
    if (depth >= maxDepth)
        throw RaisedError(Prot_Stack, QString(), QStringLiteral("Internal stack overflow, record ignored"));
    if (deliverWord & SendAckInReceive)
        throw RaisedError(Prot_Global, QString(),
                          QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
}

void DeliverHeldOpen(ProtMainClass &layer, const QString &className, const QString &data, qint64 &depth,
                     qint32 &deliverWord, const std::function<void()> &acknowledge)
{
    // Remembered rather than undone by a decrement, because deliveries nested in the handlers may
    // have changed depth by the time an error arrives.
    const qint64 depthBefore = depth;
    try {
        ++depth;
        // Set before the handlers run: a record completed by events inside them must already find
        // the bit in RefuseNestedDelivery.
        deliverWord |= SendAckInReceive;
        layer.OnReceived(data, true);
        acknowledge();
        // The bit ends with the acknowledgement. While DeliverHeld then waits in awaitEnd, only
        // the depth limit holds back further records.
        deliverWord &= ~qint32(SendAckInReceive);
    } catch (const RaisedError &e) {
        // Flag and depth are put right before the releasing call, so they are correct even if that
        // call throws as well.
        deliverWord &= ~qint32(SendAckInReceive);
        depth = depthBefore;
        layer.OnReceived(QString(), false);
        throw e.withSource(className + QStringLiteral("/ReadRec/"));
    }
}

void DeliverHeld(ProtMainClass &layer, const QString &className, const QString &data, qint64 &depth,
                 qint32 &deliverWord, const std::function<void()> &acknowledge, const std::function<void()> &awaitEnd)
{
    // Taken before DeliverHeldOpen, which returns with depth one higher; a failure in awaitEnd
    // goes back to the level on entry.
    const qint64 depthBefore = depth;
    // Stays outside the try: on error it has already released the queue and prefixed the source,
    // and catching it here would do both twice.
    DeliverHeldOpen(layer, className, data, depth, deliverWord, acknowledge);
    try {
        if (awaitEnd)
            awaitEnd();
        // Kept at 0 or above, since depth is the caller's and may have been lowered while awaitEnd
        // let events run.
        depth = qMax<qint64>(0, depth - 1);
        layer.OnReceived(QString(), false);
    } catch (const RaisedError &e) {
        depth = depthBefore;
        layer.OnReceived(QString(), false);
        throw e.withSource(className + QStringLiteral("/ReadRec/"));
    }
}

void ReleaseHeldDeliveries(ProtMainClass &layer, const QString &className, int &pending, qint64 &depth)
{
    while (pending > 0) {
        // Both counts go down before the call, so an entry made again from OnReceived does not
        // release the same delivery twice, and an error cannot repeat it. With pending 2, depth 2
        // and both calls failing, two errors are reported and both counts end at 0.
        --pending;
        depth = qMax<qint64>(0, depth - 1);
        try {
            layer.OnReceived(QString(), false);
        } catch (const RaisedError &e) {
            ReportReceiveError(layer, className + QStringLiteral("/ReadRec/"), e);
        }
    }
}

QString CheckBeforeEtxFrame(const QString &checkName, int checkLen, const QString &data, bool keepCheck,
                            QString &lastCheck)
{
    // With keepCheck set, lastCheck must still hold the check of this data from an earlier call,
    // as it goes into the frame untested.
    if (!keepCheck)
        lastCheck = CalcChecksum(checkName, data, qint16(checkLen));
    return Ctl::str(Ctl::STX) + data + lastCheck + Ctl::str(Ctl::ETX);
}

CheckedFrameParts SplitCheckBeforeEtx(const QString &frame, int checkLen)
{
    // With checkLen 1, a frame of STX, AB7 and ETX gives the data AB and the check 7. When less
    // than checkLen stands between the ends, data is empty and check takes all of it.
    const QString inner = frame.mid(1, frame.size() - 2);
    return {inner.left(qMax<qsizetype>(0, inner.size() - checkLen)), inner.right(checkLen)};
}

Variant FrameMonValue(const ObjPropertyCol &col, const QString &frame, const QString &data)
{
    if (IsMaskNeeded(col, 8))
        return Variant::array({Variant(frame), Variant(data)});
    return Variant(frame);
}

QString CheckSumMismatchText(const QString &expected, const QString &received)
{
    // The two-argument form fills both markers in one pass, so a percent sign and digit within the
    // expected check are not taken for a marker.
    return QStringLiteral("Invalid CheckSum Expected:\"%1\"/Received:\"%2\"").arg(expected, received);
}

QString QuotedRecord(const QString &lead, const QString &record)
{
    // Joined rather than formatted, so percent signs in the record stay as they are.
    return lead + QLatin1Char('"') + record + QLatin1Char('"');
}

QString ShownRecord(const ObjPropertyCol *col, LinkMaskDecision &decision, const QString &record,
                    const QString &monRecord)
{
    // What the device is sent counts as received on its side of the link.
    if (col && !decision.needed(*col, MonRecReceived))
        return record;
    // Also reached without a col: the record is shown in clear only when a col is given and its
    // decision says no masking.
    return monRecord.isEmpty() ? QString::fromUtf16(kMaskedDataText) : monRecord;
}

void RaiseShutDownWhileSending(const QString &ownSource, const QString &record)
{
    throw RaisedError(Prot_Global, ownSource, QuotedRecord(QStringLiteral("Error ShutDown while sending: "), record));
}

qint32 SendFailureBits(qint32 errorNumber)
{
    if (errorNumber == Prot_ExpEnq)
        return SendEnqExpired;
    if (errorNumber == Prot_ExpNak)
        return SendNakExpired | SendOtherError;
    return SendOtherError;
}

void ReportSendError(ProtMainClass &layer, const QString &className, const RaisedError &error, qint32 &piResult)
{
    // Added to the word, not assigned: one that already holds 4 and now fails with Prot_ExpNak
    // becomes 14.
    piResult |= SendFailureBits(error.number());
    layer.OnError(error.number(), className + QStringLiteral("/Send/") + error.source(), error.description());
}

void ReportReceiveError(ProtMainClass &layer, const QString &ownSource, const RaisedError &error)
{
    // A source already set, such as the one DeliverHeld builds, is kept unchanged.
    layer.OnError(error.number(), error.source().isEmpty() ? ownSource : error.source(), error.description());
}

void FramingInput::append(const QString &piece)
{
    // Once all is read, the piece replaces the old text, so the queue does not grow with
    // characters already handled.
    if (m_pos >= m_text.size()) {
        m_text = piece;
        m_pos = 0;
    } else {
        m_text += piece;
    }
}

void FramingInput::feed(const QString &piece, const std::function<void(QChar)> &read)
{
    append(piece);
    // If read throws, the characters behind the failing one stay queued for the next call.
    readUntil([] { return false; }, read);
}

bool FramingInput::readUntil(const std::function<bool()> &stop, const std::function<void(QChar)> &read)
{
    // The position moves on before read gets its character, and the size is tested afresh each
    // round. A nested append or readUntil thus goes on behind the current character: with AB
    // queued and C appended while A is read, the order is A, B, C.
    while (!stop() && m_pos < m_text.size())
        read(m_text.at(m_pos++));
    if (m_pos >= m_text.size()) {
        m_text.clear();
        m_pos = 0;
    }
    // Asked again, because the last character may have fulfilled it just as the text ran out.
    return stop();
}

bool FramingSendGuard::refuse(ProtMainClass &layer, const QString &className, const QString &record,
                              qint32 &piResult) const
{
    // Reports instead of throwing, and leaves the busy flag alone: it belongs to the first send,
    // and a refused guard does not clear it.
    piResult |= SendOtherError;
    const QString text = QStringLiteral("Send refused while the previous record waits for its answer: ");
    layer.OnError(Prot_Global, className + QStringLiteral("/Send/"), QuotedRecord(text, record));
    return false;
}

} // namespace qor
