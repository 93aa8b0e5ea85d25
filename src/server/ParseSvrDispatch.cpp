// The dispatch of the interface server: every record the controller hands
// to the server arrives here. Link records are answered as a PMS would and
// start or end the server's work on the database and towards the
// workstations; device actions go to the handler of their name, and an
// action without a handler is answered "UR".
#include "server/ParseSvrClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/CommMainSvrClass.h"
#include "layers/DriverHost.h"
#include "layers/QorQueueClass.h"
#include "server/SvrHandlerContext.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/CommMsqSvrClass.h"
#include "server/SvrQueueTables.h"
#include "server/SvrSchemaLogic.h"
#include "server/SvrCommandCheck.h"
#include "server/SvrDepartmentCodes.h"
#include "server/SvrGuestSyncHandlers.h"
#include "server/SvrHistory.h"
#include "server/SvrIdPrefixes.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrInterfaceLists.h"
#include "server/SvrRounding.h"
#include "server/SvrViewSql.h"
#include "transports/CommTcpSvrClass.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const QString kClass = QStringLiteral("ParseSvrClass");

Variant Attr(const ActionValue &rec, const QString &name)
{
    return GetActionAttr(rec, Variant(name));
}

void SetAttr(ActionValue &rec, const QString &name, Variant value)
{
    SetActionAttr(rec, Variant(name), value);
}

QString AddListItem(const QString &list, const QString &item, const QString &sep)
{
    return list.isEmpty() ? item : list + sep + item;
}

} // namespace

class ParseSvrClass::MsqEvents : public CommMainSvrEvents
{
public:
    explicit MsqEvents(ParseSvrClass &server) : m_server(server) {}
    void ChangeCommState(qint16 piState, const Variant &piMsqIdx) override
    {
        m_server.ChangeMsqState(piState, piMsqIdx);
    }
    void OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx) override
    {
        m_server.MsqReceived(psBuffer, piOutMsqIdx);
    }
    void OnSend(const QString &, const Variant &, bool) override {}
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        m_server.OnError(piNumber, psSource, psDescr, psAction, piMsgBox);
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override
    {
        m_server.OnMonDisplay(piMessType, psBuffer);
    }

private:
    ParseSvrClass &m_server;
};

class ParseSvrClass::QueueEvents : public QorQueueEvents
{
public:
    explicit QueueEvents(ParseSvrClass &server) : m_server(server) {}
    void ReqTimeOut(const Variant &, double, const Variant &, qint32) override {}
    void IsActive() override { m_server.MsqQueueActive(); }

private:
    ParseSvrClass &m_server;
};

void ParseSvrClass::bindQueueEvents()
{
    if (!m_queueEvents)
        m_queueEvents = std::make_shared<QueueEvents>(*this);
    if (moMsqQ)
        moMsqQ->SetEvents(m_queueEvents.get());
}

void ParseSvrClass::setMsqServer(std::unique_ptr<CommMainSvrClass> server, qint32 port)
{
    if (!m_msqEvents)
        m_msqEvents = std::make_shared<MsqEvents>(*this);
    m_msqSvr = std::move(server);
    mlMsqTcpPort = port;
    msMsqInName = QString::number(port);
    msMsqMonPrefix = port != 0 ? QStringLiteral("TCP(Idx:") : QStringLiteral("MSQ(Idx:");
    if (m_msqSvr)
        m_msqSvr->SetCommEvt(m_msqEvents.get());
}

void ParseSvrClass::Send(const QString &psXmlOut, qint32 &)
{
    BusyScope busy(this);
    try {
        moXmlBusiOut.LoadXml(psXmlOut);
        moXmlBusiOut.SelectRootElement();
        ActionRecord record = *ActionRecord::create(GlobalActionType);
        XmlToActionType(moXmlBusiOut, record, CharSetArg(-1));
        ActionValue rec(record);
        if (!HasNumber(Attr(rec, QStringLiteral("RequestType")), true))
            SetAttr(rec, QStringLiteral("RequestType"), Variant());
        SvrIdPrefixes::RestoreIds(rec, m_config.mvYresPrfx.toString(), m_config.mvYmesPrfx.toString(), *this);

        const QString name = Attr(rec, QStringLiteral("ActionName")).toString();
        if (name == QLatin1String("LinkDescription"))
            linkDescriptionRoad(rec);
        else if (name == QLatin1String("Schema"))
            schemaRoad();
        else if (name == QLatin1String("LinkStart") || name == QLatin1String("LinkEnd"))
            linkStartEndRoad(rec);
        else if (name == QLatin1String("LinkAlive"))
            linkAliveRoad(rec);
        else
            deviceActionRoad(rec);
    } catch (const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/Send/") + error.source(), error.description(), QString(), -1);
    }
}

