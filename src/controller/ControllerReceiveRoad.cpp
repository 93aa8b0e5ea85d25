// The link controller's receive road: matching answers, the link records,
// device records held while the PMS link comes up, the routing, and the
// receive queue's handler.
#include "controller/ControllerReceiveRoad.h"

#include "controller/JournalHandOver.h"
#include "controller/QOR5Form.h"
#include "controller/SettingValues.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QStringBuilder>

namespace qor {

namespace {

const QString kClass = QStringLiteral("QOR5Form");
const QString kSource = QStringLiteral("QOR5Form/Received");
constexpr qint32 AnswerDenied = 6; // "DN"
constexpr qint32 AnswerRetry = 17; // "RY"

// Bits of a LinkEnd's RequestType.
enum LinkEndBits : qint32 { LeShutDown = 1, LeRestart = 2, LeSoft = 4, LeHard = 8 };

// An error of the receive road that may carry its own action text; the
// road goes on after it when goOn is set.
struct ReceiveError : RaisedError
{
    ReceiveError(qint32 number, const QString &descr = QString(), const QString &actionText = QString(),
                 qint32 box = -1)
        : RaisedError(number, QString(), descr)
        , action(actionText)
        , msgBox(box)
    {}
    QString action;
    qint32 msgBox;
};

[[noreturn]] void refuseLinkState()
{
    throw ReceiveError(Parse_LinkState);
}

// A request type's bits: the value rounded half to even; one that is no
// number, or beyond 32 bits, counts as an absent one, 0.
qint32 wholeOrZero(const Variant &v)
{
    return RoundToInteger<qint32>(v).value_or(0);
}

} // namespace

ControllerReceiveRoad::ControllerReceiveRoad(QOR5Form &owner) : q(owner) {}

// A refused record is reported with its name; the link state and ceiling
// say why a record came at the wrong time.
void ControllerReceiveRoad::report(const QPointer<QOR5Form> &alive, const RaisedError &e, const QString &action,
                                   qint32 msgBox, const QString &name)
{
    if (!alive)
        return;
    QString descr = e.description();
    QString act = action;
    if (e.number() == Parse_LinkState) {
        if (act.isEmpty())
            act = QStringLiteral("Processing impossible");
        descr = QStringLiteral("Insufficient state LinkAllow=\"%1\"/LinkState=\"%2\" for \"%3\"")
                    .arg(LinkStateToStr(Variant(alive->m_link.Allow())), LinkStateToStr(Variant(alive->m_link.State())),
                         name);
    }
    alive->setError(e.number(), kSource, descr, act, msgBox);
}

void ControllerReceiveRoad::Received(XmlDocClass &poXmlRec)
{
    QString name;
    QPointer<QOR5Form> alive(&q);
    try {
        poXmlRec.SelectRootElement();
        name = poXmlRec.GetElementName();

        // A PMS record carries the path id of its PMS object.
        if (q.isPms()) {
            markPathId(poXmlRec);
            q.AddPathIdPrefix(poXmlRec);
            poXmlRec.SelectRootElement();
        }

        // A device's answer takes its request out of the send queue.
        if (q.isDevice()) {
            try {
                matchAnswer(poXmlRec, name);
            } catch (const ReceiveError &e) {
                report(alive, e, e.action, e.msgBox, name);
            }
            poXmlRec.SelectRootElement();
        }

        // Nothing is taken while the transport is down; a record the peer
        // will not repeat waits in the journal for the next link. A PMS
        // answer is owed to the device that asked (answerWhileClosing).
        if (q.LinkState() < LinkCommOn && !(q.isPms() && answerWhileClosing(name))) {
            if (keepForNextLink(name))
                return;
            refuseLinkState();
        }

        if (receiveLinkRecord(poXmlRec, name, alive))
            return;
        if (name == QStringLiteral("Schema")) {
            if (!receiveSchema(poXmlRec))
                return;
        } else if (name == QStringLiteral("LinkPmsConf")) {
            receivePmsConf(poXmlRec);
        } else {
            // A record with a printer port is printed here; one that was
            // only to be printed goes no further.
            if (q.PrintRoadRecord(poXmlRec, name, false))
                return;
            // Device records wait while the PMS link comes up.
            if (q.isDevice() && !holdDeviceRecord(poXmlRec, name))
                return;
            // A PMS record that meets its link going down, read already and
            // not to be repeated by the PMS, waits in the journal.
            if (q.isPms() && q.LinkState() < LinkAlive && !answerWhileClosing(name)) {
                if (keepForNextLink(name))
                    return;
                refuseLinkState();
            }
        }

        routeRecord(poXmlRec, name);
    } catch (const ReceiveError &e) {
        report(alive, e, e.action, e.msgBox, name);
    } catch (const RaisedError &e) {
        report(alive, e, QString(), -1, name);
    }
}

// The link records are answered here and go no further; True for one of
// them.
bool ControllerReceiveRoad::receiveLinkRecord(XmlDocClass &poXmlRec, const QString &name,
                                              const QPointer<QOR5Form> &alive)
{
    if (name == QStringLiteral("LinkEnd")) {
        receiveLinkEnd(poXmlRec);
        return true;
    }
    if (name == QStringLiteral("LinkStart")) {
        receiveLinkStart();
        return true;
    }
    if (name == QStringLiteral("LinkAlive")) {
        receiveLinkAlive();
        return true;
    }
    if (name != QStringLiteral("LinkDescription"))
        return false;
    if (q.m_link.Allow() < LinkStart)
        refuseLinkState();
    // A description while alive is taken all the same; the link goes back
    // to AliveReq to be made alive again.
    const bool whileAlive = q.LinkState() == LinkAlive;
    if (whileAlive)
        report(alive, ReceiveError(Parse_LinkState), QStringLiteral("Problem will be fixed by QOR5"), -1, name);
    receiveLinkDescription(poXmlRec);
    if (whileAlive)
        q.ChangeLinkState(LinkAliveReq);
    return true;
}

void ControllerReceiveRoad::markPathId(XmlDocClass &poXmlRec)
{
    if (PmsObjectCount(q.moPropertyCol) <= 1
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
        pathId = Variant(
            GetListItem(GetColItem(q.moPropertyCol, QStringLiteral("PmsPathId")).toString(), 0, QStringLiteral("|")));
    if (!HasNumber(pathId, false))
        pathId = Variant(QString::number(q.ObjNum()));
    q.SetPathIdAttr(poXmlRec, QStringLiteral("PathId"), Variant(pathId.toString()), false, false, false);
}

void ControllerReceiveRoad::matchAnswer(XmlDocClass &poXmlRec, const QString &name)
{
    const Variant requestType = poXmlRec.GetAttrNameVal(QStringLiteral("RequestType"));
    QString reply, sReq;
    if (GetActionReqType(Variant(QString(ActionInPrefix % name)), reply, sReq, requestType) != 6)
        return;
    if (sReq.startsWith(QStringLiteral("Key")))
        sReq = QStringLiteral("Key*");
    if ((sReq.startsWith(QStringLiteral("Cc")) || sReq.startsWith(QStringLiteral("Cp")))
        && HasNumber(requestType, false) && IsFlagSet(wholeOrZero(requestType), 64))
        return;
    const Variant wsNum = poXmlRec.GetAttrNameVal(QStringLiteral("WSNum"));
    if (HasValue(wsNum))
        sReq += QStringLiteral("|WSNum") % wsNum.toString();
    for (qint32 oldState : {4, 2}) {
        Variant obj, ref(sReq);
        qint32 state = oldState;
        if (q.moSendQ->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) > 0) {
            q.m_send.ShowSendCount();
            return;
        }
    }
    throw ReceiveError(Parse_ItemNotFound, QStringLiteral("Request with ActRef=\"%1\" not found in moSendQ").arg(sReq));
}

void ControllerReceiveRoad::receiveLinkEnd(XmlDocClass &poXmlRec)
{
    const qint32 requestType = wholeOrZero(poXmlRec.GetAttrNameVal(QStringLiteral("RequestType")));
    if (requestType & (LeRestart | LeShutDown)) {
        // Only the hotel's PMS may stop or restart the program, and never
        // forced: a stop waits for the records being sent. A device's
        // request is logged and its link ends as usual.
        const QString what = (requestType & LeRestart) ? QStringLiteral("restart") : QStringLiteral("shut down");
        if (q.isPms()) {
            q.display(MonMessLvl1, QStringLiteral("LinkEnd(RequestType=\"%1\") from %2: Qor5 will %3")
                                       .arg(requestType)
                                       .arg(q.msObjName, what));
            q.m_host->SetStartStopReq((requestType & LeRestart) ? 29 : 27);
            return;
        }
        q.setError(Parse_InvAttrValue, kSource,
                   QStringLiteral("LinkEnd(RequestType=\"%1\") from %2 asks to %3 Qor5")
                       .arg(requestType)
                       .arg(q.msObjName, what),
                   QStringLiteral("Only a PMS object may stop Qor5, request ignored"));
    }
    const qint32 L = q.LinkState();
    if ((q.isPms() && L == LinkEndReq) || L == LinkEnd) {
        q.ChangeLinkState(LinkEnd);
    } else if (q.isPms() && L == LinkStartReq) {
        q.ChangeLinkState(LinkStart);
    } else if (q.isPms() && (L == LinkStart || L == LinkAliveReq)) {
        // The peer ends a sequence that is still starting: nothing to do.
    } else if (q.isPms()) {
        q.sendLinkRecord(QStringLiteral("LinkEnd"));
        q.ChangeLinkState(LinkEnd);
    } else if (L == LinkEndReq) {
        q.ChangeLinkState(LinkEnd);
    } else {
        q.sendLinkRecord(QStringLiteral("LinkEnd"));
        q.ChangeLinkState(LinkEnd);
    }
}

void ControllerReceiveRoad::receiveLinkStart()
{
    if (q.m_link.Allow() < LinkStart)
        refuseLinkState();
    const qint32 L = q.LinkState();
    if (q.isPms()) {
        if (L == LinkAlive)
            q.sendLinkRecord(QStringLiteral("LinkAlive"));
        else
            q.ChangeLinkState(LinkStart);
    } else {
        if (L < LinkStart)
            q.sendLinkRecord(QStringLiteral("LinkStart"));
        else if (L == LinkAlive)
            q.sendLinkRecord(QStringLiteral("LinkAlive"));
    }
}

void ControllerReceiveRoad::receiveLinkAlive()
{
    if ((q.isPms() && q.m_link.Allow() < LinkAlive) || (q.isDevice() && q.m_link.Allow() < LinkStart))
        refuseLinkState();
    if ((q.isDevice() && q.m_link.Allow() == LinkAlive) || q.isPms()) {
        q.ChangeLinkState(LinkAlive);
        return;
    }
    // The device link starts the PMS links: its description goes to them.
    if (q.GetLinkDescriptionXml().isEmpty()) {
        q.sendLinkRecord(QStringLiteral("LinkEnd"));
        return;
    }
    XmlDocClass *desc = q.moParse->XmlLinkDescription();
    if (desc->SchemaItemNum() < 1 || !desc->XmlError().isEmpty())
        throw ReceiveError(Parse_Schema,
                           QStringLiteral("Invalid LinkDescription or LinkSchema definition in QOR object"),
                           QStringLiteral("Program will terminate"), 48);
    if (!BuildLinkDescription(*q.moXml))
        return;
    q.m_host->QorOnComm(*q.moXml, Variant(QString()));
    q.ChangeLinkState(LinkStart);
}

bool ControllerReceiveRoad::BuildLinkDescription(XmlDocClass &poXml)
{
    try {
        XmlDocClass *desc = q.moParse ? q.moParse->XmlLinkDescription() : nullptr;
        poXml.LoadXml(q.GetLinkDescriptionXml());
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
            if (!ConfExist(q.msDrvOptPath, attr))
                continue;
            if (ReadConf(q.msDrvOptPath, attr).indexOf(u'%') >= 1)
                flags |= bit;
            else
                flags &= ~bit;
        }
        if (PmsObjectCount(q.moPropertyCol) > 1) {
            flags |= 64;
            if (SchemaHasAttr(poXml, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("PaymentMethod"))
                || SchemaHasAttr(poXml, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PaymentMethod")))
                flags |= 1;
        }
        poXml.SetAttrNameVal(QStringLiteral("RequestType"), Variant(flags));
        return true;
    } catch (const RaisedError &e) {
        q.setError(e.number(), QStringLiteral("QOR5Form/BuildLinkDescription/") + e.source(), e.description(),
                   QStringLiteral("Can't build LinkDescription"));
        return false;
    }
}

void ControllerReceiveRoad::receiveLinkDescription(XmlDocClass &poXmlRec)
{
    poXmlRec.SelectRootElement();
    if (!HasValue(poXmlRec.GetAttrNameVal(QStringLiteral("FktLogo"))))
        poXmlRec.AddAttr(QStringLiteral("FktLogo"), Variant(ReadConf(q.msParsePath, QStringLiteral("FktLogo"))));
    XmlDocClass *desc = q.moParse->XmlLinkDescription();
    if (!desc)
        return;
    desc->LoadXml(poXmlRec.Xml(false));
    q.moParse->XmlIn()->ClearSchemaCache(QString());
    q.moParse->XmlOut()->ClearSchemaCache(QString());
    desc->ClearSchemaCache(QString());
}

bool ControllerReceiveRoad::receiveSchema(XmlDocClass &poXmlRec)
{
    if (q.m_link.Allow() < LinkStart)
        refuseLinkState();
    XmlDocClass *desc = q.moParse->XmlLinkDescription();
    if (!desc)
        return false;
    QString err;
    const qint32 result = desc->AddSchemaCache(poXmlRec.Xml(false), &err);
    if (result != 0)
        q.setError(result, kSource, err, QStringLiteral("Schema will be ignored"));
    return q.LinkState() == LinkAlive;
}

// The PMS's answer to a request that arrives while the link closes (our
// LinkEnd sent or the PMS's received) may say the PMS booked it: it goes on
// as any answer, so its requester, or the one that asks again, gets it.
bool ControllerReceiveRoad::answerWhileClosing(const QString &name) const
{
    // Also once the link fell: a database gone in the middle of a posting
    // takes the link down while the driver answers that nothing was booked,
    // and a device left without that answer would never learn it.
    const qint32 L = q.LinkState();
    if (L != LinkEndReq && L != LinkEnd && L >= LinkCommOn)
        return false;
    QString reply, request;
    return GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + name), reply, request) == ReqKind_PmsAnswer;
}

