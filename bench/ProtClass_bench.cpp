// Throughput of the default character framing on a Kova link: framing and
// unframing a stream of 100,000 records, beside a plain memchr scan of the
// same bytes for their end characters (the floor any unframing stands on),
// and reading ten megabytes of line noise.
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "layers/LayerSettings.h"
#include "layers/ProtClass.h"

#include "FramingBenchKit.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace qor;

namespace {

// Four benchmarks time ProtClass in both directions, beside a bare byte scan. KovaSetting supplies
// the framing's settings, BuildFrame turns records into a stream, and Received takes a stream back
// while the sink counts what comes out. Each benchmark builds its own KovaFraming, so nothing
// buffered in one reaches the next. A wrong count in the sink reports an error in place of a time.
constexpr int RecordCount = 100000;

// One Kova framing on a virtual clock.
std::optional<QString> KovaSetting(const QString &path, const QString &attr)
{
    // Only paths ending in /PROT get a value; any other path or attribute yields nullopt, so it
    // counts as not set here.
    if (!path.endsWith(QStringLiteral("/PROT")))
        return std::nullopt;
    if (attr == QStringLiteral("Layer2"))
        return QStringLiteral("STD");
    if (attr == QStringLiteral("CheckSum"))
        return QStringLiteral("CKS_XOR");
    if (attr == QStringLiteral("RecBuffTimeOut"))
        return QStringLiteral("500");
    if (attr == QStringLiteral("RecMaxLength"))
        return QStringLiteral("4000");
    if (attr == QStringLiteral("MaxStackCount"))
        return QStringLiteral("32");
    return std::nullopt;
}

struct KovaFraming
{
    ProtClass framing;
    // Members are built in declaration order: bench takes a reference to framing and sink one into
    // bench, so this order must stay.
    FramingBench bench{framing, QStringLiteral("PMS1"), KovaSetting};
    CountingSink &sink = bench.sink;
};

// Room numbers repeat after 900 records while G# differs in each: i = 950 gives RN1050 and
// G#400950.
QStringList kovaRecords()
{
    QStringList records;
    records.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i)
        records << QStringLiteral("GI|RN%1|G#%2|GNMueller|GFJoerg|GLDE|GVN|GSN|GAAS|DA251219|TI120000|")
                       .arg(1000 + i % 900)
                       .arg(400000 + i);
    return records;
}

void FrameStream(benchmark::State &state)
{
    KovaFraming kova;
    const QStringList records = kovaRecords();
    qint64 bytes = 0;
    for (auto _ : state) {
        QString stream;
        // Each record has 73 characters, so 80 leaves seven for the framing before the string has
        // to grow.
        stream.reserve(records.size() * 80);
        for (const QString &r : records)
            stream += kova.framing.BuildFrame(r);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(FrameStream)->Unit(benchmark::kMillisecond);

void UnframeStream(benchmark::State &state)
{
    KovaFraming kova;
    QString stream;
    for (const QString &r : kovaRecords())
        stream += kova.framing.BuildFrame(r);
    for (auto _ : state) {
        // The same framing takes the stream in every round, so the record count starts again at 0;
        // errors is not reset, and one error fails all later rounds too.
        kova.sink.records = 0;
        kova.framing.Received(stream);
        if (kova.sink.records != RecordCount || kova.sink.errors != 0)
            state.SkipWithError("records lost");
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(UnframeStream)->Unit(benchmark::kMillisecond);

void MemchrScan(benchmark::State &state)
{
    KovaFraming kova;
    QString stream;
    for (const QString &r : kovaRecords())
        stream += kova.framing.BuildFrame(r);
    // Latin-1 gives one byte per character, which keeps the rate comparable with the benchmarks
    // that count characters as bytes.
    const QByteArray bytes = stream.toLatin1();
    for (auto _ : state) {
        qint64 ends = 0;
        const char *p = bytes.constData();
        const char *end = p + bytes.size();
        // After a hit on the last byte the remaining length is 0, memchr returns null and the loop
        // ends.
        while ((p = static_cast<const char *>(std::memchr(p, 0x03, size_t(end - p)))) != nullptr) {
            ++ends;
            ++p;
        }
        benchmark::DoNotOptimize(ends);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(MemchrScan)->Unit(benchmark::kMillisecond);

void NoiseStream(benchmark::State &state)
{
    KovaFraming kova;
    QString noise(10 * 1024 * 1024, Qt::Uninitialized);
    std::uint32_t seed = 64;
    for (QChar &c : noise) {
        seed = seed * 1103515245u + 12345u;
        // The result lies between 0x20 and 0xFF, so no control character such as 0x03 can end a
        // frame. The fixed seed repeats the same noise each run: the first step gives 29075 in the
        // upper half, 29075 % 224 = 179, hence 0xD3.
        c = QChar(char16_t(0x20 + (seed >> 16) % 0xE0));
    }
    for (auto _ : state) {
        kova.sink.lines = 0;
        for (qsizetype at = 0; at < noise.size(); at += 4096)
            kova.framing.Received(noise.mid(at, 4096));
        // Moves the virtual clock by 1000, beyond the RecBuffTimeOut of 500, before the noise is
        // expected as a single line.
        kova.bench.loop.advance(1000);
        if (kova.sink.lines != 1 || kova.sink.errors != 0)
            state.SkipWithError("noise not shown as one line");
    }
    state.SetBytesProcessed(state.iterations() * noise.size());
}
BENCHMARK(NoiseStream)->Unit(benchmark::kMillisecond);

} // namespace
