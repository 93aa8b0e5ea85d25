// The TNO driver on the rig: actions to its typed records, the switch's
// call charges (both layouts) and wake-up records to actions, link start
// with a parked action, and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseTNOClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pbx/PbxActionText.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The action as the PMS side sends it.
QString Out(const char *xml)
{
    // The two names listed are actions for which the driver sends no record, as the table of sends
    // below shows.
    return WithOutSchema(xml, {QStringLiteral("WakeupClear"), QStringLiteral("DataThrough")});
}

// A call charge of the older layout (51 characters): route, extension,
// dialled number, five free, duration flag, one free, pulses, seconds,
// day, month, year, hour, minute.
QString OldCharge(const char *ext, const char *flag, const char *pulses, const char *seconds)
{
    // The pieces add up to 51 when the extension has five characters, the flag one, and pulses and
    // seconds four each. A text of another width would change the length and move the fields
    // behind it, so callers write them out, as in "00101" and "0012".
    return Rec({"00012", ext, "0049301234      ", "xxxxx", flag, " ", pulses, seconds, "05", "01", "26", "16", "15"});
}

// The newer layout (57 characters): type "01", a route of three, and six
// more free characters.
QString NewCharge(const char *ext, const char *flag, const char *pulses, const char *seconds)
{
    // The pieces make 57 with the same widths as in the older layout. Date and time are fixed at
    // 31 December 2025, 09:30, so a charge that took the clock's date would show up.
    return Rec({"01", "R1 ", ext, "0049301234      ", "xxxxxxxxxxx", flag, " ", pulses, seconds, "31", "12", "25",
                "09", "30"});
}

// Its own reinit() also empties the sink. The tests can therefore demand an empty monitor list
// without counting what Init writes there.
class TnoTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("TNO"), RegisterPbxDrivers);
        reinit();
    }
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col));
        // Init leaves a line on the monitor, and later checks that the monitor is empty would fail
        // on it.
        sink.clear();
    }
};

// Runs the actions through one driver with unchanged options and compares the records in full,
// including their order: on check-in the line is released before the name is sent.
TEST_F(TnoTest, ActionsBecomeTypedRecords)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // A line record is 04, the room in five digits, and 11 to release or 22 to bar. The name
    // record is 06, the room and the name, cut to 14 characters, so "Smith, John Alexander" ends
    // at "Al"; an empty name is sent as one blank. A room is trimmed before it is filled, " 12 "
    // giving 00012. A wake-up is 07, the room, the time in four characters and a 1: " 7" is
    // trimmed and filled on the right to "7   ".
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith"/>)", {"040010111", "0600101Smith"}},
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Smith, John Alexander"/>)",
         {"040010111", "0600101Smith, John Al"}},
        {R"(<GuestIn RoomNum="101"/>)", {"040010111", "0600101 "}},
        {R"(<GuestIn RoomNum="1234567"/>)", {"043456711", "0634567 "}},
        {R"(<GuestdataChange RoomNum=" 12 " GuestName="Meier"/>)", {"0600012Meier"}},
        {R"(<GuestOut RoomNum="101"/>)", {"040010122"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"040010122"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {"040010122"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService=" 00 "/>)", {"040010122"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="3"/>)", {"040010111"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Date="260105" Time="073000"/>)", {"07001010730" "1"}},
        {R"(<WakeupSet RoomNum="101" Time=" 7"/>)", {"07001017   1"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {R"(<WakeupClear RoomNum="101"/>)", {}},
        {R"(<DataThrough Cryptogram="040010111"/>)", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        // Actions that send nothing, such as the "*0" class of service or WakeupClear, are passed
        // over quietly and must not count as errors.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// A text that is no number must neither bar nor release the extension. The error number tells this
// type mismatch from the general parse errors expected of records further down.
TEST_F(TnoTest, ClassOfServiceThatIsNoNumberFailsTheSend)
{
    qint32 result = 0;
    EXPECT_TRUE(send(Out(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, System_IncompatibleType);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTNOClass/Send/")));
    EXPECT_EQ(result, 0) << "the failure is reported, the result word left alone";
}

// The class of service bars the extension only when it is the number 0: a
// fraction or a number beyond 32 bits releases it; text that is no number
// is the type mismatch.
TEST_F(TnoTest, ClassOfServiceIsComparedAsTheNumberItHolds)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Set before the text is converted, as a comma or a point in it is judged by this
        // separator.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // WithFlag() returns a QString but Out() takes a char pointer. The temporary byte array
        // lives to the end of the whole expression, so the pointer stays valid for the call;
        // storing it for a later statement would leave it dangling.
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text).toUtf8().constData())),
                  QStringList({f.number == 0 ? "040010122" : "040010111"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text).toUtf8().constData())).isEmpty());
        // The next line reads the first error, so the test must not go on with an empty list.
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, System_IncompatibleType);
    }
}

