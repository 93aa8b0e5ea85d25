// The HLS door-lock driver on the rig: guest records and key requests to
// the lock system's tagged records, its key answers and room states back,
// two encoders with one busy, the parking type without keys, and a record
// kept for the next link start when it was not delivered.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/ParseHLSClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/ValueTests.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Checks the HLS driver's tagged records in both directions: guest events and key requests become
// fields joined by bars, and the lock system's KA and RE records become KeyAnswer and
// RoomEquipment. Key requests are tracked per encoder, so an answer is matched by its KC field and
// a second request for a busy encoder waits. The last test goes through the link start, where a
// record that failed to go out is taken from the configuration and sent again. Joining the records
// into one text lets a comparison catch extra ones too.
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" / ")).toStdString();
}

// The tests start with SingleThread set to N, so that requests for different encoders can be out
// together.
class HlsTest : public DoorLockRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("HLS"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    }
    // KeyCoder and KeyType are left to the caller, because the tests choose the encoder and the
    // key type per request.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(
                   R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="12" PathId="1" RoomNum="101" GuestNum="4711" )")
               + attrs + QStringLiteral("/>");
    }
};

// One row: the message as XML and the tagged record expected, without driver options since the
// rows share one start.
struct RecordCase
{
    const char *xml;
    const char *record;
};

TEST_F(HlsTest, GuestRecordsAndKeyRequestsBecomeTaggedRecords)
{
    // The track is 16 characters: the first argument, the room filled with zeros to seven and the
    // guest number filled to eight, so 1, 0000101 and 00004711.
    EXPECT_EQ(ParseHLSClass::BuildTrack2(QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("4711")),
              QStringLiteral("1000010100004711"));
    // For GuestIn a share flag other than Y, such as X, gives GSN. The formatted name wins over
    // the name and loses its trailing blank, and departure 240131 without a time gets 1200.
    // GuestOut carries the guest number with share flag Y but not with N. The last row has no
    // PathId, and its track begins with a blank instead of 1.
    const RecordCase cases[] = {
        {R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestNum="4711" GuestShareflag="Y" GuestName="Smith" GuestFormattedname="Dr Smith " GuestDeparture="240131" KeyOptions="12"/>)",
         "GI|RN101|G#4711|KGR|$21000010100004711|KO12|GSY|GNDr Smith|GD2401311200"},
        {R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestNum="4711" GuestShareflag="X"/>)",
         "GI|RN101|G#4711|KGR|$21000010100004711|GSN"},
        {R"(<GuestdataChange xmlns="x-schema:GuestdataChangeSchema_O" RoomNum="101" GuestNum="4711"/>)",
         "GC|RN101|G#4711"},
        {R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101" GuestNum="4711" GuestShareflag="N"/>)",
         "GO|RN101"},
        {R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101" GuestNum="4711" GuestShareflag="Y"/>)",
         "GO|RN101|G#4711"},
        {R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="12" PathId="1" RoomNum="101" GuestNum="4711" KeyCoder="1" KeyType="D"/>)",
         "KR|KC1|WS12|K#1|$21000010100004711"},
        {R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="12" RoomNum="101" GuestNum="4711" KeyCoder="2" KeyType="N"/>)",
         "KR|KC2|WS12|K#1|$2 000010100004711"},
    };
    // The driver is not restarted between rows and no key request is answered, so each key request
    // needs an encoder of its own: 1 and 2 here and 3 below. A reused one would make the request
    // wait and the row fail.
    for (const RecordCase &c : cases) {
        EXPECT_EQ(Lines(send(QLatin1String(c.xml))), c.record)
            << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // The unsupported type O sends no record but is answered with UR, so the PMS side does not
    // wait for an encoder.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="O")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Unsupported Key Type, command cancelled")));
}

TEST_F(HlsTest, KeyAnswersAndRoomStates)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    // The record says WS1 while the request came from workstation 12. The match goes by encoder 1,
    // and the answer takes workstation, room and guest from the request.
    EXPECT_EQ(
        Lines(receive(QStringLiteral("KA|KC1|WS1|ASOK"))),
        R"(<KeyAnswer AnswerStat="OK" GuestNum="4711" KeyCoder="1" PathId="1" RoomNum="101" Track2="1000010100004711" WSNum="12"/>)");
    // The same answer a second time finds encoder 1 known but without a request, so it is not
    // passed on twice.
    EXPECT_TRUE(receive(QStringLiteral("KA|KC1|WS1|ASOK")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder")));
    // Encoder 2 had no request in this test, which gives a different warning from the known but
    // idle encoder above.
    EXPECT_TRUE(receive(QStringLiteral("KA|KC2|WS456|ASRY")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder")));
    // Without a KC field there is nothing to match by; the workstation is not used in its place.
    EXPECT_TRUE(receive(QStringLiteral("KA|WS456|ASRY")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record without encoder information")));
    EXPECT_EQ(Lines(receive(QStringLiteral("RE|RN101|RS2"))), R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)");
    EXPECT_TRUE(receive(QStringLiteral("RE|RS2")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received RE record without room number")));
    // An unknown record type is shown at monitor level 4, while the faulty KA and RE records above
    // appear at level 2.
    EXPECT_TRUE(receive(QStringLiteral("XX|RN1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Warning: Received unexpected record type")));
}

TEST_F(HlsTest, TwoEncodersInParallelWithOneBusy)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    // Encoder 1 is busy, so this request waits, while the next one for encoder 2 goes straight
    // out.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    // The answer has no WS field; the encoder alone is enough to complete the request.
    EXPECT_EQ(receive(QStringLiteral("KA|KC1|ASOK")).size(), 1);
    loop.advance(5);
    EXPECT_EQ(Lines(sink.sent), "KR|KC1|WS12|K#1|$21000010100004711");
    // Encoder 9 was never used, so the cancel finds nothing to free and only an error line
    // appears.
    send(QStringLiteral(R"(<CancelRequest WSNum="12" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error determining KeyEncoder-Index")));
}

TEST_F(HlsTest, TheParkingSystemHasNoKeysAndAnUndeliveredRecordIsSentAgainAtLinkStart)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sink.received.size(), 9u) << "description, five out, two in, LinkAlive";
    // The parking type announces fewer records: six messages at link start against nine for the
    // type with keys.
    start(QStringLiteral("HLS_CAP"), RegisterDoorLockDrivers);
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sink.received.size(), 6u) << "description, three out, one in, LinkAlive";

    start(QStringLiteral("HLS"), RegisterDoorLockDrivers);
    host.linkState = LinkAlive;
    // Makes the sink report the next send as failed, so that the driver has an undelivered record
    // to keep.
    sink.sendResultBits = 4;
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)"));
    // The kept record lies in the configuration under LinkProtRec and not just in the driver's
    // memory.
    EXPECT_TRUE(HasText(Variant(ReadConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("LinkProtRec"), true))));
    // Sending must work again before the link start, because the kept record goes out then.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(Lines(sent), "GO|RN101");
    // Once sent the entry has to be gone, or the next link start would report the same check-out
    // again.
    EXPECT_FALSE(HasText(Variant(ReadConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("LinkProtRec"), true))));
}

} // namespace
