// The link controller of one interface object and side: it owns the object's
// driver, framing layer and transport, its monitor, error object, send queue
// and receive queue, and the state of its link under the ceiling that the
// main window sets. The layers reach it only through their events; it reaches
// the main window only through its ControllerHost. It holds no widget: it is
// the object's window for run-time controls (the queues' and layers' timers),
// and a view shows its monitor.
//
// Its work is done by parts with state of their own: the link state
// (ControllerLinkState), the send road (ControllerSendRoad), the receive road
// (ControllerReceiveRoad), the double-posting check (DoublePostingCheck), the
// PMS configurations (PmsConfiguration) and the multi-PMS answers
// (MultiPmsAnswers). The members other code calls stay here and forward.
#pragma once

#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "controller/ControllerLinkState.h"
#include "controller/ControllerPartOwner.h"
#include "controller/ControllerReceiveRoad.h"
#include "controller/ControllerSendRoad.h"
#include "controller/MultiPmsAnswers.h"
#include "controller/DoublePostingCheck.h"
#include "controller/PmsConfiguration.h"
#include "controller/CachedConfAttrs.h"
#include "controller/CachedConfValue.h"
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/Timer.h"
#include "layers/CommMainClass.h"
#include "monitor/LinkStateNames.h"
#include "layers/DriverHost.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"
#include "layers/QorQueueClass.h"
#include "layers/ReceiveJournal.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/MailOwnerForm.h"
#include "monitor/MonLineTags.h"

#include <QMap>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QVector>
#include <map>
#include <memory>
#include <optional>

