// The main window's logic: load, the object builder with its one error
// handler, and what the objects ask of the window (locks, collections).
#include "app/MainController.h"

#include "core/CheckedArithmetic.h"
#include "core/ValueTests.h"
#include "controller/QOR5Form.h"
#include "core/CollectionRoutines.h"
#include "core/CommandLine.h"
#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/GeneralDefinitions.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "server/CommDbsGlobalClass.h"

namespace qor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kInitSource = QStringLiteral("Qor5MDIForm/Init/");
} // namespace

MainController::MainController(ControllerLayers *layers, FormFactory forms, QObject *parent)
    : QObject(parent),
      m_layers(layers ? layers : &DefinitionLayers::instance()),
      m_formFactory(std::move(forms)),
      m_declarer(std::make_unique<ConfDeclarer>(DeclarePolicy::Editor))
{
    if (!m_formFactory)
        m_formFactory = [this](MainController &host) { return std::make_unique<QOR5Form>(&host, m_layers); };
    moError = new QorErrorClass(this);
    connect(moError, &QorErrorClass::Occurred, this,
            [this](qint32 &, qint32 &msgBox) {
                log(moError->ErrMsg());
                if (msgBox >= 0)
                    moError->AskUser(msgBox, QStringLiteral("Error in [QOR5MDI]"));
            },
            Qt::DirectConnection);
}

MainController::~MainController()
{
    if (moStateTimer)
        moStateTimer->setEnabled(false);
    mbLinksTerminating = true;
    m_qorForms.clear();
    m_pmsForms.clear();
    CloseGlobalDbs(-1);
    GlobalDbsList::instance().clear();
}

void MainController::log(const QString &text)
{
    emit monitorLine(text);
    if (m_service && m_startFlags.runAsApplication == false)
        m_service->Log(text);
}

void MainController::reportError(qint32 number, const QString &source, const QString &descr, const QString &action,
                                 qint32 &msgBox)
{
    moError->SetError(number, source, descr, action, msgBox);
}

void MainController::Load(const QString &psConfigXmlName)
{
    msConfigXmlName = psConfigXmlName;
    // The ticks of this level are the outermost; a tick that comes while
    // an object waits inside its own call runs deeper.
    miOuterDepth = EventLoop::pumpDepth();
    moStateTimer = EventLoop::current().createTimer();
    moStateTimer->setTickHandler([this] { StateTimerTick(); });
    moStateTimer->setInterval(1000);
    moStateTimer->setEnabled(true);
    mtLastAliveTime = EventLoop::current().now();
    mlLastAliveMinute = mtLastAliveTime.toSecsSinceEpoch() / 60;
    Init(0);
}

bool MainController::StateTimerEnable() const
{
    return moStateTimer && moStateTimer->isEnabled();
}

void MainController::SetStateTimerEnable(bool pbEnable)
{
    if (moStateTimer)
        moStateTimer->setEnabled(pbEnable);
}

// ---- Builder ----

void MainController::readNodeList()
{
    // Objects replaced by a new list go once none of their calls is on the
    // stack.
    for (auto *forms : {&m_qorForms, &m_pmsForms})
        for (std::unique_ptr<QOR5Form> &form : *forms)
            EventLoop::current().releaseLater(form.release());
    m_qorForms.clear();
    m_pmsForms.clear();
    m_qorCols.clear();
    m_pmsCols.clear();
    m_fktLogoSelQor.clear();
    m_fktLogoSelPms.clear();

    XmlDocClass &doc = GetConfDoc();
    doc.SelectRootElement();
    QStringList names;
    if (doc.SelectItemList(GetRootPath() + QStringLiteral("/*")))
        for (qint32 i = 0; i < doc.GetItemCount(); ++i)
            names.append(doc.GetItemName(i));
    for (const QString &name : names) {
        const bool device = name.startsWith(QLatin1String("QOR"));
        if (!device && !name.startsWith(QLatin1String("PMS")))
            continue;
        auto &forms = device ? m_qorForms : m_pmsForms;
        auto &cols = device ? m_qorCols : m_pmsCols;
        auto &sel = device ? m_fktLogoSelQor : m_fktLogoSelPms;
        // Numbered by position within the side, not by the node's digits.
        const QString objName = (device ? QStringLiteral("QOR") : QStringLiteral("PMS"))
            + QString::number(forms.size() + 1);
        forms.push_back(m_formFactory(*this));
        forms.back()->setProperty("Caption", QStringLiteral("[") + objName + QStringLiteral("] -> "));
        cols.push_back(std::make_unique<ObjPropertyCol>());
        const bool selected = HasValue(Variant(ReadConf(GetParsePath(objName), QStringLiteral("FktLogo"), true)));
        sel.push_back(selected);
        SetColItem(*cols.back(), Variant(selected), QStringLiteral("FktLogoSel"));
    }
    mbObjectsBuilt = true;
}

