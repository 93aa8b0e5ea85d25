// The driver of the Trackcard cashless systems of minibars and vending
// machines. Towards the system it opens, changes and closes a guest's
// accounts (an adult account and, as configured, a kid account) when the
// PMS checks the guest in, changes the guest's data or checks the guest
// out; from it, it posts the transactions.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseNCSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    // How a guest's accounts are kept.
    enum KidAccounts { AdultOnly = 0, AdultAndKid = 1, AdultOrKid = 2 };

    explicit ParseNCSClass(QObject *parent = nullptr);
    ~ParseNCSClass() override;

    qint32 kidAccounts() const { return m_kidAccounts; }

    void SendCheckin(const ActionRecord &guest, const QString &account, qint32 &piResult);
    void SendNameChange(const ActionRecord &guest, const QString &account, qint32 &piResult);
    void SendCheckout(const ActionRecord &guest, const QString &account, qint32 &piResult);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    QString firstAccount(const ActionRecord &guest) const;

    qint32 m_kidAccounts = AdultOnly;
};

} // namespace qor
