// The N2I framing against a scripted switch on virtual time, with the
// settings of the N2I type over a serial line (answers on) and polling off
// unless a test says otherwise.
#include "layers/FramingTestSupport.h"

#include "support/FakeDriverHost.h"
#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtN2IClass.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// The first map holds the framing settings a test changes with setProt, the second the options
// under LLC_N2I it changes with set. LLC_SendRetries counts repeats, so 6 allows seven frames in
// all.
FramingDefaults N2iDefaults()
{
    return {"LLC_N2I",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "10000"},
             {"N2I_ACK_NAK_Handling", "Y"},
             {"LLC_SendRetries", "6"},
             {"N2I_PollingTimeout", "0"}}};
}

const QString STX = Bytes({0x02}), ETX = Bytes({0x03});
// Both answer number 000, the one the first Send after an init goes out under. They differ only in
// the last digit: 0 accepts, 1 refuses.
const QString Ack = QStringLiteral("300000"), Nak = QStringLiteral("300001");

// What goes on the line for a record under a sequence number.
QString DataFrame(const QString &record, const char *seq)
{
    // ABC under 000 becomes 10000, STX, 1!LABC, ETX. The number stands in the frame itself, so a
    // comparison of whole frames also checks the numbering.
    return QStringLiteral("10") + QLatin1String(seq) + STX + QStringLiteral("1!L") + record + ETX;
}

// A data frame of the switch.
QString SwitchFrame(const char *seq, const QString &record)
{
    // The three characters between STX and the record belong to the frame: RS 101 under 123
    // travels as 2A123, STX, XYZRS 101, ETX, and the tests expect only RS 101 to be handed up.
    return QStringLiteral("2A") + QLatin1String(seq) + STX + QStringLiteral("XYZ") + record + ETX;
}

// SetUp only lays down the defaults. Each test changes what it needs and then calls init, because
// the settings are read in Init; a change made later has no effect until the next init.
class N2iTest : public LayerFixture<ProtN2IClass>
{
protected:
    void SetUp() override { useDefaults(N2iDefaults()); }
    // Types of the monitor lines in the order they were shown, so a comparison also catches an
    // extra or a missing line.
    QList<qint32> monTypes() const
    {
        QList<qint32> out;
        for (const MonLine &m : rig.sink.mon)
            out << m.type;
        return out;
    }
    ProtN2IClass &n2i = layer;
};

TEST_F(N2iTest, AnsweredRecordGoesOutOnceInItsNumberedFrame)
{
    init();
    // The scripted switch answers only this exact frame, so a wrong number or layout would leave
    // the Send without an answer.
    rig.peer.answer(DataFrame(QStringLiteral("ABC"), "000"), Ack);
    qint32 result = 0;
    EXPECT_TRUE(n2i.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame(QStringLiteral("ABC"), "000")}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
    // The setting is in milliseconds, the answer in whole seconds: 10000 gives 10.
    EXPECT_EQ(n2i.ReplyTimeOut(), 10);
}

struct Attempts
{
    const char *name;
    const char *retries;
    QStringList answers; // to the attempts in turn; beyond them: silent
    // Frames written in all, the first one included: with two retries and no Ack that is 3.
    int frames;
    bool ok;
    QString error;
    qint32 result;
    // Only a lower bound, so a row ended by quick NAKs has 0 here.
    qint64 minMs; // virtual time the Send took at least
};

class N2iAttempts : public N2iTest, public ::testing::WithParamInterface<Attempts>
{};

TEST_P(N2iAttempts, RepeatsUntilAnsweredOrRetriesRunOut)
{
    const Attempts &c = GetParam();
    set("LLC_SendRetries", QString::fromLatin1(c.retries));
    init();
    // Each answer serves one attempt, 10 ms after its frame. The empty first argument lets it
    // match whatever is written, and an empty answer keeps the switch silent for that attempt.
    for (const QString &a : c.answers)
        rig.peer.answer(QString(), a, 10, 1);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_EQ(n2i.Send(QStringLiteral("ABC"), result), c.ok);
    EXPECT_EQ(rig.transport.written.size(), c.frames);
    // Together with the size check above this rules out any other frame on the line. A repeat must
    // keep number 000; drawing a new one would make the switch see a second record.
    EXPECT_EQ(rig.transport.written.count(DataFrame(QStringLiteral("ABC"), "000")), c.frames)
        << "every attempt repeats the same frame";
    EXPECT_EQ(descriptions(), c.error.isEmpty() ? QStringList() : QStringList({c.error}));
    EXPECT_EQ(result, c.result);
    EXPECT_GE(now() - start, c.minMs);
}

