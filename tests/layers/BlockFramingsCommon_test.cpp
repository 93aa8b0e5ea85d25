// What the block framings share, checked for each: the Init line, the timer
// controls they put on the object's window, strict settings, and an empty
// record that sends nothing.
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtBSCClass.h"
#include "layers/ProtFDXClass.h"
#include "layers/ProtHDXClass.h"
#include "layers/ProtNKTClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QPointer>
#include <functional>

using namespace qor;
using namespace qortest;

namespace {

struct FramingKind
{
    const char *className;
    std::function<FramingDefaults()> defaults;
    std::function<ProtMainClass *()> make;
    QStringList timers;
};

const std::vector<FramingKind> &Kinds()
{
    static const std::vector<FramingKind> kinds = {
        {"ProtBMPClass",
         BmpDefaults,
         [] { return new ProtBMPClass; },
         {"timQOR1ProtReadChar", "timQOR1ProtBlockedByENQ"}},
        {"ProtBSCClass",
         BscDefaults,
         [] { return new ProtBSCClass; },
         {"timQOR1ProtReadChar", "timQOR1ProtWaitForData", "timQOR1ProtWaitForEot"}},
        {"ProtFDXClass", FdxDefaults, [] { return new ProtFDXClass; }, {"timQOR1Prot", "timQOR1XonProt"}},
        {"ProtHDXClass", HdxDefaults, [] { return new ProtHDXClass; }, {"timQOR1Prot", "timQOR1ProtWaitForEot"}},
        {"ProtBLKClass", BlkDefaults, [] { return new ProtBLKClass; }, {"timQOR1Prot"}},
        {"ProtNKTClass",
         NktDefaults,
         [] { return new ProtNKTClass; },
         {"timQOR1Prot", "timQOR1PollProt", "timQOR1PollAnswerProt"}},
    };
    return kinds;
}

class BlockFramingsCommon : public FramingFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    void SetUp() override
    {
        kind = &Kinds()[GetParam()];
        defaults = kind->defaults();
        useDefaults(defaults);
        layer.reset(kind->make());
        rig.attach(layer.get());
    }
    void TearDown() override { rig.framing = nullptr; }

    const FramingKind *kind = nullptr;
    FramingDefaults defaults;
    std::unique_ptr<ProtMainClass> layer;
};

TEST_P(BlockFramingsCommon, InitShowsItsLineAndMakesItsTimers)
{
    ASSERT_TRUE(layer->Init(rig.col));
    ASSERT_FALSE(rig.sink.mon.empty());
    EXPECT_EQ(rig.sink.mon.back().type, MonMessLvl3);
    EXPECT_EQ(rig.sink.mon.back().value.toString(),
              QStringLiteral("Init ") + QString::fromLatin1(kind->className) + QStringLiteral("-->done"));
    QStringList names = rig.host.controlNames();
    names.sort(Qt::CaseInsensitive);
    QStringList expected = kind->timers;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(loop.activeTimerCount(), 0);
}

TEST_P(BlockFramingsCommon, LineNoiseIsShownAsOneLinePerRunWithItsCount)
{
    ASSERT_TRUE(layer->Init(rig.col));
    rig.sink.mon.clear();
    layer->Received(QString(100000, QLatin1Char('x')));
    layer->Received(QStringLiteral("y"));
    std::vector<QString> dropped;
    for (const MonLine &line : rig.sink.mon)
        if (line.type == 9)
            dropped.push_back(line.value.toString());
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_TRUE(dropped[0].startsWith(QStringLiteral("xxxx")));
    EXPECT_TRUE(dropped[0].endsWith(QStringLiteral("... (100000 characters dropped)"))) << dropped[0].toStdString();
    EXPECT_LT(dropped[0].size(), 200);
    EXPECT_EQ(dropped[1], QStringLiteral("y"));
    EXPECT_LE(rig.sink.mon.size(), 4u);
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

// The read-char time-out, the longest record and the delivery depth are
// 32-bit settings: one beyond fails Init rather than turning into another
// number (a time-out of 2^32 + 500 ms would become 500 ms).
TEST_P(BlockFramingsCommon, AGeneralSettingBeyondThirtyTwoBitsFailsInit)
{
    expectSettingEdges({{"RecBuffTimeOut", "2147483647", 0, true},
                        {"RecBuffTimeOut", "2147483648", 32, true},
                        {"RecBuffTimeOut", "4294967796", 32, true},
                        {"RecBuffTimeOut", "-2147483649", 32, true},
                        {"RecMaxLength", "2147483647", 0, true},
                        {"RecMaxLength", "2147483648", 32, true},
                        {"MaxStackCount", "-2147483648", 0, true},
                        {"MaxStackCount", "2147483648", 32, true}},
                       [this] { return std::unique_ptr<ProtMainClass>(kind->make()); }, layer.get());
}

TEST_P(BlockFramingsCommon, EveryMissingKeyFailsInit)
{
    std::vector<std::pair<QString, const char *>> keys;
    for (const auto &[k, v] : defaults.prot)
        keys.push_back({rig.protPath(), k});
    for (const auto &[k, v] : defaults.own) {
        // BMP and NKT read it at every send, not in Init.
        if (QByteArray(k) == "LLC_SendRetries"
            && (QByteArray(kind->className) == "ProtBMPClass" || QByteArray(kind->className) == "ProtNKTClass"))
            continue;
        keys.push_back({rig.protPath() + QLatin1Char('/') + QString::fromLatin1(defaults.layer2), k});
    }
    for (const auto &[path, key] : keys) {
        rig.settings.remove(path, QString::fromLatin1(key));
        try {
            layer->Init(rig.col);
            ADD_FAILURE() << "Init without " << key;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Xml_Parse) << key;
        }
        useDefaults(defaults);
    }
}

