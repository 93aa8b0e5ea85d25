// The link controller's send road: preparing, gating and queueing a record,
// handing the queue's records to the driver, and the local answers of
// requests that time out.
#include "controller/ControllerSendRoad.h"

#include "controller/QOR5Form.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/ActionValue.h"
#include "actions/ActionAttributes.h"
#include "actions/AnswerStatus.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "xml/XmlSchemaCache.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringBuilder>
#include <cmath>

namespace qor {

namespace {

const QString kClass = QStringLiteral("QOR5Form");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 AnswerBusy = 3;        // "BY"
constexpr qint32 AnswerNoResponse = 14; // "NR"

// The XML texts of a send-queue entry: the record, then its masked form.
QStringList entryTexts(const Variant &obj)
{
    QStringList texts;
    if (obj.isArray())
        for (const Variant &v : obj.elements())
            texts << v.toString();
    else
        texts << obj.toString();
    return texts;
}

// An error of Send that carries its own action text.
struct RefusedRecord : RaisedError
{
    RefusedRecord(qint32 number, const QString &descr, const QString &actionText)
        : RaisedError(number, QString(), descr)
        , action(actionText)
    {}
    QString action;
};

bool isNonZeroNumber(const Variant &v)
{
    return HasNumber(v, false);
}

QString requestNameOf(const Variant &actRef)
{
    return actRef.toString().section(u'|', 0, 0);
}

QString outTypeName(const QString &name)
{
    return name.startsWith(QStringLiteral("Qor_")) ? name : QStringLiteral("Qor_Out_Action_") + name;
}

} // namespace

ControllerSendRoad::ControllerSendRoad(QOR5Form &owner) : q(owner) {}

ControllerSendRoad::~ControllerSendRoad() = default;

void ControllerSendRoad::Send(const QString &psXmlRec, qint32 piPriority)
{
    try {
        sendRecord(psXmlRec, piPriority);
    } catch (const RefusedRecord &e) {
        q.setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), e.action);
    } catch (const RaisedError &e) {
        q.setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), QString());
    }
}

void ControllerSendRoad::Send(XmlDocClass &poXml, qint32 piPriority)
{
    QString name;
    if (!takesAsItIs(poXml, piPriority, name)) {
        Send(poXml.Xml(false, true), piPriority);
        return;
    }
    // As in sendRecord: a journalled record going again is not given twice
    // to an object that took it before.
    if (piPriority == q.PrioRouted && JournalHandOver::TakenAlready(q.ObjName()))
        return;
    try {
        queueDocument(poXml, name, piPriority);
    } catch (const RefusedRecord &e) {
        q.setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), e.action);
    } catch (const RaisedError &e) {
        q.setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), QString());
    }
}

// A record the road only reads goes into the queue from the sender's own
// document, without a copy: no link record or schema (they are prepared
// first), no posting answer or list (the check and the answers of several
// PMS may change them), no path-id prefix to take off, a link past the
// gate, and no masked form to be written with this object's declaration.
// The text queued is the one a copy would have written, and the record
// must have passed, unchanged since, the same schema that this driver's
// documents check a copy of it with.
bool ControllerSendRoad::takesAsItIs(XmlDocClass &poXml, qint32 piPriority, QString &name) const
{
    if (piPriority == q.PrioLink || q.LinkState() < LinkCommOn || poXml.IsEmpty() || q.UsesPathIdPrefix()
        || IsMaskNeeded(q.moPropertyCol, 10))
        return false;
    poXml.SelectRootElement();
    name = poXml.GetElementName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("Link")) || name == QStringLiteral("Schema")
        || name == QStringLiteral("PostAnswer") || name == QStringLiteral("PostList"))
        return false;
    const QString schemaName = poXml.SchemaName();
    if (schemaName.isEmpty())
        return true;
    // Only a record that passed its schema as it stands skips the check a
    // copy would have: one changed since, or never checked, is copied and
    // refused here if it fails.
    if (!poXml.IsCheckedUnchanged())
        return false;
    XmlDocClass *out = q.moParse ? q.moParse->XmlOut() : nullptr;
    const std::shared_ptr<XmlSchemaCache> mine = out ? out->SchemaCache() : nullptr;
    const std::shared_ptr<XmlSchemaCache> theirs = poXml.SchemaCache();
    if (!mine || !theirs)
        return false;
    if (mine == theirs)
        return true;
    // The compiled schemas are shared between caches that filed the same
    // text: the same schema checks alike.
    const QByteArray nameSpace = QString(QStringLiteral("x-schema:") + schemaName).toUtf8();
    const std::string_view key(nameSpace.constData(), std::size_t(nameSpace.size()));
    const std::shared_ptr<const XdrSchema> schema = mine->find(key);
    return schema && schema == theirs->find(key);
}

