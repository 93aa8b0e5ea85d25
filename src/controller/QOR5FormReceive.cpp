// The link controller's receive road: an action document parsed by the
// driver is matched with the request that waits for it, link records are
// answered here, device records wait while the PMS link comes up, and every
// other record goes to the main window for the objects of the other side.
#include "controller/QOR5Form.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

namespace qor {

namespace {

const QString kSource = QStringLiteral("QOR5Form/Received");
constexpr qint32 AnswerDenied = 6; // "DN"

// Bits of a LinkEnd's RequestType.
enum LinkEndBits : qint32 { LeShutDown = 1, LeRestart = 2, LeSoft = 4, LeHard = 8 };

// An error of the receive road that may carry its own action text; the
// road goes on after it when goOn is set.
struct ReceiveError : RaisedError
{
    // The source is left empty because handle in Received reports under kSource. A box of -1 is
    // also what handle passes on for a plain RaisedError, so -1 stands for an error that sets no
    // box of its own.
    ReceiveError(qint32 number, const QString &descr = QString(), const QString &actionText = QString(),
                 qint32 box = -1)
        : RaisedError(number, QString(), descr), action(actionText), msgBox(box)
    {
    }
    QString action;
    qint32 msgBox;
};

// Carries no text on purpose: handle in Received recognises Parse_LinkState and builds the
// description from the allowed state, the current state and the record's name.
[[noreturn]] void refuseLinkState()
{
    throw ReceiveError(Parse_LinkState);
}

// A value with no numeric form reads as 0, so flag tests on such a RequestType find no bit set.
qint32 wholeOrZero(const Variant &v)
{
    return qint32(v.numericForm().value_or(0));
}

} // namespace

// The order of the steps matters. An answer is matched before the transport check, so its request
// can leave the queue even when the record itself is then refused. Link records return early; the
// rest fall through to routeRecord. Errors raised by the steps end here and are reported through
// handle.
void QOR5Form::Received(XmlDocClass &poXmlRec)
{
    QString name;
    // Turns null if the form is destroyed while the calls below run. handle tests it first, since
    // reporting reads m_link and calls setError on this object.
    QPointer<QOR5Form> alive(this);
    auto handle = [&](const RaisedError &e, const QString &action, qint32 msgBox) {
        if (!alive)
            return;
        QString descr = e.description();
        QString act = action;
        // The states are read when the error is reported, not when it is thrown, so a caller that
        // wants the old state in the message has to call handle before it changes the state.
        if (e.number() == Parse_LinkState) {
            if (act.isEmpty())
                act = QStringLiteral("Processing impossible");
            descr = QStringLiteral("Insufficient state LinkAllow=\"%1\"/LinkState=\"%2\" for \"%3\"")
                        .arg(LinkStateToStr(Variant(m_link.Allow())), LinkStateToStr(Variant(m_link.State())), name);
        }
        setError(e.number(), kSource, descr, act, msgBox);
    };
    try {
        poXmlRec.SelectRootElement();
        name = poXmlRec.GetElementName();

        // A PMS record carries the path id of its PMS object.
        if (isPms()) {
            markPathId(poXmlRec);
            AddPathIdPrefix(poXmlRec);
            // markPathId selects PathId items in the document, so the root is selected again
            // before later steps read attributes by name.
            poXmlRec.SelectRootElement();
        }

        // A device's answer takes its request out of the send queue.
        if (isDevice()) {
            // A ReceiveError, such as an answer whose request is not found, is reported here and
            // the record is still processed. Another RaisedError passes this catch and ends the
            // record in the outer one.
            try {
                matchAnswer(poXmlRec, name);
            } catch (const ReceiveError &e) {
                handle(e, e.action, e.msgBox);
            }
            poXmlRec.SelectRootElement();
        }

        // Nothing is taken while the transport is down.
        if (LinkState() < LinkCommOn)
            refuseLinkState();

        // Link records.
        if (name == QStringLiteral("LinkEnd")) {
            receiveLinkEnd(poXmlRec);
            return;
        }
        if (name == QStringLiteral("LinkStart")) {
            receiveLinkStart();
            return;
        }
        if (name == QStringLiteral("LinkAlive")) {
            receiveLinkAlive();
            return;
        }
        if (name == QStringLiteral("LinkDescription")) {
            if (m_link.Allow() < LinkStart)
                refuseLinkState();
            // A description while alive is taken all the same; the link
            // goes back to AliveReq to be made alive again.
            const bool whileAlive = LinkState() == LinkAlive;
            if (whileAlive)
                handle(ReceiveError(Parse_LinkState), QStringLiteral("Problem will be fixed by QOR5"), -1);
            receiveLinkDescription(poXmlRec);
            // Changed after the new description is stored, so whatever follows from going back to
            // LinkAliveReq already finds it.
            if (whileAlive)
                ChangeLinkState(LinkAliveReq);
            return;
        }
        if (name == QStringLiteral("Schema")) {
            if (!receiveSchema(poXmlRec))
                return;
        } else if (name == QStringLiteral("LinkPmsConf")) {
            // After it is stored, this record is routed like the others. It needs LinkStart at
            // least, not LinkAlive, because it skips the check in the branch below.
            receivePmsConf(poXmlRec);
        } else {
            // Device records wait while the PMS link comes up.
            if (isDevice() && !holdDeviceRecord(poXmlRec, name))
                return;
            // Unlike a device's record, a PMS record is not kept for later: below LinkAlive it is
            // refused at once.
            if (isPms() && LinkState() < LinkAlive)
                refuseLinkState();
        }

        // Routing.
        routeRecord(poXmlRec, name);
    } catch (const ReceiveError &e) {
        // ReceiveError derives from RaisedError, so it has to be caught first; otherwise its
        // action text and message box would be lost.
        handle(e, e.action, e.msgBox);
    } catch (const RaisedError &e) {
        handle(e, QString(), -1);
    }
}

// Does nothing with a single PMS or a schema without PathId. Otherwise the id is the first filled
// PathId in the document, then the first item of PmsPathId, then the object number; each is taken
// only if it is a number. With PmsPathId "3|4" and no PathId in the record the result is "3". A
// first filled value that is no number leads to the fallback, even if a number follows later.
void QOR5Form::markPathId(XmlDocClass &poXmlRec)
{
    if (GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0) <= 1
        || !SchemaHasAttr(poXmlRec, poXmlRec.SchemaName(), QStringLiteral("PathId")))
        return;
    Variant pathId;
    if (poXmlRec.SelectItemList(QStringLiteral(".//@PathId"))) {
        for (qint32 i = 0; i < poXmlRec.GetItemCount(); ++i) {
            const Variant v = poXmlRec.GetItemNumVal(i);
            if (HasValue(v)) {
                pathId = v;
                break;
            }
        }
    }
    if (!HasNumber(pathId, false))
        pathId = Variant(GetListItem(GetColItem(moPropertyCol, QStringLiteral("PmsPathId")).toString(), 0,
                                     QStringLiteral("|")));
    if (!HasNumber(pathId, false))
        pathId = Variant(QString::number(ObjNum()));
    SetPathIdAttr(poXmlRec, QStringLiteral("PathId"), Variant(pathId.toString()), false, false, false);
}