namespace qor {

class ActionRecord;
class MonClass;
class QorErrorClass;
class RaisedError;
class XmlDocClass;

class QOR5Form : public ControlHost,
                 public DriverHost,
                 public ErrorOwnerForm,
                 public MailOwnerForm,
                 public ControllerPartOwner
{
    Q_OBJECT
    Q_INTERFACES(qor::DriverHost qor::ErrorOwnerForm qor::MailOwnerForm)
public:
    using ControllerPartOwner::PrioLink;
    using ControllerPartOwner::PrioRouted;
    using ControllerPartOwner::PrioUrgent;
    using ControllerPartOwner::SendPriority;

    explicit QOR5Form(ControllerHost *host = nullptr, ControllerLayers *layers = nullptr, QObject *parent = nullptr);
    ~QOR5Form() override;

    // Sets the object up from its collection (put in by the main window) and
    // asks its layers to come up; False when the factory step or a layer
    // failed. Other errors are raised with "QOR5Form/Init/" in front.
    bool Init(ObjPropertyCol &poCol, bool pbShowFixedErrors);

    // ---- Link state and ceiling ----
    qint16 LinkState() const override { return qint16(m_link.State()); }
    qint32 LinkAllow() const override { return m_link.Allow(); }
    void SetLinkAllow(qint32 piState) override { m_link.SetAllow(piState); }
    // Whether ceilings set wait for the object's own send under way.
    bool LinkAllowWaits() const { return m_link.AllowsWaiting(); }
    // The ceiling and the highest link state left once the ceilings that
    // wait have followed (the ceiling and the state when none waits).
    qint32 LinkAllowLeft() const { return m_link.AllowLeft(); }
    qint32 LinkStateLeft() const { return m_link.StateLeft(); }
    // An end of all links whose end of this link waits for its own send:
    // until every ceiling that waits has followed, its changes are the
    // termination's own.
    void MarkTerminationEnd(qint32 piCeiling) { m_link.MarkTerminationEnd(piCeiling); }
    bool TerminationOwnsChanges() const { return m_link.TerminationOwnsChanges(); }
    void HoldLinkDown() override { SetLinkAllow(LinkCommOff); }
    void ChangeLinkState(qint32 piState) { m_link.Change(piState); }
    qint32 LastLinkReq() const { return m_link.LastRequest(); }

    // ---- Roads ----
    void Send(const QString &psXmlRec, qint32 piPriority) override { m_send.Send(psXmlRec, piPriority); }
    // A record of the other side's document: no text is written or parsed
    // again where the road only reads it.
    void Send(XmlDocClass &poXml, qint32 piPriority) { m_send.Send(poXml, piPriority); }
    void Received(XmlDocClass &poXmlRec) { m_receive.Received(poXmlRec); }

    // ---- Object properties ----
    QString ObjName() const override { return msObjName; }
    QString ObjType() const { return msObjType; }
    qint32 ObjNum() const;
    QString ObjLongDesc() const override;
    QString ObjInterfaceFamily() const;
    qint32 Required() const { return miRequired; }
    QorQueueClass *SendQueue() const { return moSendQ; }
    QorQueueClass *ReceiveQueue() const override { return moProtRecQ; }
    QString LogFileName() const override;
    qint32 ProtReInitOnExpEnq() const override { return miReInitOnExpEnq; }
    qint32 ProtReInitWait() const { return miReInitWait; }
    bool ProtReInitWaitFor(const QString &psTypeDescr);
    void CloseMon(bool pbWriteLogOnly) override;
    // The object is being unloaded: its receive journal is left to the
    // object built in its place, which puts back what is still in it.
    void ReleaseJournal() { m_recJournal.Close(); }
    // A copy of a journalled record left the other side's send queue for
    // the driver of the object dest; when it was the last, the record leaves
    // the journal, unless another copy was not handed on.
    void JournalCopyHandedOn(qint64 id, const QString &dest);
    // A copy of a journalled record is about to go to its driver: when it is
    // the record's last, the record is struck out of the journal file first.
    void JournalCopyHandingOn(qint64 id);
    // A copy's send to the object dest failed: the record stays in the
    // journal and is put back when the link is alive again (once its other
    // copies are settled), or before the next record this link takes in
    // while it stays alive. Until then no newer record of this journal goes
    // to dest's driver.
    void JournalCopyNotHandedOn(qint64 id, const QString &dest);
    // Whether an older record of this journal than id waits to go to dest
    // again: the copy of id is not sent before it.
    bool JournalOlderWaitsFor(qint64 id, const QString &dest) const;
    // An object of the other side refused its copy (its link was down): a
    // device's record goes again to it when the PMS links are back.
    void JournalCopyRefused(qint64 id)
    {
        if (isDevice())
            m_journalOwed.insert(id);
    }
    // Copies of a journalled record were queued on the other side.
    void JournalCopiesQueued(qint64 id, int copies) { m_journalCopies[id] += copies; }
    // The record is handed over (again): the objects that took their copy
    // of it before.
    QSet<QString> JournalHandOverStarts(qint64 id);
    // Every PMS link is alive again: what this device link's journal kept
    // because the PMS side could not take it goes again now if this link is
    // alive (else when it is).
    void PmsLinksAlive();
    // A device link became alive while every PMS link is: what this PMS
    // link's journal kept because that device could not take it goes again.
    void DeviceLinkAlive();
    void MonWriteLog();
    bool MonInStby() const;
    void SetMonInStby(bool pbMonInStby);
    void ShowMonText(qint32 messType, const QString &text) override;

    // ---- Print-outs ----
    // Prints the text on the printer that the port value and the object's
    // printer node choose. True when it was printed; False when printing is
    // off or belongs to the other side (the port value is then lowered for
    // it), for an empty text and when no printer could be found (an error
    // is reported then).
    bool PrintOut(const Variant &psPrintMsg, Variant &piPrinterPort, const Variant &psWSNum,
                  const QString &psMsgNameInfo);
    // PrintOut with the record's ClearText, PrinterPort and WSNum; a
    // document gets the port value that PrintOut left. Errors are raised
    // again with "QOR5Form/PrintOutAction/" in front of their source.
    bool PrintOutAction(XmlDocClass &poXml);
    bool PrintOutAction(const ActionRecord &poAction);
    // The print step of the send and receive roads for a record that names
    // a printer port (RoomEquipment and the payment records): it is printed,
    // and true tells that the record ends here (a RoomEquipment, or a
    // request type with bit 64); a printed record that goes on loses its
    // PrinterPort and ClearText. A record that was not printed goes on as it
    // is, with the port value PrintOut left.
    bool PrintRoadRecord(XmlDocClass &poXml, const QString &psActionName, bool pbSendRoad);

    // ---- What the object's window asks ----
    // Sends a link record (LinkStart, LinkAlive, LinkEnd) of now, made in
    // the controller's scratch document.
    void SendLinkRecord(const QString &psActionName) { sendLinkRecord(psActionName); }
    // False while a shut-down is asked for and the service still runs: the
    // window then stays.
    bool CanUnload() const;
    // The window was activated; a minimised one is brought forward.
    void WindowActivated(bool pbMinimised);
    // The monitor box's tool tip for the selected text.
    static QString MonBoxToolTip(const QString &psSelected);

    // ---- What Init read (for the views and the other roads) ----
    qint32 MonStbyLevel() const { return miMonStbyLevel; }
    qint32 LaTimeOut() const { return miLaTimeOut; }
    bool SingleThread() const { return mbSingleThread; }
    qint32 EftReqTimeOut() const { return m_pmsConf.EftReqTimeOut(); }
    QString EftReqTimeOutPct() const { return m_pmsConf.EftReqTimeOutPct(); }
    qint32 DlsReqTimeOut() const { return m_pmsConf.DlsReqTimeOut(); }
    QString DlsReqTimeOutPct() const { return m_pmsConf.DlsReqTimeOutPct(); }
    qint32 DblPostMode() const { return m_dblPost.Mode(); }
    qint32 DblPostSize() const { return m_dblPost.Size(); }
    QString DblPostFixAttr() const { return m_dblPost.FixAttr(); }
    qint32 DblPostFixMode() const { return m_dblPost.FixMode(); }
    bool DblPostAction() const { return m_dblPost.ComparesParsed(); }
    qint32 AddXPost() const { return m_multiPms.AddXPost(); }
    QString ComBufFile() const { return msComBufFile; }
    QString Caption() const { return msCaption; }
    qint16 PrnCount() const { return m_pmsConf.PrnCount(); }
    bool LinkDescrSent() const { return m_link.DescriptionSent(); }

    ObjPropertyCol &PropertyCol() override { return moPropertyCol; }
    ParseMainClass *Parse() const { return moParse; }
    ProtMainClass *Prot() const { return moProt; }
    CommMainClass *Comm() const { return moComm; }
    MonClass *Mon() const;
    QorErrorClass *Error() const { return moError; }
    ControllerHost &Host() const override { return *m_host; }
    ControlHost &Controls() override { return *this; }
    void RefreshConfNode(const QString &psPath) override;
    void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait) override;
    bool PrintReceipt(const QString &psText, const QString &psWSNum, const QString &psTitle) override;
    void TransportDidNotOpen(const QString &psCommPath, qint32 piErrNum, bool pbWait = false) override;

