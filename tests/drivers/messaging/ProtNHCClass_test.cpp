// The NHC messaging framing against a scripted device on virtual time, with
// the settings of the NHC type unless a test says otherwise: packets found by
// their length field (an ETX inside the data does not end them), the bare
// ACK and NAK answers, frames that can never complete dropped at once, and
// the send with its repetitions and errors.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/messaging/ProtNHCClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults NhcDefaults()
{
    return {"LLC_NHC",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"NHC_IgnoreChecksum", "N"}, {"LLC_ACKTimeOut", "5000"}, {"LLC_SendRetries", "3"}}};
}

// STX, the packet, ETX and the XOR of packet and ETX.
QString Framed(const QString &packet)
{
    const QString text = packet + QChar(0x03);
    int check = 0;
    for (const QChar c : text)
        check ^= c.unicode();
    return QChar(0x02) + text + QChar(check);
}

// The packet "HI", 0, 3, "abc".
const QString PacketAbc = Bytes({'H', 'I', 0, 3, 'a', 'b', 'c'});

class NhcFramingTest : public LayerFixture<ProtNHCClass>
{
protected:
    void SetUp() override { useDefaults(NhcDefaults()); }
    ProtNHCClass &nhc = layer;

    bool hasMon(qint32 type, const QString &text) const
    {
        for (const MonLine &line : rig.sink.mon)
            if (line.type == type && line.value.toString() == text)
                return true;
        return false;
    }
};

