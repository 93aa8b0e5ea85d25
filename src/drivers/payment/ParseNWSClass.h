// The driver of the Servebase PC EFT payment application on a serial line:
// an authorisation (CcAuthor) or a settlement (CcSettl, a sale or a refund)
// becomes one record of 220 characters, the application's one answer
// becomes the reply. An answer that names another card than the request
// belongs to another (an earlier, released) request and is not taken. One
// request is outstanding at a time; later ones wait in arrival order, each
// at most the send time-out, and are then answered as busy.
#pragma once

#include "drivers/payment/CardPaymentDriver.h"

#include <memory>

namespace qor {

class ParseNWSClass : public CardPaymentDriver
{
    Q_OBJECT
public:
    explicit ParseNWSClass(QObject *parent = nullptr);
    ~ParseNWSClass() override;

    static constexpr int RecordLength = 220;
    static constexpr int MinAnswerLength = 152;

    QString GetMonMask(const Variant &psBuffer) override;
    // The record with the track-2 data, the card number and the expiry date
    // masked (requests and answers alike).
    static QString MaskCardFields(const QString &record);
    // The amount as 11 digits of minor units and its sign: "-" negative,
    // "+" positive, "X" zero, no number or too long.
    static QString AmountField(const QString &amount, QChar &sign);

protected:
    bool busy() const override { return m_busy; }
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void request(const QString &action, qint32 &piResult);
    // The record of the request; empty after a local answer.
    QString buildRecord(const QString &action, const ActionRecord &request);
    // Whether the answer's number may be used; false refuses the answer.
    bool checkField(const QString &optionKey, const QString &received, const QString &expected,
                    const QString &warning);
    void sendTimeoutPassed() override;

    QString m_pendingAction;
    bool m_busy = false;
    ActionRecord m_request;
};

} // namespace qor
