// Throughput of a device driver's record table both ways, beside the Kova
// conversion of the framing benchmarks: HXQ minibar postings read into their
// fields, and check-in records written from their values.
#include "drivers/minibar/ParseHXQClass.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

void BM_HxqPostingRead(benchmark::State &state)
{
    const FixedRecordTable &table = ParseHXQClass::records();
    const QString record = QStringLiteral("  00 0101 310105 1520  17  2 ProductName     13050  2255      ");
    const FixedRecordTable::InLayout *layout = table.match(record);
    for (auto _ : state) {
        auto fields = table.read(*layout, record, 4);
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HxqPostingRead);

void BM_HxqCheckInWrite(benchmark::State &state)
{
    const FixedRecordTable &table = ParseHXQClass::records();
    const QHash<QString, QString> values{{QStringLiteral("RoomNum"), QStringLiteral("101")}};
    for (auto _ : state) {
        QString record = table.write(QStringLiteral("CheckIn"), values, 4);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HxqCheckInWrite);

} // namespace