void QOR5Form::matchAnswer(XmlDocClass &poXmlRec, const QString &name)
{
    const Variant requestType = poXmlRec.GetAttrNameVal(QStringLiteral("RequestType"));
    QString reply, sReq;
    if (GetActionReqType(Variant(QStringLiteral("Qor_In_Action_") + name), reply, sReq, requestType) != 6)
        return;
    // Requests whose names begin with "Key" share one reference in the queue lookup, so the exact
    // name is dropped.
    if (sReq.startsWith(QStringLiteral("Key")))
        sReq = QStringLiteral("Key*");
    // A payment record with flag 64, for example RequestType 68 (64 + 4), is not looked up in the
    // queue. Without this return a request that is not there would be reported as an error.
    if ((sReq.startsWith(QStringLiteral("Cc")) || sReq.startsWith(QStringLiteral("Cp"))) && HasNumber(requestType, false)
        && IsFlagSet(wholeOrZero(requestType), 64))
        return;
    const Variant wsNum = poXmlRec.GetAttrNameVal(QStringLiteral("WSNum"));
    if (HasValue(wsNum))
        sReq += QStringLiteral("|WSNum") + wsNum.toString();
    // Entries in state 4 are tried before those in state 2, and the first hit ends the search. The
    // arguments are built anew on each pass, so nothing the first lookup may write into them
    // reaches the second.
    for (qint32 oldState : {4, 2}) {
        Variant obj, ref(sReq);
        qint32 state = oldState;
        if (moSendQ->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) > 0) {
            m_send.ShowSendCount();
            return;
        }
    }
    throw ReceiveError(Parse_ItemNotFound, QStringLiteral("Request with ActRef=\"%1\" not found in moSendQ").arg(sReq));
}

