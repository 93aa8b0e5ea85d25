// Sends settled by their own bytes.
#include "transports/SendLedger.h"

#include "layers/SendResult.h"

#include <algorithm>
#include <utility>

namespace qor {

// Open sends queue oldest first, and each count of written bytes is used up from the front, so one
// count can finish several sends or only part of one. Settled entries leave the queue before their
// callbacks run. The caller's ticket and the queue entry share one fate, which stays readable once
// the entry is gone.
SendLedger::Ticket SendLedger::Begin(qint64 bytes, const QString &text)
{
    auto fate = std::make_shared<Fate>(Pending);
    // No byte count would ever settle an empty send, so it starts as written and is never queued.
    if (bytes <= 0) {
        *fate = Written;
        return fate;
    }
    m_pending.push_back(Entry{fate, bytes, text, {}});
    return fate;
}

void SendLedger::Refused(const Ticket &ticket)
{
    const auto it
        = std::find_if(m_pending.begin(), m_pending.end(), [&ticket](const Entry &e) { return e.fate == ticket; });
    if (it == m_pending.end())
        return;
    *it->fate = Failed;
    m_pending.erase(it);
}

void SendLedger::BytesWritten(qint64 bytes, const Show &show)
{
    std::vector<Entry> done;
    // With 10 and 5 bytes open, a count of 12 settles the first send and leaves 3 on the second.
    while (bytes > 0 && !m_pending.empty()) {
        Entry &oldest = m_pending.front();
        const qint64 taken = std::min(bytes, oldest.left);
        oldest.left -= taken;
        bytes -= taken;
        if (oldest.left > 0)
            break;
        done.push_back(std::move(oldest));
        m_pending.pop_front();
    }
    settle(done, Written, show);
}

void SendLedger::ConnectionGone(const Show &show)
{
    std::vector<Entry> lost(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    settle(lost, Failed, show);
}

void SendLedger::AwaitNewest(const Outcome &outcome)
{
    if (!outcome)
        return;
    if (m_pending.empty())
        outcome(0);
    else
        m_pending.back().outcomes.push_back(outcome);
}

void SendLedger::settle(std::vector<Entry> &entries, Fate fate, const Show &show)
{
    // Every fate is set before the first callback, which may look at other tickets of the batch.
    for (Entry &e : entries)
        *e.fate = fate;
    for (Entry &e : entries) {
        if (show)
            show(fate == Written, e.text);
        for (const Outcome &outcome : e.outcomes)
            outcome(fate == Written ? 0 : qint32(SendCommFailed));
    }
}

} // namespace qor
