// The driver of the NHC guest-messaging systems. One connection carries two
// channels, "HI" and "LO": check-ins, name changes, check-outs, message
// counts, wake-up states and downloads go on LO with a sequence number, the
// message texts on HI. A record that asks for an acknowledgement holds its
// channel until the acknowledgement record comes or its time-out passes, and
// each channel sends only while the system's heartbeats arrive; a long
// silence ends the link. The system's posting inquiries, message requests,
// messages and message deletions become actions for the PMS side; requests
// the driver can answer itself (empty downloads, empty message lists,
// acknowledgements) go back through the controller's send queue.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>
#include <QPointer>

namespace qor {

class TimerControl;

class ParseNHCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseNHCClass(QObject *parent = nullptr);
    ~ParseNHCClass() override;

    // Incoming message texts are shown with card numbers and passwords
    // masked.
    QString GetMonMask(const Variant &psBuffer) override;

    // The guest values of a check-in, name change or check-out record, by
    // attribute name.
    using GuestValues = QHash<QString, QString>;

    // The record builders; each hands its packet to the framing.
    void NHC_SendCheckinNameChange(GuestValues actGbl, const QString &psType, qint32 &piResult);
    void NHC_SendMessageText(const QString &messageId, const QString &messageText, const QString &psGuestNum,
                             qint32 &piResult);
    void NHC_SendDeleteGuest(const QString &psGuestNum, const QString &psSharerFlag, qint32 &piResult);
    void NHC_SendStatusChange(const QString &psGuestNum, const QString &psRoomNum, const QString &psSharerFlag,
                              const QString &psStatusString, const QString &psWakeTime, const QString &psDND,
                              qint32 &piResult);
    void NHC_SendMessageCount(const QString &psGuestNum, const QString &psSharerFlag, const QString &psMsgLight,
                              qint32 &piResult);
    void NHC_SendDownloadStart_LO(const QString &psType, qint32 &piResult);
    void NHC_SendDownloadEnd_LO(qint32 &piResult);

    // A packet: the channel mark, the two length bytes and the body (kind,
    // sequence number when given, data).
    static QString BuildPacket(const QString &channel, qint32 kind, const QString &sequence, const QString &data);
    // A message text with card numbers and password values masked.
    static QString MaskMessageText(const QString &text);

    // The state the tests look at.
    bool ackWaitRunning(const QString &channel) const;
    bool heartbeatLost(const QString &channel) const;
    bool supervisionRunning(const QString &channel) const;
    qint32 sequenceCounter() const { return m_sequence; }
    QString downloadType() const { return m_downloadType; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;
    void linkEnded() override;

private:
    struct Channel
    {
        QString mark;
        QPointer<TimerControl> ackTimer;
        QPointer<TimerControl> heartbeatWaitTimer;
        QPointer<TimerControl> linkEndTimer;
        qint32 heartbeatWaitMs = 0;
        qint32 linkEndMs = 0;
        bool heartbeatLost = false;
    };

    Channel &channel(const QString &mark);
    const Channel *findChannel(const QString &mark) const;

    // Builds the packet and hands it to the framing at once.
    void SendPacket(const QString &data, qint32 &piResult, const QString &channelMark, qint32 kind, bool withSequence);
    // Puts a record into the controller's send queue as DataThrough.
    void QueueRecord(const QString &channelMark, const QString &record, const QString &kindText);
    void acknowledge() { QueueRecord(QStringLiteral("HI"), QStringLiteral("30000"), QStringLiteral("1")); }
    void answerHeartbeat(const QString &channelMark, const QString &echo);
    void sendLinkEnd(qint32 &piResult);
    void raiseLinkEnd();
    void raiseLinkRecord(const QString &name);

    void startAckWait(Channel &c);
    void stopAckWait(Channel &c);
    // Waits while the acknowledgement (and, for waitFree, a lost heartbeat)
    // holds the channel. False when the link fell or a stop came meanwhile:
    // the record is then not sent and marked as not delivered.
    bool waitAckEnded(Channel &c, qint32 &piResult);
    bool waitFree(Channel &c, qint32 &piResult);
    bool waitWhile(Channel &c, const std::function<bool()> &busy, qint32 &piResult);
    void startSupervision(Channel &c);
    void stopSupervision(Channel &c);
    void ackExpired(Channel &c);
    void heartbeatWaitExpired(Channel &c);
    void linkEndExpired(Channel &c);

    // The LO builders' common end: the record goes on LO with a sequence
    // number once the channel is free, and waits for its acknowledgement.
    void sendOnLo(const QString &record, qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void sendMessageBlock(qint32 &piResult);
    void sendGuestRecord(const QString &action, qint32 &piResult);
    void receiveData(const QString &channelMark, const QString &data);
    void receiveHeartbeat(const QString &channelMark, const QString &packet);
    // Converts the record into the incoming document; false when it does not.
    bool convertIn(const ActionRecord &record, bool withCodePage);

    qint32 m_ackRecordMs = 1000;
    Channel m_hi;
    Channel m_lo;
    qint32 m_sequence = 0;
    qint32 m_heartbeatAnswer = 1;
    QString m_downloadType = QStringLiteral(" ");
};

} // namespace qor
