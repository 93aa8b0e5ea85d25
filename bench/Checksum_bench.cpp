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
