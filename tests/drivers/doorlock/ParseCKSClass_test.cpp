// The CKS door-lock driver on the rig: the 101-character request record
// with its check characters, the reply that must echo the workstation,
// the pause after a reply, and requests waiting their turn.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/Checksum.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Drives the CKS driver through simulated requests, device replies and clock steps, and checks the
// records sent, the key answers returned and the monitor lines shown. A request goes in through
// send and comes out as a record in sink.sent; receive plays the device and yields the KeyAnswer.
// The driver has one line: a request holds it until the reply with its workstation or a
// CancelRequest, and later requests wait. A configured pause after the reply holds the line
// longer, so the tests advance the loop by hand to either side of its end. A test that needs other
// options calls start again.
class CksTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("CKS"), RegisterDoorLockDrivers); }
    // RoomNum has seven digits on purpose: the record has room for six, so 1234567 must come out
    // as 123456. KeyType is not set here, so a caller has to pass it in attrs.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="1234567" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
    // A reply with its result code and workstation.
    static QString reply(const QString &code, const QString &ws)
    {
        // The code stands at offset 10 and the workstation at offset 26, after ten filler
        // characters, two of code and fourteen zeros. Keep these widths when changing the filler,
        // since the tests tell replies apart by these two fields.
        return QStringLiteral("0000000000") + code + QString(14, u'0') + ws + QStringLiteral("5D");
    }
};

// Builds the expected record from values already in their final form: leftJustified pads short
// text but does not cut long text, so a caller passes the room as six characters and names of at
// most 15.
QString Record(const QString &type, const QString &ws, const QString &enc, const QString &first, const QString &name,
               const QString &room, const QString &from, const QString &until, const QString &time,
               const QString &options)
{
    // The nine leading characters, the type and eight zeros put the workstation at offset 18; two
    // more zeros put the encoder at offset 22. Other tests read these fields with mid(18, 2) and
    // mid(22, 2). The body is 99 characters long.
    const QString body = QStringLiteral("000000380") + type + QStringLiteral("00000000") + ws + QStringLiteral("00")
                         + enc + QStringLiteral("0000") + first.leftJustified(15) + name.leftJustified(15)
                         + room.leftJustified(6) + from + until + time + options + QStringLiteral("001");
    // The check characters cover the whole body and bring the record from 99 to 101 characters.
    return body + CalcChecksum(QStringLiteral("HEXSUM"), body, 2);
}

// One row: extra driver options, request attributes added to the common ones, and the full record
// expected for them.
struct KeyCase
{
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(CksTest, AKeyRequestBecomesTheCheckedRecord)
{
    // A key of type D is expected with asterisks in both name fields and in the arrival, even
    // though the request names a guest.
    const QString stars(15, u'*');
    // Encoder and workstation keep two characters: KeyCoder 12 is hex 0C, 300 is hex 12C and
    // leaves 2C, and WSNum 123 leaves 23. A missing WSNum gives FF, a missing KeyCoder 00 and the
    // non-numeric abc 01. GuestFormattedname wins over GuestName and leaves the first name blank.
    // Missing dates become 2026-01-05 and a missing time 1200, while DepartureTime 9 is filled on
    // the right to 9000. A blank in KeyOptions becomes 0, so "1 1" gives 10100000; without
    // KeyOptions the configured default 11 gives 11000000.
    const KeyCase cases[] = {
        {"", R"(KeyType="N" WSNum="3" KeyCoder="12" GuestFirstname="anna" GuestName="berg")",
         Record("1", "03", "0C", "ANNA", "BERG", "123456", "202601050000", "20260105", "1200", "00000000")},
        {"", R"(KeyType="D" KeyCoder="300" GuestDeparture="260110" GuestName="x")",
         Record("3", "FF", "2C", stars, stars, "123456", QString(12, u'*'), "20260110", "1200", "00000000")},
        {"",
         R"(KeyType="N" WSNum="3" KeyCoder="abc" GuestName="a" GuestFormattedname="b" GuestArrival="260301" KeyOptions="1 1")",
         Record("1", "03", "01", "", "B", "123456", "202603010000", "20260105", "1200", "10100000")},
        {R"(CKS_KeyOptions_Default="11")", R"(KeyType="N" WSNum="123" DepartureTime="9")",
         Record("1", "23", "00", "", "", "123456", "202601050000", "20260105", "9000", "11000000")},
    };
    for (const KeyCase &c : cases) {
        // A fresh start per row applies the row's options and also drops the previous request,
        // which was never answered and would otherwise keep the line.
        start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0].size(), 101);
        EXPECT_EQ(sent[0], c.record) << c.attrs;
    }
    // A KeyCoder beyond 16 bits fails the send.
    qint32 result = 0;
    start(QStringLiteral("CKS"), RegisterDoorLockDrivers);
    // 40000 lies above 32767, the largest signed 16-bit value. The mask below looks at the one
    // result bit and leaves the others open.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="40000")")), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
}

