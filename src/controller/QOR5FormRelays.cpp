// The link controller's handlers of its layers' events: transport states
// into link states, bytes up to the framing, framed records through the
// receive queue to the driver, device records down to the framing under the
// shut-down lock, and every error and monitor line to the object's error
// object and monitor.
#include "controller/QOR5Form.h"

#include "core/ByteConv.h"
#include "core/CollectionRoutines.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "layers/RecBufferFiles.h"
#include "monitor/Masking.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QScopeGuard>

namespace qor {

namespace {
// Leads the source text of errors raised or caught in these handlers. Errors a layer reports
// itself carry that layer's prefix instead: CommClass/, ProtClass/ or ParseClass/.
const QString kClass = QStringLiteral("QOR5Form");
}

// ---- Transport ----

void QOR5Form::moCommEvt_ChangeCommState(qint16 piState)
{
    // The link counts as off unless the transport proves otherwise. CommSync is enough; CommAsyn
    // is enough only when miRequired is -1, so CommAsyn with miRequired 0 still gives LinkCommOff.
    qint32 link = LinkCommOff;
    if (piState == CommSync || (piState == CommAsyn && miRequired == -1))
        link = LinkCommOn;
    display(MonMessLvl3, QStringLiteral("ChangeCommState:") + CommStateToStr(Variant(qint32(piState))));
    try {
        m_link.FollowTransport(link);
    } catch (const RaisedError &e) {
        setError(e, kClass + QStringLiteral("/moCommEvt_ChangeCommState/"));
    }
}

void QOR5Form::moCommEvt_OnReceived(const QString &psBuffer)
{
    try {
        if (moProt)
            moProt->Received(psBuffer);
    } catch (const RaisedError &e) {
        setError(e, kClass + QStringLiteral("/moCommEvt_OnReceived/ProtClass/"));
    }
}

void QOR5Form::moCommEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                                 const QString &psAction, qint32 piMsgBox)
{
    setError(piNumber, QStringLiteral("CommClass/") + psSource, psDescr, psAction, piMsgBox);
}

// ---- Framing ----

void QOR5Form::moProtEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    try {
        if (moComm)
            moComm->Send(psBuffer, piResult, psMonBuffer);
    } catch (const RaisedError &e) {
        // The bit is added rather than assigned, so bits the transport had already set survive: 1
        // becomes 9. The framing learns of the failure through this reference, since the exception
        // stops here.
        piResult |= 8;
        setError(e, kClass + QStringLiteral("/moProtEvt_OnSend/"));
    }
}

void QOR5Form::moProtEvt_OnReceived(const QString &psBuffer, bool pbQueueEventLock)
{
    try {
        // An empty buffer carries no record. It only switches the receive queue's event on or off,
        // and on release lets the link hand up what was held back meanwhile.
        if (psBuffer.isEmpty()) {
            moProtRecQ->ActiveEvent(!pbQueueEventLock);
            if (!pbQueueEventLock)
                m_link.HandUpReleased();
            return;
        }
        qint32 count = 0;
        // With the transport off and buffer mode on, the record goes to the buffer file and
        // bypasses both the journal and the receive queue.
        if (m_link.State() == LinkCommOff && comBufferMode()) {
            count = bufferRecord(psBuffer);
        } else {
            // Written to the journal before the framing's acknowledgement
            // leaves: the acknowledgement goes out with the event loop.
            // A record that did not get through while the link stayed up
            // goes before this newer one.
            if (!m_journalOwedTo.isEmpty())
                m_link.ReplayJournal();
            // The id must exist before the record is queued, because the queue entry carries it as
            // its JournalRef. It is 0 when the record is in memory only.
            const qint64 id = keepReceived(psBuffer);
            moProtRecQ->ActiveEvent(!pbQueueEventLock);
            moProtRecQ->SetQueue(Variant(psBuffer), Variant(JournalRef(QString(), id)), true, 1, Variant(), nullptr, 0);
            Variant obj, ref;
            qint32 state = 1;
            count = moProtRecQ->GetQueue(obj, ref, state, 1);
        }
        // The count comes from the buffer file or from the queue, whichever branch ran. Going over
        // the limit is only reported; the record is not taken back.
        display(MonRefNum, QStringLiteral("|") + QString::number(count));
        if (count > refNumLimit())
            setError(Parse_Global, kClass + QStringLiteral("/moProtEvt_OnReceived"),
                     QStringLiteral("RefNum overflow, RefNum=\"%1\"").arg(count), QString());
    } catch (const RaisedError &e) {
        setError(e.number(), kClass + QStringLiteral("/moProtEvt_OnReceived"), e.description(), QString());
    }
}

