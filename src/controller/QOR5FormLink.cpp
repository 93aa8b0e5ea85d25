// The link controller's link state and the ceiling that the main window sets:
// the checked store of a state, the full change with its queue clean-up and
// buffer replay, and the transitions that a new ceiling starts.
#include "controller/QOR5Form.h"

#include "core/ByteConv.h"
#include "core/EventLoop.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "layers/RecBufferFiles.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("QOR5Form");

// The state is wrapped in a Variant because LinkStateToStr takes one; the error texts and monitor
// lines below name states through this helper.
QString stateText(qint32 state)
{
    return LinkStateToStr(Variant(state));
}

// An act ref of at least four characters whose first four letters differ,
// each in its place, from "Link": the records that are no link records.
bool isNoLinkRef(const QString &ref)
{
    // "Room" passes, as R, o, o and m each differ from L, i, n and k. "LinkStart" fails at its
    // first letter, and an empty ref or one of three characters fails on the size test, which also
    // keeps at(3) within range.
    return ref.size() >= 4 && ref.at(0) != u'L' && ref.at(1) != u'i' && ref.at(2) != u'n' && ref.at(3) != u'k';
}
} // namespace

// Stores a state and shows it on the monitor, nothing more: no queue is touched and the host is
// not told. A caller that needs those effects goes through ChangeLinkState, which ends up here for
// the store itself.
void QOR5Form::LetLinkState(qint32 piState)
{
    if (piState == miLinkState)
        return;
    // States are ordered numbers, and the ceiling itself is still permitted. A refused state sets
    // an error and leaves miLinkState as it was, so callers see the refusal only by reading the
    // state afterwards.
    if (miLinkAllow < piState) {
        setError(Parse_LinkState, QStringLiteral("Qor5Form/LetLinkState"),
                 QStringLiteral("Insufficient LinkAllow=\"%1\" for LinkState=\"%2\"")
                     .arg(stateText(miLinkAllow), stateText(piState)),
                 QStringLiteral("LinkState impossible"));
        return;
    }
    miLinkState = piState;
    display(MonLinkState, Variant(piState));
}

void QOR5Form::ChangeLinkState(qint32 piState)
{
    // Noted before both early returns, so the last request is remembered even when it repeats the
    // present state or is refused by the ceiling.
    miLastLinkReq = piState;
    if (piState == miLinkState)
        return;
    // The ceiling is tested here as well as in LetLinkState, because a refused change must not
    // drain, settle or clear a queue first.
    if (miLinkAllow < piState) {
        setError(Parse_LinkState, QStringLiteral("Qor5Form/ChangeLinkState"),
                 QStringLiteral("Insufficient LinkAllow=\"%1\" for LinkState=\"%2\"")
                     .arg(stateText(miLinkAllow), stateText(piState)),
                 QStringLiteral("ChangeLinkState impossible"));
        return;
    }

    // Drain the receive queue before the transport goes.
    if (piState == LinkCommOff && miLinkState >= LinkEndReq && moProtRecQ) {
        // A failed wait does not stop the change. One entry still in state 1 is looked up only to
        // name it in the error, and the link goes down regardless.
        if (!WaitForQueue(replyWaitSeconds(), *moProtRecQ, 0, 1)) {
            Variant obj, ref;
            qint32 state = 1;
            if (moProtRecQ->GetQueue(obj, ref, state, 1) > 0)
                setError(Parse_LinkState, QStringLiteral("Qor5Form/ChangeLinkState"),
                         QStringLiteral("TimeOut for receiving from moProtRecQ: \"%1\"").arg(obj.toString()),
                         QString());
        }
    }

    // A link falling from alive settles its send queue.
    if (piState < 0 && miLinkState == LinkAlive && moSendQ)
        settleSendQueue();

    // Link records still waiting go with the transport.
    if (piState == LinkCommOff && moSendQ) {
        // Each pass takes out one record whose ref matches "Link*", until GetQueue finds no more.
        // The ref is built anew every time, since GetQueue can write the matched entry's ref into
        // it and the wildcard would be lost.
        for (;;) {
            Variant obj, ref(QStringLiteral("Link*"));
            qint32 state = 1;
            if (moSendQ->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) <= 0)
                break;
            // An entry holds either one text or an array of them, and the last text is shown. For
            // an empty array the index is -1, for which value() returns an empty Variant instead
            // of failing.
            const QList<Variant> texts = obj.isArray() ? obj.elements() : QList<Variant>{obj};
            display(MonMessLvl3, QStringLiteral("Clear record from moSendQ: ") + texts.value(texts.size() - 1).toString());
        }
    }

    // The store comes after the queue work, because the conditions above compare with the state
    // being left. Settling the send queue pumps the event loop, so the ceiling may have moved
    // meanwhile; LetLinkState tests it again.
    LetLinkState(piState);

    // Below LinkStart the descriptions count as unsent again. A device clears Done on its PMS
    // entries, which makes the LinkAlive branch of SetLinkAllow send them anew at the next start.
    if (miLinkState < LinkStart) {
        mbLinkDescrSent = false;
        if (isDevice())
            for (PmsConf &conf : mtPmsConf)
                conf.Done = false;
    }

    // Buffered records are replayed only once the alive state is stored, so their handling already
    // runs on a live link.
    if (piState == LinkAlive && comBufferMode())
        replayComBuffer();

    display(MonMessLvl3, QStringLiteral("ChangeLinkState:") + stateText(piState));
    // The host hears of the change last, when the queues, flags and replay are done.
    m_host->ChangeLinkState(*this, piState);
}