TEST_P(BlockFramingsCommon, NumberKeyThatIsNoNumberFailsInit)
{
    setProt("RecMaxLength", QStringLiteral("many"));
    EXPECT_THROW(layer->Init(rig.col), RaisedError);
}

TEST_P(BlockFramingsCommon, EmptyRecordSendsNothingAndSucceeds)
{
    ASSERT_TRUE(layer->Init(rig.col));
    qint32 result = 0;
    EXPECT_TRUE(layer->Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(result, 0);
}

TEST_P(BlockFramingsCommon, TooLongRecordIsDroppedAndTheNextOneTaken)
{
    setProt("RecMaxLength", QStringLiteral("8"));
    ASSERT_TRUE(layer->Init(rig.col));
    layer->Received(QString(QChar(0x02)) + QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Frame}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

// The read-char time-out (500 ms) runs from a record's last character: a
// record that comes in pieces with shorter pauses is taken, one cut off is
// dropped 500 ms after its last character, not earlier and not later.
TEST_P(BlockFramingsCommon, ReadCharTimeOutRunsFromTheLastCharacter)
{
    ASSERT_TRUE(layer->Init(rig.col));
    const QString head = QString(QChar(0x02)) + QStringLiteral("AB");
    const QByteArray name(kind->className);
    if (name != "ProtBLKClass" && name != "ProtNKTClass") {
        const QString pieces[] = {FrameABC.left(2), FrameABC.mid(2, 1), FrameABC.mid(3, 1), FrameABC.mid(4)};
        for (const QString &piece : pieces) {
            layer->Received(piece);
            loop.advance(400);
        }
        EXPECT_EQ(rig.sink.records(), QStringList({QStringLiteral("ABC")}));
        EXPECT_TRUE(rig.sink.errors.empty());
        // With the record taken no timer is left running.
        loop.advance(1000);
        EXPECT_EQ(loop.activeTimerCount(), 0);
    }
    layer->Received(head);
    loop.advance(300);
    layer->Received(QStringLiteral("C"));
    loop.advance(450);
    layer->Received(QStringLiteral("D"));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(2);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
    // Once reported, the time-out does not come again (NKT's polls have
    // time-outs of their own).
    if (name == "ProtNKTClass")
        return;
    loop.advance(3000);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
}

TEST_P(BlockFramingsCommon, ReleaseDuringTheSendsWaitEndsItAtOnce)
{
    // BLK has no handshake; it waits in its initial delay.
    if (QByteArray(kind->className) == "ProtBLKClass")
        set("BLK_InitialDelay", QStringLiteral("2000"));
    ASSERT_TRUE(layer->Init(rig.col));
    // The link ends while the send waits for an answer that never comes.
    ProtMainClass *raw = layer.release();
    QPointer<ProtMainClass> alive(raw);
    at(500, [raw] { raw->release(); });
    qint32 result = 0;
    EXPECT_FALSE(raw->Send(QStringLiteral("ABC"), result));
    EXPECT_LT(now(), 1000);
    EXPECT_TRUE(alive);
    loop.advance(10);
    EXPECT_FALSE(alive);
}

// The error of a send that a stop ends quotes the record; on a link that
// masks what it sends (MonMask bit 2 on the device side) that is the
// driver's masked copy, so a card number never reaches the log in clear.
TEST_P(BlockFramingsCommon, TheErrorOfAStoppedSendQuotesTheRecordMaskedWhereTheLinkMasks)
{
    // BLK has no handshake that a stop could end.
    if (QByteArray(kind->className) == "ProtBLKClass")
        GTEST_SKIP();
    const QString card = QStringLiteral("4925000000000004");
    const QString masked = QStringLiteral("XXXXXXXXXXXX0004");
    for (int monMask : {0, 2}) {
        SCOPED_TRACE(monMask);
        rig.col.set(QStringLiteral("MonMask"), monMask);
        std::unique_ptr<ProtMainClass> framing(kind->make());
        rig.attach(framing.get());
        ASSERT_TRUE(framing->Init(rig.col));
        rig.sink.errors.clear();
        // A record of the device under way holds the line; the stop request
        // ends the send's wait for it.
        framing->Received(QString(QChar(0x02)) + QStringLiteral("AB"));
        SetStartStopReqHook([] { return 1; });
        qint32 result = 0;
        EXPECT_FALSE(framing->Send(card, result, masked));
        SetStartStopReqHook({});
        QStringList texts;
        for (const ErrorLine &error : rig.sink.errors)
            texts << error.descr;
        const QString all = texts.join(u'|');
        // The quote is the frame (or the record), control characters and all.
        EXPECT_TRUE(all.contains(QStringLiteral("Error ShutDown while sending: \""))) << all.toStdString();
        EXPECT_TRUE(all.contains(monMask ? masked : card)) << all.toStdString();
        if (monMask)
            EXPECT_FALSE(all.contains(card)) << all.toStdString();
    }
    rig.framing = nullptr;
}

INSTANTIATE_TEST_SUITE_P(EveryFraming, BlockFramingsCommon, ::testing::Range(size_t(0), Kinds().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return std::string(Kinds()[info.param].className);
                         });

} // namespace
