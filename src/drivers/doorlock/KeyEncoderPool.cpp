// The key-encoder pool of the door-lock drivers.
#include "drivers/doorlock/KeyEncoderPool.h"

#include "core/EventLoop.h"
#include "core/Rounding.h"
#include "core/Timer.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace qor {

namespace {
// The pause before a turn the driver could not take is offered again.
constexpr int RetryMs = 50;
// The interval of the expiry check with tick expiry.
constexpr int TickMs = 1000;
} // namespace

KeyEncoderPool::KeyEncoderPool(Release release)
    : m_release(std::move(release))
    , m_releaseTimer(EventLoop::current().createTimer())
    , m_tickTimer(EventLoop::current().createTimer())
{
    // Every slot is one outstanding request; the pool's own bound is the
    // number of encoders, checked in take.
    m_outstanding = std::make_unique<OutstandingRequests>(
        std::numeric_limits<qsizetype>::max(), [this](const OutstandingRequests::Request &r, OutstandingRequests::End) {
            const int more = m_expired ? m_expired({m_busyEncoder.value(r.key), r.record}) : 0;
            if (more > 0 && m_outstanding->add(r.key, r.record, more))
                return;
            m_busyEncoder.remove(r.key);
            m_held.remove(r.key);
            forgetTiming(r.key);
            free(r.key);
        });
    m_releaseTimer->setInterval(1);
    m_releaseTimer->setTickHandler([this] { releaseDue(); });
    m_tickTimer->setInterval(TickMs);
    m_tickTimer->setTickHandler([this] { checkDeadlines(); });
}

KeyEncoderPool::~KeyEncoderPool() = default;

void KeyEncoderPool::setTicking(bool on)
{
    if (m_tickTimer->isEnabled() != on)
        m_tickTimer->setEnabled(on);
}

bool KeyEncoderPool::ticking() const
{
    return m_tickTimer->isEnabled();
}

void KeyEncoderPool::setRequestTimeOut(const QString &defRef1)
{
    // Whole seconds on the rule every DefRef1 of the locks is read by.
    const Variant value(defRef1.trimmed());
    const std::optional<qint32> seconds = HasNumber(value, true) ? RoundToInteger<qint32>(value) : std::nullopt;
    if (seconds)
        m_requestTimeOutMs = qint64(std::max(*seconds, 0)) * 1000;
}

void KeyEncoderPool::setAddedLine(AddedLine shown, bool signBlanks, const QString &firstSlot)
{
    m_addedLine = std::move(shown);
    m_signBlanks = signBlanks;
    m_firstSlot = firstSlot;
}

QString KeyEncoderPool::addedLineText(const QString &encoder, qsizetype highest, bool signBlanks)
{
    const QString blank = signBlanks ? QStringLiteral(" ") : QString();
    return QStringLiteral("Added encoder ") + encoder + QStringLiteral(" to array: ") + blank + u'0' + u'/' + blank
           + QString::number(highest);
}

KeyEncoderPool::Take KeyEncoderPool::take(const Request &request)
{
    if (!m_known.contains(request.encoder)) {
        if (m_known.size() >= m_maxEncoders)
            return Take::PoolFull;
        m_known.insert(request.encoder);
    }
    // In single-thread mode every encoder takes slot 0 and none is added.
    if (m_addedLine && !m_singleThread && request.encoder != m_firstSlot && !m_added.contains(request.encoder)) {
        m_added.insert(request.encoder);
        m_addedLine(addedLineText(request.encoder, m_added.size(), m_signBlanks));
    }
    const QString slot = slotOf(request.encoder);
    if (!m_outstanding->contains(slot) && !m_due.contains(slot)) {
        occupy(slot, request);
        return Take::SendNow;
    }
    std::deque<Waiting> &queue = m_waiting[slot];
    if (qsizetype(queue.size()) >= m_maxWaiting)
        return Take::QueueFull;
    queue.push_back({request, EventLoop::current().monotonicMs()});
    if (queue.size() == 1)
        boundWait(slot);
    return Take::Queued;
}

KeyEncoderPool::Answer KeyEncoderPool::answer(const QString &encoder, Request &request)
{
    if (!m_known.contains(encoder))
        return Answer::Unknown;
    const QString slot = slotOf(encoder);
    if (!holds(slot, encoder) || !m_outstanding->contains(slot)) {
        // Still answered from the request the encoder last held, which has
        // to be the encoder's own.
        const auto last = m_last.constFind(slot);
        if (!m_lateAnswers || last == m_last.constEnd() || last->encoder != encoder)
            return Answer::NotOutstanding;
        request = *last;
        return Answer::Found;
    }
    const std::optional<OutstandingRequests::Request> taken = m_outstanding->take(slot);
    request = {encoder, taken->record};
    m_busyEncoder.remove(slot);
    forgetTiming(slot);
    free(slot);
    return Answer::Found;
}

