// The printer-port framing on virtual time with the general defaults unless
// a test says otherwise: records by line count, sync line and fixed length,
// the line-end list, the read time-out and the poll.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/messaging/ProtPRNClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults PrnDefaults()
{
    return {"LLC_PRN",
            {{"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"PRN_LineCount", "1"},
             {"PRN_LineEndCharacter", "10"},
             {"PRN_Sync_Sequence", ""},
             {"PRN_RecordLength", "-1"},
             {"PRN_EnablePolling", "N"},
             {"PRN_PollingTimeout", "5000"}}};
}

const QString DC1 = Bytes({0x11});

class PrnFramingTest : public LayerFixture<ProtPRNClass>
{
protected:
    void SetUp() override { useDefaults(PrnDefaults()); }
    ProtPRNClass &prn = layer;

    bool shownAs(qint32 type, const QString &text) const
    {
        for (const MonLine &m : rig.sink.mon)
            if (m.type == type && m.value.toString() == text)
                return true;
        return false;
    }
};

TEST_F(PrnFramingTest, EveryLineEndEndsARecordByDefaultAndBecomesCr)
{
    init();
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(prn, QStringLiteral("ABC\r\nDEF\n"), sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC\r\r", "DEF\r"}));
        for (const auto &r : rig.sink.received)
            EXPECT_FALSE(r.lock) << "records are handed up without holding the queue";
    }
    EXPECT_TRUE(rig.transport.written.isEmpty()) << "nothing is answered";
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_EQ(prn.ReplyTimeOut(), 0);
}

TEST_F(PrnFramingTest, RecordsOfSeveralLinesByTheLineEndList)
{
    struct Case
    {
        const char *lineEnds;
        const char *lineCount;
        QString line;
        QStringList records;
    };
    const Case cases[] = {
        {"13;10", "4", QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\n"), {"L1\r\rL2\r\r", "L3\r\rL4\r\r"}},
        // The record ends on the CR of the second line; its LF begins the next.
        {"13;10", "3", QStringLiteral("L1\r\nL2\r\nL3\r\n"), {"L1\r\rL2\r", "\rL3\r\r"}},
        {"13", "2", QStringLiteral("A\rB\rC"), {"A\rB\r"}},
        {"300;13", "1", QStringLiteral("A\nB\r"), {"A\nB\r"}},
        {"abc", "1", QStringLiteral("A\rB\n"), {"A\rB\r"}},
        {"", "1", QStringLiteral("A\n"), {"A\r"}},
        {"0", "2", QStringLiteral("0"), {}},
        {"13;10", "0", QStringLiteral("X\r"), {"X\r"}},
    };
    for (const Case &c : cases) {
        set("PRN_LineEndCharacter", QString::fromLatin1(c.lineEnds));
        set("PRN_LineCount", QString::fromLatin1(c.lineCount));
        init();
        FeedInPieces(prn, c.line, {1});
        EXPECT_EQ(rig.sink.records(), c.records) << c.lineEnds << " " << c.lineCount;
        loop.advance(1000);
    }
}

TEST_F(PrnFramingTest, ANegativeLineEndCodeIsReportedAndTheCodesBeforeItStay)
{
    init();
    prn.SetLineEndCharacter(QStringLiteral("13;-1;10"));
    EXPECT_EQ(prn.lineEnds(), QStringLiteral("\r"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtPRNClass/SetLineEndCharacter/")));
    prn.SetLineEndCharacter(QStringLiteral(" 12 ; 13 "));
    EXPECT_EQ(prn.lineEnds(), QStringLiteral("\f\r"));
}

TEST_F(PrnFramingTest, FirstLinesWithoutTheSyncTextAreThrownAwayOneByOne)
{
    set("PRN_Sync_Sequence", QStringLiteral("Charge"));
    set("PRN_LineCount", QStringLiteral("3"));
    init();
    FeedInPieces(prn, QStringLiteral("noise\ncharge lower\nCharge 123\nline 2\nline 3\nafter"), {1});
    EXPECT_EQ(rig.sink.records(), QStringList({"Charge 123\rline 2\rline 3\r"}));
    EXPECT_TRUE(shownAs(MonRecSend, QStringLiteral("noise\n")));
    EXPECT_TRUE(shownAs(MonRecSend, QStringLiteral("charge lower\n")));
    EXPECT_TRUE(shownAs(MonRecSend, QStringLiteral("SyncSequence not matching: line will be ignored")));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(PrnFramingTest, TheLoneLineEndLeftByACutRecordIsThrownAwayWithASyncText)
{
    set("PRN_LineEndCharacter", QStringLiteral("13;10"));
    set("PRN_LineCount", QStringLiteral("3"));
    set("PRN_Sync_Sequence", QStringLiteral("L"));
    init();
    FeedInPieces(prn, QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r"), {1});
    EXPECT_EQ(rig.sink.records(), QStringList({"L1\r\rL2\r", "L3\r\rL4\r"}));
    EXPECT_TRUE(shownAs(MonRecSend, QStringLiteral("\n")));
}

TEST_F(PrnFramingTest, AFixedLengthEndsARecordBeforeItsLines)
{
    set("PRN_RecordLength", QStringLiteral("8"));
    set("PRN_LineCount", QStringLiteral("3"));
    init();
    // Whichever comes first: the eighth character or the third line end.
    FeedInPieces(prn, QStringLiteral("ABCDEFGHIJ\nK\nL\nM\n"), {1});
    EXPECT_EQ(rig.sink.records(), QStringList({"ABCDEFGH", "IJ\rK\rL\r"}));
}

// The general settings are 32-bit: a read time-out of 2^32 + 500 ms fails
// Init instead of timing a record out after 500 ms.
TEST_F(PrnFramingTest, AGeneralSettingBeyondThirtyTwoBitsFailsInit)
{
    expectSettingEdges<ProtPRNClass>({{"RecBuffTimeOut", "2147483647", 0, true},
                                      {"RecBuffTimeOut", "4294967796", 32, true},
                                      {"RecMaxLength", "2147483648", 32, true},
                                      {"MaxStackCount", "-2147483649", 32, true}},
                                     &prn);
}

TEST_F(PrnFramingTest, AnUnfinishedRecordIsDroppedAfterTheReadTimeOut)
{
    init();
    prn.Received(QStringLiteral("ABC"));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    EXPECT_TRUE(shownAs(MonRecSendRepeat, QStringLiteral("ABC")));
    FeedInPieces(prn, QStringLiteral("D\n"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"D\r"}));
}

TEST_F(PrnFramingTest, WithoutReadTimeOutAnUnfinishedRecordWaitsForItsLineEnd)
{
    setProt("RecBuffTimeOut", QStringLiteral("0"));
    init();
    prn.Received(QStringLiteral("ABC"));
    loop.advance(600000);
    EXPECT_TRUE(rig.sink.errors.empty());
    prn.Received(QStringLiteral("\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC\r"}));
}

TEST_F(PrnFramingTest, ABufferPastItsMaximumLengthIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("4"));
    init();
    prn.Received(QStringLiteral("ABCD"));
    EXPECT_TRUE(rig.sink.errors.empty());
    prn.Received(QStringLiteral("E"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtPRNClass/ReadChar/")));
    FeedInPieces(prn, QStringLiteral("F\n"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"F\r"}));
}

TEST_F(PrnFramingTest, RecordsNestedBeyondTheStackAreDropped)
{
    setProt("MaxStackCount", QStringLiteral("2"));
    init();
    int depth = 0;
    rig.sink.onRecord = [&](const QString &data, bool) {
        if (data.isEmpty() || depth >= 3)
            return;
        ++depth;
        prn.Received(QStringLiteral("N\n"));
    };
    FeedInPieces(prn, QStringLiteral("A\n"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"A\r", "N\r"}));
    ASSERT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Stack}));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtPRNClass/ReadRec"));
    rig.sink.onRecord = nullptr;
}

