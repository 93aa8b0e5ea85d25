// The link controller's send road: Send prepares an action document, treats
// the link records and the PMS configuration, gates it by the link state,
// gives a request its time-out and queues it; the send queue's handlers hand
// the records to the driver in priority order, wait on single-threaded
// links, and answer requests that time out with a local unsuccessful reply.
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
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>
#include <cmath>

namespace qor {

namespace {

const QString kClass = QStringLiteral("QOR5Form");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 AnswerBusy = 3;       // "BY"
constexpr qint32 AnswerNoResponse = 14; // "NR"

// The XML texts of a send-queue entry: the record, then its masked form.
QStringList entryTexts(const Variant &obj)
{
    // Holds the record first and its masked form last, and both are the same text if only one was
    // queued. The send handler calls first() and last() on the result, so an entry must carry at
    // least one text.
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
        : RaisedError(number, QString(), descr), action(actionText)
    {
    }
    QString action;
};

// Tells a request's time-out from the empty Variant that requestTimeOut returns for a record
// without one. The send handler decides with it whether a sent entry is kept for its answer or
// removed.
bool isNonZeroNumber(const Variant &v)
{
    return HasNumber(v, false);
}

// Undoes the reference that QueueRecord builds: "PostRequest|WSNum2" gives "PostRequest", and a
// reference without "|" comes back whole.
QString requestNameOf(const Variant &actRef)
{
    return actRef.toString().section(u'|', 0, 0);
}

// ActionNameReq may hold the short or the full type name: "PostRequest" becomes
// "Qor_Out_Action_PostRequest", while a name that already starts with "Qor_" passes unchanged.
QString outTypeName(const QString &name)
{
    return name.startsWith(QStringLiteral("Qor_")) ? name : QStringLiteral("Qor_Out_Action_") + name;
}

} // namespace

// Errors raised as RaisedError end here and are reported through setError, so the caller gets no
// result to test. The controller also calls this method itself, from prepareLinkAlive and
// moSendQ_ReqTimeOut, and a failure of such an inner send therefore does not stop the outer work.
void QOR5Form::Send(const QString &psXmlRec, qint32 piPriority)
{
    try {
        sendRecord(psXmlRec, piPriority);
    } catch (const RefusedRecord &e) {
        // This handler has to stand before the one for the base type, which would otherwise take
        // the error and lose its action text.
        setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), e.action);
    } catch (const RaisedError &e) {
        setError(e.number(), kClass + QStringLiteral("/Send"), e.description(), QString());
    }
}

