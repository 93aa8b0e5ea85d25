// The reading of workstation messages and the three steps that carry records
// between the server and its two sides: up to the device objects, back to
// one workstation, and the schema broadcast to all of them.
#include "server/ParseSvrClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "actions/ActionViews.h"
#include "actions/CardDataCrypt.h"
#include "actions/XmlLogicModule.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/FileVersion.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/CommMainSvrClass.h"
#include "monitor/MonLineTags.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrIdPrefixes.h"
#include "server/WsExchange.h"

#include <QByteArray>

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

bool VersionBelow(const QString &version, const QString &limit)
{
    if (version.trimmed().isEmpty())
        return true;
    try {
        return CompareVersion(version, limit) < 0;
    } catch (const RaisedError &) {
        // A version that does not read as one is no version at all.
        return true;
    }
}

// The card actions: their answers carry card data and never go to every
// workstation when their own is not known.
bool IsCardAction(const QString &bare)
{
    return bare.startsWith(QLatin1String("Cc")) || bare.startsWith(QLatin1String("Cp"));
}

const QStringList kForwarded = {
    QStringLiteral("GuestBillOnline"), QStringLiteral("GuestBillItem"),   QStringLiteral("GuestBillBalance"),
    QStringLiteral("GuestRemoteChko"), QStringLiteral("LocatorRetrieve"), QStringLiteral("PostList"),
    QStringLiteral("PostAnswer"),      QStringLiteral("CcBatchStart"),    QStringLiteral("CcBatchEnd"),
    QStringLiteral("CancelRequest"),
};
const QStringList kCardRequests = {
    QStringLiteral("CcUsage"),    QStringLiteral("CpUsage"),   QStringLiteral("CcAuthor"),
    QStringLiteral("CpAuthor"),   QStringLiteral("CcSettl"),   QStringLiteral("CpSettl"),
    QStringLiteral("CcPayOnly"),  QStringLiteral("CpPayOnly"), QStringLiteral("CcCurrency"),
    QStringLiteral("CcCourtesy"),
};
const QStringList kNightAudit = {QStringLiteral("NightauditEnd"), QStringLiteral("DataresyncStart"),
                                 QStringLiteral("DataresyncEnd"), QStringLiteral("DataThrough")};

QString CannotProcess(const QString &bare)
{
    return QStringLiteral("Cannot process \"") + bare + QStringLiteral("\" action, connect will be closed by Qor5");
}

} // namespace

qint16 ParseSvrClass::msqState(const Variant &msqIdx) const
{
    return m_msqSvr ? m_msqSvr->State(msqIdx) : qint16(CommOff);
}

void ParseSvrClass::refuse(const QString &actionName, const QString &userIdSuffix, qint32 wsIdx,
                           const QString &description, const QString &actionText)
{
    CreateLinkXml(moXmlBusiOut, actionName);
    moXmlBusiOut.SelectRootElement();
    moXmlBusiOut.AddAttr(QStringLiteral("UserID"), Variant(msDbsUser + userIdSuffix));
    sendToEntry(moXmlBusiOut, mtWsList.at(wsIdx), true);
    msActionText = actionText;
    throw RaisedError(Parse_NotSupported, QString(), description);
}

void ParseSvrClass::sendToEntry(XmlDocClass &doc, const WsEntry &entry, bool sync)
{
    // Entry 0 is the server itself: its answers stay here.
    if (!m_msqSvr || !HasNumber(entry.MsqIdx))
        return;
    if (entry.SessionKey.CryptKind != CryptKind_None)
        EncryptXmlFields(doc, entry.SessionKey, entry.SessionKeyForm, false, true);
    m_msqSvr->Send(doc.Xml(true, true), entry.MsqIdx, sync);
}

