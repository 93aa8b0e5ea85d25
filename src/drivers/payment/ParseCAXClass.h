// The driver of the c.a.r.u.s. card-payment server ("cCredit"), one point
// of sale of it, speaking cpos XML messages over TCP: reservations
// (CpAuthor), settlements (CpSettl) and payments (CpPayOnly) become
// transaction requests, the server's answer to the request outstanding (by
// its sequence number) becomes the reply and is committed or rolled back;
// receipts go to the object's printer; the link is alive once the server
// acknowledged the point of sale's activation, and the PMS's night audit
// closes the server's day.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>
#include <optional>

namespace qor {

class CposMessage;
class Timer;

class ParseCAXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCAXClass(QObject *parent = nullptr);
    ~ParseCAXClass() override;

    QString GetMonMask(const Variant &psBuffer) override;

    // The amount in minor units, "0" when it is no number.
    static QString MinorUnits(const QString &amount);
    // The reply status of an AuthResult; a result outside the known classes
    // is a refusal.
    static QString AnswerStatusOf(const QString &authResult);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    qint32 nextMsgNum();
    void sendMessage(const CposMessage &message, qint32 &piResult);
    void transactionRequest(const QString &action, qint32 &piResult);
    void cancelRequest(qint32 &piResult);
    void commit(const QString &sequence, bool keep);
    void transactionAnswer(const CposMessage &message);
    void reversalAnswer(const CposMessage &message);
    void vendorError(const CposMessage &message);
    void statusNotice(const CposMessage &message);
    void activationAck(const CposMessage &message);
    void dayClosing(const CposMessage &message);
    bool receiptOption(const QString &item) const;
    QString tolerant(const QString &key) const;
    bool print(const QString &text, const QString &wsNum, const QString &title);
    void raiseReply(ActionRecord &reply);
    void lsTick();

    QString m_posId;
    QString m_currencyCode;
    bool m_linkEndOnNightAudit = false;
    qint32 m_msgNum = 0;
    // The request that waits for its answer, and the action of its reply.
    bool m_outstanding = false;
    ActionRecord m_request;
    QString m_replyName;
    // The last CancelRequest before the answer of its request, and the
    // merchant receipt of that answer, kept for the reversal receipt.
    std::optional<ActionRecord> m_cancel;
    QString m_cancelReceipt;
    std::unique_ptr<Timer> m_lsTimer;
};

} // namespace qor
