// The key encoders behind one door-lock line, each serving one key request
// at a time. A request for a free encoder takes it and goes to the device at
// once; a request for a busy encoder waits in that encoder's bounded
// first-in first-out queue and gets its turn, from the event loop, when the
// encoder is answered, cancelled or its time-out passes. The time-out is
// either a deadline of its own that runs from the request (0 frees the
// encoder on the next turn of the loop, or never, as the driver says), or,
// as most locks keep it, a deadline checked at the ticks of a once-a-second
// timer that runs only while the driver says so (0 frees the encoder at the
// first tick); the ticks weigh each request against the time-out of that
// moment, counted from the request's start, which the driver may set anew
// at each exchange with its encoder. Either way it is held however long it
// is. An answer takes the request outstanding on the encoder it names;
// where the driver says so, an answer for an encoder that is no longer busy
// (its time-out freed it, or it was answered already) is answered from the
// request the encoder last held. In single-thread mode all encoders share
// one slot (one request on the line at a time): a cancel naming any encoder
// frees it, while an answer still has to name the encoder of the request it
// answers. The pool holds at most a set number of encoders; a request for
// one more is refused. Where the driver gives the controller's request
// time-out, a waiting request that has outlived it when its turn comes is
// dropped instead of sent.
#pragma once

#include "drivers/common/OutstandingRequests.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace qor {

class Timer;

class KeyEncoderPool
{
public:
    struct Request
    {
        QString encoder;  // as the driver normalised it
        QString document; // the request as the PMS sent it
    };
    enum class Take { SendNow, Queued, PoolFull, QueueFull };
    enum class Answer { Found, Unknown, NotOutstanding };
    // A waiting request's turn has come: the driver sends it now, or gives
    // false while it cannot (inside a send of its own that still waits for
    // the line), and the turn is offered again a little later.
    using Release = std::function<bool(const Request &request)>;
    // A request's time-out has passed: the driver may keep the encoder busy
    // a while longer (it cancels the request at the encoder) by giving the
    // milliseconds to wait; 0 frees it.
    using Expired = std::function<int(const Request &request)>;

    static constexpr qsizetype DefaultMaxEncoders = 256;
    static constexpr qsizetype DefaultMaxWaiting = 16;

    explicit KeyEncoderPool(Release release);
    ~KeyEncoderPool();

    void setSingleThread(bool on) { m_singleThread = on; }
    bool singleThread() const { return m_singleThread; }
    // The time-out is checked at the ticks of a once-a-second timer, which
    // runs only while setTicking(true); off, each request's time-out is a
    // deadline of its own that runs from the request.
    void setTickExpiry(bool on) { m_tickExpiry = on; }
    void setTicking(bool on);
    bool ticking() const;
    // With a deadline of its own, a time-out of 0 (or less) never frees the
    // encoder: it waits for its answer or a cancel.
    void setZeroWaits(bool on) { m_zeroWaits = on; }
    // An answer for a known encoder that holds no request is answered from
    // the request the encoder last held.
    void setLateAnswers(bool on) { m_lateAnswers = on; }
    // For requests whose time-out never runs: once a request waits behind
    // one, that one keeps the line at most ms longer, and a request that
    // takes the line with others still behind it holds it at most ms, so
    // that an answer that never comes cannot hold every later request for
    // good. 0 (the default): no bound.
    void setWaitBoundMs(int ms) { m_waitBoundMs = ms; }
    void setTimeOutSeconds(qint32 seconds) { m_timeOutMs = qint64(seconds) * 1000; }
    qint32 timeOutSeconds() const { return qint32(m_timeOutMs / 1000); }
    void setMaxEncoders(qsizetype most) { m_maxEncoders = most; }
    void setMaxWaiting(qsizetype most) { m_maxWaiting = most; }
    void setExpired(Expired expired) { m_expired = std::move(expired); }
    // The controller's request time-out as DefRef1 of its LinkPmsConf
    // gives it, in whole seconds (another text changes nothing; 0 or less:
    // none). A waiting request that has waited that long when its turn
    // comes has been answered by the controller already: it does not go,
    // dropped is told of it, and the next one's turn comes.
    using Dropped = std::function<void(const Request &request)>;
    void setRequestTimeOut(const QString &defRef1);
    void setDropped(Dropped dropped) { m_dropped = std::move(dropped); }
    // The monitor line the pool shows, outside single-thread mode, when a
    // request names an encoder it does not know yet: "Added encoder <coder>
    // to array: <lowest>/<highest>", counting the encoders as the device's
    // array does (slot 0 holds firstSlot; the first encoder added is 1).
    // signBlanks puts a blank before each number, where a minus sign would
    // stand.
    using AddedLine = std::function<void(const QString &line)>;
    void setAddedLine(AddedLine shown, bool signBlanks, const QString &firstSlot = QStringLiteral("-1"));
    static QString addedLineText(const QString &encoder, qsizetype highest, bool signBlanks);