void ControllerReceiveRoad::receivePmsConf(XmlDocClass &poXmlRec)
{
    if (q.isDevice())
        throw ReceiveError(Parse_InvRecType);
    if (q.LinkState() < LinkStart)
        refuseLinkState();
    q.m_pmsConf.Received(poXmlRec);
}

bool ControllerReceiveRoad::holdDeviceRecord(XmlDocClass &poXmlRec, const QString &name)
{
    const qint32 L = q.LinkState();
    // A link start under way (the driver still waiting for the device's
    // answer to it) counts as coming up: the device's record waits as well.
    const bool comingUp = L == LinkStartReq || L == LinkStart || L == LinkAliveReq;
    auto hold = [&] {
        double start = 0;
        // A held record keeps its place in the journal.
        q.moProtRecQ->SetQueue(Variant(poXmlRec.Xml(false)), Variant(JournalRef(QStringLiteral("Parsed"), m_journalId)),
                               true, 1, Variant(), &start, -1);
        m_journalKept = m_journalId > 0;
    };
    if (comingUp && m_laDeadline == 0) {
        q.display(
            MonMessLvl2,
            QStringLiteral("Insufficient LinkState: Qor5 will try to process \"%1\" in the next %2sec. (LA_TimeOut)")
                .arg(name)
                .arg(q.miLaTimeOut));
        hold();
        m_laDeadline = GetClock() + q.miLaTimeOut;
        return false;
    }
    if (comingUp && !CheckTimeOut(m_laDeadline)) {
        hold();
        return false;
    }
    if (L < LinkAlive) {
        // The framing has already acknowledged the record to the device: a
        // device that takes answers is told to repeat it later, so a posting
        // refused here is never silently gone. One that takes no answer
        // cannot be told: on a link whose records are kept for its return
        // it waits in the journal.
        if (answerAwaited(poXmlRec).isEmpty() && keepForNextLink(name))
            return false;
        try {
            sendUnsuccessfulReply(poXmlRec, AnswerRetry);
        } catch (const RaisedError &e) {
            q.setError(e, kSource);
        }
        refuseLinkState();
    }
    m_laDeadline = 0;
    return true;
}

