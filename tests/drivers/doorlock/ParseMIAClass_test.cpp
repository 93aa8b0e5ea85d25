// The MIA door-lock driver on the rig: key requests to their encoder
// records, the encoder's replies to key answers, the wait for a busy
// encoder, cancels, time-outs and the link start.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/KeyEncoderPool.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Each request becomes one fixed-length DIC record, and each PI or RE reply names its encoder and
// a result code, from which the KeyAnswer is made at once. An encoder has one request open at a
// time; later ones for it wait in order and go out from the event loop after a reply, a cancel or
// a time-out, not from within the call that freed it. The time-outs are tested after a link start.
// Later tests read single fields by their position in the record, so the layout built by Dic
// underlies their offsets.
class MiaTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("MIA"), RegisterDoorLockDrivers); }
    // KeyCount is required by the schema; it is empty unless given.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="12" WSNum="3" PathId="1" )")
               + attrs + (attrs.contains(QLatin1String("KeyCount")) ? QString() : QStringLiteral(R"( KeyCount="")"))
               + QStringLiteral("/>");
    }
    // A cancel is matched by its encoder, so the number is the one part that varies.
    static QString cancel(const QString &keyCoder)
    {
        return QStringLiteral(
                   R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="%1"/>)")
            .arg(keyCoder);
    }
};

// A DIC record from its variable parts; the rest is fixed.
QString Dic(const QString &head, const QString &validity, const QString &room, const QString &options,
            const QString &count, const QString &track2)
{
    // The lengths add up to 197: 3 + 5 + 20 + 2 + 6 + 40 + 32 + 40 + 2 + 37 + 10. Hence the
    // encoder and key digit are at offset 3, the start of validity at 8 and the key count at 148,
    // the offsets used with mid() below.
    return QStringLiteral("DIC") + head + validity + QStringLiteral("00") + room + QString(40, u'0') + QString(32, u' ')
           + options + count + track2 + QStringLiteral("000000    ");
}

