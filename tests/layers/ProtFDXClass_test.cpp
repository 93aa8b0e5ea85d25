// The FDX framing against a scripted device on virtual time.
#include "FramingTestSupport.h"

#include "monitor/MonHooks.h"
#include "layers/ProtFDXClass.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

using namespace qor;
using namespace qortest;

namespace {

const QString XON = Bytes({0x11}), XOFF = Bytes({0x13});

// Each test calls init() itself, after any set() or setProt(), so changed settings are in place
// before the layer reads them.
class FdxTest : public LayerFixture<ProtFDXClass>
{
protected:
    void SetUp() override { useDefaults(FdxDefaults()); }
    ProtFDXClass &fdx = layer;
};

TEST_F(FdxTest, AcknowledgedRecordGoesOutOnce)
{
    init();
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    // The last byte is the XOR of the data and the 03 that ends it, without the leading 02: 41 ^
    // 42 ^ 43 ^ 03 = 43.
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03 43"}));
}

TEST_F(FdxTest, SilentPeerGetsFourFramesEachFollowedByEnqs)
{
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(fdx.Send(QStringLiteral("ABC"), result));
    QStringList expected;
    // One round is the frame and three ENQs, so four rounds make 16 writes. The 48000 ms checked
    // below come to 3000 ms of waiting per write.
    for (int i = 0; i < 4; ++i)
        expected << "02 41 42 43 03 43" << "05" << "05" << "05";
    EXPECT_EQ(writtenHex(), expected);
    EXPECT_NEAR(double(now() - start), 48000.0, 500.0);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(FdxTest, PeerThatAlwaysNaksEndsWithNakRetriesExpired)
{
    init();
    rig.peer.answer(FrameABC, NAK);
    qint32 result = 0;
    EXPECT_FALSE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList(4, "02 41 42 43 03 43"));
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
    EXPECT_EQ(result, SendNakExpired | SendOtherError);
}

TEST_F(FdxTest, LateAckAfterAnEnqCompletesTheSend)
{
    init();
    // Only the ENQ has a scripted answer. The frame's own wait has to run out first, and the ACK
    // to the ENQ then completes the send without a second frame.
    rig.peer.answer(ENQ, ACK, 10, 1);
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03 43", "05"}));
}

TEST_F(FdxTest, EverySplitDeliversEachRecordOnce)
{
    init();
    // The two leading bytes stand outside a frame and must be skipped without a record or a NAK.
    const QString line = QStringLiteral("zz") + FrameABC + FrameABC;
    // The same layer takes all splits without a new init(), so bytes left over from one pass would
    // spoil the next.
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(fdx, line, sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "ABC"}));
        // Two records give four entries, because the sink also gets an entry with lock cleared
        // after the one with lock set.
        ASSERT_EQ(rig.sink.received.size(), 4u);
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(writtenHex(), QStringList({"06", "06"}));
    }
}

TEST_F(FdxTest, BadCheckIsAnsweredWithNakAndNotDelivered)
{
    init();
    // The right check byte would be 0x43, as in FrameABC.
    fdx.Received(Bytes({0x02, 'A', 'B', 'C', 0x03, 0x44}));
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
}

// With no good record yet, the ENQ gets a NAK. At 3000 ms after the record it gets an ACK, at 5000
// ms a NAK. The second ENQ comes just 2000 ms after the first one was acknowledged, so repeating
// an ACK does not renew the record's age.
TEST_F(FdxTest, EnqIsAnsweredByTheAgeOfTheLastGoodRecord)
{
    init();
    fdx.Received(ENQ);
    fdx.Received(FrameABC);
    loop.advance(3000);
    fdx.Received(ENQ);
    loop.advance(2000);
    fdx.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"15", "06", "06", "15"}));
}

TEST_F(FdxTest, XoffHoldsTheSendUntilXon)
{
    init();
    rig.peer.answer(FrameABC, ACK);
    fdx.Received(XOFF);
    rig.peer.push(XON, 4000);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_GE(now() - start, 4000);
    EXPECT_EQ(descriptions(),
              QStringList({"Received XOFF. Communication stopped.", "Received XON. Communication starts again."}));
}

TEST_F(FdxTest, XoffWithoutXonTimesOutAndTheSendGoesOn)
{
    init();
    rig.peer.answer(FrameABC, ACK);
    fdx.Received(XOFF);
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    // The clock starts near zero, so now() can stand for the elapsed time here.
    EXPECT_GE(now(), 10000);
    EXPECT_TRUE(descriptions().contains(QStringLiteral("XOFF timed out without receiving XON")));
}

TEST_F(FdxTest, DeviceRecordsAreTakenWhileASendWaits)
{
    init();
    // The record and the ACK come in one piece while Send waits. The record must be delivered and
    // acknowledged without costing the ACK behind it, or the frame would go out again.
    rig.peer.answer(FrameABC, Bytes({0x02, 'D', 0x03, 'D' ^ 0x03}) + ACK);
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.sink.records(), QStringList({"D"}));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03 43", "06"}));
}

TEST_F(FdxTest, SecondSendDuringTheWaitIsRefused)
{
    init();
    // The ACK comes at 500 ms, so the second send at 100 ms falls inside the first one's wait. The
    // single frame written shows that it put nothing on the line.
    rig.peer.answer(FrameABC, ACK, 500);
    SendWithSecondSendAt(fdx, 100);
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03 43"}));
}