// Works on the shared document moSendXml, which the prepare steps may rewrite or replace before it
// is queued. Each plain return on the way drops the record without an error, while a raised error
// is reported by Send. The link-state gate comes after the prepare steps, so schemas and
// configuration are taken in even when the link is down.
void QOR5Form::sendRecord(const QString &psXmlRec, qint32 piPriority)
{
    // The document.
    if (!moSendXml) {
        // The document is created at the first send and then reused, so these two settings are
        // read once. Packing of empty attributes is on for every value but "N".
        moSendXml = std::make_unique<XmlDocClass>();
        moSendXml->Init(ReadConf(msParsePath, QStringLiteral("XmlDecl")),
                        ReadConf(msParsePath, QStringLiteral("XmlPackEmptyAttr")) != QStringLiteral("N"));
    }
    XmlDocClass *out = moParse ? moParse->XmlOut() : nullptr;
    // Set again for each record, because prepareLinkDescription can leave the cache of another
    // link in the document.
    if (out)
        moSendXml->SetSchemaCache(out->SchemaCache());
    moSendXml->LoadXml(psXmlRec);
    moSendXml->SelectRootElement();
    // The name is taken before the records are treated, so the later tests and the error text
    // refer to the record that was handed in, even if the document has been replaced since.
    const QString name = moSendXml->GetElementName();

    // The records the controller treats itself.
    if (name == QStringLiteral("LinkStart")) {
        refreshMonitorMasking(false);
    } else if (name == QStringLiteral("LinkDescription")) {
        if (!prepareLinkDescription())
            return;
    } else if (name == QStringLiteral("LinkPmsConf")) {
        if (!m_pmsConf.PrepareForDriver(*moSendXml, LinkState() >= LinkStart, isDevice()))
            return;
    } else if (name == QStringLiteral("LinkAlive")) {
        // Can run a complete inner Send on the same document, and loads the text of this record
        // again afterwards.
        prepareLinkAlive(piPriority, psXmlRec);
    } else if (name == QStringLiteral("Schema")) {
        if (!prepareSchema())
            return;
    }

    // The link-state gate.
    if (LinkState() < LinkCommOn)
        throw RefusedRecord(Comm_State,
                            QStringLiteral("Insufficient LinkState=\"%1\" for \"%2\"")
                                .arg(LinkStateToStr(Variant(qint32(LinkState()))), name),
                            QStringLiteral("Record not sent:") + kCrLf + GetMaskedXml(*moSendXml));

    // The request time-out of a device request.
    Variant timeOut;
    if (isDevice()) {
        bool send = true;
        // Routing can decide that this record is not to go out on the link; it then leaves before
        // a time-out is worked out or an entry is queued.
        CheckMultiPmsRecord(*moSendXml, send);
        if (!send)
            return;
        timeOut = requestTimeOut();
    } else if (isPms())
        RemovePathIdPrefix(*moSendXml);

    // Queued.
    QueueRecord(*moSendXml, piPriority, timeOut);

    // A posting answer completes the posting kept for the check.
    if (piPriority != PrioUrgent && m_dblPost.Mode() > 0 && name == QStringLiteral("PostAnswer"))
        m_dblPost.AnswerSent(*moSendXml, [&](XmlDocClass &answer) { QueueRecord(answer, piPriority, timeOut); });

    // The queue count.
    Variant obj, ref;
    // Only the returned count is used here; obj and ref are there because the call needs them.
    qint32 state = 3;
    const qint32 n = moSendQ->GetQueue(obj, ref, state, 3);
    display(MonRefNum, QString::number(n));
    if (n > refNumLimit())
        reportSendCountOverflow(n);

    // Link records and own replies reach the driver before Send returns.
    if (piPriority == PrioLink)
        moSendQ_IsActive();
}

// Only reports. The record that went over the limit has already been queued and stays there.
void QOR5Form::reportSendCountOverflow(qint32 count)
{
    setError(Parse_Global, kClass + QStringLiteral("/Send"), QStringLiteral("RefNum overflow, RefNum=\"%1\"").arg(count),
             QString());
}