void ControllerSendRoad::sendRecord(const QString &psXmlRec, qint32 piPriority)
{
    // The document.
    if (!m_doc) {
        m_doc = std::make_unique<XmlDocClass>();
        m_doc->Init(ReadConf(q.msParsePath, QStringLiteral("XmlDecl")),
                    ReadConf(q.msParsePath, QStringLiteral("XmlPackEmptyAttr")) != QStringLiteral("N"));
    }
    XmlDocClass *out = q.moParse ? q.moParse->XmlOut() : nullptr;
    if (out)
        m_doc->SetSchemaCache(out->SchemaCache());
    m_doc->LoadXml(psXmlRec);
    m_doc->SelectRootElement();
    const QString name = m_doc->GetElementName();

    // The records the controller treats itself.
    if (name == QStringLiteral("LinkStart")) {
        refreshMonitorMasking(false);
    } else if (name == QStringLiteral("LinkDescription")) {
        if (!prepareLinkDescription())
            return;
    } else if (name == QStringLiteral("LinkPmsConf")) {
        if (!q.m_pmsConf.PrepareForDriver(*m_doc, q.LinkState() >= LinkStart, q.isDevice()))
            return;
    } else if (name == QStringLiteral("LinkAlive")) {
        prepareLinkAlive(piPriority, psXmlRec);
    } else if (name == QStringLiteral("Schema")) {
        if (!prepareSchema())
            return;
    }

    // A journalled record going again is not given twice to an object that
    // took it before.
    if (piPriority == q.PrioRouted && JournalHandOver::TakenAlready(q.ObjName()))
        return;

    // A record with a printer port is printed here; one that was only to be
    // printed goes no further.
    if (q.PrintRoadRecord(*m_doc, name, true))
        return;

    // The link-state gate. A posting's answer that meets the device link
    // down is kept with its posting, for the terminal that asks again.
    if (q.LinkState() < LinkCommOn) {
        if (piPriority != q.PrioUrgent && q.m_dblPost.Mode() > 0 && name == QStringLiteral("PostAnswer"))
            q.m_dblPost.AnswerSent(
                *m_doc, [](XmlDocClass &) {}, false);
        if (piPriority == q.PrioRouted)
            JournalHandOver::Refused();
        throw RefusedRecord(Comm_State,
                            QStringLiteral("Insufficient LinkState=\"%1\" for \"%2\"")
                                .arg(LinkStateToStr(Variant(qint32(q.LinkState()))), name),
                            QStringLiteral("Record not sent:") + kCrLf + GetMaskedXml(*m_doc));
    }
    queueDocument(*m_doc, name, piPriority);
}

