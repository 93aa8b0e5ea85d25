// Receive throughput of the shared block framings (BMP, BSC, FDX, HDX, BLK):
// a stream of 10,000 framed records handed over in one piece and in pieces
// of 16 bytes, each record checked, delivered and acknowledged.
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "layers/LayerSettings.h"
#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtBSCClass.h"
#include "layers/ProtFDXClass.h"
#include "layers/ProtHDXClass.h"

#include "FramingBenchKit.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <memory>

using namespace qor;

namespace {

// The stream builder frames this many records, and the count delivered in a pass has to match it
// exactly.
constexpr int RecordCount = 10000;

// The general settings of every framing, with an XOR check.
const QHash<QString, QString> &Settings()
{
    // One table serves all five framings; it is built on the first call and kept until the program
    // ends.
    static const QHash<QString, QString> values = {
        {"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "4000"}, {"MaxStackCount", "32"},
        // BMP
        {"BMP_MinimumLengthForChecksum", "0"}, {"BMP_UseETXforChecksum", "Y"}, {"BMP_UseSTXforChecksum", "N"},
        {"BMP_CheckSumPos", "0"}, {"BMP_IgnoreChecksum", "N"}, {"BMP_IgnoreENQWhileSending", "N"},
        {"BMP_SendENQ", "1"}, {"BMP_SendLeadingZero", "0"}, {"BMP_SendTrailingZero", "0"},
        {"BMP_AnswerENQWithNAK", "0"}, {"BMP_StartRetriesWithENQ", "0"}, {"BMP_IgnoreNAKs", "N"},
        {"BMP_AddDLEtoCtrlChars", "N"}, {"BMP_SupportEmbeddedACK", "N"}, {"BMP_SupportACKsInRecord", "0"},
        {"BMP_ACKAnswerDelay", "0"}, {"BMP_PostACKDelay", "0"}, {"BMP_STXSelector", "0"}, {"BMP_ETXSelector", "0"},
        // BMP, BSC, FDX, HDX
        {"LLC_ENQTimeOut", "3000"}, {"LLC_ACKTimeOut", "3000"}, {"LLC_DataTimeOut", "8000"}, {"LLC_ENQRetries", "3"},
        {"LLC_SendRetries", "3"},
        // BSC
        {"LLC_AlternatingACK", "N"}, {"LLC_MasterSlave", "S"}, {"BSC_SyncCharacterList", ""},
        // FDX
        {"LLC_ACKValidity", "4000"}, {"LLC_XONTimeout", "10000"}, {"FDX_PostACKDelay", "0"},
        // HDX
        {"HDX_CheckSumPos", "0"}, {"HDX_IgnoreChecksum", "N"}, {"LLC_ACK_Mode", "0"}, {"HDX_AnswerENQWithNAK", "0"},
        {"HDX_StartRetriesWithENQ", "0"},
        // BLK
        {"BLK_CheckSumPos", "0"}, {"BLK_IgnoreChecksum", "N"}, {"BLK_SendStartCharacter", "4"},
        {"BLK_SendStopCharacter", "6"}, {"BLK_ReceiveStartCharacter", "4"}, {"BLK_ReceiveStopCharacter", "6"},
        {"BLK_Remove_STX", "1"}, {"BLK_InitialDelay", "0"}, {"BLK_InterbyteDelay", "0"},
        {"BLK_ReceiveOnTimeout", "N"}, {"BLK_AllowEmptyRecords", "N"},
    };
    return values;
}

// The reader ignores the path, so a setting has the same value wherever a layer looks it up. A
// name absent from the table gives nullopt, which stays distinct from an entry that is present but
// empty, such as BSC_SyncCharacterList.
std::optional<QString> BlockSetting(const QString &, const QString &attr)
{
    auto it = Settings().constFind(attr);
    if (it == Settings().constEnd())
        return std::nullopt;
    return *it;
}

// The rig takes ownership of the layer. The member order matters: bench refers to *framing and
// detaches its sink from it in its destructor, so framing must be built before bench and destroyed
// after it. The sink reference points into bench and therefore comes last.
struct Rig
{
    explicit Rig(ProtMainClass *layer) : framing(layer), bench(*framing, QStringLiteral("QOR1"), BlockSetting) {}

    std::unique_ptr<ProtMainClass> framing;
    FramingBench bench;
    CountingSink &sink = bench.sink;
};

// STX, data, ETX and the XOR of data and ETX: the line form of BMP, BSC,
// FDX and HDX with these settings; BLK covers the start as well.
QString Stream(bool startCovered)
{
    QString stream;
    for (int i = 0; i < RecordCount; ++i) {
        // The number cycles from 1000 to 1899 and so keeps four digits: every data text has 42
        // characters and every framed record 45 with STX, ETX and check, 450,000 for the whole
        // stream.
        const QString data = QStringLiteral("RN%1|GNMueller|GFJoerg|DA251219|TI120000").arg(1000 + i % 900);
        QString framed = QString(QChar(0x02)) + data + QChar(0x03);
        char16_t check = 0;
        // Index 0 is the STX, so starting at 1 leaves it out of the check. The first record
        // (RN1000) gets 0x1E that way, and 0x1C when the STX is covered.
        for (qsizetype k = startCovered ? 0 : 1; k < framed.size(); ++k)
            check ^= framed.at(k).unicode();
        stream += framed + QChar(check);
    }
    return stream;
}

template <typename Layer>
void Unframe(benchmark::State &state)
{
    Rig rig(new Layer);
    const QString stream = Stream(std::is_same_v<Layer, ProtBLKClass>);
    // An argument of 0 means the whole stream in one call. With 16 a pass makes 28,125 calls, and
    // as 45 is no multiple of 16, records are cut at changing places and the layer has to keep the
    // incomplete rest between calls.
    const qsizetype piece = state.range(0) > 0 ? state.range(0) : stream.size();
    for (auto _ : state) {
        // Only the record count starts anew for each pass; errors add up over the run, so a single
        // one fails the pass it occurs in and those after it.
        rig.sink.records = 0;
        for (qsizetype at = 0; at < stream.size(); at += piece)
            rig.framing->Received(stream.mid(at, piece));
        if (rig.sink.records != RecordCount || rig.sink.errors != 0)
            state.SkipWithError("records lost");
    }
    // Counts one byte per character of the stream, as on a line, not the two bytes a QChar takes
    // in memory.
    state.SetBytesProcessed(state.iterations() * stream.size());
}

BENCHMARK_TEMPLATE(Unframe, ProtBMPClass)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Unframe, ProtBSCClass)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Unframe, ProtFDXClass)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Unframe, ProtHDXClass)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Unframe, ProtBLKClass)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
