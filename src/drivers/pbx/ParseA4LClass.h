// The driver of the A4L switches. Records are fixed-width text whose first
// character is their tag: towards the switch "M" (modification: check-in,
// guest data, class of service, message lamp and wake-up), "D" (room
// released) and "Y" (room move); from it "J" (call charge), "B" (room
// status) and "VM" (voicemail state). An action whose record was not
// delivered is parked and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseA4LClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseA4LClass(QObject *parent = nullptr);
    ~ParseA4LClass() override;

    // The switch's duration mmmss as hhmmss ("12530" gives "020530");
    // "000000" when it is no number.
    static QString ConvertA4LDuration(const QString &psTime);
    // The amount field in minor units: two decimals, further ones cut off.
    static QString AmountInMinorUnits(const QString &field);
    // The units of the field: its digits before the first ".".
    static QString UnitsOf(const QString &field);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action) override;

private:
    // The kinds of the modification record.
    enum class Kind { GuestIn, GuestdataChange, RoomEquipment, WakeupSet, WakeupClear };

    void sendModification(Kind kind, const QString &room, qint32 &piResult);
    void sendRoomReleased(const QString &room, qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    QString guestName() const;
    QString vip() const;
    // A flag attribute with "N" for a missing one.
    QString flag(const QString &name) const;

    FixedRecordTable m_records;
    QString m_useUnits = QStringLiteral("0");
    qint16 m_numberSelector = 0;
    QString m_voicemailFlag = QStringLiteral("1");
};

} // namespace qor