void MainController::setDbsMode(bool &pbOn)
{
    if (!mbDbsModeDone)
        pbOn = false;
    mbDbsMode = pbOn;
}

bool MainController::GlobalDbsConnect(qint32 piNum)
{
    GlobalDbsList &list = GlobalDbsList::instance();
    const auto isDbsError
        = [](qint32 n) { return n == DataBase_Global || n == DataBase_NotConnect || n == DataBase_LogIn; };
    const auto source = [](qint32 n, const RaisedError &e) {
        return QStringLiteral("Qor5MDIForm/GlobalDbsConnect(%1)/").arg(n) + e.source();
    };
    // Headless (no boxes) a database error is shown at once; otherwise the
    // last one is kept for the builder, which asks what to do.
    std::optional<RaisedError> kept;
    const auto dbsError = [&](qint32 n, const RaisedError &e) {
        if (!isDbsError(e.number()))
            throw;
        if (CheckInitReq(InitNoBoxes)) {
            qint32 box = -1;
            reportError(e.number(), source(n, e), e.description(), QString(), box);
        } else {
            kept = RaisedError(e.number(), source(n, e), e.description());
        }
    };
    if (piNum >= 0) {
        CommDbsGlobalClass *connection = list.DbsConnect(piNum);
        try {
            return connection->Connect(true) == CommSync;
        } catch (const RaisedError &e) {
            if (!isDbsError(e.number()))
                throw;
            qint32 box = CheckInitReq(InitNoBoxes) ? -1 : 48;
            reportError(e.number(), source(piNum, e), e.description(), QString(), box);
            return false;
        }
    }

    CloseGlobalDbs(-1);
    bool result = true;
    const QString prefix = QStringLiteral("GlobalDbsConnect");
    qint32 n = 0;
    QString name;
    for (qint32 j = 0;; ++j) {
        ReadConfItem(GetGeneralPath() + QStringLiteral("/*"), j, name);
        if (name.isEmpty())
            break;
        if (!name.startsWith(prefix))
            continue;
        if (list.size() <= n)
            list.append(new CommDbsGlobalClass(this));
        CommDbsGlobalClass *connection = list.DbsConnect(n);
        const QString path = GetGeneralPath() + QLatin1Char('/') + name;
        // A password in the clear is enciphered and written back, so that
        // the file holds it only so from now on.
        QString password = ReadConf(path, QStringLiteral("Pwd"));
        if (!IsCrypted(Variant(password))) {
            password = EncryptText(password, GetDefCryptParam(), 2);
            WriteConf(path, QStringLiteral("Pwd"), true, password);
        }
        const QString user = ReadConf(path, QStringLiteral("User"));
        const QString alias = ReadConf(path, QStringLiteral("Alias"));
        connection->Init(user, alias, password);
        try {
            if (connection->Connect(false) != CommSync)
                result = false;
        } catch (const RaisedError &e) {
            dbsError(n, e);
            result = false;
        }
        ++n;
    }
    if (kept)
        throw *kept;
    return result;
}