void ControllerReceiveRoad::routeRecord(XmlDocClass &poXmlRec, const QString &name)
{
    // A double posting is refused before the routing keeps anything of it
    // for the answers of several PMS or a cross posting.
    if (q.isDevice() && (name == QStringLiteral("PostSimple") || name == QStringLiteral("PostRequest"))) {
        QString descr, action;
        if (q.m_dblPost.Check(poXmlRec, descr, action, q.m_recJournal.WasPutBack(m_journalId))
            == DoublePostingCheck::RepostingRefused)
            throw ReceiveError(Parse_DblPost, descr, action);
    }
    QString monText;
    Variant dest;
    try {
        dest = q.m_host->GetRouteDest(q, poXmlRec, monText);
    } catch (const RaisedError &) {
        if (!monText.isEmpty())
            q.display(MonMessLvl2, monText);
        throw;
    }
    if (!monText.isEmpty())
        q.display(MonMessLvl2, monText);
    auto routeLine = [&](const QString &countKey, const Variant &d, const QString &all) {
        if (GetColItem(q.moPropertyCol, countKey).numericForm().value_or(0) <= 1)
            return;
        if (HasValue(d))
            q.display(MonMessLvl3, QStringLiteral("\"%1\" was sent to %2 object").arg(name, d.toString()));
        else
            q.display(MonMessLvl3, QStringLiteral("\"%1\" was sent to all %2 objects").arg(name, all));
    };
    if (q.isDevice()) {
        QList<Variant> list;
        if (dest.isArray())
            list = dest.elements();
        else if (dest.isText() && dest.toString().contains(u'|'))
            list = {Variant(dest.toString().section(u'|', 0, 0))};
        else
            list = {dest};
        JournalHandOver::Scope handOver(q, m_journalId);
        for (const Variant &d : list) {
            routeLine(QStringLiteral("PmsNum"), d, QStringLiteral("PMS"));
            q.m_host->QorOnComm(poXmlRec, d);
        }
        keepUntilHandedOn(handOver.copies());
        // The other side's link fell before this side's did: the record,
        // acknowledged already, waits in the journal for the next link.
        if (handOver.copies() == 0 && handOver.refused() > 0)
            keepForNextLink(name);
    } else if (q.isPms()) {
        if (dest.isText() && dest.toString() == QStringLiteral("NoProcess")) {
            sendUnsuccessfulReply(poXmlRec, AnswerDenied);
            return;
        }
        routeLine(QStringLiteral("QorNum"), dest, QStringLiteral("QOR"));
        JournalHandOver::Scope handOver(q, m_journalId);
        q.m_host->PmsOnComm(poXmlRec, dest);
        keepUntilHandedOn(handOver.copies());
        // Every device link it went to was down: it waits in the journal
        // for them to be alive again.
        if (handOver.copies() == 0 && handOver.refused() > 0)
            keepForNextLink(name);
    }
}

