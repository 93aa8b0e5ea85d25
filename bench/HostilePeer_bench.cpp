// What a peer that sends without end costs: a long posting with many article
// pairs (split one record at a time, refused beyond the pair limit), refused
// schemas beyond the cache limit and boxes of the headless prompt. The
// memory counters are the growth of the resident set over the run, in MB.
#include "core/UserPrompt.h"
#include "core/RaisedError.h"
#include "pmslink/KovaToAction.h"
#include "xml/XmlDocClass.h"

#include <benchmark/benchmark.h>

#include <QFile>

using namespace qor;

namespace {

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// A posting of about 62 kB: a long guest name and then the pairs.
QString longPosting(int pairs)
{
    const QString tail = QStringLiteral("M#1|MA1|").repeated(pairs);
    return QStringLiteral("PS|RN101|GN") + QString(62000 - int(tail.size()), QLatin1Char('x')) + QStringLiteral("|")
           + tail;
}

// Every record built once, as the driver does while it converts them.
void SplitAtThePairLimit(benchmark::State &state)
{
    const QString posting = longPosting(int(KovaArticleSplit::MaxPairs));
    const double before = residentMb();
    for (auto _ : state) {
        QString rec = posting;
        KovaArticleSplit split;
        CheckKovaRec(rec, &split);
        qsizetype size = 0;
        for (qsizetype k = 0; k < split.count(); ++k)
            size += split.record(k).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["rss_growth_MB"] = residentMb() - before;
}
BENCHMARK(SplitAtThePairLimit)->Unit(benchmark::kMillisecond);

void RefusedBeyondThePairLimit(benchmark::State &state)
{
    const QString posting = longPosting(7000);
    for (auto _ : state) {
        QString rec = posting;
        try {
            CheckKovaRec(rec);
        } catch (const RaisedError &error) {
            benchmark::DoNotOptimize(error.number());
        }
    }
}
BENCHMARK(RefusedBeyondThePairLimit)->Unit(benchmark::kMillisecond);

class SilentPrompt : public UserPrompt
{
public:
    int messageBox(const QString &, int, const QString &) override { return NoBox; }
};

// 20,000 distinct schemas offered to a cache that is full.
void RefusedSchemas(benchmark::State &state)
{
    SilentPrompt prompt;
    UserPrompt *previous = UserPrompt::install(&prompt);
    for (auto _ : state) {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.SchemaCache()->setLimit(100);
        const double before = residentMb();
        for (int i = 0; i < 20000; ++i) {
            const QString schema = QStringLiteral("<Schema name=\"S%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                                  "<ElementType name=\"E%1\"/></Schema>")
                                       .arg(i);
            benchmark::DoNotOptimize(doc.AddSchemaCache(schema));
        }
        state.counters["rss_growth_MB"] = residentMb() - before;
    }
    UserPrompt::install(previous);
}
BENCHMARK(RefusedSchemas)->Unit(benchmark::kMillisecond)->Iterations(1);

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// 5,000 boxes of 10 kB each on the headless prompt (their log lines are
// dropped here).
void HeadlessBoxes(benchmark::State &state)
{
    const QString text(10000, QLatin1Char('e'));
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    for (auto _ : state) {
        HeadlessPrompt prompt;
        const double before = residentMb();
        for (int i = 0; i < 5000; ++i)
            prompt.messageBox(text, 48, QStringLiteral("Qor5"));
        state.counters["rss_growth_MB"] = residentMb() - before;
    }
    qInstallMessageHandler(previous);
}
BENCHMARK(HeadlessBoxes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
