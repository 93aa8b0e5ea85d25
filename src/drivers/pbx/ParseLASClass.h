// The driver of the LAS switches in their ASCII mode. Records are short
// fixed-width texts: a record code, a sequence character, a three-letter
// function and a variant digit, then the data. Towards the switch it writes
// check-in, guest information, room image, check-out, room change,
// restriction, message lamp, wake-up and direct-dial records; from it it
// takes room status (acknowledged), the answers to direct-dial records and
// status records, with which the switch brings the link up, asks for a
// database swap or ends the link. A link test goes every eight seconds
// through the object's send queue.
#pragma once

#include "core/TimerControl.h"
#include "drivers/common/DatabaseSwapGuard.h"
#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/OwnSendRoad.h"

#include <QPointer>

namespace qor {

class ParseLASClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseLASClass(QObject *parent = nullptr);
    ~ParseLASClass() override;

    // The sequence character of the counter n (2 to 11): code 16 n + 15.
    static QChar SequenceChar(qint32 n);

    bool linkTestRunning() const;
    const OwnSendRoad &ownRoad() const { return m_road; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    QString room(const QString &value) const;
    QString coverage() const;
    QString nameField() const;
    QString languageField() const;
    QString mwFlag() const;
    static QString restrictionFlag(const QString &classOfService);
    QString flagOf(const QString &name) const;

    // Raises a record with the next sequence character at position 2,
    // unless an earlier record of this Send was not delivered.
    void relay(QString record, qint32 &piResult);
    // A record of a running database swap: held back once the swap failed.
    void relaySwapRecord(const QString &record, qint32 &piResult);
    void sendStatus(const QString &code, qint32 &piResult);
    void queue(const QString &record, qint32 priority);

    void sendCheckIn(const QString &roomNum, qint32 &piResult);
    void sendRestriction(const QString &roomNum, const QString &classOfService, qint32 &piResult);
    void sendRoomImage(bool occupied, qint32 &piResult);
    void didStep(const QString &roomNum, const QString &pools, const QString &statuses, const QString &numbers,
                 qint32 assign, qint32 remove, qint32 &piResult);
    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void sendSwapEnd(qint32 &piResult);

    void receiveRoomStatus(const QString &record);
    void receiveDidAnswer(const QString &record);
    void receiveStatus(const QString &record);
    void swapRequest();
    void moSendTimer_Timer();
    void startLinkTest();
    void stopLinkTest();

    QPointer<TimerControl> m_sendTimer;
    OwnSendRoad m_road;
    DatabaseSwapGuard m_swap;
    qint32 m_recordFormat = 0;
    qint32 m_w1 = 5;
    qint32 m_w2 = 15;
    qint32 m_seq = 2;
    bool m_sending = false;
    bool m_swapPending = false;
    qint64 m_lastSwapRequestMs = 0;
};

} // namespace qor
