// The HDX half-duplex framing ("LLC_HDX"): one side transmits at a time. A
// sender bids with ENQ, the other grants with ACK (DLE "0" in the ACK0/ACK1
// mode), one record STX, data, ETX and a check follows, is acknowledged with
// ACK (DLE "1") and EOT gives the line back. While the device holds the
// line nothing is sent.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class ProtHDXClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtHDXClass(QObject *parent = nullptr);
    ~ProtHDXClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    QString buildFrame(const QString &data, bool monitorOnly);
    void sendCtl(const QString &bytes, qint32 &result);
    // The grant of a bid (alternate False) or the acknowledgement of a record.
    bool acknowledged(bool alternate) const;
    bool bid(qint32 &piResult);
    void strayCharacter();
    void moReadCharTimer_Timer() override;
    // Lets the owner process the records delivered in the device's
    // exchange, once its EOT has come or the ENQ time-out has passed.
    void releaseDeliveries();
    void moEndOfExchangeTimer_Timer();

    double m_readCharTimeOut = 0.5;
    int m_checkPos = 0;
    bool m_checkIgnored = false;
    int m_ackMode = 0;
    QString m_answerEnqWithNak, m_startRetriesWithEnq;
    double m_enqTimeOut = 8;
    int m_enqRetries = 4;
    int m_enqIntervalMs = 0;
    bool m_enqUnlimited = false;
    int m_replyTimeOut = 3;

    QString m_checkField;
    bool m_ack0Received = false, m_ack1Received = false, m_nakReceived = false;
    bool m_peerBid = false, m_bidding = false, m_peerHoldsLine = false;
    double m_eotDeadline = 0;
    qint32 m_deliverWord = 0;
    // Counts the answered bids of the peer.
    quint32 m_peerBidSerial = 0;
    // Delivered records whose release waits for the device's EOT, and the
    // timer that bounds that wait.
    int m_releasesPending = 0;
    QPointer<TimerControl> m_endOfExchangeTimer;
    // The bid of the exchange whose records are held.
    quint32 m_heldBidSerial = 0;
};

} // namespace qor