// Copies of the record went to the other side's send queues (each counted
// with this object as it was queued): it stays in the journal until the
// last of them went to its driver, or goes again when one did not.
void ControllerReceiveRoad::keepUntilHandedOn(int copies)
{
    if (m_journalId <= 0 || copies <= 0)
        return;
    m_journalKept = true;
}

// A record that came in while the link fell, taken in by the framing and
// not to be repeated by its peer, is put back when the link is alive.
bool ControllerReceiveRoad::keepForNextLink(const QString &name)
{
    if (m_journalId <= 0 || JournalHandOver::IsLinkRecord(name))
        return false;
    q.display(MonMessLvl3, QStringLiteral("Link down: \"%1\" kept in the receive journal for the next link").arg(name));
    q.m_recJournal.Park(m_journalId);
    m_journalKept = true;
    return true;
}

QString ControllerReceiveRoad::answerAwaited(XmlDocClass &poXmlRec) const
{
    const QString sName = ActionTypeOfDocument(poXmlRec.SchemaName(), poXmlRec.GetElementName());
    QString sReply, request;
    const qint32 kind
        = GetActionReqType(Variant(sName), sReply, request, poXmlRec.GetAttrNameVal(QStringLiteral("RequestType")));
    // A PMS is answered with an action into the program, a device with one
    // out of it.
    const bool device = q.isDevice();
    if (kind != (device ? ReqKind_DeviceRequest : ReqKind_PmsRequest)
        || !q.m_send.AnswerSchemaKnown(sReply, device ? QStringLiteral("_O") : QStringLiteral("_I")))
        return QString();
    return sReply;
}

