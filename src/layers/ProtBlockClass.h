// What the block framings (BMP, BSC, FDX, HDX, BLK) keep alike: their
// object, the settings every one of them reads, the record being received
// with its delivery depth, the read-char timer, the queue of received bytes
// read one character at a time, and the flag of a Send under way.
#pragma once

#include "layers/FramingSupport.h"
#include "layers/NoiseRun.h"
#include "layers/ProtMainClass.h"
#include "monitor/LinkMaskDecision.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtBlockClass : public ProtMainClass
{
    Q_OBJECT
public:
    ~ProtBlockClass() override;

protected:
    explicit ProtBlockClass(QObject *parent = nullptr);

    // The start of Init: keeps poComm, makes the read-char timer ("tim" +
    // ObjName + timerSuffix) tied to moReadCharTimer_Timer and reads the
    // basics as ReadBasics does. A failure names initSource.
    FramingBasics BeginInit(ObjPropertyCol &poComm, const QString &timerSuffix, const QString &initSource);
    // Reads CheckSum, RecMaxLength and MaxStackCount of the framing node
    // into the members below; the read-char time-out is left to the caller,
    // each framing keeping it in its own unit.
    FramingBasics ReadBasics(const QString &protPath);
    // The body of Received: appends the piece and reads on, so bytes that
    // arrive while a delivery waits are read after the rest of this piece,
    // in the line's order.
    void FeedReceived(const QString &psBuffer);
    // One received character.
    virtual void ReadChar(QChar psChar) = 0;

    // Characters thrown away outside a record (line noise). A run of them
    // is shown as one line, with its count, when the next line is shown or
    // the received piece is read; remark, when given, follows that line.
    void DropNoise(const QString &chars, const QString &remark = QString());
    // Shows the noise run that is still open.
    void FlushNoise();
    // Hides the layer's own: an open noise run is shown first, so the lines
    // keep the order of the line's bytes.
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer);
    // The read-char timer ran out.
    virtual void moReadCharTimer_Timer() = 0;

    // The read-char time-out runs ms from now (0 leaves it stopped), or is
    // stopped. A framing that asked for the deferred timer (below) leaves
    // a running timer alone on every character and only moves the moment it
    // is due: the tick then waits for the rest, so the time-out still comes
    // ms after the last character, without a timer start and stop per
    // character. Otherwise the timer is started and stopped as asked.
    void restartReadChar(int ms);
    void stopReadChar();
    // Asks for the deferred read-char timer; every start and stop of it must
    // then go through restartReadChar and stopReadChar (a plain stop of the
    // timer is allowed).
    void useDeferredReadChar() { m_readCharDeferred = true; }
    // The tick of the read-char timer: hands a due time-out to
    // moReadCharTimer_Timer.
    void readCharTick();

    // The first steps of ReadChar where a record begins with a character
    // startsRecord accepts: stops the read-char timer and appends c. Outside
    // a record a character that begins none is dropped, as noise unless
    // quiet accepts it, and the result is false; otherwise the timer is
    // started afresh with readCharMs and the result is true.
    bool TakeRecordChar(QChar c, qint32 readCharMs, const std::function<bool(QChar)> &startsRecord,
                        const std::function<bool(QChar)> &quiet = {});
    // A record grown beyond its maximum length: shows it as shown, stops
    // the read-char timer, drops it and raises Prot_Frame "Record not
    // terminated or too long" under source.
    [[noreturn]] void DropOverlongRecord(const Variant &shown, const QString &source);
    // The read-char time-out where the framing keeps it in milliseconds:
    // stops the timer, shows the partial record, reports "RecBuffTimeOut["
    // readCharMs "ms] in Data-$" and drops the record.
    void DropTimedOutRecordMs(qint32 readCharMs);
    // Hands a record up without holding the owner's queue: refused
    // (Prot_Stack) beyond the maximum delivery depth; the depth is restored
    // whatever the owner's handlers do.
    void DeliverUnheld(const QString &data);
    // The Send of a framing whose records are lines: once the line is free
    // (a record being received ends at its end or its read time-out of
    // readCharMs; without one it is dropped after 10 s) the record and its
    // end go down, the monitor copy likewise. A failure is reported under
    // className with its send bits and gives false.
    bool SendLine(const QString &Buffer, const QString &end, qint32 &piResult, const QString &psMonBuffer,
                  qint32 readCharMs, const QString &className, const QString &ownSource);
    // The same for a framing that builds its own frame: frame(text, false)
    // frames the record, frame(text, true) the monitor copy.
    bool SendFramed(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer, qint32 readCharMs,
                    const QString &className, const QString &ownSource,
                    const std::function<QString(const QString &, bool)> &frame);

    // The transmissions of a framing whose peer answers each record with a
    // single ACK or NAK: the frame goes down up to attempts times, each time
    // followed by a wait of ackSeconds for an answer, until ack is set; it
    // ends early when the layer below did not write the frame or a stop is
    // requested. The answer flags are the receive side's; nak is cleared
    // before each transmission. The result is whether the last transmission
    // was answered NAK.
    bool TransmitUntilAcked(const QString &frame, const QString &monFrame, qint64 attempts, double ackSeconds,
                            const bool &ack, bool &nak, qint32 &piResult);

    // The record (or its frame) as the error texts of a send may quote it:
    // the driver's masked copy on a link that masks what it sends, since
    // those texts reach the monitor, the log and error e-mails.
    QString ShownSendRecord(const QString &record, const QString &monRecord);

    // The monitor value of a received frame as FrameMonValue gives it, with
    // the mask decision made once for the link's settings.
    Variant ReceivedFrameMonValue(const QString &frame, const QString &data);

    ObjPropertyCol *m_col = nullptr;
    LinkMaskDecision m_sendMask;
    LinkMaskDecision m_receiveMask;
    QString m_checkName;
    int m_n = 0;
    qint64 m_maxRecLen = 64000, m_maxDepth = 32;
    QString m_buffer;
    bool m_inRecord = false;
    qint64 m_depth = 0;
    bool m_sendBusy = false;
    FramingInput m_input;
    QPointer<TimerControl> m_readCharTimer;

private:
    bool m_readCharDeferred = false;
    // When the deferred read-char time-out is due; -1: stopped.
    qint64 m_readCharDueMs = -1;
    NoiseRun m_noise;
};

} // namespace qor
