// Framing layers compute a block check on every record they send or receive:
// measure the name lookup with the cheapest check and the two CRCs on a
// record of typical length.
#include "core/Checksum.h"

#include <benchmark/benchmark.h>

using namespace qor;

static QString record()
{
    QString s;
    for (int i = 0; i < 200; ++i)
        s.append(QChar(char16_t(0x20 + i % 95)));
    return s;
}

static void BM_CalcChecksum(benchmark::State &state, const char *name)
{
    const QString data = record();
    const QString check = QString::fromLatin1(name);
    const qint16 width = GetChecksumLen(check);
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcChecksum(check, data, width));
}
BENCHMARK_CAPTURE(BM_CalcChecksum, LRC, "LRC");
BENCHMARK_CAPTURE(BM_CalcChecksum, CRCT, "CRCT");
BENCHMARK_CAPTURE(BM_CalcChecksum, CKS_CRC_CCITT, "CKS_CRC_CCITT");
BENCHMARK_CAPTURE(BM_CalcChecksum, CKS_ZELBAR, "CKS_ZELBAR");

// A short record of a block framing (45 characters) checked as a span of the
// framed buffer, beside the same record as a string of its own.
static void BM_RecordCheck(benchmark::State &state, const char *name, bool span)
{
    const QString data = record().left(45);
    const QString framed = QChar(char16_t(0x02)) + data + QChar(char16_t(0x03));
    const QString check = QString::fromLatin1(name);
    const qint16 width = GetChecksumLen(check);
    for (auto _ : state) {
        if (span)
            benchmark::DoNotOptimize(CalcChecksum(check, QStringView(framed).mid(1, data.size()), width));
        else
            benchmark::DoNotOptimize(CalcChecksum(check, framed.mid(1, data.size()), width));
    }
}
BENCHMARK_CAPTURE(BM_RecordCheck, LRC_copy, "LRC", false);
BENCHMARK_CAPTURE(BM_RecordCheck, LRC_span, "LRC", true);
BENCHMARK_CAPTURE(BM_RecordCheck, CKS_HEXSUM_span, "CKS_HEXSUM", true);
