// What the block framings (BMP, BSC, FDX, HDX, BLK) share: their run-time
// timers on the object's window, waits that let events run on the one window
// thread, the typed reading of their settings, the queue of received bytes,
// the held delivery of a record with its refusals, the texts and send-result
// bits of their errors, and the guard that turns away a second Send while
// the first one still waits for its handshake.
#pragma once

#include "core/Rounding.h"
#include "core/Variant.h"
#include "layers/ProtMainClass.h"
#include "monitor/MonLineTags.h"

#include <QString>
#include <functional>

namespace qor {

class LayerObject;
class LinkMaskDecision;
class ObjPropertyCol;
class ProtMainClass;
class RaisedError;
class TimerControl;

// The control characters of the framings.
namespace Ctl {
inline constexpr char16_t NUL = 0x00, SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06,
                          LF = 0x0A, CR = 0x0D, DLE = 0x10, DC1 = 0x11, DC3 = 0x13, NAK = 0x15, SYN = 0x16,
                          ETB = 0x17;
inline QString str(char16_t c)
{
    return QString(QChar(c));
}
} // namespace Ctl

// The timer control of that name ("tim" + ObjName + suffix) on the object's
// window, disabled, its tick tied to onTick alone. A failure names source.
TimerControl *FramingTimer(ObjPropertyCol &col, const QString &suffix, QObject *receiver, const QString &source,
                           const std::function<void()> &onTick);
// Restarts a timer with an interval in milliseconds (0 leaves it stopped).
void RestartFramingTimer(TimerControl *timer, int ms);
void StopFramingTimer(TimerControl *timer);
bool FramingTimerRunning(const TimerControl *timer);

// Lets events run for ms milliseconds, in steps of stepMs.
void FramingSleep(int ms, int stepMs);
// Lets events run until done() or seconds have passed on the monotonic
// clock (a window of any length), polling every stepMs; a layer
// released meanwhile (its link ended) ends the wait at once. True when
// done() ended the wait. restart, when given and found set, starts the clock
// afresh and is cleared.
bool FramingWait(const LayerObject &layer, double seconds, const std::function<bool()> &done, int stepMs,
                 bool *restart = nullptr);
// True while the main window has a start or stop request pending, or once the
// layer has been released: a send then stops as at a shutdown.
bool FramingStopping(const LayerObject &layer);
// The line-free wait before a send: lets events run while lineBusy() holds.
// Once it has lasted 10 s a pending stop request raises Prot_Global "Error
// ShutDown while ReceivingData & sending: " with the record; a release of the
// layer raises it at once. A layer without read-char time-out passes
// dropStaleRecord: nothing else would end an unfinished record, so after
// 10 s it is dropped as a time-out. A line still busy after the layer's
// bound (its lineBusyLimitMs, counted from sinceMs on the monotonic clock
// for RaiseIfLineBusyTooLong) raises Prot_Global "Line busy for <n> s,
// record not sent: " with the record.
void RaiseIfLineBusyTooLong(qint64 sinceMs, const QString &ownSource, const QString &record, qint64 limitMs);
void WaitForFreeLine(const ProtMainClass &layer, const std::function<bool()> &lineBusy, int stepMs,
                     const QString &record, const QString &ownSource,
                     const std::function<void()> &dropStaleRecord = {});

// Settings as the framings read them; a missing key raises the store's error.
QString FramingText(const QString &path, const QString &key);
bool FramingYes(const QString &path, const QString &key);
qint64 FramingWhole(const QString &path, const QString &key);
// A whole-number setting held at 16 or 32 bits, as Init converts it: one
// beyond that width is the overflow error naming the setting, so that Init
// fails and the link does not start, rather than a wrapped value taking its
// place (a retry count of 40000 turning into an endless one).
qint16 FramingWhole16(const QString &path, const QString &key);
qint32 FramingWhole32(const QString &path, const QString &key);
// The absolute value of a 16-bit setting (a retry count whose sign is its
// endless flag): -32768 has none at that width and is the overflow error
// naming the setting.
qint16 SettingAbs16(qint16 value, const QString &setting);
// The overflow error of a setting that does not fit bits bits.
[[noreturn]] void RaiseSettingOverflow(const QString &setting, int bits);
// A timer interval in milliseconds from a time-out in seconds, rounded
// halves to even; one beyond 32 bits is the overflow error naming the
// setting it came from.
int FramingIntervalMs(double seconds, const QString &setting);
// A decimal number; text that is none counts as 0.
double FramingDecimal(const QString &path, const QString &key);
// A time-out in seconds as the 16-bit whole number that ReplyTimeOut
// answers: rounded halves to even. One beyond 16 bits is the overflow error
// naming the setting it came from; the framings convert it in Init, so that
// such a setting fails Init and the link does not start.
qint16 ReplyTimeOutSeconds(double seconds, const QString &setting);
// Seconds in their shortest decimal form ("0.5", "3").
QString SecondsText(double seconds);

// The settings of the object's framing node that every block framing reads:
// CheckSum, RecBuffTimeOut, RecMaxLength and MaxStackCount, the last three
// as 32-bit whole numbers (one beyond is the overflow error).
struct FramingBasics
{
    QString checkName;
    int checkLen = 0;
    qint32 readCharMs = 500;
    qint32 maxRecLen = 64000;
    qint32 maxDepth = 32;
};
FramingBasics ReadFramingBasics(const QString &protPath);

// Shows the partial record as dropped and reports the read-char time-out:
// "RecBuffTimeOut[" seconds "sec.] in Data-$".
void ReportReadCharTimeOut(ProtMainClass &layer, const QString &partial, double seconds);
// The read-char time-out of a record: stops the timer, reports the partial
// record and drops it.
void DropTimedOutRecord(ProtMainClass &layer, TimerControl *timer, QString &buffer, bool &inRecord, double seconds);

// Refuses a record beyond the maximum delivery depth (Prot_Stack), or one
// that completed while the previous record was still being delivered or
// acknowledged (Prot_Global): bit 0x100 of deliverWord marks that.
void RefuseNestedDelivery(qint64 depth, qint64 maxDepth, qint32 deliverWord);
// Hands one record up the way the acknowledging framings do: with the
// owner's queue held (OnReceived with True), then acknowledge() with bit
// 0x100 set in deliverWord, then awaitEnd() (the end of the device's
// exchange, where the framing waits for one), and the releasing OnReceived.
// An error of the owner's handlers still releases the queue and restores the
// depth; it goes on with className + "/ReadRec/" before its source.
void DeliverHeld(ProtMainClass &layer, const QString &className, const QString &data, qint64 &depth,
                 qint32 &deliverWord, const std::function<void()> &acknowledge,
                 const std::function<void()> &awaitEnd = {});
// The first half of DeliverHeld, for a framing whose device ends its
// exchange later (with an EOT read as any other character): the record goes
// up with the owner's queue held and is acknowledged; the depth stays
// counted until ReleaseHeldDeliveries gives it back. An error of the owner's
// handlers releases the queue at once and restores the depth.
void DeliverHeldOpen(ProtMainClass &layer, const QString &className, const QString &data, qint64 &depth,
                     qint32 &deliverWord, const std::function<void()> &acknowledge);
// Releases the pending held deliveries, one releasing OnReceived each with
// its depth given back; an error of the owner's handlers is reported under
// className + "/ReadRec/" and the next one is released all the same.
void ReleaseHeldDeliveries(ProtMainClass &layer, const QString &className, int &pending, qint64 &depth);

// A frame of STX, data, check and ETX. The check of data is computed
// afresh into lastCheck, or lastCheck is used again when keepCheck is set.
QString CheckBeforeEtxFrame(const QString &checkName, int checkLen, const QString &data, bool keepCheck,
                            QString &lastCheck);
// The data and the check (its last checkLen characters) of such a frame.
struct CheckedFrameParts
{
    QString data;
    QString check;
};
CheckedFrameParts SplitCheckBeforeEtx(const QString &frame, int checkLen);

// The monitor value of a received frame: the two-element list (frame, data)
// when lines of type 8 must be masked for the object, else the frame.
Variant FrameMonValue(const ObjPropertyCol &col, const QString &frame, const QString &data);
// "Invalid CheckSum Expected:"..."/Received:"... with both checks quoted.
QString CheckSumMismatchText(const QString &expected, const QString &received);
// Text with the record in double quotes, for the shutdown errors.
QString QuotedRecord(const QString &lead, const QString &record);
// The record as the error texts of a send may quote it: as it stands on a
// link that shows what it sends in clear, else the driver's masked form of
// it (the send's monitor buffer) or, without one, "MASKED-DATA". Error texts
// reach the monitor, the log and error e-mails, so card data in a record
// must not ride along in clear.
QString ShownRecord(const ObjPropertyCol *col, LinkMaskDecision &decision, const QString &record,
                    const QString &monRecord);
// Prot_Global "Error ShutDown while sending: " with the record in quotes.
[[noreturn]] void RaiseShutDownWhileSending(const QString &ownSource, const QString &record);

// The send-result bits of a failed send by its error: 4 for Prot_ExpEnq, 2
// and 8 for Prot_ExpNak (a record the device kept refusing is not delivered,
// and 8 is what the drivers test), 8 for any other.
qint32 SendFailureBits(qint32 errorNumber);
// Sets the bits and raises OnError with className + "/Send/" before the source.
void ReportSendError(ProtMainClass &layer, const QString &className, const RaisedError &error, qint32 &piResult);
// Raises OnError for an error of a receive step: an error without a source of
// its own gets ownSource (for example "ProtBMPClass/ReadRec").
void ReportReceiveError(ProtMainClass &layer, const QString &ownSource, const RaisedError &error);

// The received characters not yet read. Received appends its piece and
// reads on; a Received entered again from the events a delivery lets run
// appends to the same queue, so nested calls keep the line's order.
class FramingInput
{
public:
    void append(const QString &piece);
    // Appends a received piece and reads on to the end of the unread ones.
    void feed(const QString &piece, const std::function<void(QChar)> &read);
    // Hands unread characters to read, one at a time, until stop() holds or
    // none is left; the result is stop().
    bool readUntil(const std::function<bool()> &stop, const std::function<void(QChar)> &read);
    // The characters not read yet (behind the one being read).
    qsizetype unread() const { return m_text.size() - m_pos; }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// Marks a Send of a layer as under way. A Send that finds one already under
// way (entered again from the events its wait lets run) is refused: its
// record would otherwise share, and corrupt, the first one's handshake flags.
class FramingSendGuard
{
public:
    explicit FramingSendGuard(bool &busy) : m_busy(busy), m_refused(busy) { m_busy = true; }
    ~FramingSendGuard()
    {
        if (!m_refused)
            m_busy = false;
    }
    FramingSendGuard(const FramingSendGuard &) = delete;
    FramingSendGuard &operator=(const FramingSendGuard &) = delete;

    bool refused() const { return m_refused; }
    // Reports the refusal through the layer, sets bit 8 and gives False.
    bool refuse(ProtMainClass &layer, const QString &className, const QString &record, qint32 &piResult) const;

private:
    bool &m_busy;
    bool m_refused;
};

} // namespace qor
