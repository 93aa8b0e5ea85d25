// The SLV call-record framing against a scripted switch on virtual time.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtSLVCDRClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults CdrDefaults()
{
    return {"LLC_SLVCDR",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {}};
}

class SlvCdrTest : public LayerFixture<ProtSLVCDRClass>
{
protected:
    void SetUp() override { useDefaults(CdrDefaults()); }
    void clearSink()
    {
        rig.sink.received.clear();
        rig.sink.errors.clear();
        rig.sink.mon.clear();
    }
    ProtSLVCDRClass &cdr = layer;
};

TEST_F(SlvCdrTest, SendEndsTheRecordWithALineFeed)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(cdr.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({"ABC\n"}));
    EXPECT_TRUE(cdr.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
    EXPECT_EQ(cdr.ReplyTimeOut(), 3);
}

TEST_F(SlvCdrTest, LinesAreHandedUpWholeInEverySplit)
{
    init();
    const QString line = QStringLiteral("N 001 00 T012 101 03/04 07:15\r\n");
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(cdr, QStringLiteral("\r\n") + line + QStringLiteral(" &  00012\r\n"), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({line, QStringLiteral(" &  00012\r\n")}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(SlvCdrTest, OnlyRecordTypesBeginALine)
{
    init();
    struct Case
    {
        const char *input;
        QStringList records;
    };
    const Case cases[] = {
        {"Zn\r\nS x\n", {"S x\n"}},
        {"\n\n\r\r", {}},
        {"I 1\nT 2\nA 3\nL 4\nE 5\nX 6\n", {"I 1\n", "T 2\n", "A 3\n", "L 4\n", "E 5\n", "X 6\n"}},
        {"n lower\n", {" lower\n"}},
    };
    for (const Case &c : cases) {
        clearSink();
        cdr.Received(QString::fromLatin1(c.input));
        EXPECT_EQ(rig.sink.records(), c.records) << c.input;
        EXPECT_TRUE(rig.sink.errors.empty()) << c.input;
    }
    clearSink();
    cdr.Received(QStringLiteral("\r\n"));
    EXPECT_TRUE(rig.sink.mon.empty());
}

TEST_F(SlvCdrTest, AnOverlongLineIsDroppedAndTheRestReadAsNoise)
{
    setProt("RecMaxLength", QStringLiteral("4"));
    init();
    cdr.Received(QStringLiteral("N 1\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"N 1\n"}));
    clearSink();
    cdr.Received(QStringLiteral("N 12xy 5\n"));
    EXPECT_EQ(descriptions(), QStringList({"Record not terminated or too long"}));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtSLVCDRClass/ReadChar/"));
    // The space in the middle of the line begins a new record.
    EXPECT_EQ(rig.sink.records(), QStringList({" 5\n"}));
}

TEST_F(SlvCdrTest, PauseInsideALineIsATimeOut)
{
    init();
    cdr.Received(QStringLiteral("N 1"));
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    cdr.Received(QStringLiteral("S 2\n"));
    EXPECT_EQ(rig.sink.records(), QStringList({"S 2\n"}));
}

TEST_F(SlvCdrTest, SendWaitsForTheIncomingLineToEnd)
{
    init();
    cdr.Received(QStringLiteral("N 1"));
    at(100, [this] { cdr.Received(QStringLiteral("23\n")); });
    qint32 result = 0;
    EXPECT_TRUE(cdr.Send(QStringLiteral("AB"), result));
    EXPECT_GE(now(), 100);
    EXPECT_EQ(rig.sink.records(), QStringList({"N 123\n"}));
    EXPECT_EQ(rig.transport.written, QStringList({"AB\n"}));
}

} // namespace
