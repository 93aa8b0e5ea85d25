// Card data of every card action goes through EncryptText and DecryptText on
// the session key of its link; measure a card number per kind, and the RSA
// key pair that every link start with a key exchange makes.
#include "core/CryptCipher.h"
#include "core/CryptKeys.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

// Makes a new record for the kind on each call, except that CryptKind_Conf takes the default one.
// Callers do this before their loop, which keeps key generation out of their figures.
CryptParamRec recordOf(int kind)
{
    // Being static, the directory outlives every benchmark and is removed at program end; the host
    // key file path set from it is the same on each call.
    static QTemporaryDir dir;
    CryptCipher::setHostKeyFile(dir.filePath(QStringLiteral("HostKey.bin")));
    switch (kind) {
    case CryptKind_Des3:
        return NewDes3Key(192);
    case CryptKind_Aes:
        return NewAesKey(128);
    case CryptKind_RsaPub:
        // Only the public half is returned and the private one is lost, so this record serves for
        // encrypting only.
        return NewRsaKeyPair(1024).PubKey;
    case CryptKind_Conf:
        return GetDefCryptParam();
    default:
        return NewCryptParam(CryptMeth_Base64_1);
    }
}

void BM_EncryptCardNumber(benchmark::State &state)
{
    const CryptParamRec record = recordOf(int(state.range(0)));
    const QString plain = QStringLiteral("4111111111111111");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptText(plain, record, CryptForm_Base64));
}
BENCHMARK(BM_EncryptCardNumber)->Arg(CryptKind_Base64)->Arg(CryptKind_Des3)->Arg(CryptKind_Aes)
    ->Arg(CryptKind_RsaPub)->Arg(CryptKind_Conf);

void BM_DecryptCardNumber(benchmark::State &state)
{
    const int kind = int(state.range(0));
    CryptParamRec record;
    QString value;
    // RSA needs both halves of one pair: the value is encrypted with the public key and read back
    // with the private one, which recordOf would have dropped. The other kinds use a single record
    // for both directions.
    if (kind == CryptKind_RsaPub) {
        const CryptKeyPair pair = NewRsaKeyPair(1024);
        value = EncryptText(QStringLiteral("4111111111111111"), pair.PubKey, CryptForm_Base64);
        record = pair.PrivKey;
    } else {
        record = recordOf(kind);
        value = EncryptText(QStringLiteral("4111111111111111"), record, CryptForm_Base64);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptText(value, record));
}
BENCHMARK(BM_DecryptCardNumber)->Arg(CryptKind_Base64)->Arg(CryptKind_Des3)->Arg(CryptKind_Aes)
    ->Arg(CryptKind_RsaPub)->Arg(CryptKind_Conf);

void BM_NewRsaKeyPair(benchmark::State &state)
{
    // The search for random primes takes a varying time, so single runs can differ widely.
    for (auto _ : state)
        benchmark::DoNotOptimize(NewRsaKeyPair(1024));
}
BENCHMARK(BM_NewRsaKeyPair)->Unit(benchmark::kMillisecond);

} // namespace