// Settles one queued copy of a journal record that reached dest. The last copy decides: the record
// is dropped if every copy got through, or parked for a replay if one is owed. With two copies,
// one refused and then one delivered to PMS2, the record is restored, marked as taken by PMS2 and
// parked.
void QOR5Form::JournalCopyHandedOn(qint64 id, const QString &dest)
{
    auto it = m_journalCopies.find(id);
    if (it == m_journalCopies.end())
        return;
    // Remembered only where the record may go again.
    if (--*it > 0 || m_journalOwed.contains(id)) {
        // The record stays after all (another copy was queued or refused
        // while this one went): written again if it was struck out ahead.
        m_recJournal.Restore(id);
        m_recJournal.Taken(id, dest);
    }
    if (*it > 0)
        return;
    m_journalCopies.erase(it);
    if (m_journalOwed.remove(id))
        m_recJournal.Park(id);
    else
        m_recJournal.Drop(id);
}

// Strikes the record out ahead of its hand-over, but only for the last copy with nothing owed.
// While other copies are open the record may still be needed. A failed hand-over undoes this
// through Restore.
void QOR5Form::JournalCopyHandingOn(qint64 id)
{
    if (m_journalCopies.value(id) == 1 && !m_journalOwed.contains(id))
        m_recJournal.Strike(id);
}

// Counterpart for a copy that was refused. The owed mark is set before the count goes down, so
// copies still open later park the record instead of dropping it. When this was the last copy, the
// record is parked here and the mark is no longer needed.
void QOR5Form::JournalCopyNotHandedOn(qint64 id, const QString &dest)
{
    m_recJournal.Restore(id);
    if (!dest.isEmpty() && m_recJournal.count() > 0)
        m_journalOwedTo[id].insert(dest);
    auto it = m_journalCopies.find(id);
    if (it == m_journalCopies.end())
        return;
    m_journalOwed.insert(id);
    if (--*it > 0)
        return;
    m_journalCopies.erase(it);
    m_journalOwed.remove(id);
    m_recJournal.Park(id);
}

// Keeps records to one destination in order. The loop relies on ascending keys and stops at the
// first id not older than this one: with 5 owed to PMS1 and 9 owed to PMS2, id 7 must wait for
// PMS1 but not for PMS2.
bool QOR5Form::JournalOlderWaitsFor(qint64 id, const QString &dest) const
{
    for (auto it = m_journalOwedTo.cbegin(); it != m_journalOwedTo.cend() && it.key() < id; ++it)
        if (it->contains(dest))
            return true;
    return false;
}

// Clears the owed mark so that only the results of the new round count, and returns the
// destinations that already took the record.
QSet<QString> QOR5Form::JournalHandOverStarts(qint64 id)
{
    m_journalOwed.remove(id);
    return m_recJournal.TakenBy(id);
}

// A device object replays when the PMS side comes up, as its received records go there;
// DeviceLinkAlive is the mirror case for a PMS object.
void QOR5Form::PmsLinksAlive()
{
    if (isDevice())
        m_link.ReplayJournal();
}

void QOR5Form::DeviceLinkAlive()
{
    if (isPms())
        m_link.ReplayJournal();
}

qint64 QOR5Form::keepReceived(const QString &record, bool ownAnswer)
{
    if (!m_recJournal.isOpen())
        return 0;
    QString why;
    const qint64 id = ownAnswer ? m_recJournal.KeepOwnAnswer(record, &why) : m_recJournal.Keep(record, &why);
    // Only the first failure in a row is reported. A successful write resets the flag, so a later
    // failure is reported again.
    if (id == 0 && !mbJournalFailed)
        setError(Parse_Global, kClass + QStringLiteral("/moProtEvt_OnReceived"),
                 QStringLiteral("Receive journal not written: %1").arg(why),
                 QStringLiteral("Records received are kept in memory only"));
    mbJournalFailed = id == 0;
    return id;
}

qint32 QOR5Form::bufferRecord(const QString &record)
{
    display(MonMessLvl3, QStringLiteral("Store record in COM_Buffer: ") + msComBufFile);
    const qint64 limit = comBufferLimit();
    // A record that does not fit is dropped with an error, and the count is still taken from the
    // file as it stands. The limit is in bytes and shown in MB: 10485760 reads as 10.
    if (!AppendBufferRecord(record, msComBufFile, limit))
        setError(Parse_Global, kClass + QStringLiteral("/moProtEvt_OnReceived"),
                 QStringLiteral("COM_Buffer full (COM_BufferMaxMB=\"%1\"), received record dropped: %2")
                     .arg(limit / (1024 * 1024))
                     .arg(msComBufFile),
                 QString());
    QString text;
    return ReadFileText(text, msComBufFile, false);
}

