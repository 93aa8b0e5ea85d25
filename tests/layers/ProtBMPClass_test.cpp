// The BMP block framing against a scripted device on virtual time.
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "monitor/MonHooks.h"
#include "layers/ProtBMPClass.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <optional>

using namespace qor;
using namespace qortest;

namespace {

// Fixture for the acknowledged framing. A test scripts the device with rig.peer.answer, which
// pairs a written string with the reply to it, and then calls Send, which returns once the
// exchange is settled. What happens in between is scheduled on the virtual clock with at().
class BmpTest : public LayerFixture<ProtBMPClass>
{
protected:
    void SetUp() override { useDefaults(BmpDefaults()); }
    void init()
    {
        // Hides the base version by name and drops the monitor lines that Init wrote, so the tests
        // see only those of their own traffic.
        LayerFixture::init();
        rig.sink.mon.clear();
    }
    ProtBMPClass &bmp = layer;
};

TEST_F(BmpTest, SendBidsWithEnqAndSendsTheFrameAfterTheGrant)
{
    init();
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    // Unlike in the BLK framing the start is left out of the check and the stop is included:
    // 41^42^43^03 = 43.
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43"}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BmpTest, BadCheckIsAnsweredWithNakAndNotDelivered)
{
    init();
    // 44 stands where 43 is due, hence the "C" and "D" in the error text. The NAK asks the device
    // for a repeat.
    bmp.Received(Bytes({0x02, 'A', 'B', 'C', 0x03, 0x44}));
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"C\"/Received:\"D\""));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtBMPClass/ReadRec"));
}

TEST_F(BmpTest, EverySplitDeliversEachRecordOnceWithLockThenRelease)
{
    init();
    const QString line = QStringLiteral("xy") + FrameABC + FrameABC;
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(bmp, line, sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "ABC"}));
        // A record causes two deliveries: first its data with the lock set, then an empty one that
        // releases the lock. Two records make four.
        ASSERT_EQ(rig.sink.received.size(), 4u);
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_EQ(writtenHex(), QStringList({"06", "06"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BmpTest, PeerThatAlwaysNaksTheRecordGetsItFourTimes)
{
    init();
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, NAK);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    // One first transmission and three repeats. The NAK has no limit in the script, so only the
    // framing's own count ends the sending.
    EXPECT_EQ(rig.transport.written.count(FrameABC), 4);
    EXPECT_EQ(result, SendNakExpired | SendOtherError);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpNak);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("NAK retries expired"));
}

TEST_F(BmpTest, PeerThatNaksEveryEnqEndsTheBid)
{
    init();
    rig.peer.answer(ENQ, NAK);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    // The retry count applies to the bid as well, and a bid that is not granted never puts the
    // record on the line.
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05", "05"}));
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
}

TEST_F(BmpTest, SilentPeerCostsFourEnqsAndTwelveSeconds)
{
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05", "05"}));
    // Four bids at three seconds of waiting each. The clock is virtual, so the test itself does
    // not take that long.
    EXPECT_NEAR(double(now() - start), 12000.0, 200.0);
    EXPECT_EQ(result, SendEnqExpired);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
}

TEST_F(BmpTest, UnansweredRecordEndsWithSendRetriesExpired)
{
    init();
    rig.peer.answer(ENQ, ACK);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.count(FrameABC), 4);
    EXPECT_EQ(descriptions(), QStringList({"Send retries expired"}));
    // The result flag is the same as for an unanswered bid. Only the description tells that the
    // bid was granted and the record went unanswered.
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(BmpTest, FailedTransportEndsTheBidAtOnce)
{
    init();
    rig.transport.failSends = true;
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(result, SendCommFailed | SendEnqExpired);
    // A write that fails cannot be answered, so no reply wait is spent on it. The transport flag
    // joins the one for the expired bid.
    EXPECT_LT(now() - start, 100);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
}