bool MainController::CloseGlobalDbs(qint32 piNum)
{
    GlobalDbsList &list = GlobalDbsList::instance();
    for (qint32 n = 0; n < qint32(list.size()); ++n) {
        if (piNum >= 0 && n != piNum)
            continue;
        list.DbsConnect(n)->Closed();
    }
    return false;
}

void MainController::applyRegionalSettings()
{
    const QString general = GetGeneralPath();
    ApplyRegionalItems([&general](const QString &item) { return ReadConf(general, item, true); });
}

void MainController::composeCaption()
{
    const QString value = ReadConf(GetGeneralPath(), QStringLiteral("PrgCaption"));
    const QString sep = QStringLiteral("\"|\"");
    const QString subtitle = TrimSubStr(GetListItem(value, 1, sep), QStringLiteral("\""));
    msPrgCaption = TrimSubStr(GetListItem(value, 0, sep), QStringLiteral("\""));
    QString caption = QStringLiteral("[") + msPrgCaption + QStringLiteral(" V") + QStringLiteral(QOR_VERSION_TEXT)
        + QStringLiteral("]");
    if (mbConfigMode)
        caption += QStringLiteral(" ConfigMode!!!");
    if (HasValue(Variant(subtitle)))
        caption += QStringLiteral(" -> ") + subtitle;
    else if (!m_qorForms.empty())
        caption += QStringLiteral(" -> ") + m_qorForms.front()->ObjLongDesc();
    else
        caption += QStringLiteral(" -> ");
    msCaption = caption;
}

MainController::StepOutcome MainController::handleInitError(const RaisedError &e, qint32 objIndex, bool objIsPms)
{
    const bool noBoxes = CheckInitReq(InitNoBoxes);
    QString action = QStringLiteral("Init unsuccessful!");
    auto line = [&action](const QString &text) { action += kCrLf + text; };
    qint32 box = noBoxes ? -1 : 50;
    QString source = kInitSource + e.source();
    const qint32 n = e.number();
    if (n == Config_InvValue || n == Config_ElementNotFound || n == Config_AttrNotFound) {
        if (CheckInitReq(InitFixSilently))
            return StepOutcome::Repeat;
        line(QStringLiteral(" Use \"Retry\" to fix this ConfigXml Error automatically"));
        line(QStringLiteral(" Use \"Ignore\" to fix all ConfigXml Error automatically"));
        box = noBoxes ? -1 : 562;
        reportError(n, source, e.description(), action, box);
        if (box == 4)
            return StepOutcome::Repeat;
        if (box == 5) {
            miInitReq |= InitFixSilently;
            return StepOutcome::Repeat;
        }
        return StepOutcome::Abandon;
    }
    if (n == DataBase_Global || n == DataBase_NotConnect || n == DataBase_LogIn) {
        action = QStringLiteral("GlobalDbsConnect unsuccessful!");
        line(QStringLiteral(" Use \"Retry\" to fix this ConfigXml Error manually"));
        line(QStringLiteral(" Use \"Ignore\" to continue without DatabaseConnect (reconnect as soon as possible)"));
        box = noBoxes ? -1 : 306;
        reportError(n, e.source(), e.description(), action, box);
        return StepOutcome::Continue;
    }
    const QString objName = (objIsPms ? QStringLiteral("PMS") : QStringLiteral("QOR")) + QString::number(objIndex);
    if (n == Config_InvValue_CommPort) {
        const bool unattended = CheckCmdSwitch(CmdSwitch_Unattended);
        line(QStringLiteral(" Use \"Retry\" to set the CommPort manually"));
        if (!unattended)
            line(QStringLiteral(" Use \"Ignore\" to continue with default CommPort"));
        box = unattended ? 53 : 306;
        reportError(n, source, e.description(), action, box);
        if (box == 5)
            return StepOutcome::Repeat;
        if (box == 4) {
            const QString dbs = GetCommPath(objName) + QStringLiteral("/DBS");
            const bool tcp = ConfExist(dbs, QStringLiteral("MsqTcpPort"));
            const QString node = tcp ? dbs : GetCommPath(objName);
            const QString attr = tcp ? QStringLiteral("MsqTcpPort") : QStringLiteral("Port");
            if (ConfExist(node, attr)) {
                WriteConf(node, attr, true, QStringLiteral(" "));
                OpenConfNode(node, Config_InvValue_CommPort, QString());
            }
        }
        return StepOutcome::Abandon;
    }
    if (n == Config_AttrNotFound_QorNum) {
        line(QStringLiteral(" Use \"Retry\" to set the QorNum manually"));
        line(QStringLiteral(" Use \"Ignore\" to continue with default QorNum=\"1\""));
        box = noBoxes ? -1 : 306;
        reportError(n, source, e.description(), action, box);
        if (noBoxes || box == 5)
            return StepOutcome::Repeat;
        if (box == 4) {
            const QString parse = GetParsePath(objName);
            OpenConfNode(parse + QStringLiteral("/") + ReadConf(parse, QStringLiteral("FktLogo"), true),
                         Config_AttrNotFound_QorNum, QString());
            return StepOutcome::Repeat;
        }
        return StepOutcome::Abandon;
    }
    if (n == EMail_InvAccount) {
        line(QStringLiteral(" Use \"Retry\" to to fix this ConfigXml Error manually"));
        line(QStringLiteral(" Use \"Ignore\" to continue without ErrorEMail feature"));
        box = noBoxes ? -1 : 306;
        reportError(n, source, e.description(), action, box);
        if (box == 4) {
            OpenConfNode(GetGeneralPath() + QStringLiteral("/ErrorEMail"), EMail_InvAccount, QString());
            return StepOutcome::Abandon;
        }
        if (noBoxes || box == 5) {
            WriteConf(GetGeneralPath(), QStringLiteral("ErrorEMail"), true, QStringLiteral("N"));
            return StepOutcome::Repeat;
        }
        return StepOutcome::Abandon;
    }
    reportError(n, source, e.description(), action, box);
    return box == 4 ? StepOutcome::Repeat : StepOutcome::Abandon;
}

