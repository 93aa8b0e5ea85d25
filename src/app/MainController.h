// The main window's logic without a window: it builds one link controller per
// object node of the configuration, keeps them in a device-side and a
// PMS-side array with their property collections, sets the ceilings under
// which their links come up (PMS links first, then the devices), ends and
// rebuilds all links when a required one fails, carries out the queued stop
// and restart requests on its one-second state timer and hands the records
// that one side receives to the objects of the other side. A view may show
// it; it holds no widget itself.
#pragma once

#include "configeditor/EditorProgram.h"
#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "core/ObjPropertyCol.h"
#include "core/Timer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qor {

class ConfDeclarer;
class QOR5Form;
class QorErrorClass;
class RaisedError;

// What the main window needs of the service around it: the state reported
// to the service manager and the stop that ends the service.
class ServiceHooks
{
public:
    virtual ~ServiceHooks() = default;
    // The state last reported: 0 as an application, 1 stopped, 2 start
    // pending, 3 stop pending, 4 running.
    virtual qint32 State() const = 0;
    // The objects are built: the service reports that it runs.
    virtual void Ready() {}
    // A state-timer tick: a service watched by its manager shows it lives.
    virtual void Alive() {}
    // The state timer carries out the stop of the service.
    virtual void Stop() {}
    // A line for the service log.
    virtual void Log(const QString &) {}
};

class MainController : public QObject, public ControllerHost, public EditorProgram
{
    Q_OBJECT
public:
    // Bits of the init-request word.
    enum InitReqBits : qint32 {
        InitRebuild = 1,
        InitFixSilently = 2,
        InitNoBoxes = 4,
        InitIncomplete = 8,
    };
    static constexpr qint32 StopService = 64;
    // Seconds between two tries of a build that did not complete.
    static constexpr qint32 InitRetrySeconds = 60;

    using FormFactory = std::function<std::unique_ptr<QOR5Form>(MainController &host)>;

    // layers: where the objects get their layers from (nullptr: the
    // definitions). forms: how an object is made (empty: a QOR5Form on
    // those layers).
    explicit MainController(ControllerLayers *layers = nullptr, FormFactory forms = {}, QObject *parent = nullptr);
    ~MainController() override;

    // The window's load: state timer, alive watch start, first build.
    void Load(const QString &psConfigXmlName);
    // The object builder; a given word replaces InitReq.
    void Init(std::optional<qint32> piInitReq = std::nullopt);
    bool CheckInitReq(qint32 piInitReq) const override { return (miInitReq & piInitReq) == piInitReq; }
    qint32 InitReq() const { return miInitReq; }

    // ---- Supervision ----
    void ChangeLinkState(QOR5Form &poSource, qint32 piState) override;
    void TerminateAllLinks(bool pbCloseMon, bool pbUnLoadObj, qint32 piQorLinkState, qint32 piPmsLinkState);
    bool WriteLogAll();
    // True when at least one object reached the level and no required
    // object stayed below it.
    static bool AllLinksAtLeast(const std::vector<QOR5Form *> &poForms, qint32 piLevel);
    // One tick of the state timer (the timer calls it every second).
    void StateTimerTick();
    bool StateTimerEnable() const;
    void SetStateTimerEnable(bool pbEnable);

    // ---- Hand-over ----
    void QorOnComm(XmlDocClass &poXml, const Variant &pvDest) override;
    void PmsOnComm(XmlDocClass &poXml, const Variant &pvDest) override;
    qint32 ObjLinkState(const QString &psObjName) const override;