TEST_F(BmpTest, EmptyRecordSendsNothing)
{
    init();
    qint32 result = 0;
    // Reported as success without so much as a bid on the line.
    EXPECT_TRUE(bmp.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(BmpTest, WithoutEnqFirstTheFrameGoesOutAtOnce)
{
    set("BMP_SendENQ", QStringLiteral("0"));
    init();
    // Only the frame is scripted, so an ENQ sent after all would stay unanswered and show in the
    // written list.
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03 43"}));
}

// The layouts by check position, coverage and sequences.
struct LayoutCase
{
    // Laid over BmpDefaults for this row only.
    std::vector<Setting> settings;
    QString data;
    // Serves twice: as the text that Send must write and as the input that must read back as data.
    QString frame;
};

TEST_F(BmpTest, FrameLayoutsAreBuiltAndReadBack)
{
    // The first row puts the check before the stop, so only the data counts: 41^44 = 05. The
    // second adds the start: 02^41^42^03 = 02. In the fourth, two characters stay below the
    // minimum of ten and the frame has no check. Doubled DLEs in the data cancel out in the XOR,
    // so the "T" row comes to 41^03 = 42, while the DLE before the stop in the "Y" row remains:
    // 41^10^03 = 52.
    const std::vector<LayoutCase> table = {
        {{{"BMP_CheckSumPos", "1"}}, "AD", Bytes({0x02, 'A', 'D', 'A' ^ 'D', 0x03})},
        {{{"BMP_UseSTXforChecksum", "Y"}}, "AB", Bytes({0x02, 'A', 'B', 0x03, 0x02 ^ 'A' ^ 'B' ^ 0x03})},
        {{{"BMP_UseETXforChecksum", "N"}}, "AB", Bytes({0x02, 'A', 'B', 0x03, 'A' ^ 'B'})},
        {{{"BMP_CheckSumPos", "1"}, {"BMP_MinimumLengthForChecksum", "10"}}, "AB", Bytes({0x02, 'A', 'B', 0x03})},
        {{{"BMP_STXSelector", "3"}, {"BMP_ETXSelector", "3"}},
         "AB",
         Bytes({0x10, 0x01, 'A', 'B', 0x04, 'A' ^ 'B' ^ 4})},
        {{{"BMP_ETXSelector", "1"}, {"BMP_AddDLEtoCtrlChars", "Y"}},
         Bytes({'A', 0x10}),
         Bytes({0x02, 'A', 0x10, 0x10, 0x10, 0x03, 'A' ^ 0x10 ^ 0x10 ^ 0x10 ^ 0x03})},
        {{{"BMP_AddDLEtoCtrlChars", "T"}}, Bytes({'A', 0x10}),
         Bytes({0x02, 'A', 0x10, 0x10, 0x03, 'A' ^ 0x03})},
        // A selector beyond 32 bits is no value of the table: the default
        // sequences, not those of the selector its low bits would give.
        {{{"BMP_STXSelector", "4294967299"}, {"BMP_ETXSelector", "4294967299"}},
         "AB",
         Bytes({0x02, 'A', 'B', 0x03, 'A' ^ 'B' ^ 0x03})},
    };
    for (const LayoutCase &c : table) {
        FramingRig &r = rig;
        for (const auto &[k, v] : c.settings)
            set(k, QString::fromLatin1(v));
        set("BMP_SendENQ", QStringLiteral("0"));
        // A new framing for each row, so that no reading state or setting of the row before can
        // carry over.
        ProtBMPClass fresh;
        r.attach(&fresh);
        ASSERT_TRUE(fresh.Init(r.col));
        r.transport.written.clear();
        r.sink.received.clear();
        r.peer.answer(c.frame, ACK, 10, 1);
        qint32 result = 0;
        EXPECT_TRUE(fresh.Send(c.data, result)) << HexOf(c.frame).toStdString();
        EXPECT_EQ(r.transport.written.value(0), c.frame) << HexOf(r.transport.written.value(0)).toStdString();
        r.transport.written.clear();
        // Fed one character at a time, which splits the two-character starts and the doubled DLEs
        // as well.
        for (QChar ch : c.frame)
            fresh.Received(QString(ch));
        EXPECT_EQ(r.sink.records(), QStringList({c.data})) << HexOf(c.frame).toStdString();
        EXPECT_EQ(writtenHex(), QStringList({"06"}));
        // The framing ends with this pass of the loop, so the rig must not keep a pointer to it.
        r.framing = nullptr;
        // Back to the defaults for the next row.
        SetUp();
    }
}

TEST_F(BmpTest, StartSelectorTwoTakesAnySixCharactersAfterSoh)
{
    set("BMP_STXSelector", QStringLiteral("2"));
    set("CheckSum", QString());
    setProt("CheckSum", QStringLiteral("N"));
    init();
    // SOH and the six characters after it make up the start, seven in all, and none of them is
    // delivered. The data begins with the eighth.
    bmp.Received(Bytes({0x01, 'x', 'x', 'x', 'x', 'x', 'x', 'D', 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"D"}));
}

TEST_F(BmpTest, EnqOutsideARecordIsGrantedAndBlocksUntilTheDataTimeOut)
{
    set("BMP_AnswerENQWithNAK", QStringLiteral("1"));
    init();
    // Nothing is being sent, so the ENQ is granted although the setting asks for a NAK. The
    // refusal applies to an ENQ that collides with an own bid.
    bmp.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
    // The device holds the line: a send waits until the blocked state ends.
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    // No record follows the grant, so only the data time-out frees the line, and the send has to
    // sit that out before its own bid.
    EXPECT_GE(now() - start, 8000);
}

TEST_F(BmpTest, FramedAcknowledgementIsNotDelivered)
{
    set("BMP_SupportEmbeddedACK", QStringLiteral("Y"));
    set("BMP_SendENQ", QStringLiteral("0"));
    init();
    // The ACK comes wrapped in start and stop without a check behind it. It must settle the
    // waiting send and not turn up as a record of one character.
    rig.peer.answer(FrameABC, Bytes({0x02, 0x06, 0x03}));
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(BmpTest, InRecordAcknowledgementIsTakenOutOfTheRecord)
{
    set("BMP_AddDLEtoCtrlChars", QStringLiteral("T"));
    set("BMP_SupportACKsInRecord", QStringLiteral("1"));
    setProt("CheckSum", QStringLiteral("N"));
    set("BMP_SendENQ", QStringLiteral("0"));
    init();
    const QString frame = Bytes({0x02, 'A', 'B', 'C', 0x03});
    // Inside the record DLE ACK is the acknowledgement and is cut out, while DLE DLE stands for
    // one DLE of data. What is left is X, 10, Y.
    rig.peer.answer(frame, Bytes({0x02, 'X', 0x10, 0x06, 0x10, 0x10, 'Y', 0x03}));
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.sink.records(), QStringList({Bytes({'X', 0x10, 'Y'})}));
}

TEST_F(BmpTest, RecordsWhileWaitingForAckAreTakenUnlessTheItemSaysY)
{
    set("BMP_SendENQ", QStringLiteral("0"));
    const QString answer = Bytes({0x02, 'Z', 0x03, 'Z' ^ 0x03});
    for (const char *item : {"", "N", "Y"}) {
        const QString key = QStringLiteral("BMP_IgnoreRecsWhileWaitForACK");
        // Removed in each pass, so the empty item really tests an absent setting and not the value
        // of the pass before.
        rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_BMP"), key);
        if (*item)
            set("BMP_IgnoreRecsWhileWaitForACK", QString::fromLatin1(item));
        ProtBMPClass fresh;
        rig.attach(&fresh);
        ASSERT_TRUE(fresh.Init(rig.col));
        rig.sink = RecordingProtSink();
        // A new sink also loses its forward hook. Without it the framing's output would not reach
        // the transport, and the device would never answer.
        rig.sink.forward = [this](const QString &b, qint32 &res, const QString &m) { rig.transport.Send(b, res, m); };
        // Record and ACK arrive as one piece. The ACK behind the record must still end the wait,
        // whether the record is delivered or dropped.
        rig.peer.answer(FrameABC, answer + ACK, 10, 1);
        qint32 result = 0;
        EXPECT_TRUE(fresh.Send(QStringLiteral("ABC"), result));
        // Only "Y" drops the record. An absent item acts like "N", and dropping shows as a monitor
        // line, not as an error.
        const bool dropped = QByteArray(item) == "Y";
        EXPECT_EQ(rig.sink.records().isEmpty(), dropped) << item;
        EXPECT_TRUE(rig.sink.errors.empty()) << item;
        bool shown = false;
        for (const MonLine &m : rig.sink.mon)
            shown |= m.value.toString() == QStringLiteral("Record ignored while waiting for ACK");
        EXPECT_EQ(shown, dropped) << item;
        rig.framing = nullptr;
    }
}

TEST_F(BmpTest, SecondSendDuringTheWaitIsQueuedAndGoesAfterTheFirstIsAcknowledged)
{
    init();
    const QString frameXYZ = Bytes({0x02, 'X', 'Y', 'Z', 0x03, 0x58});
    rig.peer.answer(ENQ, ACK, 10);
    rig.peer.answer(FrameABC, ACK, 500);
    rig.peer.answer(frameXYZ, ACK, 10);
    qint32 second = 0;
    bool secondOk = false;
    // The ACK for the first frame takes 500 ms, so this call runs from the event loop inside the
    // wait of the first Send. It returns True as soon as the record is queued, before anything of
    // it is on the line.
    at(100, [&] { secondOk = bmp.Send(QStringLiteral("XYZ"), second); });
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(result, 0);
    // The second record bids afresh once the first one's ACK is in.
    EXPECT_EQ(writtenHex(), QStringList({"05", "02 41 42 43 03 43", "05", "02 58 59 5A 03 58"}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BmpTest, QueuedRecordsGoInTheirOrderAndAFailedOneIsReported)
{
    init();
    const QString frameXYZ = Bytes({0x02, 'X', 'Y', 'Z', 0x03, 0x58});
    const QString frameQ = Bytes({0x02, 'Q', 0x03, 'Q' ^ 0x03});
    rig.peer.answer(ENQ, ACK, 10);
    rig.peer.answer(FrameABC, ACK, 300);
    // The device never acknowledges XYZ; Q, after it, still goes.
    rig.peer.answer(frameQ, ACK, 10);
    qint32 second = 0, third = 0;
    at(50, [&] { EXPECT_TRUE(bmp.Send(QStringLiteral("XYZ"), second)); });
    at(60, [&] { EXPECT_TRUE(bmp.Send(QStringLiteral("Q"), third)); });
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    const QStringList written = writtenHex();
    // Guards the mid() calls below, which pick the first four writes and the last two. Between
    // them lie the repeats for the unanswered XYZ, whose number does not matter here.
    ASSERT_GE(written.size(), 4);
    EXPECT_EQ(written.mid(0, 4), QStringList({"05", "02 41 42 43 03 43", "05", "02 58 59 5A 03 58"}));
    EXPECT_EQ(written.mid(written.size() - 2), QStringList({"05", "02 51 03 52"}));
    EXPECT_EQ(written.count(QStringLiteral("02 51 03 52")), 1);
    // The caller of the queued XYZ has long had its True, so the failure can reach the owner only
    // as an error. ABC and Q add none.
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpEnq);
}

TEST_F(BmpTest, RecordsStillQueuedAtAReleaseAreReportedThenAsNotSent)
{
    // The owner lets the framing go while the first record waits for its
    // ACK and two more wait behind it; each of those was answered True when
    // queued. Twice: released during the first record's wait, and during the
    // wait of the first queued one, which is then under way.
    const QString frameXYZ = Bytes({0x02, 'X', 'Y', 'Z', 0x03, 0x58});
    const QString frameQ = Bytes({0x02, 'Q', 0x03, 'Q' ^ 0x03});
    const struct
    {
        const char *name;
        // The ACK for ABC is due at about 310 ms. A release at 200 ms therefore hits the first
        // record's own wait, while at 450 ms ABC is settled and XYZ is waiting for its answer.
        int releaseAtMs;
        QStringList notSent;
        qint32 firstResult;
    } cases[] = {
        {"behind the first record", 200, {"XYZ", "Q"}, SendOtherError},
        {"one of them under way", 450, {"XYZ", "Q"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made with new because release() leaves the framing to dispose of itself. The QPointer
        // turns null when that has happened.
        auto *framing = new ProtBMPClass;
        QPointer<ProtBMPClass> alive(framing);
        rig.attach(framing);
        ASSERT_TRUE(framing->Init(rig.col));
        rig.sink = RecordingProtSink();
        rig.sink.forward = [this](const QString &b, qint32 &res, const QString &m) { rig.transport.Send(b, res, m); };
        rig.transport.written.clear();
        // The script and the written list of the row before would otherwise mix with this one.
        rig.peer.forget();
        rig.peer.answer(ENQ, ACK, 10);
        rig.peer.answer(FrameABC, ACK, 300);
        // Neither queued record is ever acknowledged.
        std::vector<ErrorLine> atRelease;
        at(50, [&] {
            // This result is gone when the callback ends, so what happens to the queued records
            // later cannot be told through it.
            qint32 r = 0;
            EXPECT_TRUE(framing->Send(QStringLiteral("XYZ"), r));
            EXPECT_TRUE(framing->Send(QStringLiteral("Q"), r));
        });
        at(c.releaseAtMs, [&] {
            framing->release();
            // Copied right behind the call, so the list holds only what was reported before
            // release() returned.
            atRelease = rig.sink.errors;
        });
        qint32 result = 0;
        framing->Send(QStringLiteral("ABC"), result);
        EXPECT_EQ(result, c.firstResult);
        // Reported by the release itself, while the owner still listened.
        QStringList reported;
        for (const ErrorLine &e : atRelease) {
            EXPECT_EQ(e.number, Prot_Global);
            EXPECT_EQ(e.source, QStringLiteral("ProtBMPClass/Send/LLC_BMP/"));
            reported << e.descr;
        }
        QStringList expected;
        for (const QString &record : c.notSent)
            expected << QStringLiteral("Framing released, record not sent: \"%1\"").arg(record);
        EXPECT_EQ(reported, expected);
        // Q is still waiting in both rows when the release comes, so its frame must never be
        // written.
        EXPECT_EQ(rig.transport.written.count(frameQ), 0);
        // Nothing after the release reaches the owner.
        EXPECT_EQ(rig.sink.errors.size(), atRelease.size());
        // Long enough for pending waits to run out. The framing must be gone by then, without a
        // further report.
        loop.advance(20000);
        EXPECT_FALSE(alive);
        EXPECT_EQ(rig.sink.errors.size(), atRelease.size());
    }
}

TEST_F(BmpTest, ARecordHandedToAReleasedFramingFailsInItsOwnResult)
{
    auto *framing = new ProtBMPClass;
    rig.attach(framing);
    ASSERT_TRUE(framing->Init(rig.col));
    rig.peer.answer(ENQ, ACK, 10);
    rig.peer.answer(FrameABC, ACK, 300);
    qint32 late = 0;
    bool lateOk = true;
    at(100, [&] {
        // The release comes while the Send of ABC is still on the stack. The framing must
        // therefore outlive this call, and it must also be able to refuse the record handed to it
        // on the next line.
        framing->release();
        lateOk = framing->Send(QStringLiteral("XYZ"), late);
    });
    qint32 result = 0;
    framing->Send(QStringLiteral("ABC"), result);
    EXPECT_FALSE(lateOk);
    // The refusal is told at once in the caller's own result, in contrast to records that were
    // queued before the release.
    EXPECT_EQ(late, SendOtherError);
    EXPECT_EQ(rig.transport.written.count(Bytes({0x02, 'X', 'Y', 'Z', 0x03, 0x58})), 0);
    loop.advance(1);
}

TEST_F(BmpTest, QueueBeyondItsLimitRefusesTheRecord)
{
    init();
    rig.peer.answer(ENQ, ACK, 10);
    rig.peer.answer(FrameABC, ACK, 300);
    rig.peer.answer(Bytes({0x02, 'Q', 0x03, 'Q' ^ 0x03}), ACK, 10);
    qint32 refused = 0;
    bool refusedOk = true;
    // 64 records wait behind the one on the line; the next is refused.
    constexpr int MostWaiting = 64;
    // At 50 ms ABC is still waiting for its ACK, so all the sends in this callback can do no more
    // than queue. The 65th finds the queue full.
    at(50, [&] {
        for (int i = 0; i < MostWaiting; ++i) {
            qint32 r = 0;
            EXPECT_TRUE(bmp.Send(QStringLiteral("Q"), r));
        }
        refusedOk = bmp.Send(QStringLiteral("Q"), refused);
    });
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_FALSE(refusedOk);
    EXPECT_EQ(refused, SendOtherError);
    // The queued records must all go out exactly once, and the refused one may not appear as a
    // 65th frame.
    EXPECT_EQ(rig.transport.written.count(Bytes({0x02, 'Q', 0x03, 'Q' ^ 0x03})), MostWaiting);
    // The one error belongs to the refusal. The queued sends end without any.
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Global);
}

TEST_F(BmpTest, EnqCollisionLetsTheDevicesRecordInFirst)
{
    init();
    const QString deviceFrame = Bytes({0x02, 'D', 0x03, 'D' ^ 0x03});
    // The device bids at the same moment, then sends its record on our ACK.
    rig.peer.answer(ENQ, ENQ, 10, 1);
    rig.peer.answer(ACK, deviceFrame, 10, 1);
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.sink.records(), QStringList({"D"}));
    // The framing gives way, takes the device's record and bids again, so its own frame is the
    // last thing written.
    EXPECT_EQ(rig.transport.written.last(), FrameABC);
}

TEST_F(BmpTest, MissingKeyFailsInit)
{
    rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_BMP"), QStringLiteral("LLC_DataTimeOut"));
    rig.attach(&bmp);
    // A missing key is not answered with False but raised as an error out of Init.
    EXPECT_THROW(bmp.Init(rig.col), RaisedError);
}

TEST_F(BmpTest, ReplyTimeOutRoundsHalvesToEven)
{
    // 2.5 seconds go to the even 2 and 3.5 to the even 4. Ordinary rounding would give 3 for the
    // first.
    for (auto [ms, s] : std::vector<std::pair<const char *, int>>{{"3000", 3}, {"2500", 2}, {"3500", 4}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(bmp.ReplyTimeOut(), s) << ms;
    }
}

// The answer is a 16-bit number: a time-out that rounds beyond it answers
// the largest one.
// The reply time-out is a 16-bit count of whole seconds, halves to the even
// one; an ACK time-out beyond that width fails Init with the overflow error.
TEST_F(BmpTest, AReplyTimeOutBeyondSixteenBitsFailsInit)
{
    // The limit applies after rounding. 32767499 ms round down to 32767 and fit, while 32767500 ms
    // are a half that goes to the even 32768 and overflow. On the negative side -32768500 ms go to
    // the even -32768, which still fits.
    const struct
    {
        const char *ms;
        std::optional<int> seconds; // nothing: Init fails
    } cases[] = {
        {"2500", 2},           {"3500", 4},          {"32767000", 32767},   {"32767499", 32767},
        {"32767500", {}},      {"32768000", {}},     {"999999999999", {}},  {"-32768500", -32768},
        {"-32769000", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        set("LLC_ACKTimeOut", QString::fromLatin1(c.ms));
        ProtBMPClass fresh;
        rig.attach(&fresh);
        if (c.seconds) {
            ASSERT_TRUE(fresh.Init(rig.col));
            EXPECT_EQ(fresh.ReplyTimeOut(), *c.seconds);
            continue;
        }
        rig.sink.mon.clear();
        const std::optional<RaisedError> failure = InitFailure(fresh, rig.col);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), System_Overflow);
        EXPECT_EQ(failure->description(),
                  QStringLiteral("Overflow: LLC_ACKTimeOut gives a reply time-out beyond 32767 seconds"));
        // The closing line of Init must be missing, which shows that the error stopped it before
        // it reported itself done.
        for (const MonLine &line : rig.sink.mon)
            EXPECT_NE(line.value.toString(), QStringLiteral("Init ProtBMPClass-->done"));
    }
    // The rig still points at the last framing of the loop, which no longer exists, so it gets the
    // fixture's own back.
    rig.attach(&bmp);
}

// The check position, the NUL and in-record modes and the ENQ count are
// 16-bit settings, the minimum check length and the data time-out's
// interval 32-bit: one beyond fails Init. A count of -32768 has no absolute
// value at that width.
TEST_F(BmpTest, ASettingBeyondItsWidthFailsInit)
{
    // The last number is the width overrun, 0 for a value that must pass. 65537 cut to 16 bits
    // would pass for 1, and -9223372036854775808 would pass for 0. Negative retry counts are
    // accepted down to -32767, whose absolute value 32767 still fits.
    expectSettingEdges<ProtBMPClass>({{"BMP_CheckSumPos", "32767", 0},
                                      {"BMP_CheckSumPos", "65537", 16},
                                      {"BMP_SendLeadingZero", "65537", 16},
                                      {"BMP_SendTrailingZero", "-32769", 16},
                                      {"BMP_SupportACKsInRecord", "65537", 16},
                                      {"BMP_MinimumLengthForChecksum", "2147483647", 0},
                                      {"BMP_MinimumLengthForChecksum", "2147483648", 32},
                                      {"LLC_ENQRetries", "-32767", 0},
                                      {"LLC_ENQRetries", "-32768", 16},
                                      {"LLC_ENQRetries", "32768", 16},
                                      {"LLC_ENQRetries", "-9223372036854775808", 16},
                                      {"LLC_DataTimeOut", "2147483647", 0},
                                      {"LLC_DataTimeOut", "2147483648", 32}},
                                     &bmp);
}

TEST_F(BmpTest, PartialRecordTimesOut)
{
    init();
    bmp.Received(Bytes({0x02, 'A'}));
    // Just past the half second named in the error text.
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    // The started record must be forgotten after the time-out. If its "A" were still held, this
    // frame would not come out as plain "ABC".
    bmp.Received(FrameABC);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(BmpTest, AnswerEnqWithNakRefusesTheFirstCollidingEnqAndGrantsItsRepeat)
{
    set("BMP_AnswerENQWithNAK", QStringLiteral("1"));
    init();
    const QString deviceFrame = Bytes({0x02, 'D', 0x03, 'D' ^ 0x03});
    rig.peer.answer(ENQ, ENQ, 10, 1);
    rig.peer.answer(NAK, ENQ, 100, 1);
    rig.peer.answer(ACK, deviceFrame, 10, 1);
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    // In turn: own bid, NAK for the colliding ENQ, ACK for its repeat, ACK for the record D, then
    // a new bid and the own frame.
    EXPECT_EQ(writtenHex(), QStringList({"05", "15", "06", "06", "05", "02 41 42 43 03 43"}));
    EXPECT_EQ(rig.sink.records(), QStringList({"D"}));
}

TEST_F(BmpTest, EnqWhileBiddingIsDroppedWhenToldSo)
{
    set("BMP_IgnoreENQWhileSending", QStringLiteral("Y"));
    init();
    // The device answers each bid with a bid of its own. As those are dropped, they count as no
    // answer, and the four tries run out as with a silent device.
    rig.peer.answer(ENQ, ENQ);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"05", "05", "05", "05"}));
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
}

TEST_F(BmpTest, RetriesStartWithEnqForTheFirstThreeRepetitions)
{
    set("BMP_StartRetriesWithENQ", QStringLiteral("1"));
    init();
    rig.peer.answer(ENQ, ACK);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    QStringList expected;
    // The first transmission and the three repeats each have a bid of their own, so the pair of
    // writes appears four times.
    for (int i = 0; i < 4; ++i)
        expected << "05" << "02 41 42 43 03 43";
    EXPECT_EQ(writtenHex(), expected);
    EXPECT_EQ(descriptions(), QStringList({"Send retries expired"}));
}

TEST_F(BmpTest, NulsGoAroundControlCharactersAndBeforeRecords)
{
    set("BMP_SendLeadingZero", QStringLiteral("1"));
    set("BMP_SendTrailingZero", QStringLiteral("1"));
    init();
    bmp.Received(FrameABC);
    // The NULs go out as separate writes on both sides of the control character. Around the send
    // below, one NUL stands between ENQ and frame, and none follows the frame.
    EXPECT_EQ(writtenHex(), QStringList({"00", "06", "00"}));
    rig.transport.written.clear();
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FrameABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"00", "05", "00", "02 41 42 43 03 43"}));
}

