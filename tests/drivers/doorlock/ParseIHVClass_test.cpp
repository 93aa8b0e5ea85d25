// The IHV door-lock driver on the rig: the EX announcement with the
// encoder first, the key record with translated key options after the
// encoder's EX, the answers after the operator wait, and key deletes.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A request is driven through the same stages in each key test: send returns the EX record, the
// encoder's EX moves the key record into host.queued, and a result record leads to the KeyAnswer
// once the clock has advanced past the operator wait. Every record starts with the encoder number
// and has its type second, which is how replies find their request. Because the driver keeps the
// request until it is answered, a test that reuses an encoder without a new start must first
// complete the exchange.
const QChar Sep(0x00B3);

// Puts a separator around and between the fields: {"3", "EX"} becomes ³3³EX³. A list of one field
// gives ³3³, a record without a type, which is used below as malformed input.
QString Rec(const QStringList &fields)
{
    return Sep + fields.join(Sep) + Sep;
}

class IhvTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("IHV"), RegisterDoorLockDrivers); }
    // The attributes of the test are added behind the fixed room, workstation and path, which the
    // answers repeat.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="12" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
    // Plays the encoder's EX and returns the first record queued because of it, or an empty string
    // if there is none. The queue is cleared beforehand so that an older key cannot be taken for
    // the new one.
    QString keyAfterEx(const QString &encoder)
    {
        host.queued.clear();
        receive(Rec({encoder, QStringLiteral("EX")}));
        return queued().value(0);
    }
};

// One row: the request attributes and the 14 fields of the key record they must give.
struct KeyCase
{
    const char *attrs;
    QStringList key;
};

TEST_F(IhvTest, TheKeyRecordFollowsTheEncodersEx)
{
    // The last argument is the translation table: option 1 stands for A and 2 for B. The default Z
    // is used where a request gives no options or one without a translation.
    start(QStringLiteral("IHV"), RegisterDoorLockDrivers, QStringLiteral(R"(IHV_KeyOptions_Default="Z")"),
          QStringLiteral(R"(<KeyOptions IHV_KeyOptions_0="" IHV_KeyOptions_1="A" IHV_KeyOptions_2="B"/>)"));
    const QString today = QStringLiteral("05/01/2026");
    // The options "2 2 1" become B,A: blanks are skipped, the repeated 2 counts once and the order
    // of the request is kept. In "1x" the x has no translation, so the result is A,Z. The
    // departure 260110 is written as 10/01/2026 and 0930 as 09:30, while a missing time leaves a
    // plain 12.
    const KeyCase cases[] = {
        {R"(KeyCoder="3" KeyType="N")", {"3", "CI1", "12", "", "", today, "12", "Z", "", "EF", "", "1", "", ""}},
        {R"(KeyCoder="3" KeyType="D" DepartureTime="0930" GuestDeparture="260110" KeyOptions="2 2 1")",
         {"3", "CG1", "12", "", "", "10/01/2026", "09:30", "B,A", "", "EF", "", "1", "", ""}},
        {R"(KeyCoder="3" KeyType="N" KeyOptions="1x" Track2="4711222233334444=1")",
         {"3", "CI1", "12", "", "", today, "12", "A,Z", "", "EF", "", "1", "", "4711222233334444=1"}},
    };
    for (const KeyCase &c : cases) {
        EXPECT_EQ(send(request(QString::fromUtf8(c.attrs))), QStringList{Rec({"3", "EX"})}) << c.attrs;
        EXPECT_EQ(keyAfterEx(QStringLiteral("3")), Rec(c.key)) << c.attrs;
        // The driver is not restarted between rows, so each key has to be answered and its wait
        // run out before encoder 3 takes the next request.
        receive(Rec({"3", "CI"}));
        loop.advance(3100);
        EXPECT_EQ(sink.received.size(), 1) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
    // The track is masked wherever the record is shown.
    const QString key = Rec({"3", "CI1", "12", "", "", today, "12", "", "", "EF", "", "1", "", "4711222233334444=1"});
    EXPECT_FALSE(driver->GetMonMask(Variant(key)).contains(QStringLiteral("4711222233334444")));
    send(QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_O" Cryptogram="%1"/>)").arg(key));
    EXPECT_EQ(sink.sent, QStringList{key});
    EXPECT_FALSE(sink.shown.value(0).contains(QStringLiteral("4711222233334444")));
}

