// Hands a port's received bytes to its data handler one handling at a time.
// A data handler may wait on the event loop (a framing sending its
// acknowledgement). Qt does not announce the bytes that come meanwhile, and
// an announcement made inside the handler would hand over the next record
// inside the handling of the last. So an announcement that comes while the
// handler runs is only noted, and what is left unread once it has returned
// is announced from the loop, once.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace qor {

class ReadAnnouncer
{
public:
    // handler tells the port's owner that bytes wait; waiting counts the
    // bytes unread now. Both may use the port until the announcer goes.
    ReadAnnouncer(std::function<void()> handler, std::function<qint64()> waiting);
    ~ReadAnnouncer();
    ReadAnnouncer(const ReadAnnouncer &) = delete;
    ReadAnnouncer &operator=(const ReadAnnouncer &) = delete;

    // Bytes wait: runs the handler unless it runs already; then only notes
    // that there is more. The handler may delete the announcer's owner.
    void announce();
    // Runs body as a handling of its own (a poll that reads what waits and
    // hands it up): announcements meanwhile are only noted, and what is
    // unread once it returns is announced from the loop. Does nothing but
    // note that there is more while a handling runs.
    void handle(const std::function<void()> &body);
    // Bytes came from the system; counts only while the handler runs.
    void noteArrival();
    // Announces from the loop what is unread then, once however often asked.
    void announceLater();
    bool handling() const;

private:
    struct State;
    static void run(const std::shared_ptr<State> &state, const std::function<void()> &body);
    static void post(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};

} // namespace qor
