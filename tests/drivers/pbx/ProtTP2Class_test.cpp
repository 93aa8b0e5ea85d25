// The TP2 framing on virtual time: lines cut at the line feed in every
// split, the prompt and the password request complete at ">", characters
// that begin no record dropped, the gap and length limits, and the send
// that adds nothing and waits for a line being received.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtTP2Class.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// The 2000 ms pause limit is the one GapAndLengthLimits runs into; only the length is overridden
// there.
FramingDefaults Tp2Defaults()
{
    return {"LLC_TP2",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "2000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {}};
}

class Tp2FramingTest : public LayerFixture<ProtTP2Class>
{
protected:
    void SetUp() override { useDefaults(Tp2Defaults()); }
    ProtTP2Class &tp2 = layer;
    // Each comparison adds 0 or 1, giving the number of monitor lines for dropped characters.
    qsizetype droppedLines() const
    {
        qsizetype n = 0;
        for (const MonLine &m : rig.sink.mon)
            n += m.type == MonRecSendRepeat;
        return n;
    }
};

TEST_F(Tp2FramingTest, LinesPromptsAndPasswordRequestsInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // A first "P" does not decide how the record ends: the password request is complete at its
        // ">", while "PROMPT LINE" runs on to the line feed. The CR before the lone ">" is
        // dropped, and the line feed is not handed up.
        FeedInPieces(tp2, QStringLiteral("12345\n\r>P          PASSWORD:>PROMPT LINE\n"), sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({"12345", ">", "P          PASSWORD:>", "PROMPT LINE"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
    bool withLf = false;
    for (const MonLine &m : rig.sink.mon)
        withLf |= m.type == MonRecSend && m.value.toString() == QLatin1String("12345\n");
    EXPECT_TRUE(withLf) << "the monitor shows the record as received";
}

TEST_F(Tp2FramingTest, CharactersThatBeginNoRecordAreDropped)
{
    init();
    // CR, blank and "x" are dropped until "*" opens the record. The blank inside "*101 line"
    // stays, as the start check applies only between records.
    tp2.Received(QStringLiteral("\r x*101 line\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"*101 line"}));
    EXPECT_GE(droppedLines(), 1);
    for (QChar c : QStringLiteral("0123456789ABCD$*#/P>"))
        EXPECT_TRUE(ProtTP2Class::BeginsRecord(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("EOQZa \r\n"))
        EXPECT_FALSE(ProtTP2Class::BeginsRecord(c)) << QString(c).toStdString();
}

TEST_F(Tp2FramingTest, GapAndLengthLimits)
{
    setProt("RecMaxLength", QStringLiteral("6"));
    init();
    tp2.Received(QStringLiteral("12345\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"12345"})) << "exactly the maximum, the LF included";
    // Six digits fill the limit, so the line feed is the seventh character and the record is
    // refused.
    tp2.Received(QStringLiteral("123456\n"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    rig.sink.errors.clear();
    tp2.Received(QStringLiteral("*10"));
    loop.advance(2100);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[2sec.] in Data-$"));
    // Unlike the "*10" lost to the time-out, "1" can begin a record, so the late remainder is
    // handed up as a record of its own.
    tp2.Received(QStringLiteral("1\n"));
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("1"));
}

TEST_F(Tp2FramingTest, SendAddsNothingAndWaitsForALineBeingReceived)
{
    init();
    EXPECT_EQ(tp2.ReplyTimeOut(), 3);
    tp2.Received(QStringLiteral("*101"));
    // Scheduled first because Send holds back until this line feed completes "*101".
    at(300, [this] { tp2.Received(QStringLiteral("\n")); });
    qint32 result = 0;
    // The third argument is the text for the monitor: the transport gets the real password, the
    // sink's monitor text only the asterisks. The CR is the caller's own; no line feed is added.
    EXPECT_TRUE(tp2.Send(QStringLiteral("secret\r"), result, QStringLiteral("**********\r")));
    EXPECT_GE(now(), 300);
    EXPECT_EQ(rig.transport.written, QStringList{QStringLiteral("secret\r")});
    ASSERT_FALSE(rig.sink.sent.empty());
    EXPECT_EQ(rig.sink.sent.back().mon, QStringLiteral("**********\r"));
    EXPECT_TRUE(tp2.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

} // namespace
