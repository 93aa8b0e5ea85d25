// The records a driver puts into its object's send queue itself (its alive
// polls, its answers to the device and its control records), which come
// back to the driver's Send as DataThrough when the queue releases them.
// The road keeps that traffic bounded: one alive poll waits at a time (a
// poll the queue never released counts as lost after a while, measured on
// the monotonic clock), at most a fixed number of own records wait, and an
// answer that could not be delivered because the link was lost is kept for
// the next link start instead of being dropped.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>

namespace qor {

class OwnSendRoad
{
public:
    // Own records that may wait in the send queue at one time, and answers
    // kept over a lost link.
    static constexpr qsizetype WaitLimit = 64;
    static constexpr qsizetype KeepLimit = 256;

    // Whether a new alive poll may be queued: none waits, or the one that
    // waits was queued at least staleMs ago and is taken as lost.
    bool pollMayGo(qint64 staleMs) const;
    void pollQueued();
    // The poll came back to the driver's Send.
    void pollBack() { m_pollWaiting = false; }

    // Counts a record into the queue; false when the limit is reached (the
    // record must not be queued).
    bool admit(const QString &record);
    // A record came back from the queue; true when it was one of the
    // driver's own.
    bool back(const QString &record);
    qsizetype waiting() const { return qsizetype(m_waiting.size()); }

    // Keeps an own record that was not delivered; false when the keep list
    // is full.
    bool keep(const QString &record);
    // The kept records, oldest first; the list is emptied.
    QStringList takeKept();
    qsizetype kept() const { return m_kept.size(); }

    // A new link: what waited in the old one is no longer counted.
    void restart();

private:
    std::deque<QString> m_waiting;
    QStringList m_kept;
    bool m_pollWaiting = false;
    qint64 m_pollQueuedMs = 0;
};

} // namespace qor
