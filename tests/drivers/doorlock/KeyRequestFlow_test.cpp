// The key-request flow that the encoder drivers share, walked driver by
// driver: every default of the frame that a lock's own description can
// contradict (the refusal of a key type it does not serve, of a full pool
// and of a busy encoder, the line of a cancel for an encoder it does not
// know, the encoder time-out's start and the range of DefRef1) is required
// of every driver on the frame, except where the lock's description says
// otherwise; those exceptions carry its words as the reason.
#include "drivers/doorlock/DoorLockRig.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/EncoderLockDriver.h"
#include "drivers/doorlock/KeyEncoderPool.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

#include <map>

using namespace qor;
using namespace qortest;

namespace {

// Every door-lock driver on the encoder frame.
const QStringList FrameDrivers = QStringLiteral("CKS FNT HLS HT24 IHV ILU MIA MIW MST NM9 SLK TES TLP VC1 VC2 VC3 VCT YAL")
                                     .split(u' ');

const char *const Unsupported = "Unsupported Key Type, command cancelled";
const char *const IndexError = "Error determining KeyEncoder-Index";

class KeyFlowTest : public DoorLockRig
{
protected:
    void begin(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        // SLK takes no key request before its password is set.
        QString attrs = typeAttrs;
        if (fktLogo == QLatin1String("SLK"))
            attrs += QStringLiteral(R"( SLK_Password="secret")");
        start(fktLogo, RegisterDoorLockDrivers, attrs);
        // Most locks time their encoders out only once the link has started.
        startLink();
        host.linkState = 1; // alive
    }
    // A KeyRequest with each of these values that the driver's schema has.
    const EncoderLockDriver &frame() const { return dynamic_cast<const EncoderLockDriver &>(*driver); }
    qsizetype monCount(const QString &text) const
    {
        qsizetype n = 0;
        for (const MonLine &line : sink.mon)
            n += line.value.toString() == text;
        return n;
    }
};

// What a refusal gives: the monitor line's type (0: no line), whether an
// answer is raised, its AnswerStat, and its ClearText (nullptr: none added).
struct Refused
{
    qint32 monType;
    bool answered;
    const char *status;
    const char *clearText;
    const char *shown = nullptr; // the monitor line, when not the frame's
};

struct Exception
{
    Refused refused;
    const char *reason; // the lock's own words
};

void ExpectRefusal(const Refused &expected, const DriverSink &sink, const QString &shown)
{
    if (expected.monType != 0) {
        const QString line = expected.shown ? QString::fromUtf8(expected.shown) : shown;
        EXPECT_TRUE(sink.hasMon(expected.monType, line)) << "type " << expected.monType << " " << line.toStdString();
    }
    ASSERT_EQ(sink.received.size(), expected.answered ? 1 : 0);
    if (!expected.answered)
        return;
    const QString answer = sink.received[0];
    EXPECT_TRUE(answer.startsWith(QStringLiteral("<KeyAnswer"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral(R"(AnswerStat="%1")").arg(QLatin1String(expected.status))))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral(R"(RoomNum="12")"))) << answer.toStdString();
    if (expected.clearText)
        EXPECT_TRUE(answer.contains(QStringLiteral(R"(ClearText="%1")").arg(QString::fromUtf8(expected.clearText))))
            << answer.toStdString();
    else
        EXPECT_FALSE(answer.contains(QStringLiteral("ClearText="))) << answer.toStdString();
}

