// Every record a buffered link takes in is written to its receive journal
// and synced before the framing's acknowledgement leaves, and struck out
// once it was sent on: measure that pair per record on the disk of the
// temporary folder, for a call record and for a long record, beside the
// enciphering alone.
#include "core/CryptMethods.h"
#include "layers/ReceiveJournal.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

QString recordOf(qsizetype size)
{
    QString r = QStringLiteral("R101\\G0001_1615_10_123_3\\");
    while (r.size() < size)
        r += r;
    return r.left(size);
}

void BM_KeepAndDrop(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qor5-bench-XXXXXX"));
    ReceiveJournal journal;
    journal.Open(dir.filePath(QStringLiteral("Qor5Config_QOR1.RQJ")));
    const QString record = recordOf(state.range(0));
    for (auto _ : state) {
        const qint64 id = journal.Keep(record);
        journal.Drop(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAndDrop)->Arg(26)->Arg(4096)->UseRealTime();

// Several records waiting at once: the strike-outs are appended lines.
void BM_KeepTenThenDrop(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qor5-bench-XXXXXX"));
    ReceiveJournal journal;
    journal.Open(dir.filePath(QStringLiteral("Qor5Config_QOR1.RQJ")));
    const QString record = recordOf(26);
    for (auto _ : state) {
        qint64 ids[10];
        for (qint64 &id : ids)
            id = journal.Keep(record);
        for (qint64 id : ids)
            journal.Drop(id);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_KeepTenThenDrop)->UseRealTime();

void BM_EncipherOnly(benchmark::State &state)
{
    const QString record = recordOf(state.range(0));
    const CryptParamRec key = GetDefCryptParam();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptText(record, key, CryptForm_Base64));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncipherOnly)->Arg(26)->Arg(4096);

} // namespace