struct ReceiveCase
{
    // The layout of the call charges, 0 for the older and 1 for the newer one. Wake-up records are
    // expected to read the same under both.
    const char *format;
    QString record;
    std::vector<const char *> actions;
};

// Covers both charge layouts and the short wake-up records, and demands that neither errors nor
// monitor lines come along, even for records that give no action.
TEST_F(TnoTest, SwitchRecordsBecomeActions)
{
    // Seconds are turned into hours, minutes and seconds: 3725 is 1 hour, 2 minutes and 5 seconds,
    // hence 010205. The route is trimmed, "R1 " giving R1, but keeps its zeros, 00012, while the
    // room loses them, 02101 giving 2101. In type 07 the last digit is the outcome: 1 is OK, 2 is
    // NR and 9 gives UR. In type 08 the digit after the room sets with 1 and clears with 2; 3
    // gives nothing, like an empty record.
    const ReceiveCase cases[] = {
        {"0",
         OldCharge("00101", "0", "0012", "0017"),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049301234" Duration="000017" MeterPulse="12" PostType="T" Date="260105" Time="161500" PostRoute="00012"/>)"}},
        // The flag "1" gives no duration; neither do blanks.
        {"0",
         OldCharge("00101", "1", "0012", "0017"),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049301234" MeterPulse="12" PostType="T" Date="260105" Time="161500" PostRoute="00012"/>)"}},
        {"0",
         OldCharge("00101", "0", "0000", "    "),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049301234" MeterPulse="0" PostType="T" Date="260105" Time="161500" PostRoute="00012"/>)"}},
        {"0",
         OldCharge("00101", "0", "0001", "3725"),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049301234" Duration="010205" MeterPulse="1" PostType="T" Date="260105" Time="161500" PostRoute="00012"/>)"}},
        {"1",
         NewCharge("02101", "0", "0003", "0017"),
         {R"(<PostSimple RoomNum="2101" DialedDigits="0049301234" Duration="000017" MeterPulse="3" PostType="T" Date="251231" Time="093000" PostRoute="R1"/>)"}},
        {"1", QStringLiteral("07001011"), {R"(<WakeupResult RoomNum="101" AnswerStat="OK"/>)"}},
        {"1", QStringLiteral("07001012"), {R"(<WakeupResult RoomNum="101" AnswerStat="NR"/>)"}},
        {"1", QStringLiteral("07001019"), {R"(<WakeupResult RoomNum="101" AnswerStat="UR"/>)"}},
        {"0", QStringLiteral("07001011"), {R"(<WakeupResult RoomNum="101" AnswerStat="OK"/>)"}},
        {"1", QStringLiteral("080010110730"), {R"(<WakeupSet RoomNum="101" Time="073000"/>)"}},
        {"0", QStringLiteral("080010110730"), {R"(<WakeupSet RoomNum="101" Time="073000"/>)"}},
        {"1", QStringLiteral("080010120730"), {R"(<WakeupClear RoomNum="101"/>)"}},
        {"1", QStringLiteral("080010130730"), {}},
        {"1", QString(), {}},
    };
    for (const ReceiveCase &c : cases) {
        // No reinit() follows: the layout is looked up while a record is being received, so a
        // changed setting holds from the next record on.
        setOption(QStringLiteral("_ChargeFormat"), QLatin1String(c.format));
        sink.clear();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        EXPECT_TRUE(sink.mon.empty()) << c.record.toStdString();
    }
}

TEST_F(TnoTest, OlderLayoutReadsEveryOtherRecordAsACallCharge)
{
    setOption(QStringLiteral("_ChargeFormat"), QStringLiteral("0"));
    // A wake-up type of 44 characters or more is a call charge there.
    QString longWakeup = OldCharge("00101", "0", "0012", "0017");
    // Replaces the first two characters and leaves the length at 51. In this layout they belong to
    // the route, which becomes 07012, so the record must not be taken for a wake-up.
    longWakeup.replace(0, 2, QStringLiteral("07"));
    ASSERT_EQ(receive(longWakeup).size(), 1);
    EXPECT_TRUE(sink.received.at(0).contains(QStringLiteral("<PostSimple")));
    sink.clear();
    QString otherType = OldCharge("00101", "0", "0012", "0017");
    // The newer layout reports a leading 99 as not supported. Here it is again just the start of a
    // route.
    otherType.replace(0, 2, QStringLiteral("99"));
    ASSERT_EQ(receive(otherType).size(), 1);
    EXPECT_TRUE(sink.received.at(0).contains(QStringLiteral("<PostSimple")));
    EXPECT_TRUE(sink.mon.empty()) << "no record type is unsupported there";
}

