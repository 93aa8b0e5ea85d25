// The EBP framing ("LLC_EBP") of the Business Phone switches: a record is
// STX, data, ETX and a block check (or the check right before the ETX),
// sent only after the switch granted an ENQ bid with ACK and acknowledged
// with ACK or refused with NAK. The idle line is polled with a single NAK
// every 5 seconds; for 2 seconds after a poll no bid of our own starts, so
// the switch can answer it with a record.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtEBPClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtEBPClass(QObject *parent = nullptr);
    ~ProtEBPClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The answer window after a poll is open.
    bool pollWindowOpen() const;

private:
    // The body of Send behind its guard.
    bool transmit(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);
    bool FrameComplete() override;
    void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource) override;
    void Answer(char16_t c) override;
    char16_t EnqAnswer() const override;
    void sendCtl(char16_t c, qint32 &result);
    // Waits up to seconds for the switch's ACK or NAK.
    void awaitAnswer(double seconds);
    void PollTick() override;
    void moPollAnswerTimer_Timer();

    int m_checkPos = 0;
    bool m_answerEnqWithNak = false;
    double m_enqTimeOut = 3;
    int m_enqRetries = 4;
    bool m_enqEndless = true;
    bool m_bidding = false, m_sending = false;
    QPointer<TimerControl> m_pollAnswerTimer;
};

} // namespace qor
