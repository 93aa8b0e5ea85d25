// The HDX framing against a scripted device on virtual time, with the
// settings of the MST door-lock type unless a test says otherwise.
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "layers/ProtHDXClass.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

using namespace qor;
using namespace qortest;

namespace {

class HdxTest : public LayerFixture<ProtHDXClass>
{
protected:
    void SetUp() override { useDefaults(HdxDefaults()); }
    ProtHDXClass &hdx = layer;
};

TEST_F(HdxTest, MstSendBidsSendsAndGivesTheLineBack)
{
    init();
    rig.peer.answer(ENQ, ACK0);
    rig.peer.answer(FrameABC, ACK1);
    qint32 result = 0;
    EXPECT_TRUE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "04"}));
    EXPECT_EQ(result, 0);
}

TEST_F(HdxTest, MstSilentPeerCostsOneBidOfThreeEnqs)
{
    init();
    qint32 result = 0;
    EXPECT_FALSE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05", "04"}));
    EXPECT_NEAR(double(now()), 9000.0, 200.0);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired (no ACK/NAK)"}));
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(HdxTest, PeerThatAlwaysNaksTheRecordSeesFourBids)
{
    init();
    rig.peer.answer(ENQ, ACK0);
    rig.peer.answer(FrameABC, NAK);
    qint32 result = 0;
    EXPECT_FALSE(hdx.Send(QStringLiteral("ABC"), result));
    QStringList expected;
    for (int i = 0; i < 4; ++i)
        expected << "05" << "02 41 42 43 03 43";
    expected << "04";
    EXPECT_EQ(writtenHex(), expected);
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
    EXPECT_EQ(result, SendNakExpired | SendOtherError);
}

TEST_F(HdxTest, PeerThatNaksEveryBidFailsTheSend)
{
    init();
    rig.peer.answer(ENQ, NAK);
    qint32 result = 0;
    EXPECT_FALSE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05", "04"}));
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired (received NAK)"}));
    EXPECT_EQ(result, SendNakExpired | SendOtherError);
}

TEST_F(HdxTest, RenewedBidThatIsNeverGrantedIsAFailedDelivery)
{
    init();
    // The first bid is granted, the record goes unanswered and no later bid
    // is granted: the record must not count as delivered.
    rig.peer.answer(ENQ, ACK0, 10, 1);
    qint32 result = 0;
    EXPECT_FALSE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.count(FrameABC), 1);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired (no ACK/NAK)"}));
    EXPECT_EQ(result, SendEnqExpired);
    EXPECT_EQ(rig.transport.written.last(), EOT);
}

TEST_F(HdxTest, PeerBiddingDuringOurBidIsRefusedWithNak)
{
    init();
    rig.peer.answer(ENQ, ENQ);
    qint32 result = 0;
    EXPECT_FALSE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "15", "05", "15", "05", "15", "04"}));
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired (received ENQ)"}));
}

