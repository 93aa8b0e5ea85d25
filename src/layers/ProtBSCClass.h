// The BSC framing ("LLC_BSC"): a station bids for the line with ENQ, the
// other accepts with ACK (or DLE "0" with alternating acknowledgements), one
// record STX, data, ETX, check follows and is acknowledged with ACK (or
// DLE "1"), and EOT ends the exchange. Sync characters may lead every
// transmission; on a simultaneous bid the master keeps its bid.
#pragma once

#include "layers/ProtBlockClass.h"
#include "monitor/LinkMaskDecision.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtBSCClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtBSCClass(QObject *parent = nullptr);
    ~ProtBSCClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    // Every transmission goes through here: sync characters in front.
    void sendLine(const QString &bytes, qint32 &piResult, const QString &mon = QString());
    void sendAck(bool acceptBid, qint32 &result);
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    QString buildFrame(const QString &data, bool monitorOnly);
    void receiveReset();
    void takeAcknowledgement(QChar which);
    void moReadCharTimer_Timer() override;
    void moWaitingForDataTimer_Timer();
    // Lets the owner process the records delivered in the device's
    // exchange, once its EOT has come or the ENQ time-out has passed.
    void releaseDeliveries();
    void moEndOfExchangeTimer_Timer();

    int m_readCharMs = 500, m_dataMs = 10000;
    int m_enqIntervalMs = 5000;
    double m_enqTimeOut = 5;
    int m_replyTimeOut = 5;
    int m_enqRetries = 3;
    bool m_enqUnlimited = false;
    bool m_alternating = false, m_master = false;
    QString m_sync;

    QString m_checkField;
    bool m_ackReceived = false, m_nakReceived = false, m_exchangeOpen = false, m_sending = false;
    // With alternating acknowledgements: true while a send waits for the
    // answer to its record (DLE "1"), false while it bids (DLE "0").
    bool m_expectRecordAck = false;
    qint32 m_deliverWord = 0;
    // Counts the accepted bids, so that the end of a frame closes only its
    // own exchange.
    quint32 m_exchangeSerial = 0;
    QPointer<TimerControl> m_waitingForDataTimer;
    // Delivered records whose release waits for the end of the exchange,
    // and the timer that bounds that wait.
    int m_releasesPending = 0;
    QPointer<TimerControl> m_endOfExchangeTimer;
    LinkMaskDecision m_maskDecision;
};

} // namespace qor
