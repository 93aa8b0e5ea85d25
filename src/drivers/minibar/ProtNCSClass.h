// The Trackcard cashless framing ("LLC_NCS"): every record, and every ENQ,
// ACK and NAK as well, travels as STX, content, ETX and a check over STX to
// ETX. A sent record is answered by ACK or NAK; without an answer ENQ asks
// for one, and a NAK makes the record go out again, within the configured
// time-outs and retries. A received record is handed up and then
// acknowledged; a wrong check is answered with NAK.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtNCSClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtNCSClass(QObject *parent = nullptr);
    ~ProtNCSClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, the content, ETX and the check over all three; keepCheck reuses
    // the last check.
    QString BuildFrame(const QString &content, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void sendCtl(char16_t c, qint32 &piResult);
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 2000;
    double m_ackTimeOut = 5;
    double m_enqTimeOut = 60;
    qint64 m_enqRetries = 1;
    bool m_enqEndless = true;
    qint64 m_sendRetries = 3;
    bool m_sendEndless = false;
    QString m_lastCheck;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
