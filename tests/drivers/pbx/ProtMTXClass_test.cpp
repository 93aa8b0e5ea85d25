// The MTX framing on virtual time: records cut at the line feed in every
// split, data records handed up with the queue held and acknowledged at
// once, the too-short and over-long records and the gap between
// characters, and the send that waits for the switch's acknowledgement,
// repeats on a refusal or silence and fails with the bits the drivers test.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/pbx/ProtMTXClass.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// Plays the switch for ProtMTXClass, whose records end at a line feed and begin with four sequence
// characters and a two-digit code. Code 97 acknowledges and 98 refuses; both steer a waiting Send,
// while the data records here are handed up and answered with a 97 record. Replies to Send are
// scheduled with at() or given by rig.peer, since Send returns only after an answer or when its
// tries are used up. The settings here allow 5000 ms for an answer and 2000 ms between characters,
// and tests change them before init().
FramingDefaults MtxDefaults()
{
    return {"LLC_MTX",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "2000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "5000"}, {"LLC_SendRetries", "3"}}};
}

class MtxFramingTest : public LayerFixture<ProtMTXClass>
{
protected:
    void SetUp() override
    {
        // The acknowledgement carries the date and time, so the clock is fixed to make its bytes
        // predictable: 7 March, 14:05 becomes 03071405.
        loop.setWallClock(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 30)));
        useDefaults(MtxDefaults());
    }
    ProtMTXClass &mtx = layer;
};

TEST_F(MtxFramingTest, DataRecordsGoUpHeldAndAreAcknowledgedAtOnce)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // The x is dropped because a record cannot begin with a letter. The line feed ends the
        // record and is cut off.
        FeedInPieces(mtx, QStringLiteral("x0012020000000101\r\n"), sizes);
        EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("0012020000000101\r")}) << "the CR stays";
        ASSERT_EQ(rig.transport.written.size(), 1u);
        // The layout is 0000, the code 97, the sequence 0012 taken from the record, six spaces,
        // then month, day, hour and minute.
        EXPECT_EQ(rig.transport.written[0], QStringLiteral("0000970012      03071405\r\n"));
    }
    // Held while the record is queued, released after the acknowledgement.
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    EXPECT_FALSE(rig.sink.received[1].lock);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(MtxFramingTest, TheAcknowledgementNamesTheSequenceField)
{
    init();
    // A line feed without a CR also ends a record, and letters are accepted in the sequence once a
    // digit has begun it.
    mtx.Received(QStringLiteral("12AB08\n"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("12AB08")});
    ASSERT_EQ(rig.transport.written.size(), 1u);
    EXPECT_EQ(rig.transport.written[0].mid(6, 4), QStringLiteral("12AB"));
    // A sequence shorter than four characters is filled with zeros on the left, so 7 becomes 0007.
    EXPECT_EQ(ProtMTXClass::AckRecord(QStringLiteral("7")).left(10), QStringLiteral("0000970007"));
}

TEST_F(MtxFramingTest, ShortLongAndBrokenRecords)
{
    setProt("RecMaxLength", QStringLiteral("20"));
    init();
    // Five characters do not hold a sequence and a code. The record is neither handed up nor
    // acknowledged, and it is noted on the monitor without an error in rig.sink.errors.
    mtx.Received(QStringLiteral("00120\n"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.transport.written.isEmpty());
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonErrMsg && m.value.toString() == QLatin1String("Record too short, will be ignored.");
    EXPECT_TRUE(shown);

    // Letters never begin a record.
    mtx.Received(QStringLiteral("AB"));
    EXPECT_TRUE(rig.sink.records().isEmpty());

    // These 22 characters without a line feed go over the limit of 20.
    mtx.Received(QStringLiteral("0012020000000101012345"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));

    rig.sink.errors.clear();
    mtx.Received(QStringLiteral("0012"));
    loop.advance(2100);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[2sec.] in Data-$"));
    // Had the 0012 been kept, the record would read 0012001308. Six characters, a sequence and a
    // code, are enough to be accepted.
    mtx.Received(QStringLiteral("001308\n"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("001308")}) << "the partial record was dropped";
}

TEST_F(MtxFramingTest, SendEndsOnTheAcknowledgement)
{
    init();
    EXPECT_EQ(mtx.ReplyTimeOut(), 6);
    // The answer carries the sequence 0012 while the record sent begins with 0001; Send ends on it
    // all the same.
    at(300, [this] { mtx.Received(QStringLiteral("001297\n")); });
    qint32 result = 0;
    EXPECT_TRUE(mtx.Send(QStringLiteral("0001990000"), result));
    EXPECT_EQ(rig.transport.written, QStringList{QStringLiteral("0001990000\r\n")});
    EXPECT_LT(now(), 1000);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.records().isEmpty()) << "an acknowledgement is not handed up";
    EXPECT_TRUE(mtx.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(MtxFramingTest, RefusalsAndSilenceRunOutTheRetries)
{
    init();
    // Refused every time: sent again at once, three times in all.
    rig.peer.answer(QString(), QStringLiteral("001298\n"), 100);
    qint32 result = 0;
    EXPECT_FALSE(mtx.Send(QStringLiteral("0001040000"), result));
    // LLC_SendRetries of 3 gives three sends here, the first one included. Each refusal comes
    // after 100 ms and cuts the 5000 ms wait short, so the whole exchange stays under a second.
    EXPECT_EQ(rig.transport.written.size(), 3);
    EXPECT_LT(now(), 1000);
    EXPECT_EQ(result & (SendNakExpired | SendOtherError), SendNakExpired | SendOtherError);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("NAK retries expired"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QLatin1String("ProtMTXClass/Send/")));

    // Silence: three sends 5 s apart, then "Retries expired".
    rig.peer.forget();
    rig.transport.written.clear();
    rig.sink.errors.clear();
    result = 0;
    const qint64 start = now();
    EXPECT_FALSE(mtx.Send(QStringLiteral("0002040000"), result));
    EXPECT_EQ(rig.transport.written.size(), 3);
    // Three sends, each followed by a full wait of 5000 ms, the last one too.
    EXPECT_GE(now() - start, 15000);
    EXPECT_TRUE(result & SendEnqExpired);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Retries expired"));
}

TEST_F(MtxFramingTest, NoRetriesStillSendsOnce)
{
    set("LLC_SendRetries", QStringLiteral("0"));
    set("LLC_ACKTimeOut", QStringLiteral("2000"));
    init();
    // The reply time-out is worked out from the settings: it was 6 with the defaults and is 2 with
    // the two values changed here.
    EXPECT_EQ(mtx.ReplyTimeOut(), 2);
    qint32 result = 0;
    EXPECT_FALSE(mtx.Send(QStringLiteral("0001040000"), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(MtxFramingTest, ABadSettingFailsInit)
{
    set("LLC_SendRetries", QStringLiteral("three"));
    // Init is called directly, so that its exception reaches EXPECT_THROW.
    rig.attach(&layer);
    EXPECT_THROW(layer.Init(rig.col), RaisedError);
}

} // namespace
