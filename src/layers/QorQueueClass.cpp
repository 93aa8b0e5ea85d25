// The request queue.
#include "layers/QorQueueClass.h"

#include "core/CheckedArithmetic.h"

#include "core/ValueTests.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <limits>

namespace qor {

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;
// Days from the automation dates' day 0 (30 December 1899) to 1 January 1970.
constexpr qint64 AutomationDaysTo1970 = 25569;
constexpr qint64 NoDeadline = std::numeric_limits<qint64>::max();
// The farthest a time in milliseconds is taken from now (some 285,000
// years): a time-out or a start beyond it is as good as that far, and the
// sums and differences of such times stay well inside 64 bits.
constexpr qint64 FarthestMs = qint64(1) << 53;

// Milliseconds on the monotonic clock, rounded, held to the farthest.
qint64 wholeMs(double ms)
{
    return RoundToIntegerWithin<qint64>(ms, -FarthestMs, FarthestMs).value_or(0);
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

QString refText(const Variant &ref)
{
    return ref.toString();
}

} // namespace

QorQueueClass::QorQueueClass(QObject *parent) : QObject(parent), m_items(1) {}

QorQueueClass::~QorQueueClass()
{
    for (TimerControl *t : {m_reqTimeOut.data(), m_activeTimer.data()})
        if (t)
            t->setEnabled(false);
}

void QorQueueClass::Init(ObjPropertyCol &poCol, qint32 piInterval)
{
    QString name;
    Init(poCol, piInterval, name);
}

void QorQueueClass::Init(ObjPropertyCol &poCol, qint32 piInterval, QString &psTimerObjName)
{
    if (psTimerObjName.isEmpty())
        psTimerObjName = QStringLiteral("tim") + LayerObjName(poCol) + QStringLiteral("QorQueue");
    const QString source = QStringLiteral("QorQueueClass/Init/");
    m_reqTimeOut = GetLayerTimer(psTimerObjName + QStringLiteral("_ReqTimeOut"), poCol, source);
    m_activeTimer = GetLayerTimer(psTimerObjName + QStringLiteral("_ActiveTimer"), poCol, source);
    m_reqTimeOut->setEnabled(false);
    m_activeTimer->setEnabled(false);
    m_activeTimer->setInterval(1);
    m_reqTimeOut->setInterval(BoundTimerInterval(piInterval));
    disconnect(m_reqTimeOut, nullptr, this, nullptr);
    disconnect(m_activeTimer, nullptr, this, nullptr);
    connect(m_reqTimeOut, &TimerControl::tick, this, [this] { reqTimeOutTick(); });
    connect(m_activeTimer, &TimerControl::tick, this, [this] { activeTick(); });
    m_driver = poCol.object<ParseMainClass>(QStringLiteral("ParseClass"));
}

int QorQueueClass::reqTimeOutInterval() const
{
    return m_reqTimeOut ? m_reqTimeOut->interval() : 0;
}

bool QorQueueClass::reqTimeOutRunning() const
{
    return m_reqTimeOut && m_reqTimeOut->isEnabled();
}

double QorQueueClass::nowDate() const
{
    EventLoop &loop = EventLoop::current();
    qint64 ms = loop.nowMs();
    if (&loop != m_dateLoop || ms < m_offsetFromMs || ms >= m_offsetUntilMs) {
        // The offset of the loop's wall clock (local time, or the zone it was
        // set in) is asked for again in every new minute: zones change their
        // offset only on whole minutes, not always on whole hours.
        const QDateTime wall = loop.now();
        ms = wall.toMSecsSinceEpoch();
        m_offsetMs = qint64(wall.offsetFromUtc()) * 1000;
        m_offsetFromMs = floorDiv(ms, MsPerMinute) * MsPerMinute;
        m_offsetUntilMs = m_offsetFromMs + MsPerMinute;
        m_dateLoop = &loop;
    }
    // As DateTimeToAutomationDate counts the local date and time of day.
    const qint64 local = ms + m_offsetMs;
    const qint64 day = floorDiv(local, MsPerDay);
    const double fraction = double(local - day * MsPerDay) / double(MsPerDay);
    const qint64 days = day + AutomationDaysTo1970;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

void QorQueueClass::report(const RaisedError &error, const QString &label)
{
    if (m_driver)
        m_driver->OnError(error.number(), QStringLiteral("QorQueueClass") + label + error.source(),
                          error.description(), QString(), -1);
}

bool QorQueueClass::MatchesActRef(const Variant &itemRef, const QString &ref)
{
    if (ref.isEmpty())
        return true;
    const QString text = refText(itemRef);
    return text.startsWith(ref) && (text.size() == ref.size() || text.at(ref.size()) == u'|');
}

bool QorQueueClass::LikeActRef(const QString &itemRef, const QString &pattern)
{
    // A text that is no valid UTF-16 never matches: a lone surrogate has no
    // character to compare.
    if (!QStringView(itemRef).isValidUtf16() || !QStringView(pattern).isValidUtf16())
        return false;
    // Only the action name takes "*": the qualifiers after it (the
    // workstation of a request) come from a peer and compare as they stand.
    const QStringView item(itemRef);
    const qsizetype bar = pattern.indexOf(u'|');
    const QStringView name = bar < 0 ? QStringView(pattern) : QStringView(pattern).left(bar);
    const qsizetype firstStar = name.indexOf(u'*');
    if (firstStar < 0)
        return item == QStringView(pattern);
    // The text before the first "*" starts the reference, the text after the
    // last one (with the qualifiers) ends it, and the pieces between the
    // stars follow in order in what is left, each as early as it can.
    const qsizetype lastStar = name.lastIndexOf(u'*');
    const QStringView head = name.left(firstStar);
    const QStringView tail = QStringView(pattern).sliced(lastStar + 1);
    if (item.size() < head.size() + tail.size() || item.first(head.size()) != head
        || item.last(tail.size()) != tail)
        return false;
    const QStringView middle = item.sliced(head.size(), item.size() - head.size() - tail.size());
    qsizetype at = 0;
    for (qsizetype start = firstStar + 1; start < lastStar;) {
        const qsizetype star = name.indexOf(u'*', start);
        const QStringView piece = name.sliced(start, star - start);
        if (!piece.isEmpty()) {
            const qsizetype found = middle.indexOf(piece, at);
            if (found < 0)
                return false;
            at = found + piece.size();
        }
        start = star + 1;
    }
    return true;
}

qint16 QorQueueClass::ClearQueue()
{
    return delQueue(Variant(), true);
}

qint16 QorQueueClass::ClearQueue(const Variant &psActRef)
{
    return delQueue(psActRef, false);
}

qint16 QorQueueClass::delQueue(const Variant &psActRef, bool all)
{
    qint16 removed = 0;
    try {
        const QString ref = HasValue(psActRef) ? refText(psActRef) : QString();
        QVector<QueueEntry> kept;
        kept.reserve(m_items.size());
        for (const QueueEntry &item : m_items) {
            const bool matches = all || (ref.isEmpty() ? false : MatchesActRef(item.ActRef, ref));
            if (item.State == 0 || matches)
                ++removed;
            else
                kept.push_back(item);
        }
        if (kept.isEmpty())
            kept.resize(1);
        m_items = kept;
    } catch (const RaisedError &e) {
        report(e, QStringLiteral("/DelQueue/"));
    }
    updateActive();
    return removed;
}

void QorQueueClass::setTimeOut(QueueEntry &item, const Variant &seconds)
{
    item.timed = false;
    item.deadlineMs = NoDeadline;
    item.TimeOutTime = nowDate() + NoTimeOutDays;
    if (!HasValue(seconds))
        return;
    const std::optional<double> s = seconds.numericForm();
    if (!s)
        throw RaisedError(System_IncompatibleType, QString(),
                          QStringLiteral("Type mismatch: time-out \"%1\"").arg(seconds.toString()));
    if (*s == 0)
        return;
    item.timed = true;
    item.TimeOutTime = item.StartTime + *s / 86400.0;
    item.deadlineMs = item.startMs + wholeMs(*s * 1000.0);
    armReqTimeOut();
}

void QorQueueClass::armReqTimeOut()
{
    m_armedInCheck = true;
    // Enabling a running timer restarts its interval: a queue read more often
    // than the interval would push the check back for ever.
    if (m_reqTimeOut && !m_reqTimeOut->isEnabled())
        m_reqTimeOut->setEnabled(true);
}

qint16 QorQueueClass::SetQueue(const Variant &poQueueObj, const Variant &psActRef, bool pbMultiple, qint32 piState,
                               const Variant &piTimeOutSec, double *ptStartTime, qint16 piPriority)
{
    const qint64 nowMs = EventLoop::current().monotonicMs();
    const double now = nowDate();
    double start = ptStartTime && *ptStartTime != 0 ? *ptStartTime : now;
    if (ptStartTime)
        *ptStartTime = start;

    if (!pbMultiple) {
        // Only the items of this very reference make room; an empty one is
        // no reference at all and leaves the others alone.
        if (HasValue(psActRef)) {
            delQueue(psActRef, false);
        } else {
            QVector<QueueEntry> kept;
            for (const QueueEntry &item : m_items)
                if (item.State != 0 && HasValue(item.ActRef))
                    kept.push_back(item);
            if (kept.isEmpty())
                kept.resize(1);
            m_items = kept;
        }
    }

    if (m_items.last().State != 0)
        m_items.push_back(QueueEntry());
    // The index answered is a 16-bit number: an item beyond it is the
    // overflow error, reported as SetQueue's, and answers 0; the item is
    // stored all the same, since no caller reads the index and a dropped
    // item would be a record never sent.
    const std::optional<qint16> fitted = CheckedFit<qint16>(m_items.size() - 1);
    if (!fitted)
        report(RaisedError(System_Overflow, QString(), QStringLiteral("Overflow")), QStringLiteral("/SetQueue/"));
    const qint16 index = fitted.value_or(0);
    QueueEntry &item = m_items.last();
    item.State = piState;
    item.QueueObj = poQueueObj;
    item.ActRef = psActRef.isEmpty() || psActRef.kind() == Variant::Kind::Error ? Variant(QString()) : psActRef;
    item.StartTime = start;
    item.startMs = nowMs - wholeMs((now - start) * MsPerDay);
    item.Priority = piPriority;
    try {
        setTimeOut(item, piTimeOutSec);
    } catch (const RaisedError &e) {
        report(e, QStringLiteral("/SetQueue/"));
    }
    updateActive();
    return index;
}

qint16 QorQueueClass::GetQueue(Variant &poQueueObj, Variant &psActRef, qint32 &piOldState, qint32 piNewState,
                               Variant *piTimeOutSec, double *pdStartTime, bool pbLikeActRef, qint16 *piPriority)
{
    qint16 matches = 0;
    try {
        QString ref;
        qint64 ordinal = 0;
        // A reference without value has the empty text: no reference.
        if (psActRef.isArray()) {
            const QList<Variant> &e = psActRef.elements();
            if (!e.isEmpty())
                ref = refText(e[0]);
            if (e.size() > 1)
                ordinal = RoundToIntegerWithin<qint64>(double(float(e[1].numericForm().value_or(0)))).value_or(0);
        } else if (!psActRef.isEmpty()) {
            ref = refText(psActRef);
        }

        // Every item is looked at: without a reference (the usual ask of
        // the queue's handlers) no reference is compared at all.
        const bool anyRef = ref.isEmpty();
        int selected = -1;
        for (int i = 0; i < m_items.size(); ++i) {
            const QueueEntry &item = m_items[i];
            if (!((item.State & piOldState) > 0 || item.State == piOldState))
                continue;
            if (!anyRef && !MatchesActRef(item.ActRef, ref)
                && !(pbLikeActRef && LikeActRef(refText(item.ActRef), ref)))
                continue;
            ++matches;
            if (ordinal > 0) {
                if (matches == ordinal + 1)
                    selected = i;
                continue;
            }
            if (selected < 0) {
                selected = i;
                continue;
            }
            const QueueEntry &best = m_items[selected];
            if (item.Priority != best.Priority) {
                if (item.Priority > best.Priority)
                    selected = i;
            } else if (item.timed || best.timed) {
                if (item.deadlineMs < best.deadlineMs)
                    selected = i;
            } else if (item.startMs < best.startMs) {
                selected = i;
            }
        }

        if (selected >= 0) {
            QueueEntry &item = m_items[selected];
            poQueueObj = item.QueueObj;
            if (pdStartTime)
                *pdStartTime = item.StartTime;
            if (piPriority)
                *piPriority = item.Priority;
            if (piTimeOutSec) {
                const qint64 nowMs = EventLoop::current().monotonicMs();
                if (piTimeOutSec->kind() == Variant::Kind::Date) {
                    item.TimeOutTime = piTimeOutSec->doubleValue();
                    item.deadlineMs = nowMs + wholeMs((item.TimeOutTime - nowDate()) * MsPerDay);
                    item.timed = true;
                    armReqTimeOut();
                } else if (item.timed) {
                    *piTimeOutSec = double(float((item.deadlineMs - nowMs) / 1000.0));
                    armReqTimeOut();
                } else {
                    *piTimeOutSec = Variant();
                }
            }
            if (psActRef.isArray())
                psActRef.elementsRef()[0] = item.ActRef;
            else
                psActRef = item.ActRef;
            if (piOldState != piNewState)
                item.State = piNewState;
            piOldState = item.State;
            if (piNewState == 0) {
                if (m_items.size() > 1)
                    m_items.remove(selected);
                else
                    m_items[0].State = 0;
            }
        }
    } catch (const RaisedError &e) {
        report(e, QStringLiteral("/GetQueue/"));
    }
    updateActive();
    return matches;
}

void QorQueueClass::updateActive()
{
    m_active = false;
    for (const QueueEntry &item : m_items)
        if (item.State == 1) {
            m_active = true;
            break;
        }
    // Enabling a running timer restarts its interval: a queue changed or
    // read more often than the interval would hold IsActive back for ever.
    // The timer is only started and stopped.
    if (m_activeTimer && m_active != m_activeTimer->isEnabled())
        m_activeTimer->setEnabled(m_active);
}

void QorQueueClass::activeTick()
{
    if (!m_active || !m_eventsOn)
        return;
    QPointer<QorQueueClass> alive(this);
    if (m_events)
        m_events->IsActive();
    if (alive)
        updateActive();
}

void QorQueueClass::reqTimeOutTick()
{
    struct Report
    {
        Variant obj;
        double start;
        Variant ref;
        qint32 state;
    };
    QVector<Report> reports;
    bool keepRunning = false;
    const qint64 nowMs = EventLoop::current().monotonicMs();
    for (QueueEntry &item : m_items) {
        if (!item.timed || item.State == 0) {
            continue;
        }
        const qint64 total = item.deadlineMs - item.startMs;
        const qint64 remaining = item.deadlineMs - nowMs;
        const bool sentUnanswered = (item.State == 2 || item.State == 4) && remaining < 0;
        // A request still waiting to be sent after 60% of its time is
        // reported, and what is left of its time shrinks to 40%.
        const bool waitingTooLong = item.State == 1 && double(remaining) < 0.4 * double(total);
        if (sentUnanswered || waitingTooLong) {
            if (waitingTooLong) {
                const qint64 shortened = wholeMs(0.4 * double(total));
                item.deadlineMs = item.startMs + shortened;
                item.TimeOutTime = item.StartTime + double(shortened) / MsPerDay;
            }
            reports.push_back({item.QueueObj, item.StartTime, item.ActRef, item.State});
        } else {
            keepRunning = true;
        }
    }
    QPointer<QorQueueClass> alive(this);
    m_armedInCheck = false;
    for (const Report &r : reports) {
        if (!alive || !m_events)
            break;
        m_events->ReqTimeOut(r.obj, r.start, r.ref, r.state);
    }
    // A handler that stored a new timed item keeps the check running too.
    if (alive && m_reqTimeOut)
        m_reqTimeOut->setEnabled(keepRunning || m_armedInCheck);
}

} // namespace qor