// Silence costs the full 10000 ms for each frame: one frame without retries takes 10 s, three
// frames with two retries 30 s. A NAK ends the wait at once, which is why AlwaysNak has no
// minimum. The last answer also decides the error: silence ends in SendEnqExpired, refusal in
// SendNakExpired together with SendOtherError.
INSTANTIATE_TEST_SUITE_P(
    Cases, N2iAttempts,
    ::testing::Values(
        Attempts{"SilentNoRetries", "0", {}, 1, false, "Send retries expired", SendEnqExpired, 10000},
        Attempts{"SilentTwoRetries", "2", {}, 3, false, "Send retries expired", SendEnqExpired, 30000},
        Attempts{"AlwaysNak", "2", {Nak, Nak, Nak}, 3, false, "NAK retries expired", SendNakExpired | SendOtherError, 0},
        Attempts{"NakThenAck", "2", {Nak, Ack}, 2, true, {}, 0, 0},
        // A NAK does not cut the next attempt's wait short: the answer to the
        // second attempt, given after 5 s, is still waited for.
        Attempts{"NakThenSilentThenAck", "2", {Nak, {}, Ack}, 3, true, {}, 0, 10000}),
    [](const ::testing::TestParamInfo<Attempts> &info) { return std::string(info.param.name); });

TEST_F(N2iTest, AnswerOfTheSecondAttemptComingLateIsStillWaitedFor)
{
    set("LLC_SendRetries", QStringLiteral("2"));
    init();
    rig.peer.answer(QString(), Nak, 10, 1);
    // 5000 ms lies within the 10000 ms the second attempt may wait. Were that wait cut short after
    // the NAK, a third frame would go out and the count below would be 3.
    rig.peer.answer(QString(), Ack, 5000, 1);
    qint32 result = 0;
    EXPECT_TRUE(n2i.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.size(), 2);
}

TEST_F(N2iTest, TransportFailureEndsTheAttempts)
{
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(n2i.Send(QStringLiteral("ABC"), result));
    // Six retries are configured, yet one attempt is made: a failed write is not repeated. The
    // result carries the flag for the failed line as well as the one for expired retries.
    EXPECT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_TRUE(result & SendCommFailed);
    EXPECT_TRUE(result & SendEnqExpired);
    EXPECT_EQ(rig.sink.errors.at(0).number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors.at(0).source, QStringLiteral("ProtN2IClass/Send/LLC_N2I/"));
}

TEST_F(N2iTest, WithoutAnswersFramesGoOnceAndRecordsAreNotConfirmed)
{
    set("N2I_ACK_NAK_Handling", QStringLiteral("N"));
    init();
    qint32 result = 0;
    EXPECT_TRUE(n2i.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame(QStringLiteral("ABC"), "000")}));
    // No virtual time has passed, so Send returned without waiting for an answer.
    EXPECT_EQ(now(), 0);
    FeedInPieces(n2i, SwitchFrame("123", QStringLiteral("RS 101")), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"RS 101"}));
    // FeedInPieces starts from an empty list of written frames, so the frame of the Send above
    // does not count; what is checked is that the record drew no confirmation.
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(N2iTest, SequenceNumbersRunFrom000To199AndAreSharedWithPolls)
{
    set("N2I_ACK_NAK_Handling", QStringLiteral("N"));
    init();
    // 199 calls use up 000 to 198, which leaves 199 for A and brings B back to 000.
    for (int i = 0; i < 199; ++i)
        n2i.NextSeqNum();
    qint32 result = 0;
    n2i.Send(QStringLiteral("A"), result);
    n2i.Send(QStringLiteral("B"), result);
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame("A", "199"), DataFrame("B", "000")}));
    // Init starts the count afresh.
    set("N2I_PollingTimeout", QStringLiteral("1000"));
    init();
    rig.transport.written.clear();
    n2i.Send(QStringLiteral("A"), result);
    // The poll that falls due after 1000 ms takes 001 from the same count, so B goes out under
    // 002.
    loop.advance(1000);
    n2i.Send(QStringLiteral("B"), result);
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame("A", "000"), "50001", DataFrame("B", "002")}));
}

TEST_F(N2iTest, MonitorCopyCarriesTheNumberOfTheFrameSent)
{
    set("N2I_ACK_NAK_Handling", QStringLiteral("N"));
    init();
    qint32 result = 0;
    // The third argument is the text for the monitor, here with the PIN masked. It is framed under
    // the same number as the real bytes; if the copy drew a number of its own, C would go out
    // under 002.
    n2i.Send(QStringLiteral("PIN 1234"), result, QStringLiteral("PIN ****"));
    n2i.Send(QStringLiteral("C"), result);
    ASSERT_EQ(rig.sink.sent.size(), 2u);
    EXPECT_EQ(rig.sink.sent[0].bytes, DataFrame("PIN 1234", "000"));
    EXPECT_EQ(rig.sink.sent[0].mon, DataFrame("PIN ****", "000"));
    EXPECT_EQ(rig.sink.sent[1].bytes, DataFrame("C", "001")) << "the monitor copy takes no number";
}

