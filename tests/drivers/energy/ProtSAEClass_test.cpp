// The SAE framing against a scripted device on virtual time, with the
// settings of the SAE types unless a test says otherwise.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/energy/ProtSAEClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// The type ships with SAE_IgnoreChecksum on, so a test that wants wrong check digits refused has
// to set "N" before it calls init().
FramingDefaults SaeDefaults()
{
    return {"LLC_SAE",
            {{"CheckSum", "CKS_SAE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"SAE_IgnoreChecksum", "Y"}, {"LLC_ACKTimeOut", "3000"}, {"LLC_SendRetries", "3"}}};
}

// E, the data 0123 and the check digit: 0 + 1 + 2 + 3 = 6, modulo 10 still 6.
const QString FrameE0123 = QStringLiteral("E01236");

class SaeTest : public LayerFixture<ProtSAEClass>
{
protected:
    // Only the defaults are set here; init() is left to each test, so that it can change single
    // settings with set() first.
    void SetUp() override { useDefaults(SaeDefaults()); }
    ProtSAEClass &sae = layer;
};

TEST_F(SaeTest, AFrameIsHandedUpWithoutItsCheckAndAcknowledgedInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // Two characters of noise, then two frames back to back. The second check wraps: 9 + 9 + 9
        // + 9 = 36, modulo 10 is 6.
        FeedInPieces(sae, QStringLiteral("x?") + FrameE0123 + QStringLiteral("V9999") + QStringLiteral("6"), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"E0123", "V9999"}));
        EXPECT_EQ(rig.transport.written, QStringList({ACK, ACK}));
    }
    // Skipping the noise in front of a frame must not count as an error.
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(SaeTest, TheCheckIsTestedOnlyWhenTheSiteAsksForIt)
{
    struct Case
    {
        const char *ignore;
        const char *frame;
        const char *record; // handed up; nullptr: refused with NAK
    };
    // E01237 carries 7 where 6 is right, and V00005 carries 5 where 0 is right. The last row has
    // to stay a refused one, because the check after the loop reads the error it leaves behind.
    const Case cases[] = {
        {"Y", "E01236", "E0123"}, {"Y", "E01237", "E0123"}, {"N", "E01236", "E0123"},
        {"N", "E01237", nullptr}, {"y", "V00005", nullptr},
    };
    for (const Case &c : cases) {
        set("SAE_IgnoreChecksum", QString::fromLatin1(c.ignore));
        init();
        // Cleared for each case, so that the count of one below belongs to this frame alone.
        rig.sink.errors.clear();
        FeedInPieces(sae, QString::fromLatin1(c.frame), {});
        if (c.record) {
            EXPECT_EQ(rig.sink.records(), QStringList({c.record})) << c.frame;
            EXPECT_EQ(rig.transport.written, QStringList({ACK})) << c.frame;
            EXPECT_TRUE(rig.sink.errors.empty()) << c.frame;
        } else {
            EXPECT_TRUE(rig.sink.records().isEmpty()) << c.frame;
            EXPECT_EQ(rig.transport.written, QStringList({NAK})) << c.frame;
            // An assertion, since the next line reads the first element.
            ASSERT_EQ(rig.sink.errors.size(), 1u) << c.frame;
            EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
        }
    }
    // Only exactly "Y" turns the test off.
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"0\"/Received:\"5\""));
}

TEST_F(SaeTest, AWrongCheckNamesBothChecks)
{
    set("SAE_IgnoreChecksum", QStringLiteral("N"));
    init();
    sae.Received(QStringLiteral("E01237"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"6\"/Received:\"7\""));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtSAEClass/ReadRec")));
}

TEST_F(SaeTest, AShortFrameIsDroppedAfterTheReadCharTimeOut)
{
    init();
    sae.Received(QStringLiteral("E012"));
    // One millisecond short of RecBuffTimeOut (500) nothing may be reported; the next millisecond
    // ends the frame.
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    // The dropped characters must still reach the monitor, in one line holding just what had
    // arrived.
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonRecSendRepeat && m.value.toString() == QStringLiteral("E012");
    EXPECT_TRUE(shown);
    // The next frame starts afresh.
    FeedInPieces(sae, FrameE0123, {});
    // Had E012 stayed in the buffer, the next two characters would have completed it as E012E0,
    // and the record would be a different one.
    EXPECT_EQ(rig.sink.records(), QStringList({"E0123"}));
}

