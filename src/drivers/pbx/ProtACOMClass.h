// The ACOM framing ("LLC_ACOM") of the ACOM switches: a record between STX
// and ETX with an optional check, answered ACK or NAK; a sender without an
// answer asks again with ENQ, EOT resets the exchange, DC1 and DC3 carry
// the flow control and DC2 the start-up handshake. A record whose ENQs ran
// out is remembered in the object's collection, so that its next send first
// asks whether the switch took it.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtACOMClass : public ProtBlockClass
{
    Q_OBJECT
public:
    enum AcomState : qint32 {
        AcomIdle = 0,
        AcomSendRec = 1,
        AcomWaitAck = 2,
        AcomRecvRec = 3,
        AcomWaitDc2 = 4,
        AcomXoffHold = 5,
        AcomAckRecv = 6,
        AcomXoffWaitAck = 7,
        AcomWaitXon = 8,
    };

    explicit ProtACOMClass(QObject *parent = nullptr);
    ~ProtACOMClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    AcomState state() const { return m_state; }
    // STX, data, ETX and the check over the data; keepCheck reuses the last.
    QString BuildRecord(const QString &data, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void readControl(QChar first);
    void ReadRec(const QString &record);
    void sendCtl(char16_t c);
    // Lets events run up to seconds while the state stays what it is.
    void waitWhile(AcomState state, double seconds);
    void moReadCharTimer_Timer() override;
    void moInitTimer_Timer();

    qint32 m_readCharMs = 500;
    bool m_ignoreChecksum = false;
    int m_ackTimeOut = 5;
    qint64 m_sendRetries = 3;
    QString m_startupMode;
    QString m_xoffAck;
    AcomState m_state = AcomIdle;
    QString m_lastReply;
    QString m_checkField;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_initTimer;
};

} // namespace qor