TEST_F(N2iTest, ReceivedDataRecordIsQueuedThenConfirmedThenReleased)
{
    init();
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(n2i, SwitchFrame("123", QStringLiteral("RS 101")), sizes, 5);
        // Two calls for one record: the data with the lock set, then an empty one with the lock
        // off that releases it.
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("RS 101"));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        // A confirmation is 40, the number of the frame received and a final 0, so 123 gives
        // 401230.
        EXPECT_EQ(rig.transport.written, QStringList({"401230"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(N2iTest, ConfirmationGoesOutBeforeTheRecordIsProcessed)
{
    init();
    // Both hooks write into one list, which shows the order across the sink and the transport: the
    // record is queued before it is confirmed, and its release waits until the confirmation is on
    // the line.
    QStringList order;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        order << (lock ? QStringLiteral("queued ") + data : QStringLiteral("released"));
    };
    rig.transport.onWritten = [&](const QString &bytes) { order << QStringLiteral("wrote ") + bytes; };
    n2i.Received(SwitchFrame("007", QStringLiteral("GI")));
    EXPECT_EQ(order, QStringList({"queued GI", "wrote 400070", "released"}));
}

struct Shown
{
    const char *name;
    QString line;
    QList<qint32> monTypes;
};

class N2iShown : public N2iTest, public ::testing::WithParamInterface<Shown>
{};

TEST_P(N2iShown, FramesThatCarryNoRecordAreOnlyShown)
{
    init();
    const Shown &c = GetParam();
    // Lines shown during init would otherwise be counted with those of the frame.
    rig.sink.mon.clear();
    FeedInPieces(n2i, c.line, {});
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.transport.written.isEmpty()) << "nothing is confirmed";
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_EQ(monTypes(), c.monTypes);
    // The frame reader is idle again: a data frame behind it is taken.
    FeedInPieces(n2i, SwitchFrame("001", QStringLiteral("OK")), {});
    EXPECT_EQ(rig.sink.records(), QStringList({"OK"}));
}

// The short frames have no ETX and must be shown before anything follows them, so their length
// ends them: six characters for those beginning with 3 or 4, five for those with 5 or 9. The data
// frame without STX gives two monitor lines, the others one each.
INSTANTIATE_TEST_SUITE_P(
    Cases, N2iShown,
    ::testing::Values(Shown{"OwnLayoutDataFrame", DataFrame("ECHO", "004"), {MonRecSend}},
                      Shown{"DataFrameWithoutStx", QStringLiteral("20123X!LAB") + ETX, {MonRecSend, MonRecSendRepeat}},
                      Shown{"AnswerOutsideASend", Ack, {MonRecSend}},
                      Shown{"AcknowledgementFrame", QStringLiteral("401230"), {MonRecSend}},
                      Shown{"PollFrame", QStringLiteral("50123"), {MonRecSend}},
                      Shown{"OtherDigitFrame", QStringLiteral("91234"), {MonRecSend}},
                      Shown{"LineEndBeforeAFrame", QStringLiteral("\r\n"), {MonRecSendRepeat}}),
    [](const ::testing::TestParamInfo<Shown> &info) { return std::string(info.param.name); });

TEST_F(N2iTest, StalledFrameIsDroppedAfterTheCharacterTimeOut)
{
    init();
    n2i.Received(QStringLiteral("2A123") + STX + QStringLiteral("XYZRS"));
    // 600 ms without a character exceeds the 500 ms of RecBuffTimeOut, which ends the frame begun
    // above.
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // The rest of it comes too late and is dropped; the next frame is taken.
    n2i.Received(QStringLiteral(" AB") + ETX + SwitchFrame("124", QStringLiteral("RS 102")));
    EXPECT_EQ(rig.sink.records(), QStringList({"RS 102"}));
}

TEST_F(N2iTest, CharacterTimeOutIsBoundedTo65535)
{
    setProt("RecBuffTimeOut", QStringLiteral("100000"));
    init();
    n2i.Received(QStringLiteral("2A1"));
    // The setting of 100000 is cut to 65535, so nothing is reported at 65000 ms, but the time-out
    // has struck by 65600 ms.
    loop.advance(65000);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[65535ms] in Data-$"));
}

TEST_F(N2iTest, OverlongFrameIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("20"));
    init();
    // 30 characters in all against a maximum of 20. What is left of the frame must not spoil the
    // next one, which is taken below without any pause.
    n2i.Received(QStringLiteral("2A123") + STX + QStringLiteral("XYZ") + QString(20, u'x') + ETX);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    n2i.Received(SwitchFrame("124", QStringLiteral("RS")));
    EXPECT_EQ(rig.sink.records(), QStringList({"RS"}));
}

