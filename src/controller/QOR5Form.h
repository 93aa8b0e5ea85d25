// The link controller of one interface object and side: it owns the object's
// driver, framing layer and transport, its monitor, error object, send queue
// and receive queue, and the state of its link under the ceiling that the
// main window sets. The layers reach it only through their events; it reaches
// the main window only through its ControllerHost. It holds no widget: it is
// the object's window for run-time controls (the queues' and layers' timers),
// and a view shows its monitor.
#pragma once

#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/Timer.h"
#include "layers/CommMainClass.h"
#include "monitor/LinkStateNames.h"
#include "layers/DriverHost.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"
#include "layers/QorQueueClass.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/MailOwnerForm.h"
#include "monitor/MonLineTags.h"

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

class QOR5Form : public ControlHost, public DriverHost, public ErrorOwnerForm, public MailOwnerForm
{
    Q_OBJECT
    Q_INTERFACES(qor::DriverHost qor::ErrorOwnerForm qor::MailOwnerForm)
public:
    // Send priorities.
    enum SendPriority : qint32 {
        PrioRouted = 0, // sent by the queue's activation timer
        PrioLink = 1,   // link records and own replies: processed before Send returns
        PrioUrgent = 4, // cancel requests and own posting answers: taken first
    };

    explicit QOR5Form(ControllerHost *host = nullptr, ControllerLayers *layers = nullptr,
                      QObject *parent = nullptr);
    ~QOR5Form() override;

    // Sets the object up from its collection (put in by the main window) and
    // asks its layers to come up; False when the factory step or a layer
    // failed. Other errors are raised with "QOR5Form/Init/" in front.
    bool Init(ObjPropertyCol &poCol, bool pbShowFixedErrors);

    // ---- Link state and ceiling ----
    qint16 LinkState() const override { return qint16(miLinkState); }
    qint32 LinkAllow() const override { return miLinkAllow; }
    void SetLinkAllow(qint32 piState) override;
    void HoldLinkDown() override;
    void ChangeLinkState(qint32 piState);
    qint32 LastLinkReq() const { return miLastLinkReq; }

    // ---- Roads ----
    void Send(const QString &psXmlRec, qint32 piPriority) override;
    void Received(XmlDocClass &poXmlRec);

    // ---- Object properties ----
    QString ObjName() const override { return msObjName; }
    QString ObjType() const { return msObjType; }
    qint32 ObjNum() const;
    QString ObjLongDesc() const override;
    QString ObjInterfaceFamily() const;
    qint32 Required() const { return miRequired; }
    QorQueueClass *SendQueue() const { return moSendQ; }
    QorQueueClass *ReceiveQueue() const { return moProtRecQ; }
    QString LogFileName() const override;
    qint32 ProtReInitOnExpEnq() const override { return miReInitOnExpEnq; }
    qint32 ProtReInitWait() const { return miReInitWait; }
    bool ProtReInitWaitFor(const QString &psTypeDescr);
    void CloseMon(bool pbWriteLogOnly) override;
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
    qint32 EftReqTimeOut() const { return mlEftReqTimeOut; }
    QString EftReqTimeOutPct() const { return msEftReqTimeOutPct; }
    qint32 DlsReqTimeOut() const { return mlDlsReqTimeOut; }
    QString DlsReqTimeOutPct() const { return msDlsReqTimeOutPct; }
    qint32 DblPostMode() const { return miDblPostMode; }
    qint32 DblPostSize() const { return miDblPostSize; }
    QString DblPostFixAttr() const { return msDblPostFixAttr; }
    qint32 DblPostFixMode() const { return miDblPostFixMode; }
    bool DblPostAction() const { return mbDblPostAction; }
    qint32 AddXPost() const { return miAddXPost; }
    QString ComBufFile() const { return msComBufFile; }
    QString Caption() const { return msCaption; }
    qint16 PrnCount() const { return miPrnCount; }
    bool LinkDescrSent() const { return mbLinkDescrSent; }

