// The catalogue is rebuilt at every build of the objects and scanned from the
// top by every lookup: measure the build and the longest scans.
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/LayerLists.h"

#include <benchmark/benchmark.h>

using namespace qor;

static void BM_InitFktLogoList(benchmark::State &state)
{
    for (auto _ : state)
        InitFktLogoList();
}
BENCHMARK(BM_InitFktLogoList);

static void BM_GetParserNameLastRow(benchmark::State &state)
{
    InitFktLogoList();
    const QString code = QStringLiteral("TGL_SPD");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetParserName(code));
}
BENCHMARK(BM_GetParserNameLastRow);

static void BM_GetFktLogoListQor(benchmark::State &state)
{
    InitFktLogoList();
    QStringList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFktLogoList(QStringLiteral("QOR"), list));
}
BENCHMARK(BM_GetFktLogoListQor);

static void BM_GetCommLayerListLastRow(benchmark::State &state)
{
    InitFktLogoList();
    QStringList list;
    QString def;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetCommLayerList(QStringLiteral("TGL_SPD"), list, def));
}
BENCHMARK(BM_GetCommLayerListLastRow);
