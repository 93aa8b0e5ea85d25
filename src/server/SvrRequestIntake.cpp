// The intake of workstation messages: the workstation table kept in step
// with the connections of the server transport, every received message put
// into the server's queue with the workstation it came from, and the queue
// read one message at a time.
#include "server/ParseSvrClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/CommMainSvrClass.h"
#include "layers/QorQueueClass.h"
#include "monitor/Masking.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ParseSvrClass");
// Message type of the reference-number panel of the monitor.
constexpr qint32 MonRefNumPanel = 17;

// The name of a message's first element, past any declaration.
QString RootName(const QString &text)
{
    qsizetype at = 0;
    while ((at = text.indexOf(u'<', at)) >= 0) {
        if (at + 1 < text.size() && text.at(at + 1) != u'?' && text.at(at + 1) != u'!') {
            qsizetype end = at + 1;
            while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
                ++end;
            return text.mid(at + 1, end - at - 1);
        }
        ++at;
    }
    return QString();
}

bool SameIndex(const Variant &a, const Variant &b)
{
    const std::optional<double> x = a.numericForm();
    const std::optional<double> y = b.numericForm();
    return x && y && *x == *y;
}
} // namespace

void ParseSvrClass::ChangeMsqState(qint16 piState, const Variant &piMsqIdx)
{
    try {
        if (!HasNumber(piMsqIdx))
            return;
        qsizetype at = -1;
        for (qsizetype i = 1; i < mtWsList.size() && at < 0; ++i)
            if (SameIndex(mtWsList.at(i).MsqIdx, piMsqIdx))
                at = i;
        if (at < 0) {
            if (piState != CommSync)
                return;
            WsEntry entry;
            entry.MsqIdx = Variant(RoundToIntegerWithin<qint32>(piMsqIdx).value_or(0));
            mtWsList.append(entry);
            at = mtWsList.size() - 1;
        }
        // The workstation announces its version and key again on every new
        // connection. A connection that ends keeps them until then: what it
        // sent before it ended still waits in the queue and is carried out.
        if (piState != CommSync)
            return;
        WsEntry &entry = mtWsList[at];
        entry.WSNum = Variant(QString());
        entry.BusiVer.clear();
        entry.SessionKey = CryptParamRec();
        entry.SessionKeyForm = 0;
        entry.LoggedIn = false;
    } catch (const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/ChangeMsqState/") + error.source(), error.description(),
                QString(), -1);
    }
}

qint32 ParseSvrClass::refNumLimit() const
{
    const QString text = ReadConf(GetObjPath(ConfObjRef(msObjName)), QStringLiteral("RefNum"));
    bool ok = false;
    const qint32 refNum = text.trimmed().toInt(&ok);
    if (!ok)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid value \"%1\" in: XmlPath:<%2/RefNum>")
                              .arg(text, GetObjPath(ConfObjRef(msObjName))));
    return qBound(1, refNum, MaxQueuedRequests);
}

void ParseSvrClass::MsqReceived(const QString &psBuffer, const Variant &piOutMsqIdx)
{
    BusyScope busy(this);
    try {
        Variant index;
        QString label;
        if (piOutMsqIdx.isArray() && piOutMsqIdx.elements().size() >= 2) {
            index = piOutMsqIdx.elements().at(0);
            label = piOutMsqIdx.elements().at(1).toString();
        } else {
            index = piOutMsqIdx;
            label = msMsqMonPrefix + index.toString() + QStringLiteral("/WS:")
                    + (m_msqSvr ? m_msqSvr->MsqName(index) : QString());
            if (mlMsqTcpPort != 0)
                label += u'[' + QString::number(mlMsqTcpPort) + u']';
            label += u')';
        }
        // The PMS side shows what it receives as the device side shows
        // what it sends.
        const bool mask = moCol && IsMaskNeeded(*moCol, MonRecReceived);
        OnMonDisplay(MonRecSend, label + (mask ? GetMaskedXml(psBuffer) : psBuffer));

        qsizetype at = -1;
        for (qsizetype i = 0; i < mtWsList.size() && at < 0; ++i)
            if (SameIndex(mtWsList.at(i).MsqIdx, index))
                at = i;
        // A queue that is not in step yet (its messages waited while the
        // program was down) is heard once its workstation has logged in.
        if (at < 0 && holdForLogin(psBuffer, index, label))
            return;
        if (at < 0)
            // A connection the table does not know cannot be answered.
            throw RaisedError(Parse_ItemNotFound, QString(),
                              label + QStringLiteral(" message of a connection without workstation entry dropped"));
        WsEntry &entry = mtWsList[at];
        const std::optional<QString> wsNum = GetTextAttrVal(psBuffer, QStringLiteral("WSNum"));
        if (wsNum && !wsNum->isEmpty())
            entry.WSNum = Variant(*wsNum);
        else if (entry.WSNum.toString().isEmpty() && m_msqSvr)
            entry.WSNum = Variant(m_msqSvr->MsqName(index));

        Variant obj, ref;
        qint32 both = 3;
        const qint32 waiting = moMsqQ ? moMsqQ->GetQueue(obj, ref, both, 3) : 0;
        qint32 limit = MaxQueuedRequests;
        QString refNumError;
        try {
            limit = refNumLimit();
        } catch (const RaisedError &error) {
            refNumError = error.description();
        }
        if (waiting >= MaxQueuedRequests) {
            // Beyond the hard bound the message is answered instead of
            // queued, so a flood of requests cannot grow the queue without
            // end.
            try {
                // The message may arrive while another is being read: it is
                // read in a document of its own.
                XmlDocClass message;
                message.Init(QStringLiteral("N"), true);
                message.SetSchemaCache(moXmlBusiIn.SchemaCache());
                message.LoadXml(psBuffer);
                message.SelectRootElement();
                ActionRecord record = *ActionRecord::create(GlobalActionType);
                XmlToActionType(message, record, CharSetArg(-1));
                ActionValue answer(record);
                const QString name = GetActionAttr(answer, Variant(QStringLiteral("ActionName"))).toString();
                if (name.startsWith(ActionOutPrefix) && entry.LoggedIn) {
                    QString reply;
                    QString request;
                    GetActionReqType(Variant(name), reply, request);
                    answerRequestItself(answer, reply.isEmpty() ? GetActionName(answer) : reply, qint32(at));
                }
            } catch (const RaisedError &error) {
                OnError(error.number(), kClass + QStringLiteral("/moMsqEvt_OnReceived/") + error.source(),
                        error.description(), QString(), -1);
            }
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("RefNum overflow, RefNum=\"%1\": message of %2 answered UR, not queued")
                                  .arg(waiting + 1)
                                  .arg(label));
        }
        if (moMsqQ)
            moMsqQ->SetQueue(Variant(psBuffer), Variant(qint32(at)), true, 1, Variant(), nullptr, 0);
        if (moMon)
            moMon->Display(MonRefNumPanel, Variant(QString::number(waiting + 1) + u'|'));
        if (!refNumError.isEmpty())
            throw RaisedError(Config_InvValue, QString(), refNumError);
        // Past "RefNum" the message is reported, and stays queued to be read.
        if (waiting >= limit)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("RefNum overflow, RefNum=\"%1\"").arg(waiting + 1));
    } catch (const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/moMsqEvt_OnReceived/") + error.source(), error.description(),
                QString(), -1);
    }
}

