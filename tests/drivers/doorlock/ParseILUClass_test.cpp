// The ILU door-lock driver on the rig: key requests to the key command of
// FS-ended fields, directly and behind a gateway, the encoder's key results
// to key answers, and two encoders behind the gateway with one busy.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/CodePage.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Key requests are turned into commands made of fields that each end with FS, and the encoder's
// result record is turned back into a KeyAnswer. A result is answered at once here, with no EX
// exchange and no operator wait. Directly connected, the driver serves one request at a time; with
// the setting "G" a two-digit encoder number stands in front of both commands and results, and the
// encoders work side by side. The tests build the expected command with Command and Pad and
// compare it through Lines.
const QChar Fs(0x1C);

// Makes records printable for a failed comparison: FS shows as ~ and records are parted by a bar.
// Both sides of a comparison go through it, so a real ~ in a field would count as equal to FS.
std::string Lines(const QStringList &lines)
{
    QString text = lines.join(QStringLiteral(" | "));
    return text.replace(Fs, u'~').toStdString();
}

// Brings a text to exactly the given width, filling with blanks on the right and cutting what is
// too long.
QString Pad(const QString &text, int width)
{
    return (text + QString(width, u' ')).left(width);
}

// A key command from its body fields (each ended by FS).
QString Command(const QString &prefix, const QStringList &fields, int extra)
{
    QString body;
    for (const QString &field : fields)
        body += field + Fs;
    return prefix + u'1' + QStringLiteral("%1").arg(body.size() + extra, 4, 10, QLatin1Char('0')) + body;
}

class IluTest : public DoorLockRig
{
protected:
    void SetUp() override { begin(); }
    // Starts the driver anew with other settings, which also drops requests still open.
    void begin(const QString &options = QString()) { start(QStringLiteral("ILU"), RegisterDoorLockDrivers, options); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" RoomNum="101" )")
               + attrs + QStringLiteral("/>");
    }
};

TEST_F(IluTest, AKeyRequestBecomesTheKeyCommand)
{
    const char *const attrs
        = R"(KeyType="N" GuestName="Smith" GuestFormattedname="Dr Smith" GuestDeparture="240131" KeyOptions="12000000" GuestNum="4711" Track2="T2")";
    // The formatted name is taken before the plain one. A departure without a time gets 12:00, key
    // type N gives %0 and D gives %1. The options 12000000 are read by their digits, which leaves
    // 1,2 with the zeros skipped.
    const QStringList body = {" 2," + Pad("Dr Smith", 20), "\"101  ",           "$2024/01/31 12:00", "%0", "&1",
                              ")" + Pad("1,2", 15),        "," + Pad("4711", 8)};
    begin(QStringLiteral(R"(Use_Track2="N")"));
    EXPECT_EQ(Lines(send(request(QLatin1String(attrs)))), Lines({Command(QString(), body, 8)}))
        << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());

    // Behind the gateway: the encoder in front, the length two more.
    begin(QStringLiteral(R"(Use_Track2="N" ILU_VendorConfiguration="G")"));
    EXPECT_EQ(Lines(send(request(QStringLiteral(R"(KeyCoder="1" )") + QLatin1String(attrs)))),
              Lines({Command(QStringLiteral("01"), body, 10)}));

    // Suite rooms each once, a duplicate key, options that are no digit 1-8,
    // the track and the authorization number last.
    begin(QStringLiteral(R"(ILU_AuthorizationNumber=" 77 ")"));
    // Room 101 is both the room of the request and the first suite room, but is sent once. No
    // departure date is given, so the rig's day, 2026/01/05, goes with the requested 14:30. The
    // authorization number loses its blanks.
    EXPECT_EQ(Lines(send(request(QStringLiteral(
                  R"(KeyType="D" SuiteInfo="101|102|103" DepartureTime="1430" KeyOptions="90000000" Track2="T2")")))),
              Lines({Command(QString(),
                             {" 2," + Pad(" ", 20), "\"101  ", "\"102  ", "\"103  ", "$2026/01/05 14:30", "%1", "&1",
                              ")" + Pad("", 15), "," + Pad("", 8), "F202T2", "+77"},
                             8)}));
}