// Empties the send queue of a link that was alive, in three steps: entries in state 4 are waited
// out, those in state 2 return to state 1, and those in state 1 go to the time-out handling. The
// order matters, as the second step feeds the third.
void QOR5Form::settleSendQueue()
{
    EventLoop &loop = EventLoop::current();
    // Pumping the loop and calling the time-out handler can run code that destroys the queue. The
    // QPointer turns null in that case, so it is tested before the queue is used again.
    QPointer<QorQueueClass> queue(moSendQ);

    // Replies still waiting are handed to the time-out at its next tick.
    {
        Variant obj, ref;
        qint32 state = 4;
        Variant now = Variant::fromDateTime(loop.now());
        // GetQueue writes the ref of the entry it found back into ref. That value, not the empty
        // pattern, is what the loop below follows.
        if (moSendQ->GetQueue(obj, ref, state, 4, &now) > 0) {
            const Variant followed = ref;
            qint32 passes = 0;
            // Since -1 equals no positive count, the first check at pass 60 only records the
            // count. If the count stays at 2, one entry is removed at pass 120; pass 180 then sees
            // 1 and records it, and pass 240 removes the other.
            qint16 lastCount = -1;
            for (;;) {
                if (!queue)
                    return;
                // The time-out is set once: setting it arms the queue's
                // time-out timer afresh, so setting it in every pass would
                // hold that timer back for good.
                Variant o, r = followed;
                qint32 s = 4;
                const qint16 count = moSendQ->GetQueue(o, r, s, 4);
                // Nothing in state 4 answers to the followed ref any more, so the wait is over
                // without an error.
                if (count <= 0)
                    break;
                if (++passes >= 60) {
                    passes = 0;
                    if (count == lastCount) {
                        Variant o2, r2 = followed;
                        qint32 s2 = 4;
                        moSendQ->GetQueue(o2, r2, s2, 0);
                        setError(Parse_LinkState, QStringLiteral("Qor5Form/ChangeLinkState"),
                                 QStringLiteral("TimeOut while attempting to send Reply to PMS: \"%1\"")
                                     .arg(followed.toString()),
                                 QStringLiteral("Request cleared from moSendQ"));
                    }
                    lastCount = count;
                }
                // Timers and incoming events run only while the loop is pumped. Without this the
                // count could not fall, and the queue's own time-out would not fire.
                loop.pump(50);
            }
        }
    }

    // Records with the driver go back to waiting.
    for (;;) {
        if (!queue)
            return;
        Variant now = Variant::fromDateTime(loop.now());
        // The pattern of the queue knows only "*": the brackets are matched
        // here, one entry at a time.
        bool moved = false;
        // After a move the scan starts again from the first entry, because the queue has been
        // changed while it was being walked. The outer loop ends with the first scan that moves
        // nothing.
        for (int i = 0; i < moSendQ->count(); ++i) {
            const QueueEntry &e = moSendQ->at(i);
            if (e.State == 2 && isNoLinkRef(e.ActRef.toString())) {
                Variant o, r = e.ActRef;
                qint32 s = 2;
                moSendQ->GetQueue(o, r, s, 1, &now);
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }

    // Records waiting are handed to the time-out handling as expired.
    for (;;) {
        if (!queue)
            return;
        int found = -1;
        for (int i = 0; i < moSendQ->count(); ++i) {
            const QueueEntry &e = moSendQ->at(i);
            if (e.State == 1 && isNoLinkRef(e.ActRef.toString())) {
                found = i;
                break;
            }
        }
        if (found < 0)
            break;
        // A copy, not a reference: the handler may remove the entry, and its ref is needed again
        // afterwards.
        const QueueEntry entry = moSendQ->at(found);
        // If the count differs after the call, the index may point at another entry, so the forced
        // removal below is limited to an unchanged count and an entry still in state 1.
        const qint32 before = moSendQ->count();
        moSendQ_ReqTimeOut(entry.QueueObj, entry.StartTime, entry.ActRef, 1);
        // The handling takes the entry out of state 1; one that stays would
        // hold this loop for ever.
        if (queue && found < moSendQ->count() && moSendQ->count() == before && moSendQ->at(found).State == 1) {
            Variant o, r = entry.ActRef;
            qint32 s = 1;
            moSendQ->GetQueue(o, r, s, 0);
        }
    }
}

// Feeds the records kept in the COM buffer file through the normal receive path, in file order. A
// negative result from the read means there is nothing to replay.
void QOR5Form::replayComBuffer()
{
    QString text;
    const qint32 n = ReadFileText(text, msComBufFile, true);
    if (n < 0)
        return;
    display(MonMessLvl3, QStringLiteral("Read records from COM_Buffer: ") + msComBufFile + QStringLiteral("(")
                   + QString::number(n) + QStringLiteral(")"));
    // Records are separated by CR LF, and empty parts are dropped, so a trailing line end produces
    // no empty record.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QString record;
        // The try covers only the conversion of one line. A line that cannot be turned into a
        // record is reported and skipped, and the lines after it are still replayed.
        try {
            record = BufferRecordOf(line);
        } catch (const RaisedError &e) {
            setError(e, kClass + QStringLiteral("/replayComBuffer/"));
            continue;
        }
        moProtEvt_OnReceived(record, false);
    }
}

void QOR5Form::HoldLinkDown()
{
    // Lowering the ceiling does more than dropping the state: until SetLinkAllow raises it again,
    // both LetLinkState and ChangeLinkState refuse anything higher.
    SetLinkAllow(LinkCommOff);
}

bool QOR5Form::PrintReceipt(const QString &psText, const QString &psWSNum, const QString &psTitle)
{
    Variant port(qint32(0));
    return PrintOut(Variant(psText), port, Variant(psWSNum), psTitle);
}

void QOR5Form::RefreshConfNode(const QString &psPath)
{
    m_host->RefreshConfNode(psPath);
}

// Sets the highest state the link may take and starts the step that leads there. Repeating the
// present ceiling does nothing, so it cannot be used to retry a transition.
void QOR5Form::SetLinkAllow(qint32 piState)
{
    if (piState == miLinkAllow)
        return;
    const qint32 oldAllow = miLinkAllow;
    // The new ceiling is stored before the switch because the state changes made there are checked
    // against it; with the old value a step upwards would be refused. The catch block restores
    // only the ceiling, not a state already stored.
    miLinkAllow = piState;
    try {
        const qint32 R = miRequired;
        const qint32 s = moComm ? qint32(moComm->State()) : qint32(CommOff);
        // L keeps the state at entry, so the branches decide by it even after they have changed
        // miLinkState.
        const qint32 L = miLinkState;
        // Refusing throws, which leaves the switch at once and lets the catch block restore the
        // old ceiling and report the error.
        auto refuse = [&] {
            throw RaisedError(Parse_LinkState, QStringLiteral("Qor5Project"),
                              QStringLiteral("Insufficient LinkState=\"%1\" for LinkAllow=\"%2\"")
                                  .arg(stateText(L), stateText(piState)));
        };
        switch (piState) {
        case LinkCommOff:
            LetLinkState(LinkCommOff);
            if (moComm)
                moComm->CommAllow(CommOff);
            break;
        case LinkCommOn:
            // A transport that is off, or asynchronous while miRequired is 0, is started
            // synchronously. With miRequired at 1 an asynchronous transport is kept, and the link
            // just moves to LinkCommOn. If no transport exists or it refuses, the connection
            // settings are opened.
            if (s == CommOff || (R == 0 && s == CommAsyn)) {
                LetLinkState(LinkCommOff);
                if (!moComm || !moComm->CommAllow(CommSync))
                    m_host->OpenConfNode(GetCommPath(msObjName), Comm_Connect, QString());
            } else if (s >= CommAsyn) {
                ChangeLinkState(LinkCommOn);
            }
            break;
        case LinkEnd: {
            if (L < LinkCommOn)
                refuse();
            const bool server = ReadConf(msParsePath, QStringLiteral("FktLogo")) == QStringLiteral("SERV");
            // The partner is asked to end only if the link has got far enough: from LinkStartReq
            // for a device or a PMS whose FktLogo is "SERV", from LinkAliveReq for other PMS
            // objects. Below that, LinkEnd is set directly without a record.
            if ((server && isPms() && L >= LinkStartReq) || (isPms() && L >= LinkAliveReq)
                || (isDevice() && L >= LinkStartReq)) {
                // The request state is stored before the record goes out, so that an answer
                // arriving during the wait finds it in place.
                LetLinkState(LinkEndReq);
                sendLinkRecord(QStringLiteral("LinkEnd"));
                WaitForLinkState(replyWaitSeconds(), {LinkEnd, LinkCommOff});
            } else {
                ChangeLinkState(LinkEnd);
            }
            break;
        }
        case LinkStart:
            if (L < LinkCommOn)
                refuse();
            // A PMS sends no LinkStart record in this branch. From LinkEnd it only notes the
            // request, from LinkAlive it ends the link first, and in between it waits for the
            // start.
            if (isPms()) {
                if (L == LinkEnd) {
                    ChangeLinkState(LinkStartReq);
                } else if (L == LinkAlive) {
                    LetLinkState(LinkStartReq);
                    sendLinkRecord(QStringLiteral("LinkEnd"));
                } else if (L < LinkAlive) {
                    LetLinkState(LinkStartReq);
                    WaitForLinkState(replyWaitSeconds(), {LinkStart});
                    // miLinkState is read here instead of L, because the wait may have brought the
                    // link further. LinkEnd is sent only if it has not passed LinkStartReq.
                    if (m_host->StartStopReq() == 0 && miLinkState <= LinkStartReq)
                        sendLinkRecord(QStringLiteral("LinkEnd"));
                }
            } else {
                LetLinkState(LinkStartReq);
                sendLinkRecord(QStringLiteral("LinkStart"));
            }
            break;
        case LinkAlive:
            if (L < LinkStart)
                refuse();
            if (isPms()) {
                if (!mbLinkDescrSent) {
                    const QString description = GetLinkDescriptionXml();
                    // The PMS link describes the device links: until one of
                    // them has handed its description over there is nothing
                    // to send, and the link stays started until it comes.
                    if (description.isEmpty()) {
                        display(MonMessLvl2, QStringLiteral("LinkState=\"Start\": waiting for the LinkDescription of "
                                                            "the QOR objects before LinkAlive"));
                        // Leaving here raises no error, so the ceiling stays at LinkAlive while
                        // the state remains unchanged.
                        break;
                    }
                    XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr;
                    // The schema cache is handed over before LoadXml, so the description is loaded
                    // with the parser's schemas in place.
                    if (desc)
                        moXml->SetSchemaCache(desc->SchemaCache());
                    moXml->LoadXml(description);
                    Send(moXml->Xml(false), PrioLink);
                }
                LetLinkState(LinkAliveReq);
                sendLinkRecord(QStringLiteral("LinkAlive"));
            } else {
                // Entry 0 is skipped. Descriptions that are empty or already marked Done are not
                // sent again.
                for (int i = 1; i < mtPmsConf.size(); ++i) {
                    if (!mtPmsConf[i].Xml.isEmpty() && !mtPmsConf[i].Done) {
                        moXml->LoadXml(mtPmsConf[i].Xml);
                        Send(moXml->Xml(false), PrioLink);
                    }
                }
                LetLinkState(LinkAliveReq);
                CreateLinkXml(*moXml, QStringLiteral("LinkAlive"));
                // The LinkAlive text is taken out of moXml before the state changes, because
                // ChangeLinkState replays the buffer and calls the host, and either may load
                // something else into that document. Sending afterwards means the link is already
                // alive when the record leaves.
                const QString alive = moXml->Xml(false);
                ChangeLinkState(LinkAlive);
                Send(alive, PrioLink);
            }
            break;
        default:
            break;
        }
    } catch (const RaisedError &e) {
        miLinkAllow = oldAllow;
        setError(e, kClass + QStringLiteral("/LinkAllow/"), QStringLiteral("LinkAllow impossible"));
    }
}

} // namespace qor
