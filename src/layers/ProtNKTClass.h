// The NKT framing ("LLC_NKT"): records STX, data, ETX and a block check.
// Every good record is acknowledged with ACK and an ENQ of the device is
// answered with ACK; a bad record is dropped without an answer (the framing
// never sends NAK or EOT). The device is polled with ENQ at an interval,
// and a send may bid for the line with ENQ first; a record is repeated
// until the device answers ACK or the retries run out. Its waits run on the
// monotonic clock, so windows of any length hold.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtNKTClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtNKTClass(QObject *parent = nullptr);
    ~ProtNKTClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    QString buildFrame(const QString &data, bool monitorOnly);
    // An answer of the device to an ENQ or a record.
    void answerReceived(bool ack);
    // Sends what until the device answers or the attempts run out; true
    // when it answered ACK. An attempt waits seconds for the answer.
    bool sendAttempts(const QString &what, const QString &mon, double seconds, int attempts, bool unlimited,
                      qint32 &piResult);
    [[noreturn]] void raiseUnanswered(const QString &frame, const QString &retriesText);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();

    QString m_nktPath;
    bool m_ignoreCheck = false, m_eotIsAck = false, m_sendEnq = false;
    qint32 m_readCharMs = 500;
    qint16 m_ackTimeOut = 3; // whole seconds
    double m_enqTimeOut = 3; // seconds
    int m_enqRetries = 4;
    bool m_enqUnlimited = true;
    int m_pollMs = 0, m_pollAnswerMs = 0;

    QString m_checkField;
    bool m_sending = false;
    bool m_ackReceived = false, m_nakReceived = false;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_pollTimer, m_pollAnswerTimer;
};

} // namespace qor