bool ParseSvrClass::holdForLogin(const QString &psBuffer, const Variant &msqIdx, const QString &label)
{
    if (!HasNumber(msqIdx))
        return false;
    const QString root = RootName(psBuffer);
    // Link records speak for themselves; card actions are never kept: their
    // fields are enciphered under a session key the login replaces, so they
    // are refused as before.
    if (root.startsWith(QLatin1String("Link")) || root.startsWith(QLatin1String("Cc"))
        || root.startsWith(QLatin1String("Cp")))
        return false;
    QStringList &held = m_heldForLogin[msqIdx.integerValue()];
    if (held.size() >= MaxHeldForLogin)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("%1 message dropped: %2 messages already wait for the connection's login")
                              .arg(label)
                              .arg(MaxHeldForLogin));
    held.append(psBuffer);
    OnMonDisplay(MonMessLvl4, label + QStringLiteral(" kept until the workstation has logged in"));
    return true;
}

void ParseSvrClass::readMessage(const QString &text, qint32 wsIdx)
{
    try {
        moXmlBusiIn.LoadXml(text);
        if (!moXmlBusiIn.XmlError().isEmpty())
            return;
        moXmlBusiIn.SelectRootElement();
        ActionRecord record = *ActionRecord::create(GlobalActionType);
        // A message that does not turn into a record is not read: half a
        // request is no request.
        if (XmlToActionType(moXmlBusiIn, record, CharSetArg(-1)))
            MsqRead(ActionValue(record), wsIdx);
    } catch (const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/moMsqQ_IsActive/") + error.source(), error.description(),
                QString(), -1);
    }
}

void ParseSvrClass::MsqQueueActive()
{
    if (mbMsqQBusy || !moMsqQ)
        return;
    mbMsqQBusy = true;
    BusyScope busy(this);
    const auto report = [this](const RaisedError &error) {
        OnError(error.number(), kClass + QStringLiteral("/moMsqQ_IsActive/") + error.source(), error.description(),
                QString(), -1);
    };
    Variant text, ref;
    qint32 pending = 1;
    qint16 found = 0;
    try {
        found = moMsqQ->GetQueue(text, ref, pending, 2);
    } catch (const RaisedError &error) {
        report(error);
    }
    if (found > 0) {
        const qint32 wsIdx = RoundToIntegerWithin<qint32>(ref).value_or(0);
        readMessage(text.toString(), wsIdx);
        // A login lets in, before anything else, what the connection sent
        // before it.
        if (wsIdx > 0 && wsIdx < mtWsList.size() && mtWsList.at(wsIdx).LoggedIn
            && HasNumber(mtWsList.at(wsIdx).MsqIdx)) {
            const QStringList held = m_heldForLogin.take(mtWsList.at(wsIdx).MsqIdx.integerValue());
            for (const QString &message : held)
                readMessage(message, wsIdx);
        }
        try {
            Variant gone, goneRef;
            qint32 inWork = 2;
            moMsqQ->GetQueue(gone, goneRef, inWork, 0);
            Variant obj, r;
            qint32 waiting = 1;
            const qint32 left = moMsqQ->GetQueue(obj, r, waiting, 1);
            if (moMon)
                moMon->Display(MonRefNumPanel, Variant(QString::number(left) + u'|'));
        } catch (const RaisedError &error) {
            report(error);
        }
    }
    mbMsqQBusy = false;
}

} // namespace qor
