// The key-request flow that the encoder drivers share, driver by driver with
// the values each one's table gives: a key type it does not serve is refused
// at once with its answer and monitor line, a cancel for an encoder it does
// not know shows the index error with its own monitor type, and a DefRef1
// time-out outside the range of its number fails the LinkPmsConf.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/KeyEncoderPool.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class KeyFlowTest : public DriverRig
{
protected:
    void begin(const char *fktLogo) { start(QString::fromLatin1(fktLogo), RegisterDoorLockDrivers); }
};

struct Refusal
{
    const char *driver;
    const char *keyType;
    qint32 monType;
    const char *shown;
    const char *clearText; // nullptr: the answer carries none
    const char *attrs = R"(KeyCoder="1")"; // what the driver's schema asks for besides
};

TEST_F(KeyFlowTest, AKeyTypeTheDriverDoesNotServeIsRefusedAtOnce)
{
    const char *const unsupported = "Unsupported Key Type, command cancelled";
    const Refusal cases[] = {
        {"ILU", "O", MonRecReceived, unsupported, nullptr},
        {"VC1", "O", MonErrMsg, "Key error: unsupported Key Type, command cancelled",
         "Key error: unsupported Key Type, command cancelled"},
        {"MIW", "D", MonMessLvl2, unsupported, nullptr},
        {"FNT", "O", MonMessLvl2, unsupported, nullptr},
        {"NM9", "X", MonMessLvl2, unsupported, nullptr},
        {"HLS", "O", MonErrMsg, unsupported, nullptr},
        {"MIA", "X", MonRecReceived, unsupported, unsupported, R"(KeyCoder="1" KeyCount="1")"},
        {"TES", "X", MonRecReceived, unsupported, nullptr, ""},
        {"HT24", "X", MonRecReceived, unsupported, unsupported},
        {"IHV", "O", MonRecReceived, unsupported, unsupported},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.driver);
        begin(c.driver);
        const QStringList sent = send(OutDoc(QStringLiteral(R"(<KeyRequest WSNum="7" PathId="1" RoomNum="12" KeyType="%1" %2/>)")
                                                 .arg(QLatin1String(c.keyType), QLatin1String(c.attrs))));
        EXPECT_TRUE(sent.isEmpty()) << "nothing goes to the encoder";
        EXPECT_TRUE(sink.hasMon(c.monType, QString::fromUtf8(c.shown)));
        ASSERT_EQ(sink.received.size(), 1);
        const QString answer = sink.received[0];
        EXPECT_TRUE(answer.startsWith(QStringLiteral("<KeyAnswer"))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral(R"(AnswerStat="UR")"))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral(R"(RoomNum="12")"))) << answer.toStdString();
        if (c.clearText)
            EXPECT_TRUE(answer.contains(QStringLiteral(R"(ClearText="%1")").arg(QString::fromUtf8(c.clearText))))
                << answer.toStdString();
        else
            EXPECT_FALSE(answer.contains(QStringLiteral("ClearText="))) << answer.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

