// The driver of the Nets payment-terminal server (type MNS) and of the
// Manison multiline courtesy-card system (type MNC) over TCP: authorisations
// (CpAuthor), settlements (CpSettl), payments at the terminal (CpPayOnly),
// receipt reprints (DataThrough) and courtesy-card requests (CcCourtesy)
// become XML messages, the server's replies become the reply of the request
// with its receipts, sent to the PMS as printout notifications or printed on
// the object's printer. Only the server's "OK" approves a payment. One
// request is outstanding at a time: another one that comes meanwhile is
// answered busy, never written over it (the driver's own time-out setting
// holds back nothing); an outstanding request ends with
// its reply, a CancelRequest or its time-out, which runs from Init on.
#pragma once

#include "drivers/payment/CardPaymentDriver.h"

namespace qor {

class ParseMNSClass : public CardPaymentDriver
{
    Q_OBJECT
public:
    explicit ParseMNSClass(QObject *parent = nullptr);
    ~ParseMNSClass() override;

    enum Mode : qint16 { EftV103 = 0, Courtesy = 1, EftV105 = 2 };

    QString GetMonMask(const Variant &psBuffer) override;
    // The record-entry window offers a sample server reply: to a payment at
    // the terminal for that incoming action, else to the time-out setting.
    QString SampleRecord(const QString &action) const override { return SampleReply(action); }
    bool HasSampleRecords() const override { return true; }
    static QString SampleReply(const QString &schemaAction);

    // The amount in hundredths without sign or separator ("0" when it is no
    // number) and whether it was negative.
    static QString AmountDigits(const QString &amount, bool &negative);
    // A card's expiry date as month-year, given as year-month.
    static QString ExpiryToYymm(const QString &expiry);
    // The transaction code of a payment of the mode; -1 for other actions.
    static qint16 TransactionCode(qint16 mode, const QString &action, bool negative, bool secondAuth);

    qint16 mode() const { return m_mode; }
    bool pending() const { return m_pending; }
    // A request was released by its time-out or a CancelRequest while the
    // server still owes its answer.
    bool lateAnswerOwed() const;

protected:
    bool busy() const override { return m_pending; }
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void sendTimeoutPassed() override;
    bool repliesTo(const QString &action) const override;

private:
    // Requests of the PMS.
    void payment(const QString &action, qint32 &piResult);
    void courtesy(qint32 &piResult);
    void reprint(qint32 &piResult);
    void pmsConf(qint32 &piResult);
    // Refuses an amount that is no number or too long; the refusal is made
    // from request, the request as the PMS sent it.
    bool checkAmount(const ActionRecord &request, const QString &action, const QString &amount);
    // A request other than the time-out setting is outstanding.
    bool paymentPending() const;
    // Answers the request (as the PMS sent it) busy when one is outstanding.
    bool refusedBusy(const ActionRecord &request, const QString &action);
    void sendAuthorisation(const ActionRecord &request, qint32 &piResult);
    void sendSettlement(ActionRecord request, qint32 &piResult);
    void sendPayOnly(ActionRecord request, qint32 &piResult);
    void sendReprint(const ActionRecord &request, qint32 &piResult);
    void sendCourtesyRequest(ActionRecord request, qint32 &piResult);
    void sendCourtesyIdentification(ActionRecord request, qint32 &piResult);
    void sendCourtesyTransaction(ActionRecord request, const QString &usageMethod, qint32 &piResult);
    void sendTimeoutSetting(qint32 &piResult);
    void sendRequest(const QString &action, const QString &message, qint32 &piResult, bool maskMonitor);
    QString receiptId(const QString &guest, const QString &audit) const;
    QString requestReceiptId(const ActionRecord &request) const;
    // The request's Date and Time made the time stamp, each defaulted to
    // now when empty (and written back into the request).
    static QString requestTimeStamp(ActionRecord &request);
    static QString nowTimeStamp();
    // The request is over: the next may go out, and a time-out setting that
    // waited for it does.
    void endPending();
    // The kind of message that answers a request of that action.
    QString answerKind(const QString &action) const;
    static QString kindOf(const QString &message);
    // The pending request is released without its answer: the answer that
    // may still come belongs to it, not to the next request, for as long as
    // the server may take to send it.
    void releaseUnanswered();
    // Drops the owed answers whose time has passed.
    void forgetStaleLateAnswers();
    // True when an answer of that kind is still owed to a released request.
    bool lateAnswerOwed(const QString &kind);
    // Takes the message when it is the late answer of a released request.
    bool tookLateAnswer(const QString &message);

    // Replies of the payment system.
    void terminalReply(const QString &message);
    void paymentReply(const QString &message, qint16 code);
    void reprintReply(const QString &message);
    void courtesyReply(const QString &message);
    void identificationReply(const QString &message);
    void postingReply(const QString &message);
    void raiseReply(const ActionRecord &reply);
    bool receiptEnabled(qint16 code, const QString &message, bool customerCopy);
    void notifyPrintout(const QString &receipt);
    bool printReceipt(const QString &receipt);
    QString cardTypeOf(const QString &key) const;
    QString usageMethodOf(const QString &cardUsage) const;

    qint16 m_mode = EftV103;
    QString m_reInitOnLnkErr = QStringLiteral("N");
    QString m_receiptIdContent = QStringLiteral("G");
    bool m_printoutNotify = false;
    bool m_pending = false;
    bool m_timeoutSettingOwed = false;
    QString m_pendingAction;
    ActionRecord m_request;
    struct LateAnswer
    {
        QString kind;
        QString action;
        qint64 untilMs = 0;
    };
    QList<LateAnswer> m_lateAnswers;
};

} // namespace qor
