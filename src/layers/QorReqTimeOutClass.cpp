// The request time-out watcher.
#include "layers/QorReqTimeOutClass.h"

#include "core/ValueTests.h"
#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "layers/QorQueueClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

namespace qor {

// StartReq refuses records of another type, and free entries hold an empty record of this one.
const QString QorReqTimeOutClass::RecordType = QStringLiteral("Qor_Gbl_Action");

namespace {
constexpr qint64 MsPerDay = 86400000;

// The first member doubles as the in-use mark of an entry. A record without members gives an empty
// Variant, so its entry counts as free.
Variant firstMember(const ActionRecord &record)
{
    const QStringList names = record.memberNames();
    return names.isEmpty() ? Variant() : record.member(names.first()).value_or(Variant());
}
} // namespace

bool ReqEntry::isActive() const
{
    return HasValue(firstMember(GblRec));
}

QorReqTimeOutClass::QorReqTimeOutClass(QObject *parent) : QObject(parent) {}

QorReqTimeOutClass::~QorReqTimeOutClass()
{
    // The QPointer is null when the timer has gone first; otherwise the timer is stopped so that
    // it does not go on running for a watcher that no longer exists.
    if (m_timer)
        m_timer->setEnabled(false);
}

ActionRecord QorReqTimeOutClass::emptyRecord()
{
    return ActionRecord::create(RecordType).value_or(ActionRecord());
}

void QorReqTimeOutClass::Init(ObjPropertyCol &poCol, qint32 piInterval)
{
    m_timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(poCol) + QStringLiteral("QorReqTimeOut"), poCol,
                            QStringLiteral("QorReqTimeOutClass/Init/"));
    m_timer->setEnabled(false);
    m_timer->setInterval(BoundTimerInterval(piInterval));
    // Calling Init again may hand back the same timer; dropping the old connection first keeps one
    // tick from running the check twice.
    disconnect(m_timer, nullptr, this, nullptr);
    connect(m_timer, &TimerControl::tick, this, [this] { sendTimeoutTick(); });
    // Requests still held from an earlier Init are discarded without an event. One free entry
    // remains, which the first StartReq fills.
    m_items = QVector<ReqEntry>(1);
    m_items[0].GblRec = emptyRecord();
}

int QorReqTimeOutClass::interval() const
{
    return m_timer ? m_timer->interval() : 0;
}

bool QorReqTimeOutClass::isRunning() const
{
    return m_timer && m_timer->isEnabled();
}

bool QorReqTimeOutClass::found(const ReqEntry &item, const QString &ident) const
{
    // Only live requests are found; identifications match as the request
    // queue's references do, whole fields only.
    if (!item.isActive())
        return false;
    // Without an identification the match is any active request that carries one; a request
    // started without one is not found this way and ends by its deadline.
    if (ident.isEmpty())
        return HasValue(item.ActIdent);
    // With ident "A", the entries "A" and "A|7" match but "AB" does not.
    return QorQueueClass::MatchesActRef(item.ActIdent, ident);
}

int QorReqTimeOutClass::findFirst(const Variant &psActIdent) const
{
    const QString ident = HasValue(psActIdent) ? psActIdent.toString() : QString();
    for (int i = 0; i < m_items.size(); ++i)
        if (found(m_items[i], ident))
            return i;
    return -1;
}

// psActIdent is both the search key and, on success, the output: a search for "A" may come back as
// "A|7". It stays unchanged when nothing matches or the timer is stopped.
bool QorReqTimeOutClass::Enabled(Variant &psActIdent, bool pbGetActIdent) const
{
    const int i = findFirst(psActIdent);
    const bool enabled = i >= 0 && isRunning();
    if (enabled && pbGetActIdent)
        psActIdent = m_items[i].ActIdent;
    return enabled;
}

void QorReqTimeOutClass::StartReq(const ActionRecord &poQorGbl, qint32 piTimeOutSec, const Variant &psActIdent)
{
    Variant start;
    StartReq(poQorGbl, piTimeOutSec, psActIdent, start);
}

