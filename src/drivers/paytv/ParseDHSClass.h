// The driver of the Guest Direct pay-TV systems. It speaks the S-record
// protocol with its own record set: check-ins carry guest number and name,
// a room's TV right goes as the inhibit record, the rooms the PMS sends
// again during a data resync become numbered SYNC records, guest records
// and bill lines are wider, and a bill view ends with VER. Charges and
// charges with a guest number (RETM) are acknowledged once the PMS side has
// answered them. Its own refusals carry zero-filled codes.
#pragma once

#include "drivers/paytv/SRecordDriverClass.h"

namespace qor {

class ParseDHSClass : public SRecordDriverClass
{
    Q_OBJECT
public:
    explicit ParseDHSClass(QObject *parent = nullptr);
    ~ParseDHSClass() override;

    bool extendedCheckin() const { return m_extCheckin; }
    // The zero-filled ERR body of the driver's own refusals: "2" gives
    // "ERR 02".
    static QString DhsErrBody(const QString &code);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    // A bill request carries the record's sequence as read, trimmed.
    QString shortRef(const QString &record) const override;
    void sendLinkStartProbe(const QString &probe, qint32 &piResult) override;
    QString refusalBody(const QString &code) const override { return DhsErrBody(code); }

private:
    QString GetSyncNum();
    void sendSync(const QString &status, const ActionRecord *guest, qint32 &piResult);
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override
    {
        sendRemoteCheckoutAnswer(true, QStringLiteral("4"), piResult);
    }
    // The head end takes no messages.
    bool answersMessages() const override { return false; }
    bool checkRoom(const QString &room, const QString &seq);
    void receivePosting(const QString &record, const QString &seq, const QString &room, bool withGuest);

    bool m_extCheckin = true;
    qint32 m_syncNum = 1;
    QString m_syncRec;
    QString m_initSeq;
};

} // namespace qor