bool MainController::runStep(const std::function<void()> &step, qint32 objIndex, bool objIsPms, bool &abandon)
{
    // A configuration error that keeps coming back after its repair is not
    // repeated for ever.
    for (int tries = 0; tries < 20; ++tries) {
        try {
            step();
            return true;
        } catch (const RaisedError &e) {
            switch (handleInitError(e, objIndex, objIsPms)) {
            case StepOutcome::Repeat:
                continue;
            case StepOutcome::Continue:
                return true;
            case StepOutcome::Abandon:
                abandon = true;
                return false;
            }
        }
    }
    abandon = true;
    return false;
}

void MainController::noteIncompleteBuild(const QString &psWhy)
{
    // A build that did not complete is tried again by the state timer, so
    // an unattended program never sits idle without saying so.
    noteRetryAt(EventLoop::current().monotonicMs() + qint64(InitRetrySeconds) * 1000, psWhy);
}

void MainController::noteRetryAt(qint64 dueMs, const QString &psWhy)
{
    mlInitRetryDue = dueMs;
    const qint64 inMs = dueMs - EventLoop::current().monotonicMs();
    const QString at = EventLoop::current().now().addMSecs(inMs).toString(QStringLiteral("HH:mm:ss"));
    const QString text = psWhy + QStringLiteral(" --> next try at ") + at;
    emit monitorLine(text);
    if (m_service)
        m_service->Log(text);
}

void MainController::RequestRestart()
{
    const qint64 due = mlLastBuildMs + qint64(InitRetrySeconds) * 1000;
    if (mlLastBuildMs < 0 || EventLoop::current().monotonicMs() >= due) {
        SetStartStopReq(StopTerminateLinks | StopRestart | StopUnloadObjects | StopCloseMonitors);
        return;
    }
    if (mlInitRetryDue == 0 || mlInitRetryDue > due)
        noteRetryAt(due, QStringLiteral("ReStart asked within %1 s of the last start").arg(InitRetrySeconds));
}