// The record past the gate: a device request gets its time-out, a PMS
// record loses its path-id prefix, and it is queued.
void ControllerSendRoad::queueDocument(XmlDocClass &doc, const QString &name, qint32 piPriority)
{
    // The request time-out of a device request.
    Variant timeOut;
    if (q.isDevice()) {
        bool send = true;
        q.m_multiPms.Check(doc, send);
        if (!send)
            return;
        timeOut = requestTimeOut(doc);
    } else if (q.isPms())
        q.RemovePathIdPrefix(doc);

    // Queued.
    QueueRecord(doc, piPriority, timeOut);

    // A posting answer completes the posting kept for the check.
    if (piPriority != q.PrioUrgent && q.m_dblPost.Mode() > 0 && name == QStringLiteral("PostAnswer"))
        q.m_dblPost.AnswerSent(doc, [&](XmlDocClass &answer) { QueueRecord(answer, piPriority, timeOut); });

    // The queue count.
    Variant obj, ref;
    qint32 state = 3;
    const qint32 n = q.moSendQ->GetQueue(obj, ref, state, 3);
    q.display(MonRefNum, QString::number(n));
    if (n > q.refNumLimit())
        reportSendCountOverflow(n);

    // Link records and own replies reach the driver before Send returns.
    if (piPriority == q.PrioLink)
        IsActive();
}

void ControllerSendRoad::reportSendCountOverflow(qint32 count)
{
    q.setError(Parse_Global, kClass + QStringLiteral("/Send"),
               QStringLiteral("RefNum overflow, RefNum=\"%1\"").arg(count), QString());
}

Variant ControllerSendRoad::requestTimeOut(XmlDocClass &doc)
{
    const QString name = doc.GetElementName();
    const Variant requestType = doc.GetAttrNameVal(QStringLiteral("RequestType"));
    QString answer, request;
    if (GetActionReqType(Variant(QString(ActionOutPrefix % name)), answer, request, requestType) != 3)
        return Variant();
    if (!AnswerSchemaKnown(answer))
        return Variant();
    if (answer == QStringLiteral("CancelReply")) {
        QString cancelled;
        const Variant req = doc.GetAttrNameVal(QStringLiteral("ActionNameReq"));
        if (HasValue(req)) {
            cancelled = outTypeName(req.toString());
        } else {
            for (qint32 st : {4, 0}) {
                Variant obj, ref;
                qint32 s = st;
                if (q.moSendQ->GetQueue(obj, ref, s, st) > 0) {
                    cancelled = ActionTypeOfXmlText(entryTexts(obj).value(0));
                    break;
                }
            }
        }
        if (!cancelled.isEmpty()) {
            QString cancelledAnswer, cancelledRequest;
            GetActionReqType(Variant(cancelled), cancelledAnswer, cancelledRequest, requestType);
            answer = cancelledAnswer;
        }
    }
    // A time-out that is not a positive number of seconds (a percentage
    // still without the PMS's value) sends the request without one.
    const qint32 seconds = q.m_pmsConf.RequestTimeOutFor(answer);
    return seconds > 0 ? Variant(seconds) : Variant();
}

void ControllerSendRoad::QueueRecord(XmlDocClass &poXml, qint32 piPriority, const Variant &vTimeOut)
{
    poXml.SelectRootElement();
    const QString name = poXml.GetElementName();
    QString actRef = name;
    const Variant wsNum = poXml.GetAttrNameVal(QStringLiteral("WSNum"));
    if (HasValue(wsNum)) {
        // As AddListItem joins them, in one piece.
        if (actRef.isEmpty())
            actRef = QStringLiteral("WSNum") + wsNum.toString();
        else
            actRef = actRef % u'|' % QStringLiteral("WSNum") % wsNum.toString();
    }
    const QString xml = poXml.Xml(false);
    QList<Variant> texts{Variant(xml)};
    if (IsMaskNeeded(q.moPropertyCol, 10)) {
        const QString masked = GetMaskedXml(poXml);
        if (masked != xml)
            texts << Variant(masked);
    }
    q.moSendQ->SetQueue(Variant::array(texts), Variant(actRef), true, 1, vTimeOut, nullptr,
                        qint16((piPriority | 1) - 1));
    // A routed link record holds no place in the journal it came from: one
    // left here at a drop is cleared with the transport and is not to go
    // again after a fresher one.
    if (piPriority == q.PrioRouted && !JournalHandOver::IsLinkRecord(name))
        m_journalCopies.Queued(xml, q.ObjName());
}

