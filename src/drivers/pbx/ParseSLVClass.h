// The driver of the SL1 property-management interface and its call-record
// port (types SLV and SLV_TIR). Towards the switch it writes the text
// messages of name display, class of service, VIP, do-not-disturb, message
// lamp, direct-dial numbers, room moves and wake-up calls; from it, it
// raises voicemail and room-status reports, and it turns the two-line call
// records into telephone charges and minibar postings, completing the second
// part of a transferred call from the first part kept for its trunk.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/TrunkTable.h"

#include <QList>

namespace qor {

class ActionRecord;

class ParseSLVClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSLVClass(QObject *parent = nullptr);
    ~ParseSLVClass() override;

    const TrunkTable &trunkTable() const { return m_trunks; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    // Where the positions of a call record are read from; the values an
    // instance starts with stay for options that are no valid position.
    struct ChargeLayout
    {
        qint32 extStart = 12, extLength = 5;
        qint32 callStart = 60, callLength = 18;
        qint32 unitStart = 27, unitLength = 5;
        qint32 month = 39, day = 42, hour = 45, minute = 48;
        qint32 lengthHours = 51, lengthMinutes = 54, lengthSeconds = 57;
        qint32 trunkStart = 19, trunkLength = 7;
        qint32 selectorStart = 0, selectorLength = 0;
    };

    void readChargeOptions();
    QString chargeOption(const QString &key) const;
    void positionOption(const QString &key, qint32 &value, bool zeroAllowed) const;

    QString room6(const QString &room) const;
    QString nameField(const QString &name) const;
    void sendGuestIn(const ActionRecord &guest, qint32 &piResult);
    void sendGuestdataChange(const ActionRecord &guest, qint32 &piResult);
    void sendGuestOut(const ActionRecord &guest, qint32 &piResult);
    void sendRoomEquipment(const ActionRecord &room, qint32 &piResult);
    void sendNameDisplay(const ActionRecord &guest, bool checkIn, qint32 &piResult);
    void sendNameClear(const QString &room, qint32 &piResult);
    void sendVipStatus(const QString &room, const QString &vip, qint32 &piResult);
    void sendClassOfService(const QString &room, qint32 cos, qint32 &piResult);
    void sendCheckInClassOfService(const QString &room, const QString &cos, qint32 &piResult);
    void sendRoomClear(const QString &room, qint32 &piResult);
    void sendEquipmentList(const QString &room, const QString &statuses, const QString &numbers, bool remove,
                           qint32 &piResult);

    QString roomText(const QString &record, qint32 position, qint32 length) const;
    void receiveVoiceMail(const QString &record);
    void receiveRoomStatus(const QString &record);
    void receiveFirstLine(const QString &record);
    void receiveSecondLine(const QString &record);
    // A minibar posting dialled on the room telephone; false when the line
    // is no minibar posting.
    bool receiveMinibar(const QString &record, const QString &dialled);
    void keepFirstPart();
    void completeSecondPart();

    qint32 m_nameLength = 23;
    qint32 m_checkoutName = 0;
    qint32 m_port = 3;
    qint32 m_keepZeros = 1;
    qint32 m_cosMode = 0;
    bool m_useNameDisplay = true;
    bool m_sendChange = true;
    bool m_sendLanguage = true;
    bool m_sendVip = false;

    ChargeLayout m_layout;
    QString m_minibarTrunk;
    QString m_minibarAccess;
    qint32 m_minibarDigits = 4;
    float m_minibarMultiplier = 0;
    bool m_secondPartOnly = false;
    bool m_ownDuration = false;

    // The call record between its two lines.
    QString m_digits, m_ext, m_trunk, m_date, m_time, m_duration;
    bool m_firstPartPending = false;
    // 0 a call to post, 1 an internal call, 2 a first part not to be posted.
    qint32 m_callState = 0;
    TrunkTable m_trunks;
};

} // namespace qor