void ParseSvrClass::checkLinkPmsConf(ActionValue &rec, qint32 wsIdx)
{
    WsEntry &entry = mtWsList[wsIdx];
    const QString defRef3 = Attr(rec, QStringLiteral("DefRef3")).toString().trimmed();
    if (!defRef3.isEmpty())
        entry.BusiVer = GetListCount(defRef3, QStringLiteral(".")) < 4 ? WsExchange::BusiVersionOf(defRef3) : defRef3;

    const Variant cryptogram = Attr(rec, QStringLiteral("Cryptogram"));
    if (HasValue(cryptogram) || GetCardDataMask(moXmlLinkDescription) != 0) {
        const QString idx = QString::number(wsIdx);
        if (VersionBelow(entry.BusiVer, QStringLiteral("8.8.0")) && msqState(entry.MsqIdx) == CommSync)
            refuse(QStringLiteral("LinkAlive"), WsExchange::InsufficientBusiVers, wsIdx,
                   QStringLiteral("Insufficient QorBusi version < 8.8.0.0 detected"),
                   CannotProcess(QStringLiteral("LinkPmsConf")));
        if (GetCryptTagId(cryptogram) != 5)
            refuse(QStringLiteral("LinkAlive"), WsExchange::InvalidCryptKey, wsIdx,
                   QStringLiteral("Invalid CryptKey received from Idx:") + idx,
                   CannotProcess(QStringLiteral("LinkPmsConf")));
        QString key;
        const auto decipher = [&] {
            try {
                return mtCryptKeys.PrivKey.CryptKind == CryptKind_None
                           ? QString()
                           : DecryptText(cryptogram.toString(), mtCryptKeys.PrivKey);
            } catch (const RaisedError &) {
                return QString();
            }
        };
        key = decipher();
        if (key.isEmpty()) {
            const qint32 pad = mtCryptKeys.PrivKey.PadMode;
            mtCryptKeys.PrivKey.PadMode = mtCryptKeys.PubKey.PadMode = 1;
            key = decipher();
            mtCryptKeys.PrivKey.PadMode = mtCryptKeys.PubKey.PadMode = pad;
        }
        if (!key.startsWith(GetCryptTag(1))) {
            entry.SessionKey = CryptParamRec();
            QString description = QStringLiteral("Invalid CryptKey received from Idx:") + idx;
            QString action = CannotProcess(QStringLiteral("LinkPmsConf"));
            if (moComm
                && moComm->Query(QStringLiteral("SELECT * FROM ISCH WHERE ISCH_ICFG_ID = ") + QString::number(mlQorNum)
                                 + QStringLiteral(" AND ISCH_NAME = 'LinkDescription'"))) {
                const Variant stored = moComm->ReadField(Variant(QStringLiteral("ISCH_DATA")));
                if (HasValue(stored) && stored.toString() != moXmlLinkDescription.Xml(true, true)) {
                    description += QStringLiteral(" (Validation of LinkDescription in ISCH table was failed, maybe "
                                                  "other instance of QOR5 was started)");
                    action = QStringLiteral("Cannot process \"LinkPmsConf\" action, Qor5 must be restart");
                }
            }
            refuse(QStringLiteral("LinkAlive"), WsExchange::InvalidCryptKey, wsIdx, description, action);
        }
        entry.SessionKey.KeyText = key;
        entry.SessionKeyForm = GetCryptTagForm(cryptogram.toString());
        entry.SessionKey.CryptKind
            = QByteArray::fromBase64(StripCryptTag(key).toLatin1()).size() == 24 ? CryptKind_Des3 : CryptKind_Aes;
    }
    entry.LoggedIn = true;
    WsExchange::CreateLinkAlive(moXmlBusiOut, msDbsUser);
    sendToEntry(moXmlBusiOut, entry, true);
}

