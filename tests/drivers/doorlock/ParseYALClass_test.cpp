// The YAL door-lock driver on the rig: the 29-character key record, the
// one-letter answers, the operator's pause after an answer, user names by
// translation, and requests waiting for a busy encoder.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class YalTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("YAL"), RegisterDoorLockDrivers); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="0101" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
};

struct KeyCase
{
    const char *options;
    const char *attrs;
    const char *record;
};

TEST_F(YalTest, AKeyRequestBecomesThe29CharacterRecord)
{
    const KeyCase cases[] = {
        {"", R"(KeyCoder="2" KeyType="N" UserID="nobody" GuestDeparture="260108" GuestNum="1234")",
         "222ZUNDA101  G0100300"
         "00001234"},
        {"", R"(KeyCoder="2" KeyType="O" GuestDeparture="260108" GuestNum="1234")",
         "222ZUNDA101  O0100100"
         "00001234"},
        {"", R"(KeyCoder="2" KeyType="D")",
         "223ZUNDA101  G0199900"
         "00000000"},
        {"", R"(KeyType="N" GuestDeparture="260101")",
         "112ZUNDA101  G0100000"
         "00000000"},
        {R"(YAL_DefaultValidity="Y")", R"(KeyCoder="2" KeyType="O" GuestDeparture="260108")",
         "222ZUNDA101  O0199900"
         "00000000"},
        {R"(YAL_UserName="CLERK")", R"(KeyCoder="12" KeyType="N" GuestNum="123456789")",
         "112CLERK101  G0199900"
         "23456789"},
    };
    for (const KeyCase &c : cases) {
        start(QStringLiteral("YAL"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        EXPECT_EQ(send(request(QString::fromUtf8(c.attrs))), QStringList{QLatin1String(c.record)}) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
    start(QStringLiteral("YAL"), RegisterDoorLockDrivers, QString(),
          QStringLiteral(R"(<UserNames YAL_UserID_ab12C="MIKE"/>)"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" UserID="ab.12-C")"))).value(0).mid(3, 5),
              QStringLiteral("MIKE "));
}

TEST_F(YalTest, AnUnsupportedKeyTypeOrADeleteIsAnsweredAtOnce)
{
    for (const char *type : {"X", ""}) {
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="%1")").arg(QLatin1String(type)))).isEmpty());
        EXPECT_EQ(ActionText(sink.received.value(0)),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="UR" KeyCoder="2" PathId="1" RoomNum="0101" WSNum="3"/>)"));
    }
    EXPECT_TRUE(
        send(QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" WSNum="3"/>)")).isEmpty());
    EXPECT_EQ(ActionText(sink.received.value(0)),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" RoomNum="101" WSNum="3"/>)"));
}

struct AnswerCase
{
    const char *status;
    const char *answer;
    const char *text;
};

TEST_F(YalTest, EachStatusLetterAnswersTheRequestOfItsEncoder)
{
    start(QStringLiteral("YAL"), RegisterDoorLockDrivers, QStringLiteral(R"(YAL_WaitForOperatorTimeout="0")"));
    const AnswerCase cases[] = {
        {"A", "OK", ""},
        {"B", "OK", ""},
        {"C", "RY", "Error: invalid command"},
        {"E", "RY", "Error: invalid user type"},
        {"K", "RY", "Error: invalid key type"},
        {"M", "RY", "Error: too many keys"},
        {"P", "RY", "Error: invalid checksum"},
        {"Q", "RY", "Error: cannot access room"},
        {"S", "RY", "Error: invalid room"},
        {"T", "RY", "Error: invalid checkout date"},
        {"V", "RY", "Error: encoder timeout"},
        {"W", "RY", "Error: command on encoder aborted"},
        {"X", "RY", "Status: keymaker idle"},
        {"Y", "RY", "Status: keymaker busy"},
        {"Z", "RY", "Status: keymaker offline"},
    };
    for (const AnswerCase &c : cases) {
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" GuestNum="4711")"))).size(), 1);
        const QString track = *c.text ? QString() : QStringLiteral(R"( Track2="990000000004711")");
        EXPECT_EQ(receive(QStringLiteral("42") + QLatin1String(c.status) + QStringLiteral("00")),
                  QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="%1" GuestNum="4711" KeyCoder="2" PathId="1" )"
                                             R"(RoomNum="0101"%2 WSNum="3"/>)")
                                  .arg(QLatin1String(c.answer), track)})
            << c.status;
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.status;
        }
    }
    for (const char *record : {"42d00", "42a00", "42"})
        EXPECT_TRUE(receive(QLatin1String(record)).isEmpty() && sink.mon.empty()) << record;
    EXPECT_TRUE(receive(QStringLiteral("43A00")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Warning: Received command for unexpected encoder")));
    // A check-out key answers without a track.
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="O" GuestNum="4711")")));
    EXPECT_FALSE(receive(QStringLiteral("42A00")).value(0).contains(QStringLiteral("Track2")));
}

