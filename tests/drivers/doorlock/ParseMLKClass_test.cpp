// The Marlok door-lock driver on the rig: key requests, deletes and room
// moves to their records, the encoder's ACK and NAK by wait option, and the
// one command that waits for its answer.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QChar Ack(0x06);
const QChar Nak(0x15);

std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class MlkTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("MLK"), RegisterDoorLockDrivers); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
    static QString keyDelete(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
    static QString change(const QString &attrs)
    {
        return QStringLiteral(R"(<KeydataChange xmlns="x-schema:KeydataChangeSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
    static QString answerOf(const char *coder, QChar status, const char *room)
    {
        return QLatin1String(coder) + status + QLatin1String(room);
    }
};

struct RecordCase
{
    const char *options;
    QString xml;
    const char *record;
};

TEST_F(MlkTest, EachCommandBecomesItsRecord)
{
    const RecordCase cases[] = {
        {"", request(R"(KeyCoder="A21" KeyType="N" RoomNum="432")"), "A21100432"},
        {"", request(R"(KeyCoder="A21" KeyType="D" RoomNum="432")"), "A21300432"},
        {"", request(R"(KeyCoder="B2" KeyType="N" RoomNum="1234567")"), "B2 134567"},
        {"", request(R"(KeyType="N" RoomNum="7")"), "   100007"},
        {"", keyDelete(R"(KeyCoder="A21" RoomNum="432")"), "A21000432"},
        {"", keyDelete(R"(KeyCoder="A21" RoomNum="432" GuestShareflag="Y")"), "A21400432"},
        {R"(MLK_RoomMove_Option="1")", change(R"(KeyCoder="A21" RoomOldNum="432" RoomNum="433")"), "A2170043200433"},
        {R"(MLK_RoomMove_Option="2")", change(R"(KeyCoder="A21" RoomOldNum="432" RoomNum="433")"), "A21700432 00433"},
    };
    for (const RecordCase &c : cases) {
        start(QStringLiteral("MLK"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        EXPECT_EQ(Lines(send(c.xml)), c.record) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_TRUE(sink.received.isEmpty()) << c.record << " waits for the encoder";
    }
    // Without a room move nothing goes and nothing is answered.
    start(QStringLiteral("MLK"), RegisterDoorLockDrivers, QStringLiteral(R"(MLK_RoomMove_Option="1")"));
    EXPECT_TRUE(send(change(QStringLiteral(R"(KeyCoder="A21" RoomNum="433")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(MlkTest, RequestsAnsweredWithoutTheEncoder)
{
    for (const char *keyType : {"n", "X"}) {
        EXPECT_TRUE(
            send(request(QStringLiteral(R"(KeyCoder="A21" RoomNum="432" KeyType="%1")").arg(QLatin1String(keyType))))
                .isEmpty());
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_EQ(
            ActionText(sink.received[0]),
            QStringLiteral(
                R"(<KeyAnswer AnswerStat="UR" ClearText="Unsupported Key Type, command cancelled" KeyCoder="A21" PathId="1" RoomNum="432" WSNum="7"/>)"));
        EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Unsupported Key Type, command cancelled")));
    }
    start(QStringLiteral("MLK"), RegisterDoorLockDrivers, QStringLiteral(R"(MLK_Send_Key_Delete="N")"));
    EXPECT_TRUE(send(keyDelete(QStringLiteral(R"(KeyCoder="A21" RoomNum="432")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="A21" PathId="1" RoomNum="432" WSNum="7"/>)"));
}

struct WaitCase
{
    const char *wait;
    QString xml;
    bool answeredAtOnce;
};

TEST_F(MlkTest, TheWaitOptionDecidesWhichCommandsWaitForTheEncoder)
{
    const QString key = request(QStringLiteral(R"(KeyCoder="A21" KeyType="N" RoomNum="432")"));
    const QString del = keyDelete(QStringLiteral(R"(KeyCoder="A21" RoomNum="432")"));
    const WaitCase cases[] = {
        {"Y", key, false}, {"Y", del, false}, {"R", key, false}, {"R", del, true},
        {"O", key, false}, {"O", del, true},  {"N", key, true},  {"N", del, true},
    };
    for (const WaitCase &c : cases) {
        start(QStringLiteral("MLK"), RegisterDoorLockDrivers,
              QStringLiteral(R"(MLK_Wait_For_Answer="%1")").arg(QLatin1String(c.wait)));
        EXPECT_EQ(send(c.xml).size(), 1) << c.wait;
        if (c.answeredAtOnce) {
            ASSERT_EQ(sink.received.size(), 1) << c.wait;
            // An OK the encoder did not give says so.
            EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="OK")")));
            EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(ClearText="not confirmed")"))) << c.wait;
        } else {
            EXPECT_TRUE(sink.received.isEmpty()) << c.wait;
        }
    }
    // With "N" the encoder's records change nothing.
    EXPECT_TRUE(receive(answerOf("A21", Ack, "00432")).isEmpty());
}

struct AnswerCase
{
    const char *wait;
    QString record;
    const char *status; // empty: ignored
};

TEST_F(MlkTest, TheEncodersAnswerByWaitOption)
{
    const AnswerCase cases[] = {
        {"Y", answerOf("A21", Ack, "00432"), "OK"},
        {"Y", answerOf("A21", Nak, "00432"), "RY"},
        {"Y", QString(Nak), "RY"},
        {"Y", QString(Ack), ""},
        {"Y", QStringLiteral("A21ACK00432"), ""},
        {"R", answerOf("A21", Nak, "00432"), "RY"},
        // "O" takes any answer as done, but a refusal stays a refusal.
        {"O", QStringLiteral("A21ACK00432"), "OK"},
        {"O", answerOf("A21", Ack, "00432"), "OK"},
        {"O", answerOf("A21", Nak, "00432"), "RY"},
        {"O", QString(Nak), "RY"},
    };
    for (const AnswerCase &c : cases) {
        start(QStringLiteral("MLK"), RegisterDoorLockDrivers,
              QStringLiteral(R"(MLK_Wait_For_Answer="%1")").arg(QLatin1String(c.wait)));
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="A21" KeyType="N" RoomNum="432")"))).size(), 1);
        const QStringList got = receive(c.record);
        if (!*c.status) {
            EXPECT_TRUE(got.isEmpty()) << c.wait << " " << Lines(got);
            continue;
        }
        EXPECT_EQ(Lines(got),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1" KeyCoder="A21" PathId="1" RoomNum="432" WSNum="7"/>)")
                      .arg(QLatin1String(c.status))
                      .toStdString())
            << c.wait;
        EXPECT_TRUE(receive(c.record).isEmpty()) << "answered once";
    }
}

TEST_F(MlkTest, ASecondCommandTakesThePlaceOfTheOneThatWaits)
{
    ASSERT_EQ(Lines(send(request(QStringLiteral(R"(KeyCoder="A21" KeyType="N" RoomNum="432")")))), "A21100432");
    // Sent at once; the next answer is the second command's, and the first
    // is left to the controller's time-out.
    EXPECT_EQ(Lines(send(request(QStringLiteral(R"(KeyCoder="B01" KeyType="D" RoomNum="433")")))), "B01300433");
    const QStringList answered = receive(answerOf("A21", Ack, "00432"));
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered[0].contains(QStringLiteral(R"(KeyCoder="B01")")));
    EXPECT_TRUE(answered[0].contains(QStringLiteral(R"(RoomNum="433")")));
    // Nothing waits any more: a further answer is not passed on.
    EXPECT_TRUE(receive(answerOf("B01", Ack, "00433")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(MlkTest, TheLinkStartsAtOnce)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 6) << "description, three out, one in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="1.6")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RequestType="128")")));
    EXPECT_TRUE(sink.received[5].startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(sink.sent.isEmpty());
    start(QStringLiteral("MLK"), RegisterDoorLockDrivers, QStringLiteral(R"(MLK_RoomMove_Option="2")"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sink.received.size(), 7u) << "with the key data change";
    // A cancel sends nothing and answers nothing.
    host.linkState = LinkAlive;
    EXPECT_TRUE(send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="A21"/>)")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

} // namespace
