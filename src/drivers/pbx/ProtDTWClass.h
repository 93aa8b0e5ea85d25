// The DTW framing ("LLC_DTW") of the DTW and GFX switches: each record
// between STX and ETX with its check characters before the ETX, without
// acknowledgements or repeats. A wrong check is only shown; a poll timer
// warns every 30 seconds while no good record arrives.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtDTWClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtDTWClass(QObject *parent = nullptr);
    ~ProtDTWClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, data, check and ETX; keepCheck reuses the check last computed.
    QString BuildFrame(const QString &data, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();

    qint64 m_readCharMs = 500;
    QString m_lastCheck;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