void ControllerSendRoad::refreshMonitorMasking(bool withLinkDescription)
{
    if (!q.moMon)
        return;
    // Card data in the link's schemas is masked whatever the driver.
    std::optional<qint32> cardData;
    if (XmlDocClass *desc = q.moParse ? q.moParse->XmlLinkDescription() : nullptr; desc && desc->SchemaItemNum() > 0)
        cardData = GetCardDataMask(*desc);
    const qint32 mode = GetMonMaskMode(ReadConf(q.msParsePath, QStringLiteral("FktLogo")), cardData, MonMaskSettings());
    if (!withLinkDescription && mode == 0)
        return;
    q.moMon->SetMonMasking(mode);
    if (q.moMon->MonMasking() != 0)
        q.display(MonMessLvl3, QStringLiteral("Monitor security: \"") + GetMonMaskText(q.moMon->MonMasking())
                                   + QStringLiteral("\""));
}

bool ControllerSendRoad::prepareLinkDescription()
{
    if (q.LinkState() >= LinkAliveReq && q.m_link.DescriptionSent())
        return false;
    XmlDocClass *in = q.moParse->XmlIn();
    XmlDocClass *out = q.moParse->XmlOut();
    XmlDocClass *desc = q.moParse->XmlLinkDescription();
    // The schemas of the PMS link; a PMS object's own are those of its
    // driver's link description.
    std::shared_ptr<XmlSchemaCache> cache = q.m_host->LinkSchemaCache(q);
    if (!cache && desc)
        cache = desc->SchemaCache();
    if (cache)
        m_doc->SetSchemaCache(cache);
    // The texts are taken before the driver's caches are cleared: the
    // cache handed in may be one of them.
    QStringList schemas;
    for (qint32 i = 0; i < m_doc->SchemaItemNum(); ++i)
        schemas << m_doc->GetSchemaItemXml(i);
    if (in && out && desc) {
        in->ClearSchemaCache(QString());
        out->ClearSchemaCache(QString());
        desc->LoadXml(m_doc->Xml(false));
        desc->SetSchemaCache(m_doc->SchemaCache());
        for (const QString &schema : schemas) {
            q.moXml->LoadXml(schema);
            q.moXml->SelectRootElement();
            const QString schemaName = q.moXml->GetAttrNameVal(QStringLiteral("name")).toString();
            QString err;
            if (schemaName.endsWith(QStringLiteral("_I")))
                out->AddSchemaCache(schema, &err);
            else if (schemaName.endsWith(QStringLiteral("_O")))
                in->AddSchemaCache(schema, &err);
            else
                throw RaisedError(
                    Parse_Schema, QString(),
                    QStringLiteral("\"%1\" (without \"_I\" or \"_O\" suffix) should be impossible!").arg(schemaName));
        }
    }
    if (q.LinkState() < LinkCommOn) {
        q.m_link.SetDescriptionSent(false);
        return false;
    }
    m_doc->LoadXml(q.GetLinkDescriptionXml());
    q.m_link.SetDescriptionSent(true);
    return true;
}

bool ControllerSendRoad::prepareSchema()
{
    const QString schemaName = m_doc->GetAttrNameVal(QStringLiteral("name")).toString();
    XmlDocClass *target = nullptr;
    if (schemaName.endsWith(QStringLiteral("_I")))
        target = q.moParse->XmlOut();
    else if (schemaName.endsWith(QStringLiteral("_O")))
        target = q.moParse->XmlIn();
    else
        throw RaisedError(Parse_Schema, QString(),
                          QStringLiteral("\"...Schema\" (without \"_I\" or \"_O\" suffix) should be impossible!"));
    const QString xml = m_doc->Xml(false);
    QString err;
    if (target)
        target->AddSchemaCache(xml, &err);
    if (XmlDocClass *desc = q.moParse->XmlLinkDescription())
        desc->AddSchemaCache(xml, &err);
    return true;
}