    // Waits, letting events run in 10 ms steps, at most piTimeOut seconds
    // (never more than 10), until the link state is one of the states.
    bool WaitForLinkState(qint32 piTimeOut, std::initializer_list<qint32> states)
    {
        return m_link.WaitFor(piTimeOut, states);
    }
    // The same until the queue holds piCount entries in piState.
    bool WaitForQueue(qint32 piTimeOut, QorQueueClass &poQueue, qint32 piCount, qint32 piState);
    // The XML text of the driver's link description; empty when that fails.
    QString GetLinkDescriptionXml() const;
    // The driver's link description as the PMS side gets it: its schema
    // cache, no cryptogram, and the request-type bits of percentage
    // time-outs (2, 128), several PMS objects (64) and postings with a
    // payment method (1).
    bool BuildLinkDescription(XmlDocClass &poXml) { return m_receive.BuildLinkDescription(poXml); }

    // ---- Path-id prefixes of a PMS object among several ----
    bool UsesPathIdPrefix() const;
    void AddPathIdPrefix(XmlDocClass &poXml);
    void RemovePathIdPrefix(XmlDocClass &poXml);
    // The leading characters of an identifier that name its PMS object.
    qint32 GetPathIdLength() const;
    // Applies a path id to the attribute of the root and of every child
    // element whose schema declares it: fill (an empty one gets it), prefix
    // (a filled one gets it in front) or strip (a leading one goes). With
    // pbPathIdIsAttr, vPathId names the element's attribute that holds it.
    void SetPathIdAttr(XmlDocClass &poXml, const QString &psAttrName, const Variant &vPathId, bool pbOnlyFilled,
                       bool pbPathIdIsAttr, bool pbStrip);

