// The SLV call-record framing on virtual time: line records cut at their
// start character and line feed in every split, noise between them, the
// length and pause limits, nested hand-overs and the send.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtSLVCDRClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// A test that needs another limit overrides it with setProt before init().
FramingDefaults SlvDefaults()
{
    return {"LLC_SLVCDR",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {}};
}

class SlvCdrTest : public LayerFixture<ProtSLVCDRClass>
{
protected:
    void SetUp() override { useDefaults(SlvDefaults()); }
    // Collects the monitor lines tagged MonRecSendRepeat, the tag under which the framing shows
    // characters it dropped between records.
    QStringList noise() const
    {
        QStringList out;
        for (const MonLine &m : rig.sink.mon)
            if (m.type == MonRecSendRepeat)
                out << m.value.toString();
        return out;
    }
    ProtSLVCDRClass &slv = layer;
};

TEST_F(SlvCdrTest, RecordsAreHandedUpAsReceivedInEverySplit)
{
    init();
    // The blank is itself a start character, so " S 102" keeps it. The CR LF in front and the lone
    // LF between records vanish without a noise line, and each record keeps its own line end, CR
    // included.
    const QString line = QStringLiteral("\r\nN 101 0049301234 0012\r\n\n S 102\nL\n");
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(slv, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"N 101 0049301234 0012\r\n", " S 102\n", "L\n"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_TRUE(noise().isEmpty());
}

TEST_F(SlvCdrTest, CharactersBeforeAStartCharacterAreShownAndDropped)
{
    init();
    // Start characters are case-sensitive: neither "Z" nor the small "n" opens a record, "T" does.
    // Both dropped characters share one monitor line.
    slv.Received(QStringLiteral("Zn") + QStringLiteral("T 5\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"T 5\n"}));
    ASSERT_EQ(noise().size(), 1);
    EXPECT_TRUE(noise()[0].contains(u'Z'));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(SlvCdrTest, RecordOfTheMaximumLengthPassesOneMoreIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("6"));
    init();
    // The line feed counts towards the length: "A", four digits and LF make exactly 6.
    slv.Received(QStringLiteral("A1234\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"A1234\n"}));
    rig.sink.received.clear();
    // The seventh character overflows; what follows lies between records
    // until the blank starts a new one.
    slv.Received(QStringLiteral("A12345zz 7\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({" 7\n"}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtSLVCDRClass/ReadChar/")));
}

TEST_F(SlvCdrTest, PauseInsideARecordIsATimeOut)
{
    init();
    slv.Received(QStringLiteral("N 10"));
    // 600 ms of virtual time exceed the 500 ms limit while "N 10" is still open.
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // The time-out discarded "N 10", so the late "1" is not joined to it. As no start character it
    // is dropped too, and "E 2" is the first record handed up.
    slv.Received(QStringLiteral("1\nE 2\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"E 2\n"}));
}

TEST_F(SlvCdrTest, NestedHandOversBeyondTheMaximumAreRefused)
{
    setProt("MaxStackCount", QStringLiteral("1"));
    init();
    // The owner handles the first record by reading the next from the line.
    bool nested = false;
    // While the owner handles "A\n" the only permitted level is in use, so the "S\n" read inside
    // the handler is refused and lost, not handed up later. The flag keeps the handler from
    // re-entering more than once.
    rig.sink.onRecord = [&](const QString &record, bool) {
        if (!nested && record == QLatin1String("A\n")) {
            nested = true;
            slv.Received(QStringLiteral("S\n"));
        }
    };
    slv.Received(QStringLiteral("A\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"A\n"}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Stack);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow, record ignored"));
    rig.sink.onRecord = {};
    // A record accepted here proves that the level was released when the first hand-over returned.
    slv.Received(QStringLiteral("X\n"));
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("X\n"));
}

TEST_F(SlvCdrTest, SendEndsTheRecordWithALineFeedAfterTheIncomingOne)
{
    init();
    qint32 result = 0;
    // An empty record counts as sent, but nothing reaches the transport.
    EXPECT_TRUE(slv.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    slv.Received(QStringLiteral("I 1"));
    // The rest of the record must be scheduled before Send, which returns only after the incoming
    // line feed has arrived at 100 ms.
    at(100, [this] { slv.Received(QStringLiteral("0\n")); });
    EXPECT_TRUE(slv.Send(QStringLiteral("ABC"), result));
    EXPECT_GE(now(), 100);
    EXPECT_EQ(rig.transport.written, QStringList({"ABC\n"}));
    EXPECT_EQ(rig.sink.records(), QStringList({"I 10\n"}));
    EXPECT_EQ(slv.ReplyTimeOut(), 3);
}

} // namespace
