// The TCP framing's length-prefixed records, both ways.
#include "monitor/MonLineTags.h"
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "layers/ProtTCPClass.h"
#include "layers/SendResult.h"
#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Feeds ProtTCPClass with strings that hold one character per byte and checks what comes out:
// records, monitor lines and errors collected in rig.sink, and written frames in rig.transport.
// The settings go into rig.col and must be there before Init reads them. Most tests start with
// init(), then push frames through Received or Send. Time-outs run on the virtual loop, so a pause
// passes just when a test advances it.
class ProtTCPTest : public VirtualTimeTest
{
protected:
    void init(const QString &layer2, int recBuffMs = 500, int recMax = 64000, int maxStack = 32)
    {
        rig.setProt(QStringLiteral("Layer2"), layer2);
        rig.setProt(QStringLiteral("RecBuffTimeOut"), QString::number(recBuffMs));
        rig.setProt(QStringLiteral("RecMaxLength"), QString::number(recMax));
        rig.setProt(QStringLiteral("MaxStackCount"), QString::number(maxStack));
        rig.attach(&prot);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with a
        // framing that is not set up.
        ASSERT_TRUE(prot.Init(rig.col));
    }
    QString sendOne(const QString &record)
    {
        qint32 result = 0;
        EXPECT_TRUE(prot.Send(record, result));
        // With nothing written the result is a null string, so a failed send shows as a wrong
        // comparison and not as last() on an empty list.
        return rig.transport.written.isEmpty() ? QString() : rig.transport.written.last();
    }

    // Declared before prot, so that prot is destroyed first, while the rig it is attached to still
    // exists.
    FramingRig rig;
    ProtTCPClass prot;
};

// The ten fixed bytes of an LLC_VCT header. Four bytes of command and four of length follow, which
// makes 18 before the payload.
const QString VctHead = Bytes({0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x00});

} // namespace

TEST_F(ProtTCPTest, CaxLengthIsHighByteFirst)
{
    init(QStringLiteral("LLC_CAX"));
    EXPECT_EQ(prot.ReplyTimeOut(), 10);
    const QString record(300, u'x');
    // 300 is 0x012C, so both length bytes are non-zero and a swapped order would show.
    EXPECT_EQ(sendOne(record), Bytes({0x01, 0x2C}) + record);
    // Read low byte first, 00 03 would announce 768 characters and "abc" would stay unfinished.
    prot.Received(Bytes({0x00, 0x03}) + QStringLiteral("abc"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("abc")});
    EXPECT_FALSE(rig.sink.received[0].lock);
}

TEST_F(ProtTCPTest, LengthBytesAboveAsciiReachTheLineUnchanged)
{
    init(QStringLiteral("LLC_CAX"));
    // 144 = 0x90 and 133 = 0x85: byte values the ANSI code page maps to
    // other characters or to none.
    const QString record(144, u'x');
    // Compared as bytes, after the conversion back from the device string. The explicit size 2 is
    // needed because the first byte is NUL.
    EXPECT_EQ(DeviceStringToBytes(sendOne(record)).left(2), QByteArray("\x00\x90", 2));
    const QString in(133, u'y');
    prot.Received(BytesToDeviceString(QByteArray("\x00\x85", 2)) + in);
    EXPECT_EQ(rig.sink.records(), QStringList{in});
}

TEST_F(ProtTCPTest, VctHeaderCarriesCommandAndLowByteFirstLength)
{
    init(QStringLiteral("LLC_VCT"));
    EXPECT_EQ(prot.ReplyTimeOut(), 3);
    // The leading digit becomes the command and leaves the payload: "5ABCDEFGHI" gives command 5
    // and length 9.
    const QString record = QStringLiteral("5ABCDEFGHI");
    EXPECT_EQ(HexOf(sendOne(record).left(18)),
              QStringLiteral("55 55 55 55 AA AA AA AA 01 00 05 00 00 00 09 00 00 00"));
    EXPECT_EQ(rig.transport.written.last().mid(18), QStringLiteral("ABCDEFGHI"));
    // A received frame goes up whole; a length of 300 reads low byte first.
    const QString frame = VctHead + Bytes({7, 0, 0, 0, 0x2C, 0x01, 0, 0}) + QString(300, u'p');
    prot.Received(frame);
    EXPECT_EQ(rig.sink.records(), QStringList{frame});
    // No digit: command 0; a single character: the header alone.
    EXPECT_EQ(prot.BuildRec(QStringLiteral("X")), VctHead + Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ProtTCPTest, EmptyPayloadIsShownButNotHandedUp)
{
    init(QStringLiteral("LLC_HPC"));
    // A length of zero completes the frame at once. The sink gets no record, but the monitor still
    // shows the two header bytes.
    prot.Received(Bytes({0, 0}));
    EXPECT_TRUE(rig.sink.received.empty());
    ASSERT_FALSE(rig.sink.mon.empty());
    EXPECT_EQ(rig.sink.mon.back().type, MonRecSend);
    EXPECT_EQ(rig.sink.mon.back().value.toString(), Bytes({0, 0}));
}

TEST_F(ProtTCPTest, RecordsAreTheSameForEverySplit)
{
    for (const char *layer2 : {"LLC_CAX", "LLC_HPC", "LLC_VCT"}) {
        SCOPED_TRACE(layer2);
        FramingRig rig2;
        ProtTCPClass framing;
        rig2.setProt(QStringLiteral("Layer2"), QString::fromUtf8(layer2));
        rig2.setProt(QStringLiteral("RecBuffTimeOut"), QStringLiteral("500"));
        rig2.setProt(QStringLiteral("RecMaxLength"), QStringLiteral("64000"));
        rig2.setProt(QStringLiteral("MaxStackCount"), QStringLiteral("32"));
        rig2.attach(&framing);
        ASSERT_TRUE(framing.Init(rig2.col));
        // Each record begins with a digit because LLC_VCT takes it as the command. The third holds
        // 0, 0xFF and 3, which must pass as data.
        const QStringList records = {QStringLiteral("1first"), QStringLiteral("2x"), QStringLiteral("3") + Bytes({0, 0xFF, 3})};
        QString stream;
        QStringList expected;
        for (const QString &r : records) {
            const QString frame = framing.BuildRec(r);
            stream += frame;
            expected << (QString::fromUtf8(layer2) == QStringLiteral("LLC_VCT") ? frame : r);
        }
        // Both ends are included, so an empty first and an empty second piece occur too. The
        // framing is not set up again between cuts, so a remainder from one pass would spoil the
        // next.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            rig2.sink.received.clear();
            framing.Received(stream.left(cut));
            framing.Received(stream.mid(cut));
            ASSERT_EQ(rig2.sink.records(), expected) << "cut at " << cut;
        }
        EXPECT_TRUE(rig2.sink.errors.empty());
    }
}