    // ---- Routing between the two sides ----
    // The objects of the other side that a received record goes to: Empty
    // (all of them), one object name, several PMS names joined by "|", an
    // array of PMS names (an inquiry sent to several PMS) or "NoProcess"
    // (a PMS record that is answered as refused). psErrAction receives a
    // routing note for the monitor.
    Variant GetRouteDest(XmlDocClass &poXmlRec, QString &psErrAction) override;
    // The link state of another object by its name ("PMS<n>", "QOR<n>");
    // CommOff for any other name.
    qint32 GetObjLinkState(const QString &psObjName) const;
    // The path numbers n of the object node's "PathId<n>" attributes, in
    // node order; an empty name means this object and is set to its name.
    QString GetPathIdList(QString &psObjName) const override;
    // How long the answers of several PMS to one inquiry are waited for.
    static constexpr qint32 MultiPmsMergeWaitMs = 30000;

signals:
    // Every line handed to the object's monitor.
    void monitorLine(qint32 messType, const qor::Variant &value);

private:
    friend class ControllerLinkState;
    friend class ControllerReceiveRoad;
    friend class ControllerSendRoad;
    friend class MultiPmsAnswers;
    class CommRelay;
    class ProtRelay;
    class ParseRelay;
    class SendQRelay;
    class RecQRelay;

