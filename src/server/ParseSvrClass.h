// The driver of the interface server object (type SERV): instead of speaking
// a record protocol to a PMS it plays the PMS itself. Its transport is the
// PMS database transport; towards the PMS workstations it keeps a table of
// their connections and a queue of their received messages.
#pragma once

#include "actions/ActionValue.h"
#include "core/CryptMethods.h"
#include "core/Variant.h"
#include "layers/CommMainSvrClass.h"
#include "layers/ParseMainClass.h"
#include "server/SvrDefRefs.h"
#include "server/SvrErrorTexts.h"
#include "server/SvrHandlerTable.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrLookupContext.h"
#include "server/SvrRoutingRefs.h"
#include "server/WsEntry.h"
#include "xml/XmlDocClass.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace qor {

class CommMainClass;
class MonClass;
class QorErrorClass;
class QorQueueClass;
class SvrGuestSyncHandlers;

class ParseSvrClass : public ParseMainClass
{
    Q_OBJECT
public:
    static constexpr const char *DriverVersion = "6.15";

    explicit ParseSvrClass(QObject *parent = nullptr);
    ~ParseSvrClass() override;

    // Takes the object's parts and its interface number; a failure is
    // raised with the source "ParseSvrClass/Init".
    bool Init(ObjPropertyCol &poComm) override;
    XmlDocClass *XmlOut() override;
    XmlDocClass *XmlIn() override;
    XmlDocClass *XmlLinkDescription() override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    // The server reads no device bytes: always raises Parse_Global.
    void Received(const QString &psBuffer) override;
    // The first element of the array, unchanged: the server masks nothing.
    QString GetMonMask(const Variant &psBuffer) override;
    // The simulation entries: an action of the device side, offered with its
    // simulation values and sent through the server's own Send; a request
    // of a workstation, offered in the workstations' set and read as coming
    // from the server itself (entry 0).
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;

    // The version text of this program as a workstation library reports it:
    // "8." followed by major, minor and revision ("8.13.14.0" for 13.14.0).
    static QString OwnBusiVersion(const QString &programVersion);

    // Read-only views for the controller's displays and the tests.
    qint32 qorNum() const { return mlQorNum; }
    const QString &dbsUser() const { return msDbsUser; }
    const QList<WsEntry> &wsList() const { return mtWsList; }
    QorQueueClass *msqQueue() const { return moMsqQ; }
    XmlDocClass &xmlBusiOut() { return moXmlBusiOut; }
    XmlDocClass &xmlBusiIn() { return moXmlBusiIn; }
    const CryptKeyPair &cryptKeys() const { return mtCryptKeys; }
    // The key pair whose second key the link description publishes.
    void setCryptKeys(const CryptKeyPair &keys) { mtCryptKeys = keys; }
    const QList<Variant> &lastQorOut() const { return moLastQorOut; }

    // The controller's link state (LinkStateEnum); LinkCommOff without one.
    qint32 GetLinkState() const;

    // Every record the controller hands to the server: link records are
    // answered here, device actions go to their handler.
    void Send(const QString &psXmlOut, qint32 &piResult) override;

    // The handlers that carry out device actions ("Qor_In_Action_<name>")
    // and workstation requests (by handler name, "GuestIn_O" ...). An
    // action without a handler is answered "UR".
    SvrHandlerTable &deviceHandlers() { return m_deviceHandlers; }
    SvrHandlerTable &requestHandlers() { return m_requestHandlers; }

    // The workstation side, for the controller's displays and the tests.
    CommMainSvrClass *msqServer() const { return m_msqSvr.get(); }
    // Takes a transport made outside (the tests' scripted one) in place of
    // the one the first LinkAlive would create.
    void setMsqServer(std::unique_ptr<CommMainSvrClass> server, qint32 port);
    SvrRoutingRefs &routingRefs() { return m_routing; }
    const SvrInterfaceConfig &interfaceConfig() const { return m_config; }
    // What the lookups and handlers need of the server; raises when the
    // object has no database transport.
    SvrLookupContext lookupContext();
    // What the guest, wake-up and resynchronisation handlers work with.
    CommMainClass *comm() const;
    ObjPropertyCol *collection() const { return moCol; }
    const Variant &defaultLanguage() const { return mvDefLang; }
    const SvrErrorTexts &errorTexts() const { return m_errorTexts; }
    const SvrDefRefs &defRefs() const { return m_defRefs; }
    qint32 dataResyncDefault() const { return mlDataResyncDef; }
    SvrGuestSyncHandlers *guestSync() const { return m_guestSync.get(); }
    // The most workstation messages queued or in work before more are
    // refused ("RefNum" of the object node, capped by MaxQueuedRequests).
    static constexpr qint32 MaxQueuedRequests = 1000;
    // The most messages a queue connection may have waiting for its login.
    static constexpr qsizetype MaxHeldForLogin = 256;

