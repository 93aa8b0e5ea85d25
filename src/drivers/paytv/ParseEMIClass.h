// A pay-TV driver of the S-record protocols (type EMI) that no interface
// type creates: it is built and tested like its sister drivers and created
// directly. Its check-in carries a welcome text, a check-in of a data swap
// is a STAT status record, a room's TV right becomes a check-in or
// check-out, bill lines and the total are laid out its own way, messages go
// as header, clear and text records and wake-ups as ALRM. The device's
// record travels whole to the PMS side in PostNum.
#pragma once

#include "drivers/paytv/SRecordDriverClass.h"

namespace qor {

class ParseEMIClass : public SRecordDriverClass
{
    Q_OBJECT
public:
    explicit ParseEMIClass(QObject *parent = nullptr);
    ~ParseEMIClass() override;

    QString chkiWelcomeFlag() const { return m_chkiWelcomeFlag; }
    qint32 dbSwapOption() const { return m_dbSwapOption; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override { receiveStandard(record); }
    QString requestRef(const QString &record) const override { return record; }
    QString shortRef(const QString &record) const override { return record; }
    void receiveMessageRequest(const QString &record, const QString &seq) override;

private:
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override;
    void sendMessages(qint32 &piResult) override;

    QString m_chkiWelcomeFlag = QStringLiteral("0");
};

} // namespace qor