TEST_F(KeyFlowTest, EveryDriverRefusesAKeyTypeItDoesNotServeAsItsDescriptionSays)
{
    // The frame's refusal: a received-record line, "UR" and the line as
    // ClearText.
    const Refused byDefault{MonRecReceived, true, "UR", Unsupported};
    const std::map<QString, Exception> exceptions = {
        {"CKS", {{MonRecReceived, false, "", nullptr}, "nothing is sent, no answer is produced"}},
        {"FNT", {{MonMessLvl2, true, "UR", nullptr}, "(monitor type 5), and the unsuccessful answer below"}},
        {"HLS", {{MonErrMsg, true, "UR", nullptr}, "the reason shown as an error line (type 2)"}},
        {"HT24", {{MonRecReceived, true, "UR", nullptr}, "a KeyAnswer by copying the request ... \"UR\""}},
        {"IHV", {{MonRecReceived, true, "UR", nullptr}, "the \"UR\" answer, as HT24 gives it (\"O\" is not accepted here)"}},
        {"ILU", {{MonRecReceived, true, "UR", nullptr}, "a copy of the request with AnswerStat \"UR\""}},
        {"MIW", {{MonMessLvl2, true, "UR", nullptr}, "monitor type 5; answered \"UR\""}},
        {"MST", {{MonErrMsg, true, "UR", Unsupported}, "a monitor line of message type 2"}},
        {"NM9", {{MonMessLvl2, true, "UR", nullptr}, "set AnswerStat \"UR\" (no ClearText)"}},
        {"SLK", {{MonMessLvl2, true, "UR", Unsupported}, "monitor line of message type 5"}},
        {"TES", {{MonRecReceived, true, "UR", nullptr}, "(ClearText is not set)"}},
        {"TLP", {{MonMessLvl2, true, "UR", nullptr}, "monitor line (type 5) ... and reply \"UR\""}},
        {"VC1",
         {{MonErrMsg, true, "UR", "Key error: unsupported Key Type, command cancelled",
           "Key error: unsupported Key Type, command cancelled"},
          "ClearText \"Key error: unsupported Key Type, command cancelled\" (also shown as message type 2)"}},
        {"VC2", {{MonRecReceived, false, "", nullptr}, "type 10 ... and end, without an answer"}},
        {"VC3", {{MonRecReceived, true, "UR", nullptr}, "local KeyAnswer with AnswerStat \"UR\""}},
        {"VCT", {{MonRecReceived, true, "UR", nullptr}, "reply with AnswerStat \"UR\""}},
        {"YAL", {{MonMessLvl2, true, "UR", nullptr}, "message type 5 ... answer with status \"UR\""}},
    };
    for (const QString &code : FrameDrivers) {
        const auto it = exceptions.find(code);
        SCOPED_TRACE((code + QStringLiteral(": ") + QString::fromUtf8(it == exceptions.end() ? "frame default" : it->second.reason)).toStdString());
        begin(code);
        // "O" is served by some; "X" by none.
        EXPECT_TRUE(send(keyRequest(QStringLiteral("X"))).isEmpty()) << "nothing goes to the encoder";
        ExpectRefusal(it == exceptions.end() ? byDefault : it->second.refused, sink, QString::fromUtf8(Unsupported));
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

TEST_F(KeyFlowTest, ARequestForOneEncoderTooManyIsRefusedAsEachDriverSays)
{
    // The frame's refusal of an encoder the pool cannot take: an error line
    // and "UR" with the line as ClearText.
    const Refused byDefault{MonErrMsg, true, "UR", IndexError};
    const std::map<QString, Exception> exceptions = {
        {"FNT", {{MonMessLvl2, true, "UR", nullptr}, "the unsuccessful answer"}},
        {"HLS", {{MonErrMsg, true, "UR", nullptr}, "answered at once with AnswerStat \"UR\""}},
        {"HT24", {{MonRecReceived, true, "UR", nullptr}, "monitor line (type 10) ... then the \"UR\" answer"}},
        {"IHV", {{MonRecReceived, true, "UR", nullptr}, "the monitor line (type 10) ... and the \"UR\" answer"}},
        {"ILU", {{MonMessLvl2, true, "UR", nullptr}, "a copy of the request with AnswerStat \"UR\""}},
        {"MIA", {{MonRecReceived, true, "UR", IndexError}, "show (message type 10) ... and answer unsuccessfully with that text"}},
        {"MIW", {{MonMessLvl2, true, "UR", IndexError}, "the unsuccessful answer with its text"}},
        {"NM9", {{MonMessLvl2, true, "UR", nullptr}, "show (message type 5) ... and answer unsuccessfully"}},
        {"SLK", {{MonMessLvl2, true, "UR", nullptr}, "message type 5 ... \"UR\" (ClearText as taken over from the request)"}},
        {"TLP", {{MonMessLvl2, true, "UR", nullptr}, "monitor line (type 5) ... and reply \"UR\""}},
        {"VC1",
         {{MonErrMsg, true, "UR", "Key error: unable to determine KeyEncoder-Index",
           "Key error: unable to determine KeyEncoder-Index"},
          "the status \"UR\" and the text \"Key error: unable to determine KeyEncoder-Index\""}},
        {"VC3", {{MonMessLvl2, true, "UR", nullptr}, "OnMonDisplay type 5 ..., local KeyAnswer \"UR\""}},
        {"VCT", {{MonMessLvl2, true, "UR", nullptr}, "monitor line (type 5) ..., reply \"UR\""}},
        {"YAL", {{MonMessLvl2, true, "UR", nullptr}, "message type 5 ..., answer with \"UR\""}},
    };
    // SLK's answer carries the ClearText of the request it copies.
    const std::map<QString, const char *> requestTexts = {{"SLK", "Two keys for the suite"}};
    // One encoder serves the whole line: no second one to refuse.
    const std::map<QString, const char *> oneEncoder = {
        {"CKS", "one pending request"}, {"MST", "The pending request"}, {"TES", "the encoder"},
        {"VC2", "the slot"},
    };
    for (const QString &code : FrameDrivers) {
        if (oneEncoder.count(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE((code + QStringLiteral(": ") + QString::fromUtf8(it == exceptions.end() ? "frame default" : it->second.reason)).toStdString());
        // ILU serves several encoders only through its gateway.
        begin(code, QStringLiteral(R"(SingleThread="N" KeyEncoderPoolSize="1")")
                        + (code == QLatin1String("ILU") ? QStringLiteral(R"( ILU_VendorConfiguration="G")") : QString()));
        ASSERT_FALSE(send(keyRequest(QStringLiteral("N"), QStringLiteral("1"))).isEmpty());
        ASSERT_TRUE(sink.received.isEmpty());
        sink.clear();
        QString second = keyRequest(QStringLiteral("N"), QStringLiteral("2"));
        Refused expected = it == exceptions.end() ? byDefault : it->second.refused;
        if (const auto text = requestTexts.find(code); text != requestTexts.end()) {
            ASSERT_TRUE(SchemaHasAttr(*driver->XmlOut(), QStringLiteral("KeyRequestSchema_O"), QStringLiteral("ClearText")));
            second.insert(second.size() - 2, QStringLiteral(R"( ClearText="%1")").arg(QString::fromUtf8(text->second)));
            expected.clearText = text->second;
        }
        EXPECT_TRUE(send(second).isEmpty());
        ExpectRefusal(expected, sink, QString::fromUtf8(IndexError));
    }
}

TEST_F(KeyFlowTest, ARequestForABusyEncoderWaitsUnlessTheDriverRefusesIt)
{
    // The frame lets the request wait its turn; VC3 and VCT refuse it with
    // the blocked-encoder option "B".
    const std::map<QString, Exception> exceptions = {
        {"VC3",
         {{MonMessLvl2, true, "BY", nullptr},
          "OnMonDisplay type 5 \"Encoder currently in use\", local KeyAnswer \"BY\""}},
        {"VCT",
         {{MonMessLvl2, true, "BY", nullptr}, "monitor line (type 5) \"Encoder currently in use\", reply \"BY\""}},
    };
    for (const QString &code : FrameDrivers) {
        const auto it = exceptions.find(code);
        SCOPED_TRACE((code + QStringLiteral(": ") + QString::fromUtf8(it == exceptions.end() ? "waits" : it->second.reason)).toStdString());
        begin(code, QStringLiteral(R"(SingleThread="N")"));
        ASSERT_FALSE(send(keyRequest(QStringLiteral("N"))).isEmpty());
        ASSERT_TRUE(sink.received.isEmpty());
        sink.clear();
        EXPECT_TRUE(send(keyRequest(QStringLiteral("N"))).isEmpty()) << "nothing goes to the busy encoder";
        if (it == exceptions.end())
            EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
        else
            ExpectRefusal(it->second.refused, sink, QStringLiteral("Encoder currently in use"));
    }
}

// In single-thread mode one request is on the line at a time: a request for
// a second encoder finds the line busy while the first one's request holds
// it. The frame lets it wait; VC3 and VCT read their blocked-encoder item
// then (declared only for several encoders): "B" answers "BY", "L" waits,
// and without the item the request fails and nothing is answered.
TEST_F(KeyFlowTest, InSingleThreadModeARequestForASecondEncoderFindsTheLineBusy)
{
    struct Wait
    {
        const char *reason; // the lock's own words
        const char *options = R"(SingleThread="Y")";
        // The encoder's confirmation that ends a cancelled request, if any.
        const char *confirm = nullptr;
    };
    const std::map<QString, Wait> waits = {
        {"FNT", {"with mbSingleThread every encoder shares slot 0"}},
        {"HLS", {"In single-thread mode every encoder shares the first entry"}},
        {"HT24", {"single-encoder mode: the table keeps one entry whose name follows the last request"}},
        {"IHV", {"SingleThread as HT24; the busy wait of a KeyRequest lets other events run"}},
        // Directly connected, the line is one encoder whatever the item says.
        {"ILU", {"True in the standard configuration", R"(SingleThread="N")"}},
        {"MIA", {"In single-thread mode every encoder shares the first pool entry"}},
        {"MIW", {"the wait for a busy encoder lets other events run"}},
        {"NM9",
         {"In single-thread mode every encoder shares the first pool entry; ReqState 1: keep Busy set ... RC frees",
          R"(SingleThread="Y")", "RCL01"}},
        {"SLK", {"In single-encoder mode this is always entry 0"}},
        {"TLP", {"In single-thread mode every request uses slot 0, whatever its encoder"}},
        {"VC1", {"In single-thread mode every encoder shares the first entry"}},
        {"YAL", {"In single-encoder mode all requests wait for entry 0"}},
    };
    // Lines of one encoder, with no single-thread mode of their own.
    const std::map<QString, const char *> oneEncoder = {
        {"CKS", "one pending request"},
        {"MST", "The pending request"},
        {"TES", "The driver does not read SingleThread"},
        {"VC2", "VC2 has no encoder table, no GetEncoderIndex and no single-encoder option"},
    };
    const QString cancelFirst = QStringLiteral(
        R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="7" PathId="1" KeyCoder="1"/>)");
    const QString first = QStringLiteral("1");
    const QString second = QStringLiteral("2");

    for (const QString &code : FrameDrivers) {
        if (oneEncoder.count(code) || code == QLatin1String("VC3") || code == QLatin1String("VCT"))
            continue;
        const auto it = waits.find(code);
        ASSERT_NE(it, waits.end()) << code.toStdString() << ": a lock on the frame the table does not walk";
        SCOPED_TRACE((code + QStringLiteral(": waits, ") + QString::fromUtf8(it->second.reason)).toStdString());
        begin(code, QString::fromUtf8(it->second.options));
        ASSERT_EQ(send(keyRequest(QStringLiteral("N"), first)).size(), 1);
        loop.advance(100);
        EXPECT_TRUE(send(keyRequest(QStringLiteral("N"), second, QStringLiteral("13"))).isEmpty())
            << "one request on the line";
        EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
        loop.advance(100);
        EXPECT_TRUE(sink.sent.isEmpty()) << "it waits for the line";
        // The first request ends: the second goes on a later turn.
        send(cancelFirst);
        if (it->second.confirm) {
            loop.advance(100);
            receive(QString::fromUtf8(it->second.confirm));
        }
        EXPECT_TRUE(sink.sent.isEmpty());
        loop.advance(100);
        EXPECT_EQ(sink.sent.size(), 1);
        EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
    }

    const std::map<QString, const char *> refusing = {
        {"VC3",
         "Step 4 ... Unless it is exactly \"L\": OnMonDisplay type 5 \"Encoder currently in use\", local KeyAnswer "
         "\"BY\"; read with the no-error flag False in both modes"},
        {"VCT",
         "With SingleThread \"Y\" a request for encoder 2 waits for (or is refused because of) a pending request "
         "for encoder 1; a missing item makes the reading member fail"},
    };
    for (const auto &[code, reason] : refusing) {
        for (const char *blocked : {"", "B", "L"}) {
            SCOPED_TRACE((code + QStringLiteral(" with \"") + QLatin1String(blocked) + QStringLiteral("\": ")
                          + QString::fromUtf8(reason))
                             .toStdString());
            begin(code, QStringLiteral(R"(SingleThread="Y")"));
            // A time-out that does not free the line while the test runs.
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="60"/>)"));
            if (*blocked)
                setOption(QStringLiteral("_Blocked_Encoder_Option"), QLatin1String(blocked));
            ASSERT_EQ(send(keyRequest(QStringLiteral("N"), first)).size(), 1);
            loop.advance(100);
            EXPECT_TRUE(send(keyRequest(QStringLiteral("N"), second)).isEmpty()) << "one request on the line";
            if (!*blocked) {
                EXPECT_TRUE(sink.received.isEmpty()) << "nothing is answered: " << sink.received[0].toStdString();
                ASSERT_EQ(sink.errors.size(), 1u);
                EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("Attribute not found")))
                    << sink.errors[0].descr.toStdString();
            } else if (QLatin1String(blocked) == QLatin1String("B")) {
                EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Encoder currently in use")));
                ASSERT_EQ(sink.received.size(), 1);
                EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")"))) << sink.received[0].toStdString();
                EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
            } else {
                EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
                EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
                loop.advance(100);
                EXPECT_TRUE(sink.sent.isEmpty()) << "it waits for the line";
                send(cancelFirst);
                loop.advance(100);
                EXPECT_EQ(sink.sent.size(), 1);
            }
        }
    }
}

