// The link controller's link state and the ceiling that the main window sets:
// the checked store of a state, the full change with its queue clean-up and
// buffer replay, and the transitions that a new ceiling starts.
#include "controller/ControllerLinkState.h"

#include "controller/QOR5Form.h"

#include "actions/XmlLogicModule.h"
#include "core/ByteConv.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/RecBufferFiles.h"
#include "monitor/QorErrorClass.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QPointer>
#include <utility>

namespace qor {

namespace {
const QString kClass = QStringLiteral("QOR5Form");

QString stateText(qint32 state)
{
    return LinkStateToStr(Variant(state));
}

// An act ref of at least four characters whose first four letters differ,
// each in its place, from "Link": the records that are no link records.
bool isNoLinkRef(const QString &ref)
{
    return ref.size() >= 4 && ref.at(0) != u'L' && ref.at(1) != u'i' && ref.at(2) != u'n' && ref.at(3) != u'k';
}
} // namespace

ControllerLinkState::ControllerLinkState(QOR5Form &owner) : q(owner) {}

void ControllerLinkState::Reset()
{
    m_state = LinkCommOff;
    m_allow = LinkCommOff;
    m_heldStates.clear();
    m_deferredAllows.clear();
    m_followingDeferred = false;
    m_sendWaitOver = false;
    m_terminationCeiling.reset();
    m_raisedAfterMark = false;
    if (m_sendWaitTimer)
        m_sendWaitTimer->setEnabled(false);
}

// True when the ceiling allows the state; otherwise an error of source.
bool ControllerLinkState::allows(qint32 piState, const QString &source, const QString &action) const
{
    if (m_allow >= piState)
        return true;
    q.setError(Parse_LinkState, source,
               QStringLiteral("Insufficient LinkAllow=\"%1\" for LinkState=\"%2\"")
                   .arg(stateText(m_allow), stateText(piState)),
               action);
    return false;
}

void ControllerLinkState::Let(qint32 piState)
{
    if (piState == m_state
        || !allows(piState, QStringLiteral("Qor5Form/LetLinkState"), QStringLiteral("LinkState impossible")))
        return;
    m_state = piState;
    q.display(MonLinkState, Variant(piState));
}

void ControllerLinkState::MarkTerminationEnd(qint32 piCeiling)
{
    m_terminationCeiling = qMin(piCeiling, m_terminationCeiling.value_or(piCeiling));
    m_raisedAfterMark = false;
}

qint32 ControllerLinkState::AllowLeft() const
{
    return m_deferredAllows.isEmpty() ? m_allow : m_deferredAllows.last();
}

qint32 ControllerLinkState::StateLeft() const
{
    // The ceilings yet to follow take the link down to the lowest of them
    // and let it come up again to the last one at most.
    return AllowsWaiting() ? qMin(m_state, AllowLeft()) : m_state;
}

void ControllerLinkState::Change(qint32 piState)
{
    m_lastRequest = piState;
    if (piState == m_state
        || !allows(piState, QStringLiteral("Qor5Form/ChangeLinkState"), QStringLiteral("ChangeLinkState impossible")))
        return;

    if (piState == LinkCommOff && m_state >= LinkEndReq && q.moProtRecQ)
        drainReceiveQueue();
    if (piState < 0 && m_state == LinkAlive && q.moSendQ)
        settleSendQueue();
    if (piState == LinkCommOff && q.moSendQ)
        clearClosedConnection();

    Let(piState);

    if (m_state < LinkStart) {
        m_descriptionSent = false;
        if (q.isDevice())
            q.m_pmsConf.MarkUnsent();
    }

    if (piState == LinkAlive && q.comBufferMode())
        replayComBuffer();
    if (piState == LinkAlive)
        replayJournal();

    q.display(MonMessLvl3, QStringLiteral("ChangeLinkState:") + stateText(piState));
    q.m_host->ChangeLinkState(q, piState);
}

void ControllerLinkState::FollowTransport(qint32 piState)
{
    if (q.moProtRecQ && q.moProtRecQ->EventsHeld()) {
        m_heldStates << piState;
        return;
    }
    Change(piState);
}

void ControllerLinkState::HandUpReleased()
{
    if (m_heldStates.isEmpty() || m_followPosted)
        return;
    m_followPosted = true;
    QPointer<QOR5Form> alive(&q);
    EventLoop::current().post([this, alive] {
        if (alive)
            followHeldStates();
    });
}

// The records the hand-over left in the receive queue go to the driver on
// the queue's own tick; the drain of a falling link hands on the rest.
void ControllerLinkState::followHeldStates()
{
    m_followPosted = false;
    // Another hand-over began meanwhile: its release follows.
    if (q.moProtRecQ && q.moProtRecQ->EventsHeld())
        return;
    QPointer<QOR5Form> alive(&q);
    while (alive && !m_heldStates.isEmpty()) {
        const qint32 state = m_heldStates.takeFirst();
        try {
            Change(state);
        } catch (const RaisedError &e) {
            if (alive)
                q.setError(e, kClass + QStringLiteral("/moCommEvt_ChangeCommState/"));
        }
    }
}

// The receive queue is drained before the transport goes.
void ControllerLinkState::drainReceiveQueue()
{
    if (q.WaitForQueue(q.replyWaitSeconds(), *q.moProtRecQ, 0, 1))
        return;
    Variant obj, ref;
    qint32 state = 1;
    if (q.moProtRecQ->GetQueue(obj, ref, state, 1) > 0)
        q.setError(Parse_LinkState, QStringLiteral("Qor5Form/ChangeLinkState"),
                   QStringLiteral("TimeOut for receiving from moProtRecQ: \"%1\"").arg(obj.toString()), QString());
}

// The connection closed, by its transport's report or by the ceiling's
// CommOff, whichever comes first (the other then finds the link CommOff
// already): the link records still waiting were for that connection and go
// with it, where on the next one a LinkEnd would go before its LinkStart and
// end the link that starts. Routed records that left the queue without
// reaching the driver go back to the journals they came from.
void ControllerLinkState::clearClosedConnection()
{
    dropLinkRecords();
    q.m_send.SettleLostJournalCopies();
}

// Link records still waiting go with the transport.
void ControllerLinkState::dropLinkRecords()
{
    for (;;) {
        Variant obj, ref(QStringLiteral("Link*"));
        qint32 state = 1;
        if (q.moSendQ->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) <= 0)
            break;
        const QList<Variant> texts = obj.isArray() ? obj.elements() : QList<Variant>{obj};
        q.display(MonMessLvl3,
                  QStringLiteral("Clear record from moSendQ: ") + texts.value(texts.size() - 1).toString());
    }
}