// Separates the two ways of turning a record down: an unknown type leaves a monitor line, while a
// bad length, layout or extension is an error.
TEST_F(TnoTest, RecordsItDoesNotTakeAreReported)
{
    setOption(QStringLiteral("_ChargeFormat"), QStringLiteral("1"));
    sink.clear();
    EXPECT_TRUE(receive(QStringLiteral("99001011")).isEmpty());
    // The count comes first because the next two lines index the entry. A second monitor line
    // would be a failure too.
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_EQ(sink.mon[0].type, MonMessLvl2);
    EXPECT_EQ(sink.mon[0].value.toString(), QStringLiteral("Record type not supported"));

    struct Case
    {
        const char *format;
        QString record;
        qint32 number;
        // Null where the wording is not compared, as for the layout "x"; the error number is
        // checked in any case.
        const char *descr;
    };
    // The first record is a proper charge cut to 43 characters, so it still has its type and fails
    // by length alone. In the last one the extension 00000 counts as none, and the action cannot
    // be built without a room.
    const Case cases[] = {
        {"1", NewCharge("02101", "0", "0003", "0017").left(43), Parse_Global, "Invalid length of charge record"},
        {"0", QStringLiteral("1234"), Parse_Global, "Invalid length of charge record"},
        {"x", QStringLiteral("07001011"), Parse_Global, nullptr},
        // An extension of zeros is none, and the room is required.
        {"1", QStringLiteral("07000001"), Parse_Global, "Error converting ActionType"},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_ChargeFormat"), QLatin1String(c.format));
        sink.clear();
        EXPECT_TRUE(receive(c.record).isEmpty()) << c.record.toStdString();
        ASSERT_EQ(sink.errors.size(), 1u) << c.record.toStdString();
        EXPECT_EQ(sink.errors[0].number, c.number);
        if (c.descr) {
            EXPECT_EQ(sink.errors[0].descr, QLatin1String(c.descr));
        }
        // The place of the error must name the receiving side, as both directions of the driver
        // report into the same list.
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTNOClass/Received/")));
    }
    // A missing layout setting loses the record with the store's error; the
    // next record is read again.
    DeleteConf(typePath(), QStringLiteral("TNO_ChargeFormat"));
    // Drops what the loop left behind, so that the single error counted below belongs to the
    // missing setting.
    sink.clear();
    EXPECT_TRUE(receive(QStringLiteral("07001011")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Parse);
    // Putting the setting back is enough, with no Init in between. The same record that was lost
    // above is now read.
    setOption(QStringLiteral("_ChargeFormat"), QStringLiteral("1"));
    sink.clear();
    EXPECT_EQ(receive(QStringLiteral("07001011")).size(), 1);
}

// Takes one action from its failure to the next link start and checks both directions: what goes
// to the switch again and what is announced to the other side, in order.
TEST_F(TnoTest, LinkStartAnnouncesTheSchemasThenResendsTheParkedActionThenLinkAlive)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    qint32 result = 0;
    send(Out(R"(<GuestIn RoomNum="101" GuestName="Smith"/>)"), &result);
    // The line record was tried and failed, so the name must wait. Otherwise the repetition at
    // link start would send a name that had gone out already.
    EXPECT_EQ(sink.sent, QStringList({"040010111"})) << "the name record is withheld after the failed one";
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));

    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // The parked action starts over with its first record and is not continued at the second, so
    // both are expected.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"040010111", "0600101Smith"}));
    QStringList roots;
    // Reduces each action to its element name: the part before the first blank, without the
    // leading "<" and without "/" or ">". An element with no attributes, such as <LinkAlive/>, has
    // no blank and needs the last two removals.
    for (const QString &xml : sink.received)
        roots << ActionText(xml).section(u' ', 0, 0).mid(1).remove(u'/').remove(u'>');
    // One description, six schemas of outgoing actions, five of incoming ones and LinkAlive, 13 in
    // all. The assertion also covers the fixed indexes below: 1 to 6 are the first group, 7 to 11
    // the second.
    ASSERT_EQ(roots.size(), 1 + 6 + 5 + 1);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    const QString description = ActionText(sink.received.first());
    for (const char *field : {R"(FktLogo="TNO")", R"(InterfaceFamily="PB")", R"(VerNum="1.0")"})
        EXPECT_TRUE(description.contains(QLatin1String(field))) << description.toStdString();
    // The first and last entry of each group are checked, which ties down the borders between the
    // groups without listing the names in between.
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.at(6).contains(QStringLiteral("WakeupSetSchema_O")));
    EXPECT_TRUE(sink.received.at(7).contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_TRUE(sink.received.at(11).contains(QStringLiteral("DataResyncSchema_I")));
    // Once repeated with success the action must be gone, or the next link start would send it a
    // second time.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(TnoTest, InitLine)
{
    sink.clear();
    // SetUp has run Init already, but its monitor line was cleared away with the sink. Init
    // therefore runs once more so that the line can be seen.
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseTNOClass (V1.0) --> done")));
}

} // namespace