    // Layer event handlers.
    void moCommEvt_ChangeCommState(qint16 piState);
    void moCommEvt_OnReceived(const QString &psBuffer);
    void moCommEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                           qint32 piMsgBox);
    void moProtEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer);
    void moProtEvt_OnReceived(const QString &psBuffer, bool pbQueueEventLock);
    void moProtEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                           qint32 piMsgBox);
    void moProtEvt_OnMonDisplay(qint32 piMessType, const Variant &psBuffer);
    void moParseEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer);
    void moParseEvt_OnReceived(XmlDocClass *poXmlIn);
    void moParseEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                            qint32 piMsgBox);
    void moError_Occurred(qint32 &number, qint32 &piMsgBox);

    // Init's parts.
    bool DefObjLayers(ObjPropertyCol &poCol, bool pbShowFixedErrors);
    void readSettings();
    void SetObjCaption();
    void writeStartLines();
    void releaseLayers();

    // Link records.
    void sendLinkRecord(const QString &psActionName);

    // Routing.
    struct DeviceRoute;
    Variant routeDevice(XmlDocClass &poXmlRec, QString &psErrAction);
    DeviceRoute deviceRouteOf(XmlDocClass &poXmlRec);
    void rememberInquiry(DeviceRoute &r, XmlDocClass &poXmlRec, const QString &dest);
    QString badPathId(DeviceRoute &r, const QString &value);
    QString routeByPathNumber(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction);
    Variant routeByReference(DeviceRoute &r, XmlDocClass &poXmlRec);
    bool routeByExtension(DeviceRoute &r, XmlDocClass &poXmlRec, Variant &dest, QString &psErrAction);
    Variant routeByPaymentMethod(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction);
    Variant routeByGuestList(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction);
    Variant routeToAlivePms(DeviceRoute &r, XmlDocClass &poXmlRec);
    void completeDeviceRoute(DeviceRoute &r, XmlDocClass &poXmlRec);
    Variant routePms(XmlDocClass &poXmlRec, QString &psErrAction);
    QString pathIdObject(const QString &psPathId, bool pbMustExist = true) const;
    QString alivePmsList() const;

    // What the parts ask of their owner.
    void ReportError(qint32 number, const QString &source, const QString &descr, const QString &action,
                     qint32 msgBox = -1) override;
    XmlDocClass *DriverXmlOut() const override;
    XmlDocClass *DriverXmlIn() const override;
    XmlDocClass *DriverLinkDescription() const override;
    void RedeclareObject() override;
    XmlDocClass &ScratchXml() override { return *moXml; }

    // Helpers.
    void display(qint32 piMessType, const Variant &value);
    void setError(qint32 number, const QString &source, const QString &descr, const QString &action,
                  qint32 msgBox = -1);
    void setError(const RaisedError &e, const QString &source, const QString &action = QString());
    bool isDevice() const { return msObjType == QStringLiteral("QOR"); }
    bool isPms() const { return msObjType == QStringLiteral("PMS"); }
    qint32 replyWaitSeconds() const;
    qint32 refNumLimit() const;
    // The number n of the general database connection
    // (GlobalDbsConnect<n>) that the transport's "Param" names.
    qint32 globalDbsNum() const;
    bool comBufferMode() const;
    // The size the buffer file may reach, in bytes (COM_BufferMaxMB, 64 MiB
    // unless set).
    qint64 comBufferLimit() const;
    // Appends a received record to the buffer file; the records it holds.
    qint32 bufferRecord(const QString &record);
    // Writes a received record (or an answer of the program's own for the
    // peer) to the receive journal; its number there, 0 without a journal.
    // A journal that cannot be written is reported once until it takes
    // records again.
    qint64 keepReceived(const QString &record, bool ownAnswer = false);

    ControllerHost *m_host;
    ControllerLayers *m_layers;

    QString msObjName;
    QString msObjType;
    QString msObjPath;
    QString msParsePath;
    QString msDrvOptPath;
    QString msCaption;
    qint32 miRequired = 0;
    QString msComBufFile;
    ReceiveJournal m_recJournal;
    bool mbJournalFailed = false;
    // Records of the driver inside the framing's send (its handshake lets
    // events run meanwhile).
    int miFramingSends = 0;
    // Copies of journalled records still waiting on the other side.
    QHash<qint64, int> m_journalCopies;
    // Journalled records one of whose copies was not handed on.
    QSet<qint64> m_journalOwed;
    // Records whose copy to an object did not get through, by number, with
    // the objects they are owed to; they go there before anything newer.
    QMap<qint64, QSet<QString>> m_journalOwedTo;
    bool mbSingleThread = false;
    ControllerLinkState m_link{*this};
    ControllerSendRoad m_send{*this};
    ControllerReceiveRoad m_receive{*this};
    MultiPmsAnswers m_multiPms{*this};
    qint32 miLaTimeOut = 3;
    PmsConfiguration m_pmsConf{*this};
    DoublePostingCheck m_dblPost{*this};
    ObjPropertyCol moPropertyCol;
    std::unique_ptr<XmlDocClass> moXml;
    QPointer<ParseMainClass> moParse;
    QPointer<ProtMainClass> moProt;
    QPointer<CommMainClass> moComm;
    QPointer<MonClass> moMon;
    QorErrorClass *moError = nullptr;
    QorQueueClass *moSendQ = nullptr;
    QorQueueClass *moProtRecQ = nullptr;
    qint32 miReInitOnExpEnq = 0;
    qint32 miReInitWait = 0;
    qint32 miMonStbyLevel = 0;
    // Settings of the object's node that every record reads.
    mutable CachedConfValue m_refNum{QStringLiteral("RefNum")};
    CachedConfValue m_routeBy{QStringLiteral("RouteBy")};
    CachedConfValue m_getPathId{QStringLiteral("GetPathId")};
    CachedConfValue m_pathIdX{QStringLiteral("PathIdX")};
    // The PMS routing's "<RouteBy><value>" attributes of the node.
    CachedConfAttrs m_routeTargets;

    std::unique_ptr<CommRelay> moCommEvt;
    std::unique_ptr<ProtRelay> moProtEvt;
    std::unique_ptr<ParseRelay> moParseEvt;
    std::unique_ptr<SendQRelay> m_sendQEvents;
    std::unique_ptr<RecQRelay> m_recQEvents;
};

} // namespace qor
