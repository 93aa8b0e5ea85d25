// The driver of the INF and INF_MTR hotel telephone systems. Records are
// 220 characters of fixed fields: a three-letter record type, the room in
// ten characters, then the fields of the type. Towards the system it writes
// check-in, guest-data change, room move, check-out, direct-dial numbers,
// class of service, message lamp, do-not-disturb and wake-up records; from
// it it takes calls, minibar, room and voicemail status, wake-up reports and
// resynchronisation requests. An action whose record was not delivered is
// kept and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseINFClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseINFClass(QObject *parent = nullptr);
    ~ParseINFClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString value(const QString &name) const;
    QString flagOf(const QString &name) const;
    // A record of the type for the room: 220 characters, blanks elsewhere.
    static QString newRecord(const QString &type, const QString &room);
    static void put(QString &record, qint32 position, qint32 length, const QString &text);
    void putGuestData(QString &record) const;
    void didStep(const QString &room, const QString &pools, const QString &statuses, const QString &numbers,
                 qint32 assign, qint32 remove, qint32 &piResult);
    bool sendGuestdataChange(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void receiveWakeup(const QString &record, const QString &room);

    std::optional<ActionRecord> m_action;
};

} // namespace qor