    // Reading of one workstation message, given as a global action record,
    // as coming from entry wsIdx of the workstation table.
    void MsqRead(const ActionValue &ptRec, qint32 &piWsIdx);
    // One record up to the device side; wsIdx empty for link records.
    void ForwardWsAction(ActionValue &ptRec, const Variant &pvWsIdx);
    // One answer to a workstation: by index, else by WSNum, else to every
    // workstation in step.
    void SendReplyToMsq(ActionValue &ptRec, const Variant &pvWsIdx, const Variant &pvWSNum, bool pbSync);
    // The link description and both workstation schema sets to every
    // workstation, ended by LinkAlive.
    void SendLinkToAllMsq(XmlDocClass &poXmlBusiOut, XmlDocClass &poXmlBusiIn);

    // Events of the workstation transport and of the message queue.
    void ChangeMsqState(qint16 piState, const Variant &piMsqIdx);
    void MsqReceived(const QString &psBuffer, const Variant &piOutMsqIdx);
    void MsqQueueActive();

    // Answers a device action that was not carried out (why says so on the
    // monitor) with "UR": a device's request back to the device, a device's
    // answer to the workstation that asked.
    void answerDeviceAction(ActionValue &rec, const QString &why);

private:
    class MsqEvents;
    class QueueEvents;

    // The roads of the dispatch.
    void linkDescriptionRoad(ActionValue &rec);
    void schemaRoad();
    void linkStartEndRoad(ActionValue &rec);
    void linkAliveRoad(ActionValue &rec);
    void deviceActionRoad(ActionValue &rec);
    // Deletes the interface's old call history, wake-up calls and key cards.
    void packTables();

    // Rebuilds the two workstation schema sets from the server's own and
    // publishes them with the link description in the database.
    void writeIsch();
    void connectWorkstationSide();
    // The request handler of that name; without one the copy is marked "UR".
    bool runRequestHandler(const QString &handler, ActionValue &copy);
    void answerRequestItself(ActionValue &copy, const QString &answerName, qint32 wsIdx);
    void checkLinkPmsConf(ActionValue &rec, qint32 wsIdx);
    [[noreturn]] void refuse(const QString &actionName, const QString &userIdSuffix, qint32 wsIdx,
                             const QString &description, const QString &actionText);
    qint16 msqState(const Variant &msqIdx) const;
    void sendToEntry(XmlDocClass &doc, const WsEntry &entry, bool sync);
    qint32 refNumLimit() const;
    // A message of a queue connection without entry is kept until its
    // workstation logs in (the queue kept it while the program was down);
    // true when kept.
    bool holdForLogin(const QString &psBuffer, const Variant &msqIdx, const QString &label);
    // One message of the queue read as coming from that entry.
    void readMessage(const QString &text, qint32 wsIdx);
    void bindQueueEvents();

    void initSteps(ObjPropertyCol &poComm);
    static XmlDocClass *ensured(XmlDocClass &doc);

    ObjPropertyCol *moCol = nullptr;
    QPointer<QorErrorClass> moError;
    QPointer<CommMainClass> moComm;
    QPointer<MonClass> moMon;
    QPointer<QObject> moObjForm;
    QString msObjName;
    qint32 mlQorNum = 0;
    QString msDbsUser;

    XmlDocClass moXmlOut;
    XmlDocClass moXmlIn;
    XmlDocClass moXmlBusiOut;
    XmlDocClass moXmlBusiIn;
    XmlDocClass moXmlLinkDescription;

    QList<WsEntry> mtWsList;
    QHash<qint64, QStringList> m_heldForLogin; // by queue connection
    QorQueueClass *moMsqQ = nullptr;
    bool mbMsqQBusy = false;
    CryptKeyPair mtCryptKeys;
    QList<Variant> moPostInquiry;
    QList<Variant> moLastQorOut;

    // The workstation side and what the link start and alive load.
    // The sinks outlive the transport that raises into them.
    std::shared_ptr<MsqEvents> m_msqEvents;
    std::shared_ptr<QueueEvents> m_queueEvents;
    std::unique_ptr<CommMainSvrClass> m_msqSvr;
    qint32 mlMsqTcpPort = 0;
    QString msMsqInName;
    QString msMsqMonPrefix;
    SvrInterfaceConfig m_config;
    SvrDefRefs m_defRefs;
    SvrErrorTexts m_errorTexts;
    SvrRoutingRefs m_routing;
    SvrHandlerTable m_deviceHandlers;
    SvrHandlerTable m_requestHandlers;
    QStringList msArPayMeth;
    // The last trace mark of the handlers' timed trace lines.
    float m_traceMark = 0;
    Variant mvDefLang;
    bool mbYsgiViews = false;
    qint32 mlDataResyncDef = 0; // default selection of the data resynchronisation
    qint32 mlRoomRights = 0;
    QString msActionText; // action text of the error being raised while reading
    std::unique_ptr<SvrGuestSyncHandlers> m_guestSync;
};

} // namespace qor
