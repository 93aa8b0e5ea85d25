// The driver of the CC9 payment service: card checks, currency checks,
// authorisations, settlements and sales (card not present, "Cc", and chip
// and PIN, "Cp"), cancellations and the night-audit periods go to the
// service as records of a code, "|" and tagged fields each closed by "|";
// the service's answers come back as the replies of their actions, which the
// controller pairs with the waiting requests. A one-second timer repeats the
// period start while the link is down and asks whether the service is alive
// after a quiet interval while it is up.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>

namespace qor {

class Timer;

class ParseCC9Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCC9Class(QObject *parent = nullptr);
    ~ParseCC9Class() override;

    // The record with its card data masked, in the monitor line.
    QString GetMonMask(const Variant &psBuffer) override;

    // The value of the first field of the tag ("|" and the tag); empty when
    // there is none. A tag also finds a longer tag that begins with it.
    static QString FieldValue(const QString &record, const QString &tag);
    // The amount with its sign and two to four decimals: 12.5 gives +12.50.
    static QString SignedAmount(const QString &amount, qint16 maxLength);
    // The record with the values of its card-data fields masked.
    static QString MaskRecord(const QString &record);

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    // Building the service's records.
    QString header(const QString &code) const;
    QString hotelField(const QString &pathId);
    QString cardBlock(bool entryMode) const;
    QString startOrIssue() const;
    QString cvvField();
    QString authField(const QString &authNum) const;
    QString dccBlock() const;
    QString request(const QString &action) const;
    void sendRecord(const QString &record, qint32 &piResult, bool mask);
    void sendPeriodStart(const QString &pathId, qint32 &piResult);
    void sendOwnRecord(const QString &code, const QString &type, const QString &pathId, qint32 &piResult);
    void sendPayment(const QString &action, qint32 &piResult);

    // Checks before a request goes out; each answers a refusal itself.
    bool checkAmount(const QString &amount);
    bool checkCardNum(const QString &cardNum);
    bool rejectTopUp();
    void answerRefused(const QString &status, const QString &text);

    // The service's answers.
    void answer(const QString &code, const QString &record);
    QString cardType(const QString &serviceType);
    QString pathToHotel(const QString &pathId);
    QString hotelToPath(const QString &hotelId);
    QString receiptText(const QString &record) const;
    void sendReceiptToPms(const QString &receipt, const ActionRecord &reply);
    void printReceipt(const QString &receipt, const QString &wsNum, const QString &title);
    static QString receiptTitle(const QString &action);

    static QString text(const ActionRecord &record, const char *name);
    void tick();
    void queueCommand(const QString &command, qint32 priority);

    QString m_reInit = QStringLiteral("Y");
    QString m_chipAndPinOnly = QStringLiteral("Y");
    QString m_dccHandling = QStringLiteral("P");
    QString m_allowTopUp = QStringLiteral("Y");
    qint32 m_aliveInterval = 180;
    qint32 m_periodStartTimeout = 0;
    qint32 m_tickCount = 0;
    qint32 m_serviceTimeoutS = 10;
    std::unique_ptr<Timer> m_timer;
};

} // namespace qor