// A link falling from alive settles its send queue: replies still owed are
// waited for, records with the driver go back to waiting, and waiting
// records are handed to the time-out handling. The queue may go with its
// object during any wait.
void ControllerLinkState::settleSendQueue()
{
    QPointer<QorQueueClass> queue(q.moSendQ);
    handOverReplies();
    if (!queue)
        return;
    returnRecordsWithDriver();
    if (!queue)
        return;
    expireWaitingRecords();
}

// Replies still waiting are handed to the time-out at its next tick.
void ControllerLinkState::handOverReplies()
{
    EventLoop &loop = EventLoop::current();
    QPointer<QorQueueClass> queue(q.moSendQ);
    Variant obj, ref;
    qint32 state = 4;
    Variant now = Variant::fromDateTime(loop.now());
    if (q.moSendQ->GetQueue(obj, ref, state, 4, &now) <= 0)
        return;
    const Variant followed = ref;
    qint32 passes = 0;
    qint16 lastCount = -1;
    for (;;) {
        if (!queue)
            return;
        // The time-out is set once: setting it arms the queue's time-out
        // timer afresh, so setting it in every pass would hold that timer
        // back for good.
        Variant o, r = followed;
        qint32 s = 4;
        const qint16 count = q.moSendQ->GetQueue(o, r, s, 4);
        if (count <= 0)
            break;
        if (++passes >= 60) {
            passes = 0;
            if (count == lastCount) {
                Variant o2, r2 = followed;
                qint32 s2 = 4;
                q.moSendQ->GetQueue(o2, r2, s2, 0);
                q.setError(
                    Parse_LinkState, QStringLiteral("Qor5Form/ChangeLinkState"),
                    QStringLiteral("TimeOut while attempting to send Reply to PMS: \"%1\"").arg(followed.toString()),
                    QStringLiteral("Request cleared from moSendQ"));
            }
            lastCount = count;
        }
        loop.pump(50);
    }
}