// One row: the driver settings, the request attributes and the complete record expected.
struct KeyCase
{
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(MiaTest, AKeyRequestBecomesTheEncodersRecord)
{
    const QString zeros40(40, u'0');
    const QString zeros37(37, u'0');
    // The rig's clock stands on 2026-01-05 12:00: valid from 10:00 today.
    const KeyCase cases[] = {
        {"", R"(KeyCoder="7" KeyType="D")", Dic("073GA", "26010510002601051200", "000012", zeros40, "01", zeros37)},
        {"", R"(KeyType="N" KeyCount="2")", Dic("011GA", "26010510002601051200", "000012", zeros40, "02", zeros37)},
        {"", R"(KeyCoder="123" KeyType="D" KeyOptions="YNXY")",
         Dic("233GA", "26010510002601051200", "000012", "YN0Y" + QString(36, u'0'), "01", zeros37)},
        {"", R"(KeyCoder="1" KeyType="D" GuestDeparture="260110" DepartureTime="11")",
         Dic("013GA", "26010510002601101100", "000012", zeros40, "01", zeros37)},
        {"", R"(KeyCoder="1" KeyType="D" Track2="1234=5678")",
         Dic("013GA", "26010510002601051200", "000012", zeros40, "01", "1234=5678" + QString(28, u' '))},
        {R"(MIA_CategoryOfCard="GB" MIA_KeyOptions_Default="NNY" CO_Time_Default="1030")",
         R"(KeyCoder="1" KeyType="D")",
         Dic("013GB", "26010510002601051030", "000012", "NNY" + QString(37, u'0'), "01", zeros37)},
    };
    for (const KeyCase &c : cases) {
        start(QStringLiteral("MIA"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        // Checked apart from the content, because a field of the wrong width would shift
        // everything behind it.
        EXPECT_EQ(sent[0].size(), 197);
        EXPECT_EQ(sent[0], c.record) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
    // Use_Track2 set to "N" since the schemas were announced sends no track.
    WriteConf(typePath(), QStringLiteral("Use_Track2"), false, QStringLiteral("N"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="5" KeyType="D" Track2="1234=5678")"))),
              QStringList{Dic("053GB", "26010510002601051030", "000012", "NNY" + QString(37, u'0'), "01", zeros37)});
    // Before 02:00 the validity starts on the day before.
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(1, 30, 0)));
    start(QStringLiteral("MIA"), RegisterDoorLockDrivers);
    const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(8, 10), QStringLiteral("2601042330"));
}

TEST_F(MiaTest, AnUnsupportedKeyTypeIsRefusedWithoutTakingAnEncoder)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    // The reason goes to the workstation in ClearText as well as to the monitor.
    EXPECT_EQ(
        ActionText(sink.received[0]),
        QStringLiteral(
            R"(<KeyAnswer AnswerStat="UR" ClearText="Unsupported Key Type, command cancelled" KeyCoder="1" PathId="1" RoomNum="12" WSNum="3"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
    // A KeyDelete is ignored.
    EXPECT_TRUE(send(QStringLiteral(R"(<KeyDelete RoomNum="12"/>)")).isEmpty());
}

// One row: the encoder's reply, the AnswerStat expected and the text expected both in ClearText
// and on the monitor.
struct ReplyCase
{
    const char *reply;
    const char *status;
    const char *text;
};

TEST_F(MiaTest, EachReplyAnswersTheRequestOfItsEncoder)
{
    // A reply such as PI 013 holds the kind, the encoder 01 and the code 3. The same code reads
    // differently by kind: 3 is an encoder time-out after PI but a use by the PMS after RE, and 9
    // has a text after PI alone. A code without a text is shown as its number.
    const ReplyCase cases[] = {
        {"PI 010", "OK", ""},
        {"PI 011", "RY", "Error: failure in writing"},
        {"PI 012", "RY", "Error: card stuck"},
        {"PI 013", "RY", "Error: encoder timeout"},
        {"PI 019", "RY", "Error: unspecified"},
        {"PI 015", "RY", "Error - Code: 5"},
        {"RE 011", "RY", "Error: in use initiated by terminal"},
        {"RE 013", "RY", "Error: in use initiated by PMS"},
        {"RE 016", "RY", "Error: failure in text (text ID or terminal ID)"},
        {"RE 017", "RY", "Error: Failure in text integrity"},
        {"RE 019", "RY", "Error - Code: 9"},
    };
    for (const ReplyCase &c : cases) {
        // Without a KeyCoder the request goes to encoder 01, the one the replies name, and the
        // answer carries no KeyCoder either. Each reply must free the encoder, or the next row
        // would wait instead of sending.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="D")"))).size(), 1);
        // An empty ClearText is packed away.
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        const QString expected = QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 PathId="1" RoomNum="12" WSNum="3"/>)")
                                     .arg(QLatin1String(c.status), text);
        EXPECT_EQ(receive(QLatin1String(c.reply)), QStringList{expected}) << c.reply;
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.reply;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.reply;
    }
    // Encoder 07 has had no request, so its reply ends as a warning. An unknown kind of reply is
    // dropped without even that.
    EXPECT_TRUE(receive(QStringLiteral("PI 070")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    EXPECT_TRUE(receive(QStringLiteral("XX 010")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(MiaTest, ARequestForABusyEncoderGoesAfterTheReplyOrTheCancelAndAnotherEncoderAtOnce)
{
    // Three requests go to encoder 1, the last of them written as 01, and one to encoder 2. The
    // first for each encoder leaves at once and the other two wait.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="01" KeyType="N" KeyCount="3")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).size(), 1);

    receive(QStringLiteral("PI 010"));
    // The reply frees the encoder, but the next record needs a turn of the event loop.
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1) << "the first waiting request";
    EXPECT_EQ(sink.sent[0].mid(3, 3), QStringLiteral("011"));
    // The count tells the two waiting requests apart: an empty KeyCount gives 01 and the later
    // request gives 03. Finding 01 first shows that they go in the order they came.
    EXPECT_EQ(sink.sent[0].mid(148, 2), QStringLiteral("01"));

    sink.clear();
    send(cancel(QStringLiteral("1")));
    EXPECT_TRUE(sink.received.isEmpty()) << "a cancel is not answered";
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(148, 2), QStringLiteral("03"));

    // No request has used encoder 9, so the cancel finds nothing and is reported.
    send(cancel(QStringLiteral("9")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error determining KeyEncoder-Index")));
}

TEST_F(MiaTest, AnExpiredRequestFreesItsEncoderAndItsLateReplyIsStillAnswered)
{
    startLink();
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    // 9.9 s is just within the default time-out, and another 0.2 s takes it past 10 s.
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1) << "the default time-out is 10 s";
    EXPECT_TRUE(sink.received.isEmpty()) << "the controller answers the expired request";
    // The reply answers the request the encoder holds now.
    EXPECT_EQ(receive(QStringLiteral("PI 010")).size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("AnswerStat=\"OK\"")));
    // Once that one has expired too, its late reply still produces a
    // KeyAnswer from the stored request.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    // Nothing has taken the encoder over in these 11 s, so its last request is still stored and
    // the reply can be answered from it.
    loop.advance(11000);
    ASSERT_EQ(receive(QStringLiteral("PI 010")).size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("AnswerStat=\"OK\"")));

    // The PMS sets the time-out; a value that is no number leaves it.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="7200"/>)"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="soon"/>)"));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    loop.advance(3601 * 1000);
    EXPECT_TRUE(sink.sent.isEmpty()) << "an hour and more is a real deadline";
    loop.advance(3600 * 1000);
    EXPECT_EQ(sink.sent.size(), 1);
    qint32 result = 0;
    // 40000 does not fit a signed 16-bit number. The send reports this in its result, where bit
    // 0x40 is set.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="40000"/>)"), &result);
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(MiaTest, ALinkStartDescribesTheDoorLockFamilyWithRequestType128)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The five documents are read by position below, so a schema more or less would shift the
    // LinkAlive.
    ASSERT_EQ(sink.received.size(), 5) << "description, two out, one in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"DL\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"128\"")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("Track2"))) << "Use_Track2 is Y by default";
    EXPECT_TRUE(sink.received[4].startsWith(QStringLiteral("<LinkAlive")));
    // The driver is not restarted, so the setting has to be read again at each link start for the
    // track to leave the schema.
    WriteConf(typePath(), QStringLiteral("Use_Track2"), false, QStringLiteral("N"));
    sink.clear();
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 5);
    EXPECT_FALSE(sink.received[1].contains(QStringLiteral("Track2")));
}

} // namespace