TEST_F(HdxTest, EverySplitOfThePeersExchangeDeliversOnceAndWaitsForEot)
{
    init();
    const QString line = QStringLiteral("?") + ENQ + FrameABC + EOT;
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(hdx, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_EQ(writtenHex(), QStringList({"10 30", "10 31"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HdxTest, MissingEotIsShownAfterTheEnqTimeOut)
{
    init();
    const auto shown = [this] {
        bool found = false;
        for (const MonLine &m : rig.sink.mon)
            found |= m.type == MonRecSendRepeat &&
                     m.value.toString() == QStringLiteral("Error: timeout waiting for EOT");
        return found;
    };
    hdx.Received(ENQ + FrameABC);
    // The receive call returns at once, the record held and acknowledged.
    EXPECT_EQ(now(), 0);
    ASSERT_EQ(rig.sink.received.size(), 1u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_EQ(writtenHex(), QStringList({"10 30", "10 31"}));
    loop.advance(4900);
    EXPECT_EQ(rig.sink.received.size(), 1u);
    EXPECT_FALSE(shown());
    loop.advance(200);
    EXPECT_TRUE(shown());
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    EXPECT_FALSE(rig.sink.received[1].lock);
    // The exchange is over: a send bids without waiting further.
    rig.peer.answer(ENQ, ACK0);
    rig.peer.answer(FrameABC, ACK1);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_LT(now() - start, 200);
}

TEST_F(HdxTest, NextBidOfTheDeviceIsAcceptedAtOnceAfterItsEot)
{
    init();
    ExpectNextBidAcceptedAtOnce(hdx, {ACK0, ACK1, ACK0, ACK1});
}

TEST_F(HdxTest, HeldRecordIsReleasedByTheEotAndNotBefore)
{
    init();
    NonReentrantLine line(hdx);
    at(10, [&line] { line.arrive(ENQ + FrameABC); });
    at(3000, [&line] { line.arrive(EOT); });
    loop.advance(2900);
    ASSERT_EQ(rig.sink.received.size(), 1u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    loop.advance(200);
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    // The EOT stopped the time-out: no late release, no time-out line.
    loop.advance(5000);
    EXPECT_EQ(rig.sink.received.size(), 2u);
    for (const MonLine &m : rig.sink.mon)
        EXPECT_NE(m.value.toString(), QStringLiteral("Error: timeout waiting for EOT"));
}

TEST_F(HdxTest, SendWaitsWhileThePeerHoldsTheLine)
{
    init();
    rig.peer.answer(ENQ, ACK0);
    rig.peer.answer(FrameABC, ACK1);
    // Our send is asked for while the peer holds the line; its EOT comes 2 s
    // after its record.
    qint32 result = 0;
    bool sent = false;
    qint64 sentAt = 0;
    at(100, [&] {
        sent = hdx.Send(QStringLiteral("ABC"), result);
        sentAt = now();
    });
    rig.peer.push(EOT, 2000);
    hdx.Received(ENQ + FrameABC);
    loop.advance(100);
    EXPECT_TRUE(sent);
    EXPECT_GE(sentAt, 2000);
    EXPECT_EQ(writtenHex(), QStringList({"10 30", "10 31", "05", "02 41 42 43 03 43", "04"}));
}

TEST_F(HdxTest, ModeZeroUsesPlainAckAndTakesDleAsStray)
{
    set("LLC_ACK_Mode", QStringLiteral("0"));
    init();
    hdx.Received(ENQ + FrameABC + EOT + Bytes({0x10}));
    EXPECT_EQ(writtenHex(), QStringList({"06", "06"}));
    bool stray = false;
    for (const MonLine &m : rig.sink.mon)
        stray |= m.type == MonErrMsg && m.value.toString() == QStringLiteral("received unexpected character");
    EXPECT_TRUE(stray);
}

TEST_F(HdxTest, CheckBeforeEtxAndIgnoredCheck)
{
    set("HDX_CheckSumPos", QStringLiteral("1"));
    init();
    hdx.Received(Bytes({0x02, 'A', 'D', 'A' ^ 'D', 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"AD"}));
    hdx.Received(Bytes({0x02, 'A', 'D', 0x07, 0x03}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
    set("HDX_IgnoreChecksum", QStringLiteral("Y"));
    init();
    hdx.Received(Bytes({0x02, 'A', 'D', 0x07, 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"AD", "AD"}));
}

TEST_F(HdxTest, SecondSendDuringTheWaitIsRefused)
{
    init();
    rig.peer.answer(ENQ, ACK0, 300);
    rig.peer.answer(FrameABC, ACK1);
    SendWithSecondSendAt(hdx, 100);
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "04"}));
}

// The check position and the ENQ count are 16-bit settings, and the ENQ
// time-out gives a 32-bit timer interval: one beyond fails Init.
TEST_F(HdxTest, ASettingBeyondItsWidthFailsInit)
{
    expectSettingEdges<ProtHDXClass>({{"HDX_CheckSumPos", "-32768", 0},
                                      {"HDX_CheckSumPos", "4294967297", 16},
                                      {"LLC_ENQRetries", "32767", 0},
                                      {"LLC_ENQRetries", "32768", 16},
                                      {"LLC_ENQTimeOut", "2147483647", 0},
                                      {"LLC_ENQTimeOut", "2147483648", 32}},
                                     &hdx);
}

TEST_F(HdxTest, EmptyRecordSendsNothing)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(hdx.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(HdxTest, UnlimitedEnqsBidUntilTheLineIsGranted)
{
    set("LLC_ENQRetries", QStringLiteral("0"));
    init();
    rig.peer.answer(ENQ, QString(), 10, 7);
    rig.peer.answer(ENQ, ACK0);
    rig.peer.answer(FrameABC, ACK1);
    qint32 result = 0;
    EXPECT_TRUE(hdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.count(ENQ), 8);
}

TEST_F(HdxTest, EotInTheSamePieceAsTheRecordEndsTheWaitAtOnce)
{
    init();
    hdx.Received(ENQ + FrameABC + EOT + ENQ + FrameABC + EOT);
    EXPECT_LT(now(), 100);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "ABC"}));
    for (const MonLine &m : rig.sink.mon)
        EXPECT_NE(m.value.toString(), QStringLiteral("Error: timeout waiting for EOT"));
}

} // namespace