// Records with the driver go back to waiting.
void ControllerLinkState::returnRecordsWithDriver()
{
    QPointer<QorQueueClass> queue(q.moSendQ);
    for (;;) {
        if (!queue)
            return;
        Variant now = Variant::fromDateTime(EventLoop::current().now());
        // The pattern of the queue knows only "*": the brackets are matched
        // here, one entry at a time.
        bool moved = false;
        for (int i = 0; i < q.moSendQ->count(); ++i) {
            const QueueEntry &e = q.moSendQ->at(i);
            if (e.State == 2 && isNoLinkRef(e.ActRef.toString())) {
                Variant o, r = e.ActRef;
                qint32 s = 2;
                q.moSendQ->GetQueue(o, r, s, 1, &now);
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
}

// Records waiting are handed to the time-out handling as expired.
void ControllerLinkState::expireWaitingRecords()
{
    QPointer<QorQueueClass> queue(q.moSendQ);
    for (;;) {
        if (!queue)
            return;
        int found = -1;
        for (int i = 0; i < q.moSendQ->count(); ++i) {
            const QueueEntry &e = q.moSendQ->at(i);
            if (e.State == 1 && isNoLinkRef(e.ActRef.toString())) {
                found = i;
                break;
            }
        }
        if (found < 0)
            break;
        const QueueEntry entry = q.moSendQ->at(found);
        const qint32 before = q.moSendQ->count();
        q.m_send.ReqTimeOut(entry.QueueObj, entry.StartTime, entry.ActRef, 1);
        // The handling takes the entry out of state 1; one that stays would
        // hold this loop for ever.
        if (queue && found < q.moSendQ->count() && q.moSendQ->count() == before && q.moSendQ->at(found).State == 1) {
            Variant o, r = entry.ActRef;
            qint32 s = 1;
            q.moSendQ->GetQueue(o, r, s, 0);
        }
    }
}

// Records of the receive journal that an earlier run left, or that met the
// link down, go back into the receive queue in the order they came in.
void ControllerLinkState::ReplayJournal()
{
    if (m_state == LinkAlive)
        replayJournal();
}

void ControllerLinkState::replayJournal()
{
    const QList<QPair<qint64, QString>> waiting = q.m_recJournal.TakeWaiting();
    // Queued again in their order: newer records need not wait for them.
    q.m_journalOwedTo.clear();
    if (waiting.isEmpty() || !q.moProtRecQ)
        return;
    q.display(MonMessLvl3, QStringLiteral("Read records from the receive journal: ") + q.m_recJournal.fileName()
                               + QStringLiteral("(") + QString::number(waiting.size()) + QStringLiteral(")"));
    QPointer<QOR5Form> alive(&q);
    for (const auto &[id, record] : waiting) {
        if (!alive || !q.moProtRecQ)
            return;
        // An answer of the program's own that could not go goes now.
        if (q.m_recJournal.IsOwnAnswer(id))
            q.m_send.SendOwnAnswer(record, id);
        else
            q.moProtRecQ->SetQueue(Variant(record), Variant(JournalRef(QString(), id)), true, 1, Variant(), nullptr, 0);
    }
}

void ControllerLinkState::replayComBuffer()
{
    QString text;
    const qint32 n = ReadFileText(text, q.msComBufFile, true);
    if (n < 0)
        return;
    q.display(MonMessLvl3, QStringLiteral("Read records from COM_Buffer: ") + q.msComBufFile + QStringLiteral("(")
                               + QString::number(n) + QStringLiteral(")"));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QString record;
        try {
            record = BufferRecordOf(line);
        } catch (const RaisedError &e) {
            q.setError(e, kClass + QStringLiteral("/replayComBuffer/"));
            continue;
        }
        q.moProtEvt_OnReceived(record, false);
    }
}

bool ControllerLinkState::WaitFor(qint32 piTimeOut, std::initializer_list<qint32> states)
{
    const qint64 end = EventLoop::current().monotonicMs() + qint64(qBound(0, piTimeOut, 10)) * 1000;
    for (;;) {
        for (qint32 s : states)
            if (m_state == s)
                return true;
        if (EventLoop::current().monotonicMs() >= end)
            return false;
        EventLoop::current().pump(10);
    }
}

// ---- The ceiling ----

void ControllerLinkState::SetAllow(qint32 piState)
{
    // The send they waited for is through but their turn from the loop has
    // not come yet: they go first, in their order.
    if (!m_deferredAllows.isEmpty() && !m_followingDeferred && q.miFramingSends == 0)
        followDeferredAllows();
    // While they follow, a ceiling asked for meanwhile (inside the waits of
    // their end) takes its place behind the ones still to come.
    if (AllowsWaiting() || (piState == LinkEnd && m_state > LinkEnd && q.miFramingSends > 0 && !m_sendWaitOver)) {
        if (!AllowsWaiting()) {
            q.display(MonMessLvl3, QStringLiteral("LinkAllow=\"%1\" waits for the send under way").arg(stateText(piState)));
            startSendWait();
        }
        // A ceiling above the termination's, asked for after it (the End
        // rule's CommOn): the link it lets come up is no longer only the
        // termination's.
        if (m_terminationCeiling && piState > *m_terminationCeiling)
            m_raisedAfterMark = true;
        m_deferredAllows << piState;
        return;
    }
    applyAllow(piState);
}

void ControllerLinkState::applyAllow(qint32 piState)
{
    if (piState == m_allow)
        return;
    const qint32 oldAllow = m_allow;
    m_allow = piState;
    try {
        switch (piState) {
        case LinkCommOff:
            if (m_state != LinkCommOff && q.moSendQ)
                clearClosedConnection();
            Let(LinkCommOff);
            if (q.moComm)
                q.moComm->CommAllow(CommOff);
            break;
        case LinkCommOn:
            allowCommOn();
            break;
        case LinkEnd:
            requireState(LinkCommOn, piState);
            allowEnd();
            break;
        case LinkStart:
            requireState(LinkCommOn, piState);
            allowStart();
            break;
        case LinkAlive:
            requireState(LinkStart, piState);
            allowAlive();
            break;
        default:
            break;
        }
    } catch (const RaisedError &e) {
        m_allow = oldAllow;
        q.setError(e, kClass + QStringLiteral("/LinkAllow/"), QStringLiteral("LinkAllow impossible"));
    }
}

void ControllerLinkState::startSendWait()
{
    if (!m_sendWaitTimer) {
        m_sendWaitTimer = EventLoop::current().createTimer();
        m_sendWaitTimer->setTickHandler([this] {
            m_sendWaitTimer->setEnabled(false);
            if (m_deferredAllows.isEmpty())
                return;
            q.display(MonMessLvl3, QStringLiteral("LinkAllow=\"%1\" goes with the send still under way")
                                       .arg(stateText(m_deferredAllows.first())));
            m_sendWaitOver = true;
            followDeferredAllows();
        });
    }
    // The reply time that the end itself waits for its peer, but at least
    // a second for a send already on the line.
    m_sendWaitTimer->setInterval(qMax<qint32>(q.replyWaitSeconds(), 1) * 1000);
    m_sendWaitTimer->setEnabled(true);
}

void ControllerLinkState::FramingSendDone()
{
    if (q.miFramingSends == 0)
        m_sendWaitOver = false;
    if (m_deferredAllows.isEmpty() || m_allowPosted || q.miFramingSends > 0)
        return;
    m_allowPosted = true;
    QPointer<QOR5Form> alive(&q);
    EventLoop::current().post([this, alive] {
        if (alive)
            followDeferredAllows();
    });
}

void ControllerLinkState::followDeferredAllows()
{
    m_allowPosted = false;
    // They follow already, further down the stack: each in its turn there.
    // Another send began meanwhile: its end follows.
    if (m_followingDeferred || (q.miFramingSends > 0 && !m_sendWaitOver) || m_deferredAllows.isEmpty())
        return;
    if (m_sendWaitTimer)
        m_sendWaitTimer->setEnabled(false);
    // Each stays in the list until its turn, so that what the link has yet
    // to do is known to the rules all along.
    m_followingDeferred = true;
    QPointer<QOR5Form> alive(&q);
    while (alive && !m_deferredAllows.isEmpty()) {
        const qint32 allow = m_deferredAllows.takeFirst();
        // A link that fell meanwhile has nothing left to end with its peer.
        if (allow == LinkEnd && m_state <= LinkEnd)
            continue;
        applyAllow(allow);
    }
    if (!alive)
        return;
    m_followingDeferred = false;
    // Every ceiling that waited has followed, within its bound: what the
    // link does now goes through the rules again. A link that a ceiling
    // asked for after the last termination brought up again is where
    // those rules left it: its present state goes to them once.
    const bool raised = m_raisedAfterMark && m_terminationCeiling && m_state > *m_terminationCeiling;
    m_terminationCeiling.reset();
    m_raisedAfterMark = false;
    if (raised) {
        q.display(MonMessLvl3, QStringLiteral("LinkState=\"%1\" goes to the supervision once the ceilings that "
                                              "waited have followed")
                                   .arg(stateText(m_state)));
        q.m_host->ChangeLinkState(q, m_state);
    }
}

void ControllerLinkState::requireState(qint32 needed, qint32 piState) const
{
    if (m_state < needed)
        throw RaisedError(Parse_LinkState, QStringLiteral("Qor5Project"),
                          QStringLiteral("Insufficient LinkState=\"%1\" for LinkAllow=\"%2\"")
                              .arg(stateText(m_state), stateText(piState)));
}

// The transport is allowed: it opens when it is closed (or asynchronous on
// a link that is not required), a transport already up makes the link
// CommOn.
void ControllerLinkState::allowCommOn()
{
    const qint32 s = q.moComm ? qint32(q.moComm->State()) : qint32(CommOff);
    if (s == CommOff || (q.miRequired == 0 && s == CommAsyn)) {
        Let(LinkCommOff);
        if (!q.moComm || !q.moComm->CommAllow(CommSync))
            q.m_host->OpenConfNode(GetCommPath(q.msObjName), Comm_Connect, QString());
    } else if (s >= CommAsyn) {
        Change(LinkCommOn);
    }
}

// A started sequence is ended with the peer; otherwise the link just ends.
void ControllerLinkState::allowEnd()
{
    const bool server = ReadConf(q.msParsePath, QStringLiteral("FktLogo")) == QStringLiteral("SERV");
    if ((server && q.isPms() && m_state >= LinkStartReq) || (q.isPms() && m_state >= LinkAliveReq)
        || (q.isDevice() && m_state >= LinkStartReq)) {
        Let(LinkEndReq);
        q.sendLinkRecord(QStringLiteral("LinkEnd"));
        WaitFor(q.replyWaitSeconds(), {LinkEnd, LinkCommOff});
    } else {
        Change(LinkEnd);
    }
}

// A device asks its peer to start; a PMS link waits for the PMS's start,
// ending the sequence the PMS is in first.
void ControllerLinkState::allowStart()
{
    if (!q.isPms()) {
        Let(LinkStartReq);
        q.sendLinkRecord(QStringLiteral("LinkStart"));
        return;
    }
    const qint32 L = m_state;
    if (L == LinkEnd) {
        Change(LinkStartReq);
    } else if (L == LinkAlive) {
        Let(LinkStartReq);
        q.sendLinkRecord(QStringLiteral("LinkEnd"));
    } else if (L < LinkAlive) {
        Let(LinkStartReq);
        WaitFor(q.replyWaitSeconds(), {LinkStart});
        if (q.m_host->StartStopReq() == 0 && m_state <= LinkStartReq)
            q.sendLinkRecord(QStringLiteral("LinkEnd"));
    }
}

// A PMS link sends the devices' description first, then its LinkAlive; a
// device its PMS configurations not yet sent, then goes alive and says so.
void ControllerLinkState::allowAlive()
{
    if (q.isPms()) {
        if (!m_descriptionSent) {
            const QString description = q.GetLinkDescriptionXml();
            // The PMS link describes the device links: until one of them has
            // handed its description over there is nothing to send, and the
            // link stays started until it comes.
            if (description.isEmpty()) {
                q.display(MonMessLvl2, QStringLiteral("LinkState=\"Start\": waiting for the LinkDescription of "
                                                      "the QOR objects before LinkAlive"));
                return;
            }
            XmlDocClass *desc = q.moParse ? q.moParse->XmlLinkDescription() : nullptr;
            if (desc)
                q.moXml->SetSchemaCache(desc->SchemaCache());
            q.moXml->LoadXml(description);
            q.Send(q.moXml->Xml(false), QOR5Form::PrioLink);
        }
        Let(LinkAliveReq);
        q.sendLinkRecord(QStringLiteral("LinkAlive"));
        return;
    }
    for (qint32 i = 1; i < q.m_pmsConf.PathCount(); ++i) {
        const QString unsent = q.m_pmsConf.Unsent(i);
        if (!unsent.isEmpty()) {
            q.moXml->LoadXml(unsent);
            q.Send(q.moXml->Xml(false), QOR5Form::PrioLink);
        }
    }
    Let(LinkAliveReq);
    CreateLinkXml(*q.moXml, QStringLiteral("LinkAlive"));
    const QString alive = q.moXml->Xml(false);
    Change(LinkAlive);
    q.Send(alive, QOR5Form::PrioLink);
}

} // namespace qor