// The result decides the entry's life in the queue: with a number of seconds it is kept after
// sending until its answer or its time-out, with an empty Variant it is removed as soon as the
// driver has taken it. It reads moSendXml, so it must run before another record is loaded there.
Variant QOR5Form::requestTimeOut()
{
    const QString name = moSendXml->GetElementName();
    const Variant requestType = moSendXml->GetAttrNameVal(QStringLiteral("RequestType"));
    QString answer, request;
    // Kind 3 is the one treated as a request with an answer, here and in moSendQ_ReqTimeOut.
    if (GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + name), answer, request, requestType) != 3)
        return Variant();
    // If the link description declares no schema for the answer, the request goes out without a
    // time-out, as there is no declared reply to wait for.
    if (!answerSchemaKnown(answer))
        return Variant();
    // A cancel waits as long as the request it cancels would have waited for its own answer. If
    // that request can't be found, the time-out of "CancelReply" itself applies.
    if (answer == QStringLiteral("CancelReply")) {
        QString cancelled;
        const Variant req = moSendXml->GetAttrNameVal(QStringLiteral("ActionNameReq"));
        if (HasValue(req)) {
            cancelled = outTypeName(req.toString());
        } else {
            // Without ActionNameReq the queue has to name the cancelled request, and a request
            // that is waiting for its answer (state 4) is tried first.
            for (qint32 st : {4, 0}) {
                Variant obj, ref;
                qint32 s = st;
                if (moSendQ->GetQueue(obj, ref, s, st) > 0) {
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
    const qint32 seconds = m_pmsConf.RequestTimeOutFor(answer);
    return seconds > 0 ? Variant(seconds) : Variant();
}

// Builds the queue entry from the record's text, its masked text where that differs, and a
// reference by which the later steps find the entry again. A "PostRequest" with WSNum="2" is
// queued as "PostRequest|WSNum2", so equal requests of different workstation numbers stay apart.
void QOR5Form::QueueRecord(XmlDocClass &poXml, qint32 piPriority, const Variant &vTimeOut)
{
    // The name and WSNum are read from the selected element, and earlier steps may have moved the
    // selection.
    poXml.SelectRootElement();
    QString actRef = poXml.GetElementName();
    const Variant wsNum = poXml.GetAttrNameVal(QStringLiteral("WSNum"));
    if (HasValue(wsNum))
        actRef = AddListItem(actRef, QStringLiteral("WSNum") + wsNum.toString(), QStringLiteral("|"));
    const QString xml = poXml.Xml(false);
    QList<Variant> texts{Variant(xml)};
    // The masked form is made once, at queueing, and kept beside the record, so that the monitor
    // can show it when the entry is sent. If masking changes nothing, the one text serves both
    // uses.
    if (IsMaskNeeded(moPropertyCol, 10)) {
        const QString masked = GetMaskedXml(poXml);
        if (masked != xml)
            texts << Variant(masked);
    }
    // The entry starts in state 1, queued. The expression clears the lowest bit of the priority: 5
    // gives (5|1)-1 = 4, and 4 gives (4|1)-1 = 4 as well, so such a pair shares one level.
    moSendQ->SetQueue(Variant::array(texts), Variant(actRef), true, 1, vTimeOut, nullptr,
                      qint16((piPriority | 1) - 1));
}

// Runs twice while a link comes up, for LinkStart with false and for LinkAlive with true. The flag
// decides what a mode of 0 means.
void QOR5Form::refreshMonitorMasking(bool withLinkDescription)
{
    if (!moMon)
        return;
    // Card data in the link's schemas is masked whatever the driver.
    std::optional<qint32> cardData;
    // Without a link description that holds schemas the value stays unset, which is not the same
    // as a mask of 0; the mode then rests on the driver name and the settings.
    if (XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr; desc && desc->SchemaItemNum() > 0)
        cardData = GetCardDataMask(*desc);
    const qint32 mode = GetMonMaskMode(ReadConf(msParsePath, QStringLiteral("FktLogo")), cardData, MonMaskSettings());
    // At LinkStart a mode of 0 leaves the monitor's masking as it was. At LinkAlive the 0 is
    // applied too, which can switch masking off.
    if (!withLinkDescription && mode == 0)
        return;
    moMon->SetMonMasking(mode);
    if (moMon->MonMasking() != 0)
        display(MonMessLvl3, QStringLiteral("Monitor security: \"") + GetMonMaskText(moMon->MonMasking()) + QStringLiteral("\""));
}

// Takes the schemas of a link description into the parser's documents and says whether a
// description is to be sent. True means moSendXml now holds the text for the driver; false means
// there is nothing to queue, because it was sent already or the link is not up yet.
bool QOR5Form::prepareLinkDescription()
{
    // A repeated description on a link this far up is dropped before any cache is touched, so the
    // schemas in use stay as they are.
    if (LinkState() >= LinkAliveReq && m_link.DescriptionSent())
        return false;
    XmlDocClass *in = moParse->XmlIn();
    XmlDocClass *out = moParse->XmlOut();
    XmlDocClass *desc = moParse->XmlLinkDescription();
    // The schemas of the PMS link; a PMS object's own are those of its
    // driver's link description.
    std::shared_ptr<XmlSchemaCache> cache = m_host->LinkSchemaCache(*this);
    if (!cache && desc)
        cache = desc->SchemaCache();
    if (cache)
        moSendXml->SetSchemaCache(cache);
    // The texts are taken before the driver's caches are cleared: the
    // cache handed in may be one of them.
    QStringList schemas;
    for (qint32 i = 0; i < moSendXml->SchemaItemNum(); ++i)
        schemas << moSendXml->GetSchemaItemXml(i);
    if (in && out && desc) {
        in->ClearSchemaCache(QString());
        out->ClearSchemaCache(QString());
        desc->LoadXml(moSendXml->Xml(false));
        desc->SetSchemaCache(moSendXml->SchemaCache());
        for (const QString &schema : schemas) {
            // moXml serves as the scratch document, so that moSendXml keeps the description while
            // each schema's name is read.
            moXml->LoadXml(schema);
            moXml->SelectRootElement();
            // The suffix picks the opposite document: "_I" schemas go to XmlOut and "_O" schemas
            // to XmlIn. prepareSchema sorts the same way, and the two must agree.
            const QString schemaName = moXml->GetAttrNameVal(QStringLiteral("name")).toString();
            QString err;
            if (schemaName.endsWith(QStringLiteral("_I")))
                out->AddSchemaCache(schema, &err);
            else if (schemaName.endsWith(QStringLiteral("_O")))
                in->AddSchemaCache(schema, &err);
            else
                throw RaisedError(Parse_Schema, QString(),
                                  QStringLiteral("\"%1\" (without \"_I\" or \"_O\" suffix) should be impossible!")
                                      .arg(schemaName));
        }
    }
    if (LinkState() < LinkCommOn) {
        // The schemas are stored but nothing has gone out. With the flag cleared, the next
        // description passes the test at the top of this method and can be sent once the link is
        // up.
        m_link.SetDescriptionSent(false);
        return false;
    }
    // What goes out is the text made by GetLinkDescriptionXml, not the one handed to Send.
    moSendXml->LoadXml(GetLinkDescriptionXml());
    m_link.SetDescriptionSent(true);
    return true;
}

// Adds one schema to the caches a link description would fill. It returns true or raises, so the
// record itself goes on to the link-state gate and the queue.
bool QOR5Form::prepareSchema()
{
    const QString schemaName = moSendXml->GetAttrNameVal(QStringLiteral("name")).toString();
    XmlDocClass *target = nullptr;
    if (schemaName.endsWith(QStringLiteral("_I")))
        target = moParse->XmlOut();
    else if (schemaName.endsWith(QStringLiteral("_O")))
        target = moParse->XmlIn();
    else
        throw RaisedError(Parse_Schema, QString(),
                          QStringLiteral("\"...Schema\" (without \"_I\" or \"_O\" suffix) should be impossible!"));
    const QString xml = moSendXml->Xml(false);
    QString err;
    if (target)
        target->AddSchemaCache(xml, &err);
    // The link description holds the schemas of both directions. answerSchemaKnown looks there, so
    // without this step a request answered by the new schema would be sent without a time-out.
    if (XmlDocClass *desc = moParse->XmlLinkDescription())
        desc->AddSchemaCache(xml, &err);
    return true;
}

void QOR5Form::prepareLinkAlive(qint32 piPriority, const QString &psXmlRec)
{
    // A driver that takes the PMS's time-outs gets them before LinkAlive.
    if (isDevice() && m_pmsConf.BeforeLinkAlive()) {
        // Send loads its text into the same moSendXml, which destroys the LinkAlive record held
        // there. That is why the record is loaded again from psXmlRec right after. An error in the
        // inner Send is reported there, and LinkAlive still goes out.
        CreateLinkXml(*moSendXml, QStringLiteral("LinkPmsConf"));
        Send(moSendXml->Xml(false), piPriority);
        moSendXml->LoadXml(psXmlRec);
        moSendXml->SelectRootElement();
    }
    refreshMonitorMasking(true);
    moSendXml->SelectRootElement();
}

// ---- Send queue ----

void QOR5Form::showSendCount()
{
    Variant obj, ref;
    qint32 state = 3;
    display(MonRefNum, QString::number(moSendQ->GetQueue(obj, ref, state, 3)));
}

// Sends one queued entry per call. Entries move from state 1 (queued) to 2 (with the driver), then
// to 4 (waiting for the answer) if they have a time-out, or out of the queue with 0. The busy flag
// turns away calls that arrive while the driver or the event loop is running inside this one.
void QOR5Form::moSendQ_IsActive()
{
    if (mbSendQBusy || !moSendQ)
        return;
    mbSendQBusy = true;
    // The driver's Send and the pumped events can run code that deletes this form. After each of
    // them the pointer is tested before a member is touched.
    QPointer<QOR5Form> alive(this);
    Variant obj, actRef;
    Variant t;
    // Tells the error handler whether an entry was moved to state 2 and has to be dealt with.
    bool taken = false;
    try {
        qint32 state = 1;
        if (moSendQ->GetQueue(obj, actRef, state, 2, &t) > 0) {
            taken = true;
            const QStringList texts = entryTexts(obj);
            // The monitor gets the last text, the driver the first. Swapping them would show card
            // data in the monitor and send masked data to the driver.
            display(MonXmlSend, texts.last());
            qint32 result = 0;
            if (moParse)
                moParse->Send(texts.first(), result);
            if (!alive)
                return;
            if (isNonZeroNumber(t)) {
                Variant o, r = actRef, remaining = Variant(0.0);
                double start = 0;
                qint32 s = 2;
                // Moves the entry from sending to waiting and reads what is left of its time-out.
                // If nothing is reported back, left stays 0 and neither branch below runs.
                const qint16 found = moSendQ->GetQueue(o, r, s, 4, &remaining, &start);
                const double left = remaining.numericForm().value_or(0);
                if (found > 0 && left > 0 && IsFlagSet(result, 12) && miReInitOnExpEnq == 0) {
                    Variant o2, r2 = actRef;
                    qint32 s2 = 4;
                    // The handler called next looks for the entry in the state it is told, here 1,
                    // so the entry has to go back from 4 to 1 first.
                    moSendQ->GetQueue(o2, r2, s2, 1);
                    moSendQ_ReqTimeOut(o, start, actRef, 1);
                } else if (mbSingleThread && left > 0) {
                    // On a single-threaded link this call does not return until the awaited entry
                    // has left state 4, through an answer, a time-out or the loss of the link. No
                    // ordinary record goes out meanwhile.
                    Variant waited = actRef;
                    for (;;) {
                        if (!alive || !moSendQ)
                            return;
                        Variant wo, wr = waited;
                        qint32 ws = 4;
                        // Asking for state 4 with target 4 changes nothing and only tests whether
                        // the entry is still waiting.
                        if (moSendQ->GetQueue(wo, wr, ws, 4) <= 0)
                            break;
                        Variant no, nr;
                        qint32 ns = 1;
                        qint16 prio = 0;
                        // The first call only looks, from state 1 to state 1, to learn the
                        // priority of the next entry. An urgent one is then taken and sent in the
                        // middle of the wait, which is how a cancel from moSendQ_ReqTimeOut gets
                        // out while the busy flag is set.
                        if (moSendQ->GetQueue(no, nr, ns, 1, nullptr, nullptr, false, &prio) > 0 && prio == PrioUrgent) {
                            Variant uo, ur, t2;
                            qint32 us = 1;
                            moSendQ->GetQueue(uo, ur, us, 2, &t2);
                            const QStringList utexts = entryTexts(uo);
                            display(MonXmlSend, utexts.last());
                            qint32 uresult = 0;
                            if (moParse)
                                moParse->Send(utexts.first(), uresult);
                            if (!alive)
                                return;
                            Variant mo, mr = ur;
                            qint32 ms = 2;
                            if (t2.numericForm().value_or(0) > 0) {
                                moSendQ->GetQueue(mo, mr, ms, 4);
                                // From here on the loop waits for the answer to the urgent request
                                // instead of the first one.
                                waited = ur;
                            } else {
                                moSendQ->GetQueue(mo, mr, ms, 0);
                            }
                        }
                        // With the link down no answer can come. Clearing the entry makes the test
                        // at the top of the loop end the wait, and the error is reported only if
                        // the entry was still there.
                        if (LinkState() < LinkCommOn) {
                            Variant ro, rr = waited;
                            qint32 rs = 4;
                            if (moSendQ->GetQueue(ro, rr, rs, 0) > 0)
                                setError(Parse_LinkState, QStringLiteral("Qor5Form/moSendQ_IsActive"),
                                         QStringLiteral("ChangeLinkState while waiting for Reply from Vendor: \"%1\"")
                                             .arg(waited.toString()),
                                         QStringLiteral("Request cleared from moSendQ"));
                        }
                        // Answers and time-outs arrive as events. Without this call none of them
                        // would be handled, and the wait would not end.
                        EventLoop::current().pump(10);
                    }
                }
            } else {
                // A record without a time-out is finished once the driver has taken it.
                Variant o, r = actRef;
                qint32 s = 2;
                moSendQ->GetQueue(o, r, s, 0);
            }
        }
    } catch (const RaisedError &e) {
        // A driver that raises while sending must not block the queue: the
        // entry goes back the way a failed send goes.
        if (!alive)
            return;
        setError(e, kClass + QStringLiteral("/moSendQ_IsActive/"));
        if (taken) {
            Variant o, r = actRef;
            qint32 s = 2;
            // An entry with a time-out goes back to state 1 and is handled as a send that expired,
            // so its sender still gets a local answer. One without is just removed.
            if (isNonZeroNumber(t)) {
                double start = 0;
                if (moSendQ->GetQueue(o, r, s, 1, nullptr, &start) > 0) {
                    // Released before the call, because the local answer may lead to a new send,
                    // which would otherwise return at the busy test.
                    mbSendQBusy = false;
                    moSendQ_ReqTimeOut(o, start, actRef, 1);
                }
            } else {
                moSendQ->GetQueue(o, r, s, 0);
            }
        }
    }
    if (!alive)
        return;
    showSendCount();
    mbSendQBusy = false;
}

// The schema name is the answer's name plus "Schema_I", so "PostAnswer" is looked up as
// "PostAnswerSchema_I". Without a link description or an answer name the result is false.
bool QOR5Form::answerSchemaKnown(const QString &answerName) const
{
    XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr;
    return desc && !answerName.isEmpty() && desc->GetSchemaNum(answerName + QStringLiteral("Schema_I")) >= 0;
}

// Starts from a copy of the request, so that fields such as the workstation number return to the
// sender, then overwrites the name, status and text. The result goes through the same handler as
// an answer from the driver. The caller must have made sure that moParse exists, and should expect
// that the form may be gone afterwards.
void QOR5Form::feedLocalAnswer(const ActionRecord &request, const QString &answerName, qint32 status,
                               const QString &clearText, bool clearCpUsage)
{
    ActionRecord answer = request;
    SetRecAttr(answer, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_In_Action_") + answerName));
    SetRecAttr(answer, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(status)));
    SetRecAttr(answer, QStringLiteral("ClearText"), Variant(clearText));
    // Usage answers carry a usage of 0 here. For "CpUsage" this depends on the flag: an expired
    // send sets it, a missing response does not.
    if (answerName == QStringLiteral("CcUsage") || (clearCpUsage && answerName == QStringLiteral("CpUsage")))
        SetRecAttr(answer, QStringLiteral("CardUsage"), Variant(0));
    XmlDocClass *in = moParse->XmlIn();
    ActionTypeToXml(answer, *in, CharSetArg());
    moParseEvt_OnReceived(in);
}

// piState says how far the request came: 1 still queued, 2 with the driver, 4 sent but unanswered.
// The queue's time-outs come in here, and moSendQ_IsActive calls it with 1 for a send that failed.
void QOR5Form::moSendQ_ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef,
                                  qint32 piState)
{
    Q_UNUSED(ptStartTime);
    const QString source = kClass + QStringLiteral("/ReqTimeOut");
    QPointer<QOR5Form> alive(this);
    auto report = [&](const QString &descr, const QString &action) {
        setError(Parse_ReqTimeOut, source, descr, action);
    };
    try {
        XmlDocClass *out = moParse ? moParse->XmlOut() : nullptr;
        if (!out)
            return;
        // The first text is the unmasked one, so the request is rebuilt with its real values. The
        // parser's outgoing document is used for this and loses its content.
        out->LoadXml(entryTexts(poQueueObj).value(0));
        std::optional<ActionRecord> request = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
        XmlToActionType(*out, *request, CharSetArg());
        const QString requestName = requestNameOf(psActRef);
        QString answerName, dummy;
        const Variant requestType = GetRecAttr(*request, QStringLiteral("RequestType"));
        const qint32 kind = GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + requestName), answerName,
                                             dummy, requestType);
        // An empty answer name marks a record that nobody expects a reply to; state 1 then removes
        // it without a local answer.
        if (kind != 3)
            answerName.clear();
        const QString ref = psActRef.toString();

        switch (piState) {
        case 1: {
            const QString unsuccessful = !answerName.isEmpty() && answerSchemaKnown(answerName)
                ? kCrLf + QStringLiteral("Unsuccessful Reply \"%1\" will be generated by Qor5!").arg(answerName)
                : QString();
            report(QStringLiteral("Send timeout expired for ") + ref,
                   QStringLiteral("\"%1\" can not be processed by QOR5!").arg(requestName) + unsuccessful);
            Variant o, r = psActRef;
            qint32 s = piState;
            if (!answerName.isEmpty()) {
                // The entry is moved to the waiting state before the answer is fed in, the state a
                // request is in when a real answer arrives.
                moSendQ->GetQueue(o, r, s, 4);
                feedLocalAnswer(*request, answerName, AnswerBusy, GetAnswerStatusText(AnswerBusy, 0), true);
            } else {
                moSendQ->GetQueue(o, r, s, 0);
            }
            break;
        }
        // The driver still has the record, so no answer is made and the entry is left in the
        // queue.
        case 2:
            report(QStringLiteral("Reqeust timeout (while sending) expired for ") + ref,
                   !answerName.isEmpty() && answerSchemaKnown(answerName)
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
            // A cancel goes out only if its schema is present and the link is alive. A cancel that
            // timed out itself is excluded, as it would otherwise cause the next cancel.
            if (out->GetSchemaNum(QStringLiteral("CancelRequestSchema_O")) >= 0
                && answerName != QStringLiteral("CancelReply") && m_link.LastRequest() == LinkAlive) {
                std::optional<ActionRecord> cancel = ActionRecord::create(QStringLiteral("Qor_Out_Action_CancelRequest"));
                ActionValue target(*cancel);
                CopyActionRec(ActionValue(*request), target);
                ActionRecord &c = target.record();
                // The name goes in without its "|WSNum" part. requestTimeOut reads it again when
                // this cancel is sent, to find the time-out of the cancelled request.
                SetRecAttr(c, QStringLiteral("ActionNameReq"), Variant(requestName));
                if (c.hasMember(QStringLiteral("RequestType")))
                    SetRecAttr(c, QStringLiteral("RequestType"), Variant(1));
                // The cancel names its PMS link; a request that carried no
                // path id came over the only one.
                if (!HasNumber(GetRecAttr(c, QStringLiteral("PathId")), false))
                    SetRecAttr(c, QStringLiteral("PathId"), Variant(1));
                ActionTypeToXml(c, *out, CharSetArg());
                // The urgent priority lets the cancel pass the wait loop in moSendQ_IsActive.
                Send(out->Xml(false), PrioUrgent);
            }
            break;
        }
        default:
            break;
        }
    } catch (const RaisedError &e) {
        if (!alive)
            return;
        setError(e.number(), source, e.description(), QStringLiteral("Action will be cleared from SendQueue(moSendQ)"));
        Variant o, r = psActRef;
        qint32 s = piState;
        moSendQ->GetQueue(o, r, s, 0);
    }
    if (alive && moSendQ)
        showSendCount();
}

} // namespace qor