void MainController::abandonBuild(const QString &psWhy)
{
    miInitReq |= InitIncomplete;
    noteIncompleteBuild(psWhy);
}

bool MainController::buildObject(bool pbDevice, qint32 i)
{
    QOR5Form &form = pbDevice ? *m_qorForms[i - 1] : *m_pmsForms[i - 1];
    ObjPropertyCol &col = pbDevice ? *m_qorCols[i - 1] : *m_pmsCols[i - 1];
    const QString objName = (pbDevice ? QStringLiteral("QOR") : QStringLiteral("PMS")) + QString::number(i);
    SetColItem(col, Variant(msConfigXmlName), QStringLiteral("ConfigXml"));
    SetColItem(col, Variant(objName), QStringLiteral("ObjName"));
    SetColItem(col, Variant(msQorActionVer), QStringLiteral("QorActionVer"));
    SetColItem(col, Variant(msQorBusiVer), QStringLiteral("QorBusiVer"));
    SetColItem(col, Variant(), QStringLiteral("PropertyForm"));
    SetColItem(col, Variant(QorCount()), QStringLiteral("QorNum"));
    SetColItem(col, Variant(PmsCount()), QStringLiteral("PmsNum"));
    if (!pbDevice)
        SetColItem(col, Variant(), QStringLiteral("PmsPathId"));
    SetColItem(col, Variant(mdWaitForCpuSec), QStringLiteral("WaitForCpuUsageSec"));
    if (!form.Init(col, !CheckInitReq(InitFixSilently))) {
        const QString text = QStringLiteral("Init of ") + objName + QStringLiteral(" unsuccessful");
        noteIncompleteBuild(text);
        return false;
    }
    auto &sel = pbDevice ? m_fktLogoSelQor : m_fktLogoSelPms;
    if (!sel[i - 1]) {
        sel[i - 1] = true;
        SetColItem(col, Variant(true), QStringLiteral("FktLogoSel"));
        if (!CheckCmdSwitch(CmdSwitch_Unattended))
            OpenConfNode(GetParsePath(objName), 0, QStringLiteral("Preselect FktLogo!"));
    }
    return true;
}

