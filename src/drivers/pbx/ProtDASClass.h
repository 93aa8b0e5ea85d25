// The DAS framing ("LLC_DAS") of the DAS16K switch: a half-duplex handshake
// of single control characters and short command frames. The framing polls
// the idle switch with "?" while the link is alive; a "#" of the idle switch
// is answered "$01#", its data frame (data, check characters, "#") is handed
// up and confirmed "$02#". A record goes out in two phases: its identifier
// announced as "$" id "#", and after the switch's "#" the rest of it as a
// data frame, confirmed by "#" again; "?" refuses, "*" cancels.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtDASClass : public ProtBlockClass
{
    Q_OBJECT
public:
    enum ExchangeState { Idle = 0, Announce, SendData, RecvRequested, RecvAcknowledged, NakWait, NakPoll };

    explicit ProtDASClass(QObject *parent = nullptr);
    ~ProtDASClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The data, its check characters and "#"; keepCheck reuses the check
    // last computed.
    QString BuildFrame(const QString &data, bool keepCheck);
    ExchangeState exchangeState() const { return m_state; }

    // The poll clock is fixed.
    static constexpr int PollMs = 3000;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();
    void sendControl(const QString &text, qint32 &piResult);
    // The announcement phase; true when the switch took the announcement.
    bool announce(const QString &record, qint32 &piResult);
    void sendData(const QString &record, const QString &monRecord, qint32 &piResult, QString &lastFrame);

    ExchangeState m_state = Idle;
    bool m_ack = false, m_nak = false, m_discard = false;
    bool m_queueLocked = false;
    bool m_ignoreChecksum = true;
    int m_answerWaitS = 0;
    int m_retries = 5;
    qint32 m_readCharMs = 0;
    QString m_lastCheck;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
