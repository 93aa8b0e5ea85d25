// Drivers format an amount for nearly every posting; FormatAmount works on
// digit texts and may scale several times: measure a fitting amount and one
// that is scaled down twice.
#include "core/AmountFormat.h"

#include <benchmark/benchmark.h>

using namespace qor;

static void BM_FormatAmount(benchmark::State &state)
{
    const QString amount = QStringLiteral("123456.789");
    const QString picture = QStringLiteral("#0.00");
    const qint16 maxDigits = qint16(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatAmount(amount, picture, maxDigits, QStringLiteral(".")));
}
BENCHMARK(BM_FormatAmount)->Arg(8)->Arg(6);

static void BM_AmountToField(benchmark::State &state)
{
    QString digits;
    for (auto _ : state)
        benchmark::DoNotOptimize(AmountToField(QStringLiteral("12.345"), digits, 10, 2, true));
}
BENCHMARK(BM_AmountToField);
