// The driver of the Maginet pay-TV systems. It speaks the S-record protocol
// with its own record set: extended check-ins with TV flags, guest records
// and message numbers of a configurable width, messages as header, clear
// and text records, night-audit and resync records towards the system and
// wake-up confirmations from it. It checks the room, guest and message
// numbers of the system's records itself and refuses bad ones with ERR; a
// charge is acknowledged once the PMS side has answered it.
#pragma once

#include "drivers/paytv/SRecordDriverClass.h"

namespace qor {

class ParseMNEClass : public SRecordDriverClass
{
    Q_OBJECT
public:
    explicit ParseMNEClass(QObject *parent = nullptr);
    ~ParseMNEClass() override;

    qint32 guestNumWidth() const { return m_guestNumWidth; }
    qint32 msgIdWidth() const { return m_msgIdWidth; }
    qint32 groupFieldOption() const { return m_groupFieldOption; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString buildCheckinRec(const ActionRecord &guest) const;
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override
    {
        sendRemoteCheckoutAnswer(false, QStringLiteral("5"), piResult);
    }
    void sendMessages(qint32 &piResult) override;
    // A field of a device record that must have text; a refusal with the
    // code and a monitor line when it has none.
    bool checkField(const QString &value, const QString &seq, const QString &code, const QString &text);

    qint32 m_groupFieldOption = 0;
    qint32 m_guestNumWidth = 8;
    qint32 m_msgIdWidth = 6;
};

} // namespace qor