TEST_F(ProtTCPTest, PauseInsideAFrameDiscardsIt)
{
    init(QStringLiteral("LLC_CAX"));
    prot.Received(Bytes({0, 5}) + QStringLiteral("ab"));
    loop.advance(499);
    // Each reception starts the 500 ms anew: 998 ms after the first piece there is still no error,
    // and the 500th millisecond after "c" brings it.
    prot.Received(QStringLiteral("c"));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // Had "abc" stayed in the buffer, the bytes 00 01 would have completed the five-character
    // record.
    prot.Received(Bytes({0, 1}) + QStringLiteral("z"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("z")});
}

TEST_F(ProtTCPTest, BufferBeyondTheLimitIsDiscarded)
{
    init(QStringLiteral("LLC_CAX"), 500, 10);
    // Two length bytes and eight characters make exactly the limit of 10. The announced length of
    // 20 raises no error by itself; the eleventh character does.
    prot.Received(Bytes({0, 20}) + QString(8, u'x'));
    EXPECT_TRUE(rig.sink.errors.empty());
    prot.Received(QStringLiteral("y"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtTCPClass/ReadChar/"));
}

TEST_F(ProtTCPTest, NestingBeyondTheLimitDropsTheRecord)
{
    init(QStringLiteral("LLC_CAX"), 500, 64000, 1);
    const QString inner = prot.BuildRec(QStringLiteral("inner"));
    // The handler calls Received while "outer" is still being delivered, which is a second level
    // where one is allowed.
    rig.sink.onRecord = [&](const QString &data, bool) {
        if (data == QStringLiteral("outer"))
            prot.Received(inner);
    };
    prot.Received(prot.BuildRec(QStringLiteral("outer")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("outer")});
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Stack});
    // After the outer call has returned, the same frame passes. The dropped one is not delivered
    // late, or "inner" would be listed twice.
    prot.Received(inner);
    EXPECT_EQ(rig.sink.records(), (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
}

TEST_F(ProtTCPTest, SendEdgeCases)
{
    init(QStringLiteral("LLC_HPC"));
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    // 65535 is the most that two length bytes can hold, so one character more is refused and
    // reported.
    EXPECT_FALSE(prot.Send(QString(65536, u'x'), result));
    EXPECT_TRUE(result & SendOtherError);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtTCPClass/Send/")));
    result = 0;
    // The third argument stands in for the payload in the monitor text, behind the length bytes.
    EXPECT_TRUE(prot.Send(QStringLiteral("card"), result, QStringLiteral("XXXX")));
    EXPECT_EQ(rig.sink.sent.back().mon, Bytes({0, 4}) + QStringLiteral("XXXX"));
}

TEST_F(ProtTCPTest, UnfinishedFrameWithoutTimeOutDoesNotHangTheSend)
{
    init(QStringLiteral("LLC_CAX"), 0);
    // Nine characters are announced and two arrive. With a time-out of 0 the send must not wait
    // for the rest: it reports the unfinished frame and goes out.
    prot.Received(Bytes({0, 9}) + QStringLiteral("ab"));
    EXPECT_TRUE(sendOne(QStringLiteral("q")).endsWith(QStringLiteral("q")));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
}

TEST_F(ProtTCPTest, MissingOrNonNumericSettingFailsInit)
{
    rig.setProt(QStringLiteral("Layer2"), QStringLiteral("LLC_CAX"));
    rig.setProt(QStringLiteral("RecBuffTimeOut"), QStringLiteral("fast"));
    rig.setProt(QStringLiteral("RecMaxLength"), QStringLiteral("100"));
    rig.attach(&prot);
    EXPECT_THROW(prot.Init(rig.col), RaisedError);
    // 70000 is accepted as a number, so this Init gets as far as the MaxStackCount that was not
    // set.
    rig.setProt(QStringLiteral("RecBuffTimeOut"), QStringLiteral("70000"));
    try {
        prot.Init(rig.col);
        FAIL() << "Init passed without MaxStackCount";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Xml_Parse);
    }
}
