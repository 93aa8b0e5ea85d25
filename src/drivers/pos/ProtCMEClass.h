// The CME framing ("LLC_CME"): a record travels as "<", its length in
// decimal digits, ">" and the text, with nothing behind it; the control
// words "<ENQ>", "<ACK>" and "<NAK>" are five characters each. Every good
// record is acknowledged with "<ACK>", a record that cannot be taken is
// dropped without an answer (the device sends it again), and a sent record
// is repeated until the device answers "<ACK>" or the retries run out. The
// idle line is polled with "<ENQ>" at a period; a poll the device never
// answers is reported as a failure of the framing. For the CME type the
// text is an XML text and ends at its last ">". A header that is not a
// positive number is dropped once its ">" arrives; what is collected is
// bounded by the read-char time-out and RecMaxLength from the first "<".
#pragma once

#include "layers/ProtBlockClass.h"
#include "monitor/LinkMaskDecision.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtCMEClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtCMEClass(QObject *parent = nullptr);
    ~ProtCMEClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The length in the header of the text: -2 when it does not begin with
    // "<", 0 while it holds no ">" or when what stands between is no
    // number, -1 for a number beyond 32 bits, else that number.
    static qint64 GetHeaderLength(const QString &text);

private:
    void ReadChar(QChar psChar) override;
    void controlWord(const QString &word);
    // The record of the buffer once it is whole.
    bool completeRecord(QString &record) const;
    void deliver(const QString &frame, const QString &record);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();
    void moPollAnswerTimer_Timer();
    void sendEnq();

    QString m_cmePath;
    bool m_xmlRecords = false; // the CME type: the text ends at its last ">"
    qint32 m_readCharMs = 500;
    qint64 m_ackTimeOutMs = 15000;
    qint64 m_enqTimeOutMs = 15000;
    qint64 m_sendRetries = 2;
    qint64 m_pollSeconds = 30;
    qint64 m_pollLimit = 3;
    bool m_pollUnlimited = true;

    int m_state = 0;     // 0 idle, 1 header, 2 text
    qint64 m_length = 0; // of the text, by its header
    qsizetype m_headerLength = 0;
    bool m_sending = false;
    bool m_ackReceived = false, m_nakReceived = false, m_enqReceived = false;
    qint64 m_pollTicks = 0, m_pollRepeats = 0;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_pollTimer, m_pollAnswerTimer;
    LinkMaskDecision m_maskDecision;
};

} // namespace qor
