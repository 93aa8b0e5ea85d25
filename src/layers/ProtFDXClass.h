// The FDX full-duplex framing ("LLC_FDX"): records STX, data, ETX and a
// block check, every good record acknowledged with ACK and every bad one
// with NAK, an ENQ answered by how long ago the last good record came, sends
// with ENQ polling and repetitions, and XON/XOFF flow control from the
// device. Records from the device are taken while a send waits.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtFDXClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtFDXClass(QObject *parent = nullptr);
    ~ProtFDXClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    // answerToEnq: the answer to the device's ENQ, else the ACK of a record.
    void sendAck(bool answerToEnq, qint32 &result);
    QString buildFrame(const QString &data, bool monitorOnly);
    void moReadCharTimer_Timer() override;
    void moXONTimer_Timer();

    double m_readCharTimeOut = 0.5, m_ackTimeOut = 3, m_enqTimeOut = 3, m_ackValidity = 4;
    int m_xonMs = 10000;
    int m_enqRetries = 3, m_sendRetries = 3;
    bool m_enqUnlimited = false, m_sendUnlimited = false;
    qint32 m_postAckDelayMs = 0;

    QString m_checkField;
    bool m_ackReceived = false, m_nakReceived = false;
    // Clock time of the last good record; below 0 before the first.
    double m_lastGoodRecord = -1;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_xonTimer;
};

} // namespace qor
