// The EBP framing ("LLC_EBP") of the Business Phone switches: a record is
// STX, data, ETX and a block check (or the check right before the ETX),
// sent only after the switch granted an ENQ bid with ACK and acknowledged
// with ACK or refused with NAK. The idle line is polled with a single NAK
// every 5 seconds; for 2 seconds after a poll no bid of our own starts, so
// the switch can answer it with a record.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtEBPClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtEBPClass(QObject *parent = nullptr);
    ~ProtEBPClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, data, ETX and check (position 0) or STX, data, check, ETX
    // (position 1); keepCheck reuses the check last computed.
    QString BuildFrame(const QString &data, bool keepCheck);
    // The answer window after a poll is open.
    bool pollWindowOpen() const;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void sendCtl(char16_t c, qint32 &result);
    // Waits up to seconds for the switch's ACK or NAK.
    void awaitAnswer(double seconds);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();
    void moPollAnswerTimer_Timer();

    qint64 m_readCharMs = 500;
    int m_checkPos = 0;
    bool m_answerEnqWithNak = false;
    double m_enqTimeOut = 3;
    int m_enqRetries = 4;
    bool m_enqEndless = true;
    QString m_lastCheck;
    bool m_ackReceived = false, m_nakReceived = false;
    bool m_bidding = false, m_sending = false;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_pollTimer;
    QPointer<TimerControl> m_pollAnswerTimer;
};

} // namespace qor