bool KeyEncoderPool::cancel(const QString &encoder)
{
    // In single-thread mode every encoder name is the one slot, known or
    // not: a cancel naming any encoder frees the line.
    if (!m_singleThread && !m_known.contains(encoder))
        return false;
    const QString slot = slotOf(encoder);
    if ((m_singleThread || holds(slot, encoder) || m_held.contains(slot))
        && m_outstanding->take(slot)) {
        m_busyEncoder.remove(slot);
        forgetTiming(slot);
        m_held.remove(slot);
        free(slot);
    }
    return true;
}

void KeyEncoderPool::hold(const QString &encoder, int ms)
{
    const QString slot = slotOf(encoder);
    if (ms <= 0)
        return;
    if (m_held.contains(slot)) {
        // An answer during the pause (a late one, answered from the request
        // the encoder last held): the operator has a card to take out
        // again, and the pause starts anew.
        if (m_tickExpiry) {
            m_started.insert(slot, EventLoop::current().monotonicMs());
            m_ownTimeOutMs.insert(slot, ms);
        } else if (m_outstanding->take(slot)) {
            m_outstanding->add(slot, QString(), ms);
        }
        return;
    }
    if (m_outstanding->contains(slot))
        return;
    // Its next request goes when the pause has passed, not now.
    m_due.removeAll(slot);
    // Held by no request: an answer meanwhile finds nothing.
    m_busyEncoder.insert(slot, QString());
    m_held.insert(slot);
    if (m_tickExpiry) {
        // Ended at the first tick past the pause, as a request's time-out
        // is; while nothing ticks, only a cancel ends it.
        if (!m_slotOrder.contains(slot))
            m_slotOrder.append(slot);
        forgetTiming(slot);
        m_started.insert(slot, EventLoop::current().monotonicMs());
        m_ownTimeOutMs.insert(slot, ms);
        m_outstanding->add(slot, QString(), OutstandingRequests::NoTimeOut);
        return;
    }
    m_outstanding->add(slot, QString(), ms);
}

bool KeyEncoderPool::extendRequest(const QString &encoder, int ms)
{
    const QString slot = slotOf(encoder);
    if (!holds(slot, encoder))
        return false;
    if (m_tickExpiry) {
        if (!m_started.contains(slot))
            return false;
        m_started.insert(slot, EventLoop::current().monotonicMs());
        m_ownTimeOutMs.insert(slot, std::max(ms, 0));
        return true;
    }
    const std::optional<OutstandingRequests::Request> request = m_outstanding->take(slot);
    return request && m_outstanding->add(slot, request->record, ms);
}

bool KeyEncoderPool::restart(const QString &encoder)
{
    const QString slot = slotOf(encoder);
    if (!holds(slot, encoder) || m_answering.contains(slot))
        return false;
    if (m_tickExpiry) {
        if (!m_started.contains(slot))
            return false;
        m_started.insert(slot, EventLoop::current().monotonicMs());
        return true;
    }
    const std::optional<OutstandingRequests::Request> request = m_outstanding->take(slot);
    return request && m_outstanding->add(slot, request->record, clampedTimeOutMs());
}

bool KeyEncoderPool::answering(const QString &encoder, Request &request)
{
    const QString slot = slotOf(encoder);
    if (!holds(slot, encoder) || m_answering.contains(slot))
        return false;
    const std::optional<OutstandingRequests::Request> taken = m_outstanding->take(slot);
    if (!taken)
        return false;
    // Left to the driver: no time-out frees it now.
    m_outstanding->add(slot, taken->record, OutstandingRequests::NoTimeOut);
    m_answering.insert(slot);
    request = {encoder, taken->record};
    return true;
}

bool KeyEncoderPool::isAnswering(const QString &encoder) const
{
    const QString slot = slotOf(encoder);
    return m_answering.contains(slot) && holds(slot, encoder);
}

bool KeyEncoderPool::holds(const QString &slot, const QString &encoder) const
{
    // An absent entry is no empty encoder name: a request without KeyCoder
    // is the encoder "", and a paused slot holds no request at all.
    const auto it = m_busyEncoder.constFind(slot);
    return it != m_busyEncoder.constEnd() && *it == encoder && !m_held.contains(slot);
}

bool KeyEncoderPool::busy(const QString &encoder) const
{
    return holds(slotOf(encoder), encoder);
}

bool KeyEncoderPool::slotBusy(const QString &encoder) const
{
    const QString slot = slotOf(encoder);
    return m_outstanding->contains(slot) || m_due.contains(slot);
}

qsizetype KeyEncoderPool::waiting(const QString &encoder) const
{
    const auto it = m_waiting.constFind(slotOf(encoder));
    return it == m_waiting.constEnd() ? 0 : qsizetype(it->size());
}

qint64 KeyEncoderPool::requestTimeOutMs() const
{
    return m_zeroWaits && m_timeOutMs <= 0 ? qint64(OutstandingRequests::NoTimeOut) : m_timeOutMs;
}