void ControllerReceiveRoad::sendUnsuccessfulReply(XmlDocClass &poXmlRec, qint32 status)
{
    const QString sReply = answerAwaited(poXmlRec);
    if (sReply.isEmpty())
        return;
    const bool device = q.isDevice();
    q.display(MonMessLvl2, QStringLiteral("Unsuccessful Reply \"%1\" will be generated by Qor5!").arg(sReply));
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
    XmlToActionType(poXmlRec, *record, CharSetArg());
    SetRecAttr(*record, QStringLiteral("ActionName"),
               Variant((device ? QStringLiteral("Qor_Out_Action_") : QStringLiteral("Qor_In_Action_")) + sReply));
    SetRecAttr(*record, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(status)));
    SetRecAttr(*record, QStringLiteral("ClearText"), Variant(GetAnswerStatusText(status, 0)));
    if (sReply == QStringLiteral("CcUsage") || sReply == QStringLiteral("CpUsage"))
        SetRecAttr(*record, QStringLiteral("CardUsage"), Variant(0));
    XmlDocClass *out = q.moParse->XmlOut();
    ActionTypeToXml(*record, *out, CharSetArg());
    if (device)
        q.m_send.SendOwnAnswer(out->Xml(false));
    else
        q.Send(out->Xml(false), q.PrioRouted);
}