// Key types are case-sensitive: a small n is refused, while N is a new key. The refusal produces
// neither a record nor a KeyAnswer.
TEST_F(CksTest, AnUnsupportedKeyTypeIsOnlyShown)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="n" WSNum="3")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
    // The reply carries the refused request's own workstation and is still unexpected, which shows
    // that the refused request did not take the line.
    receive(reply(QStringLiteral("00"), QStringLiteral("03")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation: Received unexpected WSNum")));
}

// One row: the device's result code, the AnswerStat it maps to, and the monitor text, empty where
// no text is checked.
struct ReplyCase
{
    const char *code;
    const char *status;
    const char *text;
};

TEST_F(CksTest, TheReplyWithTheRequestsWorkstationAnswersIt)
{
    // The codes are compared as text, not as hex numbers: 0B is the busy code, but 0b is unknown
    // and falls to the general RY with "Text failure".
    const ReplyCase cases[] = {
        {"00", "OK", ""},
        {"01", "RY", "Error during key creation: Timeout"},
        {"08", "UR", "Error during key creation: No link to encoder"},
        {"0B", "RY", "Error during key creation: Busy"},
        {"33", "RY", "Error during key creation: Bad Checksum"},
        {"34", "UR", "Error during key creation: Room not found"},
        {"46", "RY", "Error during key creation: Encoder busy"},
        {"0b", "RY", "Error during key creation: Text failure"},
    };
    for (const ReplyCase &c : cases) {
        // This send succeeds in each round because the matching reply of the round before freed
        // the line and no pause is configured.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" WSNum="3" KeyCoder="2")"))).size(), 1);
        // A reply for workstation 04 must leave the request of 03 on the line, so that the right
        // reply can still answer it below.
        EXPECT_TRUE(receive(reply(QLatin1String(c.code), QStringLiteral("04"))).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation: Received unexpected WSNum")));
        EXPECT_EQ(receive(reply(QLatin1String(c.code), QStringLiteral("03"))),
                  QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="%1" KeyCoder="2" PathId="1" WSNum="3"/>)")
                                  .arg(QLatin1String(c.status))})
            << c.code;
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QLatin1String(c.text))) << c.code;
        }
    }
}

TEST_F(CksTest, RequestsWaitTheirTurnAndThePauseAfterTheReply)
{
    start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QStringLiteral(R"(CKS_Delay_After_KeyAnswer="2000")"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" WSNum="3")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="4")"))).isEmpty());
    EXPECT_EQ(receive(reply(QStringLiteral("00"), QStringLiteral("03"))).size(), 1);
    // The pause is 2000 ms from the reply: at 1900 ms workstation 04 still waits, at 2100 ms its
    // record is out.
    loop.advance(1900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1) << "after the pause";
    EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("04"));
    // A request that comes in the pause waits for its end.
    receive(reply(QStringLiteral("00"), QStringLiteral("04")));
    // The pause runs from the reply and is not restarted by a new request: 500 and 1400 make 1900
    // ms, still inside, and 200 more pass its end.
    loop.advance(500);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="5")"))).isEmpty());
    loop.advance(1400);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    EXPECT_EQ(sink.sent.size(), 1);
    // The controller's cancel frees the line for the next request.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="6")"))).isEmpty());
    // Workstation 5 holds the line unanswered here, and the request of 6 waits behind it. After
    // the cancel 5 ms are enough, so no 2000 ms pause follows a cancel.
    send(QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="5" PathId="1"/>)"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("06"));
    // A delay beyond 30 s is none.
    start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QStringLiteral(R"(CKS_Delay_After_KeyAnswer="40000")"));
    // With 40000 ms configured the second request goes out right after the reply, so the value is
    // dropped rather than cut down to the limit.
    send(request(QStringLiteral(R"(KeyType="N" WSNum="3")")));
    receive(reply(QStringLiteral("00"), QStringLiteral("03")));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N" WSNum="3")"))).size(), 1);
}

