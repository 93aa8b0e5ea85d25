// The sends handed to one connection whose bytes are not all written yet,
// in the order they went. The channel tells how many bytes it wrote; a send
// is written once its own bytes all are, and fails when the connection goes
// before that. Sends on one connection are written in order, so the sends
// still open are always the newest ones.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qor {

class SendLedger
{
public:
    enum Fate { Pending, Written, Failed };
    // The fate of one send, kept by whoever handed it over.
    using Ticket = std::shared_ptr<const Fate>;
    // Told with 0 once written, with the transport's bit (1) when it failed.
    using Outcome = std::function<void(qint32 piResult)>;
    // Shows a settled send (written or not) with the text it was handed with.
    using Show = std::function<void(bool written, const QString &text)>;

    // A send of bytes about to go to the channel; the counts the channel
    // tells from now on go to it once the older sends have theirs.
    Ticket Begin(qint64 bytes, const QString &text);
    // The channel refused the send's write: it is forgotten, neither shown
    // nor told, as the caller reports the refusal.
    void Refused(const Ticket &ticket);
    // The channel wrote bytes: every send whose bytes are now all written
    // is shown and its outcomes are told, oldest first.
    void BytesWritten(qint64 bytes, const Show &show);
    // The connection went: every send not yet written fails.
    void ConnectionGone(const Show &show);

    bool HasPending() const { return !m_pending.empty(); }
    // Runs outcome once the newest send is settled; at once with 0 when
    // every send is.
    void AwaitNewest(const Outcome &outcome);

private:
    struct Entry
    {
        std::shared_ptr<Fate> fate;
        qint64 left = 0;
        QString text;
        std::vector<Outcome> outcomes;
    };
    // Marks, shows and tells; the entries are out of the ledger already, as
    // an outcome may hand over the next send.
    static void settle(std::vector<Entry> &entries, Fate fate, const Show &show);

    std::deque<Entry> m_pending;
};

} // namespace qor
