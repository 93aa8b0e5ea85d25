// A small in-memory queue of pending items with two timers of its own: an
// activation tick that raises IsActive while some item waits (state 1), and a
// deadline check that raises ReqTimeOut for items whose time runs out. Item
// states other than 0 (free), 1 (waiting) and the deadline states 1, 2 and 4
// are the owner's convention. The link controller keeps its send queue and its
// received-record queue in it; drivers keep wait lists.
//
// Points in time are automation dates as callers store and show them;
// deadlines are measured on the monotonic clock, so a clock change neither
// fires nor delays one.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

namespace qor {

class EventLoop;
class ObjPropertyCol;
class ParseMainClass;
class RaisedError;
class TimerControl;

// The owner's side of a queue.
class QorQueueEvents
{
public:
    virtual ~QorQueueEvents() = default;
    // One item's deadline rule fired; the arguments are copies.
    virtual void ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef, qint32 piState) = 0;
    // At least one item is in state 1.
    virtual void IsActive() = 0;
};

struct QueueEntry
{
    qint32 State = 0;
    double StartTime = 0;   // automation date
    double TimeOutTime = 0; // automation date
    qint16 Priority = 0;
    Variant ActRef;
    Variant QueueObj;

    // The same two points on the monotonic clock.
    qint64 startMs = 0;
    qint64 deadlineMs = 0;
    bool timed = false;
};

class QorQueueClass : public QObject
{
    Q_OBJECT
public:
    // Days added to the storing time for an item without time-out.
    static constexpr double NoTimeOutDays = 657434.0;

    explicit QorQueueClass(QObject *parent = nullptr);
    ~QorQueueClass() override;

    void SetEvents(QorQueueEvents *sink) { m_events = sink; }

    // Binds the queue to its object's window and driver. An empty timer name
    // becomes "tim" & ObjName & "QorQueue" and is written back.
    void Init(ObjPropertyCol &poCol, qint32 piInterval, QString &psTimerObjName);
    void Init(ObjPropertyCol &poCol, qint32 piInterval = 1000);

    // Removes every item (one free item remains); the number removed.
    qint16 ClearQueue();
    // Removes the items with that reference and every free item. An empty
    // reference removes only free items: an unset variable never empties the
    // queue.
    qint16 ClearQueue(const Variant &psActRef);

    // Stores an item; the index used. With pbMultiple False the items with
    // the same reference go first. A time-out (seconds) counts from the
    // start time; ptStartTime 0 or nullptr means now and receives it.
    qint16 SetQueue(const Variant &poQueueObj, const Variant &psActRef = Variant(), bool pbMultiple = true,
                    qint32 piState = 1, const Variant &piTimeOutSec = Variant(), double *ptStartTime = nullptr,
                    qint16 piPriority = 0);

    // Finds the best item in a state of the mask piOldState whose reference
    // matches (an array reference holds the reference and the ordinal of the
    // wanted match), hands out its fields and moves it to piNewState (0
    // removes it). The number of matches.
    qint16 GetQueue(Variant &poQueueObj, Variant &psActRef, qint32 &piOldState, qint32 piNewState = 0,
                    Variant *piTimeOutSec = nullptr, double *pdStartTime = nullptr, bool pbLikeActRef = false,
                    qint16 *piPriority = nullptr);

    // False holds IsActive back; True allows it again.
    void ActiveEvent(bool pbActive) { m_eventsOn = pbActive; }
    // Whether IsActive is held back.
    bool EventsHeld() const { return !m_eventsOn; }

    int count() const { return int(m_items.size()); }
    const QueueEntry &at(int index) const { return m_items.at(index); }
    int reqTimeOutInterval() const;
    bool reqTimeOutRunning() const;

    // True when the item's reference matches R: R has no value, or the
    // reference is R itself or R followed by "|" and further text.
    static bool MatchesActRef(const Variant &itemRef, const QString &ref);
    // The whole reference against a pattern in which a "*" before the first
    // "|" is any run of characters and every other character stands for
    // itself.
    static bool LikeActRef(const QString &itemRef, const QString &pattern);

private:
    qint16 delQueue(const Variant &psActRef, bool all);
    void updateActive();
    void activeTick();
    void reqTimeOutTick();
    void setTimeOut(QueueEntry &item, const Variant &seconds);
    void armReqTimeOut();
    void report(const RaisedError &error, const QString &label);
    double nowDate() const;

    QVector<QueueEntry> m_items;
    QorQueueEvents *m_events = nullptr;
    QPointer<ParseMainClass> m_driver;
    QPointer<TimerControl> m_reqTimeOut;
    QPointer<TimerControl> m_activeTimer;
    bool m_active = false;
    bool m_eventsOn = true;
    bool m_armedInCheck = false;
    // The wall clock's offset from UTC, as nowDate last asked the loop for
    // it, and the minute it holds for.
    mutable const EventLoop *m_dateLoop = nullptr;
    mutable qint64 m_offsetMs = 0;
    mutable qint64 m_offsetFromMs = 0;
    mutable qint64 m_offsetUntilMs = 0;
};

} // namespace qor