// ---- Receive queue ----

void ControllerReceiveRoad::QueueActive()
{
    Variant obj, ref;
    qint32 state = 1;
    qint16 priority = 0;
    const qint16 waiting = q.moProtRecQ->GetQueue(obj, ref, state, 1, nullptr, nullptr, false, &priority);
    if (waiting <= 0 || (m_queueBusy && priority <= m_queuePriority))
        return;
    if (m_queueBusy)
        q.display(MonErr, QStringLiteral("Recursion detected in moProtRecQ_IsActive! Please notify your dealer."));
    else
        m_queueBusy = true;
    const qint16 outerPriority = m_queuePriority;
    const qint64 outerJournalId = m_journalId;
    const bool outerJournalKept = m_journalKept;
    QPointer<QOR5Form> alive(&q);
    try {
        state = 1;
        ref = Variant();
        q.moProtRecQ->GetQueue(obj, ref, state, 2, nullptr, nullptr, false, &priority);
        m_queuePriority = priority;
        m_journalId = JournalIdOf(ref.toString());
        m_journalKept = false;
        const bool parsed = JournalBaseRef(ref.toString()) == QStringLiteral("Parsed");
        if (!parsed && q.m_link.State() < LinkStart && q.comBufferMode()) {
            // Taken in (and acknowledged) while the link was up, but the
            // link fell before its turn came: it waits in the buffer for
            // the link to come back instead of being refused.
            q.bufferRecord(obj.toString());
        } else if (parsed) {
            XmlDocClass *in = q.moParse ? q.moParse->XmlIn() : nullptr;
            if (in) {
                in->LoadXml(obj.toString());
                Received(*in);
            }
        } else if (q.moParse) {
            q.moParse->Received(obj.toString());
        }
    } catch (const RaisedError &e) {
        if (alive)
            q.setError(e, kClass + QStringLiteral("/moProtRecQ_IsActive/"));
    }
    if (!alive)
        return;
    // Handed on (or refused with its answer): out of the journal.
    if (m_journalId > 0 && !m_journalKept)
        q.m_recJournal.Drop(m_journalId);
    m_journalId = outerJournalId;
    m_journalKept = outerJournalKept;
    Variant doneObj, doneRef;
    state = 2;
    const qint16 inProgress = q.moProtRecQ->GetQueue(doneObj, doneRef, state, 0);
    q.display(MonRefNum, QStringLiteral("|") + QString::number(inProgress - 1));
    m_queuePriority = outerPriority;
    m_queueBusy = false;
}

} // namespace qor
