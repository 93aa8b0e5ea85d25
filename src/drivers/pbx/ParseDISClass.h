// The driver of the DIS switches (over the ACOM framing). Every request to
// the switch carries a record id and waits for the switch's acknowledgement
// of that id; one that stays unanswered is repeated, 20 seconds apart, up
// to five times. Replies and repetitions go through the object's own send
// road, in order with the other records. From the switch come call charges
// and room status, wake-up results and the data-input sessions in which a
// telephone keys a room status or a wake-up time.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/OutstandingRequests.h"

#include <memory>

namespace qor {

class ParseDISClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseDISClass(QObject *parent = nullptr);
    ~ParseDISClass() override;

    // The record of the message with that record id: length, addresses,
    // id, message and block check.
    QString BuildRecord(const QString &message, const QString &recId) const;
    // Whether c is an acceptable digit at position pos (1 to 4) of a time
    // hhmm whose digits so far are digits (c included).
    static bool IsValidTimeDigit(const QString &digits, qint32 pos);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString NextRecordId();
    QString tenantRoom(const QString &room) const;
    void SendRecord(const QString &message, const QString &recId, qint32 &piResult);
    void SendCosRecord(const QString &recId, const QString &room, const QString &cos, const QString &name,
                       const QString &action, qint32 retries, qint32 &piResult);
    void SendNameRecord(const QString &recId, const QString &room, const QString &name, const QString &action,
                        qint32 retries, qint32 &piResult);
    void SendLampRecord(const QString &recId, const QString &room, const QString &state, qint32 retries,
                        qint32 &piResult);
    void SendWakeupRecord(const QString &recId, const QString &room, const QString &code, qint32 retries,
                          qint32 &piResult);
    void SendToQueue(const QString &recId, const QString &name, const QString &data);
    void AddQueueEntry(const QString &recId, const QString &name, const QString &data, int timeoutSec);
    bool GetQueueEntry(const QString &recId, const QString &name, QString &data);
    void RemoveQueueEntry(const QString &recId, const QString &name);
    void sendDeferred(const QString &cryptogram, qint32 &piResult);
    void dataInput(const QString &recId, QChar c);
    QString GetMessageSelection(qint32 kind) const;
    void prompt(const QString &recId, qint32 kind);
    void CheckLinkAlive();
    void receiveCharge(const QString &record, const QString &recId);

    std::unique_ptr<OutstandingRequests> m_waitQ;
    QString m_sAddr = QStringLiteral("00");
    QString m_rAddr = QStringLiteral("00");
    QString m_tenant = QStringLiteral("01");
    QString m_roomstatusTrunk;
    QString m_keyRoomstatus;
    QString m_keyWakeupDel;
    QString m_keyWakeupSet;
    qint32 m_recordId = 1;
};

} // namespace qor
