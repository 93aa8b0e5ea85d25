// The PEG framing against a scripted device on virtual time, with the
// settings of the PEG type unless a test says otherwise.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/energy/ProtPEGClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults PegDefaults()
{
    return {"LLC_PEG",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "2000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "5000"}, {"LLC_SendRetries", "3"}}};
}

const QString Occupied101 = QStringLiteral("O                 101");
const QString Line101 = Occupied101 + QStringLiteral("\r");

class PegFramingTest : public LayerFixture<ProtPEGClass>
{
protected:
    void SetUp() override { useDefaults(PegDefaults()); }
    ProtPEGClass &peg = layer;

    bool shownAs(qint32 type, const QString &text) const
    {
        for (const MonLine &m : rig.sink.mon)
            if (m.type == type && m.value.toString() == text)
                return true;
        return false;
    }
};

TEST_F(PegFramingTest, ARecordIsHandedUpWithoutItsCrAndAcknowledgedInEverySplit)
{
    init();
    const QString line = QStringLiteral("REQINI\r") + QStringLiteral("REQINI more") + NAK + ACK + QStringLiteral("\r");
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(peg, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"REQINI", QStringLiteral("REQINI more") + NAK + ACK}));
        EXPECT_EQ(rig.transport.written, QStringList({ACK, ACK}));
    }
    EXPECT_TRUE(shownAs(MonRecSend, QStringLiteral("REQINI\r")));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(PegFramingTest, ALoneCrIsAcknowledgedAndDroppedWithAMonitorLine)
{
    init();
    FeedInPieces(peg, QStringLiteral("\rREQINI\r"), {});
    // Only the real record is handed up: an empty one would end a hand-up.
    EXPECT_EQ(rig.sink.records(), QStringList({"REQINI"}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK, ACK}));
    bool dropped = false;
    for (const MonLine &m : rig.sink.mon)
        dropped |= m.type == MonRecSendRepeat;
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(PegFramingTest, ARecordWithoutItsCrIsDroppedAfterTheReadTimeOut)
{
    init();
    peg.Received(QStringLiteral("REQ"));
    loop.advance(1999);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[2sec.] in Data-$"));
    EXPECT_TRUE(shownAs(MonRecSendRepeat, QStringLiteral("REQ")));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.transport.written.isEmpty());
    // The next character starts a new record.
    FeedInPieces(peg, QStringLiteral("REQINI\r"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"REQINI"}));
}

TEST_F(PegFramingTest, ARecordPastItsMaximumLengthIsDroppedAtOnce)
{
    setProt("RecMaxLength", QStringLiteral("8"));
    init();
    peg.Received(QStringLiteral("ABCDEFGH"));
    EXPECT_TRUE(rig.sink.errors.empty());
    peg.Received(QStringLiteral("I"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    // Seven characters and the CR still fit.
    FeedInPieces(peg, QStringLiteral("\rREQINI1\r"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"REQINI1"}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK, ACK}));
}

TEST_F(PegFramingTest, SendEndsTheRecordWithCrAndWaitsForTheAck)
{
    init();
    EXPECT_EQ(peg.ReplyTimeOut(), 5);
    rig.peer.answer(Line101, ACK);
    qint32 result = 0;
    EXPECT_TRUE(peg.Send(Occupied101, result));
    EXPECT_EQ(rig.transport.written, QStringList({Line101}));
    EXPECT_EQ(result, 0);
    // An empty record sends nothing.
    EXPECT_TRUE(peg.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(PegFramingTest, ANakIsAnsweredByTheNextTransmission)
{
    init();
    rig.peer.answer(Line101, NAK, 10, 1);
    rig.peer.answer(Line101, ACK);
    qint32 result = 0;
    EXPECT_TRUE(peg.Send(Occupied101, result));
    EXPECT_EQ(rig.transport.written, QStringList({Line101, Line101}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

struct Failure
{
    const char *name;
    const char *retries;
    QString answer; // empty: silent
    int transmissions;
    qint64 waitedMs;
    const char *error;
    qint32 result;
};

class PegFramingFailure : public PegFramingTest, public ::testing::WithParamInterface<Failure>
{};

TEST_P(PegFramingFailure, EndsWithItsErrorAfterItsTransmissions)
{
    const Failure &c = GetParam();
    set("LLC_SendRetries", QString::fromLatin1(c.retries));
    init();
    if (!c.answer.isEmpty())
        rig.peer.answer(QString(), c.answer);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(peg.Send(Occupied101, result));
    EXPECT_EQ(rig.transport.written.count(Line101), c.transmissions);
    if (c.waitedMs >= 0) {
        EXPECT_GE(now() - start, c.waitedMs);
    }
    EXPECT_EQ(descriptions(), QStringList({QString::fromLatin1(c.error)}));
    EXPECT_EQ(result, c.result);
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtPEGClass/Send/")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PegFramingFailure,
    ::testing::Values(Failure{"Silent", "3", {}, 3, 15000, "Send retries expired", SendEnqExpired},
                      Failure{"AlwaysNak", "3", NAK, 3, -1, "NAK retries expired", SendNakExpired | SendOtherError},
                      Failure{"OneTransmission", "1", {}, 1, 5000, "Send retries expired", SendEnqExpired},
                      Failure{"NoRetries", "0", {}, 1, 5000, "Send retries expired", SendEnqExpired},
                      Failure{"NegativeRetries", "-2", {}, 1, 5000, "Send retries expired", SendEnqExpired}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

TEST_F(PegFramingTest, AMissingRetryCountFailsTheSendAsUndelivered)
{
    init();
    rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_PEG"), QStringLiteral("LLC_SendRetries"));
    qint32 result = 0;
    EXPECT_FALSE(peg.Send(Occupied101, result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(result & SendOtherError, SendOtherError);
}

TEST_F(PegFramingTest, TheAckWindowIsRoundedToWholeSecondsHalvesToEven)
{
    for (const auto &[ms, seconds] :
         {std::pair{"5000", 5}, std::pair{"2500", 2}, std::pair{"3500", 4}, std::pair{"500", 0}, std::pair{"501", 1}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(peg.ReplyTimeOut(), seconds) << ms;
    }
}

TEST_F(PegFramingTest, ARecordOfTheDeviceIsNotInterleavedWithOurs)
{
    init();
    rig.peer.answer(Line101, ACK);
    peg.Received(QStringLiteral("REQ"));
    at(100, [&] { peg.Received(QStringLiteral("INI\r")); });
    qint32 result = 0;
    EXPECT_TRUE(peg.Send(Occupied101, result));
    EXPECT_EQ(rig.transport.written, QStringList({ACK, Line101}));
    EXPECT_EQ(rig.sink.records(), QStringList({"REQINI"}));
}

TEST_F(PegFramingTest, ARecordThatArrivesWhileOneIsHandedUpIsDroppedWithoutAnAnswer)
{
    init();
    bool fed = false;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && data == QLatin1String("REQINI") && !fed) {
            fed = true;
            peg.Received(QStringLiteral("SECOND\r"));
        }
    };
    FeedInPieces(peg, QStringLiteral("REQINI\r"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"REQINI"}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Global}));
    rig.sink.onRecord = nullptr;
    FeedInPieces(peg, QStringLiteral("SECOND\r"), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"SECOND"}));
}

} // namespace
