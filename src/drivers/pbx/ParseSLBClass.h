// The driver of the SL1 switch behind a Bytec box (type SLB): the messages
// of the direct driver, each behind the box's two-digit op-code, with the
// room in five characters. From the switch it raises voicemail and room
// status, wake-up answers, set and cleared wake-up calls, and call records
// as telephone charges and minibar postings; a transferred call's start
// record is posted and kept, its end record posted with both durations.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/TrunkTable.h"

namespace qor {

class ActionRecord;

class ParseSLBClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSLBClass(QObject *parent = nullptr);
    ~ParseSLBClass() override;

    const TrunkTable &trunkTable() const { return m_trunks; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void positionOption(const QString &key, qint32 &value) const;
    QString room5(const QString &room) const;
    QString guestName(const ActionRecord &guest) const;
    QString quotedName(const QString &name) const;
    void sendStatus(const QString &opCode, const QString &room, const QString &tail, qint32 &piResult);
    void sendNameDisplay(const QString &room, const QString &name, const QString &language, qint32 &piResult);
    void sendNameChange(const QString &room, const QString &name, const QString &language, qint32 &piResult);
    void sendNameClear(const QString &room, qint32 &piResult);
    void sendVipStatus(const QString &room, const QString &vip, qint32 &piResult);
    void sendClassOfService(const QString &room, const QString &cos, qint32 &piResult);
    void sendEquipmentList(const QString &room, const QString &statuses, const QString &numbers, bool remove,
                           qint32 &piResult);
    void sendGuestdataChange(const ActionRecord &guest, qint32 &piResult);

    QString extension(const QString &record, qint32 position) const;
    void receiveVoiceMail(const QString &record);
    void receiveRoomStatus(const QString &record);
    void receiveWakeup(const QString &record);
    void receiveCallRecord(const QString &record);
    void receiveMinibar(ActionRecord &posting, const QString &digits, const QString &trunk);

    qint32 m_nameLength = 17;
    qint32 m_checkoutName = 0;
    qint32 m_keepZeros = 1;
    bool m_useNameDisplay = true;
    bool m_sendChange = true;
    bool m_sendLanguage = true;
    bool m_sendVip = false;

    qint32 m_extStart = 12, m_extLength = 7;
    qint32 m_callStart = 61, m_callLength = 27;
    qint32 m_unitStart = 106, m_unitLength = 5;
    qint32 m_month = 40, m_day = 43, m_hour = 46, m_minute = 49;
    qint32 m_lengthHours = 52, m_lengthMinutes = 55, m_lengthSeconds = 58;
    qint32 m_trunkStart = 20, m_trunkLength = 7;
    qint32 m_selectorStart = 0, m_selectorLength = 0;
    QString m_minibarTrunk;
    QString m_minibarAccess;
    qint32 m_minibarDigits = 4;
    float m_minibarMultiplier = 0;

    TrunkTable m_trunks;
};

} // namespace qor