TEST_F(BmpTest, AckAnswerDelayHoldsTheAcknowledgementAndTheRelease)
{
    set("BMP_ACKAnswerDelay", QStringLiteral("200"));
    init();
    qint64 ackAt = -1, releaseAt = -1;
    rig.transport.onWritten = [&](const QString &) { ackAt = now(); };
    rig.sink.onRecord = [&](const QString &data, bool) {
        // The empty delivery is the release of the lock, the one with data comes before it.
        if (data.isEmpty())
            releaseAt = now();
    };
    bmp.Received(FrameABC);
    EXPECT_GE(ackAt, 200);
    // The owner may use the line again only when the acknowledgement is out, so the release must
    // not overtake it.
    EXPECT_GE(releaseAt, ackAt);
}

TEST_F(BmpTest, StopRequestEndsTheLineFreeWaitAfterTenSeconds)
{
    set("BMP_AnswerENQWithNAK", QStringLiteral("1"));
    set("LLC_DataTimeOut", QStringLiteral("30000"));
    init();
    // Granting this ENQ puts the line in the device's hands for the data time-out, here 30
    // seconds, which is longer than the ten seconds under test.
    bmp.Received(ENQ);
    rig.transport.written.clear();
    SetStartStopReqHook([] { return 1; });
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    // The hook is shared by the whole program. Left in place, it would report a stop request to
    // the tests that follow.
    SetStartStopReqHook({});
    EXPECT_GE(now(), 10000);
    EXPECT_LT(now(), 11000);
    // Neither ENQ nor frame may go out, because the line never became free.
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(result, SendOtherError);
    EXPECT_EQ(descriptions(), QStringList({"Error ShutDown while ReceivingData & sending: \"ABC\""}));
}