void MainController::Init(std::optional<qint32> piInitReq)
{
    if (piInitReq)
        miInitReq = *piInitReq;
    if (mbUnattended || CheckCmdSwitch(CmdSwitch_Unattended))
        miInitReq |= InitFixSilently | InitNoBoxes;
    mlInitRetryDue = 0;
    mlLastBuildMs = EventLoop::current().monotonicMs();
    bool abandon = false;
    auto step = [&](const std::function<void()> &fn, qint32 obj = 0, bool pms = false) {
        return !abandon && runStep(fn, obj, pms, abandon);
    };

    step([&] {
        if (!mbObjectsBuilt)
            readNodeList();
    });
    step([&] {
        for (qint32 i = 1; i <= PmsCount(); ++i) {
            bool on = ReadConf(GetParsePath(QStringLiteral("PMS") + QString::number(i)), QStringLiteral("FktLogo"), true)
                == QStringLiteral("SERV");
            if (on)
                setDbsMode(on);
            else if (!CheckInitReq(InitRebuild) && !ConfExist(GetGeneralPath(), QStringLiteral("PrgCaption"))) {
                bool done = mbDbsModeDone;
                setDbsMode(done);
            }
        }
    });
    step([&] {
        if (!CheckInitReq(InitRebuild) && !ConfExist(GetGeneralPath(), QStringLiteral("PrgCaption")) && mbDbsMode
            && !CheckInitReq(InitFixSilently)) {
            qint32 box = 36;
            reportError(DataBase_LogIn, QStringLiteral("Qor5MDIForm/Init"),
                        QStringLiteral("DB-Connect possible but not configured.") + kCrLf
                            + QStringLiteral("Should the DB-Connect be prepared?"),
                        QString(), box);
            if (box == 7) {
                bool off = false;
                setDbsMode(off);
            }
        }
    });
    step([&] {
        m_declarer->Init();
        DefGeneralObject(*m_declarer, !CheckInitReq(InitFixSilently));
    });
    step([&] { applyRegionalSettings(); });
    step([&] {
        if (mbDbsMode)
            GlobalDbsConnect(-1);
    });
    step([&] {
        if (!CheckInitReq(InitRebuild) && CheckCmdSwitch(CmdSwitch_ConfigMode))
            mbConfigMode = true;
    });
    step([&] {
        miLinkAliveTimeOutErr = ReadConf(GetGeneralPath(), QStringLiteral("LinkAlive_TimeOutErr")).toInt();
    });
    // Device objects first, then the PMS objects, though the nodes may come
    // in another order.
    for (bool device : {true, false}) {
        const qint32 count = device ? QorCount() : PmsCount();
        for (qint32 i = 1; i <= count; ++i) {
            bool built = false;
            if (!step([&] { built = buildObject(device, i); }, i, !device))
                break;
            if (!built)
                return; // the object said why; the state timer tries again
        }
    }
    if (abandon) {
        abandonBuild(QStringLiteral("Init unsuccessful"));
        return;
    }
    mbLinksTerminating = false;
    step([&] { composeCaption(); });
    if (abandon) {
        abandonBuild(QStringLiteral("Init unsuccessful"));
        return;
    }
    miInitReq &= ~InitIncomplete;
    if (!mbConfigMode)
        for (std::unique_ptr<QOR5Form> &form : m_pmsForms)
            form->SetLinkAllow(LinkCommOn);
    if (!mbReadyReported && m_service) {
        mbReadyReported = true;
        m_service->Ready();
    }
    refreshIcon();
}

// ---- What the objects ask of the window ----

qint32 MainController::StartStopReq() const
{
    return mbFinalUnload ? StopShutDown : miStartStopReq;
}

namespace {

// The number after the side of an object's name ("QOR12" is 12), as
// QStringView::toInt reads it; plain digits, the names the program gives,
// are read by hand.
qint32 objectNumber(const QString &name, bool &ok)
{
    const QStringView digits = QStringView(name).mid(3);
    if (digits.isEmpty() || digits.size() > 9)
        return digits.toInt(&ok);
    qint32 n = 0;
    for (const QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return digits.toInt(&ok);
        n = n * 10 + (c.unicode() - u'0');
    }
    ok = true;
    return n;
}

} // namespace

void MainController::LockShutDown(const QString &psObjName, bool pbLock)
{
    // Twice for every record sent: no copies of the name.
    const QStringView side = QStringView(psObjName).left(3);
    bool ok = false;
    const qint32 n = objectNumber(psObjName, ok) - 1;
    if (!ok || n < 0 || (side != QStringLiteral("QOR") && side != QStringLiteral("PMS")))
        return;
    QVector<bool> &locks = side == QStringLiteral("QOR") ? m_qorLocks : m_pmsLocks;
    if (locks.size() <= n)
        locks.resize(n + 1);
    locks[n] = pbLock;
}

namespace {
// A device object with a sent record that waits for its answer.
bool waitsForAnswer(QOR5Form *form)
{
    QorQueueClass *queue = form ? form->SendQueue() : nullptr;
    if (!queue)
        return false;
    Variant obj, ref;
    qint32 state = 4;
    return queue->GetQueue(obj, ref, state, 4) > 0;
}
} // namespace