TEST_F(SaeTest, NoiseOutsideAFrameIsShownAndDropped)
{
    init();
    // None of these characters is E or V, so none can open a frame; they come one at a time.
    FeedInPieces(sae, QStringLiteral("12\r\nX"), {1});
    sae.Received(FrameE0123);
    EXPECT_EQ(rig.sink.records(), QStringList({"E0123"}));
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonRecSendRepeat;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(SaeTest, SendFramesAndWaitsForTheAck)
{
    init();
    // LLC_ACKTimeOut is in milliseconds, the reply time-out in seconds: 3000 gives 3.
    EXPECT_EQ(sae.ReplyTimeOut(), 3);
    // The answer is scripted beforehand because Send returns only once the exchange is over.
    rig.peer.answer(FrameE0123, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sae.Send(QStringLiteral("E0123"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameE0123}));
    EXPECT_EQ(result, 0);
    // An empty record sends nothing.
    EXPECT_TRUE(sae.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(SaeTest, ANakIsAnsweredByTheNextAttempt)
{
    init();
    // The first attempt meets the NAK, the second the ACK, hence the same frame twice in the
    // written list.
    rig.peer.answer(FrameE0123, NAK, 10, 1);
    rig.peer.answer(FrameE0123, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sae.Send(QStringLiteral("E0123"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameE0123, FrameE0123}));
    // A NAK made good by a later attempt leaves no error behind.
    EXPECT_TRUE(rig.sink.errors.empty());
}

struct Failure
{
    const char *name;
    const char *retries;
    QString answer; // empty: silent
    // The first attempt plus the retries, so 3 retries make 4.
    int attempts;
    // The least virtual time Send must take; a negative value leaves the time unchecked.
    qint64 waitedMs;
    const char *error;
    qint32 result;
};

class SaeFailure : public SaeTest, public ::testing::WithParamInterface<Failure>
{};

TEST_P(SaeFailure, EndsWithItsErrorAfterItsAttempts)
{
    const Failure &c = GetParam();
    set("LLC_SendRetries", QString::fromLatin1(c.retries));
    init();
    // With no answer scripted the device stays silent and each attempt runs into the ACK time-out.
    if (!c.answer.isEmpty())
        rig.peer.answer(QString(), c.answer);
    // Taken after init(), so that only the time spent in Send is measured.
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(sae.Send(QStringLiteral("E0123"), result));
    EXPECT_EQ(rig.transport.written.count(FrameE0123), c.attempts);
    if (c.waitedMs >= 0) {
        EXPECT_GE(now() - start, c.waitedMs);
    }
    // Exactly one error for the whole Send, however many attempts were made.
    EXPECT_EQ(descriptions(), QStringList({QString::fromLatin1(c.error)}));
    EXPECT_EQ(result, c.result);
}

// Silence costs the full window per attempt: 4 x 3000 = 12000 ms, or 3000 ms for a single one. A
// negative retry count acts like 0 and still sends once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaeFailure,
    ::testing::Values(Failure{"Silent", "3", {}, 4, 12000, "Send retries expired", SendEnqExpired},
                      Failure{"AlwaysNak", "3", NAK, 4, -1, "NAK retries expired", SendNakExpired | SendOtherError},
                      Failure{"NoRetries", "0", {}, 1, 3000, "Send retries expired", SendEnqExpired},
                      Failure{"NegativeRetries", "-1", {}, 1, 3000, "Send retries expired", SendEnqExpired}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

// Whole 16-bit seconds, halves to the even one; an ACK time-out beyond that
// width fails Init with the overflow error.
TEST_F(SaeTest, TheAckWindowIsRoundedToWholeSeconds)
{
    // 2500 and 3500 are both halves and go to 2 and 4. 32767499 rounds down to 32767, the largest
    // 16-bit value, while 32767500 would round to 32768. Here -1 marks a value that Init must
    // refuse.
    for (const auto &[ms, seconds] : {std::pair{"2500", 2}, std::pair{"3500", 4}, std::pair{"3000", 3},
                                      std::pair{"32767499", 32767}, std::pair{"32767500", -1},
                                      std::pair{"99999999999", -1}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        if (seconds != -1) {
            init();
            EXPECT_EQ(sae.ReplyTimeOut(), seconds) << ms;
            continue;
        }
        // The failing Init runs on a layer of its own, which leaves the fixture's layer out of it.
        ProtSAEClass wide;
        rig.attach(&wide);
        const std::optional<RaisedError> failure = InitFailure(wide, rig.col);
        ASSERT_TRUE(failure) << ms;
        EXPECT_EQ(failure->number(), System_Overflow) << ms;
        // The local layer ends with this pass, so the rig gets the fixture's layer back first.
        rig.attach(&sae);
    }
}

TEST_F(SaeTest, AFrameOfTheDeviceIsNotInterleavedWithOurs)
{
    init();
    rig.peer.answer(FrameE0123, ACK);
    // Half a frame is already in when Send is called, so Send has to hold its own frame back.
    sae.Received(QStringLiteral("V00"));
    // The rest comes after 100 ms, well within the 500 ms that would drop the frame. Its check 5
    // is wrong for 0000 but passes, as the defaults ignore it.
    at(100, [&] { sae.Received(QStringLiteral("005")); });
    qint32 result = 0;
    EXPECT_TRUE(sae.Send(QStringLiteral("E0123"), result));
    // The order is the point: the device's frame is acknowledged before ours goes out.
    EXPECT_EQ(rig.transport.written, QStringList({ACK, FrameE0123}));
    EXPECT_EQ(rig.sink.records(), QStringList({"V0000"}));
}

} // namespace

namespace {

TEST_F(SaeTest, AFrameThatArrivesWhileOneIsHandedUpIsDroppedWithoutAnAnswer)
{
    init();
    // Lets the handler feed the second frame just once.
    bool fed = false;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && data == QLatin1String("E0123") && !fed) {
            fed = true;
            // Called from within the hand-up of the first frame, so the layer is entered again
            // before it has finished.
            sae.Received(QStringLiteral("V00000"));
        }
    };
    FeedInPieces(sae, FrameE0123, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"E0123"}));
    // Only the first frame is answered; the device repeats the second.
    EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Global}));
    // The handler holds references to locals of this test, so it is removed before they go.
    rig.sink.onRecord = nullptr;
    FeedInPieces(sae, QStringLiteral("V00000"), {});
    // The refusal lasts only as long as the hand-up: the same frame is accepted when it comes
    // again.
    EXPECT_EQ(rig.sink.records(), QStringList({"V0000"}));
}

} // namespace