TEST_F(N2iTest, DataFrameWhileOneIsHandedUpIsRefused)
{
    init();
    bool nested = false;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && data == QStringLiteral("FIRST") && !nested) {
            nested = true;
            // Received is entered again from within the hand-up of FIRST, before its confirmation
            // is written. SECOND is dropped with an error and gets no confirmation, so the switch
            // is not told that it was taken.
            n2i.Received(SwitchFrame("002", QStringLiteral("SECOND")));
        }
    };
    n2i.Received(SwitchFrame("001", QStringLiteral("FIRST")));
    EXPECT_EQ(rig.sink.records(), QStringList({"FIRST"}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Stack);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
    EXPECT_EQ(rig.transport.written, QStringList({"400010"})) << "only the first is confirmed";
}

TEST_F(N2iTest, ReplyTimeOutIsRoundedToWholeSeconds)
{
    // Halves go to the even second: 1.5 and 2.5 both give 2. Anything up to half a second gives 0,
    // which means no wait at all.
    const std::pair<const char *, int> cases[] = {{"1500", 2}, {"2500", 2}, {"400", 0}, {"10000", 10}};
    for (const auto &[ms, seconds] : cases) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(n2i.ReplyTimeOut(), seconds) << ms;
    }
}

TEST_F(N2iTest, ZeroReplyTimeOutEndsEachAttemptAtOnce)
{
    set("LLC_ACKTimeOut", QStringLiteral("400"));
    set("LLC_SendRetries", QStringLiteral("1"));
    init();
    qint32 result = 0;
    EXPECT_FALSE(n2i.Send(QStringLiteral("ABC"), result));
    // One frame and its one retry still go out, although 400 ms rounds to a wait of 0 seconds.
    EXPECT_EQ(rig.transport.written.size(), 2);
    EXPECT_LT(now(), 100);
}

TEST_F(N2iTest, MissingOptionFailsInitToTheCaller)
{
    rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_N2I"), QStringLiteral("N2I_PollingTimeout"));
    // Init is called directly here so that its exception reaches the check. An option that is
    // absent has no built-in default to fall back on.
    rig.attach(&n2i);
    EXPECT_ANY_THROW(n2i.Init(rig.col));
}

TEST_F(N2iTest, SecondSendWhileTheFirstWaitsIsRefused)
{
    init();
    // The answer comes at 500 ms and the second Send at 100 ms, while the first still waits. One
    // frame on the line shows that the refused Send wrote nothing.
    rig.peer.answer(DataFrame(QStringLiteral("ABC"), "000"), Ack, 500);
    SendWithSecondSendAt(n2i, 100);
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame(QStringLiteral("ABC"), "000")}));
}

TEST_F(N2iTest, PollingByItsIntervalAndTheLinkState)
{
    FakeDriverHost host;
    // The layer finds the link state through this object, so each case can set its own before
    // init.
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    struct Case
    {
        const char *interval;
        qint16 linkState;
        qint64 advanceMs;
        int polls;
    };
    // An interval of 1000 polls at 1000, 2000 and 3000 ms within 3500. Zero turns polling off, and
    // so does a link in LinkCommOff. 70000 is cut to 65535, so exactly one poll falls on the last
    // millisecond.
    const Case cases[] = {
        {"1000", LinkAlive, 3500, 3},
        {"1000", LinkCommOff, 3500, 0},
        {"0", LinkAlive, 100000, 0},
        {"70000", LinkAlive, 65535, 1},
    };
    for (const Case &c : cases) {
        set("N2I_PollingTimeout", QLatin1String(c.interval));
        host.linkState = c.linkState;
        init();
        rig.transport.written.clear();
        loop.advance(int(c.advanceMs));
        EXPECT_EQ(rig.transport.written.size(), c.polls) << c.interval << " in " << c.linkState;
        if (c.polls > 0) {
            // Init starts the numbering afresh, so the first poll of each case carries 000.
            EXPECT_EQ(rig.transport.written.at(0), QStringLiteral("50000"));
        }
    }
    set("N2I_PollingTimeout", QStringLiteral("0"));
    init();
    // The local host ends with this test while the rig lives on, so the rig's own host goes back
    // in, after polling has been turned off.
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&rig.host));
}

TEST_F(N2iTest, NoPollWhileASendWaitsForItsAnswer)
{
    set("N2I_PollingTimeout", QStringLiteral("1000"));
    init();
    // Polls would fall due at 1000, 2000 and 3000 ms before this answer; a poll among the written
    // frames would show that the wait does not hold them back.
    rig.peer.answer(DataFrame(QStringLiteral("ABC"), "000"), Ack, 3500);
    qint32 result = 0;
    EXPECT_TRUE(n2i.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({DataFrame(QStringLiteral("ABC"), "000")}));
    set("N2I_PollingTimeout", QStringLiteral("0"));
    init();
}

} // namespace