    ObjPropertyCol &PropertyCol() { return moPropertyCol; }
    ParseMainClass *Parse() const { return moParse; }
    ProtMainClass *Prot() const { return moProt; }
    CommMainClass *Comm() const { return moComm; }
    MonClass *Mon() const;
    QorErrorClass *Error() const { return moError; }
    ControllerHost &Host() const { return *m_host; }
    ControlHost &Controls() override { return *this; }
    void RefreshConfNode(const QString &psPath) override;

    // Waits, letting events run in 10 ms steps, at most piTimeOut seconds
    // (never more than 10), until the link state is one of the states.
    bool WaitForLinkState(qint32 piTimeOut, std::initializer_list<qint32> states);
    // The same until the queue holds piCount entries in piState.
    bool WaitForQueue(qint32 piTimeOut, QorQueueClass &poQueue, qint32 piCount, qint32 piState);
    // The XML text of the driver's link description; empty when that fails.
    QString GetLinkDescriptionXml() const;
    // The driver's link description as the PMS side gets it: its schema
    // cache, no cryptogram, and the request-type bits of percentage
    // time-outs (2, 128), several PMS objects (64) and postings with a
    // payment method (1).
    bool BuildLinkDescription(XmlDocClass &poXml);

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
    Variant GetRouteDest(XmlDocClass &poXmlRec, QString &psErrAction);
    // The link state of another object by its name ("PMS<n>", "QOR<n>");
    // CommOff for any other name.
    qint32 GetObjLinkState(const QString &psObjName) const;
    // The path numbers n of the object node's "PathId<n>" attributes, in
    // node order; an empty name means this object and is set to its name.
    QString GetPathIdList(QString &psObjName) const;
    // How long the answers of several PMS to one inquiry are waited for.
    static constexpr qint32 MultiPmsMergeWaitMs = 30000;

signals:
    // Every line handed to the object's monitor.
    void monitorLine(qint32 messType, const qor::Variant &value);

private:
    class CommRelay;
    class ProtRelay;
    class ParseRelay;
    class SendQRelay;
    class RecQRelay;

