// The configuration reads of an object's start: a configuration of twenty
// device and twenty PMS objects with forty driver options each, read option
// by option, present and missing; and a save of the whole file.
#include "xml/XmlConfigModule.h"

#include "xml/XmlDocClass.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qor;

namespace {

constexpr int Objects = 20;
constexpr int Options = 40;

void loadLargeConfiguration()
{
    QString xml = QStringLiteral("<QOR5>");
    for (const char *side : {"QOR", "PMS"}) {
        for (int n = 1; n <= Objects; ++n) {
            xml += QStringLiteral("<%1%2 FktLogo=\"CSB\"><PARSE").arg(QLatin1String(side)).arg(n);
            for (int o = 0; o < Options; ++o)
                xml += QStringLiteral(" Opt%1=\"%2\"").arg(o).arg(o * n);
            xml += QStringLiteral("><CONFIG Help=\"declared\"/></PARSE><PROT/><COMM/><MON/></%1%2>").arg(QLatin1String(side)).arg(n);
        }
    }
    xml += QStringLiteral("<GENERAL/></QOR5>");
    XmlDocClass &doc = GetConfDoc();
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(xml);
}

void BM_ReadConfPresent(benchmark::State &state)
{
    loadLargeConfiguration();
    const QString path = GetParsePath("PMS17");
    int o = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadConf(path, QStringLiteral("Opt%1").arg(o), true));
        o = (o + 1) % Options;
    }
}
BENCHMARK(BM_ReadConfPresent);

void BM_ReadConfMissing(benchmark::State &state)
{
    loadLargeConfiguration();
    const QString path = GetParsePath("PMS17");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadConf(path, QStringLiteral("NotThere"), true));
}
BENCHMARK(BM_ReadConfMissing);

void BM_SaveConf(benchmark::State &state)
{
    loadLargeConfiguration();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Bench.xml"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveConf(file));
}
BENCHMARK(BM_SaveConf);

} // namespace
