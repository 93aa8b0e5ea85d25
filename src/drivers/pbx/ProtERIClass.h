// The ERI framing ("LLC_ERI") of the ER1 and ER9 switches: an explicit
// link-level state machine. Towards the switch it is the polling side: idle,
// it polls with ENQ and closes each answered poll with EOT. A record goes
// as ENQ, ACK awaited, the framed record (0x81 0x01 0x00, a sequence byte,
// 0x82, the text, ETX and the block check), ACK awaited, EOT; a NAK closes
// the exchange and the record goes again from ENQ. Records from the switch
// are checked, handed up through the held receive queue and acknowledged
// (or refused with NAK). Every state change is shown on the monitor.
#pragma once

#include "layers/ProtMainClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtERIClass : public ProtMainClass
{
    Q_OBJECT
public:
    enum LinkState : qint32 {
        Idle = 0,
        SendEnq = 1,
        SendWaitForEnqAck = 2,
        SendOpen = 3,
        SendWaitForDataAck = 4,
        SendClosing = 5,
        SendClosed = 6,
        ReceivingRecord = 7,
        ReceivingWaitForEot = 8,
        PollingWaitForAck = 9,
        DelayBeforeIdle = 10,
    };

    explicit ProtERIClass(QObject *parent = nullptr);
    ~ProtERIClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    qint32 state() const { return m_state; }
    static QString StateName(qint32 state);

private:
    void ReadChar(QChar c);
    void ReadRec(const QString &frame);
    QString BuildFrame(const QString &text, bool monitorCopy);
    void SetState(qint32 state, int intervalMs);
    void ChangeState(qint32 state);
    void ResetReceive();
    void sendControl(char16_t c, qint32 &piResult);
    void moPollTimer_Timer();
    void moReadCharTimer_Timer();

    ObjPropertyCol *m_col = nullptr;
    QString m_llcPath;
    QString m_checkName = QStringLiteral("CKS_NONE");
    qint16 m_checkLen = 0;
    bool m_ignoreCheck = false;
    int m_pollMs = 10000;
    int m_ackMs = 3000;
    int m_enqMs = 3000;
    qint32 m_readCharMs = 500;
    qint64 m_maxRecLen = 64000;
    qint64 m_maxDepth = 30;
    qint32 m_state = Idle;
    qint32 m_sequence = 15;
    qint32 m_lastSequence = 15;
    QString m_buffer;
    QString m_check;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
    qint64 m_depth = 0;
    QPointer<TimerControl> m_pollTimer;
    QPointer<TimerControl> m_readCharTimer;
};

} // namespace qor