    // SendNow: the encoder was free and is now busy with the request.
    Take take(const Request &request);
    // The request outstanding on the encoder, which is then free; with late
    // answers, for an encoder that holds none, the request it last held.
    Answer answer(const QString &encoder, Request &request);
    // Frees the encoder (in single-thread mode the line, whichever encoder
    // is named); false when the pool does not know it.
    bool cancel(const QString &encoder);
    // Keeps the free slot of the encoder busy for ms more (an encoder that
    // needs a pause after each answer): the next request waits that long,
    // with tick expiry until the first tick past it. A cancel for the
    // encoder ends the pause; a hold during the pause starts it anew.
    void hold(const QString &encoder, int ms);
    // Keeps the encoder busy with its request for ms from now instead of
    // the request's own time-out; false when the encoder holds none.
    bool extendRequest(const QString &encoder, int ms);
    // The encoder's request starts anew now (a further exchange with the
    // encoder): its time-out runs from here; false when it holds none.
    bool restart(const QString &encoder);
    // The encoder's answer is in and the driver gives it a little later:
    // the encoder stays busy with its request, which no time-out frees any
    // more (the later answer or a cancel does), and request is the copy
    // the answer is made from; false when the encoder holds no request or
    // is answering already.
    bool answering(const QString &encoder, Request &request);
    bool isAnswering(const QString &encoder) const;
    bool knows(const QString &encoder) const { return m_known.contains(encoder); }
    bool busy(const QString &encoder) const;
    // The encoder whose request holds the slot of encoder (in single-thread
    // mode the line, whichever encoder holds it); empty when none does.
    QString holder(const QString &encoder) const { return m_busyEncoder.value(slotOf(encoder)); }
    // Whether a request for the encoder would have to wait: its slot (the
    // one slot in single-thread mode) holds a request or is about to.
    bool slotBusy(const QString &encoder) const;
    qsizetype waiting(const QString &encoder) const;
    qsizetype encoders() const { return m_known.size(); }

private:
    QString slotOf(const QString &encoder) const { return m_singleThread ? QString() : encoder; }
    // The slot holds a request of the encoder.
    bool holds(const QString &slot, const QString &encoder) const;
    void occupy(const QString &slot, const Request &request);
    void free(const QString &slot);
    void releaseDue();
    void checkDeadlines();
    qint64 requestTimeOutMs() const;
    int clampedTimeOutMs() const;
    void forgetTiming(const QString &slot);
    void boundWait(const QString &slot);

    struct Waiting
    {
        Request request;
        qint64 sinceMs; // monotonic, when it came
    };

    Release m_release;
    Expired m_expired;
    Dropped m_dropped;
    qint64 m_requestTimeOutMs = 0;
    AddedLine m_addedLine;
    bool m_signBlanks = false;
    QString m_firstSlot;
    QSet<QString> m_added;
    bool m_singleThread = false;
    bool m_tickExpiry = false;
    bool m_zeroWaits = false;
    bool m_lateAnswers = false;
    int m_waitBoundMs = 0;
    qint64 m_timeOutMs = 10000;
    qsizetype m_maxEncoders = DefaultMaxEncoders;
    qsizetype m_maxWaiting = DefaultMaxWaiting;
    QSet<QString> m_known;
    // The busy slots: their requests by slot, with their deadlines.
    std::unique_ptr<OutstandingRequests> m_outstanding;
    QHash<QString, QString> m_busyEncoder;
    // The slots paused after an answer.
    QSet<QString> m_held;
    QHash<QString, std::deque<Waiting>> m_waiting;
    // Slots freed whose next request is to go from the event loop.
    QStringList m_due;
    std::unique_ptr<Timer> m_releaseTimer;
    // With tick expiry: when (monotonic ms) the busy slots' requests
    // started, checked in the order the slots were first taken against the
    // time-out of the moment, or a time-out of their own the driver gave.
    QHash<QString, qint64> m_started;
    QHash<QString, qint64> m_ownTimeOutMs;
    QStringList m_slotOrder;
    // The slots whose answer is in, left to the driver.
    QSet<QString> m_answering;
    std::unique_ptr<Timer> m_tickTimer;
    // The request each slot last held.
    QHash<QString, Request> m_last;
};

} // namespace qor
