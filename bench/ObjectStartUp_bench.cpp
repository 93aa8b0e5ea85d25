// What building the objects of a configuration costs: the Kova example with
// its simulated key encoder repeated (each encoder declares five record
// types), loaded by the main controller on the virtual clock as the running
// program loads it. Measured for 1, 100 and 500 device objects: the time to
// build them, its share per object and the resident memory per object; both
// per-object figures should stay the same as the objects grow.
#include "ObjectBenchKit.h"
#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "controller/QOR5Form.h"
#include "core/ConfStoreHost.h"
#include "core/UserSettings.h"
#include "core/VirtualEventLoop.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/MonHooks.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

using namespace qor;

namespace {

// The example with its encoder repeated; the PMS side listens on a port
// nobody connects to, so only the objects are built.
QString configuration(int devices)
{
    QString text = qorbench::RepeatedKovaExample(QStringLiteral(QOR_SOURCE_DIR "/examples/kova-tcp/Qor5Config.Xml"), devices);
    text.replace(QStringLiteral("Layer1=\"TCP/S\" Port=\"5010\""), QStringLiteral("Layer1=\"SIM\" Port=\"5010\""));
    return text;
}

void ObjectStartUp(benchmark::State &state)
{
    const int devices = int(state.range(0));
    static bool registered = false;
    if (!registered) {
        InitFktLogoList();
        RegisterLinkClasses();
        SetDefFktLogoHook([](const QString &side) { return GetDefFktLogo(side); });
        // As the program builds its objects.
        ConfDeclarer::SetDefinitionsRecorded(false);
        registered = true;
    }
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(configuration(devices).toUtf8());
    }
    QDir::setCurrent(dir.path());
    // The program's own settings (the last log file of each configuration)
    // in the temporary folder: every run would add to the user's settings,
    // which the monitor reads whole at start-up.
    SetSettingsFolder(dir.path());

    double startUpMs = 0;
    double kibPerObject = 0;
    qint32 confElements = 0;
    double confKiB = 0;
    for (auto _ : state) {
        VirtualEventLoop loop;
        ScopedEventLoop scope(&loop);
        HeadlessConfStoreHost host;
        ScopedConfStoreHost hostScope(&host);
        SetConfFileName(conf);
        host.setConfigXmlName(false, conf);
        malloc_trim(0);
        const long before = qorbench::ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        OpenConf(conf);
        auto controller = std::make_unique<MainController>();
        controller->SetUnattended(true);
        controller->Load(conf);
        const qint64 elapsed = timer.elapsed();
        const long after = qorbench::ResidentKiB();
        if (!controller->QorForm(devices)) {
            state.SkipWithError("the objects were not built");
            return;
        }
        startUpMs = double(elapsed);
        kibPerObject = double(after - before) / double(devices + 1);
        XmlDocClass &doc = GetConfDoc();
        confElements = doc.SelectItemList(QStringLiteral("//*")) ? doc.ElementItemNum() : 0;
        confKiB = double(doc.Xml(false, false).size()) * 2 / 1024.0;
        state.SetIterationTime(double(elapsed) / 1000.0);
        controller.reset();
        loop.pump(0);
    }
    state.counters["start-up_ms"] = startUpMs;
    state.counters["ms/object"] = startUpMs / double(devices + 1);
    state.counters["RSS_KiB/object"] = kibPerObject;
    // What the objects left in the in-memory configuration.
    state.counters["conf_elements/object"] = double(confElements) / double(devices + 1);
    state.counters["conf_text_KiB/object"] = confKiB / double(devices + 1);
}

} // namespace

BENCHMARK(ObjectStartUp)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
