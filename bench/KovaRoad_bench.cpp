// Kova records on the whole road in one process on the virtual clock: a
// scripted Kova PMS feeds key requests into the PMS object's framing, the
// Kova link turns them into documents, the main controller hands each to
// every simulated key encoder, and each encoder's answer goes back through
// the Kova link and the framing to the PMS. Measured for 1, 100 and 500
// device objects: answers per second and resident memory per object.
#include "BenchIterations.h"
#include "ObjectBenchKit.h"
#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "controller/QOR5Form.h"
#include "layers/QorQueueClass.h"
#include "core/ConfStoreHost.h"
#include "core/UserSettings.h"
#include "core/VirtualEventLoop.h"
#include "definitions/ConfDeclarer.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/TransportFactory.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "simulator/CommSimClass.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <unistd.h>

using namespace qor;

namespace {

struct Counters
{
    qint64 answers = 0;
};
Counters counters;

// The PMS object's transport: the simulated transport with a scripted Kova
// PMS behind it, which starts the link as a PMS does and counts the answers.
class BenchComm : public CommSimClass
{
public:
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        const bool ok = CommSimClass::Send(psBuffer, piResult, psMonBuffer);
        m_out += psBuffer;
        qsizetype stop;
        while ((stop = m_out.indexOf(QChar(3))) >= 0) {
            const qsizetype start = m_out.indexOf(QChar(2));
            const QString record = m_out.mid(start + 1, stop - start - 1);
            m_out.remove(0, stop + 1);
            answer(record);
        }
        return ok;
    }
    void feed(const QString &record)
    {
        OnReceived(QChar(2) + record + QChar(3));
    }
    bool alive = false;
    qint64 seen = 0;

private:
    void later(const QString &record)
    {
        QPointer<BenchComm> self(this);
        EventLoop::current().post([self, record] {
            if (self)
                self->feed(record);
        });
    }
    void answer(const QString &record)
    {
        ++seen;
        if (record.startsWith(QLatin1String("KA|")))
            ++counters.answers;
        else if (record.startsWith(QLatin1String("LE|")) && !alive)
            later(QStringLiteral("LS|DA260101|TI120000|"));
        else if (record.startsWith(QLatin1String("LR|")))
            later(record);
        else if (record.startsWith(QLatin1String("LA|")) && !alive) {
            alive = true;
            later(QStringLiteral("LC|DA260101|TI120000|A28.6.0.0|A38.5.0.0|"));
            later(QStringLiteral("LA|"));
        } else if (record.startsWith(QLatin1String("LA|")))
            later(QStringLiteral("LA|"));
    }
    QString m_out;
};

BenchComm *pmsComm = nullptr;

// The Kova example with its one encoder repeated; the PMS object's TCP
// client is the scripted PMS.
QString configuration(int devices)
{
    QString text = qorbench::RepeatedKovaExample(QStringLiteral(QOR_SOURCE_DIR "/examples/kova-tcp/Qor5Config.Xml"), devices);
    // The PMS side's TCP client is the scripted PMS below.
    text.replace(QStringLiteral("Layer1=\"TCP/S\" Port=\"5010\" Param=\"\""),
                 QStringLiteral("Layer1=\"TCP\" Port=\"5010\" Param=\"127.0.0.1\""));
    return text;
}

void KovaRoad(benchmark::State &state)
{
    const int devices = int(state.range(0));
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    HeadlessConfStoreHost host;
    ScopedConfStoreHost hostScope(&host);
    static bool registered = false;
    if (!registered) {
        InitFktLogoList();
        RegisterLinkClasses();
        SetDefFktLogoHook([](const QString &side) { return GetDefFktLogo(side); });
        // As the program runs its links.
        ConfDeclarer::SetDefinitionsRecorded(false);
        registered = true;
    }
    TransportFactory::instance().add(QStringLiteral("TCP/C"), [] {
        auto comm = std::make_unique<BenchComm>();
        return std::unique_ptr<CommMainClass>(std::move(comm));
    });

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
    SetConfFileName(conf);
    host.setConfigXmlName(false, conf);
    OpenConf(conf);

    const long before = qorbench::ResidentKiB();
    QElapsedTimer startUp;
    startUp.start();
    auto controller = std::make_unique<MainController>();
    controller->SetUnattended(true);
    loop.post([&] { controller->Load(conf); });
    loop.advance(100);
    pmsComm = dynamic_cast<BenchComm *>(controller->PmsForm(1)->Comm());
    if (pmsComm)
        pmsComm->feed(QStringLiteral("LS|DA260101|TI120000|"));
    for (int i = 0; i < 60 && !(controller->QorForm(devices) && controller->QorForm(devices)->LinkState() == LinkAlive); ++i)
        loop.advance(1000);
    // The link descriptions of start-up are still being exchanged when the
    // last link is alive: measure only once the PMS object's queues are empty.
    QOR5Form *pms = controller->PmsForm(1);
    for (int i = 0; i < 600 && pms && (pms->ReceiveQueue()->count() > 1 || pms->SendQueue()->count() > 1); ++i)
        loop.advance(100);
    state.counters["queued_at_start"] = pms ? double(pms->ReceiveQueue()->count() + pms->SendQueue()->count()) : -1;
    const long after = qorbench::ResidentKiB();
    const qint64 startUpMs = startUp.elapsed();
    if (!controller->QorForm(devices) || controller->QorForm(devices)->LinkState() != LinkAlive) {
        state.SkipWithError("the links did not come up");
        return;
    }

    // The encoder named by the request answers; every record's time runs
    // from the framing's receive to its answer reaching the PMS's transport.
    counters = {};
    std::vector<qint64> times;
    times.reserve(size_t(state.max_iterations));
    QElapsedTimer clock;
    for (auto _ : state) {
        const qint64 want = counters.answers + 1;
        clock.start();
        pmsComm->feed(QStringLiteral("KR|KT1|WS1|RN101|G#4711|"));
        for (int i = 0; i < 100 && counters.answers < want; ++i)
            loop.pump(0);
        for (int i = 0; i < 100 && counters.answers < want; ++i)
            loop.advance(1);
        times.push_back(clock.nsecsElapsed());
    }
    if (counters.answers < qint64(times.size()))
        state.SkipWithError("a request went unanswered");
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p50_us"] = double(times[times.size() / 2]) / 1000.0;
        state.counters["p99_us"] = double(times[(times.size() * 99) / 100]) / 1000.0;
    }
    state.counters["answers/s"] = benchmark::Counter(double(counters.answers), benchmark::Counter::kIsRate);
    state.counters["RSS_KiB/object"] = double(after - before) / double(devices + 1);
    state.counters["start-up_ms"] = double(startUpMs);
    controller.reset();
    loop.pump(0);
}

} // namespace

BENCHMARK(KovaRoad)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(5000));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
