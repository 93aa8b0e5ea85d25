// The driver of the "$$$ in the Bank" card-payment system on a serial line:
// an authorisation (CcAuthor) becomes an "003" record, acknowledged with the
// system's transaction number and then polled every three seconds until its
// final answer; a settlement (CcSettl) becomes a "022" record. Declines,
// expired cards and network time-outs are cancelled at the system, and so
// is a request without a final answer within the send time-out. One request
// is outstanding at a time; later ones wait in arrival order, each at most
// the send time-out, and are then answered as busy. Every answer gives the
// PMS its request's values back as it sent them; only the system's own
// fields of an approval come in the node's code page.
#pragma once

#include "drivers/payment/CardPaymentDriver.h"

#include <memory>

namespace qor {

class Timer;

class ParseDIBClass : public CardPaymentDriver
{
    Q_OBJECT
public:
    explicit ParseDIBClass(QObject *parent = nullptr);
    ~ParseDIBClass() override;

    QString GetMonMask(const Variant &psBuffer) override;

    // The amount in minor units without sign ("X" when it is no number) and
    // the sign, "C" for a negative amount, else "S".
    static QString ConvertAmount(const QString &amount, QString &sign);
    // The request-type bits that count (0x187), or nothing when the value is
    // no number or does not fit 16 bits.
    static std::optional<qint32> RequestBits(const QString &requestType);

protected:
    bool busy() const override { return m_busy; }
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void payment(const QString &action, qint32 &piResult);
    QString transactionRecord(const QString &action, const ActionRecord &request);
    void sendRequest(const QString &kind, const QString &record, qint32 &piResult);
    void sendCancel(qint32 &piResult);
    void sendPoll(qint32 &piResult);
    void approved(const QString &record);
    void endRequest();
    void queueOrder(const QString &order);
    void sendTimeoutPassed() override;
    void pollingTick();
    QString terminalId(const QString &requestType) const;
    QString presentFlag(const QString &requestType) const;

    QString m_terminalSelector = QStringLiteral("0");
    QStringList m_terminalIds; // default, AR, CN, CO, DP, OT
    QString m_requestKind;
    QString m_pendingAction;
    QString m_dibTransNum;
    QString m_invoiceNum;
    bool m_busy = false;
    qint32 m_pollCount = 0;
    // Counts the requests sent, so that a queued order names its request.
    qint32 m_requestSerial = 0;
    ActionRecord m_request;
    std::unique_ptr<Timer> m_polling;
};

} // namespace qor
