// Random bytes in random splits for every framing's receive path: a fixed
// seed makes every run the same. Whatever the line carries, the layer must
// neither crash nor hang, must balance every held delivery with its release,
// and must take a clean record once the line has been quiet.
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtBSCClass.h"
#include "layers/ProtFDXClass.h"
#include "layers/ProtHDXClass.h"
#include "layers/ProtJISClass.h"
#include "layers/ProtNKTClass.h"

#include <functional>
#include <random>

using namespace qor;
using namespace qortest;

namespace {

struct RandomCase
{
    const char *name;
    std::function<FramingDefaults()> defaults;
    std::vector<Setting> extra;
    std::function<ProtMainClass *()> make;
    // A clean exchange and the record it must deliver.
    QString clean;
    QString record;
    // BLK hands records up at once, without holding the owner's queue.
    bool holdsDelivery = true;
};

const QString CleanFrame = Bytes({0x02, 'O', 'K', 0x03, 'O' ^ 'K' ^ 0x03});

std::vector<RandomCase> Cases()
{
    const QString blkFrame = Bytes({0x02, 'O', 'K', 0x04, 0x02 ^ 'O' ^ 'K' ^ 0x04});
    const QString enq = Bytes({0x05}), eot = Bytes({0x04});
    return {
        {"BMP", BmpDefaults, {}, [] { return new ProtBMPClass; }, CleanFrame, "OK"},
        {"BMP with DLE pairs and in-record answers",
         BmpDefaults,
         {{"BMP_AddDLEtoCtrlChars", "T"},
          {"BMP_SupportACKsInRecord", "1"},
          {"BMP_SupportEmbeddedACK", "Y"},
          {"BMP_STXSelector", "2"},
          {"BMP_ETXSelector", "1"}},
         [] { return new ProtBMPClass; },
         Bytes({0x01, 0x01, '0', '0', '0', '1', 0x02, 'O', 'K', 0x10, 0x03, 'O' ^ 'K' ^ 0x10 ^ 0x03}),
         "OK"},
        {"BSC",
         BscDefaults,
         {{"LLC_AlternatingACK", "Y"}},
         [] { return new ProtBSCClass; },
         enq + CleanFrame + eot,
         "OK"},
        {"FDX", FdxDefaults, {}, [] { return new ProtFDXClass; }, CleanFrame, "OK"},
        {"NKT", NktDefaults, {}, [] { return new ProtNKTClass; }, CleanFrame, "OK"},
        {"HDX", HdxDefaults, {}, [] { return new ProtHDXClass; }, enq + CleanFrame + eot, "OK"},
        // A partial element lasts its read time-out: 35 s for N2S, longer
        // than the quiet time before the clean record.
        {"JIS",
         [] {
             FramingDefaults d = JisN2sDefaults();
             d.prot[1] = {"RecBuffTimeOut", "500"};
             return d;
         },
         {{"JIS_AnswerRVIWithEOT", "Y"}},
         [] { return new ProtJISClass; },
         Bytes({0x02, '0', ' ', 0x0F, 'O', 'K', 0x03, 0x30 ^ 0x20 ^ 0x0F ^ 'O' ^ 'K' ^ 0x03, 0x04}),
         "OK",
         false},
        {"BLK", BlkDefaults, {{"BLK_Remove_STX", "1"}}, [] { return new ProtBLKClass; }, blkFrame, "OK", false},
        {"BLK on time-out",
         BlkDefaults,
         {{"BLK_ReceiveOnTimeout", "Y"}, {"BLK_ReceiveStartCharacter", "0"}},
         [] { return new ProtBLKClass; },
         blkFrame,
         blkFrame.left(3),
         false},
    };
}

class FramingRandomInput : public FramingFixture, public ::testing::WithParamInterface<int>
{
};

// Mostly the characters the framings react to, some plain text.
QChar RandomByte(std::mt19937 &gen)
{
    static const char16_t pool[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x11, 0x13,
                                    0x15, 0x16, 0x17, '0',  '1',  'A',  'O',  'K',  0x7F, 0xFF};
    std::uniform_int_distribution<int> pick(0, int(std::size(pool)) - 1);
    return QChar(pool[pick(gen)]);
}

TEST_P(FramingRandomInput, RandomBytesInRandomSplitsLeaveTheLayerWorking)
{
    const RandomCase c = Cases()[size_t(GetParam())];
    useDefaults(c.defaults());
    for (const auto &[k, v] : c.extra)
        set(k, QString::fromLatin1(v));
    setProt("MaxStackCount", QStringLiteral("4"));
    setProt("RecMaxLength", QStringLiteral("60"));
    std::unique_ptr<ProtMainClass> layer(c.make());
    rig.attach(layer.get());
    ASSERT_TRUE(layer->Init(rig.col));

    std::mt19937 gen(20260101u + unsigned(GetParam()));
    std::uniform_int_distribution<int> length(0, 48), piece(1, 7), pause(0, 700);
    for (int round = 0; round < 700; ++round) {
        QString bytes;
        for (int i = length(gen); i > 0; --i)
            bytes.append(RandomByte(gen));
        // Every third line carries a good exchange amid the noise.
        if (round % 3 == 0)
            bytes.insert(std::uniform_int_distribution<qsizetype>(0, bytes.size())(gen), c.clean);
        for (qsizetype at = 0; at < bytes.size();) {
            const int size = piece(gen);
            layer->Received(bytes.mid(at, size));
            at += size;
            loop.advance(pause(gen) / 7);
        }
        loop.advance(pause(gen));
    }
    loop.advance(30000);

    int held = 0, locks = 0;
    for (const RecordingProtSink::Record &r : rig.sink.received) {
        if (r.lock)
            ++held, ++locks;
        else if (r.data.isEmpty())
            --held;
    }
    if (c.holdsDelivery)
        EXPECT_EQ(held, 0) << c.name;
    else
        EXPECT_EQ(locks, 0) << c.name;

    // The random lines did reach the frame handling, not only the noise filter.
    int frames = 0;
    for (const MonLine &m : rig.sink.mon)
        frames += m.type == MonRecSend;
    EXPECT_GT(frames, 100) << c.name;
    EXPECT_GT(rig.sink.records().size(), 50) << c.name;

    rig.sink.received.clear();
    layer->Received(c.clean);
    loop.advance(30000);
    EXPECT_EQ(rig.sink.records(), QStringList({c.record})) << c.name;
    rig.framing = nullptr;
}

INSTANTIATE_TEST_SUITE_P(EveryFraming, FramingRandomInput, ::testing::Range(0, int(Cases().size())));

} // namespace