TEST_F(FdxTest, FailedTransportEndsTheSendAtOnce)
{
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(result, SendCommFailed | SendEnqExpired);
    // Running through the reply waits would take thousands of milliseconds, so this bound shows
    // that the failure skips them.
    EXPECT_LT(now(), 100);
}

TEST_F(FdxTest, ReplyTimeOutAddsHalfASecond)
{
    // The results fit rounding to whole seconds with ties going to the even number: 3000 ms gives
    // 3.5 and so 4, 2000 ms gives 2.5 and so 2, and 2500 ms gives exactly 3.
    for (auto [ms, s] : std::vector<std::pair<const char *, int>>{{"3000", 4}, {"2000", 2}, {"2500", 3}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(fdx.ReplyTimeOut(), s) << ms;
    }
}

TEST_F(FdxTest, TooLongRecordIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    // The fourth data byte passes the limit of 3, so the error comes without waiting for an end
    // byte. The next 0x02 must then start a fresh record.
    fdx.Received(Bytes({0x02, 'A', 'B', 'C', 'D'}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Frame}));
    fdx.Received(Bytes({0x02, 'A', 0x03, 'A' ^ 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"A"}));
}

} // namespace

namespace {

TEST_F(FdxTest, UnfinishedRecordWithoutReceiveTimeOutCannotHangASend)
{
    setProt("RecBuffTimeOut", QStringLiteral("0"));
    init();
    // The open record would hold back the send. With its own time-out set to 0, Send has to end
    // the wait itself, report Prot_TimeOut and then transmit.
    fdx.Received(Bytes({0x02, 'A'}));
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(fdx.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
}

TEST_F(FdxTest, StopRequestEndsTheWaitForAnUnfinishedRecordAfterTenSeconds)
{
    init();
    SetStartStopReqHook([] { return 1; });
    // A record keeps arriving one byte every 400 ms.
    fdx.Received(Bytes({0x02}));
    // The bytes run from 400 ms to 16000 ms, well past the ten seconds, so the record is still
    // growing when the stop request takes effect.
    for (int i = 1; i <= 40; ++i)
        rig.peer.push(QStringLiteral("x"), 400 * i);
    qint32 result = 0;
    EXPECT_FALSE(fdx.Send(QStringLiteral("ABC"), result));
    // The hook is set through a free function and not on the fixture, so it is cleared here to
    // keep it from reaching later tests.
    SetStartStopReqHook({});
    EXPECT_GE(now(), 10000);
    EXPECT_EQ(result, SendOtherError);
    EXPECT_EQ(descriptions().last(), QStringLiteral("Error ShutDown while ReceivingData & sending: \"ABC\""));
}

// Both retry counts are 16-bit, their sign the unlimited flag; the XON
// time-out and the post-ACK delay are 32-bit. One beyond fails Init, and so
// does a count of -32768, which has no absolute value at that width.
TEST_F(FdxTest, ASettingBeyondItsWidthFailsInit)
{
    // The last column is 0 where Init accepts the value, otherwise the width that it exceeds. The
    // lowest 64-bit number has 16 zero low bits, so a check made after narrowing would see a
    // harmless 0.
    expectSettingEdges<ProtFDXClass>({{"LLC_ENQRetries", "-32767", 0},
                                      {"LLC_ENQRetries", "-32768", 16},
                                      {"LLC_ENQRetries", "-9223372036854775808", 16},
                                      {"LLC_SendRetries", "32767", 0},
                                      {"LLC_SendRetries", "32768", 16},
                                      {"LLC_SendRetries", "-32768", 16},
                                      {"LLC_XONTimeout", "2147483647", 0},
                                      {"LLC_XONTimeout", "2147483648", 32},
                                      {"FDX_PostACKDelay", "2147483648", 32}},
                                     &fdx);
}

TEST_F(FdxTest, PostAckDelayComesBeforeEveryAck)
{
    set("FDX_PostACKDelay", QStringLiteral("100"));
    init();
    // Starting at -1 makes the check below fail if nothing is written at all.
    qint64 ackAt = -1;
    rig.transport.onWritten = [&](const QString &) { ackAt = now(); };
    fdx.Received(FrameABC);
    EXPECT_GE(ackAt, 100);
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
}

namespace {

TEST_F(FdxTest, BytesArrivingDuringThePostAckDelayFollowTheRestOfTheirPiece)
{
    set("FDX_PostACKDelay", QStringLiteral("200"));
    init();
    // The check byte is 44 ^ 45 ^ 03 = 02, so the whole record is 02 44 45 03 02.
    const QString second = Bytes({0x02, 'D', 'E', 0x03, 'D' ^ 'E' ^ 0x03});
    // The piece holds the first record and the start of the second; the
    // next byte comes during the delay, the end of the record after it.
    rig.peer.push(second.mid(2, 1), 100);
    rig.peer.push(second.mid(3), 400);
    // The piece ends with 02 44, while 45 comes at 100 ms, inside the 200 ms delay before the
    // first ACK. If 45 were handled at once, it would land ahead of 02 44, outside a frame, and
    // the second record would lose its E and fail its check.
    fdx.Received(FrameABC + second.left(2));
    loop.advance(1000);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "DE"}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

} // namespace

} // namespace