namespace {

// A line whose send lets events run, as a framing waiting for its ACK does.
class PumpingSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        sent.append(inSend ? QStringLiteral("NESTED ") + psBuffer : psBuffer);
        // Set before the pump, because that is when a nested call would arrive and look at it.
        inSend = true;
        EventLoop::current().pump(300);
        inSend = false;
        Q_UNUSED(piResult);
        Q_UNUSED(mon);
    }
    bool inSend = false;
};

TEST_F(MiaTest, AWaitingRequestNeverGoesInsideASendThatStillWaitsForTheLine)
{
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    // The reply frees encoder 1 and makes its waiting request due, but the loop has not run yet.
    // The sink is changed before it does, so that the request falls into the pump of the next
    // send.
    receive(QStringLiteral("PI 010"));
    PumpingSink line;
    driver->SetParseEvt(&line);
    qint32 result = 0;
    driver->Send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")")), result);
    loop.advance(500);
    // Both records have to arrive, one during the call and the other from the loop. A nested
    // record would begin with the mark, and the offsets checked below would not match.
    ASSERT_EQ(line.sent.size(), 2);
    EXPECT_EQ(line.sent[0].mid(3, 3), QStringLiteral("023"));
    EXPECT_EQ(line.sent[1].mid(3, 3), QStringLiteral("011")) << "after the first send, not inside it";
    // The pumping sink is a local object, so the driver must be given back the rig's own sink
    // before it goes out of scope.
    driver->SetParseEvt(&sink);
}

} // namespace

namespace {

// Two limits are covered: the number of different encoders, set to 2 here, and the number of
// requests that may wait for one encoder. Beyond either the request is answered with UR at once
// instead of being held.
TEST_F(MiaTest, BeyondThePoolOrAFullQueueARequestIsRefusedWithUR)
{
    start(QStringLiteral("MIA"), RegisterDoorLockDrivers, QStringLiteral(R"(KeyEncoderPoolSize="2")"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).size(), 1);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).size(), 1);
    // Encoders 1 and 2 fill the pool, so a third number finds no place even though it has nothing
    // open.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("Error determining KeyEncoder-Index")));
    // Fills the queue exactly to its limit. The request encoder 1 is serving does not count as
    // waiting, so the limit is reached after this loop and the next request is the first one
    // refused.
    for (qsizetype i = 0; i < KeyEncoderPool::DefaultMaxWaiting; ++i)
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "waiting requests are not answered yet";
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("Key encoder 01 busy, too many requests waiting")));
}

} // namespace
