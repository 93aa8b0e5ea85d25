// The BSC framing against a scripted device on virtual time, and on a line
// that, as the real transports do, hands over no bytes while its receive
// event is still being handled.
#include "FramingTestSupport.h"

#include "layers/ProtBSCClass.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

using namespace qor;
using namespace qortest;

namespace {

class BscTest : public LayerFixture<ProtBSCClass>
{
protected:
    void SetUp() override { useDefaults(BscDefaults()); }
    ProtBSCClass &bsc = layer;
};

TEST_F(BscTest, SlaveWithSyncCharactersFramesEveryTransmission)
{
    set("BSC_SyncCharacterList", QStringLiteral("22,22"));
    init();
    const QString syn = Bytes({0x16, 0x16});
    rig.peer.answer(syn + ENQ, ACK);
    rig.peer.answer(syn + FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"16 16 05", "16 16 02 41 42 43 03 43", "16 16 04"}));
    EXPECT_EQ(rig.sink.sent[1].mon, syn + FrameABC);
    // The device's exchange is answered with sync characters as well.
    rig.transport.written.clear();
    bsc.Received(ENQ + FrameABC + EOT);
    EXPECT_EQ(writtenHex(), QStringList({"16 16 06", "16 16 06"}));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(BscTest, InvalidSyncListSendsNoSyncCharacters)
{
    for (const char *list : {"22,x", "22,300", " "}) {
        set("BSC_SyncCharacterList", QString::fromLatin1(list));
        init();
        rig.transport.written.clear();
        bsc.Received(ENQ);
        EXPECT_EQ(writtenHex(), QStringList({"06"})) << list;
        bsc.Received(EOT);
    }
}

TEST_F(BscTest, EverySplitOfAnExchangeDeliversOnceAndReleasesAfterEot)
{
    init();
    const QString line = QStringLiteral("?") + ENQ + FrameABC + EOT;
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(bsc, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(writtenHex(), QStringList({"06", "06"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BscTest, DeliveryIsReleasedOnlyAfterTheDevicesEot)
{
    init();
    bsc.Received(ENQ);
    rig.peer.push(EOT, 2000);
    bsc.Received(FrameABC);
    // Held, and acknowledged, until the EOT comes.
    ASSERT_EQ(rig.sink.received.size(), 1u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_EQ(writtenHex(), QStringList({"06", "06"}));
    loop.advance(1900);
    EXPECT_EQ(rig.sink.received.size(), 1u);
    loop.advance(200);
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
}

TEST_F(BscTest, BadCheckIsAnsweredWithNak)
{
    init();
    bsc.Received(Bytes({0x02, 'A', 'B', 'C', 0x03, 0x44}));
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
}

TEST_F(BscTest, PeerThatAlwaysNaksGetsTheRecordFourTimesThenEot)
{
    init();
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, NAK);
    qint32 result = 0;
    EXPECT_FALSE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.count(FrameABC), 4);
    EXPECT_EQ(rig.transport.written.last(), EOT);
    EXPECT_EQ(result, SendNakExpired | SendOtherError);
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
}

TEST_F(BscTest, UnansweredRecordIsFollowedByThreeEnqs)
{
    init();
    rig.peer.answer(ENQ, ACK, 10, 1);
    qint32 result = 0;
    EXPECT_FALSE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "05", "05", "05"}));
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(BscTest, SilentPeerEndsTheBid)
{
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05"}));
    EXPECT_NEAR(double(now() - start), 15000.0, 200.0);
}

TEST_F(BscTest, AlternatingAcknowledgementsAnswerBidAndRecordApart)
{
    set("LLC_AlternatingACK", QStringLiteral("Y"));
    init();
    bsc.Received(ENQ + FrameABC + EOT);
    EXPECT_EQ(writtenHex(), QStringList({"10 30", "10 31"}));
}

TEST_F(BscTest, AlternatingSendTellsAck0AndAck1Apart)
{
    set("LLC_AlternatingACK", QStringLiteral("Y"));
    init();
    // An ACK1 is no grant of the bid: the bid goes on until ACK0.
    rig.peer.answer(ENQ, ACK1, 10, 1);
    rig.peer.answer(ENQ, ACK0, 10, 1);
    // An ACK0 is no acknowledgement of the record: asked again, the device
    // answers with ACK1.
    rig.peer.answer(FrameABC, ACK0, 10, 1);
    rig.peer.answer(ENQ, ACK1, 10, 1);
    qint32 result = 0;
    EXPECT_TRUE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "02 41 42 43 03 43", "05", "04"}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

// Both stations bid at once; the device sends its record when let in.
void RunCollision(BscTest &, FramingRig &rig, ProtBSCClass &bsc)
{
    rig.peer.answer(ENQ, ENQ, 10, 1);
    rig.peer.answer(ACK, FrameABC + EOT, 10, 1);
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bsc.Send(QStringLiteral("ABC"), result));
}