TEST_F(PrnFramingTest, SendTransmitsNothing)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(prn.Send(QStringLiteral("ABC"), result));
    EXPECT_TRUE(prn.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_TRUE(rig.sink.sent.empty());
    EXPECT_EQ(result, 0);
}

TEST_F(PrnFramingTest, ThePollIsDc1AtItsIntervalUnlessTheLinkIsCommOff)
{
    FakeDriverHost host;
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    set("PRN_EnablePolling", QStringLiteral("Y"));
    set("PRN_PollingTimeout", QStringLiteral("2000"));
    init();
    host.linkState = LinkAlive;
    loop.advance(1999);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    loop.advance(1);
    EXPECT_EQ(rig.transport.written, QStringList({DC1}));
    // It polls while a record is being received, too.
    prn.Received(QStringLiteral("AB"));
    host.linkState = LinkAlive;
    loop.advance(2000);
    EXPECT_EQ(rig.transport.written.size(), 2);
    host.linkState = LinkCommOff;
    loop.advance(4000);
    EXPECT_EQ(rig.transport.written.size(), 2);
}

TEST_F(PrnFramingTest, PollingNeedsAnExactYAndAPositiveInterval)
{
    struct Case
    {
        const char *enable;
        const char *interval;
        bool polls;
    };
    const Case cases[] = {{"y", "1000", false}, {"Y", "-5", false}, {"Y", "0", false},
                          {"N", "1000", false}, {"Y", "1000", true}};
    for (const Case &c : cases) {
        set("PRN_EnablePolling", QString::fromLatin1(c.enable));
        set("PRN_PollingTimeout", QString::fromLatin1(c.interval));
        init();
        rig.transport.written.clear();
        loop.advance(3000);
        EXPECT_EQ(!rig.transport.written.isEmpty(), c.polls) << c.enable << " " << c.interval;
    }
    set("PRN_PollingTimeout", QStringLiteral("70000"));
    init();
    rig.transport.written.clear();
    loop.advance(65534);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    loop.advance(1);
    EXPECT_EQ(rig.transport.written, QStringList({DC1}));
}

TEST_F(PrnFramingTest, AMissingSettingFailsInit)
{
    rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_PRN"), QStringLiteral("PRN_LineCount"));
    rig.attach(&prn);
    EXPECT_THROW(prn.Init(rig.col), RaisedError);
}

} // namespace
