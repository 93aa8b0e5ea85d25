// The BLK framing against a scripted device on virtual time.
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "layers/ProtBLKClass.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

using namespace qor;
using namespace qortest;

namespace {

// Fixture for one framing on the scripted rig. Settings are read when init() runs, so a test
// changes them first and calls init() again after a later change.
class BlkTest : public LayerFixture<ProtBLKClass>
{
protected:
    void SetUp() override { useDefaults(BlkDefaults()); }
    // Counts over the lines gathered in the sink so far, so a test that sends several times sees
    // the total and not the last step.
    int monCount(int type) const
    {
        int n = 0;
        for (const MonLine &m : rig.sink.mon)
            n += m.type == type;
        return n;
    }
    ProtBLKClass &blk = layer;
};

// STX "ABC" EOT and the XOR over all of it.
const QString BlkFrameABC = Bytes({0x02, 'A', 'B', 'C', 0x04, 0x46});

// The check takes in start and stop: 02^41^42^43^04 = 46.
TEST_F(BlkTest, SendFramesWithStartStopAndCheck)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(blk.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 04 46"}));
}

// Start is kept in the delivered record while stop and check are cut off. The two stray letters in
// front must not reach a record however the fourteen characters are divided. No lock is set, since
// there is no acknowledgement to hold the line for.
TEST_F(BlkTest, EverySplitDeliversEachRecordOnceWithoutAnswer)
{
    init();
    const QString line = QStringLiteral("ab") + BlkFrameABC + BlkFrameABC;
    for (const auto &sizes : SplitTable()) {
        rig.sink.received.clear();
        for (const QString &piece : SplitBytes(line, sizes))
            blk.Received(piece);
        EXPECT_EQ(rig.sink.records(), QStringList(2, Bytes({0x02, 'A', 'B', 'C'})));
        for (const auto &r : rig.sink.received)
            EXPECT_FALSE(r.lock);
    }
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BlkTest, StartIsDeliveredOrRemoved)
{
    // With the check switched off the record is complete at its stop character, so the frame below
    // ends with 03.
    setProt("CheckSum", QStringLiteral("CKS_NONE"));
    set("BLK_ReceiveStopCharacter", QStringLiteral("6"));
    for (auto [remove, expected] : std::vector<std::pair<const char *, QString>>{
             {"0", Bytes({0x02, 'A', 'B', 'C'})}, {"1", QStringLiteral("ABC")}}) {
        set("BLK_Remove_STX", QString::fromLatin1(remove));
        init();
        rig.sink.received.clear();
        blk.Received(Bytes({0x02, 'A', 'B', 'C', 0x03}));
        EXPECT_EQ(rig.sink.records(), QStringList({expected})) << remove;
    }
}

// Five leading characters, "<0123", are gone from the record and not just the one that opened it.
// The stop character is not delivered either.
TEST_F(BlkTest, RemovingTheStartStripsTheWholeStartSet)
{
    setProt("CheckSum", QStringLiteral("N"));
    set("BLK_ReceiveStartCharacter", QStringLiteral("1"));
    set("BLK_ReceiveStopCharacter", QStringLiteral("1"));
    set("BLK_Remove_STX", QStringLiteral("1"));
    init();
    blk.Received(QStringLiteral("<0123456789\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"456789"}));
}

TEST_F(BlkTest, WrongCheckDropsTheRecordAndSendsNothing)
{
    init();
    // The right check would be 46, as in BlkFrameABC. The wrong one is reported as an error, but
    // unlike in the BMP framing no NAK goes out.
    blk.Received(Bytes({0x02, 'A', 'B', 'C', 0x04, 0x47}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    set("BLK_IgnoreChecksum", QStringLiteral("Y"));
    init();
    blk.Received(Bytes({0x02, 'A', 'B', 'C', 0x04, 0x47}));
    EXPECT_EQ(rig.sink.records().size(), 1);
}

TEST_F(BlkTest, PartialRecordIsDeliveredRawOnTimeOutOrDropped)
{
    init();
    blk.Received(Bytes({0x02, 'A'}));
    // Virtual time passes the receive time-out, which drops the started record. With
    // BLK_ReceiveOnTimeout the same two characters are handed over as they came, start included.
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    set("BLK_ReceiveOnTimeout", QStringLiteral("Y"));
    init();
    blk.Received(Bytes({0x02, 'A'}));
    loop.advance(600);
    EXPECT_EQ(rig.sink.records(), QStringList({Bytes({0x02, 'A'})}));
}

TEST_F(BlkTest, StrayCharactersBeforeTheStartAreShownAndDropped)
{
    init();
    blk.Received(QStringLiteral("xyz"));
    ASSERT_EQ(monCount(MonRecSendRepeat), 1);
    EXPECT_EQ(rig.sink.mon.back().value.toString(), QStringLiteral("xyz (3 characters dropped)"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(BlkTest, PeerThatAnswersNakIsNoHandshake)
{
    init();
    // The NAK is scripted as the answer to each frame. This framing treats it as a stray
    // character: it shows up as a monitor line and causes no repeat, so three sends give exactly
    // three frames.
    rig.peer.answer(BlkFrameABC, Bytes({0x15}));
    for (int i = 0; i < 3; ++i) {
        qint32 result = 0;
        EXPECT_TRUE(blk.Send(QStringLiteral("ABC"), result));
        // Gives the NAK time to arrive before the next send.
        loop.advance(50);
    }
    EXPECT_EQ(rig.transport.written.size(), 3);
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(monCount(MonRecSendRepeat), 3);
}

TEST_F(BlkTest, InterbyteDelaySendsCharacterByCharacterAndLetsEventsRun)
{
    set("BLK_InitialDelay", QStringLiteral("100"));
    set("BLK_InterbyteDelay", QStringLiteral("10"));
    init();
    // A record from the device arrives during the pauses and is taken.
    rig.peer.push(BlkFrameABC, 30);
    qint32 result = 0;
    EXPECT_TRUE(blk.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({Bytes({2}), "A", "B", "C", Bytes({4}), Bytes({0x46})}));
    // The initial 100 ms plus six characters at 10 ms each make 160 ms. The record pushed at 30 ms
    // therefore falls into the initial delay, and it is taken only because the waits keep the
    // event loop running.
    EXPECT_GE(now(), 160);
    EXPECT_EQ(rig.sink.records().size(), 1);
}

TEST_F(BlkTest, SecondSendDuringTheDelaysIsRefused)
{
    set("BLK_InitialDelay", QStringLiteral("100"));
    init();
    // The second send comes at 50 ms, halfway through the initial delay, when nothing has been
    // written yet. Only the first frame may appear on the line.
    SendWithSecondSendAt(blk, 50);
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 04 46"}));
}

TEST_F(BlkTest, FailedTransportIsAFailedSend)
{
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(blk.Send(QStringLiteral("ABC"), result));
    // Tests the one bit, since the result is a set of flags.
    EXPECT_EQ(result & SendCommFailed, SendCommFailed);
}

TEST_F(BlkTest, EmptyRecordIsSentOnlyWhenAllowed)
{
    init();
    qint32 result = 0;
    // With empty records not allowed, the send still counts as done although nothing is written.
    // When they are allowed, the frame is start, stop and their check 02^04 = 06.
    EXPECT_TRUE(blk.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    set("BLK_AllowEmptyRecords", QStringLiteral("Y"));
    init();
    EXPECT_TRUE(blk.Send(QString(), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 04 06"}));
}

TEST_F(BlkTest, CharacterSettings)
{
    struct Case
    {
        const char *value;
        int which;
        QString chars;
    };
    // A leading asterisk lists character codes in decimal, and one bad entry voids the whole list:
    // "x" is no number and 300 does not fit a byte. Otherwise the number selects from a table that
    // depends on the second argument, and a selection may be empty, as "2" with 3 shows.
    const std::vector<Case> table = {
        {"*1,2", 0, Bytes({1, 2})}, {"*1,x", 0, QString()}, {"*1,300", 0, QString()},
        {"0", 1, "\r"},             {"99", 3, "\r"},       {"3", 1, ">\r\n"},
        {"5", 2, "*0123456789"},     {"7", 2, Bytes({0x11})}, {"10", 3, Bytes({0x13})},
        {"2", 3, QString()},
    };
    for (const Case &c : table)
        EXPECT_EQ(ProtBLKClass::CharactersOf(QString::fromLatin1(c.value), c.which), c.chars) << c.value;
}

// The check position and the remove-start setting are 16-bit, the delays
// 32-bit: one beyond fails Init.
TEST_F(BlkTest, ASettingBeyondItsWidthFailsInit)
{
    // The last number in a row is the width in bits that is overrun, 0 where Init must succeed.
    // 4294967297 is 2^32 + 1 and 65537 is 2^16 + 1: cut to 16 bits both would turn into a harmless
    // 1, so the test catches silent truncation.
    expectSettingEdges<ProtBLKClass>({{"BLK_CheckSumPos", "32767", 0},
                                      {"BLK_CheckSumPos", "4294967297", 16},
                                      {"BLK_Remove_STX", "65537", 16},
                                      {"BLK_InitialDelay", "2147483647", 0},
                                      {"BLK_InitialDelay", "2147483648", 32},
                                      {"BLK_InterbyteDelay", "-2147483649", 32}},
                                     &blk);
}

TEST_F(BlkTest, CheckBeforeTheStop)
{
    set("BLK_CheckSumPos", QStringLiteral("1"));
    init();
    qint32 result = 0;
    EXPECT_TRUE(blk.Send(QStringLiteral("AB"), result));
    // The check now precedes the stop and cannot cover it: 02^41^42 = 01.
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 01 04"}));
    // Feeds the framing its own output, which proves that sender and receiver place the check
    // alike.
    blk.Received(rig.transport.written.first());
    EXPECT_EQ(rig.sink.records(), QStringList({Bytes({0x02, 'A', 'B'})}));
}

TEST_F(BlkTest, WithoutStopEveryOpeningCharacterIsARecord)
{
    setProt("CheckSum", QStringLiteral("N"));
    set("BLK_ReceiveStartCharacter", QStringLiteral("0"));
    set("BLK_ReceiveStopCharacter", QStringLiteral("2"));
    init();
    blk.Received(QStringLiteral("ab"));
    // No stop has to be waited for, so a record is complete as soon as its opening character is
    // in.
    EXPECT_EQ(rig.sink.records(), QStringList({"a", "b"}));
}

TEST_F(BlkTest, FailedTransportStopsACharacterByCharacterSend)
{
    set("BLK_InterbyteDelay", QStringLiteral("10"));
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(blk.Send(QStringLiteral("ABC"), result));
    // The frame has six characters, but after the first one fails the rest are not tried.
    EXPECT_EQ(rig.sink.sent.size(), 1u);
}

} // namespace
