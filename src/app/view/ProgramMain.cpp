// The interface program's run, from its command line to its exit code. It takes its own options off the
// command line, writes or removes the service unit when asked, makes sure
// no other qor5 runs on the same configuration, runs the start-up checks,
// builds every configured object under the main controller and runs their
// links on the event loop until a stop request (SIGTERM, SIGINT, a link
// record or a fatal error) has been carried out by the state timer.
#include "app/ConsoleLine.h"
#include "app/InstanceLock.h"
#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "app/QorBusiForwarder.h"
#include "app/ServiceControl.h"
#include "app/ServiceInstaller.h"
#include "app/StartUp.h"
#include "app/UnitFile.h"
#include "app/view/GuiSession.h"
#include "app/view/ProgramMain.h"
#include "app/view/ProgramPrinting.h"
#include "controller/QOR5Form.h"
#include "core/CommandLine.h"
#include "core/ConfStoreHost.h"
#include "core/EventLoop.h"
#include "core/Waits.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/ErrorEMailConf.h"
#include "monitor/MonClass.h"
#include "monitor/MonHooks.h"
#include "monitor/MonSettings.h"
#include "monitor/ProgramStop.h"
#include "platform/PlatformServices.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace qor {

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void print(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out() << t << Qt::endl;
}

// A line of the main controller itself.
QString mainLine(const QString &text)
{
    return ConsoleLine::Line(QDateTime::currentDateTime(), QStringLiteral("QOR5MDI"), text);
}

// A fatal error asks the main controller for an orderly stop.
class ControllerStop : public ProgramStop
{
public:
    explicit ControllerStop(MainController &c) : m_c(c) {}
    void requestStop(const QString &reason) override
    {
        print(mainLine(QStringLiteral("Stop requested: ") + reason));
        m_c.SetStartStopReq(m_c.StartStopReq() ? 59 : 27);
    }

private:
    MainController &m_c;
};

} // namespace

