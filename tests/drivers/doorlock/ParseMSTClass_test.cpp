// The MST door-lock driver on the rig: the "01" key record and its option
// layouts, the "02" delete, key answers matched by encoder, one request on
// the line at a time, the date and time for the encoder, room states and
// minibar charges.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class MstTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("MST"), RegisterDoorLockDrivers); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(
                   R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="12345" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
};

QString Key(const QString &command, const QString &suite, const QString &access, const QString &count,
            const QString &encoder, const QString &expiry, const QString &guest, const QString &time,
            const QString &roomFlag, const QString &room)
{
    return QStringLiteral("012345") + command + u'0' + suite + access.leftJustified(27, u'0') + count + encoder + expiry
           + guest + time + QString(19, u'0') + roomFlag + room + QChar(13);
}

struct KeyCase
{
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(MstTest, AKeyRequestBecomesThe01Record)
{
    const QString today = QStringLiteral("050126");
    const KeyCase cases[] = {
        {"", R"(KeyType="N" KeyCoder="2" GuestNum="4711")",
         Key("510", "000000", "", "1", "2", today, "00004711", "120", "1", "0012345")},
        {"", R"(KeyType="N" GuestShareflag="Y" KeyOptions="101" GuestDeparture="250131" DepartureTime="1130")",
         Key("511", "000000", "101", "1", "1", "310125", "00000000", "113", "1", "0012345")},
        {"", R"(KeyType="O" GuestNum="4711")",
         Key("561", "000000", "", "1", "1", today, "00000000", "120", "0", "0000000")},
        {"", R"(KeyType="D" KeyOptions="1x1")",
         Key("511", "000000", "101", "1", "1", today, "00000000", "120", "1", "0012345")},
        {R"(MST_KeyOptions_StartPosition="16")", R"(KeyType="D" KeyOptions="101")",
         Key("511", "000001", "01", "1", "1", today, "00000000", "120", "1", "0012345")},
        {R"(MST_KeyOptions_StartPosition="11")", R"(KeyType="D" KeyOptions="101")",
         Key("511", "101000", "", "1", "1", today, "00000000", "120", "1", "0012345")},
        {R"(MST_UseGuestNum="N")", R"(KeyType="N")",
         Key("510", "000000", "", "1", "1", today, "00000000", "120", "0", "0000000")},
        {R"(MST_KeyAnswer="N")", R"(KeyType="D" KeyCount="3")",
         Key("511", "000000", "", "3", "1", today, "00000000", "120", "1", "0012345")},
        {R"(MST_KeyAnswer="N")", R"(KeyType="D" KeyCount="x")",
         Key("511", "000000", "", "1", "1", today, "00000000", "120", "1", "0012345")},
    };
    for (const KeyCase &c : cases) {
        start(QStringLiteral("MST"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0].size(), 90);
        EXPECT_EQ(sent[0], c.record) << c.options << c.attrs;
    }
}

TEST_F(MstTest, AnUnsupportedKeyTypeIsAnsweredURUnlessThereAreNoAnswers)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="n")"))).isEmpty());
    EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Unsupported Key Type, command cancelled")));
    start(QStringLiteral("MST"), RegisterDoorLockDrivers, QStringLiteral(R"(MST_KeyAnswer="N")"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="n")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

struct AnswerCase
{
    const char *code;
    const char *status;
    const char *text;
};

TEST_F(MstTest, TheAnswerOfTheEncoderAnswersItsRequest)
{
    const QString track(37, u'9');
    const AnswerCase cases[] = {
        {"0", "OK", ""},
        {"1", "RY", "Error during key creation: Encoder Timeout"},
        {"2", "UR", "Error during key creation: Invalid Room"},
        {"3", "UR", "Error during key creation: Error in Key Request"},
        {"4", "RY", "Error during key creation: Credit Card Limit"},
        {"7", "RY", "Error during key creation: Invalid data"},
        {"", "RY", "Error during key creation: Invalid data"},
    };
    for (const AnswerCase &c : cases) {
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
        const QString record = *c.code ? QStringLiteral("2201012") + QLatin1String(c.code) + QString(8, u' ') + track
                                       : QStringLiteral("2201012");
        const QStringList answers = receive(record);
        ASSERT_EQ(answers.size(), 1) << c.code;
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        const QString track2 = *c.code ? QStringLiteral(R"( Track2="%1")").arg(track) : QString();
        EXPECT_EQ(
            answers[0],
            QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="2" PathId="1" RoomNum="12345"%3 WSNum="3"/>)")
                .arg(QLatin1String(c.status), text, track2))
            << c.code;
    }
    EXPECT_TRUE(receive(QStringLiteral("22010120")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received key answer with unexpected encoder number")));
    // The track of an answer is masked on the monitor.
    const QString line = QStringLiteral("2201012") + u'0' + QString(8, u' ') + QStringLiteral("4711222233334444=2512");
    EXPECT_FALSE(driver->GetMonMask(Variant(line)).contains(QStringLiteral("4711222233334444")));
}

TEST_F(MstTest, OneRequestIsOnTheLineAndTheNextWaitsItsTurn)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="3")"))).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("22010130")).isEmpty()) << "encoder 3 is not on the line yet";
    EXPECT_EQ(receive(QStringLiteral("22010120")).size(), 1);
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(44, 1), QStringLiteral("3"));
    EXPECT_EQ(receive(QStringLiteral("22010130")).size(), 1);
}

