// Cost of the code-page conversions that every attribute and monitor line
// goes through.
#include "core/CodePage.h"
#include "core/RecordFields.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

// The two umlauts lie outside ASCII, so the conversions meet characters that differ between code
// pages; in UTF-8 each takes two bytes.
const QString Record = QStringLiteral("GI|RN1234|GNM\u00FCller|GFJ\u00F6rg|GLDE|GVN|G#4711|GSN|GAAS|DA251219|TI120000|");

void ToUtf8(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvCharSet(Record, -1, 65001));
}
BENCHMARK(ToUtf8);

void FromUtf8(benchmark::State &state)
{
    // Converted once before the loop, so only the way back is timed.
    const QString utf8 = ConvCharSet(Record, -1, 65001);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvCharSet(utf8, 65001, -1));
}
BENCHMARK(FromUtf8);

void ToOem(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvCharSet(Record, -1, 850));
}
BENCHMARK(ToOem);

void ShiftJisRoundTrip(benchmark::State &state)
{
    // Five hiragana, two bytes each in code page 932, are mixed with ASCII. The figure covers both
    // directions together.
    const QString text = QStringLiteral("\u3053\u3093\u306B\u3061\u306F ROOM 1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvCharSet(ConvCharSet(text, -1, 932), 932, -1));
}
BENCHMARK(ShiftJisRoundTrip);

void RtfDisplay(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvCharSet(Record, -1, 49980));
}
BENCHMARK(RtfDisplay);

void AlignAndPut(benchmark::State &state)
{
    // The record is made once and reused, so its allocation is not timed; the figure is the sum of
    // both calls in the loop.
    QString record(80, u' ');
    for (auto _ : state) {
        PutField(record, QStringLiteral("1234"), 10, 8, QStringLiteral("0"), 2);
        benchmark::DoNotOptimize(AlignLeft(QStringLiteral("M\u00FCller"), QStringLiteral(" "), 20, true, 932));
    }
}
BENCHMARK(AlignAndPut);

} // namespace