// Where a lock's description lets requests for a busy encoder wait without
// a bound, the frame keeps at most a set number waiting and refuses the
// next (a departure, so that a flood of requests cannot grow the queue
// without end): with the frame's own answer unless the lock has its own.
TEST_F(KeyFlowTest, ARequestBeyondTheQueueOfABusyEncoderIsRefusedWithTheDriversAnswer)
{
    const struct
    {
        const char *driver;
        const char *shown; // the monitor line
        qint32 monType;
        const char *status;
        const char *clearText; // nullptr: the answer carries none
        const char *options = "";
    } cases[] = {
        // The frame's refusal: an error line, "UR" and the line as ClearText.
        {"HT24", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 1 busy, too many requests waiting"},
        {"IHV", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 1 busy, too many requests waiting"},
        {"SLK", "Key encoder 001 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 001 busy, too many requests waiting"},
        {"YAL", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 1 busy, too many requests waiting"},
        {"VC3", "Key encoder 01 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 01 busy, too many requests waiting", R"(VC3_Blocked_Encoder_Option="L")"},
        // The lock's own answer.
        {"TLP", "Key encoder 1 busy, too many requests waiting", MonMessLvl2, "UR",
         "Key encoder 1 busy, too many requests waiting"},
        {"FNT", "Key encoder 1 busy, too many requests waiting", MonMessLvl2, "BY", nullptr},
        {"VCT", "Key encoder 1 busy, too many requests waiting", MonMessLvl2, "BY", nullptr,
         R"(VCT_Blocked_Encoder_Option="L")"},
        {"ILU", "Key encoder 0 busy, too many requests waiting", MonMessLvl2, "UR",
         "Key encoder 0 busy, too many requests waiting"},
        {"VC1", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "BY",
         "Key encoder 1 busy, too many requests waiting"},
        {"MIW", "Key encoder 01 busy, too many requests waiting", MonMessLvl2, "BY", "Error: encoder busy"},
        {"NM9", "Key encoder 01 busy, too many requests waiting", MonMessLvl2, "UR",
         "Key encoder 01 busy, too many requests waiting"},
        {"HLS", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR", nullptr},
        {"MIA", "Key encoder 01 busy, too many requests waiting", MonRecReceived, "UR",
         "Key encoder 01 busy, too many requests waiting"},
        {"TES", "Key encoder busy, too many requests waiting", MonMessLvl2, "BY", nullptr},
        // Waits "with no limit" in their descriptions too.
        {"VC2", "Key encoder 01 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 01 busy, too many requests waiting"},
        {"CKS", "Key encoder 07 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 07 busy, too many requests waiting", R"(CKS_Delay_After_KeyAnswer="2000")"},
        // One request on the line with no time-out of its own; the others
        // wait their turn instead of replacing it. UQY gives its busy answer.
        {"MST", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR",
         "Key encoder 1 busy, too many requests waiting"},
        {"UQY", "Error: encoder busy", MonErrMsg, "BY", "Error: encoder busy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        begin(QString::fromLatin1(c.driver), QString::fromUtf8(c.options));
        const QString request
            = keyRequest(QLatin1String(c.driver) == QLatin1String("MIW") ? QStringLiteral("N") : QStringLiteral("D"));
        // One on the encoder, a full queue of 16 behind it.
        for (int i = 0; i <= 16; ++i)
            send(request);
        ASSERT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
        send(request);
        EXPECT_TRUE(sink.hasMon(c.monType, QString::fromUtf8(c.shown)));
        ASSERT_EQ(sink.received.size(), 1);
        const QString answer = sink.received[0];
        EXPECT_TRUE(answer.contains(QStringLiteral(R"(AnswerStat="%1")").arg(QLatin1String(c.status))))
            << answer.toStdString();
        if (c.clearText)
            EXPECT_TRUE(answer.contains(QStringLiteral(R"(ClearText="%1")").arg(QString::fromUtf8(c.clearText))))
                << answer.toStdString();
        else
            EXPECT_FALSE(answer.contains(QStringLiteral("ClearText="))) << answer.toStdString();
    }
}

// MST and UQY keep a request on the line until its answer; one behind it
// takes the line ten seconds after its forerunner did. A waiting request
// that has waited the controller's request time-out (DefRef1 of its
// LinkPmsConf) has been answered as failed by the controller already: it
// is dropped with a monitor line, never written, and the line stays with
// the last request written, whose late answer still answers it, however
// many other records came through since.
TEST_F(KeyFlowTest, AWaitingRequestTheControllerHasAnsweredIsNotWritten)
{
    const struct
    {
        const char *driver;
        const char *answer; // the device's answer for the request on the line
        qsizetype roomAt;   // where the room begins in the record
        const char *room12; // room 12 as the record writes it
    } cases[] = {
        {"MST", "22010110", 2, "0012"},
        {"UQY", "00", 0, "   12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        begin(QString::fromLatin1(c.driver));
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="15"/>)"));
        const qint64 begun = loop.monotonicMs();
        const auto advanceTo = [&](qint64 ms) { loop.advance(int(begun + ms - loop.monotonicMs())); };
        ASSERT_EQ(send(keyRequest(QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("11"))).size(), 1);
        for (const char *room : {"12", "13", "14"})
            EXPECT_TRUE(send(keyRequest(QStringLiteral("D"), QStringLiteral("1"), QLatin1String(room))).isEmpty());
        // Room 12 has waited 10 s when its turn comes: it goes.
        advanceTo(10050);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_EQ(sink.sent[0].mid(c.roomAt, qsizetype(strlen(c.room12))), QLatin1String(c.room12));
        // Rooms 13 and 14 have waited 20 s, beyond the controller's 15.
        sink.clear();
        advanceTo(20050);
        EXPECT_TRUE(sink.sent.isEmpty());
        for (const char *room : {"13", "14"})
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Key request for room %1 not sent: it waited past the "
                                                                "request time-out")
                                                     .arg(QLatin1String(room))))
                << room;
        EXPECT_TRUE(sink.received.isEmpty());
        advanceTo(60000);
        EXPECT_TRUE(sink.sent.isEmpty());
        // A record of the controller's in between, so that the last record
        // the driver took is not room 12's any more.
        send(QStringLiteral("<LinkAlive/>"));
        sink.clear();
        // The late answer is room 12's: no newer request took the line.
        const QStringList got = receive(QLatin1String(c.answer));
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got[0].contains(QStringLiteral(R"(RoomNum="12")"))) << got[0].toStdString();
        EXPECT_TRUE(got[0].contains(QStringLiteral(R"(AnswerStat="OK")"))) << got[0].toStdString();
        EXPECT_TRUE(got[0].contains(QStringLiteral(R"(WSNum="7")"))) << got[0].toStdString();
        // And the line is free.
        EXPECT_EQ(send(keyRequest(QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("15"))).size(), 1);
    }
}

// Without a request time-out from the controller nothing is dropped; a
// DefRef1 that is no whole number leaves the one the controller gave.
TEST_F(KeyFlowTest, OnlyTheControllersTimeOutDropsAWaitingRequest)
{
    const struct
    {
        std::vector<const char *> defRef1s; // the LinkPmsConfs, in order
        int written;                        // of the two that wait, in 20 s
    } cases[] = {
        {{}, 2},
        {{"5", "0"}, 2},
        {{"5", "x"}, 0},
        {{"5", ""}, 0},
    };
    for (const char *lock : {"MST", "UQY"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(lock)).arg(c.defRef1s.size()).toStdString());
            begin(QString::fromLatin1(lock));
            for (const char *defRef1 : c.defRef1s)
                send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(defRef1)));
            for (int i = 0; i < 3; ++i)
                send(keyRequest(QStringLiteral("D")));
            sink.clear();
            loop.advance(20100);
            EXPECT_EQ(sink.sent.size(), c.written);
        }
    }
}