    // ---- ControllerHost ----
    qint32 StartStopReq() const override;
    void SetStartStopReq(qint32 piReq) override { miStartStopReq = piReq; }
    // A restart follows the last build no sooner than a build that did not
    // complete is tried again (InitRetrySeconds): an object that fails at
    // once again, such as on a port another program holds, cannot restart
    // the program in a loop.
    void RequestRestart() override;
    void LockShutDown(const QString &psObjName, bool pbLock) override;
    bool IsShutDownLocked(const QString &psObjName) const;
    void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption) override;
    // Where OpenConfNode goes when the program has a configuration editor
    // (empty: the node is named on the monitor).
    using ConfNodeOpener = std::function<void(const QString &, qint32, const QString &)>;
    void SetConfNodeOpener(ConfNodeOpener opener) { m_confNodeOpener = std::move(opener); }
    // The editor opens at the node and waits for the user's change (no
    // waiting editor: OpenConfNode).
    void OpenConfNodeAndWait(const QString &psPath, qint32 piErrNum, const QString &psCaption) override;
    void SetConfNodeWaiter(ConfNodeOpener waiter) { m_confNodeWaiter = std::move(waiter); }
    void ReopenSelectedConfNode() override;
    void SetConfNodeReopener(std::function<void()> reopener) { m_confNodeReopener = std::move(reopener); }
    // The editor shows a node anew that a driver wrote to (no editor: nothing).
    void RefreshConfNode(const QString &psPath) override;
    void SetConfNodeRefresher(std::function<void(const QString &)> refresher)
    {
        m_confNodeRefresher = std::move(refresher);
    }
    void ClickForm(QOR5Form &) override {}
    Variant PmsColItem(qint32 piPmsNum, const QString &psKey) const override;
    std::shared_ptr<XmlSchemaCache> LinkSchemaCache(QOR5Form &poForm) override;
    bool ConfigMode() const override { return mbConfigMode; }
    void SetConfigMode(bool pbOn) { mbConfigMode = pbOn; }
    QString ConfigXmlName() const override { return msConfigXmlName; }
    qint32 GetServiceState() const override { return m_service ? m_service->State() : 0; }
    ServiceStartFlags StartFlags() const override { return m_startFlags; }
    void SetStartFlags(const ServiceStartFlags &flags) { m_startFlags = flags; }
    void SetService(ServiceHooks *service) { m_service = service; }
    // Nobody can answer a box: every build runs as with "-I".
    void SetUnattended(bool on) { mbUnattended = on; }
    // The start-up found the database components (or was told to skip the
    // check).
    void SetDbsModeDone(bool pbDone) { mbDbsModeDone = pbDone; }
    bool DbsMode() const { return mbDbsMode; }
    void SetQorActionVer(const QString &v) { msQorActionVer = v; }
    void SetQorBusiVer(const QString &v) { msQorBusiVer = v; }
    void SetWaitForCpuSeconds(double s) { mdWaitForCpuSec = s; }

    // ---- EditorProgram ----
    qint32 editorServiceState() const override { return GetServiceState(); }
    void setEditorStartStopReq(qint32 piReq) override { SetStartStopReq(piReq); }
    qint32 editorStartStopReq() const override { return StartStopReq(); }
    void terminateLinksForEditor() override;
    void setEditorStateTimerEnable(bool pbEnable) override { SetStateTimerEnable(pbEnable); }
    bool editorPmsSchemas(XmlDocClass &out, XmlDocClass &in) override;

    // ---- What the builder made ----
    qint32 QorCount() const { return qint32(m_qorForms.size()); }
    qint32 PmsCount() const { return qint32(m_pmsForms.size()); }
    // 1-based, as the object numbers.
    QOR5Form *QorForm(qint32 n) const;
    QOR5Form *PmsForm(qint32 n) const;
    ObjPropertyCol *QorCol(qint32 n);
    ObjPropertyCol *PmsCol(qint32 n);
    std::vector<QOR5Form *> QorForms() const;
    std::vector<QOR5Form *> PmsForms() const;
    bool ObjectsBuilt() const { return mbObjectsBuilt; }
    bool LinksTerminating() const { return mbLinksTerminating; }
    // From a rule's ask for an end of all links until that termination
    // returns: the link changes of that span are the termination's own.
    bool EndOfAllLinksUnderWay() const;
    qint32 LinkAliveTimeOutErr() const { return miLinkAliveTimeOutErr; }
    QString Caption() const { return msCaption; }
    QString PrgCaption() const { return msPrgCaption; }
    bool FinalUnload() const { return mbFinalUnload; }
    QorErrorClass *Error() const { return moError; }
    // When the next try of an incomplete build is due (monotonic ms), 0 when
    // none is.
    qint64 InitRetryDue() const { return mlInitRetryDue; }
    // True while the window icon would show the links up.
    bool LinksUp() const { return mbLinksUp; }

signals:
    // A line of the main window's own monitor (errors and notes).
    void monitorLine(const QString &text);
    // The state timer carried out the shut-down: the program may end.
    void finished();
    // "+B": the alive watch asks for a beep.
    void beep();

