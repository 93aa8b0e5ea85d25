// The M1G framing against a scripted switch on virtual time: frames and
// sequence numbers, acknowledgements both ways, repeats, format errors and
// time-outs.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtM1GClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// Exchanges frames with ProtM1GClass in both directions and checks what it writes, hands up and
// reports. A text that starts with 93 is an acknowledgement: the layer writes one for each data
// frame it takes, and Send waits for one that carries the number of its own frame. A test of Send
// therefore needs a switch that answers, through acknowledging() or its own onWritten hook;
// without one, Send runs through the waits of 2000 ms and the retries set here.
FramingDefaults M1gDefaults()
{
    return {"LLC_M1G",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "2000"}, {"LLC_SendRetries", "3"}}};
}

// The caller must give three digits for seq. The number then starts at index 1 and the text at
// index 5, which the hooks rely on when they cut mid(1, 3) and mid(5, 2) out of a written frame.
QString Frame(const char *seq, const QString &text)
{
    return QString(QChar(1)) + QString::fromLatin1(seq) + QChar(2) + text + QChar(3);
}

class M1gTest : public LayerFixture<ProtM1GClass>
{
protected:
    void SetUp() override { useDefaults(M1gDefaults()); }
    int count(const QString &bytes) const { return int(rig.transport.written.count(bytes)); }
    // The switch acknowledges every data frame it is sent.
    void acknowledging()
    {
        // Acknowledgements written by the layer itself are passed over, or they would be answered
        // too. The reply is scheduled for 10 ms later, so the lambda keeps its own copy of bytes
        // for use after the hook has returned.
        rig.transport.onWritten = [this](const QString &bytes) {
            if (bytes.mid(5, 2) != QLatin1String("93"))
                at(10, [this, bytes] { m1g.Received(Frame(bytes.mid(1, 3).toLatin1().constData(), "93")); });
        };
    }
    ProtM1GClass &m1g = layer;
};

TEST_F(M1gTest, FramesCarryARunningSequenceNumber)
{
    init();
    acknowledging();
    qint32 result = 0;
    EXPECT_TRUE(m1g.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.first(), Frame("000", "ABC"));
    // Each send is acknowledged at the first try, so send i is the write at index i. After 255 the
    // number goes on with 001, not 000.
    for (int i = 1; i <= 256; ++i)
        EXPECT_TRUE(m1g.Send(QStringLiteral("X"), result));
    EXPECT_EQ(rig.transport.written.at(255), Frame("255", "X"));
    EXPECT_EQ(rig.transport.written.at(256), Frame("001", "X"));
    EXPECT_EQ(result, 0);
    // An empty record takes no number.
    EXPECT_TRUE(m1g.Send(QString(), result));
    EXPECT_TRUE(m1g.Send(QStringLiteral("Y"), result));
    EXPECT_EQ(rig.transport.written.last(), Frame("002", "Y"));
    EXPECT_EQ(m1g.ReplyTimeOut(), 2);
}

TEST_F(M1gTest, AnUnacknowledgedFrameIsRepeatedThenGivenUp)
{
    init();
    qint32 result = 0;
    EXPECT_FALSE(m1g.Send(QStringLiteral("ABC"), result));
    // One send and three repeats, all with the number 000. Four waits of 2000 ms give the 8000 ms
    // checked below.
    EXPECT_EQ(count(Frame("000", "ABC")), 4);
    EXPECT_EQ(result & 4, 4);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Send retries expired"));
    EXPECT_GE(now(), 8000);
    set("LLC_SendRetries", QStringLiteral("0"));
    rig.transport.written.clear();
    result = 0;
    // The new retry limit works without another init(), and with 0 retries the frame still goes
    // out once.
    EXPECT_FALSE(m1g.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(M1gTest, AnAcknowledgementOfAnotherNumberDoesNotEndTheWait)
{
    init();
    // The first write is answered with number 009, which leaves Send waiting until it repeats the
    // frame. The repeat gets its own number back, and the xyz after the 93 does no harm.
    rig.transport.onWritten = [this](const QString &bytes) {
        if (rig.transport.written.size() == 1)
            at(10, [this] { m1g.Received(Frame("009", "93")); });
        else
            at(10, [this, bytes] { m1g.Received(Frame(bytes.mid(1, 3).toLatin1().constData(), "93xyz")); });
    };
    qint32 result = 0;
    EXPECT_TRUE(m1g.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(count(Frame("000", "ABC")), 2);
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(M1gTest, DataFramesAreHandedUpHeldAndAcknowledgedInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // The zz before the first frame is dropped. Frame 008 has no text: it is acknowledged
        // under its number but gives no record.
        FeedInPieces(m1g, QStringLiteral("zz") + Frame("007", "HELLO") + Frame("008", ""), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"HELLO"}));
        EXPECT_EQ(rig.transport.written, QStringList({Frame("007", "93"), Frame("008", "93")}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
    ASSERT_FALSE(rig.sink.sent.empty());
    EXPECT_EQ(rig.sink.sent[0].resultIn & 0x100, 0x100);
}

TEST_F(M1gTest, FormatErrorsLengthAndPausesDropTheFrame)
{
    // The limit covers the whole frame: SOH, three digits, STX, ABCD and ETX make 10 characters,
    // and ABCDE makes 11.
    setProt("RecMaxLength", QStringLiteral("10"));
    init();
    // Counted from the SOH as position 1, the digit 1 stands at position 5 where the STX belongs.
    m1g.Received(QString(QChar(1)) + QStringLiteral("0071AB") + QChar(3));
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonErrMsg
                 && m.value.toString() == QStringLiteral("Received invalid record format, STX not found on pos 5");
    EXPECT_TRUE(shown);
    // Exactly the limit is accepted, one more is not.
    m1g.Received(Frame("001", "ABCD"));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABCD"}));
    m1g.Received(Frame("002", "ABCDE"));
    // The one error is the over-long frame; the missing STX before it was shown on the monitor
    // only.
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    rig.sink.errors.clear();
    m1g.Received(QString(QChar(1)) + QStringLiteral("00"));
    loop.advance(501);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    m1g.Received(Frame("003", "OK"));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABCD", "OK"}));
}

} // namespace