TEST_F(BmpTest, MaskedMonitorLineCarriesFrameAndData)
{
    init();
    // Set after init(), so the mask is looked up when a line is written and not kept from Init.
    rig.col.set(QStringLiteral("MonMask"), MonMaskAll);
    bmp.Received(FrameABC);
    bool masked = false;
    for (const MonLine &m : rig.sink.mon) {
        // A masked line is recognised by its two elements: the frame as it came and the data
        // within it, so that a reader of the line can find what to mask.
        if (m.type == MonRecSend && m.value.elements().size() == 2) {
            masked = true;
            EXPECT_EQ(m.value.elements()[0].toString(), FrameABC);
            EXPECT_EQ(m.value.elements()[1].toString(), QStringLiteral("ABC"));
        }
    }
    EXPECT_TRUE(masked);
}

TEST_F(BmpTest, InitTwiceReusesTheTimers)
{
    init();
    // The second Init works on the same object, so timers from the first are still there.
    ASSERT_TRUE(bmp.Init(rig.col));
    bmp.Received(Bytes({0x02, 'A'}));
    loop.advance(600);
    // A second set of timers would raise the time-out twice and leave more than two controls with
    // the host.
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
    EXPECT_EQ(rig.host.controlNames().size(), 2);
}

TEST_F(BmpTest, MissingSendRetriesFailsTheSendBeforeTheRecord)
{
    init();
    // Removed after init(), so the send itself has to find the key missing: the value is read for
    // the send and not kept from Init.
    rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_BMP"), QStringLiteral("LLC_SendRetries"));
    rig.peer.answer(ENQ, ACK);
    qint32 result = 0;
    EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(result, SendOtherError);
    EXPECT_FALSE(rig.transport.written.contains(FrameABC));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Xml_Parse}));
}