TEST_F(KeyFlowTest, ACancelForAnEncoderTheDriverDoesNotKnowShowsTheIndexErrorOfItsType)
{
    // The frame shows an error line.
    const qint32 byDefault = MonErrMsg;
    const std::map<QString, std::pair<qint32, const char *>> exceptions = {
        {"CKS", {0, "Set the pending request free ... nothing is raised upward"}},
        {"FNT", {MonRecReceived, "(monitor type 10)"}},
        {"HT24", {MonRecReceived, "Not found: monitor line (type 10)"}},
        {"IHV", {MonRecReceived, "DataThrough and CancelRequest: as HT24 does them"}},
        {"ILU", {MonRecReceived, "show \"Error determining KeyEncoder-Index\" as message type 10"}},
        {"MIW", {MonRecReceived, "shows \"Error determining KeyEncoder-Index\" as monitor type 10"}},
        {"NM9", {MonMessLvl2, "No entry: show (message type 5)"}},
        {"SLK", {MonMessLvl2, "a monitor line of message type 5"}},
        {"TES", {0, "the encoder is free or busy"}},
        {"TLP", {MonRecReceived, "(message type 10)"}},
        {"VC1", {MonRecReceived, "show (message type 10)"}},
        {"VC2", {0, "set the slot's state to 0 ... Nothing is written or answered"}},
        {"VC3", {MonMessLvl2, "Index negative: OnMonDisplay type 5"}},
        {"VCT", {MonMessLvl2, "not found: monitor line (type 5)"}},
        {"YAL", {MonMessLvl2, "raises OnMonDisplay with message type 5"}},
    };
    // MST takes no CancelRequest: its schema set has none.
    for (const QString &code : FrameDrivers) {
        if (code == QLatin1String("MST"))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE((code + QStringLiteral(": ") + QString::fromUtf8(it == exceptions.end() ? "frame default" : it->second.second)).toStdString());
        begin(code, QStringLiteral(R"(SingleThread="N")"));
        const qint32 monType = it == exceptions.end() ? byDefault : it->second.first;
        QString cancel = QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="7" PathId="1")");
        if (SchemaHasAttr(*driver->XmlOut(), QStringLiteral("CancelRequestSchema_O"), QStringLiteral("KeyCoder")))
            cancel += QStringLiteral(R"( KeyCoder="9")");
        EXPECT_TRUE(send(cancel + QStringLiteral("/>")).isEmpty());
        EXPECT_TRUE(sink.received.isEmpty()) << "a cancel is not answered";
        const QString indexError = QString::fromUtf8(IndexError);
        EXPECT_EQ(monCount(indexError), monType == 0 ? 0 : 1);
        if (monType != 0) {
            EXPECT_TRUE(sink.hasMon(monType, indexError));
        }
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

TEST_F(KeyFlowTest, TheEncoderTimeOutStartsAsEachDriverSays)
{
    // The frame's encoder time-out until the PMS sends its own.
    const qint32 byDefault = 10;
    const std::map<QString, std::pair<qint32, const char *>> exceptions = {
        {"HLS", {30, "30 when the object is created"}},
        {"ILU", {30, "30 when the object is created"}},
        {"NM9", {30, "30 at creation"}},
        {"VC2", {20, "The request time-out is 20 s after Init"}},
        {"VC3", {0, "Until the first such record the time-out is 0"}},
        {"VCT", {0, "The send time-out in whole seconds, 0 at the start"}},
    };
    // Lines whose description knows no encoder time-out.
    const std::map<QString, const char *> without = {
        {"CKS", "the request stays busy; the controller's CancelRequest after the time-out frees it"},
        {"MST", "A pending request that never gets an answer is simply replaced"},
    };
    for (const QString &code : FrameDrivers) {
        if (without.count(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE((code + QStringLiteral(": ") + QString::fromUtf8(it == exceptions.end() ? "frame default" : it->second.second)).toStdString());
        begin(code);
        EXPECT_EQ(frame().pool().timeOutSeconds(), it == exceptions.end() ? byDefault : it->second.first);
    }
}

TEST_F(KeyFlowTest, ADefRef1OutsideTheRangeOfTheDriversNumberFailsAndTheTimeOutStays)
{
    // The frame keeps the time-out in a 16-bit number.
    const std::pair<double, double> byDefault{-32768, 32767};
    const std::map<QString, std::pair<std::pair<double, double>, const char *>> exceptions = {
        {"IHV", {{-2147483648.0, 2147483647.0}, "a numeric DefRef1 becomes the encoder time-out (as a 32-bit integer)"}},
        {"VC1", {{-2147483648.0, 2147483647.0}, "converted to a 32-bit integer"}},
    };
    // A failed Send sets bit 0x40 of the result word, except where the
    // lock's description leaves the word as it is.
    const std::map<QString, const char *> wordLeft = {
        {"VC1", "Send leaves piResult unchanged"},
        {"VC3", "Send handler sets bit 0x40: no"},
    };
    // Lines that take DefRef1 their own way, or not at all.
    const std::map<QString, const char *> own = {
        {"CKS", "LinkPmsConf: not handled"},
        {"MST", "accepted, nothing done"},
        {"VC2", "a value above 65 is set to 65"},
    };
    for (const QString &code : FrameDrivers) {
        if (own.count(code))
            continue;
        const auto it = exceptions.find(code);
        const auto [lowest, highest] = it == exceptions.end() ? byDefault : it->second.first;
        for (const double seconds : {highest, highest + 1, lowest, lowest - 1}) {
            SCOPED_TRACE((code + QStringLiteral(" ") + QString::number(seconds, 'f', 0) + QStringLiteral(": ")
                          + QString::fromUtf8(it == exceptions.end() ? "frame default" : it->second.second))
                             .toStdString());
            begin(code);
            const qint32 before = frame().pool().timeOutSeconds();
            const bool fails = seconds > highest || seconds < lowest;
            qint32 result = 0;
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QString::number(seconds, 'f', 0)), &result);
            ASSERT_EQ(sink.errors.size(), fails ? 1u : 0u);
            const bool setsBit = fails && !wordLeft.count(code);
            EXPECT_EQ(result, setsBit ? 0x40 : 0) << (wordLeft.count(code) ? wordLeft.at(code) : "");
            if (fails) {
                EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
                EXPECT_EQ(frame().pool().timeOutSeconds(), before) << "the time-out stays";
            } else {
                EXPECT_EQ(frame().pool().timeOutSeconds(), qint32(seconds));
            }
        }
        // Not a number: left as it is, no error.
        begin(code);
        const qint32 before = frame().pool().timeOutSeconds();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="soon"/>)"));
        EXPECT_TRUE(sink.errors.empty()) << code.toStdString();
        EXPECT_EQ(frame().pool().timeOutSeconds(), before) << code.toStdString();
    }
}