void ControllerSendRoad::prepareLinkAlive(qint32 piPriority, const QString &psXmlRec)
{
    // A driver that takes the PMS's time-outs gets them before LinkAlive.
    if (q.isDevice() && q.m_pmsConf.BeforeLinkAlive()) {
        CreateLinkXml(*m_doc, QStringLiteral("LinkPmsConf"));
        Send(m_doc->Xml(false), piPriority);
        m_doc->LoadXml(psXmlRec);
        m_doc->SelectRootElement();
    }
    refreshMonitorMasking(true);
    m_doc->SelectRootElement();
}

// ---- Send queue ----

void ControllerSendRoad::ShowSendCount()
{
    Variant obj, ref;
    qint32 state = 3;
    q.display(MonRefNum, QString::number(q.moSendQ->GetQueue(obj, ref, state, 3)));
}

void ControllerSendRoad::IsActive()
{
    // While a record of the driver is in the framing's send (its handshake,
    // or a transport waiting for its peer, lets events run), nothing goes
    // down, on every framing: each takes one record at a time. Handed down
    // now, a framing that queues it answers for it before it went (and the
    // record would leave the journal), one that refuses it fails it, a
    // request at once. The record waits for the queue's first tick after
    // that send; so does a link record or own reply, whose Send then
    // returns with it queued, and a request's send time-out runs on.
    if (m_busy || !q.moSendQ || q.miFramingSends > 0)
        return;
    m_busy = true;
    QPointer<QOR5Form> alive(&q);
    Variant obj, actRef;
    Variant t;
    bool taken = false;
    try {
        qint32 state = 1;
        if (q.moSendQ->GetQueue(obj, actRef, state, 2, &t) > 0) {
            taken = true;
            const qint32 result = handToDriver(obj, isNonZeroNumber(t));
            if (!alive)
                return;
            if (isNonZeroNumber(t)) {
                if (!requestSent(actRef, result, alive))
                    return;
            } else {
                Variant o, r = actRef;
                qint32 s = 2;
                q.moSendQ->GetQueue(o, r, s, 0);
            }
        }
    } catch (const RaisedError &e) {
        // A driver that raises while sending must not block the queue: the
        // entry goes back the way a failed send goes.
        if (!alive)
            return;
        q.setError(e, kClass + QStringLiteral("/moSendQ_IsActive/"));
        if (taken)
            sendFailed(actRef, t);
    }
    if (!alive)
        return;
    ShowSendCount();
    m_busy = false;
}

// The entries of the record that wait in the queue (state 1), those put
// back after their send included.
int ControllerSendRoad::waitingEntries(const QString &record) const
{
    int n = 0;
    for (int i = 0; q.moSendQ && i < q.moSendQ->count(); ++i) {
        const QueueEntry &e = q.moSendQ->at(i);
        n += e.State == 1 && entryTexts(e.QueueObj).value(0) == record;
    }
    return n;
}

void ControllerSendRoad::SettleLostJournalCopies()
{
    m_journalCopies.SettleUnqueued([this](const QString &record) { return waitingEntries(record); });
}

