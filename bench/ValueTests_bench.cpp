// HasValue sits on nearly every path: measure it on the common kinds.
#include "core/ValueTests.h"

#include <benchmark/benchmark.h>

using namespace qor;

// Each benchmark builds its Variant once outside the loop and times only the test; DoNotOptimize
// keeps the unused result from being removed.
static void BM_HasValueText(benchmark::State &state)
{
    const Variant v(QStringLiteral("4711"));
    for (auto _ : state)
        benchmark::DoNotOptimize(HasValue(v));
}
BENCHMARK(BM_HasValueText);

static void BM_HasValueNumber(benchmark::State &state)
{
    const Variant v(12.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(HasValue(v));
}
BENCHMARK(BM_HasValueNumber);

static void BM_HasNumberText(benchmark::State &state)
{
    // Outer blanks and a thousands comma make this more than a plain run of digits.
    const Variant v(QStringLiteral(" 1,234.50 "));
    for (auto _ : state)
        benchmark::DoNotOptimize(HasNumber(v, false));
}
BENCHMARK(BM_HasNumberText);