void ParseSvrClass::MsqRead(const ActionValue &ptRec, qint32 &piWsIdx)
{
    BusyScope busy(this);
    msActionText.clear();
    try {
        if (piWsIdx < 0 || piWsIdx >= mtWsList.size())
            throw RaisedError(System_SubscriptOutOfRange, QString(),
                              QStringLiteral("No workstation entry %1").arg(piWsIdx));
        ActionValue rec = ptRec;
        const QString name = Attr(rec, QStringLiteral("ActionName")).toString();
        const QString bare = GetActionName(rec);
        const bool link = name.startsWith(QLatin1String("Link"));

        if (name == QLatin1String("LinkPmsConf"))
            checkLinkPmsConf(rec, piWsIdx);

        const WsEntry &entry = mtWsList.at(piWsIdx);
        if (!link && VersionBelow(entry.BusiVer, QStringLiteral("8.4.0")) && msqState(entry.MsqIdx) == CommSync)
            refuse(QStringLiteral("LinkPmsConf"), WsExchange::InsufficientBusiVers, piWsIdx,
                   QStringLiteral("Insufficient QorBusi version < 8.4.0.0 detected"), CannotProcess(bare));
        // A workstation is served once its announcement was accepted.
        if (!link && piWsIdx > 0 && !entry.LoggedIn)
            refuse(QStringLiteral("LinkPmsConf"), WsExchange::InsufficientBusiVers, piWsIdx,
                   QStringLiteral("Request from Idx:%1 before an accepted LinkPmsConf refused").arg(piWsIdx),
                   CannotProcess(bare));

        const Variant wsIdx(piWsIdx);
        if (name == QLatin1String("LinkAlive") || name == QLatin1String("LinkPmsConf"))
            return;
        if (name == QLatin1String("LinkEnd")) {
            mtWsList[piWsIdx].LoggedIn = false;
            // A workstation may end its own link, never the program.
            if (WsExchange::LinkEndPassesOn(SvrHandlerContext::flags(rec, QStringLiteral("RequestType"))))
                OnError(
                    Parse_NotSupported, kClass + QStringLiteral("/MsqRead"),
                    QStringLiteral("LinkEnd of Idx:%1 asking to shut down or restart Qor5 refused (RequestType=\"%2\")")
                        .arg(piWsIdx)
                        .arg(Attr(rec, QStringLiteral("RequestType")).toString()),
                    QString(), -1);
            return;
        }
        if (!name.startsWith(ActionOutPrefix))
            throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unsupported Action:\"%1\"").arg(name));

        const bool nightAudit = HasNumber(m_config.mvCmdNa) && *m_config.mvCmdNa.numericForm() == 1;
        ActionValue copy = rec;
        if (bare == QLatin1String("NightauditStart") || kNightAudit.contains(bare)) {
            // The night audit is when the old history, wake-up calls and
            // key cards go.
            if (bare == QLatin1String("NightauditStart") && moComm)
                packTables();
            if (nightAudit)
                ForwardWsAction(rec, wsIdx);
        } else if (bare == QLatin1String("GuestIn") || bare == QLatin1String("GuestOut")
                   || bare == QLatin1String("GuestdataChange")) {
            QString handler = bare + QStringLiteral("_O");
            if (bare == QLatin1String("GuestdataChange")
                && (SvrHandlerContext::flags(rec, QStringLiteral("RequestType")) & 1))
                handler = QStringLiteral("GuestdataLang_O");
            if (runRequestHandler(handler, copy) && runRequestHandler(QStringLiteral("RoomAssignmentToPms"), copy))
                ForwardWsAction(copy, wsIdx);
            else
                answerRequestItself(copy, bare, piWsIdx);
        } else if (bare == QLatin1String("RoomEquipment")) {
            if (runRequestHandler(QStringLiteral("RoomEquipment_O"), copy))
                ForwardWsAction(copy, wsIdx);
            else
                answerRequestItself(copy, bare, piWsIdx);
        } else if (bare == QLatin1String("KeyRequest") || bare == QLatin1String("KeydataChange")
                   || bare == QLatin1String("KeyDelete")) {
            if (bare == QLatin1String("KeyRequest") && !HasNumber(Attr(copy, QStringLiteral("KeyCount"))))
                SetAttr(copy, QStringLiteral("KeyCount"), Variant(qint32(1)));
            if (runRequestHandler(bare + QStringLiteral("_O"), copy)) {
                ForwardWsAction(copy, wsIdx);
                SetAttr(copy, QStringLiteral("AnswerStat"), Variant(AnswerStatusToStr(0)));
            }
            const QString stat = Attr(copy, QStringLiteral("AnswerStat")).toString();
            if (stat == QLatin1String("UR") || stat == QLatin1String("DN") || stat == QLatin1String("DE")
                || moXmlOut.GetSchemaNum(QStringLiteral("KeyAnswerSchema_I")) < 0
                || (bare == QLatin1String("KeyDelete")
                    && moXmlIn.GetSchemaNum(QStringLiteral("KeyDeleteSchema_O")) < 0))
                answerRequestItself(copy, QStringLiteral("KeyAnswer"), piWsIdx);
        } else if (bare == QLatin1String("KeyRead")) {
            if (runRequestHandler(QStringLiteral("KeyRead_O"), copy))
                ForwardWsAction(copy, wsIdx);
            else if (Attr(copy, QStringLiteral("AnswerStat")).toString() == QLatin1String("UR")
                     || moXmlBusiOut.GetSchemaNum(QStringLiteral("KeyReadSchema_I")) >= 0)
                answerRequestItself(copy, QStringLiteral("KeyRead"), piWsIdx);
        } else if (bare == QLatin1String("WakeupSet") || bare == QLatin1String("WakeupClear")) {
            // The check of due wake-up calls sends them; the record stays here.
            runRequestHandler(QStringLiteral("IwkcChk"), copy);
        } else if (kForwarded.contains(bare)) {
            ForwardWsAction(rec, wsIdx);
        } else if (bare == QLatin1String("GuestMess") || bare == QLatin1String("GuestMessDelete")
                   || bare == QLatin1String("GuestMessText")) {
            if (bare != QLatin1String("GuestMessText")) {
                const qint32 request = SvrHandlerContext::flags(rec, QStringLiteral("RequestType"));
                if ((request & 15) == 0)
                    SetAttr(rec, QStringLiteral("RequestType"), Variant(qint32(request + 8)));
            }
            ForwardWsAction(rec, wsIdx);
        } else if (kCardRequests.contains(bare)) {
            if (copy.isRecord() && mtWsList.at(piWsIdx).SessionKey.CryptKind != CryptKind_None)
                DecryptActionFields(copy.record(), mtWsList.at(piWsIdx).SessionKey);
            if (runRequestHandler(QStringLiteral("CcCp_O"), copy))
                ForwardWsAction(copy, wsIdx);
            else if (Attr(copy, QStringLiteral("AnswerStat")).toString() == QLatin1String("UR")
                     || moXmlOut.GetSchemaNum(bare + QStringLiteral("Schema_I")) >= 0)
                answerRequestItself(copy, bare, piWsIdx);
        } else {
            throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unsupported Action:\"%1\"").arg(name));
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/MsqRead/") + error.source(), error.description(),
                msActionText, -1);
    }
    msActionText.clear();
}

