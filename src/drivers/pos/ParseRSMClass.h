// The driver of the RSM point-of-sale system. It keeps the POS's list of
// in-house guests up to date (check-ins and guest-data changes as "AD",
// check-outs as "DF", the database swap as "DB", the guests and "XF"), posts
// the checks that the POS charges to rooms ("CT" to PostSimple, answered
// "RM" once the PMS accepted them) and watches the link: numbered records
// carry a two-digit sequence number that the POS acknowledges, an alive
// enquiry "EQ" goes out every 60 seconds, and the POS's error records go to
// the controller's printing.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>

namespace qor {

class Timer;

class ParseRSMClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseRSMClass(QObject *parent = nullptr);
    ~ParseRSMClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;

    qint32 sequenceNumber() const { return m_seqNum; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    // A numbered record: the next number when asked for (held back while
    // the POS acknowledged a number ahead of it), then the current number.
    void sendNumbered(const QString &record, bool nextNumber, qint32 &piResult);
    void nextSequenceNumber();
    // A record to the POS with the alive timer held while it goes out.
    void sendToPos(const QString &record, qint32 &piResult);
    void sendGuest(const ActionRecord &guest, qint32 &piResult);
    void sendCheckout(const QString &room, const QString &guestNum, qint32 &piResult);
    void requestDataResync();
    void queueOwn(const QString &record);
    void receiveCheck(const QString &record);
    void receiveError(const QString &record);
    void aliveTick();

    QString m_dbSwapAtStartup = QStringLiteral("Y");
    qint32 m_checkSeqNum = 0;
    qint32 m_seqNum = 0;
    qint32 m_ackSeqNum = 0;
    bool m_seqError = false;
    qint64 m_nextAliveMs = 0;
    std::unique_ptr<Timer> m_sendTimer;
};

} // namespace qor