TEST_F(BscTest, MasterKeepsItsBidOnACollision)
{
    set("LLC_MasterSlave", QStringLiteral("M"));
    init();
    RunCollision(*this, rig, bsc);
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(writtenHex().first(), QStringLiteral("05"));
}

TEST_F(BscTest, SlaveLetsTheDeviceInOnACollision)
{
    init();
    RunCollision(*this, rig, bsc);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
    EXPECT_EQ(writtenHex(), QStringList({"05", "06", "06", "05", "02 41 42 43 03 43", "04"}));
}

TEST_F(BscTest, SecondSendDuringTheWaitIsRefused)
{
    init();
    rig.peer.answer(ENQ, ACK, 300);
    rig.peer.answer(FrameABC, ACK);
    SendWithSecondSendAt(bsc, 100);
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "04"}));
}

TEST_F(BscTest, AcceptedEnqWithoutRecordTimesOutAndDoesNotBlockSend)
{
    init();
    bsc.Received(ENQ);
    loop.advance(10100);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_TRUE(rig.sink.errors[0].descr.startsWith(QStringLiteral("Timeout waiting for record after ENQ [10000ms.]")));
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bsc.Send(QStringLiteral("ABC"), result));
}

TEST_F(BscTest, SettingsConversions)
{
    setProt("RecBuffTimeOut", QStringLiteral("40000"));
    set("LLC_ACKTimeOut", QStringLiteral("1500"));
    init();
    EXPECT_EQ(bsc.ReplyTimeOut(), 2);
    bsc.Received(Bytes({0x10}));
    loop.advance(32100);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[32000ms.] in Data-$"));
}

TEST_F(BscTest, ReplyTimeOutOfZeroAsksAgainAfterOnePollingRound)
{
    set("LLC_ACKTimeOut", QStringLiteral("500"));
    init();
    EXPECT_EQ(bsc.ReplyTimeOut(), 0);
    rig.peer.answer(ENQ, ACK, 10, 1);
    std::vector<qint64> writtenAt;
    rig.transport.onWritten = [&](const QString &bytes) {
        writtenAt.push_back(now());
        rig.peer.written(bytes);
    };
    qint32 result = 0;
    EXPECT_FALSE(bsc.Send(QStringLiteral("ABC"), result));
    ASSERT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "05", "05", "05"}));
    EXPECT_LE(writtenAt[2] - writtenAt[1], 50);
}

TEST_F(BscTest, EotInTheSamePieceAsTheRecordEndsTheExchangeAtOnce)
{
    init();
    bsc.Received(ENQ + FrameABC + EOT + ENQ + FrameABC + EOT);
    EXPECT_LT(now(), 100);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "ABC"}));
    ASSERT_EQ(rig.sink.received.size(), 4u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    EXPECT_EQ(writtenHex(), QStringList({"06", "06", "06", "06"}));
}

// The ENQ count is a 16-bit setting whose sign is its unlimited flag, the
// data time-out a 32-bit one: one beyond fails Init, and so does a count of
// -32768, which has no absolute value at that width.
TEST_F(BscTest, ASettingBeyondItsWidthFailsInit)
{
    expectSettingEdges<ProtBSCClass>({{"LLC_ENQRetries", "32767", 0},
                                      {"LLC_ENQRetries", "-32767", 0},
                                      {"LLC_ENQRetries", "-32768", 16},
                                      {"LLC_ENQRetries", "32768", 16},
                                      {"LLC_ENQRetries", "-9223372036854775808", 16},
                                      {"LLC_DataTimeOut", "2147483647", 0},
                                      {"LLC_DataTimeOut", "2147483648", 32},
                                      {"LLC_ENQTimeOut", "2147483647", 0},
                                      {"LLC_ENQTimeOut", "2147483648", 32}},
                                     &bsc);
}

TEST_F(BscTest, RecordStartedDuringTheEotWaitIsKept)
{
    init();
    // The device ends its exchange and at once opens the next one; its bytes
    // come while the first record waits for the EOT.
    rig.peer.push(EOT + ENQ + Bytes({0x02, 'X'}), 100);
    rig.peer.push(Bytes({'Y', 0x03, 'X' ^ 'Y' ^ 0x03}) + EOT, 200);
    bsc.Received(ENQ + FrameABC);
    loop.advance(300);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "XY"}));
}

TEST_F(BscTest, NextBidOfTheDeviceIsAcceptedAtOnceAfterItsEot)
{
    init();
    ExpectNextBidAcceptedAtOnce(bsc, {ACK, ACK, ACK, ACK});
}

TEST_F(BscTest, HeldRecordWithoutEotIsReleasedAfterTheEnqTimeOutAndTheLineFreed)
{
    init();
    bsc.Received(ENQ + FrameABC);
    ASSERT_EQ(rig.sink.received.size(), 1u);
    loop.advance(4900);
    EXPECT_EQ(rig.sink.received.size(), 1u);
    loop.advance(200);
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    // The record's exchange is over: a send bids without waiting further.
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(bsc.Send(QStringLiteral("ABC"), result));
    EXPECT_LT(now() - start, 200);
}

} // namespace
