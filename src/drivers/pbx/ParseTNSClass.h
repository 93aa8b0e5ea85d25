// The driver of the TNS and TNS_S5N telephone switches. Both directions
// carry 132-character text records that begin with "ACOM", the tenant
// number and the system identifier, then a record type: towards the switch
// guest and room records ("BUM"), message lamp and do-not-disturb ("MES"),
// wake-up orders ("WEK") and the link's start and end ("EIN", "AUS"); from
// it room status, call charges, minibar postings and wake-up records.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTNSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTNSClass(QObject *parent = nullptr);
    ~ParseTNSClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    QString value(const QString &name) const;
    // A blank record of the type with the common head and the room.
    QString record(const QString &type, const QString &room) const;
    QString roomField() const;
    QString linkRecord(const QString &type) const;
    void sendGuest(const QString &functionCode, qint32 &piResult);
    void sendWakeupSet(qint32 &piResult);

    std::optional<ActionRecord> m_action;
    QString m_mandantenNummer = QStringLiteral("01");
    QString m_integralKennung = QStringLiteral("tn");
    QString m_wakeSource = QStringLiteral("0");
    bool m_calculateWakeDate = false;
    QString m_reInitOnLnkErr = QStringLiteral("P");
};

} // namespace qor