int RunQor5(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = StartUp::ParseOptions(arguments);
    // What only prints and ends needs no application, no display and no
    // configuration.
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "qor5: %s\n", qPrintable(options.error));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(StartUp::UsageText()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("qor5 %s\n", QOR_VERSION_TEXT);
        return 0;
    }
    // Windows only with a display and neither headless nor as a service;
    // headless no widget is ever created.
    const bool windows
        = !options.writeUnit && !options.removeUnit
          && GuiSession::WantsWindows(options.headless, options.service || ServiceControl::StartedByServiceManager());
    // A caller that made its application already (a test) keeps it.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = GuiSession::CreateApplication(argc, argv, windows);
    QCoreApplication &app = *QCoreApplication::instance();
    QCoreApplication::setApplicationName(QStringLiteral("Qor5"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION_TEXT));

    // Only the configuration path and its switches are the command line
    // that the switch tests read.
    SetCommandLineText(JoinCommandLineArgs(options.rest));
    print(QStringLiteral("Qor5 ") + QCoreApplication::applicationVersion());

    const QString confFile = QFileInfo(GetConfFileName()).absoluteFilePath();
    SetConfFileName(confFile);

    if (options.writeUnit || options.removeUnit) {
        const QString dir = options.unitDir.isEmpty() ? UnitFile::SystemUnitDir() : options.unitDir;
        QString message;
        const bool ok = options.writeUnit
                            ? UnitFile::Write(dir, QCoreApplication::applicationFilePath(), confFile, message)
                            : UnitFile::Remove(dir, confFile, message);
        print(message);
        return ok ? 0 : 1;
    }

    // A first start on a configuration that is not there yet needs the
    // window that completes it; without one a mistyped path would only run
    // a default configuration nobody asked for.
    if (!windows && !QFileInfo::exists(confFile)) {
        std::fprintf(stderr, "qor5: the configuration %s does not exist\n", qPrintable(confFile));
        return 1;
    }

    InstanceLock lock;
    if (!lock.Acquire(confFile)) {
        std::fprintf(stderr, "qor5: Qor5 is already running on %s\n", qPrintable(confFile));
        return 3;
    }

    // The objects' logs and relative paths of the configuration start in
    // its folder.
    QDir::setCurrent(QFileInfo(confFile).absolutePath());
    // The running links need the declared values, not the editor's
    // definitions of every item.
    ConfDeclarer::SetDefinitionsRecorded(false);

    InstallPlatformServices();
    ProgramPrinting printing;
    // Errors of the objects are mailed (or handed to the batch job) as the
    // configuration's ErrorEMail node says, and the editor's test mail reads
    // the same settings.
    InstallErrorEMail();
    HeadlessConfStoreHost host;
    ScopedConfStoreHost hostScope(&host);
    InitFktLogoList();
    RegisterLinkClasses();
    // The interface servers forward to other interfaces through the
    // workstation library.
    QorBusiForwarder::Install();
    // The monitor lives below the catalogue; it learns the default types here.
    SetDefFktLogoHook([](const QString &side) { return GetDefFktLogo(side); });

    ServiceControl service;
    service.SetServiceMode(options.service || ServiceControl::StartedByServiceManager());
    service.SetLogFolder(GetFilePath(confFile));

    host.setConfigXmlName(false, confFile);
    if (!OpenConf(confFile)) {
        print(QStringLiteral("Configuration ") + confFile + QStringLiteral(" cannot be used"));
        return 1;
    }
    // The start delay of "+W", then the component check.
    WaitForCmdCpuLoad();
    bool dbsModeDone = false;
    if (!StartUp::RunComponentCheck(dbsModeDone, print))
        return 1;
    print(QStringLiteral("Configuration: ")
          + (host.configMode() ? GetTmpConfFile() + QStringLiteral(" (first start)") : confFile));

    int rc = 0;
    {
        // Every object's monitor lines go to standard output as well.
        MainController controller(nullptr, [](MainController &c) {
            auto form = std::make_unique<QOR5Form>(&c);
            QOR5Form *f = form.get();
            QObject::connect(f, &QOR5Form::monitorLine, f,
                             [f, console = std::make_shared<ConsoleLine>()](qint32 type, const Variant &value) {
                // Lines before the monitor is set up follow the declared
                // default level.
                MonClass *mon = f->Mon();
                const qint32 detail = mon ? mon->LineDetail() : MonSettings().monDetail.toInt();
                const QString text = console->Text(type, value, detail);
                if (!text.isNull())
                    print(ConsoleLine::Line(QDateTime::currentDateTime(), f->ObjName(), type, text));
            });
            return form;
        });
        // Nobody answers a box headless: errors are only written out and the
        // configuration's missing items take their defaults. With windows the
        // builder asks as its boxes say, unless "-I" was given.
        controller.SetUnattended(!windows);
        // The editor's service item installs the unit where "--write-unit"
        // would write it; only the system's folder is the manager's.
        const QString unitDir = options.unitDir.isEmpty() ? UnitFile::SystemUnitDir() : options.unitDir;
        ServiceInstaller installer(unitDir, QCoreApplication::applicationFilePath(), confFile);
        if (QDir(unitDir).canonicalPath() == QDir(UnitFile::SystemUnitDir()).canonicalPath())
            installer.SetManager(&ServiceInstaller::RunSystemctl);
        if (auto *system = dynamic_cast<SystemDefinitionPlatform *>(&DefinitionPlatform::current()))
            system->setServiceInstalled(installer.Installed());
        ServiceStartFlags flags;
        flags.runAsApplication = !service.ServiceMode();
        flags.startedAsService = service.ServiceMode();
        flags.installed = service.ServiceMode() || installer.Installed();
        flags.running = service.ServiceMode();
        controller.SetStartFlags(flags);
        controller.SetService(&service);
        controller.SetDbsModeDone(dbsModeDone);
        controller.SetQorBusiVer(QStringLiteral(QOR_VERSION_TEXT));
        controller.SetConfigMode(host.configMode());
        ControllerStop stop(controller);
        ProgramStop::install(&stop);
        SetStartStopReqHook([&controller] { return controller.StartStopReq(); });

        QObject::connect(&controller, &MainController::monitorLine, &app,
                         [](const QString &text) { print(mainLine(text)); });
        QObject::connect(&controller, &MainController::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        QObject::connect(&controller, &MainController::beep, &app, [] { std::fputc('\a', stderr); });
        std::unique_ptr<GuiSession> gui;
        // A signal is a stop request that the state timer carries out; in
        // service mode it is the manager's stop, the state the timer polls.
        // A box or dialog that waits meanwhile (the start may be asking one)
        // ends as Escape would end it, so that the start goes on to the stop.
        service.WatchSignals([&controller, &service, &gui] {
            print(mainLine(QStringLiteral("Stop signal received")));
            if (service.ServiceMode())
                service.StopRequested();
            else
                controller.SetStartStopReq(controller.StartStopReq() ? 59 : 27);
            if (gui)
                gui->StopAsking();
        });

        if (windows) {
            gui = std::make_unique<GuiSession>(controller);
            gui->SetServiceInstaller(&installer);
        }
        controller.Load(confFile);

        rc = app.exec();
        // The controller and the windows end with this block: a signal
        // that comes while the last deletions run has nobody to tell.
        service.WatchSignals({});
        gui.reset();
        ProgramStop::install(nullptr);
        SetStartStopReqHook({});
    }
    // Layers let go on the way out, the main controller's among them, are
    // deleted by calls posted to the loop, and each deletion may post the
    // next: run them now, so that nothing the links held is left behind.
    for (int round = 0; round < 16; ++round) {
        EventLoop::current().pump(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (host.configMode())
        QFile::remove(GetTmpConfFile());
    print(mainLine(QStringLiteral("Program ended")));
    return rc;
}

} // namespace qor
