// The driver of the F96 switches. Records are digit texts (digits and the
// filler "?") with a running sequence digit, packed two digits to a byte;
// for some models the guest name follows as plain text. Towards the switch
// it writes check-in, check-out, swap, name, class-of-service, message-lamp
// and wake-up records and its status records; from it it takes room status
// and wake-up records (answered through the object's send queue), status
// answers that bring the link up or ask for a database swap, and status
// requests for a room's lamp or class of service, which it asks of the PMS.
// A status record goes every ten seconds through the send queue.
#pragma once

#include "core/TimerControl.h"
#include "drivers/common/DatabaseSwapGuard.h"
#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/OwnSendRoad.h"

#include <QPointer>

namespace qor {

class ParseF96Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseF96Class(QObject *parent = nullptr);
    ~ParseF96Class() override;

    // The room field of the room number for the room-number length (4 or
    // 5); with 5 the first digit goes to tail.
    static QString WriteRoomNum(const QString &room, qint32 length, QString &tail);
    // The room number back from a digit record (its field at position 5).
    static QString ReadRoomNum(const QString &digits, qint32 length);
    // The name as 64 digits: each character's code, upper case, as "0" and
    // two digits (32 for codes outside 32 to 90), filled with "0".
    static QString NameToDigits(const QString &name);

    bool statusTimerRunning() const;
    int statusTimerInterval() const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString value(const QString &name) const;
    QString flagOf(const QString &name) const;
    QString NextSeqDigit();
    QString languageDigit() const;
    QString vipDigit() const;
    QString nameValue() const;
    QString room(const QString &roomNum, QString &tail) const;

    // Packs and raises a record: head, data (raw characters for the models
    // 1 and 4 when rawData is set) and the room tail.
    void SendRecord(const QString &head, const QString &data, const QString &tailDigit, bool rawData,
                    qint32 &piResult, bool swapRecord = false);
    void SendCosRecord(const QString &roomNum, const QString &value, qint32 &piResult);
    void SendLampRecord(const QString &roomNum, const QString &value, qint32 &piResult);
    void SendNameRecord(const QString &roomNum, const QString &name, const QString &language, const QString &vip,
                        qint32 &piResult, bool swapRecord);
    void SendControlRecord(const QString &code, qint32 &piResult);
    void SendOutByQueue(const QString &text, qint32 priority);
    void queueAnswer(QString digits, qint32 length, QChar mark);

    void sendGuestIn(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeupSet(qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void sendPostList(qint32 &piResult);
    void sendPostAnswer(qint32 &piResult);
    void sendSwapEnd(qint32 &piResult);

    void receiveRoomStatus(const QString &digits);
    void receiveWakeup(const QString &digits);
    void receiveWakeupResult(const QString &digits);
    void raiseInquiry(const QString &digits, const QString &postNum);
    void moSendTimer_Timer();

    std::optional<ActionRecord> m_action;
    QPointer<TimerControl> m_sendTimer;
    OwnSendRoad m_road;
    DatabaseSwapGuard m_swap;
    qint32 m_seq = 1;
    QString m_bar = QStringLiteral("01");
    QString m_unbar = QStringLiteral("00");
    qint32 m_model = 2;
    qint32 m_roomLength = 4;
    qint32 m_statusOption = 0;
    qint32 m_additionalName = 2;
    QString m_allowDbSwap = QStringLiteral("N");
    QString m_linkHandling = QStringLiteral("N");
};

} // namespace qor