TEST_F(KeyFlowTest, ARequestBeyondTheQueueOfABusyEncoderIsRefusedWithTheDriversAnswer)
{
    const struct
    {
        const char *driver;
        const char *shown; // the monitor line
        qint32 monType;
        const char *status;
        const char *clearText; // nullptr: the answer carries none
        const char *attrs = R"(KeyCoder="1" KeyType="D")";
    } cases[] = {
        {"ILU", "Key encoder 0 busy, too many requests waiting", MonMessLvl2, "UR",
         "Key encoder 0 busy, too many requests waiting"},
        {"VC1", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "BY",
         "Key encoder 1 busy, too many requests waiting"},
        {"MIW", "Key encoder 01 busy, too many requests waiting", MonMessLvl2, "BY", "Error: encoder busy",
         R"(KeyCoder="1" KeyType="N")"},
        {"NM9", "Key encoder 01 busy, too many requests waiting", MonMessLvl2, "UR",
         "Key encoder 01 busy, too many requests waiting"},
        {"HLS", "Key encoder 1 busy, too many requests waiting", MonErrMsg, "UR", nullptr},
        {"MIA", "Key encoder 01 busy, too many requests waiting", MonRecReceived, "UR",
         "Key encoder 01 busy, too many requests waiting", R"(KeyCoder="1" KeyType="D" KeyCount="1")"},
        {"TES", "Key encoder busy, too many requests waiting", MonMessLvl2, "BY", nullptr, R"(KeyType="D")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        begin(c.driver);
        const QString request = OutDoc(
            QStringLiteral(R"(<KeyRequest WSNum="7" PathId="1" RoomNum="12" %1/>)").arg(QLatin1String(c.attrs)));
        // One on the encoder, a full queue behind it.
        for (qsizetype i = 0; i <= KeyEncoderPool::DefaultMaxWaiting; ++i)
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

TEST_F(KeyFlowTest, ACancelForAnEncoderTheDriverDoesNotKnowShowsTheIndexError)
{
    const QString indexError = QStringLiteral("Error determining KeyEncoder-Index");
    const struct
    {
        const char *driver;
        qint32 monType; // 0: nothing shown
        const char *attrs = R"( KeyCoder="9")";
    } cases[] = {
        {"ILU", MonRecReceived}, {"VC1", MonRecReceived}, {"MIW", MonRecReceived}, {"FNT", MonRecReceived},
        {"NM9", MonMessLvl2},    {"HLS", MonErrMsg},      {"MIA", MonErrMsg},      {"HT24", MonRecReceived},
        {"IHV", MonRecReceived}, {"TES", 0, ""},              {"YAL", MonMessLvl2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        begin(c.driver);
        EXPECT_TRUE(send(OutDoc(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1"%1/>)").arg(QLatin1String(c.attrs))))
                        .isEmpty());
        EXPECT_TRUE(sink.received.isEmpty()) << "a cancel is not answered";
        qsizetype shown = 0;
        for (const MonLine &line : sink.mon) {
            if (line.value.toString() == indexError) {
                ++shown;
                EXPECT_EQ(line.type, c.monType);
            }
        }
        EXPECT_EQ(shown, c.monType == 0 ? 0 : 1);
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

TEST_F(KeyFlowTest, ATimeOutOutsideTheRangeOfTheDriversNumberFailsAndTheTimeOutStays)
{
    const struct
    {
        const char *driver;
        const char *seconds;
        bool fails;
    } cases[] = {
        // A 16-bit number of seconds.
        {"ILU", "32767", false},
        {"ILU", "32768", true},
        {"MIW", "40000", true},
        {"FNT", "86400", true},
        {"NM9", "-32769", true},
        {"HLS", "25.4", false},
        {"MIA", "40000", true},
        {"TES", "40000", true},
        // VC1 keeps its time-out in 32 bits.
        {"VC1", "86401", false},
        {"VC1", "2147483647", false},
        {"VC1", "2147483648", true},
        // Not a number: left as it is, no error.
        {"ILU", "soon", false},
        {"VC1", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.seconds);
        begin(c.driver);
        qint32 result = 0;
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.seconds)), &result);
        EXPECT_EQ((result & 0x40) != 0, c.fails);
        ASSERT_EQ(sink.errors.size(), c.fails ? 1u : 0u);
        if (c.fails)
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    }
}

TEST_F(KeyFlowTest, TheTimeOutFromDefRef1FreesTheEncoderInWholeSeconds)
{
    // 2.6 s become 3 s: the second request waits until then.
    begin("VC1");
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="2.6"/>)"));
    const QString request = OutDoc(R"(<KeyRequest WSNum="7" PathId="1" RoomNum="12" KeyCoder="1" KeyType="N"/>)");
    ASSERT_EQ(send(request).size(), 1);
    EXPECT_TRUE(send(request).isEmpty());
    loop.advance(2900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    EXPECT_EQ(sink.sent.size(), 1);
}

} // namespace
