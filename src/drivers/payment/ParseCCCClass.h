// The driver of the CCC card-payment server: card checks (CcUsage),
// authorisations (CcAuthor) and settlements (CcSettl) become "7000"
// records with tagged card and amount fields, the server's "7001" and
// "7003" answers become their replies. One record is pending at a time;
// later requests wait in arrival order (no nested wait) until it is
// answered or its time-out passes. A one-second check timer ends
// unanswered records, marks a silent server as not responding (payments
// are then refused at once) and, if configured, polls the server.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <deque>
#include <memory>

namespace qor {

class Timer;

class ParseCCCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCCCClass(QObject *parent = nullptr);
    ~ParseCCCClass() override;

    // The record with the card data of its card field masked.
    QString GetMonMask(const Variant &psBuffer) override;

    // The text after the first start tag (from its position plus offset) up
    // to the next end tag; empty when either is missing.
    static QString TaggedField(const QString &record, const QString &startTag, const QString &endTag, qsizetype offset);
    static QString MaskCardData(const QString &record);
    // The amount as signed whole cents ("+1250" for 12.5); empty when it
    // is no amount.
    static QString SignedCents(const QString &amount);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    // Whether an action must wait for the pending record.
    bool waitsForPending(const QString &action) const;
    void takeNextWaiting();
    void payment(const QString &action, qint32 &piResult);
    void sendRecord(const QString &action, const QString &record, qint32 &piResult, bool mask);
    void reply(const ActionRecord &request, const QString &action, const QString &status, const QString &text);
    void transactionAnswer(const QString &record);
    void refusedAnswer(const QString &record);
    QString deviceId(const QString &requestType) const;
    QString cardData(const ActionRecord &request, bool cardCheck) const;
    void queueCommand(const QString &command, qint32 priority);
    void tick();
    qint64 nowMs() const;
    QString stamp() const;

    QString m_reInit = QStringLiteral("Y");
    qint32 m_requestTimeoutS = 10;
    QString m_aliveMode = QStringLiteral("N");
    qint32 m_aliveIntervalS = 180;
    QString m_deviceSelector = QStringLiteral("0");
    QStringList m_deviceIds;
    bool m_notResponding = true;
    qint64 m_lastAliveMs = 0;
    bool m_pending = false;
    QString m_pendingAction;
    qint64 m_sentMs = 0;
    ActionRecord m_pendingRequest;
    std::deque<QString> m_waiting; // documents that wait for the pending record
    bool m_takePosted = false;
    std::unique_ptr<Timer> m_timer;
};

} // namespace qor