// The entry's record goes to the driver; the driver's result word. A
// request is answered by this road whether or not it got through (its reply,
// or a failure status when the send failed or its time ran out), so the
// journal of the object it came from may let it go; any other record does
// so only once the driver took it, and otherwise stays there to go again.
qint32 ControllerSendRoad::handToDriver(const Variant &entry, bool request)
{
    // The record, and its masked form for the monitor when it has one.
    const QList<Variant> *parts = entry.isArray() ? &entry.elements() : nullptr;
    const QString record = parts ? parts->value(0).toString() : entry.toString();
    const JournalHandOver::Token copy = m_journalCopies.Take(record);
    // An older record of the same journal did not get through here and
    // goes again first: this one waits in the journal behind it.
    if (!request && JournalHandOver::BehindOneNotThrough(copy)) {
        q.display(MonMessLvl3, QStringLiteral("Record kept in the receive journal of %1 behind an earlier one that "
                                              "goes again first")
                                   .arg(copy.owner->ObjName()));
        JournalHandOver::Settle(copy, false);
        return 0;
    }
    q.display(MonXmlSend, Variant(parts && parts->size() > 1 ? parts->last().toString() : record));
    JournalHandOver::Handing(copy);
    qint32 result = 0;
    {
        // The transport learns whether this record goes again should its
        // send fail: only then may it fail a later send to keep it behind.
        const QPointer<CommMainClass> comm = q.moComm;
        const bool before = comm && comm->SendsGoAgain();
        if (comm)
            comm->SetSendsGoAgain(!request && copy.owner);
        const auto told = qScopeGuard([comm, before] {
            if (comm)
                comm->SetSendsGoAgain(before);
        });
        try {
            if (q.moParse)
                q.moParse->Send(record, result);
        } catch (const RaisedError &) {
            JournalHandOver::Settle(copy, request);
            throw;
        }
    }
    // A send whose bytes the transport still holds is settled once they are
    // written; a connection that goes first fails it, and the record stays
    // to go again at the next link.
    if (!request && copy.owner && JournalHandOver::Delivered(result) && q.moComm && q.moComm->SendUnconfirmed()) {
        q.moComm->AwaitSendOutcome(
            [copy](qint32 outcome) { JournalHandOver::Settle(copy, JournalHandOver::Delivered(outcome)); });
        return result;
    }
    JournalHandOver::Settle(copy, request || JournalHandOver::Delivered(result));
    return result;
}

// A request with a time-out was sent: it waits for its reply, or expires at
// once when the framing refused it. A single-threaded link waits here for
// the reply. False when the send road is to stop at once (its object or
// queue went).
bool ControllerSendRoad::requestSent(const Variant &actRef, qint32 result, const QPointer<QOR5Form> &alive)
{
    Variant o, r = actRef, remaining = Variant(0.0);
    double start = 0;
    qint32 s = 2;
    const qint16 found = q.moSendQ->GetQueue(o, r, s, 4, &remaining, &start);
    const double left = remaining.numericForm().value_or(0);
    if (found > 0 && left > 0 && IsFlagSet(result, 12) && q.miReInitOnExpEnq == 0) {
        Variant o2, r2 = actRef;
        qint32 s2 = 4;
        q.moSendQ->GetQueue(o2, r2, s2, 1);
        ReqTimeOut(o, start, actRef, 1);
    } else if (q.mbSingleThread && left > 0) {
        return waitForReply(actRef, alive);
    }
    return true;
}

// Waits until the reply took the request out, sending urgent records
// meanwhile; a link that falls ends the wait with an error.
bool ControllerSendRoad::waitForReply(const Variant &actRef, const QPointer<QOR5Form> &alive)
{
    Variant waited = actRef;
    for (;;) {
        if (!alive || !q.moSendQ)
            return false;
        Variant wo, wr = waited;
        qint32 ws = 4;
        if (q.moSendQ->GetQueue(wo, wr, ws, 4) <= 0)
            return true;
        if (!sendUrgentWhileWaiting(waited, alive))
            return false;
        if (q.LinkState() < LinkCommOn) {
            Variant ro, rr = waited;
            qint32 rs = 4;
            if (q.moSendQ->GetQueue(ro, rr, rs, 0) > 0)
                q.setError(Parse_LinkState, QStringLiteral("Qor5Form/moSendQ_IsActive"),
                           QStringLiteral("ChangeLinkState while waiting for Reply from Vendor: \"%1\"")
                               .arg(waited.toString()),
                           QStringLiteral("Request cleared from moSendQ"));
        }
        EventLoop::current().pump(10);
    }
}

