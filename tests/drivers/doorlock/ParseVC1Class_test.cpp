// The VC1 door-lock driver on the rig: key requests to the 1090 and 1080
// commands, the encoder's result codes to key answers, and two encoders on
// one line with one busy.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joining the records lets one comparison check their number, order and text: two records give "a
// | b", none gives an empty string.
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class Vc1Test : public DoorLockRig
{
protected:
    void SetUp() override { begin(QStringLiteral("VC1")); }
    // Tests may call this again to restart the rig with another variant or other options, as the
    // command table does for each row.
    void begin(const QString &type, const QString &options = QString())
    {
        // The raw literal opens with a space so that the attribute stays apart from the options in
        // front of it.
        start(type, RegisterDoorLockDrivers, options + QStringLiteral(R"( SingleThread="N")"));
    }
    // The room, workstation and path are fixed here and come back in the expected KeyAnswer; attrs
    // adds what a case varies.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" RoomNum="12" )")
               + attrs + QStringLiteral("/>");
    }
};

struct CommandCase
{
    const char *type;
    const char *options;
    const char *attrs;
    const char *command;
};

// In the VC1 rows the number after D follows the departure: 12 January is 7 days ahead and gives
// 07, 9 days give 10, 15 days give 30, and a past or absent date gives 01. The last number counts
// the letters of the name, which is cut at 20. Without a KeyCoder the command goes to encoder 1.
TEST_F(Vc1Test, AKeyRequestBecomesTheCommandOfTheVariant)
{
    // The rig's clock stands on 2026-01-05.
    const CommandCase cases[] = {
        {"VC1", "", R"(KeyCoder="2" KeyType="N" GuestName="Ann")", "12N101  00012D010A03Ann"},
        {"VC1", "", R"(KeyCoder="2" KeyType="D" GuestDeparture="260114")", "12C101  00012D100A00"},
        {"VC1", "", R"(KeyCoder="2" KeyType="N" GuestDeparture="260120")", "12N101  00012D300A00"},
        {"VC1", "", R"(KeyCoder="2" KeyType="N" GuestDeparture="260112")", "12N101  00012D070A00"},
        {"VC1", "", R"(KeyType="N" GuestDeparture="260101")", "11N101  00012D010A00"},
        {"VC1", "", R"(KeyCoder="2" KeyType="N" GuestName="ABCDEFGHIJKLMNOPQRSTUVWXY")",
         "12N101  00012D010A20ABCDEFGHIJKLMNOPQRST"},
        {"VC1", R"(VC1_AccessExtended="*" VC1_AccessGroup="5")", R"(KeyCoder="2" KeyType="N" KeyOptions="BX")",
         "12N101  00012D015B00"},
        {"VC1", R"(VC1_AccessExtended="*" VC1_KeyOptions_Default="C")", R"(KeyCoder="2" KeyType="N")",
         "12N101  00012D010C00"},
        {"VC8", R"(VC8_AccessFlags="AB")", R"(KeyCoder="2" KeyType="D")", "12P01AB00012"},
        {"VC8", R"(VC8_AccessFlags="a1")", R"(KeyCoder="2" KeyType="N")", "12B01  00012"},
    };
    for (const CommandCase &c : cases) {
        // No row is answered, so each one starts afresh; otherwise encoder 2 could still be held
        // by the row before.
        begin(QLatin1String(c.type), QString::fromUtf8(c.options));
        EXPECT_EQ(Lines(send(request(QString::fromUtf8(c.attrs)))), c.command)
            << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // The VC8 driver of the last row still runs here. Nothing is written to the line; the driver
    // answers the request itself.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(
        ActionText(sink.received[0]),
        QStringLiteral(
            R"(<KeyAnswer AnswerStat="UR" ClearText="Key error: unsupported Key Type, command cancelled" KeyCoder="3" PathId="1" RoomNum="12" WSNum="7"/>)"));
}

TEST_F(Vc1Test, TheEncodersResultCodes)
{
    // An empty text means that the answer carries no ClearText at all. Z has no text of its own,
    // so its letter is shown.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"U", "OK", ""},
        {"W", "OK", ""},
        {"A", "RY", "Error: invalid command"},
        {"B", "RY", "Error: invalid room"},
        {"C", "RY", "Error: encoder busy"},
        {"G", "RY", "Error: cannot access room"},
        {"H", "RY", "Error: invalid user group"},
        {"Z", "RY", "Error - Code: Z"},
    };
    for (const auto &[code, status, text] : cases) {
        // The rig is not restarted between codes, so this also shows that each result, good or
        // bad, frees encoder 1 for the next request.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
        // The attribute brings its own leading space, so leaving it out leaves no gap in the
        // expected answer.
        const QString clear = *text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(text)) : QString();
        EXPECT_EQ(Lines(receive(QStringLiteral("11") + QLatin1String(code) + QStringLiteral("0000000000000000"))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="1" PathId="1" RoomNum="12" WSNum="7"/>)")
                      .arg(QLatin1String(status), clear)
                      .toStdString())
            << code;
    }
    // The second digit names the encoder; 5 is not known to the driver, so the result is reported
    // and not passed on.
    EXPECT_TRUE(receive(QStringLiteral("15U")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Warning: Received command from unknown encoder")));
}

TEST_F(Vc1Test, TwoEncodersInParallelWithOneBusy)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    // The second request for encoder 1 is held back, not refused; it is written further down, once
    // the first is answered.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1) << "encoder 2 is free";
    // Encoder 2 answers first although it was asked last: each result is matched by its encoder,
    // not by the order of requests.
    EXPECT_EQ(receive(QStringLiteral("12U")).size(), 1);
    EXPECT_EQ(receive(QStringLiteral("11U")).size(), 1);
    loop.advance(5);
    EXPECT_EQ(Lines(sink.sent), "11C101  00012D010A00");
    // A cancel frees the encoder; the time-out (25 s once the PMS says so)
    // as well.
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="1"/>)"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="25"/>)"));
    // The duplicate key written above was never answered, so this goes out at once only because
    // the cancel freed encoder 1.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).isEmpty());
    loop.advance(24000);
    EXPECT_TRUE(sink.sent.isEmpty());
    // That makes 26.1 s in all: the 25 s time-out, up to one second until the next check, and a
    // small margin.
    loop.advance(2100); // checked each second
    EXPECT_EQ(sink.sent.size(), 1);
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));
}

} // namespace