TEST_F(IluTest, AKeyResultOnTheDirectLineBeforeAnyRequestIsForAnUnusedEncoder)
{
    // The driver's own line is always defined, also before its first request.
    EXPECT_TRUE(receive(QStringLiteral("40018PSUCCESS")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder")));
    EXPECT_FALSE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder")));
}

TEST_F(IluTest, KeyResultsAnswerTheRequestOfTheirEncoder)
{
    begin(QStringLiteral(R"(ILU_VendorConfiguration="G" SingleThread="N")"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    // The reply starts with the encoder number 01. The P in it means success, and the E used
    // further down means an error whose text is passed on in ClearText.
    EXPECT_EQ(Lines(receive(QStringLiteral("0140018PSUCCESS"))),
              R"(<KeyAnswer AnswerStat="OK" KeyCoder="1" PathId="1" RoomNum="101" WSNum="7"/>)");
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    EXPECT_EQ(
        Lines(receive(QStringLiteral("0140018EBAD CARD"))),
        R"(<KeyAnswer AnswerStat="RY" ClearText="Error during key creation (E): BAD CARD" KeyCoder="1" PathId="1" RoomNum="101" WSNum="7"/>)");
    // The request is already answered, so a second result finds encoder 1 known but idle. Encoder
    // 9 was never named by a request and is therefore undefined.
    EXPECT_TRUE(receive(QStringLiteral("0140018PSUCCESS")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder")));
    EXPECT_TRUE(receive(QStringLiteral("0940018PSUCCESS")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder")));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    // A record of type 2 brings no answer and leaves the request open; one of type 9 is also
    // reported as unexpected.
    EXPECT_TRUE(receive(QStringLiteral("012x")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("019x")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received unexpected record type")));

    // Encoder 1 still has a request open here, yet the refusal comes at once, so the key type is
    // checked before a request is put in the queue.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="O" KeyCoder="1")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
}

// The lock's own answer comes in the code page of the driver node; the
// driver's local refusal is raised as it is.
TEST_F(IluTest, TheLocksAnswerIsRaisedFromTheNodesCodePage)
{
    // Written after the driver has started, so the code page has to take effect without a new
    // start.
    WriteConf(QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE"), QStringLiteral("ParseCharSet"), false,
              QStringLiteral("850"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
    // In code page 850 the byte 0x81 is ü. The answer may carry it as the character itself or as
    // the reference &#xFC;, and both are accepted.
    const QStringList answers = receive(BytesToDeviceString(QByteArray("40018EM\x81LLER")));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].contains(QStringLiteral("(E): M&#xFC;LLER"))
                || answers[0].contains(QStringLiteral("(E): M\u00FCLLER")))
        << answers[0].toStdString();

    EXPECT_TRUE(send(request(QStringLiteral("KeyType=\"O\" GuestNum=\"1\u00FC\""))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    const QString refusal = ActionText(sink.received[0]);
    EXPECT_TRUE(refusal.contains(QStringLiteral(R"(AnswerStat="UR")"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("GuestNum=\"1&#xFC;\""))
                || refusal.contains(QStringLiteral("GuestNum=\"1\u00FC\"")))
        << refusal.toStdString();
}

TEST_F(IluTest, DirectlyOneRequestAtATimeBehindTheGatewayOnePerEncoder)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2")"))).isEmpty()) << "one line";
    EXPECT_EQ(receive(QStringLiteral("40018PSUCCESS")).size(), 1);
    // The waiting request is not sent from within receive; it goes when the event loop runs next.
    loop.advance(5);
    EXPECT_EQ(sink.sent.size(), 1);

    begin(QStringLiteral(R"(ILU_VendorConfiguration="G" SingleThread="N")"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    // The numbers 1 and 01 name the same encoder, so this request waits while the one for encoder
    // 2 goes out.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="01")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2")"))).size(), 1) << "encoder 2 is free";
    // A cancel frees the encoder without an answer, and the waiting request then goes out with
    // prefix 01 and command digit 1.
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="1"/>)"));
    EXPECT_TRUE(sink.received.isEmpty());
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("011")));
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="8"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));
}

} // namespace
