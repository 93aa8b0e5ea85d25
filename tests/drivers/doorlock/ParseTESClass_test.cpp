// The TES door-lock driver on the rig: key requests and deletions to the
// encoder's commands, its answer codes to key answers, and the one encoder
// that takes one command at a time.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joins the records with " | " so that their number and text are checked in one comparison: a
// second record shows up behind a separator, and an empty list becomes an empty string.
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class TesTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("TES"), RegisterDoorLockDrivers); }
    // The fixed WSNum, PathId and RoomNum come back in the KeyAnswer, which lets the tests compare
    // whole answers. attrs must not repeat them, as XML forbids a duplicate attribute.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" RoomNum="101" )")
               + attrs + QStringLiteral("/>");
    }
    static QString keyDelete(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" WSNum="7" PathId="1" RoomNum="101" )")
               + attrs + QStringLiteral("/>");
    }
};

struct RecordCase
{
    const char *options;
    QString xml;
    const char *record;
};

// Traced for the first case: KeyType N gives GGHEN, the room is filled to six characters,
// KeyOptions "1 2" becomes 1020, the hour is 11 and 261219 turns into 191226. D gives GGHEC, and
// of 1130 only the hour is used. O gives GGHEA and drops options, hour and date. Without a
// departure the hour 12 and the rig's date, 050126, are sent.
TEST_F(TesTest, EachCommandBecomesItsRecord)
{
    // The rig's clock stands on 2026-01-05.
    const RecordCase cases[] = {
        {"", request(R"(KeyType="N" KeyOptions="1 2" DepartureTime="11" GuestDeparture="261219")"),
         "GGHEN101   102011191226.."},
        {"", request(R"(KeyType="D" KeyOptions="1 2" DepartureTime="1130" GuestDeparture="261219")"),
         "GGHEC101   102011191226.."},
        {"", request(R"(KeyType="O" KeyOptions="1 2" DepartureTime="11")"), "GGHEA101   .."},
        {"", request(R"(KeyType="N")"), "GGHEN101   12050126.."},
        {R"(TES_KeyOptions_Default="11")", request(R"(KeyType="N")"), "GGHEN101   110012050126.."},
        {R"(CO_Time_Default="9")", request(R"(KeyType="N" GuestDeparture="260107")"), "GGHEN101   90070126.."},
        {"", keyDelete(""), "MK101   .."},
        {"", keyDelete(R"(GuestShareflag="O")"), "MK101   .."},
    };
    for (const RecordCase &c : cases) {
        // A fresh start sets the case's options and also leaves the encoder free. The commands in
        // this loop get no answer, so without it the next one would wait.
        start(QStringLiteral("TES"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        EXPECT_EQ(Lines(send(c.xml)), c.record) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_TRUE(sink.received.isEmpty()) << c.record;
    }
}

// The driver settles both commands itself: key type X is refused with UR, and a delete with
// GuestShareflag Y is reported OK although no MK record goes out.
TEST_F(TesTest, RequestsAnsweredWithoutTheEncoder)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="UR" PathId="1" RoomNum="101" WSNum="7"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
    EXPECT_TRUE(send(keyDelete(QStringLiteral(R"(GuestShareflag="Y")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" PathId="1" RoomNum="101" WSNum="7"/>)"));
    // The encoder stayed free.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
}

struct AnswerCase
{
    const char *record;
    const char *status;
    const char *text;
};

TEST_F(TesTest, TheEncodersAnswerCodes)
{
    const AnswerCase cases[] = {
        {"GG", "OK", ""},
        {"MK101", "OK", ""},
        {"ED", "RY", "Error: invalid room"},
        {"EE", "RY", "Error: encoder timeout"},
        {"EP", "RY", "Error: magnetic track error"},
        {"ET", "RY", "Error: card jam"},
        {"ER", "RY", "Error: RAM error - reload locking plan"},
        {"XY", "RY", "Error - Code: XY"},
    };
    for (const AnswerCase &c : cases) {
        // There is no restart between the cases, so this send also proves that the answer before
        // it, good or bad, freed the encoder.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
        EXPECT_EQ(Lines(receive(QLatin1String(c.record))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1" PathId="1" RoomNum="101" WSNum="7"/>)")
                      .arg(QLatin1String(c.status))
                      .toStdString())
            << c.record;
        // An empty text marks a good answer, for which no monitor line is expected. An unknown
        // code such as XY is quoted in the line.
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QLatin1String(c.text))) << c.record;
        }
    }
    // The last request has been answered, so this GG finds none open and only leaves a warning.
    EXPECT_TRUE(receive(QStringLiteral("GG")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
}

TEST_F(TesTest, ASecondCommandWaitsForTheAnswerTheCancelOrTheTimeOut)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(keyDelete(QString())).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("GG")).size(), 1);
    loop.advance(5);
    EXPECT_EQ(Lines(sink.sent), "MK101   ..");

    sink.clear();
    // The MK command is still unanswered, so this request has to wait until the cancel below frees
    // the encoder.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D")"))).isEmpty());
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1"/>)"));
    EXPECT_TRUE(sink.received.isEmpty()) << "a cancel is not answered";
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("GGHEC")));

    // The time-out (10 s unless the PMS sets another) frees the encoder.
    EXPECT_EQ(receive(QStringLiteral("GG")).size(), 1);
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="20"/>)"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D")"))).isEmpty());
    // DefRef1 set 20 s, so nothing may go after 19 s. The next 11 s bring the total to 30 s, past
    // the limit.
    loop.advance(19000);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(11000);
    EXPECT_EQ(sink.sent.size(), 1);
    qint32 result = 0;
    // A time-out of 40000 is refused: bit 0x40 is set in the result and one error is raised.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="40000"/>)"), &result);
    EXPECT_EQ(result & 0x40, 0x40);
    EXPECT_EQ(sink.errors.size(), 1u);
}

TEST_F(TesTest, TheLinkStartsAtOnce)
{
    // The state is set by hand, since this test does not go through startLink and checks the
    // messages of the start itself.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 6) << "description, three out, one in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="1.0")")));
    EXPECT_TRUE(sink.received[5].startsWith(QStringLiteral("<LinkAlive")));
}

} // namespace
