// The default character framing: records between start and end characters,
// an optional header, an optional block check and an optional ENQ/ACK/NAK
// handshake. Serves the framing names N, STD, ISO, ISOA, VXCV24 and VXCTCP
// and every name without a framing class of its own (start STX, end ETX, no
// handshake). Received bytes may arrive in pieces of any size. Characters
// outside a record are line noise: a run of them is shown as one line with
// its count, before the layer's next line or error, or once the line has
// been quiet for the receive time-out (at the end of the piece without one).
#pragma once

#include "layers/NoiseRun.h"
#include "layers/ProtMainClass.h"
#include "monitor/LinkMaskDecision.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtClass : public ProtMainClass
{
    Q_OBJECT
public:
    explicit ProtClass(QObject *parent = nullptr);
    ~ProtClass() override;

    // Reads the settings of the object's framing node; a missing required
    // setting raises the configuration store's error.
    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return m_replyTimeOut; }
    void Received(const QString &psBuffer) override;
    // Sends one record and runs the handshake: up to four waits of
    // ReplyTimeOut, with an ENQ (or, after a NAK, the frame again) before
    // each but the first. A second Send while one waits is refused.
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The frame of one record as Send writes it.
    QString BuildFrame(const QString &data) const;
    // The check characters of the data of one record.
    QString CheckChars(const QString &data) const;

private:
    void receiveStep(QStringView piece);
    // How many characters of piece can go into the open record at once
    // without one of them ending it; 0: one at a time.
    qsizetype plainRun(QStringView piece) const;
    // Where a piece that is exactly one complete record, received while no
    // record is open, ends its scan (the size before its check
    // characters); -1 for any other piece, which goes character by
    // character and in runs.
    qsizetype wholeRecordScanPos(QStringView piece) const;
    // How many characters at the start of piece can open nothing (no
    // record start, no control), received while no record is open.
    qsizetype noiseRun(QStringView piece) const;
    // Shows the open noise run.
    void showNoise();
    // Hides the layer's own: an open noise run is shown first, so the lines
    // keep the order of the line's bytes.
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer);
    void readRec(const QString &record, qsizetype scanPos);
    void acceptRecord(const QString &data);
    void answerEnq(const QString &record);
    void readCharTimeOut();
    void dropUnstartable();
    bool canStart(QStringView head) const;
    bool opensWithControl(QStringView text) const;
    bool isEmptyRecordText(const QString &data) const;
    bool isEmptyRecordFrame(const QString &buffer) const;
    QString frameWith(const QString &data, const QString &check) const;
    void showRecord(qint32 type, const QString &record, const QString &data);
    void fail(qint32 number, const QString &source, const QString &descr);

    ObjPropertyCol *m_col = nullptr;
    LinkMaskDecision m_maskDecision;
    QPointer<TimerControl> m_timer;

    // The block check by its setting, decided once at Init.
    enum class CheckKind { None, Vxccs, Lra, Other };

    // Settings.
    QString m_layer2;
    QString m_checkSum;
    CheckKind m_checkKind = CheckKind::Other;
    qint32 m_cksLen = 0;
    qint32 m_recBuffMs = 0;
    qint64 m_recMaxLength = 0;
    qint64 m_maxStackCount = 0;
    qint16 m_replyTimeOut = 3;
    bool m_enqAckN = false;
    bool m_dleFraming = false;
    bool m_vxcTcp = false;

    // Characters of the framing; empty when the framing has none.
    QString m_start, m_end, m_dle, m_header, m_eot, m_enq, m_ack, m_nak;
    QString m_dleStart, m_dleEnd;
    QString m_emptyFrame25, m_emptyFrame18;
    // The first characters of the record start and of the controls.
    QString m_openers;

    // Receive state.
    QString m_buffer;
    bool m_started = false;
    bool m_controlRecord = false;
    qsizetype m_scanPos = 0;
    bool m_dleOdd = false;
    int m_nesting = 0;
    qint32 m_sendResult = 0;
    qint64 m_lastAcceptedMs = -1;
    NoiseRun m_noise;

    // Send state.
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    bool m_sendWaiting = false;
};

} // namespace qor