void QOR5Form::receiveLinkEnd(XmlDocClass &poXmlRec)
{
    const qint32 requestType = wholeOrZero(poXmlRec.GetAttrNameVal(QStringLiteral("RequestType")));
    // With both bits set, as in RequestType 3, restart wins in the text and in the request to the
    // host. The PMS branch returns without touching the link state; a device's request falls
    // through to the normal end of the link.
    if (requestType & (LeRestart | LeShutDown)) {
        // Only the hotel's PMS may stop or restart the program, and never
        // forced: a stop waits for the records being sent. A device's
        // request is logged and its link ends as usual.
        const QString what = (requestType & LeRestart) ? QStringLiteral("restart") : QStringLiteral("shut down");
        if (isPms()) {
            display(MonMessLvl1, QStringLiteral("LinkEnd(RequestType=\"%1\") from %2: Qor5 will %3")
                           .arg(requestType)
                           .arg(msObjName, what));
            m_host->SetStartStopReq((requestType & LeRestart) ? 29 : 27);
            return;
        }
        setError(Parse_InvAttrValue, kSource,
                 QStringLiteral("LinkEnd(RequestType=\"%1\") from %2 asks to %3 Qor5").arg(requestType).arg(msObjName, what),
                 QStringLiteral("Only a PMS object may stop Qor5, request ignored"));
    }
    const qint32 L = LinkState();
    // In LinkEndReq the record answers an end asked for from this side, so no LinkEnd is sent
    // back. The later branches send one when the peer ends a running link by itself.
    if ((isPms() && L == LinkEndReq) || L == LinkEnd) {
        ChangeLinkState(LinkEnd);
    } else if (isPms() && L == LinkStartReq) {
        ChangeLinkState(LinkStart);
    } else if (isPms() && (L == LinkStart || L == LinkAliveReq)) {
        // The peer ends a sequence that is still starting: nothing to do.
    } else if (isPms()) {
        sendLinkRecord(QStringLiteral("LinkEnd"));
        ChangeLinkState(LinkEnd);
    } else if (L == LinkEndReq) {
        ChangeLinkState(LinkEnd);
    } else {
        sendLinkRecord(QStringLiteral("LinkEnd"));
        ChangeLinkState(LinkEnd);
    }
}

void QOR5Form::receiveLinkStart()
{
    if (m_link.Allow() < LinkStart)
        refuseLinkState();
    const qint32 L = LinkState();
    if (isPms()) {
        if (L == LinkAlive)
            sendLinkRecord(QStringLiteral("LinkAlive"));
        else
            ChangeLinkState(LinkStart);
    } else {
        // The device side answers but does not change its state here; receiveLinkAlive does that.
        // Between LinkStart and LinkAlive nothing is sent.
        if (L < LinkStart)
            sendLinkRecord(QStringLiteral("LinkStart"));
        else if (L == LinkAlive)
            sendLinkRecord(QStringLiteral("LinkAlive"));
    }
}

void QOR5Form::receiveLinkAlive()
{
    if ((isPms() && m_link.Allow() < LinkAlive) || (isDevice() && m_link.Allow() < LinkStart))
        refuseLinkState();
    // A device link allowed to be alive has finished its start. One allowed less than that goes on
    // below, where the description is handed to the PMS objects and the state becomes LinkStart.
    if ((isDevice() && m_link.Allow() == LinkAlive) || isPms()) {
        ChangeLinkState(LinkAlive);
        return;
    }
    // The device link starts the PMS links: its description goes to them.
    if (GetLinkDescriptionXml().isEmpty()) {
        sendLinkRecord(QStringLiteral("LinkEnd"));
        return;
    }
    XmlDocClass *desc = moParse->XmlLinkDescription();
    if (desc->SchemaItemNum() < 1 || !desc->XmlError().isEmpty())
        throw ReceiveError(Parse_Schema, QStringLiteral("Invalid LinkDescription or LinkSchema definition in QOR object"),
                           QStringLiteral("Program will terminate"), 48);
    // BuildLinkDescription has already reported its error, so this returns quietly and the state
    // stays as it was.
    if (!BuildLinkDescription(*moXml))
        return;
    m_host->QorOnComm(*moXml, Variant(QString()));
    ChangeLinkState(LinkStart);
}