void QorReqTimeOutClass::StartReq(const ActionRecord &poQorGbl, qint32 piTimeOutSec, const Variant &psActIdent,
                                  Variant &ptStartTime)
{
    if (poQorGbl.typeName() != RecordType)
        throw RaisedError(Parse_InvRecType, QStringLiteral("QorReqTimeOutClass/StartReq/"),
                          QStringLiteral("Record of type \"%1\" where %2 is expected")
                              .arg(poQorGbl.typeName(), RecordType));
    EventLoop &loop = EventLoop::current();
    const double now = DateTimeToAutomationDate(loop.now());
    double start = now;
    if (ptStartTime.kind() == Variant::Kind::Date) {
        start = ptStartTime.doubleValue();
    } else {
        // Text that is no ISO date leaves parsed invalid, as does any other kind of value, and
        // both end in the write-back of now. A valid text is used but left as the caller wrote it.
        const QDateTime parsed = ptStartTime.isText() ? QDateTime::fromString(ptStartTime.toString(), Qt::ISODate)
                                                      : QDateTime();
        if (parsed.isValid())
            start = DateTimeToAutomationDate(parsed);
        else
            ptStartTime = Variant::date(now);
    }

    // Only the last entry can be reused: packReq removes free entries elsewhere and leaves a
    // single one when no request is active.
    if (m_items.isEmpty() || m_items.last().isActive())
        m_items.push_back(ReqEntry());
    ReqEntry &item = m_items.last();
    item.GblRec = poQorGbl;
    item.ActIdent = psActIdent;
    item.StartTime = start;
    item.TimeOutTime = start + piTimeOutSec / 86400.0;
    // The start's distance from now in whole milliseconds; one beyond some
    // 285,000 years is as far as that, so the sum stays inside 64 bits.
    const qint64 sinceStartMs
        = RoundToIntegerWithin<qint64>((now - start) * MsPerDay, -(qint64(1) << 53), qint64(1) << 53).value_or(0);
    // A start 10 s ago with a time-out of 30 s gives a deadline 20 s from now; a start in the
    // future moves it further out. The widening to 64 bits comes before the multiplication, which
    // would overflow 32 bits above 2,147,483 s.
    item.deadlineMs = loop.monotonicMs() - sinceStartMs + qint64(piTimeOutSec) * 1000;
    if (m_timer)
        m_timer->setEnabled(true);
}

ActionRecord QorReqTimeOutClass::GetReq(Variant &psActIdent, bool pbGetActIdent) const
{
    const int i = findFirst(psActIdent);
    if (i < 0)
        return emptyRecord();
    if (pbGetActIdent && HasValue(firstMember(m_items[i].GblRec)))
        psActIdent = m_items[i].ActIdent;
    return m_items[i].GblRec;
}

ActionRecord QorReqTimeOutClass::StopReq(const Variant &psActIdent)
{
    const QString ident = HasValue(psActIdent) ? psActIdent.toString() : QString();
    ActionRecord result = emptyRecord();
    // Matches are only marked free here. packReq replaces m_items, so it has to wait until the
    // loop over it has ended.
    for (ReqEntry &item : m_items) {
        if (!found(item, ident))
            continue;
        result = item.GblRec;
        const QStringList names = item.GblRec.memberNames();
        if (!names.isEmpty())
            item.GblRec.setMember(names.first(), Variant());
    }
    const bool active = packReq();
    if (m_timer)
        m_timer->setEnabled(active);
    return result;
}

// Keeps the active entries in their order and returns whether there are any, which callers use to
// run or stop the timer. Positions change, so an index into m_items does not survive this call.
bool QorReqTimeOutClass::packReq()
{
    QVector<ReqEntry> kept;
    for (const ReqEntry &item : m_items)
        if (item.isActive())
            kept.push_back(item);
    const bool active = !kept.isEmpty();
    if (kept.isEmpty()) {
        kept.resize(1);
        kept[0].GblRec = emptyRecord();
    }
    m_items = kept;
    return active;
}

void QorReqTimeOutClass::sendTimeoutTick()
{
    const qint64 now = EventLoop::current().monotonicMs();
    // A handler may delete the watcher or call StopReq, which shortens the list. Hence alive and
    // the current size are tested before each access, while end keeps requests appended by a
    // handler out of this pass.
    QPointer<QorReqTimeOutClass> alive(this);
    const int end = int(m_items.size());
    for (int i = 0; i < end && alive && i < m_items.size(); ++i) {
        // A request expires only once its deadline lies strictly in the past; at the exact
        // millisecond it waits for a later tick.
        if (!m_items[i].isActive() || m_items[i].deadlineMs >= now)
            continue;
        // Taken before the first member is cleared, so the event still delivers the record with
        // its value.
        const ReqEntry expired = m_items[i];
        // Freed before the event, so a handler that looks finds it gone.
        const QStringList names = m_items[i].GblRec.memberNames();
        m_items[i].GblRec.setMember(names.first(), Variant());
        if (m_events)
            m_events->ReqExpired(expired.GblRec, expired.StartTime, expired.ActIdent);
    }
    if (!alive)
        return;
    // Evaluated after all events, so a request started by a handler keeps the timer running.
    const bool active = packReq();
    if (m_timer)
        m_timer->setEnabled(active);
}

} // namespace qor