TEST_F(BmpTest, ChangedSendRetriesTakeEffectWithoutAnotherInit)
{
    set("BMP_SendENQ", QStringLiteral("0"));
    init();
    rig.peer.answer(FrameABC, NAK);
    // The value in force for each send, in turn; nullptr: the key removed.
    struct Case
    {
        const char *retries;
        int frames;
        QList<qint32> errors;
    };
    // The frames come to the retries plus one, so "0" still sends once. A missing key or a text
    // that is no number fails before any frame, each with its own error. Valid values follow the
    // faulty ones to show that the framing recovers.
    const Case cases[] = {
        {"3", 4, {Prot_ExpNak}}, {"1", 2, {Prot_ExpNak}}, {nullptr, 0, {Xml_Parse}},
        {"0", 1, {Prot_ExpNak}}, {"x", 0, {System_IncompatibleType}}, {"2", 3, {Prot_ExpNak}},
    };
    for (const Case &c : cases) {
        if (c.retries)
            set("LLC_SendRetries", QString::fromLatin1(c.retries));
        else
            rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_BMP"), QStringLiteral("LLC_SendRetries"));
        rig.transport.written.clear();
        rig.sink.errors.clear();
        qint32 result = 0;
        EXPECT_FALSE(bmp.Send(QStringLiteral("ABC"), result)) << c.retries;
        EXPECT_EQ(rig.transport.written.count(FrameABC), c.frames) << c.retries;
        EXPECT_EQ(rig.sink.errorNumbers(), c.errors) << c.retries;
    }
}

