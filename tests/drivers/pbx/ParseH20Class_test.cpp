// The H20 driver on the rig: actions to its fixed-width records, the
// switch's records with their acknowledgements through the send queue, the
// schema options and the start record at link start.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseH20Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joins the pieces of a record so that its columns can be read one by one: 3 for the type, 4 for
// the room, 17 for the name, 4 for the language and 1 for the VIP mark, 29 in all.
QString Rec(std::initializer_list<const char *> pieces)
{
    QString record;
    for (const char *piece : pieces)
        record += QString::fromLatin1(piece);
    return record;
}

class H20Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("H20"), RegisterPbxDrivers); }
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col));
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        // Comes last, so that later checks do not see anything the new start has reported.
        sink.clear();
    }
    QStringList records(const char *xml, qint32 *result = nullptr)
    {
        return send(OutActionXml(QString::fromUtf8(xml)), result);
    }
};

struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(H20Test, ActionsBecomeFixedRecords)
{
    // Room 10123 is cut to its first four characters. A plain name gets a comma, a formatted one
    // is cut at 17 columns without it. The swap flag turns 101 into 103 and 102 into 104, and lets
    // a shared guest's check-out through that is otherwise held back. The classes of service 0, 1,
    // 2 and 3 map to 140, 143, 142 and 141, while *0 sends nothing.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Abc"/>)", {Rec({"101", "101 ", "Abc,             ", "EN  ", " "})}},
        {R"(<GuestIn RoomNum="10123" GuestName="Smith" GuestVip="1" ClassofService="1"/>)",
         {Rec({"101", "1012", "Smith,           ", "EN  ", "V"}), "1431012"}},
        {R"(<GuestIn RoomNum="101" GuestFormattedname="A name of more than 17" SwapFlag="Y" ClassofService="3"/>)",
         {Rec({"103", "101 ", "A name of more th", "EN  ", " "})}},
        {R"(<GuestIn RoomNum="101" ClassofService="0"/>)", {Rec({"101", "101 ", "                 ", "EN  ", " "}), "140101 "}},
        {R"(<GuestOut RoomNum="101"/>)", {QStringLiteral("102101 ") + QString(22, u' ')}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {QStringLiteral("104101 ") + QString(22, u' ')}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="3" MessageLightstatus="1"/>)", {"141101 ", "131101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {"130101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", {"142101 "}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"151101 0630"}},
        {R"(<WakeupClear RoomNum="101"/>)", {}},
        {R"(<WakeupClear RoomNum="101" Time="0630"/>)", {"150101 0630"}},
        {R"(<DataThrough Cryptogram="2011 2"/>)", {"2011 2"}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(records(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// The record splits into type 12, status 5, room 101 and user 123456. The acknowledgement repeats
// its first three characters, 125, behind 201 and is queued with priority 4.
TEST_F(H20Test, RoomStatusIsAcknowledgedThroughTheQueue)
{
    EXPECT_EQ(receive(QStringLiteral("125101 123456")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="5" UserID="123456"/>)"}));
    EXPECT_EQ(queued(), QStringList({"201125"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_TRUE(receive(QStringLiteral("21All fine")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Status: All fine")));
    EXPECT_TRUE(receive(QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseH20Class/Received/ - Unexpected RecordType:99")));
}

// Option M silences the resync request 22 but keeps both inbound schemas; N takes one of them
// away. The seventh outbound schema comes with _SendNameChange, under which a name change goes out
// as type 110. The counts follow the options after reinit.
TEST_F(H20Test, SwapRequestsAndSchemasByTheOptions)
{
    EXPECT_EQ(receive(QStringLiteral("22")),
              ActionTexts({R"(<DataResync RequestType="296" Date="260105" Time="120000"/>)"}));
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 6);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 2);
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("M"));
    setOption(QStringLiteral("_SendNameChange"), QStringLiteral("Y"));
    reinit();
    EXPECT_TRUE(receive(QStringLiteral("22")).isEmpty());
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 7);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 2);
    EXPECT_EQ(records(R"(<GuestdataChange RoomNum="101" GuestName="Abc"/>)"),
              QStringList({Rec({"110", "101 ", "Abc,             ", "EN  ", " "})}));
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("N"));
    reinit();
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 1);
}

TEST_F(H20Test, LinkStartSendsTheStartRecordThenLinkAlive)
{
    // Has to be set before the action. The call below is made for its effects, which are then read
    // from the sink: one record 210, LinkDescription as the first action and LinkAlive as the
    // last.
    host.linkState = LinkStartReq;
    records("<LinkStart/>");
    EXPECT_EQ(sink.sent, QStringList({"210"}));
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkDescription")));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
}

TEST_F(H20Test, AFailedFirstRecordWithholdsTheRest)
{
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    // With class of service 1 a check-in normally sends two records, 101 and then 143, as the
    // table above shows. Here the first one fails, so the second must not follow and the count
    // stays at 1.
    EXPECT_EQ(records(R"(<GuestIn RoomNum="101" ClassofService="1"/>)").size(), 1);
}

} // namespace