// A CancelRequest frees the line in every state: waiting for the reply, and
// in the pause after it (the pause's timer then fires harmlessly).
TEST_F(CksTest, ACancelFreesTheLineAlsoInThePauseAfterTheReply)
{
    const struct
    {
        const char *what;
        bool replied;
    } cases[] = {{"waiting for the reply", false}, {"pausing after the reply", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QStringLiteral(R"(CKS_Delay_After_KeyAnswer="2000")"));
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" WSNum="3")"))).size(), 1);
        if (c.replied) {
            EXPECT_EQ(receive(reply(QStringLiteral("00"), QStringLiteral("03"))).size(), 1);
        }
        // 300 ms keeps the second row well inside its 2000 ms pause, so it is the cancel that
        // frees the line and not the timer.
        loop.advance(300);
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="4")"))).isEmpty());
        send(QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1"/>)"));
        EXPECT_TRUE(sink.received.isEmpty()) << "a cancel is not answered";
        loop.advance(5);
        ASSERT_EQ(sink.sent.size(), 1) << "the waiting request goes at once";
        EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("04"));
        // The end of the pause frees nothing more: the request on the line
        // stays there.
        sink.clear();
        // Workstation 04 holds the line now. This request waits behind it and would go out wrongly
        // if the old pause timer still freed the line.
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="5")"))).isEmpty());
        // 3000 ms is more than what was left of the cancelled pause, so its end is passed. The
        // reply for 04 below must still find its request.
        loop.advance(3000);
        EXPECT_TRUE(sink.sent.isEmpty());
        EXPECT_EQ(receive(reply(QStringLiteral("00"), QStringLiteral("04"))).size(), 1);
    }
}

TEST_F(CksTest, WithoutAPauseASecondRequestWaitsForTheFirstAnswer)
{
    // The second guest's request must neither replace the first on the
    // line nor go unanswered: it goes out once the first is answered.
    start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QStringLiteral(R"(CKS_Delay_After_KeyAnswer="0")"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" WSNum="3" KeyCoder="2")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" WSNum="4" KeyCoder="5")"))).isEmpty())
        << "the line holds the first request";
    // Workstation 04 has a request waiting, but a reply is matched against the request on the
    // line, so this one is refused and nothing is answered.
    EXPECT_TRUE(receive(reply(QStringLiteral("00"), QStringLiteral("04"))).isEmpty())
        << "the second request is not on the line yet";
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation: Received unexpected WSNum")));
    EXPECT_EQ(receive(reply(QStringLiteral("00"), QStringLiteral("03"))),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="2" PathId="1" WSNum="3"/>)")});
    // The waiting request goes out once the loop runs on after the answer, hence the short step
    // even without a pause.
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1) << "the waiting request goes out after the answer, with no pause";
    EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("04"));
    // Encoder 05 beside workstation 04 shows that the waiting request kept its own data and took
    // none from the first.
    EXPECT_EQ(sink.sent[0].mid(22, 2), QStringLiteral("05"));
    EXPECT_EQ(receive(reply(QStringLiteral("34"), QStringLiteral("04"))),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="UR" KeyCoder="5" PathId="1" WSNum="4"/>)")});
}

TEST_F(CksTest, ALinkStartNamesCKS)
{
    // The link state is set by hand before LinkStart, since no real link controller moves it in
    // this test.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 5);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="CKS")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="2.1")")));
}

} // namespace
