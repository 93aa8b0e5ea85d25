// The S20 framing on virtual time: lines cut at the carriage return in every
// split, characters that begin no record dropped, the gap and length limits,
// and the send that appends the carriage return.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtS20Class.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults S20Defaults()
{
    // The last map is empty: this framing has no options of its own, so the tests change settings
    // through setProt only.
    return {"LLC_S20",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {}};
}

class S20FramingTest : public LayerFixture<ProtS20Class>
{
protected:
    void SetUp() override { useDefaults(S20Defaults()); }
    ProtS20Class &s20 = layer;
};

TEST_F(S20FramingTest, LinesGoUpWithTheirCarriageReturnInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // Unlike the ETX of the other framings, the carriage return that ends a record stays part
        // of it, so both records are expected with it.
        FeedInPieces(s20, QStringLiteral("OK\r\nW101 0630\r"), sizes, 5);
        // The line feed after a carriage return begins no record.
        EXPECT_EQ(rig.sink.records(), QStringList({"OK\r", "W101 0630\r"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(S20FramingTest, CharactersThatBeginNoRecordAreDroppedUntilOneDoes)
{
    init();
    // B, B and x begin no record and are skipped one after the other; C starts the record, and
    // from then on any character belongs to it.
    s20.Received(QStringLiteral("BBxC101 0049\r"));
    EXPECT_EQ(rig.sink.records(), QStringList({"C101 0049\r"}));
    bool shown = false;
    // The skipped characters are not lost without trace: the monitor shows them as
    // MonRecSendRepeat.
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonRecSendRepeat && m.value.toString().contains(u'B');
    EXPECT_TRUE(shown);
    for (QChar c : QStringLiteral(" ACDEFHNOQRW"))
        EXPECT_TRUE(ProtS20Class::BeginsRecord(c)) << QString(c).toStdString();
    // The line feed is among the refused characters, which is what lets lines ending in CR LF be
    // read without an empty record between them.
    for (QChar c : QStringLiteral("BGIMZ\n0"))
        EXPECT_FALSE(ProtS20Class::BeginsRecord(c));
}

TEST_F(S20FramingTest, GapAndLengthLimits)
{
    setProt("RecMaxLength", QStringLiteral("4"));
    init();
    // Three characters and the carriage return make 4, the maximum; the next line has 5 and is
    // reported instead of handed up.
    s20.Received(QStringLiteral("OKO\r"));
    EXPECT_EQ(rig.sink.records(), QStringList({"OKO\r"})) << "exactly the maximum, the carriage return included";
    s20.Received(QStringLiteral("OKOK\r"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    rig.sink.errors.clear();
    s20.Received(QStringLiteral("W1"));
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // The W1 left behind by the time-out must not be put in front of this line.
    s20.Received(QStringLiteral("OK\r"));
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("OK\r"));
}

TEST_F(S20FramingTest, SendAppendsTheCarriageReturnAfterTheLineBeingReceived)
{
    init();
    // No setting above supplies this value.
    EXPECT_EQ(s20.ReplyTimeOut(), 3);
    s20.Received(QStringLiteral("OK"));
    // Scheduled before the Send, because Send does not return until the line being received is
    // complete. The carriage return at 100 ms releases it, hence the time check below.
    at(100, [this] { s20.Received(QStringLiteral("\r")); });
    qint32 result = 0;
    EXPECT_TRUE(s20.Send(QStringLiteral("SF101 "), result));
    EXPECT_GE(now(), 100);
    // The trailing blank of the text, 20, is kept in front of the appended 0D.
    EXPECT_EQ(writtenHex(), QStringList({"53 46 31 30 31 20 0D"}));
    // An empty text counts as sent but puts nothing on the line, not even a carriage return.
    EXPECT_TRUE(s20.Send(QString(), result));
    EXPECT_EQ(writtenHex().size(), 1);
}

} // namespace
