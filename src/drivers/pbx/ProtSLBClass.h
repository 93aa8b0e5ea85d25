// The framing of the SL1 switches behind a Bytec box ("LLC_SLB"): each
// record between STX and ETX carries a two-digit sequence number and a
// two-digit op-code before its data, and its check characters before the
// ETX. Data records (even op-codes) are answered one by one with the next
// odd op-code, a record sent is repeated until it is answered, and the link
// is (re)synchronised with the record "00000" and its answer 01.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtSLBClass : public ProtBlockClass
{
    Q_OBJECT
public:
    enum SendState : qint32 {
        SlbIdle = 0,
        SlbWaitAnswer = 1,
        SlbResync = 2,
    };

    explicit ProtSLBClass(QObject *parent = nullptr);
    ~ProtSLBClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    SendState sendState() const { return m_sendState; }
    qint32 expectedSeq() const { return m_expectedSeq; }
    // STX, body, check and ETX; keepCheck reuses the check last computed.
    QString BuildFrame(const QString &body, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void readDataRecord(qint32 seq, qint32 opCode, const QString &body);
    // The answer to a record: its sequence number, op-code + 1, "0" or "1".
    void sendAnswer(qint32 seq, qint32 opCode, bool positive);
    void sendResync(qint32 piResult);
    // Lets events run until the pending record is answered or the answer
    // time-out has passed.
    void waitForAnswer();
    void moReadCharTimer_Timer() override;
    void moInitTimer_Timer();

    qint64 m_readCharMs = 500;
    bool m_ignoreChecksum = true;
    bool m_reInitOnExpEnq = false;
    int m_ackTimeOut = 3;
    qint64 m_sendRetries = 5;
    QString m_lastCheck;
    SendState m_sendState = SlbResync;
    qint32 m_pendingOpCode = 0;
    qint32 m_sendSeq = 1;
    qint32 m_expectedSeq = 1;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_initTimer;
};

} // namespace qor