int KeyEncoderPool::clampedTimeOutMs() const
{
    const qint64 timeOut = requestTimeOutMs();
    return timeOut == OutstandingRequests::NoTimeOut
               ? OutstandingRequests::NoTimeOut
               : int(std::clamp<qint64>(timeOut, 0, std::numeric_limits<int>::max()));
}

void KeyEncoderPool::boundWait(const QString &slot)
{
    if (m_waitBoundMs > 0 && m_outstanding->contains(slot) && !m_waiting.value(slot).empty())
        extendRequest(m_busyEncoder.value(slot), m_waitBoundMs);
}

void KeyEncoderPool::forgetTiming(const QString &slot)
{
    m_started.remove(slot);
    m_ownTimeOutMs.remove(slot);
    m_answering.remove(slot);
}

void KeyEncoderPool::occupy(const QString &slot, const Request &request)
{
    m_busyEncoder.insert(slot, request.encoder);
    m_last.insert(slot, request);
    if (m_tickExpiry) {
        // Checked at the ticks, however long it is.
        if (!m_slotOrder.contains(slot))
            m_slotOrder.append(slot);
        forgetTiming(slot);
        m_started.insert(slot, EventLoop::current().monotonicMs());
        m_outstanding->add(slot, request.document, OutstandingRequests::NoTimeOut);
        boundWait(slot);
        return;
    }
    m_outstanding->add(slot, request.document, clampedTimeOutMs());
    boundWait(slot);
}

void KeyEncoderPool::checkDeadlines()
{
    const qint64 now = EventLoop::current().monotonicMs();
    for (const QString &slot : QStringList(m_slotOrder)) {
        // An encoder whose answer is in is left to the driver.
        const auto started = m_started.constFind(slot);
        if (started == m_started.constEnd() || m_answering.contains(slot))
            continue;
        // The time-out of this moment: a LinkPmsConf moves the deadline of
        // a request already on its encoder.
        const qint64 deadline = *started + m_ownTimeOutMs.value(slot, m_timeOutMs);
        if (deadline > now)
            continue;
        const QString encoder = m_busyEncoder.value(slot);
        const std::optional<OutstandingRequests::Request> taken = m_outstanding->take(slot);
        const QString document = taken ? taken->record : QString();
        // The driver may keep the encoder a while longer; a pause after an
        // answer simply ends.
        const bool paused = m_held.remove(slot);
        const int more = m_expired && !paused ? m_expired({encoder, document}) : 0;
        if (more > 0 && holds(slot, encoder)) {
            m_outstanding->add(slot, document, OutstandingRequests::NoTimeOut);
            m_started.insert(slot, now);
            m_ownTimeOutMs.insert(slot, more);
            continue;
        }
        forgetTiming(slot);
        m_busyEncoder.remove(slot);
        free(slot);
    }
}

void KeyEncoderPool::free(const QString &slot)
{
    const auto it = m_waiting.find(slot);
    if (it == m_waiting.end() || it->empty())
        return;
    // The next request goes from the event loop, never inside the answer
    // or the cancel that freed the slot.
    if (!m_due.contains(slot))
        m_due.append(slot);
    m_releaseTimer->setEnabled(true);
}

void KeyEncoderPool::releaseDue()
{
    m_releaseTimer->setEnabled(false);
    m_releaseTimer->setInterval(1);
    const QStringList due = std::exchange(m_due, {});
    const qint64 now = EventLoop::current().monotonicMs();
    std::vector<Request> dropped;
    for (const QString &slot : due) {
        const auto it = m_waiting.find(slot);
        if (it == m_waiting.end() || m_outstanding->contains(slot))
            continue;
        // Those the controller has answered already do not go.
        while (m_requestTimeOutMs > 0 && !it->empty() && now - it->front().sinceMs >= m_requestTimeOutMs) {
            dropped.push_back(it->front().request);
            it->pop_front();
        }
        if (it->empty())
            continue;
        const Waiting waited = it->front();
        const Request &next = waited.request;
        it->pop_front();
        const std::optional<Request> last
            = m_last.contains(slot) ? std::optional<Request>(m_last.value(slot)) : std::nullopt;
        // Busy before it is sent, so that an answer the send lets in finds it.
        occupy(slot, next);
        if (m_release && !m_release(next)) {
            m_outstanding->take(slot);
            m_busyEncoder.remove(slot);
            forgetTiming(slot);
            // The encoder never got it: a late answer still belongs to the
            // request the slot held before.
            if (last)
                m_last.insert(slot, *last);
            else
                m_last.remove(slot);
            m_waiting[slot].push_front(waited);
            m_due.append(slot);
        }
    }
    if (m_dropped) {
        for (const Request &request : dropped)
            m_dropped(request);
    }
    if (!m_due.isEmpty()) {
        m_releaseTimer->setInterval(RetryMs);
        m_releaseTimer->setEnabled(true);
    }
}

} // namespace qor