TEST_F(NhcFramingTest, ACompletePacketIsHandedUpWithoutItsFrameAndAcknowledged)
{
    init();
    // The check covers ETX but not STX.
    EXPECT_EQ(Framed(PacketAbc),
              Bytes({0x02, 'H', 'I', 0, 3, 'a', 'b', 'c', 0x03, 'H' ^ 'I' ^ 3 ^ 'a' ^ 'b' ^ 'c' ^ 3}));
    for (const auto &sizes : SplitTable()) {
        rig.sink.received.clear();
        FeedInPieces(nhc, Framed(PacketAbc), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({PacketAbc}));
        EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    }
    // The record is held until its ACK has gone, then released.
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    EXPECT_FALSE(rig.sink.received[1].lock);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(NhcFramingTest, AnEtxInsideTheDataDoesNotEndThePacket)
{
    init();
    const QString packet = Bytes({'H', 'I', 0, 4, 'a', 'b', 3, 'c'});
    FeedInPieces(nhc, Framed(packet), {1});
    EXPECT_TRUE(hasMon(MonMessLvl4, QStringLiteral("Detected ETX: record too short (2/4).")));
    EXPECT_EQ(rig.sink.records(), QStringList({packet}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK}));

    // A length of 768 or more puts the code 3 into the length field itself.
    const QString longPacket = QStringLiteral("LO") + QChar(3) + QChar(0) + QString(768, u'x');
    FeedInPieces(nhc, Framed(longPacket), {7});
    EXPECT_EQ(rig.sink.records().last(), longPacket);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(NhcFramingTest, AWrongCheckIsAnsweredWithNakAndNeverHandedUp)
{
    init();
    QString bad = Framed(PacketAbc);
    bad[bad.size() - 1] = QChar(bad.at(bad.size() - 1).unicode() ^ 0x01);
    FeedInPieces(nhc, bad, {});
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.sink.received.empty());
    EXPECT_EQ(rig.transport.written, QStringList({NAK}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtNHCClass/ReadRec"));
    const QString expected = Framed(PacketAbc).right(1);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"") + expected
                                            + QStringLiteral("\"/Received:\"") + bad.right(1) + u'"');

    // Told to ignore the check, the framing delivers and acknowledges it.
    set("NHC_IgnoreChecksum", QStringLiteral("Y"));
    init();
    rig.sink.errors.clear();
    FeedInPieces(nhc, bad, {});
    EXPECT_EQ(rig.sink.records(), QStringList({PacketAbc}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(NhcFramingTest, FramesThatCanNeverCompleteAreDroppedAtOnceAndTheNextPacketComesThrough)
{
    struct Case
    {
        const char *what;
        QString frame;
        const char *line;
    };
    const Case cases[] = {
        // The length field says 2, three data characters stand before ETX.
        {"length too small", Framed(Bytes({'H', 'I', 0, 2, 'a', 'b', 'c'})),
         "Detected no ETX at the end of the packet's length (2); record dropped."},
        // The length field says 1: the frame is long enough, yet no ETX ends it.
        {"no ETX where the length ends", Bytes({0x02, 'H', 'I', 0, 1, 'a', 'b', 'c'}),
         "Detected no ETX at the end of the packet's length (1); record dropped."},
    };
    for (const Case &c : cases) {
        init();
        rig.sink.mon.clear();
        rig.sink.errors.clear();
        FeedInPieces(nhc, c.frame + Framed(PacketAbc), {1});
        EXPECT_TRUE(hasMon(MonErrMsg, QString::fromLatin1(c.line))) << c.what;
        EXPECT_EQ(rig.sink.records(), QStringList({PacketAbc})) << c.what;
        EXPECT_EQ(rig.transport.written, QStringList({ACK})) << c.what;
        EXPECT_TRUE(rig.sink.errors.empty()) << c.what;
    }
}

TEST_F(NhcFramingTest, BareAnswersAndNoiseBetweenPacketsNeverReachTheDriver)
{
    init();
    FeedInPieces(nhc, ACK + NAK + QStringLiteral("zz") + Framed(PacketAbc), {});
    EXPECT_EQ(rig.sink.records(), QStringList({PacketAbc}));
    EXPECT_TRUE(hasMon(MonRecSend, ACK));
    EXPECT_TRUE(hasMon(MonRecSend, NAK));
    bool noiseShown = false;
    for (const MonLine &line : rig.sink.mon)
        noiseShown |= line.type == MonRecSendRepeat && line.value.toString().contains(QStringLiteral("zz"));
    EXPECT_TRUE(noiseShown);
}

TEST_F(NhcFramingTest, AStalledOverlongOrUnwantedPacketIsDroppedWithItsError)
{
    init();
    nhc.Received(Bytes({0x02, 'H', 'I', 0, 9, 'a'}));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    FeedInPieces(nhc, Framed(PacketAbc), {});
    EXPECT_EQ(rig.sink.records(), QStringList({PacketAbc}));

    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    rig.sink.errors.clear();
    nhc.Received(Bytes({0x02, 'H', 'I', 1, 0, 'a', 'b', 'c'}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtNHCClass/ReadChar/")));

    // With no room for a packet, each one is refused without an answer.
    setProt("RecMaxLength", QStringLiteral("64000"));
    setProt("MaxStackCount", QStringLiteral("0"));
    init();
    rig.sink.errors.clear();
    FeedInPieces(nhc, Framed(PacketAbc), {});
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Stack);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow, record ignored"));
}

TEST_F(NhcFramingTest, ASentPacketIsDoneOnItsAck)
{
    init();
    rig.peer.answer(Framed(PacketAbc), ACK);
    qint32 result = 0;
    EXPECT_TRUE(nhc.Send(PacketAbc, result));
    EXPECT_EQ(rig.transport.written, QStringList({Framed(PacketAbc)}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
    // Nothing to send is done at once.
    EXPECT_TRUE(nhc.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(NhcFramingTest, TheMonitorCopyIsFramedWithThePacketsCheck)
{
    init();
    rig.peer.answer(QString(), ACK);
    qint32 result = 0;
    const QString shown = Bytes({'H', 'I', 0, 3, 'X', 'X', 'X'});
    EXPECT_TRUE(nhc.Send(PacketAbc, result, shown));
    ASSERT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_EQ(rig.sink.sent[0].bytes, Framed(PacketAbc));
    EXPECT_EQ(rig.sink.sent[0].mon, QChar(0x02) + shown + QChar(0x03) + Framed(PacketAbc).right(1));
}

TEST_F(NhcFramingTest, AnUnansweredOrRefusedPacketIsRepeatedUntilTheRetriesRunOut)
{
    struct Case
    {
        const char *what;
        const char *retries;
        bool nak;
        int writes;
        qint32 bit;
        const char *descr;
    };
    const Case cases[] = {
        {"silent device", "3", false, 4, SendEnqExpired, "Send retries expired"},
        {"every attempt refused", "3", true, 4, SendNakExpired, "NAK retries expired"},
        {"no retries", "0", false, 1, SendEnqExpired, "Send retries expired"},
        {"negative retries", "-2", false, 1, SendEnqExpired, "Send retries expired"},
    };
    for (const Case &c : cases) {
        set("LLC_SendRetries", QString::fromLatin1(c.retries));
        init();
        rig.peer.forget();
        rig.transport.written.clear();
        rig.sink.errors.clear();
        if (c.nak)
            rig.peer.answer(Framed(PacketAbc), NAK);
        qint32 result = 0;
        const qint64 start = now();
        EXPECT_FALSE(nhc.Send(PacketAbc, result)) << c.what;
        EXPECT_EQ(rig.transport.written.size(), c.writes) << c.what;
        EXPECT_TRUE(result & c.bit) << c.what << " result " << result;
        ASSERT_EQ(rig.sink.errors.size(), 1u) << c.what;
        EXPECT_EQ(rig.sink.errors[0].descr, QString::fromLatin1(c.descr)) << c.what;
        EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtNHCClass/Send/"))) << c.what;
        if (!c.nak) {
            EXPECT_GE(now() - start, qint64(c.writes) * 5000) << c.what;
        }
    }
}

TEST_F(NhcFramingTest, ANakThenAnAckDeliversThePacket)
{
    init();
    rig.peer.answer(Framed(PacketAbc), NAK, 10, 1);
    int writes = 0;
    rig.transport.onWritten = [&](const QString &bytes) {
        if (++writes == 2)
            rig.peer.answer(Framed(PacketAbc), ACK);
        rig.peer.written(bytes);
    };
    qint32 result = 0;
    EXPECT_TRUE(nhc.Send(PacketAbc, result));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(result, 0);
}

TEST_F(NhcFramingTest, TheAnswerWaitIsTheAckTimeOutInWholeSecondsHalvesToEven)
{
    const std::pair<const char *, qint16> cases[] = {{"5000", 5}, {"1500", 2}, {"2500", 2}, {"499", 0}, {"400", 0}};
    for (const auto &[ms, seconds] : cases) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(nhc.ReplyTimeOut(), seconds) << ms;
    }
    // A wait of 0 s looks once for an answer after each attempt.
    set("LLC_SendRetries", QStringLiteral("2"));
    init();
    qint32 result = 0;
    EXPECT_FALSE(nhc.Send(PacketAbc, result));
    EXPECT_EQ(rig.transport.written.size(), 3);
}

TEST_F(NhcFramingTest, ATransportThatCannotSendEndsTheAttempts)
{
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(nhc.Send(PacketAbc, result));
    EXPECT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_TRUE(result & SendCommFailed);
    EXPECT_TRUE(result & SendEnqExpired);
    EXPECT_EQ(descriptions(), QStringList({"Send retries expired"}));
}

TEST_F(NhcFramingTest, AMissingOrOutOfRangeRetryCountFailsTheSend)
{
    set("LLC_SendRetries", QStringLiteral("70000"));
    init();
    qint32 result = 0;
    EXPECT_FALSE(nhc.Send(PacketAbc, result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_TRUE(result & SendOtherError);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtNHCClass/Send/")));
}

TEST_F(NhcFramingTest, APacketArrivingDuringTheAnswerWaitIsDeliveredAndTheSendGoesOn)
{
    init();
    rig.peer.answer(Framed(PacketAbc), Framed(Bytes({'L', 'O', 0, 1, 2})) + ACK);
    qint32 result = 0;
    EXPECT_TRUE(nhc.Send(PacketAbc, result));
    EXPECT_EQ(rig.sink.records(), QStringList({Bytes({'L', 'O', 0, 1, 2})}));
    EXPECT_EQ(rig.transport.written, QStringList({Framed(PacketAbc), ACK}));
}

} // namespace