TEST_F(YalTest, TheEncoderPausesForTheOperatorAndABusyOneQueues)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1) << "another encoder at once";
    EXPECT_EQ(receive(QStringLiteral("42A00")).size(), 1);
    // The operator takes the card out: the pause of 3 s ends at the tick
    // 4 s after the link start.
    loop.advance(3900);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the operator takes the card out";
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].left(3), QStringLiteral("223"));
    // No answer: the request time-out frees the encoder, checked each
    // second with the time-out of that moment; the PMS sets 30 s while the
    // request is on encoder 2, whose 10 s would have passed at 14 s.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    loop.advance(11100);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the request on the encoder has 30 s now";
    loop.advance(20000);
    ASSERT_EQ(sink.sent.size(), 1);
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    loop.advance(10100);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the PMS set 30 s";
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="2"/>)"));
    loop.advance(5);
    EXPECT_EQ(sink.sent.size(), 1) << "the cancel freed encoder 2";
}

// The operator's pause is checked at the once-a-second tick with the
// operator time-out as its limit: the encoder is held at every tick before
// the limit and freed at the first tick past it.
TEST_F(YalTest, TheOperatorsPauseEndsAtTheFirstTickPastItsLimit)
{
    const struct
    {
        const char *options;
        int answerMs;  // after the link start, when the ticks began
        int freedAtMs; // the first tick at or past the answer plus the pause
    } cases[] = {
        {"", 1500, 5000},
        {"", 2005, 6000},
        {"", 3000, 6000},
        {R"(YAL_WaitForOperatorTimeout="10")", 1500, 12000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " answered at " << c.answerMs);
        start(QStringLiteral("YAL"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        startLink();
        const qint64 begun = loop.monotonicMs();
        const auto advanceTo = [&](qint64 ms) { loop.advance(int(begun + ms - loop.monotonicMs())); };
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
        advanceTo(c.answerMs - EncoderTurnMs);
        EXPECT_EQ(receive(QStringLiteral("42A00")).size(), 1);
        advanceTo(c.freedAtMs - 10);
        EXPECT_TRUE(sink.sent.isEmpty()) << "still held";
        advanceTo(c.freedAtMs + 10);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_EQ(sink.sent[0].left(3), QStringLiteral("223"));
    }
}

// An answer of the encoder during the operator's pause is answered from the
// request it last held, and the pause starts again from that answer: the
// waiting request goes at the first tick past the second answer plus the
// pause, not past the first.
TEST_F(YalTest, AnAnswerDuringTheOperatorsPauseStartsThePauseAgain)
{
    startLink();
    const qint64 begun = loop.monotonicMs();
    const auto advanceTo = [&](qint64 ms) { loop.advance(int(begun + ms - loop.monotonicMs())); };
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" GuestNum="4711")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
    advanceTo(1500 - EncoderTurnMs);
    EXPECT_EQ(receive(QStringLiteral("42A00")).size(), 1);
    // Within the pause (3 s, over at the tick of 5 s) the encoder answers
    // once more, at 3.5 s: the pause now lasts to 6.5 s, ended at the tick
    // of 7 s.
    advanceTo(3500 - EncoderTurnMs);
    EXPECT_EQ(receive(QStringLiteral("42A00")),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" GuestNum="4711" KeyCoder="2" PathId="1" )"
                                         R"(RoomNum="0101" Track2="990000000004711" WSNum="3"/>)")});
    advanceTo(6990);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the pause runs from the second answer";
    advanceTo(7010);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].left(3), QStringLiteral("223"));
}

// Encoders are one character in the records: a request without KeyCoder,
// or with "12", is written for encoder 1, and the encoder's answer for 1
// answers it (the key was made), with the request's own KeyCoder.
TEST_F(YalTest, ARequestWrittenForEncoderOneIsAnsweredByEncoderOne)
{
    for (const char *coder : {"", R"(KeyCoder="12")"}) {
        SCOPED_TRACE(coder);
        start(QStringLiteral("YAL"), RegisterDoorLockDrivers);
        startLink();
        const QStringList written
            = send(request(QStringLiteral(R"(%1 KeyType="N" GuestNum="4711")").arg(QLatin1String(coder))));
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written[0].left(3), QStringLiteral("112"));
        const QString keyCoder = *coder ? QStringLiteral(R"( KeyCoder="12")") : QString();
        EXPECT_EQ(receive(QStringLiteral("41A00")),
                  QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" GuestNum="4711"%1 PathId="1" )"
                                             R"(RoomNum="0101" Track2="990000000004711" WSNum="3"/>)")
                                  .arg(keyCoder)});
        EXPECT_FALSE(sink.hasMon(MonErrMsg, QStringLiteral("Warning: Received command for unexpected encoder")));
    }
}

// The tick runs from the first reported LinkStart: before it, nothing ends
// the operator's pause, and the first tick after it does.
TEST_F(YalTest, BeforeTheFirstLinkStartNothingEndsTheOperatorsPause)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("42A00")).size(), 1);
    loop.advance(600000);
    EXPECT_TRUE(sink.sent.isEmpty()) << "no tick yet";
    startLink();
    loop.advance(990);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(20);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].left(3), QStringLiteral("223"));
}

// A CancelRequest for the encoder frees it in any state, the operator's
// pause after an answer included.
TEST_F(YalTest, ACancelEndsTheOperatorsPause)
{
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    EXPECT_EQ(receive(QStringLiteral("42A00")).size(), 1);
    loop.advance(500);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="2"/>)"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1) << "the waiting request goes at once";
    EXPECT_EQ(sink.sent[0].left(3), QStringLiteral("223"));
}

} // namespace
