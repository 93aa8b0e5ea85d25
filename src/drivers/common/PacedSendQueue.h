// Device records that may go only one at a time, a gap apart, unless the
// device confirms the last one earlier. The first record goes at once;
// later ones wait in arrival order and go as the gap passes or a
// confirmation comes, from the event loop, so no caller waits inside a
// wait of another. The queue is bounded: a record beyond its limit is
// refused.
#pragma once

#include "core/Timer.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace qor {

class PacedSendQueue
{
public:
    struct Entry
    {
        QString record;
        QString action; // the action document it came from, for keeping
    };
    enum class Outcome { SendNow, Queued, Refused };
    // Called for a record whose turn came after it had to wait.
    using Release = std::function<void(const Entry &entry)>;

    PacedSendQueue(int gapMs, qsizetype limit, Release release);
    ~PacedSendQueue();

    // SendNow: the slot was free and is taken (the caller sends the record
    // itself); Queued: it waits its turn; Refused: the queue is full.
    Outcome offer(const Entry &entry);
    // The device confirmed the last record: the next may go at once.
    void confirm();
    // Drops what waits and frees the slot.
    void clear();
    bool busy() const { return m_busy; }
    qsizetype waiting() const { return qsizetype(m_waiting.size()); }

private:
    void slotFree();

    int m_gapMs;
    qsizetype m_limit;
    Release m_release;
    std::unique_ptr<Timer> m_timer;
    std::deque<Entry> m_waiting;
    bool m_busy = false;
};

} // namespace qor
