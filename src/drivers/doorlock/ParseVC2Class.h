// The driver of the VC2 key encoders (VingCard 2100/2600/2800): one
// request on the line at a time, in the tagged record form of the VC3
// encoders. A new key for a guest who shares no room may first delete the
// room's keys; the key is written once that deletion is answered or half
// the request time-out has passed. Requests that come while the line is
// busy wait their turn in a bounded first-in first-out queue.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

#include <memory>

namespace qor {

class Timer;

class ParseVC2Class : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseVC2Class(QObject *parent = nullptr);
    ~ParseVC2Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    enum class Step { Idle, DeleteAhead, Key, Delete };

    static QString encoderOf(const QString &keyCoder);
    void keyRequest(qint32 &piResult);
    void keyDelete(qint32 &piResult);
    // The request time-out times factor, in the timer's 32-bit
    // milliseconds; beyond them the overflow error.
    qint32 intervalMs(qint32 factor) const;
    void takeTimeOut();
    // The key record of the request in m_xmlOut.
    void writeKey(qint32 &piResult);
    // The deletion ahead was answered or not in time: the key goes now.
    void keyAfterDeletion();

    QString m_coTime = QStringLiteral("12");
    qint32 m_timeOut = 20;
    bool m_sendKeyDelete = true;
    bool m_ignorePmsDelete = false;
    QString m_userGroup = QStringLiteral("1");
    Variant m_userGroups;
    Step m_step = Step::Idle;
    bool m_aheadAnswered = false;
    // The encoder name an answer must carry: that of the last record
    // written (the deletions' "00"), none after a cancel.
    QString m_slotEncoder;
    // The pool's encoder of the request on the line.
    QString m_lineEncoder;
    QString m_pendingKey; // the KeyRequest waiting for its deletion ahead
    std::unique_ptr<Timer> m_aheadTimer;
};

} // namespace qor