void QOR5Form::moProtEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                                 const QString &psAction, qint32 piMsgBox)
{
    setError(piNumber, QStringLiteral("ProtClass/") + psSource, psDescr, psAction, piMsgBox);
    try {
        const qint32 s = moComm ? qint32(moComm->State()) : qint32(CommOff);
        const qint32 l = m_link.State();
        // Setting 2 fails the link while the transport is synchronous, setting 1 while the link is
        // alive. Otherwise a synchronous transport only gets a retry, for example setting 1 before
        // the link is alive.
        if (piNumber == Prot_ExpEnq
            && ((miReInitOnExpEnq == 2 && s == CommSync) || (miReInitOnExpEnq == 1 && l == LinkAlive)))
            ChangeLinkState(LinkProtFail);
        else if (piNumber == Prot_ExpEnq && s == CommSync)
            ProtReInitWaitFor(QStringLiteral("ReTry"));
    } catch (const RaisedError &) {
    }
}

void QOR5Form::moProtEvt_OnMonDisplay(qint32 piMessType, const Variant &psBuffer)
{
    Variant shown = psBuffer;
    // An array holds alternative forms of one message. Type 8 is masked by the parser when masking
    // is on; otherwise the first element is shown, or an empty value if there is none.
    if (psBuffer.isArray()) {
        if (piMessType == 8 && IsMaskNeeded(moPropertyCol, 8) && moParse)
            shown = Variant(moParse->GetMonMask(psBuffer));
        else
            shown = psBuffer.elements().value(0);
    }
    display(piMessType, shown);
}

// ---- Driver ----

void QOR5Form::moParseEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    m_host->LockShutDown(msObjName, true);
    {
        // Counted down however the send ends: a count left behind would
        // hold the send queue for good.
        ++miFramingSends;
        const auto sent = qScopeGuard([this] {
            --miFramingSends;
            m_link.FramingSendDone();
        });
        try {
            if (moProt)
                moProt->Send(psBuffer, piResult, psMonBuffer);
        } catch (const RaisedError &e) {
            // The return below skips the normal release, so this path must give the shut-down lock
            // back itself.
            m_host->LockShutDown(msObjName, false);
            setError(e, kClass + QStringLiteral("/moParseEvt_OnSend/"));
            return;
        }
    }
    m_host->LockShutDown(msObjName, false);
}

void QOR5Form::moParseEvt_OnReceived(XmlDocClass *poXmlIn)
{
    if (!poXmlIn)
        return;
    // Display errors are swallowed so that a failed monitor line cannot keep the record from
    // Received.
    try {
        const QString text = IsMaskNeeded(moPropertyCol, 8) ? GetMaskedXml(*poXmlIn) : poXmlIn->Xml(true);
        display(MonXmlReceived, text);
    } catch (const RaisedError &) {
    }
    Received(*poXmlIn);
}

void QOR5Form::moParseEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                                  const QString &psAction, qint32 piMsgBox)
{
    setError(piNumber, QStringLiteral("ParseClass/") + psSource, psDescr, psAction, piMsgBox);
    try {
        // A schema error can mean that the link sequence has to start over. A device does so only
        // while its LinkStart is pending, a PMS only until its description is sent; later schema
        // errors are just reported.
        if (piNumber == DataBase_NotFoundFatal) {
            m_host->OpenConfNode(GetGlobalDbsPath(globalDbsNum()), moError->LastErrorNum(), psDescr);
        } else if (isDevice() && piNumber == Xml_Schema && m_link.State() == LinkStartReq) {
            display(MonMessLvl3, QStringLiteral("Initializing a new LinkSequence via \"LinkStart\""));
            sendLinkRecord(QStringLiteral("LinkStart"));
        } else if (isPms() && piNumber == Xml_Schema && !m_link.DescriptionSent()) {
            display(MonMessLvl3, QStringLiteral("Initializing a new LinkSequence via \"LinkEnd\""));
            sendLinkRecord(QStringLiteral("LinkEnd"));
        }
    } catch (const RaisedError &e) {
        setError(e, kClass + QStringLiteral("/moParseEvt_OnError/"));
    }
}

void QOR5Form::sendLinkRecord(const QString &psActionName)
{
    // moXml is a shared member, so its text is taken right after the record is built, before
    // anything else can refill it.
    CreateLinkXml(*moXml, psActionName);
    Send(moXml->Xml(false), PrioLink);
}

} // namespace qor