// The encoder has no time-out: its answer completes the last request sent
// for as long as no newer request took the line, and only once.
TEST_F(MstTest, ALateAnswerIsAnsweredWhileNoNewerRequestTookTheLine)
{
    const struct
    {
        const char *what;
        int afterMs;
        const char *answer;
        bool answered;
    } cases[] = {
        {"an answer a minute later", 60000, "22010120", true},
        {"an answer an hour later", 3600000, "22010120", true},
        {"an answer of another encoder", 60000, "22010130", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(QStringLiteral("MST"), RegisterDoorLockDrivers);
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
        loop.advance(c.afterMs);
        const QStringList got = receive(QLatin1String(c.answer));
        if (c.answered) {
            EXPECT_EQ(got, QStringList{QStringLiteral(
                               R"(<KeyAnswer AnswerStat="OK" KeyCoder="2" PathId="1" RoomNum="12345" WSNum="3"/>)")});
        } else {
            EXPECT_TRUE(got.isEmpty());
        }
        // A second answer for the same request no longer matches.
        EXPECT_TRUE(receive(QLatin1String(c.answer)).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received key answer with unexpected encoder number")));
    }
}

// A request that waits behind an unanswered one takes the line ten
// seconds after it came; the older answer then no longer matches.
TEST_F(MstTest, AWaitingRequestTakesTheLineTenSecondsAfterItCame)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
    loop.advance(60000);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="3" RoomNum="7")"))).isEmpty());
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="4" RoomNum="8")"))).isEmpty());
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(44, 1), QStringLiteral("3"));
    EXPECT_TRUE(receive(QStringLiteral("22010120")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received key answer with unexpected encoder number")));
    // The next one waits ten seconds from the moment its forerunner took
    // the line, unless that is answered first.
    sink.clear();
    loop.advance(9700);
    EXPECT_TRUE(sink.sent.isEmpty());
    const QStringList answered = receive(QStringLiteral("22010130"));
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered[0].contains(QStringLiteral(R"(RoomNum="7")")));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(44, 1), QStringLiteral("4"));
}

TEST_F(MstTest, AKeyDeleteIsAnsweredAtOnceAndSent)
{
    const QString del
        = QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="12345" WSNum="3" PathId="1" %1/>)");
    const struct
    {
        const char *attrs;
        const char *record;
    } cases[] = {{"", "02234551xxxxxxxx1\r"},
                 {R"(RequestType="8")", "02234551xxxxxxxx0\r"},
                 {R"(RequestType="12")", "02234551xxxxxxxx0\r"},
                 {R"(RequestType="4")", "02234551xxxxxxxx1\r"},
                 {R"(GuestShareflag="Y")", ""}};
    for (const auto &c : cases) {
        const QStringList sent = send(del.arg(QLatin1String(c.attrs)));
        EXPECT_EQ(sent, *c.record ? QStringList{QLatin1String(c.record)} : QStringList()) << c.attrs;
        EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="OK")"))) << c.attrs;
    }
}

TEST_F(MstTest, RecordsOfTheLockSystem)
{
    receive(QStringLiteral("21"));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("04050126120000\r")});
    EXPECT_EQ(receive(QStringLiteral("2301046105012612000000")),
              QStringList{QStringLiteral(R"(<RoomEquipment RoomNum="104" RoomStatus="1"/>)")});
    for (const char *code : {"60", "6A", "70"})
        EXPECT_TRUE(receive(QStringLiteral("230104") + QLatin1String(code)).isEmpty()) << code;
    EXPECT_EQ(receive(QStringLiteral("240001050126193000       0104")),
              QStringList{QStringLiteral(R"(<PostSimple Date="260105" MinibarArtNum="1" MinibarArticle="0001" )"
                                         R"(PostType="M" RoomNum="0104" Time="193000"/>)")});
    EXPECT_EQ(receive(QStringLiteral("260104050126193000     07")),
              QStringList{QStringLiteral(R"(<PostSimple Date="260105" MinibarArtNum="1" MinibarArticle="07" )"
                                         R"(PostType="M" RoomNum="0104" Time="193000"/>)")});
    EXPECT_TRUE(receive(QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(MstTest, TheModeWithoutKeyAnswersAnnouncesNone)
{
    start(QStringLiteral("MST"), RegisterDoorLockDrivers, QStringLiteral(R"(MST_KeyAnswer="N")"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    for (const QString &doc : sink.received)
        EXPECT_FALSE(doc.contains(QStringLiteral("KeyAnswerSchema_I")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="MST")")));
    // Requests all go; answers are ignored.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="2")"))).size(), 1);
    EXPECT_TRUE(receive(QStringLiteral("22010120")).isEmpty());
}

} // namespace