private:
    enum class StepOutcome { Repeat, Continue, Abandon };

    void readNodeList();
    bool buildObject(bool pbDevice, qint32 n);
    bool runStep(const std::function<void()> &step, qint32 objIndex, bool objIsPms, bool &abandon);
    StepOutcome handleInitError(const RaisedError &e, qint32 objIndex, bool objIsPms);
    void abandonBuild(const QString &psWhy);
    void noteIncompleteBuild(const QString &psWhy);
    // The state timer restarts at dueMs (monotonic), told on the monitor.
    void noteRetryAt(qint64 dueMs, const QString &psWhy);
    void setDbsMode(bool &pbOn);
    void applyRegionalSettings();
    // The program's global database connections, one per child of GENERAL
    // whose name begins with "GlobalDbsConnect", by position in document
    // order. -1 closes and opens them all again (a password in the clear is
    // written back enciphered); n reconnects the one at position n. True
    // when every connection tried is connected.
    bool GlobalDbsConnect(qint32 piNum);
    // Closes the connection at position n, or all for -1; always false.
    bool CloseGlobalDbs(qint32 piNum);
    // Once a minute in database mode: a connection found lost is reconnected,
    // and a reconnection rebuilds the objects.
    void reconnectGlobalDbs();
    void composeCaption();
    void refreshIcon();
    void carryOutStop(qint32 piReq, bool pbRestart);
    void afterEvent(std::function<void()> fn);
    void handOver(std::vector<std::unique_ptr<QOR5Form>> &forms, XmlDocClass &poXml, const Variant &pvDest,
                  bool pbToPms);
    void reportError(qint32 number, const QString &source, const QString &descr, const QString &action,
                     qint32 &msgBox);
    void log(const QString &text);

    ControllerLayers *m_layers;
    FormFactory m_formFactory;
    ServiceHooks *m_service = nullptr;
    std::unique_ptr<ConfDeclarer> m_declarer;
    QorErrorClass *moError = nullptr;
    std::unique_ptr<Timer> moStateTimer;

    std::vector<std::unique_ptr<QOR5Form>> m_qorForms;
    std::vector<std::unique_ptr<QOR5Form>> m_pmsForms;
    std::vector<std::unique_ptr<ObjPropertyCol>> m_qorCols;
    std::vector<std::unique_ptr<ObjPropertyCol>> m_pmsCols;
    std::vector<bool> m_fktLogoSelQor, m_fktLogoSelPms;
    QVector<bool> m_qorLocks, m_pmsLocks;
    // The schema cache of the last link description a device object handed
    // over; every PMS object uses it.
    std::shared_ptr<XmlSchemaCache> m_linkSchemaCache;

    ServiceStartFlags m_startFlags;
    QString msConfigXmlName;
    QString msCaption = QStringLiteral("[QOR5 ");
    QString msPrgCaption = QStringLiteral("QOR5");
    QString msWaitingFor;
    QString msQorActionVer = QStringLiteral("0.0.0");
    QString msQorBusiVer;
    double mdWaitForCpuSec = 0;
    qint32 miInitReq = 0;
    qint32 miStartStopReq = 0;
    ConfNodeOpener m_confNodeOpener;
    ConfNodeOpener m_confNodeWaiter;
    std::function<void()> m_confNodeReopener;
    std::function<void(const QString &)> m_confNodeRefresher;
    qint32 miLinkAliveTimeOutErr = 0;
    qint32 miStateTimerBusy = 0;
    // Ends of all links that rules asked for and whose turn from the loop
    // has not come; and the unloads so far, which let go of them.
    qint32 miPendingTerminations = 0;
    quint32 miUnloads = 0;
    int miOuterDepth = 0;
    qint64 mlInitRetryDue = 0;
    qint64 mlLastBuildMs = -1;
    qint64 mlLastAliveMinute = 0;
    qint64 mlLastReconnectMinute = 0;
    QDateTime mtLastAliveTime;
    bool mbObjectsBuilt = false;
    bool mbLinksTerminating = false;
    bool mbConfigMode = false;
    bool mbDbsMode = false;
    bool mbDbsModeDone = false;
    bool mbFinalUnload = false;
    bool mbLinksUp = false;
    bool mbReadyReported = false;
    bool mbUnattended = false;
};

} // namespace qor
