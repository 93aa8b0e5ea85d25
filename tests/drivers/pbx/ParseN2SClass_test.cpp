// The N2S driver on the rig: guest, room and wake-up actions to function and
// name records, call charges and room status from the switch.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/PbxDrivers.h"
#include "core/QorErrorModule.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Every test gets a driver with UseUnits at "0", so a call's meter figure is posted as pulses
// unless the test sets the option otherwise.
class N2STest : public DriverRig
{
protected:
    void SetUp() override
    {
        // The option is written only after the start, so a second Init has to take it up; clearing
        // the sink keeps what either Init left there out of the first test's checks.
        start(QStringLiteral("N2S"), RegisterPbxDrivers);
        WriteConf(typePath(), QStringLiteral("UseUnits"), false, QStringLiteral("0"));
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
};

TEST_F(N2STest, ActionsBecomeFunctionAndNameRecords)
{
    // A function record is "17", the room right-aligned in four places, a two-digit function and
    // four places for a time: "17 101410730" is room 101, function 41, 07:30. Room 12345 keeps its
    // last four digits. A name record is "1B", the room and the name, where GuestFormattedname
    // wins over GuestName, leading blanks go and 14 letters remain of the long name. A data change
    // blanks the name before it writes the new one. Equipment goes out as class of service, lamp,
    // do-not-disturb; a value marked "*", as in "*1", sends nothing.
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestShareflag="N" GuestName="Smith" GuestFormattedname="Mr J Smith"/>)",
         {"17 10120    ", "1B 101Mr J Smith"}},
        {R"(<GuestIn RoomNum="101" GuestShareflag="N"/>)", {"17 10120    ", "1B 101"}},
        {R"(<GuestIn RoomNum="12" GuestShareflag="N" GuestName="  Abcdefghijklmnopqrstu"/>)",
         {"17  1220    ", "1B  12Abcdefghijklmn"}},
        {R"(<GuestIn RoomNum="12345" GuestShareflag="N" GuestName="X"/>)", {"17234520    ", "1B2345X"}},
        {R"(<GuestdataChange RoomNum="101" GuestShareflag="N" GuestName="Jones"/>)", {"1B 101 ", "1B 101Jones"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101"/>)", {"17 10121    ", "1B 101 "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"17 10121    ", "1B 101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="*1" DoNotdisturb="1"/>)",
         {"17 10121    ", "17 10111    "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {"17 10120    ", "17 10101    ", "17 10110    "}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"17 10100    "}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Time="073000"/>)", {"17 101410730"}},
        {R"(<WakeupClear RoomNum="101"/>)", {"17 10140    "}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    // An action that yields no record, such as the check-out of a sharer, must still end with
    // result 0 and no error.
    for (const auto &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(send(SchemaDoc(c.action), &result), c.records) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// The bad class of service stops the whole Send: the valid do-not-disturb flag behind it is not
// sent either. The failure shows as one numbered error and as bit 0x40 of the result.
TEST_F(N2STest, AValueThatIsNoNumberFailsTheSend)
{
    qint32 result = 0;
    EXPECT_EQ(send(SchemaDoc(R"(<RoomEquipment RoomNum="101" ClassofService="x" DoNotdisturb="1"/>)"), &result),
              QStringList());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseN2SClass/Send/")));
    EXPECT_EQ(result & 0x40, 0x40);
    // Text that is no XML gives its own error number. It is found at index 0, so the error of the
    // send before is no longer in the list.
    send(QStringLiteral("no xml"), &result);
    EXPECT_EQ(sink.errors.at(0).number, Xml_Parse);
}

// A flag is read as a number and compared as it stands: class of service 0
// bars, any other number does not; the lamp and do-not-disturb are on only
// for the number 1.
TEST_F(N2STest, FlagsAreComparedAsTheNumbersTheyRead)
{
    // How a text reads as a number can depend on the decimal separator, so each text is tried
    // under the separator it belongs to, and f.number is the value expected from it.
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text))),
                  QStringList({f.number == 0 ? "17 10121    " : "17 10120    "}));
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text))),
                  QStringList({f.number == 1 ? "17 10101    " : "17 10100    "}));
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text))),
                  QStringList({f.number == 1 ? "17 10111    " : "17 10110    "}));
        EXPECT_TRUE(sink.errors.empty());
    }
    // A text that is no number is not taken as 0, which would send function 10; it fails the Send
    // with one error and no record.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", text)), &result)
                        .isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(N2STest, SwitchRecordsBecomeActions)
{
    // Counted from 0, the room starts at 2, the meter figure ends at 11, the date is at 12, the
    // time at 16, the duration at 20 and the dialled number at 27. The record has no year and no
    // seconds of the time: 0227 and 1520 become 260227 and 152000. The February date lies ahead of
    // the rig's January clock and still keeps the current year.
    const QString charge = QStringLiteral("23101    35902271520000425 012345678901234567");
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" MeterPulse="359" PostType="T" Date="260227" Time="152000" Duration="000425" DialedDigits="012345678901234567"/>)"}));
    // The new head is 12 characters long, so everything from the date on stays in place. A meter
    // figure of zeros must come out as "0", not as an empty value.
    EXPECT_EQ(
        receive(QStringLiteral("23101 000000") + charge.mid(12)).value(0).contains(QLatin1String("MeterPulse=\"0\"")),
        true);
    // December's call read in January belongs to the year before.
    QString december = charge;
    december.replace(12, 4, QStringLiteral("1231"));
    EXPECT_TRUE(receive(december).value(0).contains(QLatin1String("Date=\"251231\"")));
    // Status 31 gives room status 1. Status 41 gives no action and no monitor line either, unlike
    // the unknown record type 25 below, which is reported.
    EXPECT_EQ(receive(QStringLiteral("27101 31")), ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("27101 41")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("25101 31")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported.")));
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.errors.empty());

    // With UseUnits at "1" the same figure 359 is posted as an amount with PostType C, and
    // MeterPulse must be gone so that the call is not counted in both ways. The Init is needed for
    // the new value to take effect.
    WriteConf(typePath(), QStringLiteral("UseUnits"), false, QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    const QStringList asCharge = receive(charge);
    EXPECT_TRUE(asCharge.value(0).contains(QLatin1String("TotalAmount=\"359\"")));
    EXPECT_TRUE(asCharge.value(0).contains(QLatin1String("PostType=\"C\"")));
    EXPECT_FALSE(asCharge.value(0).contains(QLatin1String("MeterPulse")));
}

