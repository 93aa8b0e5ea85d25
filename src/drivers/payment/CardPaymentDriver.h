// What the card-payment drivers that keep one request outstanding at their
// payment system share: the send time-out that a LinkPmsConf sets and the
// one-second timer that watches it (from Init on, so that nothing waits
// without end even before the first link start), the replies built from a
// copy of the request, and the requests that wait for the outstanding one:
// with a bounded wait each at most the send time-out, after which the PMS is
// answered that the system is busy; otherwise until the outstanding one is
// released (its answer, a cancel, or its own send time-out).
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/payment/WaitingPayments.h"

#include <memory>

namespace qor {

class Timer;

class CardPaymentDriver : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~CardPaymentDriver() override;

protected:
    // busyText is the ClearText of a request that waited too long.
    CardPaymentDriver(DriverProfile profile, const DriverTable &table, const QString &busyText, QObject *parent);

    // A request is outstanding at the payment system.
    virtual bool busy() const = 0;
    // Makes the store of waiting requests and starts the send time-out
    // timer; from initOptions.
    void initCardPayment();
    // The outstanding request was sent now: its send time-out starts.
    void markSent() { m_sentMs = nowMs(); }
    // The send time-out of the outstanding request passed (checked every
    // second while busy).
    virtual void sendTimeoutPassed() = 0;
    // Takes the send time-out from a LinkPmsConf (a numeric DefRef1); false
    // for any other action.
    bool takePmsConf(const QString &action);
    // The action in m_xmlOut as a record with every attribute, its texts
    // read as the table's "out" row says for the action.
    ActionRecord requestRecord(const QString &action = QString());
    // The same with its texts as the PMS sent them: what an answer gives
    // back of its request, whatever code page the device works in.
    ActionRecord requestAsSent();
    // A text of the device's own record as program text: converted from the
    // driver node's code page where the table raises the action from it. A
    // text that does not convert raises "Error converting ActionType".
    QString deviceText(const QString &action, const QString &text) const;
    // The actions whose requests answer() replies to; others get an error
    // line instead.
    virtual bool repliesTo(const QString &action) const;
    static QString text(const ActionRecord &record, const char *name);
    // The reply of the request with its status and text; every other
    // attribute comes from the request. A local answer (the driver's own,
    // no device record behind it) is raised with its texts as they stand:
    // give it the request as sent.
    void answer(const ActionRecord &request, const QString &action, const QString &status, const QString &clearText,
                bool local = false);
    // Whether the request in m_xmlOut must wait for the outstanding one; it
    // is then kept, or answered busy (with its values as sent) when too many
    // wait.
    bool waits(const QString &action);
    // The outstanding request ended: the waiting ones go out in turn.
    void driverFree();
    qint64 nowMs() const;

    qint32 m_sendTimeoutS = 10;
    // Whether a waiting request gives up after the send time-out; without,
    // it goes once the outstanding one is released.
    bool m_boundedWait = true;

private:
    void waitExpired(const QString &document);
    void tick();
    // How long a request waits for the outstanding one, in milliseconds.
    qint32 waitBoundMs() const;

    const QString m_busyText;
    std::unique_ptr<WaitingPayments> m_waiting;
    std::unique_ptr<Timer> m_sendTimeout;
    qint64 m_sentMs = 0;
};

} // namespace qor
