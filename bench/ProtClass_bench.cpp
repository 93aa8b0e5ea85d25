// Throughput of the default character framing on a Kova link: framing and
// unframing a stream of 100,000 records, beside a plain memchr scan of the
// same bytes for their end characters (the floor any unframing stands on).
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "layers/LayerSettings.h"
#include "layers/ProtClass.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace qor;

namespace {

constexpr int RecordCount = 100000;

class CountingSink : public ProtMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(const QString &psBuffer, bool) override { records += psBuffer.isEmpty() ? 0 : 1; }
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override { ++errors; }
    void OnMonDisplay(qint32, const Variant &) override {}
    qint64 records = 0;
    qint64 errors = 0;
};

// One Kova framing on a virtual clock, so timers cost what they cost in the
// program but nothing waits.
struct KovaFraming
{
    KovaFraming()
    {
        LayerSettings::setReader([](const QString &path, const QString &attr) -> std::optional<QString> {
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
        });
        col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        framing.SetProtEvt(&sink);
        framing.Init(col);
    }
    ~KovaFraming()
    {
        framing.SetProtEvt(nullptr);
        LayerSettings::setReader({});
    }

    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    ObjPropertyCol col;
    ControlHost host;
    CountingSink sink;
    ProtClass framing;
};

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
    const QByteArray bytes = stream.toLatin1();
    for (auto _ : state) {
        qint64 ends = 0;
        const char *p = bytes.constData();
        const char *end = p + bytes.size();
        while ((p = static_cast<const char *>(std::memchr(p, 0x03, size_t(end - p)))) != nullptr) {
            ++ends;
            ++p;
        }
        benchmark::DoNotOptimize(ends);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(MemchrScan)->Unit(benchmark::kMillisecond);

} // namespace
