// The state of a link controller's link under the ceiling that the main
// window sets: the checked store of a state, the full change with its queue
// clean-up and buffer replay, the transitions that a new ceiling starts, and
// whether the link description of the current sequence went out. It works
// on its controller's queues and layers.
#pragma once

#include "core/Timer.h"
#include "monitor/LinkStateNames.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>
#include <optional>

namespace qor {

class QOR5Form;

class ControllerLinkState
{
public:
    explicit ControllerLinkState(QOR5Form &owner);

    qint32 State() const { return m_state; }
    qint32 Allow() const { return m_allow; }
    // The state last asked for through Change.
    qint32 LastRequest() const { return m_lastRequest; }
    // Whether the link description of this sequence was sent.
    bool DescriptionSent() const { return m_descriptionSent; }
    void SetDescriptionSent(bool sent) { m_descriptionSent = sent; }

    // Neither side up, before the layers exist.
    void Reset();
    // Stores the state when the ceiling allows it (else an error), and shows
    // it.
    void Let(qint32 piState);
    // Changes the state with what goes with it: the receive queue drained
    // and link records dropped when the transport goes, the send queue
    // settled when the link falls from alive, the buffer replayed when it
    // comes alive; the main window is told.
    void Change(qint32 piState);
    // The change a new transport state asks for. While the framing hands a
    // record up (it holds the receive queue until its acknowledgement went
    // out) the change waits until the hand-over is through: a peer that
    // hangs up the moment it has the acknowledgement would otherwise have
    // the link torn down under a record taken in and acknowledged.
    void FollowTransport(qint32 piState);
    // The framing let the receive queue go again: a change that waited for
    // it follows from the event loop.
    void HandUpReleased();
    // Sets the ceiling and starts its transition. The end of the link asked
    // for while this object's own record is inside the framing's send (its
    // transport lets events run there) waits until that send is through,
    // with every ceiling asked for after it: its LinkEnd, and what else is
    // queued, could not go before, and the transport would close first. A
    // send that does not end (a framing that retries for ever) holds them
    // at most the link's reply time (one to ten seconds); then they follow
    // with the send still under way. The main window is told once they
    // have followed.
    void SetAllow(qint32 piState);
    // This object's send through the framing is through: a link end that
    // waited for it follows from the event loop.
    void FramingSendDone();
    // Whether ceilings wait for this object's send under way, or are still
    // following one by one.
    bool AllowsWaiting() const { return !m_deferredAllows.isEmpty() || m_followingDeferred; }
    // The ceiling, and the highest state, that the link is left with once
    // the ceilings still waiting have followed: what the main window's
    // rules go by for a link whose end waits.
    qint32 AllowLeft() const;
    qint32 StateLeft() const;
    // An end of all links set this link's end, and it waits for this
    // object's send under way: the link's changes are that termination's
    // own, and start no rule of the main window, until every ceiling that
    // waited has followed (their wait and the end's are bounded), also
    // those a later end of all links or a rule asked for meanwhile. The
    // lowest ceiling given (End or CommOff) is kept; a link that a ceiling
    // asked for after the last termination brought above it is told to
    // the main window as it then is.
    void MarkTerminationEnd(qint32 piCeiling);
    // Whether this link's changes are still the end of all links' own.
    bool TerminationOwnsChanges() const { return m_terminationCeiling.has_value(); }
    // Waits, letting events run in 10 ms steps, at most piTimeOut seconds
    // (never more than 10), until the state is one of the states.
    bool WaitFor(qint32 piTimeOut, std::initializer_list<qint32> states);
    // Records of the receive journal waiting to go again are put back into
    // the receive queue (when the link is alive).
    void ReplayJournal();

private:
    bool allows(qint32 piState, const QString &source, const QString &action) const;
    void drainReceiveQueue();
    void settleSendQueue();
    void handOverReplies();
    void returnRecordsWithDriver();
    void expireWaitingRecords();
    void clearClosedConnection();
    void dropLinkRecords();
    void replayComBuffer();
    void replayJournal();

    void allowCommOn();
    void allowEnd();
    void allowStart();
    void allowAlive();
    void requireState(qint32 needed, qint32 piState) const;
    void followHeldStates();
    void followDeferredAllows();
    // The ceiling and the transition it starts, once no send holds it.
    void applyAllow(qint32 piState);
    void startSendWait();

    QOR5Form &q;
    // Not initialised (CommOff) until Init has made the layers.
    qint32 m_state = LinkCommOff;
    qint32 m_allow = LinkCommOff;
    qint32 m_lastRequest = 0;
    bool m_descriptionSent = false;
    // Transport states that came while a hand-over held the receive queue,
    // in the order they came, and whether their change is posted.
    QList<qint32> m_heldStates;
    bool m_followPosted = false;
    // Ceilings asked for while an end of the link waits for the send under
    // way, in their order, those not yet taken while they follow; whether
    // their change is posted, and whether they are following.
    QList<qint32> m_deferredAllows;
    bool m_allowPosted = false;
    bool m_followingDeferred = false;
    // The bound of that wait, and whether it ran out for the send still
    // under way (until no send of this object is left).
    std::unique_ptr<Timer> m_sendWaitTimer;
    bool m_sendWaitOver = false;
    // The lowest ceiling of the ends of all links whose own this link's
    // changes are, while they are, and whether a higher ceiling was asked
    // for after the last of them.
    std::optional<qint32> m_terminationCeiling;
    bool m_raisedAfterMark = false;
};

} // namespace qor
