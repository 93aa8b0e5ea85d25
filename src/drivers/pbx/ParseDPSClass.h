// The driver of the DPS call-accounting system (WinTAP): one-line records
// of blank-separated fields behind a type letter and the date and time.
// Towards it check-ins, name changes and sharers, check-outs, room moves,
// the records of a data swap, class of service, do-not-disturb, message
// lamp and wake-up calls; from it call charges (with the charge
// multiplier), other charges, room and voice-mail states and the request to
// swap. An action whose record was not delivered is parked and sent again
// at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseDPSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseDPSClass(QObject *parent = nullptr);
    ~ParseDPSClass() override;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    bool pmsPort() const { return (m_portSelection & 1) != 0; }
    // The record type and the header of the current date and time.
    static QString header(QChar type);
    void sendGuest(const ActionRecord &action, QChar type, qint32 &piResult);
    void sendCheckout(const QString &roomNum, qint32 &piResult);
    void sendSwap(const ActionRecord &action, bool checkedIn, qint32 &piResult);
    void sendGuestdataChange(const ActionRecord &action, qint32 &piResult);
    void sendRoomEquipment(const ActionRecord &action, qint32 &piResult);
    void sendWakeup(const ActionRecord &action, bool set, qint32 &piResult);
    QString vipFlag(const ActionRecord &action) const;

    qint32 m_portSelection = 1;
    QString m_swapMode = QStringLiteral("1");
    QString m_useVoiceMail = QStringLiteral("1");
    QString m_sharerHandling = QStringLiteral("0");
    QString m_wakeupCallHandling = QStringLiteral("0");
    float m_chargeMultiplier = 1;
};

} // namespace qor