// One row: the result code, the AnswerStat it leads to and the monitor text, empty where none is
// looked for.
struct AnswerCase
{
    const char *type;
    const char *status;
    const char *text;
};

TEST_F(IhvTest, EachAnswerCodeAnswersTheKey)
{
    // E1 and EU, which concern the room, give UR, while the other error codes give RY. A code
    // outside the table, such as Q7, is also RY and is named in the monitor line.
    const AnswerCase cases[] = {
        {"CI", "OK", ""},
        {"CG1", "OK", ""},
        {"E1", "UR", "Error: room already occupied"},
        {"E2", "RY", "Error: syntax error"},
        {"E3", "RY", "Error: stuck card"},
        {"E8", "RY", "Error: no card"},
        {"ED", "RY", "Error: room not occupied"},
        {"EU", "UR", "Error: unknown room"},
        {"EE", "RY", "Error: reading error"},
        {"EF", "RY", "Error: encoding error"},
        {"Q7", "RY", "Error - Code: Q7"},
    };
    // Also with the encoder time-out running (after the LinkStart), and a
    // short one: the operator wait is no part of it.
    for (const bool ticking : {false, true}) {
        SCOPED_TRACE(ticking ? "time-out running" : "before the LinkStart");
        start(QStringLiteral("IHV"), RegisterDoorLockDrivers);
        // The time-out is set to 2 s, shorter than the wait of about 3 s, so an answer after 3.1 s
        // shows that the wait does not run against it.
        if (ticking) {
            startLink();
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="2"/>)"));
        }
        for (const AnswerCase &c : cases) {
            send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
            keyAfterEx(QStringLiteral("3"));
            EXPECT_TRUE(receive(Rec({"3", QString::fromLatin1(c.type)})).isEmpty());
            loop.advance(3100);
            ASSERT_EQ(sink.received.size(), 1) << c.type;
            EXPECT_EQ(ActionText(sink.received[0]),
                      QStringLiteral(R"(<KeyAnswer AnswerStat="%1" KeyCoder="3" PathId="1" RoomNum="12" WSNum="3"/>)")
                          .arg(QLatin1String(c.status)))
                << c.type;
            if (*c.text) {
                EXPECT_TRUE(sink.hasMon(MonMessLvl2, QLatin1String(c.text))) << c.type;
            }
        }
    }
}

TEST_F(IhvTest, WrongRecordsAndIdleEncodersAreShown)
{
    // Key type O is refused at once and nothing goes to the line.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="O")"))).isEmpty());
    EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(receive(Rec({"4", "EX"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    // A record of one field is an answer with an empty type.
    receive(Rec({"3"}));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: Received record with wrong format")));
    loop.advance(3100);
    // The malformed record still closes the request, after the usual wait and with RY, so the
    // workstation is not left without an answer.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="RY")")));
    // The encoder is idle again after that answer. A late EX and a late CI are both dropped, each
    // with its own warning text.
    EXPECT_TRUE(receive(Rec({"3", "EX"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received EX-Record for unexpected encoder")));
    receive(Rec({"3", "CI"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received CI-Record for unused encoder")));
}

TEST_F(IhvTest, AKeyDeleteIsAnsweredAndChecksTheRoomOut)
{
    const QString del = QStringLiteral(
        R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="12" KeyCoder="3" WSNum="3" PathId="1" %1/>)");
    // The record goes to the encoder named in the request and ends with an empty field behind the
    // room.
    EXPECT_EQ(send(del.arg(QString())), QStringList{Rec({"3", "CO", "12", ""})});
    EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="OK")")));
    // A shared room sends no CO record, yet the answer still comes.
    EXPECT_TRUE(send(del.arg(QStringLiteral(R"(GuestShareflag="Y")"))).isEmpty());
    EXPECT_EQ(sink.received.size(), 1);
}

// Encoder 4 is free, but its request waits because encoder 3 has one open. It goes out once 3 has
// been answered, after the operator wait.
TEST_F(IhvTest, InSingleThreadModeOneRequestIsOnTheLineAtATime)
{
    start(QStringLiteral("IHV"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="Y")"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="N")"))).isEmpty());
    keyAfterEx(QStringLiteral("3"));
    receive(Rec({"3", "CI"}));
    loop.advance(3100);
    EXPECT_EQ(sink.sent, QStringList{Rec({"4", "EX"})});
}

} // namespace