bool ParseSvrClass::runRequestHandler(const QString &handler, ActionValue &copy)
{
    if (const SvrHandlerTable::Handler *run = m_requestHandlers.find(handler))
        return (*run)(copy);
    SetAttr(copy, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    OnMonDisplay(MonMessLvl3, QStringLiteral("\"") + GetActionName(copy)
                                  + QStringLiteral("\" not carried out (no handler ") + handler
                                  + QStringLiteral("), answered UR"));
    return false;
}

void ParseSvrClass::answerRequestItself(ActionValue &copy, const QString &answerName, qint32 wsIdx)
{
    const QString schema = answerName + QStringLiteral("Schema_I");
    if (moXmlBusiOut.GetSchemaNum(schema) < 0) {
        OnMonDisplay(MonMessLvl3, QStringLiteral("\"") + answerName
                                      + QStringLiteral("\" not answered to the workstation (Schema does not exist)"));
        return;
    }
    if (!HasValue(Attr(copy, QStringLiteral("AnswerStat"))))
        SetAttr(copy, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
    SetAttr(copy, QStringLiteral("ActionName"), Variant(ActionInPrefix + answerName));
    SendReplyToMsq(copy, Variant(wsIdx), Attr(copy, QStringLiteral("WSNum")), true);
}

void ParseSvrClass::ForwardWsAction(ActionValue &ptRec, const Variant &pvWsIdx)
{
    if (!HasValue(Attr(ptRec, QStringLiteral("PathId"))))
        SetAttr(ptRec, QStringLiteral("PathId"), m_config.mvHotelId);
    if (!HasValue(Attr(ptRec, QStringLiteral("CrossReference0"))) && moCol)
        SetAttr(ptRec, QStringLiteral("CrossReference0"), moCol->value(QStringLiteral("PmsHotelId")));
    const QString schema = ptRec.isRecord() ? GetRecSchemaName(ptRec.record()) : QString();
    if (SchemaHasAttr(moXmlIn, schema, QStringLiteral("AnswerStat"))
        && SchemaHasAttr(moXmlIn, schema, QStringLiteral("ClearText")))
        m_errorTexts.SetIerrText(ptRec, *this);

    ActionValue copy = ptRec;
    if (moXmlIn.GetSchemaNum(schema) < 0 && !schema.startsWith(QLatin1String("Link"))) {
        OnMonDisplay(MonMessLvl3, QStringLiteral("\"") + GetActionName(ptRec)
                                      + QStringLiteral("\" not sent to QOR object (Schema does not exist)"));
        return;
    }
    if (!m_routing.SetLastQorOut(copy, pvWsIdx, moXmlIn, *this)) {
        // The table of outstanding requests is full: the request is
        // answered rather than sent on without a way back.
        if (HasNumber(pvWsIdx, true) && ptRec.isRecord()) {
            QString reply;
            QString request;
            GetActionReqType(Variant(Attr(ptRec, QStringLiteral("ActionName")).toString()), reply, request);
            ActionValue answer = ptRec;
            SetAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
            answerRequestItself(answer, reply.isEmpty() ? GetActionName(ptRec) : reply, pvWsIdx.integerValue());
        }
        return;
    }
    if (moComm) {
        QString yres = m_config.mvYresPrfx.toString();
        QString ymes = m_config.mvYmesPrfx.toString();
        SvrIdPrefixes::ShortenIds(copy, *moComm, mlQorNum, yres, ymes);
        m_config.mvYresPrfx = Variant(yres);
        m_config.mvYmesPrfx = Variant(ymes);
    }
    if (!copy.isRecord() || !ActionTypeToXml(copy.record(), moXmlIn, CharSetArg(-1)))
        return;
    const QString error = moXmlIn.XmlError();
    if (!error.isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Xml Parse Error:\"") + error + u'"');
    OnReceived(&moXmlIn);
}

void ParseSvrClass::SendReplyToMsq(ActionValue &ptRec, const Variant &pvWsIdx, const Variant &pvWSNum, bool pbSync)
{
    const QString schema = ptRec.isRecord() ? GetRecSchemaName(ptRec.record()) : QString();
    if (SchemaHasAttr(moXmlBusiOut, schema, QStringLiteral("AnswerStat")))
        m_errorTexts.SetIerrText(ptRec, *this);
    if (!ptRec.isRecord() || !ActionTypeToXml(ptRec.record(), moXmlBusiOut, CharSetArg(-1)))
        return;

    qsizetype target = -1;
    if (HasNumber(pvWsIdx, true)) {
        target = qsizetype(pvWsIdx.integerValue());
        if (target < 0 || target >= mtWsList.size())
            throw RaisedError(System_SubscriptOutOfRange, QString(),
                              QStringLiteral("No workstation entry %1").arg(pvWsIdx.toString()));
    } else if (HasValue(pvWSNum)) {
        for (qsizetype i = 1; i < mtWsList.size() && target < 0; ++i)
            if (mtWsList.at(i).WSNum.toString() == pvWSNum.toString())
                target = i;
        if (target < 0)
            OnMonDisplay(MonMessLvl2, QStringLiteral("Routing reference invalid for: WSNum=\"") + pvWSNum.toString()
                                          + QStringLiteral("\"\r\nSending the Reply to all available MSQs"));
    }
    if (target >= 0) {
        sendToEntry(moXmlBusiOut, mtWsList.at(target), pbSync);
        return;
    }
    const QString bare = GetActionName(ptRec);
    if (IsCardAction(bare)) {
        // Card data goes to the workstation that asked or to none.
        OnError(Parse_ItemNotFound, kClass + QStringLiteral("/SendReplyToMsq"),
                QStringLiteral("No workstation known for the answer \"%1\": card answers are not sent to all "
                               "workstations")
                    .arg(bare),
                QString(), -1);
        return;
    }
    const QString text = moXmlBusiOut.Xml(true, true);
    for (qsizetype i = 1; i < mtWsList.size(); ++i) {
        if (msqState(mtWsList.at(i).MsqIdx) != CommSync)
            continue;
        moXmlBusiOut.LoadXml(text);
        sendToEntry(moXmlBusiOut, mtWsList.at(i), pbSync);
    }
}

void ParseSvrClass::SendLinkToAllMsq(XmlDocClass &poXmlBusiOut, XmlDocClass &poXmlBusiIn)
{
    if (!m_msqSvr)
        return;
    for (qsizetype i = 1; i < mtWsList.size(); ++i) {
        const Variant idx = mtWsList.at(i).MsqIdx;
        m_msqSvr->Send(moXmlLinkDescription.Xml(true, true), idx, true);
        for (XmlDocClass *set : {&poXmlBusiOut, &poXmlBusiIn}) {
            for (qint32 s = 0; s < set->SchemaItemNum(); ++s) {
                set->LoadXml(set->GetSchemaItemXml(s));
                m_msqSvr->Send(set->Xml(true, true), idx, true);
            }
        }
        CreateLinkXml(poXmlBusiOut, QStringLiteral("LinkAlive"));
        m_msqSvr->Send(poXmlBusiOut.Xml(true, true), idx, true);
    }
}

} // namespace qor
