// Data resynchronisation: a device that lost its state asks for it again,
// and the server replays the PMS's current guests and rooms towards the
// devices of the interface (DataresyncStart, check-ins, check-outs, message
// requests, room equipment, virtual numbers, DataresyncEnd), or only
// rebuilds the guest table. The request arms a timer; one event of it
// carries out the whole walk while the workstation requests wait.
#pragma once

#include "actions/ActionValue.h"
#include "core/Timer.h"

#include <QList>

#include <functional>

#include <memory>

namespace qor {

class SvrGuestChanges;
class SvrHandlerContext;
class SvrVirtualNumbers;

class SvrResync
{
public:
    SvrResync(SvrHandlerContext &context, SvrGuestChanges &guests, SvrVirtualNumbers &numbers);
    ~SvrResync();

    // Takes the request and arms the timer; false while one is pending or
    // running.
    bool DataResync_I(const ActionValue &request);
    void DataResyncTimer_Timer();
    Timer *timer() const { return m_timer.get(); }
    bool running() const { return m_running; }

    // The one query over the interface's rooms and guests.
    bool ResyncQuery(const ActionValue &request, qint32 &slot);
    struct Row
    {
        qint32 status = 0;
        QString ext;
        QString reservation;
        QString guest;
    };
    Row ReadResyncRow(qint32 slot) const;
    // Sets one room right of the record from the AL_/ST_ columns.
    void SetRoomRight(const QString &code, qint32 fallback, bool hard, ActionValue &record, qint32 slot) const;

private:
    struct Lists
    {
        QList<ActionValue> guestIn, guestOut, messages, equipment;
    };
    void walk();
    bool linkGone() const;
    void yield() const;
    void guarded(const std::function<void()> &step);
    void send(ActionValue &record);
    Variant column(const char *name) const;

    SvrHandlerContext &m_ctx;
    SvrGuestChanges &m_guests;
    SvrVirtualNumbers &m_numbers;
    std::unique_ptr<Timer> m_timer;
    ActionValue m_pending;
    qint32 m_slot = 0;
    bool m_running = false;
};

} // namespace qor