// An urgent record first in the queue goes out during the wait; when it
// is a request itself, the wait follows it. False when the object went.
bool ControllerSendRoad::sendUrgentWhileWaiting(Variant &waited, const QPointer<QOR5Form> &alive)
{
    Variant no, nr;
    qint32 ns = 1;
    qint16 prio = 0;
    if (q.moSendQ->GetQueue(no, nr, ns, 1, nullptr, nullptr, false, &prio) <= 0 || prio != q.PrioUrgent)
        return true;
    Variant uo, ur, t2;
    qint32 us = 1;
    q.moSendQ->GetQueue(uo, ur, us, 2, &t2);
    handToDriver(uo, t2.numericForm().value_or(0) > 0);
    if (!alive)
        return false;
    Variant mo, mr = ur;
    qint32 ms = 2;
    if (t2.numericForm().value_or(0) > 0) {
        q.moSendQ->GetQueue(mo, mr, ms, 4);
        waited = ur;
    } else {
        q.moSendQ->GetQueue(mo, mr, ms, 0);
    }
    return true;
}

// The entry of a send that raised: a request expires, a record goes.
void ControllerSendRoad::sendFailed(const Variant &actRef, const Variant &timeOut)
{
    Variant o, r = actRef;
    qint32 s = 2;
    if (isNonZeroNumber(timeOut)) {
        double start = 0;
        if (q.moSendQ->GetQueue(o, r, s, 1, nullptr, &start) > 0) {
            m_busy = false;
            ReqTimeOut(o, start, actRef, 1);
        }
    } else {
        q.moSendQ->GetQueue(o, r, s, 0);
    }
}

void ControllerSendRoad::SendOwnAnswer(const QString &xml)
{
    SendOwnAnswer(xml, q.isDevice() ? q.keepReceived(xml, true) : 0);
}

void ControllerSendRoad::SendOwnAnswer(const QString &xml, qint64 id)
{
    JournalHandOver::Scope handOver(q, id);
    Send(xml, q.PrioRouted);
    if (id <= 0 || handOver.copies() > 0)
        return;
    // Not queued: kept for the next link when the link was down, else
    // there is nothing to send.
    if (handOver.refused() > 0)
        q.m_recJournal.Park(id);
    else
        q.m_recJournal.Drop(id);
}

bool ControllerSendRoad::AnswerSchemaKnown(const QString &answerName, const QString &direction) const
{
    XmlDocClass *desc = q.moParse ? q.moParse->XmlLinkDescription() : nullptr;
    return desc && !answerName.isEmpty() && desc->GetSchemaNum(answerName % QStringLiteral("Schema") % direction) >= 0;
}

void ControllerSendRoad::feedLocalAnswer(const ActionRecord &request, const QString &answerName, qint32 status,
                                         const QString &clearText, bool clearCpUsage)
{
    ActionRecord answer = request;
    SetRecAttr(answer, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_In_Action_") + answerName));
    SetRecAttr(answer, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(status)));
    SetRecAttr(answer, QStringLiteral("ClearText"), Variant(clearText));
    if (answerName == QStringLiteral("CcUsage") || (clearCpUsage && answerName == QStringLiteral("CpUsage")))
        SetRecAttr(answer, QStringLiteral("CardUsage"), Variant(0));
    XmlDocClass *in = q.moParse->XmlIn();
    ActionTypeToXml(answer, *in, CharSetArg());
    q.moParseEvt_OnReceived(in);
}

