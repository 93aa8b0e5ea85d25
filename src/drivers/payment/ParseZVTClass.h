// The driver of a card-payment terminal that speaks ZVT: this program takes
// the cash register's place. The PMS side's payments (CpPayOnly), end of day
// (NightauditEnd), menu commands (DataThrough "EFT"/"ADMIN") and
// cancellations become terminal commands; the terminal's messages are
// acknowledged and its outcome goes back as a CpPayOnly answer, with the
// terminal's progress as intermediate answers (RequestType 64) and its
// receipt lines as receipt pages.
//
// One command runs at a time. A request that finds the terminal busy waits
// in arrival order for a bounded time and is answered "UR" (a payment) or
// dropped with a monitor line (a menu command) when the terminal stays busy.
// A payment is never given up while the terminal may still complete it:
// progress messages move its deadline on; when it passes, or the PMS
// cancels, the terminal is told to abort and the payment stays in doubt
// until its final message, whose real outcome is answered (and, when it
// comes late, reported as an error).
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/OutstandingRequests.h"
#include "drivers/payment/ZvtCodec.h"

#include <memory>

namespace qor {

class Timer;

class ParseZVTClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseZVTClass(QObject *parent = nullptr);
    ~ParseZVTClass() override;

    // The record with its card data masked, in the monitor line.
    QString GetMonMask(const Variant &psBuffer) override;

    // The amount in hundredths as twelve digits (sign dropped).
    static QString AmountDigits(const QString &amount);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    enum class Kind { Payment, Admin };

    // Commands to the terminal.
    void startCommand(const QString &name, const QByteArray &record, qint32 &piResult, bool mask,
                      const QByteArray &monitorCopy = QByteArray());
    void sendTerminal(const QByteArray &record, qint32 &piResult, bool mask, const QByteArray &monitorCopy);
    void sendAck();
    void sendNak();
    void queueTerminal(const QByteArray &record);
    bool passwordReady(const QString &command);
    QByteArray withPassword(const QString &command, const QByteArray &after, QByteArray *monitorCopy) const;
    void sendRegistration(qint32 &piResult);
    void runAdmin(const QString &command, qint32 &piResult);

    // Requests of the PMS side.
    void offer(Kind kind, const QString &action, qint32 &piResult);
    void startPayment(qint32 &piResult);
    void startWaiting();
    void waitingEnded(const OutstandingRequests::Request &request);
    void dataThrough(qint32 &piResult);
    void cancel();

    // Messages of the terminal.
    void completion();
    void abort(const ZvtCodec::Apdu &apdu);
    void statusInformation(const ZvtCodec::Apdu &apdu);
    void intermediateStatus(const ZvtCodec::Apdu &apdu);
    void errorReply(const QString &code);
    void finishPayment(const QString &deniedText);

    // Answers.
    ActionRecord paymentAnswer();
    void fillFromFields(ActionRecord &answer);
    void answerRefused(const QString &status, const QString &text);
    bool checkAmount(const QString &amount);
    QString configuredText(const QString &node, const QString &key) const;
    QString statusText(const QString &code) const;
    QString errorText(const QString &code) const;
    QString cardType(const QString &zvtType) const;

    // Receipts.
    void addReceiptLine(const QByteArray &data);
    void sendReceiptToPms();
    void printReceipt(const QString &receipt, const QString &wsNum);

    // Supervision.
    void resetTransaction();
    void timeoutTick();
    void reportLate(const QString &outcome);
    bool isAdmin(const QString &command) const;
    qint64 nowMs() const;

    QString m_reInit = QStringLiteral("N");
    QString m_receiptHandling;
    int m_lineWidth = 40;
    QString m_password; // six digits, or empty when not configured
    qint32 m_answerTimeoutS = 5;

    QString m_command;   // the command in progress
    QByteArray m_record; // as it was sent
    bool m_busy = false;
    bool m_inDoubt = false;  // told to abort, its final message not yet come
    qint64 m_activityMs = 0; // start of the command or its last progress
    ActionRecord m_saved;    // the request the command serves
    QString m_receipt;
    ZvtCodec::Fields m_fields;

    std::unique_ptr<Timer> m_sendTimeout;
    OutstandingRequests m_waiting;
    quint64 m_waitingCount = 0;
    bool m_startPosted = false;
};

} // namespace qor
