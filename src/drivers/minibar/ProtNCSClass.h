// The Trackcard cashless framing ("LLC_NCS"): every record, and every ENQ,
// ACK and NAK as well, travels as STX, content, ETX and a check over STX to
// ETX. A sent record is answered by ACK or NAK; without an answer ENQ asks
// for one, and a NAK makes the record go out again, within the configured
// time-outs and retries. A received record is handed up and then
// acknowledged; a wrong check is answered with NAK.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtNCSClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtNCSClass(QObject *parent = nullptr);
    ~ProtNCSClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource) override;
    void Answer(char16_t c) override;
    void sendCtl(char16_t c, qint32 &piResult);
    qint64 SendAttempts() override { return 0; }
    bool Transmit(const QString &frame, const QString &monFrame, qint64 attempts, qint32 &piResult) override;

    double m_enqTimeOut = 60;
    qint64 m_enqRetries = 1;
    bool m_enqEndless = true;
    qint64 m_sendRetries = 3;
    bool m_sendEndless = false;
};

} // namespace qor