TEST_F(N2STest, LinkStartAnnouncesTheSchemasAndResendsTheKeptAction)
{
    // A record still kept from before would stop this test's action from being kept, so the store
    // is emptied first.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    qint32 result = 0;
    send(SchemaDoc(R"(<WakeupClear RoomNum="101"/>)"), &result);
    EXPECT_EQ(result & 8, 8);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // A second failure while one is kept keeps no other.
    send(SchemaDoc(R"(<WakeupSet RoomNum="102" Time="070000"/>)"));
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_TRUE(kept.contains(QLatin1String("WakeupClear")));
    sink.sendResultBits = 0;
    // In this state the LinkStart neither announces anything nor resends the kept action; both
    // wait for LinkStartReq.
    host.linkState = LinkStart;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"17 10140    "}));
    // The link description comes first, then ten schemas, then LinkAlive. The kept action has been
    // resent by then and is dropped from the store, so a later link start does not send it twice.
    ASSERT_EQ(sink.received.size(), 1u + 10u + 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QLatin1String("<LinkDescription")));
    for (const char *attr : {"InterfaceFamily=\"PB\"", "VerNum=\"1.4\"", "FktLogo=\"N2S\""})
        EXPECT_TRUE(sink.received.first().contains(QLatin1String(attr))) << attr;
    EXPECT_TRUE(sink.received.at(1).contains(QLatin1String("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QLatin1String("<LinkStart")));
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QLatin1String("<LinkEnd")));
}

// UseUnits has no default: without it Init returns false and leaves an error with a description.
TEST_F(N2STest, AMissingOptionFailsInit)
{
    DeleteConf(typePath(), QStringLiteral("UseUnits"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().descr.isEmpty(), false);
}

} // namespace