TEST_F(KeyFlowTest, IhvTakesATimeOutBeyondSixteenBits)
{
    begin(QStringLiteral("IHV"));
    qint32 result = 0;
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="100000"/>)"), &result);
    EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    EXPECT_EQ(result & 0x40, 0);
    EXPECT_EQ(frame().pool().timeOutSeconds(), 100000);
}

TEST_F(KeyFlowTest, TheTimeOutFromDefRef1FreesTheEncoderInWholeSeconds)
{
    // 2.6 s become 3 s: the second request waits until then.
    for (const char *code : {"VC1", "TLP"}) {
        SCOPED_TRACE(code);
        begin(QString::fromLatin1(code));
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="2.6"/>)"));
        EXPECT_EQ(frame().pool().timeOutSeconds(), 3);
        const QString request = keyRequest(QStringLiteral("N"));
        ASSERT_EQ(send(request).size(), 1);
        EXPECT_TRUE(send(request).isEmpty());
        loop.advance(2900);
        EXPECT_TRUE(sink.sent.isEmpty());
        loop.advance(200);
        EXPECT_EQ(sink.sent.size(), 1);
    }
}

// VC3's and VCT's refusal of a key type goes in the driver node's code
// page, as their answers from the lock do; VCT's refusal of a card request
// it cannot build is raised as it stands.
TEST_F(KeyFlowTest, TheUnsupportedKeyTypeAnswerOfVc3AndVctGoesInTheNodesCodePage)
{
    for (const char *code : {"VC3", "VCT", "HT24"}) {
        SCOPED_TRACE(code);
        begin(QString::fromLatin1(code));
        WriteConf(QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE"), QStringLiteral("ParseCharSet"), false,
                  QStringLiteral("850"));
        // "€" has no place in code page 850, "ü" has one.
        send(keyRequest(QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("1ü€")));
        ASSERT_EQ(sink.received.size(), 1);
        // Read in the code page and raised from it, the room comes back as
        // the code page holds it; HT24 reads and raises it as it stands.
        const QString room = QLatin1String(code) == QLatin1String("HT24") ? QStringLiteral(R"(RoomNum="1&#xFC;&#x20AC;")")
                                                                          : QStringLiteral(R"(RoomNum="1&#xFC;?")");
        EXPECT_TRUE(sink.received[0].contains(room)) << sink.received[0].toStdString();
    }
    begin(QStringLiteral("VCT"), QStringLiteral(R"(VCT_CardType="2")"));
    WriteConf(QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE"), QStringLiteral("ParseCharSet"), false,
              QStringLiteral("850"));
    send(keyRequest(QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("1ü")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(
        QStringLiteral("Invalid RequestType or track1 missing or invalid - Request will be aborted")));
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral(R"(RoomNum="1&#xFC;")")))
        << "raised as it stands: " << sink.received[0].toStdString();
}

} // namespace
