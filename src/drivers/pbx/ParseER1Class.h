// The driver of the ER1 and ER9 switches (HS100/HS900, ASB 900): short text
// records with a record counter and a decimal check, ended by CR LF and
// three NULs. Towards the switch check-in/unbar, check-out/bar, message
// lamp and wake-up calls; from it call records and room states. The ER9
// switch confirms every record: the driver numbers its records 0 to 9,
// keeps each sent one in a wait queue and sends it again when no
// confirmation came within 10 seconds, three sendings in all. An action
// whose record was not delivered is parked and sent again at the next link
// start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "layers/QorQueueClass.h"

#include <memory>

namespace qor {

class ParseER1Class : public DeviceDriverClass, private QorQueueEvents
{
    Q_OBJECT
public:
    explicit ParseER1Class(QObject *parent = nullptr);
    ~ParseER1Class() override;

    // The records waiting for their confirmation (ER9).
    int waitingRecords() const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    bool er9() const { return m_er9; }
    void SendSwitchRecord(const QString &code, const QString &subCode, const QString &room, const QString &time,
                          qint32 &piResult, qint32 sendings);
    void ConfirmReceived(const QString &code, const QString &room, const QString &time, QChar status,
                         const QString &description);
    void resendFromQueue(const QString &item, qint32 &piResult);
    void ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef, qint32 piState) override;
    void IsActive() override;

    bool m_er9 = false;
    qint32 m_counter = 0;
    std::unique_ptr<QorQueueClass> m_waitQ;
};

} // namespace qor
