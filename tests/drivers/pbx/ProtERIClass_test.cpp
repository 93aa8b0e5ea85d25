// The ERI framing on virtual time: the send exchange (ENQ, ACK, the framed
// record with its sequence byte and check, ACK, EOT), NAKs and silence
// ending in bounded retries, received frames checked, handed up held and
// acknowledged, and the polling of the idle line.
#include "layers/FramingTestSupport.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtERIClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

const QString ENQ = QStringLiteral("\x05");
const QString ACK = QStringLiteral("\x06");
const QString NAK = QStringLiteral("\x15");
const QString EOT = QStringLiteral("\x04");

// A frame as the framing sends it: 0x81, 01 00 seq 82, the text, ETX and
// the XOR check over everything after the 0x81.
QString Frame(int sequence, const QString &text)
{
    const QString covered = QChar(0x01) + QString(QChar(0)) + QChar(sequence) + QChar(0x82) + text + QChar(0x03);
    return QChar(0x81) + covered + CalcChecksum(QStringLiteral("CKS_XOR"), covered, GetChecksumLen("CKS_XOR"));
}

class EriFramingTest : public LayerFixture<ProtERIClass>
{
protected:
    void SetUp() override
    {
        useDefaults(
            {"LLC_ERI",
             {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
             {{"ERI_IgnoreChecksum", "N"},
              {"ERI_PollingTimeout", "5000"},
              {"LLC_SendRetries", "3"},
              {"LLC_ACKTimeOut", "3000"},
              {"LLC_ENQTimeOut", "3000"}}});
    }
};

TEST_F(EriFramingTest, ARecordGoesAsEnqFrameEotWithTheNextSequenceByte)
{
    init();
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(Frame(0x0f, QStringLiteral("AB")), ACK);
    rig.peer.answer(Frame(0x01, QStringLiteral("CD")), ACK);
    qint32 result = 0;
    EXPECT_TRUE(layer.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written, QStringList({ENQ, Frame(0x0f, QStringLiteral("AB")), EOT}));
    EXPECT_EQ(result, 0);
    loop.advance(1100);
    rig.transport.written.clear();
    EXPECT_TRUE(layer.Send(QStringLiteral("CD"), result, QStringLiteral("C*")));
    EXPECT_EQ(rig.transport.written, QStringList({ENQ, Frame(0x01, QStringLiteral("CD")), EOT}));
    // The monitor copy carries the frame's sequence byte.
    bool shown = false;
    for (const auto &sent : rig.sink.sent)
        shown |= sent.mon.contains(QStringLiteral("C*")) && sent.mon.at(3) == QChar(0x01);
    EXPECT_TRUE(shown);
    EXPECT_EQ(layer.ReplyTimeOut(), 3);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(EriFramingTest, NaksAndSilenceEndInBoundedRetries)
{
    struct Case
    {
        const char *what;
        const char *retries;
        bool enqAnswered;
        bool frameNaked;
        qint32 result;
        const char *error;
        int frames;
    };
    const Case cases[] = {
        {"NAK to every frame, no retry", "0", true, true, SendNakExpired | SendOtherError, "NAK retries expired", 1},
        {"NAK to every frame, 3 retries", "3", true, true, SendNakExpired | SendOtherError, "NAK retries expired", 4},
        {"no ACK to the frame", "1", true, false, SendEnqExpired, "Send retries expired", 2},
        {"no ACK to the ENQ", "2", false, false, SendEnqExpired, "Send retries expired", 0},
    };
    for (const Case &c : cases) {
        set("LLC_SendRetries", QLatin1String(c.retries));
        init();
        rig.peer.forget();
        if (c.enqAnswered)
            rig.peer.answer(ENQ, ACK);
        if (c.frameNaked)
            for (int seq : {0x0f, 0x01, 0x00})
                rig.peer.answer(Frame(seq, QStringLiteral("AB")), NAK);
        rig.transport.written.clear();
        rig.sink.errors.clear();
        const qint64 start = now();
        qint32 result = 0;
        EXPECT_FALSE(layer.Send(QStringLiteral("AB"), result)) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(descriptions(), QStringList{QLatin1String(c.error)}) << c.what;
        int frames = 0;
        for (const QString &w : rig.transport.written)
            frames += w.startsWith(QChar(0x81)) ? 1 : 0;
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_LT(now() - start, 30000) << c.what;
        loop.advance(6000);
    }
}

TEST_F(EriFramingTest, ReceivedFramesAreCheckedHeldAndAcknowledged)
{
    init();
    layer.Received(Frame(0x01, QStringLiteral("RS 101")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("RS 101")}) << descriptions().join(u'|').toStdString();
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_FALSE(rig.sink.received[1].lock);
    EXPECT_EQ(rig.transport.written, QStringList{ACK});
    EXPECT_EQ(layer.state(), ProtERIClass::ReceivingWaitForEot);
    layer.Received(EOT);
    EXPECT_EQ(layer.state(), ProtERIClass::DelayBeforeIdle);

    // A frame split anywhere is one record; SOH also opens one.
    rig.sink.received.clear();
    rig.transport.written.clear();
    QString soh = Frame(0x00, QStringLiteral("XY"));
    soh[0] = QChar(0x01);
    for (QChar c : soh)
        layer.Received(QString(c));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("XY")});

    // A wrong check: NAK and an error, nothing handed up.
    rig.sink.received.clear();
    rig.transport.written.clear();
    QString bad = Frame(0x01, QStringLiteral("RS 102"));
    bad[bad.size() - 1] = QChar(bad.back().unicode() ^ 0x01);
    layer.Received(bad);
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.transport.written, QStringList{NAK});
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    // With the check ignored it goes up.
    set("ERI_IgnoreChecksum", QStringLiteral("Y"));
    init();
    rig.sink.received.clear();
    layer.Received(bad);
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("RS 102")});

    // A partial frame times out; stray characters are dropped.
    rig.sink.errors.clear();
    layer.Received(QStringLiteral("\x81\x01\x00"));
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    EXPECT_EQ(layer.state(), ProtERIClass::Idle);
}

TEST_F(EriFramingTest, TheIdleLineIsPolledAndEachAnsweredPollClosed)
{
    init();
    rig.peer.answer(ENQ, ACK);
    loop.advance(4900);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    loop.advance(200);
    EXPECT_EQ(rig.transport.written, QStringList({ENQ, EOT}));
    EXPECT_EQ(layer.state(), ProtERIClass::DelayBeforeIdle);
    // An unanswered poll goes back to Idle after another interval.
    rig.peer.forget();
    rig.transport.written.clear();
    loop.advance(1000 + 5000 + 100);
    EXPECT_EQ(rig.transport.written, QStringList{ENQ});
    EXPECT_EQ(layer.state(), ProtERIClass::PollingWaitForAck);
    loop.advance(5000);
    EXPECT_EQ(layer.state(), ProtERIClass::Idle);
}

// The read-char time-out is a 32-bit setting: one beyond fails Init rather
// than turning into another interval (2^32 + 500 ms into 500 ms).
TEST_F(EriFramingTest, AReadCharTimeOutBeyondThirtyTwoBitsFailsInit)
{
    expectSettingEdges<ProtERIClass>({{"RecBuffTimeOut", "2147483647", 0, true},
                                      {"RecBuffTimeOut", "4294967796", 32, true},
                                      {"RecBuffTimeOut", "-2147483649", 32, true}},
                                     &layer);
}

} // namespace