void ParseSvrClass::writeIsch()
{
    moXmlBusiOut.ClearSchemaCache(QString());
    moXmlBusiIn.ClearSchemaCache(QString());
    if (auto *dbs = qobject_cast<CommDbsClass *>(moComm.data())) {
        SvrQueueTables::WriteIsch(*dbs, mlQorNum, moXmlLinkDescription, moXmlOut, moXmlIn, moXmlBusiOut, moXmlBusiIn,
                                  m_config, mlDataResyncDef, mtCryptKeys, *this);
        return;
    }
    // Without the PMS database there are no rows to publish, but the
    // workstations still get the sets the logic works with.
    SvrSchemaLogic::CheckSchemaToLogic(moXmlOut, moXmlIn, moXmlBusiOut, moXmlBusiIn, m_config, mlDataResyncDef, *this);
}

void ParseSvrClass::linkDescriptionRoad(ActionValue &rec)
{
    if (GetLinkState() == LinkAlive) {
        writeIsch();
        SvrSchemaLogic::CheckBusiSchemasToCmd(moXmlBusiOut, moXmlBusiIn, m_config, *this);
    }
    moXmlLinkDescription.SelectRootElement();
    const Variant requestType = moXmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType"));
    const std::optional<qint32> whole
        = HasNumber(requestType) ? RoundToInteger<qint32>(*requestType.numericForm()) : std::nullopt;
    if (!whole)
        return;
    const qint32 bits = *whole;
    SetAttr(rec, QStringLiteral("ActionName"), Variant(QStringLiteral("LinkPmsConf")));
    SetAttr(rec, QStringLiteral("RequestType"), Variant(bits));
    if (bits & 1) {
        QString methods;
        for (bool row = moComm
                        && SvrInterfaceLists::QueryRows(
                            *moComm,
                            QStringLiteral("SELECT IACC_PAY_METH, IACC_ID FROM IACC WHERE IACC_ICFG_ID = ")
                                + QString::number(mlQorNum) + QStringLiteral(" AND IACC_DEST_TYPE = 0"),
                            QStringLiteral("IACC_ID"));
             row; row = moComm->NextRec()) {
            const Variant method = moComm->ReadField(Variant(QStringLiteral("IACC_PAY_METH")));
            if (HasValue(method))
                methods = AddListItem(methods, method.toString(), QStringLiteral(","));
        }
        SetAttr(rec, QStringLiteral("RoomPayMethod"), Variant(methods));
    }
    if ((bits & (2 | 4 | 128)) && rec.isRecord()) {
        // The PMS's own component fills what it knows.
        if (auto *dbs = qobject_cast<CommDbsClass *>(moComm.data())) {
            Variant reply = Variant(QString());
            Variant replyId = Variant(qint32(0));
            Variant icfg;
            dbs->MorAction(rec.record(), 3, 0, reply, replyId, icfg);
        }
    }
    if (bits & 16)
        SetAttr(rec, QStringLiteral("DefRef3"), Variant(OwnBusiVersion(QStringLiteral(QOR_VERSION_TEXT))));
    if (bits & 32)
        SetAttr(rec, QStringLiteral("DefRef4"), Variant(QLatin1String(DriverVersion)));
    if ((bits & 64) && moComm) {
        SetAttr(rec, QStringLiteral("PathId"), m_config.mvHotelId);
        QString defRef5, defRef6;
        const double cmdVn = SvrHandlerContext::switchNumber(m_config.mvCmdVn);
        SvrInterfaceLists::GetIrmsIaccList(*moComm, mlQorNum, cmdVn, m_config.miAcctType, defRef5, defRef6);
        SetAttr(rec, QStringLiteral("DefRef5"), Variant(defRef5));
        SetAttr(rec, QStringLiteral("DefRef6"), Variant(defRef6));
    }
    if ((bits & 256) && moComm) {
        QString defRef7;
        SvrInterfaceLists::GetZdcoList(*moComm, defRef7);
        SetAttr(rec, QStringLiteral("DefRef7"), Variant(defRef7));
    }
    if ((bits & 512) && moComm) {
        QString defRef8;
        SvrInterfaceLists::GetZartList(*moComm, defRef8);
        SetAttr(rec, QStringLiteral("DefRef8"), Variant(defRef8));
    }
    if (m_config.mlPosGfnInPI == 1
        && (!SchemaHasAttr(moXmlOut, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PostListItemNum"))
            || !SchemaHasAttr(moXmlOut, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PostInformation"))
            || !SchemaHasAttr(moXmlIn, QStringLiteral("PostListSchema_O"), QStringLiteral("GuestFormattedname")))) {
        m_config.mlPosGfnInPI = 0;
        OnError(Config_InvValue, QStringLiteral("Send"),
                QStringLiteral("Insufficient Schema for IDRV_FEATURES=\"PosGfnInPI\" (\"Allow GuestFormattedname in "
                               "PostInformation\")"),
                QStringLiteral("Feature disabled"), -1);
    }
    if (bits & 1024) {
        QString features = Attr(rec, QStringLiteral("DefRef9")).toString();
        for (const QString &item :
             {QStringLiteral("PosGfnInPI:") + QString::number(m_config.mlPosGfnInPI), QStringLiteral("PmsPrnConf:0"),
              QStringLiteral("EftDonate:0"), QStringLiteral("EftSurcharge:0")})
            features = AddListItem(features, item, QStringLiteral("|"));
        SetAttr(rec, QStringLiteral("DefRef9"), Variant(features));
    }
    if (bits & 2048)
        SetAttr(rec, QStringLiteral("DefRef10"), moCol ? moCol->value(QStringLiteral("PmsHotelId")) : Variant());
    ForwardWsAction(rec, Variant());
}

void ParseSvrClass::schemaRoad()
{
    if (GetLinkState() != LinkAlive)
        return;
    writeIsch();
    SendLinkToAllMsq(moXmlBusiOut, moXmlBusiIn);
}

void ParseSvrClass::linkStartEndRoad(ActionValue &rec)
{
    if (GetLinkState() == LinkStartReq) {
        if (moComm) {
            m_config.GetICFG(*moComm, mlQorNum);
            const QString postings = moCol ? moCol->value(QStringLiteral("MorPostingsInfo")).toString() : QString();
            m_config.GetIDRV(*moComm, mlQorNum, postings, *this);
            if (m_config.miAcctType > 0)
                msArPayMeth += SvrInterfaceLists::GetArPayMethods(*moComm, mlQorNum);
            SvrInterfaceConfig::SetIcfgStatus(*moComm, mlQorNum, LinkStart, false, Variant());
            mvDefLang = Variant();
            if (SvrInterfaceLists::QueryRows(*moComm, QStringLiteral("SELECT * FROM ILAN WHERE ILAN.ILAN_PMS IS NULL"),
                                             QStringLiteral("ILAN_ID"))) {
                const Variant lang = moComm->ReadField(Variant(QStringLiteral("ILAN_QOR")));
                if (HasValue(lang))
                    mvDefLang = Variant(lang.toString().trimmed());
            }
            if (!HasValue(mvDefLang))
                mvDefLang = Variant(LangNumToCode(0));
            try {
                mbYsgiViews = CompareVersion(postings, QStringLiteral("8.10.1.0")) >= 0;
            } catch (const RaisedError &) {
                mbYsgiViews = false;
            }
            SvrViewSql::BuildLinkStartViews(*moComm, *this, mbYsgiViews);
        }
        if (m_guestSync)
            m_guestSync->linkStarted();
        if (moComm) {
            // Configuration faults are reported now; the link starts anyway.
            const SvrLookupContext ctx = lookupContext();
            SvrDepartmentCodes::CheckIDCO(ctx);
            SvrRounding::CheckIRMS(ctx);
        }
    } else {
        if (moComm)
            SvrInterfaceConfig::SetIcfgStatus(*moComm, mlQorNum, LinkEnd, false, Variant());
        while (mtWsList.size() > 1)
            mtWsList.removeLast();
        // No answer of the ended link finds its way back any more.
        m_routing.Clear();
        SetAttr(rec, QStringLiteral("ActionName"), Variant(QStringLiteral("LinkEnd")));
    }
    ForwardWsAction(rec, Variant());
    if (m_msqSvr)
        m_msqSvr->Closed();
}

void ParseSvrClass::packTables()
{
    const SvrLookupContext ctx = lookupContext();
    // The program's own clock, as every other time of the server.
    const QDate today = EventLoop::current().now().date();
    SvrHistory::PackIHST(ctx, m_config.mlIhstDays, today);
    SvrHistory::PackIWKC(ctx, m_config.mlIwkcDays, today);
    SvrHistory::PackICRD(ctx, 0, today);
}

void ParseSvrClass::linkAliveRoad(ActionValue &rec)
{
    if (GetLinkState() >= LinkAlive)
        return;
    if (moComm) {
        SvrViewSql::BuildLinkAliveViews(*moComm, *this);
        if (SvrInterfaceConfig::BuildViews())
            packTables();
    }
    writeIsch();
    if (moComm) {
        m_defRefs.GetIDRF(*moComm, mlQorNum, m_config.mvHotelId, m_config.miTr2Mode,
                          SvrInterfaceLists::HasArPayMethods(msArPayMeth), *this);
        bool withTexts = false;
        for (XmlDocClass *set : {&moXmlBusiOut, &moXmlBusiIn}) {
            for (qint32 i = 0; i < set->SchemaItemNum() && !withTexts; ++i) {
                const QString schema = set->GetSchemaName(i);
                withTexts = SchemaHasAttr(*set, schema, QStringLiteral("ClearText"))
                            && SchemaHasAttr(*set, schema, QStringLiteral("AnswerStat"));
            }
            if (withTexts)
                break;
        }
        if (withTexts)
            m_errorTexts.GetIERR(*moComm, mlQorNum, *this);
    }
    SvrSchemaLogic::CheckBusiSchemasToCmd(moXmlBusiOut, moXmlBusiIn, m_config, *this);
    if (moComm)
        mlRoomRights = SvrCommandCheck::GetRoomRightSource(*moComm, mlQorNum, moXmlBusiIn);
    SetAttr(rec, QStringLiteral("ActionName"), Variant(QStringLiteral("LinkAlive")));
    ForwardWsAction(rec, Variant());
    connectWorkstationSide();
}

void ParseSvrClass::connectWorkstationSide()
{
    if (!m_msqSvr) {
        auto *dbs = qobject_cast<CommDbsClass *>(moComm.data());
        if (!dbs)
            throw RaisedError(Comm_Connect, QString(),
                              QStringLiteral("No workstation channel without the PMS database transport"));
        SvrQueueTables::Channel channel;
        QObject *propertyForm = moCol ? moCol->value(QStringLiteral("PropertyForm")).objectValue() : nullptr;
        SvrQueueTables::WriteImsq(*dbs, mlQorNum, msObjName, channel, *this, propertyForm,
                                  moError ? moError->LastErrorNum() : 0);
        if (channel.port != 0) {
            auto tcp = std::make_unique<CommTcpSvrClass>();
            // Without settings of its own the channel serves the workstations
            // of this computer only: PMS requests reach the database unchecked
            // otherwise.
            tcp->setDefaultListenAddress(QStringLiteral("127.0.0.1"));
            tcp->setDefaultAllowedPeers(QStringLiteral("127.0.0.1, ::1"));
            setMsqServer(std::move(tcp), channel.port);
        } else {
            setMsqServer(std::make_unique<CommMsqSvrClass>(), 0);
            msMsqInName = channel.name;
        }
        m_msqSvr->Init(msMsqInName, *moCol);
        // Requests workstations left in the database while no channel
        // listened; the queues keep theirs on the broker.
        if (channel.port != 0)
            SvrQueueTables::GetIact(
                *dbs, mlQorNum, [this](const QString &request) { MsqReceived(request, Variant(qint32(0))); },
                [this] { return GetLinkState() == LinkAlive; }, *this);
    }
    qint16 state = CommOff;
    QString why;
    try {
        state = m_msqSvr->Connect();
    } catch (const RaisedError &error) {
        why = QStringLiteral(": ") + error.description();
    }
    if (state < CommAsyn) {
        OnError(Comm_Connect, kClass + QStringLiteral("/Send/LinkAlive"),
                QStringLiteral("The workstation channel %1 did not open").arg(msMsqInName) + why, QString(), -1);
        if (DriverHost *host = DriverHostOf(moCol))
            host->TransportDidNotOpen(GetCommPath(ConfObjRef(msObjName)), Comm_Connect, true);
        return;
    }
    QString family;
    const QString description = moXmlLinkDescription.Xml(true, true);
    if (!description.trimmed().isEmpty()) {
        moXmlBusiOut.LoadXml(description);
        moXmlBusiOut.SelectRootElement();
        family = moXmlBusiOut.GetAttrNameVal(QStringLiteral("InterfaceFamily")).toString();
    }
    if (moComm)
        SvrInterfaceConfig::SetIcfgStatus(*moComm, mlQorNum, LinkAlive, true, Variant(family));
}

void ParseSvrClass::deviceActionRoad(ActionValue &rec)
{
    const QString name = Attr(rec, QStringLiteral("ActionName")).toString();
    if (name == QLatin1String("Qor_In_Action_DataThrough"))
        return;
    if (!name.startsWith(ActionInPrefix))
        throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unknown Action:\"%1\"").arg(name));
    const SvrHandlerTable::Handler *handler = m_deviceHandlers.find(name);
    if (!handler)
        throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unknown Action:\"%1\"").arg(name));
    (*handler)(rec);
}

