// The JIS framing ("LLC_JIS"): a half-duplex line with bidding. A sender
// bids with its ENQ sequence (for example "0", blank, ENQ), the other side
// grants with ACK (or DLE ":"), the record goes as STX, header, data, ETX
// and a check, is answered ACK or NAK and the sender closes with EOT. A
// received record is handed up only at the sender's EOT; a lone ENQ asks for
// the last answer again. Every difference between the switches that use it
// is a setting.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtJISClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtJISClass(QObject *parent = nullptr);
    ~ProtJISClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, header, data, ETX and the check over header, data and ETX; keepCheck
    // reuses the check last computed (the monitor copy of a record).
    QString BuildRecord(const QString &data, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void readElement();
    void ReadRec(const QString &buffer);
    void deliverPending();
    void sendCtl(const QString &bytes);
    void SendAck();
    void SendNak();
    void SetLastAnswer(const QString &answer);
    void StopReadChar();
    void StartStateTimer();
    void StopStateTimer();
    void restartReadChar();
    void moReadCharTimer_Timer() override;
    void moStateTimer_Timer();
    void moLastAnswerTimer_Timer();

    qint32 m_readCharMs = 0;
    double m_enqTimeOut = 5;
    int m_replyTimeOut = 3;
    int m_enqRetries = 3;
    bool m_enqEndless = true;
    bool m_checkTrailingEnq = true;
    bool m_answerRviWithEot = false;
    QString m_enqSequence;
    QString m_header;
    qint64 m_removeHeader = 0;

    // Characters of the current delivery that follow the one being read.
    qsizetype m_following = 0;
    bool m_waitingForRecord = false;
    bool m_ackReceived = false, m_nakReceived = false, m_enqPhase = false;
    QString m_lastAnswer;
    QString m_pending;
    QString m_checkField;
    bool m_ackPending = false;
    QPointer<TimerControl> m_stateTimer;
    QPointer<TimerControl> m_lastAnswerTimer;
};

} // namespace qor
