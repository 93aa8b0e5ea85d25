// The Remanco Vision framing ("LLC_RC2"): a half-duplex line of the
// ENQ/ACK kind. Before each record the sender bids for the line with EOT
// ENQ and waits for an acknowledgement (ACK0 or ACK1), then sends one block
// STX, a length field of four characters 0x70 + nibble, the record, ETB and
// the XOR of length, record and ETB, and waits for the block's
// acknowledgement. Received blocks are checked, handed up and acknowledged,
// alternately with ACK1 and ACK0 when so configured.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtRemancoVisionClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtRemancoVisionClass(QObject *parent = nullptr);
    ~ProtRemancoVisionClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return qint16(m_replySeconds); }
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The four length characters of a record (its length as a 16-bit
    // number); a record too long for them raises Prot_Frame.
    static QString LengthField(const QString &record);

private:
    enum class AckMode { Restart, Keep, Next };

    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &block);
    QString makeBlock(const QString &record, bool monitorCopy);
    void sendCtl(const QString &chars, qint32 &result);
    void sendAck(AckMode mode, qint32 &result);
    // Waits the reply time for an acknowledgement or a NAK, or until a
    // block of the other side that bid after peerBidsBefore is in.
    void awaitAnswer(quint32 peerBidsBefore);
    // Raises the error of a send whose bid or block was not acknowledged.
    void raiseUnacknowledged(const QString &record);
    void moReadCharTimer_Timer() override;

    double m_readCharSeconds = 0.5;
    double m_peerBlockSeconds = 8;
    int m_replySeconds = 0;
    int m_retries = 4;
    bool m_endless = true;
    bool m_alternating = false;
    int m_toggle = 0;
    QString m_lastCheck;
    bool m_ackSeen = false, m_nakSeen = false, m_peerBid = false;
    qint32 m_deliverWord = 0;
    // Counts the other side's bids, so that a bid crossed by one is made again.
    quint32 m_peerBids = 0;
};

} // namespace qor