void ParseSvrClass::answerDeviceAction(ActionValue &rec, const QString &why)
{
    const QString name = Attr(rec, QStringLiteral("ActionName")).toString();
    const QString bare = GetActionName(rec);
    QString reply;
    QString request;
    const qint32 kind = GetActionReqType(Variant(name), reply, request, Attr(rec, QStringLiteral("RequestType")));
    if (kind == ReqKind_NoActionType)
        throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unknown Action:\"%1\"").arg(name));
    OnMonDisplay(MonMessLvl3,
                 QStringLiteral("\"") + bare + QStringLiteral("\" not carried out (") + why + QStringLiteral("), answered UR"));
    SetAttr(rec, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    if (kind == ReqKind_DeviceAnswer) {
        // The answer goes back to the workstation that asked.
        const bool keyAnswer = bare.startsWith(QLatin1String("Key")) && bare != QLatin1String("KeyRead");
        const QString pattern = keyAnswer ? QStringLiteral("Key*") : request;
        const Variant sequenceNum = keyAnswer ? Variant() : Attr(rec, QStringLiteral("SequenceNum"));
        const Variant wsNum = bare == QLatin1String("KeyRead") ? Variant() : Attr(rec, QStringLiteral("WSNum"));
        bool found = false;
        const RoutingRef ref
            = m_routing.GetLastQorOut(pattern, GetRecSchemaName(rec.record()), Attr(rec, QStringLiteral("KeyCoder")),
                                      sequenceNum, wsNum, moXmlOut, *this, found);
        SendReplyToMsq(rec, found ? ref.MsqIdx : Variant(), Attr(rec, QStringLiteral("WSNum")), true);
    } else if (kind == ReqKind_DeviceRequest) {
        // The device that asked gets its answer.
        SetAttr(rec, QStringLiteral("ActionName"), Variant(ActionOutPrefix + (reply.isEmpty() ? bare : reply)));
        ForwardWsAction(rec, Variant());
    }
}

} // namespace qor
