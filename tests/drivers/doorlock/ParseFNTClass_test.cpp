// The FNT door-lock driver on the rig: key requests, key data changes and
// deletes to their fixed-width records, the device's opcodes to key
// answers, and two encoders on the line, one of them busy.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Checks how the FNT driver turns requests into fixed-width records and matches the device's
// answers to them by encoder. Requests go in through send, and receive plays the device's answers.
// Each encoder takes one request at a time: a second one for the same encoder waits until an
// answer, a cancel or the time-out frees it, while other encoders go on. Records are compared as
// one joined text, so an extra or missing record also fails the comparison and shows in the
// message.
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

// Fills up and cuts in one step: width blanks are appended and the first width characters kept, so
// the result has exactly that width whether the text was shorter or longer.
QString Pad(const QString &text, int width)
{
    return (text + QString(width, u' ')).left(width);
}

class FntTest : public DoorLockRig
{
protected:
    void SetUp() override
    {
        // The tests run with SingleThread set to N, and the parallel test relies on two encoders
        // being busy at once. A test that calls start itself has to pass the option again.
        start(QStringLiteral("FNT"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(
                   R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="WS7" PathId="1" RoomNum="101" )")
               + attrs + QStringLiteral("/>");
    }
    static QString change(const QString &attrs)
    {
        return QStringLiteral(
                   R"(<KeydataChange xmlns="x-schema:KeydataChangeSchema_O" WSNum="WS7" PathId="1" RoomNum="101" )")
               + attrs + QStringLiteral("/>");
    }
    // A device answer: workstation, opcode, encoder.
    static QString answerOf(const char *opcode, const char *encoder)
    {
        // The opcode stands at offset 16 and the encoder at offset 18, so the workstation must
        // fill its 16 characters and the encoder must be one character.
        return Pad(QStringLiteral("WS7"), 16) + QLatin1String(opcode) + QLatin1String(encoder) + u'0';
    }
};

// One row: driver options, the request as XML and the complete record expected.
struct RecordCase
{
    const char *options;
    QString xml;
    QString record;
};

TEST_F(FntTest, EachCommandBecomesItsRecord)
{
    // The workstation opens the records and the room follows the command. In "CI310" CI is the
    // command for type N, 3 the encoder and 1 the key count.
    const QString head = Pad(QStringLiteral("WS7"), 16);
    const QString room = Pad(QStringLiteral("101"), 15);
    // The rig's clock stands on 2026-01-05.
    const RecordCase cases[] = {
        {"", request(R"(KeyType="N" KeyCoder="3" GuestName="Smith" KeyOptions="YY")"),
         head + "CI310" + room + Pad("Smith", 15) + "000000" + "0105" + "12" + "YYNNNNNN"},
        {"",
         request(
             R"(KeyType="D" KeyCoder="12" GuestName="Smith" GuestFormattedname="Dr Smith" KeyOptions="Y Y" GuestDeparture="260110" DepartureTime="1130")"),
         head + "DU210" + room + Pad("Dr Smith", 15) + "000000" + "0110" + "11" + "Y0YNNNNN"},
        {R"(FNT_DuplicateKeys_Option="1")", request(R"(KeyType="N" KeyCoder="3" KeyCount="12" KeyOptions="")"),
         head + "CI320" + room + Pad(" ", 15) + "000000" + "0105" + "12" + "NNNNNNNN"},
        {R"(FNT_DuplicateKeys_Option="1")", request(R"(KeyType="N" KeyCoder="3" KeyCount="0" KeyOptions="")"),
         head + "CI310" + room + Pad(" ", 15) + "000000" + "0105" + "12" + "NNNNNNNN"},
        {"", request(R"(KeyType="N" KeyCoder="3" KeyOptions="Y" SuiteInfo="a|b|c|d|e|f|g")"),
         head + "CI310" + room + Pad(" ", 15) + "000000" + "0105" + "12" + "YNNNNNNN" + Pad("a", 15) + Pad("b", 15)
             + Pad("c", 15) + Pad("d", 15) + Pad("e", 15) + Pad("f", 15)},
        {"",
         change(
             R"(KeyCoder="4" KeyOptions="Y1xO|Y" GuestName="Smith|Jones" GuestDeparture="260112|260113" DepartureTime="|10")"),
         head + "MO410" + room + Pad("Smith", 15) + "000000" + "0112" + "12" + "OONONNNN"},
    };
    for (const RecordCase &c : cases) {
        // The blank before SingleThread keeps it a separate attribute when a row brings its own
        // option. The restart also frees the encoders that earlier rows left waiting for an
        // answer.
        start(QStringLiteral("FNT"), RegisterDoorLockDrivers,
              QString::fromUtf8(c.options) + QStringLiteral(R"( SingleThread="N")"));
        EXPECT_EQ(Lines(send(c.xml)), c.record.toStdString())
            << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        // A key request or change is not answered on sending; the KeyAnswer waits for the device.
        EXPECT_TRUE(sink.received.isEmpty());
    }
    // A delete is answered at once; the device does not answer it.
    const QStringList sent = send(QStringLiteral(
        R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" WSNum="WS7" PathId="1" RoomNum="101" KeyCoder="3"/>)"));
    // The delete record ends after the room, and its first digit is 1 although the request names
    // encoder 3.
    EXPECT_EQ(Lines(sent), (head + "CO110" + room).toStdString());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="OK")")));
}

TEST_F(FntTest, TheDevicesOpcodesAnswerTheRequestOfTheirEncoder)
{
    // FI is success, EB busy and EF retry; ZZ stands for an opcode the driver does not know, which
    // ends the request with UR and a warning.
    const std::pair<const char *, const char *> cases[] = {{"FI", "OK"}, {"EB", "BY"}, {"EF", "RY"}, {"ZZ", "UR"}};
    for (const auto &[opcode, status] : cases) {
        // Encoder 3 is used in each round, so this also shows that every answer, the unknown
        // opcode included, frees the encoder.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="3" KeyOptions="")"))).size(), 1);
        EXPECT_EQ(Lines(receive(answerOf(opcode, "3"))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1" KeyCoder="3" PathId="1" RoomNum="101" WSNum="WS7"/>)")
                      .arg(QLatin1String(status))
                      .toStdString())
            << opcode;
    }
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received unsupported opcode")));
    // No request went to encoder 9, so the answer has nothing to belong to and is only shown.
    EXPECT_TRUE(receive(answerOf("FI", "9")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    // A two-character key coder is known to the device by its last one, and
    // so is its answer.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="12" KeyOptions="")"))).size(), 1);
    // The device answers as encoder 2, but the KeyAnswer must carry the KeyCoder of the request,
    // 12, for the PMS to recognize it.
    const QStringList got = receive(answerOf("FI", "2"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(KeyCoder="12")")));

    // The small d is no valid key type. Here the request is answered with UR at once and no record
    // is sent.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="d" KeyCoder="3")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
}

TEST_F(FntTest, TwoEncodersInParallelWithOneBusy)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1" KeyOptions="")"))).size(), 1);
    // The guest names G102 to G105 mark the waiting requests, so that the record sent later can be
    // told from the one before it.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1" GuestName="G102" KeyOptions="")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2" KeyOptions="")"))).size(), 1)
        << "encoder 2 is free while 1 is busy";
    // The answer of encoder 2 must not release the request that waits for encoder 1.
    EXPECT_EQ(receive(answerOf("FI", "2")).size(), 1);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_EQ(receive(answerOf("FI", "1")).size(), 1);
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("G102")));

    // A cancel, or the time-out, frees an encoder as well.
    sink.clear();
    // G102 is on encoder 1 without an answer, so G103 waits until the cancel below.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1" GuestName="G103" KeyOptions="")"))).isEmpty());
    send(QStringLiteral(R"(<CancelRequest WSNum="WS7" PathId="1" KeyCoder="1"/>)"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("G103")));
    // Sets the time-out to 25 s while G103 is already on the encoder.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="25"/>)"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1" GuestName="G104" KeyOptions="")"))).isEmpty());
    // The time-out is checked once a second against the time-out of that
    // moment: the request already on the encoder now has 25 s too, and the
    // encoder is free at the first tick after that deadline.
    loop.advance(11100);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the request on the encoder has 25 s now";
    // Together with the step before this makes 26.1 s, past the 25 s and the next one-second tick,
    // so G103 times out and G104 follows.
    loop.advance(15000);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("G104")));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1" GuestName="G105" KeyOptions="")"))).isEmpty());
    // G105 now waits behind G104. 24 s more are too few, and the further 2.1 s pass the deadline
    // and the tick after it.
    loop.advance(24000);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(2100);
    EXPECT_EQ(sink.sent.size(), 1);
    // No request in this test used encoder 8, so the cancel finds no encoder to free and is only
    // shown.
    send(QStringLiteral(R"(<CancelRequest WSNum="WS7" PathId="1" KeyCoder="8"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));
}

TEST_F(FntTest, TheLinkStartsAtOnce)
{
    // The state is set by hand, as no link controller runs behind the rig to request the start.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 7) << "description, four out, one in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="1.3")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="FNT")")));
    EXPECT_TRUE(sink.received[6].startsWith(QStringLiteral("<LinkAlive")));
}

} // namespace