// Fills poXml with the driver's description adapted for the PMS side. The schema cache is taken
// over from the stored description because SchemaHasAttr is asked about poXml further down.
// Starting from RequestType 4, a percentage for EFT_RequestTimeout gives 6, several PMS give 70,
// and a PaymentMethod in a posting schema gives 71.
bool QOR5Form::BuildLinkDescription(XmlDocClass &poXml)
{
    try {
        XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr;
        poXml.LoadXml(GetLinkDescriptionXml());
        if (desc)
            poXml.SetSchemaCache(desc->SchemaCache());
        poXml.SelectRootElement();
        qint32 flags = wholeOrZero(poXml.GetAttrNameVal(QStringLiteral("RequestType")));
        poXml.RemoveItemSelection(QStringLiteral(".//@Cryptogram"));
        poXml.SelectRootElement();
        // Time-outs the PMS is to give as a percentage of its own; a
        // setting that is not there leaves the driver's bit.
        for (const auto &[attr, bit] : {std::pair{QStringLiteral("EFT_RequestTimeout"), 2},
                                        std::pair{QStringLiteral("DLS_RequestTimeout"), 128}}) {
            if (!ConfExist(msDrvOptPath, attr))
                continue;
            // The percent sign needs at least one character before it: "150%" sets the bit, while
            // "%" or "30" clears it.
            if (ReadConf(msDrvOptPath, attr).indexOf(u'%') >= 1)
                flags |= bit;
            else
                flags &= ~bit;
        }
        if (GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0) > 1) {
            flags |= 64;
            if (SchemaHasAttr(poXml, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("PaymentMethod"))
                || SchemaHasAttr(poXml, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PaymentMethod")))
                flags |= 1;
        }
        poXml.SetAttrNameVal(QStringLiteral("RequestType"), Variant(flags));
        return true;
    } catch (const RaisedError &e) {
        setError(e.number(), QStringLiteral("QOR5Form/BuildLinkDescription/") + e.source(), e.description(),
                 QStringLiteral("Can't build LinkDescription"));
        return false;
    }
}

void QOR5Form::receiveLinkDescription(XmlDocClass &poXmlRec)
{
    poXmlRec.SelectRootElement();
    // Filled in before the text is copied into the stored description, so the configured logo
    // becomes part of it.
    if (!HasValue(poXmlRec.GetAttrNameVal(QStringLiteral("FktLogo"))))
        poXmlRec.AddAttr(QStringLiteral("FktLogo"), Variant(ReadConf(msParsePath, QStringLiteral("FktLogo"))));
    XmlDocClass *desc = moParse->XmlLinkDescription();
    if (!desc)
        return;
    desc->LoadXml(poXmlRec.Xml(false));
    // The caches still hold schemas of the previous description; they are emptied so that the
    // Schema records that follow fill them anew.
    moParse->XmlIn()->ClearSchemaCache(QString());
    moParse->XmlOut()->ClearSchemaCache(QString());
    desc->ClearSchemaCache(QString());
}

// The result tells Received whether to route the schema: while the link is still starting it is
// only collected here. A schema that cannot be added is reported, but does not change the result.
bool QOR5Form::receiveSchema(XmlDocClass &poXmlRec)
{
    if (m_link.Allow() < LinkStart)
        refuseLinkState();
    XmlDocClass *desc = moParse->XmlLinkDescription();
    if (!desc)
        return false;
    QString err;
    const qint32 result = desc->AddSchemaCache(poXmlRec.Xml(false), &err);
    if (result != 0)
        setError(result, kSource, err, QStringLiteral("Schema will be ignored"));
    return LinkState() == LinkAlive;
}

void QOR5Form::receivePmsConf(XmlDocClass &poXmlRec)
{
    if (isDevice())
        throw ReceiveError(Parse_InvRecType);
    if (LinkState() < LinkStart)
        refuseLinkState();
    m_pmsConf.Received(poXmlRec);
}

// True lets the record go on, false means it was queued, and a state too low for waiting raises
// the link state error.
bool QOR5Form::holdDeviceRecord(XmlDocClass &poXmlRec, const QString &name)
{
    const qint32 L = LinkState();
    const bool comingUp = L == LinkStart || L == LinkAliveReq;
    auto hold = [&] {
        double start = 0;
        moProtRecQ->SetQueue(Variant(poXmlRec.Xml(false)), Variant(QStringLiteral("Parsed")), true, 1, Variant(),
                             &start, -1);
    };
    // A deadline of 0 means no wait is running. With a time-out of 30, a first record at clock
    // 1000 sets 1030 and one at 1010 is just queued. Once the time is over, records are refused
    // until the link is alive, because the deadline is not cleared on refusal.
    if (comingUp && msngLaDeadline == 0) {
        display(MonMessLvl2, QStringLiteral("Insufficient LinkState: Qor5 will try to process \"%1\" in the next %2sec. (LA_TimeOut)")
                       .arg(name)
                       .arg(miLaTimeOut));
        hold();
        msngLaDeadline = GetClock() + miLaTimeOut;
        return false;
    }
    if (comingUp && !CheckTimeOut(msngLaDeadline)) {
        hold();
        return false;
    }
    if (L < LinkAlive)
        refuseLinkState();
    // Cleared once the link is alive, so the next start of the link gets its full waiting time.
    msngLaDeadline = 0;
    return true;
}

void QOR5Form::routeRecord(XmlDocClass &poXmlRec, const QString &name)
{
    // A double posting is refused before the routing keeps anything of it
    // for the answers of several PMS or a cross posting.
    if (isDevice() && (name == QStringLiteral("PostSimple") || name == QStringLiteral("PostRequest"))) {
        QString descr, action;
        if (m_dblPost.Check(poXmlRec, descr, action) == DoublePostingCheck::RepostingRefused)
            throw ReceiveError(Parse_DblPost, descr, action);
    }
    QString monText;
    Variant dest;
    try {
        dest = m_host->GetRouteDest(*this, poXmlRec, monText);
    } catch (const RaisedError &) {
        // The routing's text is shown even when the routing fails; the error then goes on to
        // Received.
        if (!monText.isEmpty())
            display(MonMessLvl2, monText);
        throw;
    }
    if (!monText.isEmpty())
        display(MonMessLvl2, monText);
    auto routeLine = [&](const QString &countKey, const Variant &d, const QString &all) {
        if (GetColItem(moPropertyCol, countKey).numericForm().value_or(0) <= 1)
            return;
        if (HasValue(d))
            display(MonMessLvl3, QStringLiteral("\"%1\" was sent to %2 object").arg(name, d.toString()));
        else
            display(MonMessLvl3, QStringLiteral("\"%1\" was sent to all %2 objects").arg(name, all));
    };
    if (isDevice()) {
        QList<Variant> list;
        // An array sends the record once per element, and an empty one sends nothing. Of a text
        // with a bar only the part before the first bar counts, so "2|5" goes to "2".
        if (dest.isArray())
            list = dest.elements();
        else if (dest.isText() && dest.toString().contains(u'|'))
            list = {Variant(dest.toString().section(u'|', 0, 0))};
        else
            list = {dest};
        for (const Variant &d : list) {
            routeLine(QStringLiteral("PmsNum"), d, QStringLiteral("PMS"));
            m_host->QorOnComm(poXmlRec, d);
        }
    } else if (isPms()) {
        if (dest.isText() && dest.toString() == QStringLiteral("NoProcess")) {
            sendUnsuccessfulReply(poXmlRec);
            return;
        }
        routeLine(QStringLiteral("QorNum"), dest, QStringLiteral("QOR"));
        m_host->PmsOnComm(poXmlRec, dest);
    }
}

void QOR5Form::sendUnsuccessfulReply(XmlDocClass &poXmlRec)
{
    const QString sName = ActionTypeOfDocument(poXmlRec.SchemaName(), poXmlRec.GetElementName());
    QString sReply, request;
    const qint32 kind =
        GetActionReqType(Variant(sName), sReply, request, poXmlRec.GetAttrNameVal(QStringLiteral("RequestType")));
    // Only a request of kind 3 whose answer schema is known gets a reply; otherwise the record is
    // dropped without a message.
    if (kind != 3 || !m_send.AnswerSchemaKnown(sReply))
        return;
    display(MonMessLvl2, QStringLiteral("Unsuccessful Reply \"%1\" will be generated by Qor5!").arg(sReply));
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
    // The request is copied into the record first, so the reply keeps its fields. The name, status
    // and text set afterwards would be overwritten if the order were reversed.
    XmlToActionType(poXmlRec, *record, CharSetArg());
    SetRecAttr(*record, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_In_Action_") + sReply));
    SetRecAttr(*record, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(AnswerDenied)));
    SetRecAttr(*record, QStringLiteral("ClearText"), Variant(GetAnswerStatusText(AnswerDenied, 0)));
    if (sReply == QStringLiteral("CcUsage") || sReply == QStringLiteral("CpUsage"))
        SetRecAttr(*record, QStringLiteral("CardUsage"), Variant(0));
    XmlDocClass *out = moParse->XmlOut();
    ActionTypeToXml(*record, *out, CharSetArg());
    Send(out->Xml(false), PrioRouted);
}

} // namespace qor
