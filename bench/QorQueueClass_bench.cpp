// Cost of the request queue on the paths of every record: storing an item
// and taking it again (each stamps the local date), and finding an item by a
// pattern of its reference in a queue of the size a busy link holds.
#include "core/VirtualEventLoop.h"
#include "layers/QorQueueClass.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

// One record's round: stored with a time-out, taken as sent, then answered.
void BM_StoreAndTake(benchmark::State &state)
{
    VirtualEventLoop loop(QDateTime(QDate(2026, 3, 29), QTime(0, 30)));
    ScopedEventLoop scope{&loop};
    QorQueueClass queue;
    for (auto _ : state) {
        queue.SetQueue(Variant(1), QStringLiteral("KeyRequest|WSNum3"), true, 1, Variant(30));
        Variant obj;
        Variant ref;
        qint32 old = 1;
        queue.GetQueue(obj, ref, old, 4);
        ref = QStringLiteral("KeyRequest|WSNum3");
        old = 4;
        benchmark::DoNotOptimize(queue.GetQueue(obj, ref, old, 0));
        loop.advance(5);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAndTake);

// A pattern looked for among waiting items of other references: each item
// is compared with the pattern.
void BM_FindByPattern(benchmark::State &state)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    QorQueueClass queue;
    const int items = int(state.range(0));
    for (int i = 0; i < items; ++i)
        queue.SetQueue(Variant(i), QStringLiteral("Posting%1|WSNum%2").arg(i).arg(i % 7), true, 2);
    queue.SetQueue(Variant(-1), QStringLiteral("KeyRequest|WSNum3"), true, 2);
    for (auto _ : state) {
        Variant obj;
        Variant ref = QStringLiteral("Key*|WSNum3");
        qint32 old = 2;
        benchmark::DoNotOptimize(queue.GetQueue(obj, ref, old, 2, nullptr, nullptr, true));
    }
    state.SetItemsProcessed(state.iterations() * (items + 1));
}
BENCHMARK(BM_FindByPattern)->Arg(1)->Arg(50);

void BM_LikeActRef(benchmark::State &state)
{
    const QString item = QStringLiteral("KeyRequest|WSNum3");
    const QString pattern = QStringLiteral("Key*|WSNum3");
    for (auto _ : state)
        benchmark::DoNotOptimize(QorQueueClass::LikeActRef(item, pattern));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LikeActRef);

} // namespace