    // Layer event handlers.
    void moCommEvt_ChangeCommState(qint16 piState);
    void moCommEvt_OnReceived(const QString &psBuffer);
    void moCommEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                           const QString &psAction, qint32 piMsgBox);
    void moProtEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer);
    void moProtEvt_OnReceived(const QString &psBuffer, bool pbQueueEventLock);
    void moProtEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                           const QString &psAction, qint32 piMsgBox);
    void moProtEvt_OnMonDisplay(qint32 piMessType, const Variant &psBuffer);
    void moParseEvt_OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer);
    void moParseEvt_OnReceived(XmlDocClass *poXmlIn);
    void moParseEvt_OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                            const QString &psAction, qint32 piMsgBox);
    void moProtRecQ_IsActive();
    void moSendQ_IsActive();
    void moSendQ_ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef,
                            qint32 piState);
    void moError_Occurred(qint32 &number, qint32 &piMsgBox);

    // Init's parts.
    bool DefObjLayers(ObjPropertyCol &poCol, bool pbShowFixedErrors);
    void initParts();
    void readSettings();
    void readRequestTimeOut(const QString &attr, qint32 &timeOut, QString &pct);
    void SetObjCaption();
    void writeStartLines();
    void releaseLayers();

    // Link state.
    void LetLinkState(qint32 piState);
    void settleSendQueue();
    void replayComBuffer();
    void sendLinkRecord(const QString &psActionName);

    // Send path.
    void sendRecord(const QString &psXmlRec, qint32 piPriority);
    bool prepareLinkDescription();
    bool prepareSchema();
    bool preparePmsConf();
    void prepareLinkAlive(qint32 piPriority, const QString &psXmlRec);
    void QueueRecord(XmlDocClass &poXml, qint32 piPriority, const Variant &vTimeOut);
    Variant requestTimeOut();
    void showSendCount();
    void reportSendCountOverflow(qint32 count);
    void refreshMonitorMasking(bool withLinkDescription);

    // Double-posting check: 0 new, 1 a re-posting only reported, 2 a
    // double posting not to pass on (psDescr and psAction say why).
    qint32 DblPstQueueChk(XmlDocClass &poXml, QString &psDescr, QString &psAction);
    // A PostAnswer to the device completes its stored posting.
    void registerPostAnswer(qint32 piPriority, const Variant &vTimeOut);
    // Writes the stored postings to their file, before the posting or its
    // answer goes on, so that a rebuild or a restart still knows them.
    void keepPostings();
    // Appends a received record to the buffer file; the records it holds.
    qint32 bufferRecord(const QString &record);

    // Multi-PMS: answers of several PMS, cross postings, data
    // resynchronisation and the transfer tables of the PMS configurations.
    void CheckMultiPmsRecord(XmlDocClass &poXml, bool &pbSend);
    void SetPmsTrTab(XmlDocClass &poXml);
    void mergeInquiryAnswers(XmlDocClass &poXml, bool &pbSend, const QString &origin, const QString &requestXml);
    void finishMerge(const QString &origin, XmlDocClass &poXml);
    void mergeTimedOut(const QString &origin);
    void postingAnswer(XmlDocClass &poXml, bool &pbSend, const QString &origin);
    void crossPosting(XmlDocClass &poXml, const QString &origin);
    void crossGuestCheck(XmlDocClass &poXml, const QString &origin, const QString &pathId);
    Variant routeDevice(XmlDocClass &poXmlRec, QString &psErrAction);
    Variant routePms(XmlDocClass &poXmlRec, QString &psErrAction);
    QString pathIdObject(const QString &psPathId, bool pbMustExist = true) const;
    QString alivePmsList() const;
    // Entries of a queue by the origin of their records.
    void clearOrigin(QorQueueClass &poQueue, const QString &psOrigin);
    bool peekOrigin(QorQueueClass &poQueue, const QString &psOrigin, QString &psXml, QString &psKey,
                    qint32 piState = 1, qint32 piOrdinal = 0);
    // A stored record's text loaded into doc with the cache of its direction.
    void loadStored(XmlDocClass &doc, const QString &psXml) const;
    // The action name of a stored record's text.
    static QString storedAction(const QString &psXml);
    // A cross-posting entry: the record's text and its path number, which
    // the record's schema need not declare.
    static Variant storedRecord(const QString &psXml, const QString &psPathId);
    static QString storedText(const Variant &pvEntry);
    static QString storedPath(const Variant &pvEntry);

    // Receive path.
    void receiveRecord(XmlDocClass &poXmlRec, const QString &name, bool &goOn, qint32 &step);
    void markPathId(XmlDocClass &poXmlRec);
    void matchAnswer(XmlDocClass &poXmlRec, const QString &name);
    void receiveLinkEnd(XmlDocClass &poXmlRec);
    void receiveLinkStart();
    void receiveLinkAlive();
    void receiveLinkDescription(XmlDocClass &poXmlRec);
    bool receiveSchema(XmlDocClass &poXmlRec);
    void receivePmsConf(XmlDocClass &poXmlRec);
    bool holdDeviceRecord(XmlDocClass &poXmlRec, const QString &name);
    void routeRecord(XmlDocClass &poXmlRec, const QString &name);
    void sendUnsuccessfulReply(XmlDocClass &poXmlRec);

    // Local answers.
    bool answerSchemaKnown(const QString &answerName) const;
    // The unsuccessful answer of a request, fed into the receive road as if
    // the driver had parsed it; CardUsage becomes 0 for CcUsage, and for
    // CpUsage when clearCpUsage is set.
    void feedLocalAnswer(const ActionRecord &request, const QString &answerName, qint32 status,
                         const QString &clearText, bool clearCpUsage);

    // Helpers.
    void display(qint32 piMessType, const Variant &value);
    void setError(qint32 number, const QString &source, const QString &descr, const QString &action,
                  qint32 msgBox = -1);
    void setError(const RaisedError &e, const QString &source, const QString &action = QString());
    bool isDevice() const { return msObjType == QStringLiteral("QOR"); }
    bool isPms() const { return msObjType == QStringLiteral("PMS"); }
    qint32 replyWaitSeconds() const;
    qint32 refNumLimit() const;
    bool comBufferMode() const;
    // The size the buffer file may reach, in bytes (COM_BufferMaxMB, 64 MiB
    // unless set).
    qint64 comBufferLimit() const;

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
    QString msDblPostFile; // the stored postings of the double-posting check
    bool mbSingleThread = false;
    qint16 miPrnCount = 0;
    // Not initialised (CommOff) until Init has made the layers.
    qint32 miLinkState = LinkCommOff;
    qint32 miLinkAllow = LinkCommOff;
    qint32 miLastLinkReq = 0;
    qint32 miLaTimeOut = 3;
    bool mbLinkDescrSent = false;
    struct PmsConf
    {
        QString Xml;
        bool Done = false;
    };
    QVector<PmsConf> mtPmsConf; // index 0 unused: path ids count from 1
    std::unique_ptr<QorQueueClass> moMultiPmsQ;
    qint32 miMultiPmsWait = 0;
    qint32 miAddXPost = 0;
    std::unique_ptr<QorQueueClass> moAddXPostQ;
    qint32 mlEftReqTimeOut = 0;
    QString msEftReqTimeOutPct;
    bool mbEftReqTimeOutSet = false;
    qint32 mlDlsReqTimeOut = 0;
    QString msDlsReqTimeOutPct;
    bool mbDlsReqTimeOutSet = false;
    qint32 miDblPostMode = 0;
    qint32 miDblPostSize = 0;
    QString msDblPostFixAttr;
    qint32 miDblPostFixMode = 0;
    bool mbDblPostAction = true;
    ObjPropertyCol moPropertyCol;
    std::unique_ptr<XmlDocClass> moXml;
    std::unique_ptr<XmlDocClass> moSendXml;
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

    std::unique_ptr<CommRelay> moCommEvt;
    std::unique_ptr<ProtRelay> moProtEvt;
    std::unique_ptr<ParseRelay> moParseEvt;
    std::unique_ptr<SendQRelay> m_sendQEvents;
    std::unique_ptr<RecQRelay> m_recQEvents;

    // Receive-queue handler.
    bool mbRecQBusy = false;
    qint16 miRecQPriority = 0;
    // Send-queue handler.
    bool mbSendQBusy = false;
    // Receive path: the link-alive deadline, seconds on the deadline clock.
    double msngLaDeadline = 0;

    // Multi-PMS transfer tables, indexed by path number (index 0 unused).
    QVector<QString> msPayMethList;     // "|" payment methods routed to the path
    QVector<QString> msSalesOutletList; // "|" sales outlets, "*" for all, or empty
    QVector<QStringList> moPmsTrTab;    // extension numbers of the path
    QVector<std::optional<QStringList>> moPmsTrPM; // payment-method table as sent
    QVector<QString> msPmsRoomPayMeth;  // "," room payment methods the PMS sent
    qint32 miResyncCount = 0;
    // Answers of several PMS to one inquiry, by origin, until all are in.
    struct PendingMerge
    {
        QStringList answers;
        qint32 limit = 0;
        std::unique_ptr<Timer> timer;
    };
    std::map<QString, PendingMerge> m_merges;
    bool mbMergedSend = false;
    // Answers still owed by PMS objects that a merge gave up on, by origin:
    // they come too late and are not passed on.
    std::map<QString, qint32> m_lateAnswers;
};

} // namespace qor