void ControllerSendRoad::ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef,
                                    qint32 piState)
{
    Q_UNUSED(ptStartTime);
    const QString source = kClass + QStringLiteral("/ReqTimeOut");
    QPointer<QOR5Form> alive(&q);
    auto report
        = [&](const QString &descr, const QString &action) { q.setError(Parse_ReqTimeOut, source, descr, action); };
    // A record still waiting leaves the queue here without reaching the
    // driver: the object it came from keeps it in its journal and sends it
    // again at the next link, before anything newer. A request is answered
    // here with a failure status instead, which settles it as a send does.
    JournalHandOver::Token waitingCopy;
    bool copyTaken = false;
    bool answeredHere = false;
    auto leavesWaiting = [&] {
        if (piState != 1 || copyTaken)
            return;
        copyTaken = true;
        const QString record = entryTexts(poQueueObj).value(0);
        waitingCopy = m_journalCopies.TakeUnsent(record, waitingEntries(record));
    };
    auto settleWaitingCopy = qScopeGuard([&] { JournalHandOver::Settle(waitingCopy, answeredHere); });
    try {
        XmlDocClass *out = q.moParse ? q.moParse->XmlOut() : nullptr;
        if (!out)
            return;
        out->LoadXml(entryTexts(poQueueObj).value(0));
        std::optional<ActionRecord> request = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
        XmlToActionType(*out, *request, CharSetArg());
        const QString requestName = requestNameOf(psActRef);
        QString answerName, dummy;
        const Variant requestType = GetRecAttr(*request, QStringLiteral("RequestType"));
        const qint32 kind = GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + requestName), answerName,
                                             dummy, requestType);
        if (kind != 3)
            answerName.clear();
        const QString ref = psActRef.toString();

        switch (piState) {
        case 1: {
            const QString unsuccessful
                = !answerName.isEmpty() && AnswerSchemaKnown(answerName)
                      ? kCrLf + QStringLiteral("Unsuccessful Reply \"%1\" will be generated by Qor5!").arg(answerName)
                      : QString();
            report(QStringLiteral("Send timeout expired for ") + ref,
                   QStringLiteral("\"%1\" can not be processed by QOR5!").arg(requestName) + unsuccessful);
            Variant o, r = psActRef;
            qint32 s = piState;
            leavesWaiting();
            if (!answerName.isEmpty()) {
                q.moSendQ->GetQueue(o, r, s, 4);
                answeredHere = true;
                feedLocalAnswer(*request, answerName, AnswerBusy, GetAnswerStatusText(AnswerBusy, 0), true);
            } else {
                q.moSendQ->GetQueue(o, r, s, 0);
            }
            break;
        }
        case 2:
            report(QStringLiteral("Reqeust timeout (while sending) expired for ") + ref,
                   !answerName.isEmpty() && AnswerSchemaKnown(answerName)
                       ? QStringLiteral("Qor5 can't create unsuccessful Reply \"%1\" (must wait until send is done)!")
                             .arg(answerName)
                       : QString());
            break;
        case 4: {
            report(QStringLiteral("Request timeout expired for ") + ref,
                   QStringLiteral("Unsuccessful Reply \"%1\" will be generated by Qor5!").arg(answerName));
            feedLocalAnswer(*request, answerName, AnswerNoResponse, QStringLiteral("No response from vendor"), false);
            if (!alive)
                return;
            if (out->GetSchemaNum(QStringLiteral("CancelRequestSchema_O")) >= 0
                && answerName != QStringLiteral("CancelReply") && q.m_link.LastRequest() == LinkAlive) {
                std::optional<ActionRecord> cancel
                    = ActionRecord::create(QStringLiteral("Qor_Out_Action_CancelRequest"));
                ActionValue target(*cancel);
                CopyActionRec(ActionValue(*request), target);
                ActionRecord &c = target.record();
                SetRecAttr(c, QStringLiteral("ActionNameReq"), Variant(requestName));
                if (c.hasMember(QStringLiteral("RequestType")))
                    SetRecAttr(c, QStringLiteral("RequestType"), Variant(1));
                // The cancel names its PMS link; a request that carried no
                // path id came over the only one.
                if (!HasNumber(GetRecAttr(c, QStringLiteral("PathId")), false))
                    SetRecAttr(c, QStringLiteral("PathId"), Variant(1));
                ActionTypeToXml(c, *out, CharSetArg());
                Send(out->Xml(false), q.PrioUrgent);
            }
            break;
        }
        default:
            break;
        }
    } catch (const RaisedError &e) {
        if (!alive)
            return;
        q.setError(e.number(), source, e.description(),
                   QStringLiteral("Action will be cleared from SendQueue(moSendQ)"));
        Variant o, r = psActRef;
        qint32 s = piState;
        leavesWaiting();
        answeredHere = false;
        q.moSendQ->GetQueue(o, r, s, 0);
    }
    if (alive && q.moSendQ)
        ShowSendCount();
}

} // namespace qor