bool MainController::IsShutDownLocked(const QString &psObjName) const
{
    if (psObjName.isEmpty()) {
        for (qint32 i = 0; i < m_qorLocks.size(); ++i)
            if (m_qorLocks[i] || waitsForAnswer(QorForm(i + 1)))
                return true;
        for (bool lock : m_pmsLocks)
            if (lock)
                return true;
        return false;
    }
    const QString side = psObjName.left(3);
    bool ok = false;
    const qint32 number = psObjName.mid(3).toInt(&ok);
    // The place below the name's number; a name at the bottom of 32 bits
    // names no object.
    const std::optional<qint32> place = ok ? CheckedSubtract<qint32>(number, 1) : std::nullopt;
    if (!place || *place < 0)
        return false;
    const qint32 n = *place;
    if (side == QStringLiteral("QOR") && n < m_qorLocks.size())
        return m_qorLocks[n] || waitsForAnswer(QorForm(n + 1));
    if (side == QStringLiteral("PMS") && n < m_pmsLocks.size())
        return m_pmsLocks[n];
    return false;
}

void MainController::OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption)
{
    if (m_confNodeOpener) {
        m_confNodeOpener(psPath, piErrNum, psCaption);
        return;
    }
    // Without an editor the node is named on the monitor.
    QString text = QStringLiteral("Configuration node to check: ") + psPath;
    if (piErrNum != 0 && piErrNum != qint32(0x80040000u))
        text += QStringLiteral(" (0x") + QString::number(quint32(piErrNum), 16).toUpper() + QStringLiteral(")");
    if (!psCaption.isEmpty())
        text += QStringLiteral(" ") + psCaption;
    emit monitorLine(text);
}

void MainController::OpenConfNodeAndWait(const QString &psPath, qint32 piErrNum, const QString &psCaption)
{
    if (m_confNodeWaiter)
        m_confNodeWaiter(psPath, piErrNum, psCaption);
    else
        OpenConfNode(psPath, piErrNum, psCaption);
}

void MainController::ReopenSelectedConfNode()
{
    if (m_confNodeReopener)
        m_confNodeReopener();
}

void MainController::RefreshConfNode(const QString &psPath)
{
    if (m_confNodeRefresher)
        m_confNodeRefresher(psPath);
}

Variant MainController::PmsColItem(qint32 piPmsNum, const QString &psKey) const
{
    QOR5Form *form = PmsForm(piPmsNum);
    return form ? form->PropertyCol().value(psKey) : Variant();
}

std::shared_ptr<XmlSchemaCache> MainController::LinkSchemaCache(QOR5Form &poForm)
{
    return poForm.ObjType() == QStringLiteral("PMS") ? m_linkSchemaCache : nullptr;
}

QOR5Form *MainController::QorForm(qint32 n) const
{
    return n >= 1 && n <= QorCount() ? m_qorForms[n - 1].get() : nullptr;
}

QOR5Form *MainController::PmsForm(qint32 n) const
{
    return n >= 1 && n <= PmsCount() ? m_pmsForms[n - 1].get() : nullptr;
}

void MainController::terminateLinksForEditor()
{
    TerminateAllLinks(true, true, LinkCommOff, LinkCommOff);
}

bool MainController::editorPmsSchemas(XmlDocClass &out, XmlDocClass &in)
{
    QOR5Form *pms = PmsForm(1);
    ParseMainClass *driver = pms ? pms->Parse() : nullptr;
    if (!driver)
        return false;
    driver->SetSchemaCache(&out, &in);
    return true;
}

// The controller keeps the collection its layers were given; that is the
// object's collection from its Init on.
ObjPropertyCol *MainController::QorCol(qint32 n)
{
    QOR5Form *form = QorForm(n);
    return form ? &form->PropertyCol() : nullptr;
}

ObjPropertyCol *MainController::PmsCol(qint32 n)
{
    QOR5Form *form = PmsForm(n);
    return form ? &form->PropertyCol() : nullptr;
}

std::vector<QOR5Form *> MainController::QorForms() const
{
    std::vector<QOR5Form *> v;
    for (const auto &f : m_qorForms)
        v.push_back(f.get());
    return v;
}

std::vector<QOR5Form *> MainController::PmsForms() const
{
    std::vector<QOR5Form *> v;
    for (const auto &f : m_pmsForms)
        v.push_back(f.get());
    return v;
}

} // namespace qor
