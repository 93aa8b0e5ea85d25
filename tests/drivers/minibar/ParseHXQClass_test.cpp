// The HXQ minibar driver on the rig: its fixed-position records both ways,
// the options that shape them and the schemas they declare.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/minibar/MinibarDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class HxqTest : public DriverRig
{
protected:
    void startWith(const QString &typeAttrs = QString()) { start(QStringLiteral("HXQ"), RegisterMinibarDrivers, typeAttrs); }
};

struct SendCase
{
    const char *options;
    const char *action;
    std::vector<const char *> records;
};

TEST_F(HxqTest, ActionsBecomeFixedRecords)
{
    const SendCase cases[] = {
        {"", R"(<GuestIn RoomNum="101"/>)", {"320101"}},
        {R"(HXQ_RoomNum_Length="6")", R"(<GuestIn RoomNum="101"/>)", {"32000101"}},
        {R"(HXQ_RoomNum_Length="4")", R"(<GuestIn RoomNum="1234567"/>)", {"324567"}},
        {R"(HXQ_CI_SendCODate="Y")", R"(<GuestIn RoomNum="101" GuestDeparture="261231"/>)",
         {"320101                                          12312026"}},
        // Today stands in for a departure of five characters or fewer.
        {R"(HXQ_CI_SendCODate="Y")", R"(<GuestIn RoomNum="101" GuestDeparture="2612"/>)",
         {"320101                                          01052026"}},
        {R"(HXQ_CI_SendCODate="Y" HXQ_Send_Guestname="Y")",
         R"(<GuestdataChange RoomNum="101" GuestName="Plain" GuestFormattedname="Formatted Name" GuestDeparture="260110"/>)",
         {"320101Formatted Name                            01102026"}},
        {"", R"(<GuestdataChange RoomNum="101" GuestName="Plain"/>)", {}},
        {"", R"(<GuestOut RoomNum="101"/>)", {"310101"}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"", R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {"330101"}},
        {"", R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", {"340101"}},
        {"", R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", {}},
        {"", R"(<RoomEquipment RoomNum="101"/>)", {}},
        {"", R"(<NightauditStart Date="260105" Time="020000"/>)", {"36000000"}},
        {R"(HXQ_Send_NightAudit="N")", R"(<NightauditStart/>)", {}},
        {"", R"(<PostAnswer AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        startWith(QString::fromUtf8(c.options));
        QStringList expected;
        for (const char *record : c.records)
            expected.append(QString::fromUtf8(record));
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.options << " " << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(HxqTest, AClassOfServiceThatIsNoNumberFailsTheSend)
{
    startWith();
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="open"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseHXQClass/Send/")));
}

// The class of service is read as a number by the regional settings and
// compared as it stands: only the number 0 locks, any other number unlocks.
TEST_F(HxqTest, TheClassOfServiceIsComparedAsTheNumberItReads)
{
    for (const qortest::FlagText &f : qortest::FlagTexts()) {
        SCOPED_TRACE(f.text);
        const qortest::DecimalSeparatorScope separator(f.decimalSeparator);
        startWith();
        EXPECT_EQ(send(qortest::WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text)),
                  QStringList{f.number == 0 ? QStringLiteral("330101") : QStringLiteral("340101")});
        EXPECT_TRUE(sink.errors.empty());
    }
}

struct ReceiveCase
{
    const char *options;
    const char *record;
    std::vector<const char *> actions;
};

TEST_F(HxqTest, FixedRecordsBecomeActions)
{
    const ReceiveCase cases[] = {
        {"", "  00 0101 310105 1520  17  2 ProductName     13050  2255      ",
         {R"(<PostSimple RoomNum="101" Date="050131" Time="152000" SalesOutlet="17" MinibarArticle="17" MinibarArtNum="2" ClearText="ProductName" TotalAmount="13050" CheckNum="2255" PostType="C"/>)"}},
        {R"(HXQ_RoomNum_Length="6")", "  00 000101 310105 1520  17  2 ProductName     13050  2255      ",
         {R"(<PostSimple RoomNum="101" Date="050131" Time="152000" SalesOutlet="17" MinibarArticle="17" MinibarArtNum="2" ClearText="ProductName" TotalAmount="13050" CheckNum="2255" PostType="C"/>)"}},
        {R"(HXQ_SalesOutlet_LeadingZeros="R")", "  00 0101 310105 1520  07  2 Water           00000  0001",
         {R"(<PostSimple RoomNum="101" Date="050131" Time="152000" SalesOutlet="7" MinibarArticle="07" MinibarArtNum="2" ClearText="Water" TotalAmount="0" CheckNum="0001" PostType="C"/>)"}},
        {R"(HXQ_SalesOutlet_LeadingZeros="R")", "  00 0101 310105 1520  00  2 Water           00100  0001",
         {R"(<PostSimple RoomNum="101" Date="050131" Time="152000" SalesOutlet="0" MinibarArticle="00" MinibarArtNum="2" ClearText="Water" TotalAmount="100" CheckNum="0001" PostType="C"/>)"}},
        {R"(HXQ_RoomNum_Length="6")", "  99 000101 050699 0036  01",
         {R"(<RoomEquipment RoomNum="101" RoomStatus="01"/>)"}},
        {"", "  14 000000 310105 1520", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {R"(HXQ_Allow_DBSwap_Request="N")", "  14 000000 310105 1520", {}},
    };
    for (const ReceiveCase &c : cases) {
        startWith(QString::fromUtf8(c.options));
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.options << " " << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        EXPECT_TRUE(sink.mon.empty()) << c.record;
    }
}

TEST_F(HxqTest, UnknownRecordsAreOnlyShown)
{
    startWith();
    EXPECT_TRUE(receive(QStringLiteral("  12 0101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("ParseHXQClass/Received/ - Unexpected RecordType:  12 ")));
}

TEST_F(HxqTest, APostingCutShortReadsItsMissingFieldsAsEmpty)
{
    startWith();
    EXPECT_EQ(
        receive(QStringLiteral("  00 0101 310105 1520  17  2 Prod")),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" Date="050131" Time="152000" SalesOutlet="17" MinibarArticle="17" MinibarArtNum="2" ClearText="Prod" TotalAmount="0" PostType="C"/>)"}));
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(HxqTest, TheOptionsChooseTheSchemasDeclared)
{
    struct Case
    {
        const char *options;
        int out;
        bool guestdataChange;
        bool departure;
    };
    const Case cases[] = {
        {"", 5, false, false},
        {R"(HXQ_Send_NightAudit="N")", 4, false, false},
        {R"(HXQ_CI_SendCODate="Y")", 5, false, true},
        {R"(HXQ_CI_SendCODate="Y" HXQ_Send_Guestname="Y")", 6, true, true},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.options));
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), c.out) << c.options;
        EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 3) << c.options;
        EXPECT_EQ(driver->XmlOut()->GetSchemaNum(QStringLiteral("GuestdataChangeSchema_O")) >= 0, c.guestdataChange)
            << c.options;
        const QString guestIn = driver->XmlOut()->GetSchemaNameXml(QStringLiteral("GuestInSchema_O"));
        EXPECT_EQ(guestIn.contains(QStringLiteral("GuestDeparture")), c.departure) << c.options;
    }
    const QString equipment = driver->XmlOut()->GetSchemaNameXml(QStringLiteral("RoomEquipmentSchema_O"));
    EXPECT_TRUE(equipment.contains(QStringLiteral(R"(<attribute type="RoomNum" required="yes"/>)")))
        << equipment.toStdString();
}

TEST_F(HxqTest, ARoomLengthThatIsNoNumberFailsInit)
{
    startWith();
    WriteConf(typePath(), QStringLiteral("HXQ_RoomNum_Length"), false, QStringLiteral("four"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseHXQClass/Init/")));
}

} // namespace