TEST_F(BmpTest, ChangedIgnoreRecsWhileWaitingTakesEffectWithoutAnotherInit)
{
    set("BMP_SendENQ", QStringLiteral("0"));
    set("BMP_IgnoreRecsWhileWaitForACK", QStringLiteral("N"));
    init();
    const QString answer = Bytes({0x02, 'Z', 0x03, 'Z' ^ 0x03});
    rig.peer.answer(FrameABC, answer + ACK);
    // The order goes through both changes between "N" and "Y" and has "Y" on either side of the
    // absent item, so a value held over from the send before would show.
    for (const char *item : {"N", "Y", "", "Y", "N"}) {
        if (*item)
            set("BMP_IgnoreRecsWhileWaitForACK", QString::fromLatin1(item));
        else
            rig.settings.remove(rig.protPath() + QStringLiteral("/LLC_BMP"),
                                QStringLiteral("BMP_IgnoreRecsWhileWaitForACK"));
        rig.sink.received.clear();
        qint32 result = 0;
        EXPECT_TRUE(bmp.Send(QStringLiteral("ABC"), result)) << item;
        EXPECT_EQ(rig.sink.records().isEmpty(), QByteArray(item) == "Y") << item;
        EXPECT_TRUE(rig.sink.errors.empty()) << item;
    }
}

TEST_F(BmpTest, BytesArrivingDuringTheAckDelayFollowTheRestOfTheirPiece)
{
    set("BMP_ACKAnswerDelay", QStringLiteral("200"));
    init();
    const QString second = Bytes({0x02, 'D', 'E', 0x03, 'D' ^ 'E' ^ 0x03});
    // The piece holds the first record and the start of the second; the
    // next byte comes during the delay, the end of the record after it.
    rig.peer.push(second.mid(2, 1), 100);
    rig.peer.push(second.mid(3), 400);
    // The piece is 02 41 42 43 03 43 02 44. The delay starts after its sixth character, so the
    // last two wait. If the "E" went ahead of them it would stand outside a record, and the check
    // 44^45^03 = 02 would no longer fit.
    bmp.Received(FrameABC + second.left(2));
    loop.advance(1000);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "DE"}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

} // namespace
