// Data announcements of a port, one handling at a time.
#include "core/ReadAnnouncer.h"

#include "core/EventLoop.h"

#include <QScopedValueRollback>
#include <utility>

namespace qor {

struct ReadAnnouncer::State
{
    std::function<void()> handler;
    std::function<qint64()> waiting;
    // Cleared when the announcer goes; a handler under way may outlive it.
    bool alive = true;
    bool handling = false;
    bool more = false;
    bool posted = false;
};

ReadAnnouncer::ReadAnnouncer(std::function<void()> handler, std::function<qint64()> waiting)
    : m_state(std::make_shared<State>())
{
    m_state->handler = std::move(handler);
    m_state->waiting = std::move(waiting);
}

ReadAnnouncer::~ReadAnnouncer()
{
    // The functions stay: a handler under way is still one of them.
    m_state->alive = false;
}

void ReadAnnouncer::announce()
{
    run(m_state, m_state->handler);
}

void ReadAnnouncer::handle(const std::function<void()> &body)
{
    run(m_state, body);
}

void ReadAnnouncer::noteArrival()
{
    if (m_state->handling)
        m_state->more = true;
}

void ReadAnnouncer::announceLater()
{
    post(m_state);
}

bool ReadAnnouncer::handling() const
{
    return m_state->handling;
}

void ReadAnnouncer::run(const std::shared_ptr<State> &state, const std::function<void()> &body)
{
    if (state->handling) {
        state->more = true;
        return;
    }
    // Held here: the handler may delete the announcer with its owner.
    const std::shared_ptr<State> held = state;
    held->more = false;
    {
        const QScopedValueRollback<bool> handling(held->handling, true);
        body();
    }
    if (held->alive && held->more)
        post(held);
}

void ReadAnnouncer::post(const std::shared_ptr<State> &state)
{
    if (state->posted || state->waiting() <= 0)
        return;
    state->posted = true;
    // The owner may go before the loop comes round.
    const std::weak_ptr<State> weak = state;
    EventLoop::current().post([weak] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || !state->alive)
            return;
        state->posted = false;
        if (state->waiting() > 0)
            run(state, state->handler);
    });
}

} // namespace qor
