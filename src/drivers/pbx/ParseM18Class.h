// The driver of the M18 and M18_MUL switches. Towards the switch it writes
// one-letter command records (check-in, check-out, class of service,
// message lamp, do-not-disturb, wake-up); from the switch it takes "$0"
// records of at least 50 characters: call records, and status records with
// room status, amount postings and minibar postings.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseM18Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseM18Class(QObject *parent = nullptr);
    ~ParseM18Class() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString value(const QString &name) const;
    QString room() const;
    void sendRoomEquipment(qint32 &piResult);
    void receiveStatus(const QString &record, ActionRecord base);
    void receiveMinibar(const QString &record, const ActionRecord &base);

    std::optional<ActionRecord> m_action;
};

} // namespace qor
