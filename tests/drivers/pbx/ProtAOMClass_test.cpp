// The AOM framing against a scripted switch on virtual time, with the
// settings of the AOM type unless a test says otherwise.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtAOMClass.h"

using namespace qor;
using namespace qortest;

namespace {

// The first list holds the settings a test changes through setProt, the second those it changes
// through set. Times are in milliseconds, so a started record may pause for 500 and an answer may
// take 3000.
FramingDefaults AomDefaults()
{
    return {"LLC_AOM",
            {{"CheckSum", "CKS_AXOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"AOM_IgnoreChecksum", "N"}, {"LLC_ACKTimeOut", "3000"}}};
}

// "ABC" XORs to 0x40: its check is "40", before ETX.
const QString Record = Bytes({0x02, 'A', 'B', 'C', '4', '0', 0x03});
// Differs from Record in the last check digit only, so a test that feeds both sees the effect of
// the check and of nothing else.
const QString BadRecord = Bytes({0x02, 'A', 'B', 'C', '4', '1', 0x03});

class AomTest : public LayerFixture<ProtAOMClass>
{
protected:
    void SetUp() override { useDefaults(AomDefaults()); }
    bool sendABC(qint32 &result) { return aom.Send(QStringLiteral("ABC"), result); }
    ProtAOMClass &aom = layer;
};

// The check travels as two hex digits in ASCII: 0x40 goes out as the bytes 34 30. The ACK ends the
// exchange after one sending, so the list of written blocks must hold exactly one frame.
TEST_F(AomTest, AcknowledgedRecord)
{
    init();
    rig.peer.answer(Record, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 34 30 03"}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
}

struct Failure
{
    const char *name;
    // The empty string does double duty: here it means that no answer is scripted, while as the
    // first argument of answer() it stands for every sending.
    QString answer; // to every sending; empty: silent
    QString error;
    // Bits are combined here: a refused record carries SendNakExpired together with
    // SendOtherError, a silent switch SendEnqExpired alone.
    qint32 result;
};

// A fixture of its own, because a googletest suite used with TEST_P needs the parameter interface,
// while the plain AomTest tests must run once without parameters.
class AomFailure : public AomTest, public ::testing::WithParamInterface<Failure>
{};

TEST_P(AomFailure, FourSendingsThenTheErrorOfTheLastAnswer)
{
    const Failure &c = GetParam();
    init();
    if (!c.answer.isEmpty())
        rig.peer.answer(QString(), c.answer);
    qint32 result = 0;
    EXPECT_FALSE(sendABC(result));
    EXPECT_EQ(rig.transport.written.count(Record), 4);
    EXPECT_EQ(descriptions(), QStringList({c.error}));
    EXPECT_EQ(result, c.result);
    // ASSERT rather than EXPECT, since the next line indexes the list and must not run on an empty
    // one.
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QLatin1String("ProtAOMClass/Send/")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AomFailure,
    ::testing::Values(Failure{"Silent", {}, "Send retries expired", SendEnqExpired},
                      Failure{"AlwaysNak", NAK, "NAK retries expired", SendNakExpired | SendOtherError}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

// The kind of error follows the last sending, not the whole history. In the first half one NAK is
// followed by silence, so the send ends as unanswered although a refusal was seen. In the second
// half two NAKs and then an ACK make the third sending succeed.
TEST_F(AomTest, ANakToAnEarlierSendingDoesNotCount)
{
    init();
    rig.peer.answer(Record, NAK, 10, 1);
    qint32 result = 0;
    EXPECT_FALSE(sendABC(result));
    EXPECT_EQ(descriptions(), QStringList({"Send retries expired"}));
    rig.transport.written.clear();
    rig.sink.errors.clear();
    rig.peer.answer(Record, NAK, 10, 2);
    rig.peer.answer(Record, ACK, 10);
    result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(rig.transport.written.count(Record), 3);
}

// Records starting with "$" are sent with a check but need no answer: no ACK is scripted, yet Send
// succeeds after one sending. Coming in, nothing is cut off as a check. "YZ" stands where the
// digits "7C" would be, and it is handed up as part of the record.
TEST_F(AomTest, UnacknowledgedRecordsGoOnceAndComeInWhole)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(aom.Send(QStringLiteral("$X"), result));
    // "$" ^ "X" = 0x7C.
    EXPECT_EQ(writtenHex(), QStringList({"02 24 58 37 43 03"}));
    rig.transport.written.clear();
    aom.Received(Bytes({0x02, '$', 'X', 'Y', 'Z', 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"$XYZ"}));
    EXPECT_TRUE(rig.transport.written.isEmpty()) << "no ACK for it";
}

TEST_F(AomTest, ReceivedRecordsAreCheckedAcknowledgedAndHeld)
{
    init();
    for (const auto &sizes : SplitTable()) {
        rig.sink.received.clear();
        rig.transport.written.clear();
        FeedInPieces(aom, Record, sizes, 5);
        // One record makes two deliveries: the data with the lock set, then an empty one with the
        // lock off.
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("ABC"));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(writtenHex(), QStringList({"06"}));
    }
    rig.sink.received.clear();
    rig.transport.written.clear();
    aom.Received(BadRecord);
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_TRUE(rig.sink.received.empty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"40\"/Received:\"41\""));
    rig.transport.written.clear();
    // An "@" record is taken whatever its check.
    aom.Received(Bytes({0x02, '@', 'A', '0', '0', 0x03}));
    // The check of "@A" would be 0x40 ^ 0x41 = 0x01, so "01"; the frame carries "00". The two
    // digits are still cut off, and the record is acknowledged.
    EXPECT_EQ(rig.sink.records(), QStringList({"@A"}));
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
    set("AOM_IgnoreChecksum", QStringLiteral("Y"));
    // Settings are read by Init, so a change made on a running layer needs this second call before
    // it counts.
    ASSERT_TRUE(aom.Init(rig.col));
    rig.sink.received.clear();
    rig.transport.written.clear();
    aom.Received(BadRecord);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
}

// An ENQ outside a record is answered with ACK at once. The stray "xy" after it is dropped without
// a delivery or an error.
TEST_F(AomTest, ControlCharactersBetweenRecords)
{
    init();
    aom.Received(ENQ + QStringLiteral("xy"));
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
    EXPECT_TRUE(rig.sink.received.empty());
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(AomTest, APauseInsideARecordDropsIt)
{
    init();
    aom.Received(Bytes({0x02, 'A'}));
    // 600 ms exceeds the 500 ms allowed between pieces. The half record must be gone afterwards,
    // or its "A" would spoil the good record that follows.
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    aom.Received(Record);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(AomTest, ARecordTooLongIsDroppedBeforeItsEnd)
{
    // Record passes under this limit although it is seven bytes long: between STX and ETX it has
    // exactly five, "ABC40". The frame fed first has seven there and no ETX, so the error has to
    // come from the length alone.
    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    aom.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    aom.Received(Record);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(AomTest, AckTimeOutIsRoundedToWholeSeconds)
{
    // Halves go to the even second: 500 ms gives 0 and 2500 ms gives 2, while 1500 ms also gives
    // 2. A time-out of half a second is therefore reported as 0.
    const std::pair<const char *, int> cases[] = {{"500", 0}, {"1500", 2}, {"2500", 2}, {"25000", 25}};
    init();
    for (const auto &[ms, seconds] : cases) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        ASSERT_TRUE(aom.Init(rig.col));
        EXPECT_EQ(aom.ReplyTimeOut(), seconds) << ms;
    }
}

} // namespace
