// The HIS driver on the rig: actions to delimited code records in the
// built-in and the configured formats, charge and room-status records to
// actions, and the undelivered record kept.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"
#include "core/QorErrorModule.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Puts the schema reference between the element name and its first attribute. For `<WakeupClear
// RoomNum="123"/>` the space is at index 12, the name is the 11 characters before it, and the
// reference becomes x-schema:WakeupClearSchema_O. An action without attributes has no such space
// and does not fit this helper.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// A switch record with the fields at their positions (from 1).
QString Rec(std::initializer_list<std::pair<int, const char *>> fields, int length = 60)
{
    // Overwrites blanks in place, so columns without a field stay blank, which the driver has to
    // read as an empty duration or date. No terminator is added. A field has to end by the given
    // length to keep the record at that length.
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString value = QString::fromUtf8(text);
        record.replace(position - 1, value.size(), value);
    }
    return record;
}

class HisTest : public DriverRig
{
protected:
    // The rig is started with the type M11, and the configured entries written further down carry
    // the same prefix, M11_RecCfg_.
    void SetUp() override { start(QStringLiteral("M11"), RegisterPbxDrivers); }
    // Chooses the record format and runs Init again. For format 9 the configured entries must have
    // been written before this call, because Init fails when one of them is missing.
    void format(const char *number)
    {
        setOption(QStringLiteral("_RecordFormat"), QString::fromLatin1(number));
        ASSERT_TRUE(driver->Init(col));
    }
};

struct SendCase
{
    const char *format;
    const char *action;
    QStringList records;
};

TEST_F(HisTest, ActionsBecomeCodeRecords)
{
    // One blank name field. A check-in has four fields of 35 characters, and the formats that send
    // a name put it in the first.
    const QString b35(35, u' ');
    // The room is right-aligned in four characters: 123 gets a leading blank and 12345 keeps 2345.
    // The formatted name wins over GuestName, and its comma and slash become blanks; a slash left
    // in would read as a delimiter. A missing language is sent as EN. In format 0 the lamp record
    // is the same for on and off, and do-not-disturb adds no record, while format 2 tells the lamp
    // states apart with 01 and 00.
    const std::vector<SendCase> cases = {
        // Format 0 sends no name.
        {"0",
         R"(<GuestIn RoomNum="123" GuestName="Alpha" GuestLanguage="DE" GuestVip="1"/>)",
         {"10/ 123/03/" + b35 + "/" + b35 + "/" + b35 + "/" + b35 + "/0DE/10"}},
        {"1",
         R"(<GuestIn RoomNum="12345" GuestFormattedname="Alpha, B/C" GuestName="x"/>)",
         {"10/2345/03/" + QStringLiteral("Alpha  B C").leftJustified(35) + "/" + b35 + "/" + b35 + "/" + b35
          + "/0EN/00"}},
        // Compressed: four delimiters in a row after the name, 56 characters.
        {"2",
         R"(<GuestdataChange RoomNum="7" GuestName="Alpha"/>)",
         {"50/   7/  /" + QStringLiteral("Alpha").leftJustified(35) + "////0EN/00"}},
        {"0", R"(<GuestOut RoomNum="123"/>)", {"20/ 123/04/CO"}},
        {"1", R"(<GuestOut RoomNum="123"/>)", {"20/ 123/CO/00"}},
        {"0", R"(<GuestOut RoomNum="123" GuestShareflag="Y"/>)", {}},
        {"0", R"(<RoomEquipment RoomNum="123" ClassofService="0"/>)", {"20/ 123/04/00"}},
        {"0",
         R"(<RoomEquipment RoomNum="123" ClassofService="1" MessageLightstatus="1"/>)",
         {"10/ 123/03/00", "30/ 123/"}},
        {"0",
         R"(<RoomEquipment RoomNum="123" ClassofService="*1" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {"30/ 123/"}},
        {"2", R"(<RoomEquipment RoomNum="123" MessageLightstatus="1"/>)", {"30/ 123/01/"}},
        {"2", R"(<RoomEquipment RoomNum="123" MessageLightstatus="0"/>)", {"30/ 123/00/"}},
        {"5", R"(<WakeupSet RoomNum="123" Date="260106" Time="073000"/>)", {"40/ 123/0730/0000"}},
        {"0", R"(<WakeupClear RoomNum="123"/>)", {"40/ 123/0000/0000"}},
        {"0", R"(<PostAnswer RoomNum="123" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        format(c.format);
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.format << " " << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // The compressed check-in adds up like the name change above: 11 characters up to the name, 35
    // for the name and 10 for the rest, 56 in all. value(0) gives an empty string when nothing was
    // sent, so the size check fails cleanly instead of reading past the list.
    format("2");
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="7" GuestName="Alpha"/>)")).value(0).size(), 56);
}

// Format 9 with codes that tell every record apart.
void WriteConfiguredFormat(const QString &node)
{
    // The delimiter is a bar instead of the slash of the built-in formats, so a record that
    // ignored the configuration would show at once. The lamp has different codes for on and off,
    // 30 and 31, and the three Unbar_2 entries differ by level.
    const struct
    {
        const char *entry;
        const char *value;
    } entries[] = {{"Delimiter", "|"},        {"CheckIn_1", "11"},     {"CheckIn_2", "22"},
                   {"CheckOut_1", "20"},      {"CheckOut_2", "04"},    {"CheckOut_3", "CO"},
                   {"Unbar_1", "10"},         {"Unbar_2_Local", "03"}, {"Unbar_2_National", "05"},
                   {"Unbar_2_All", "07"},     {"Unbar_3", "00"},       {"Bar_1", "20"},
                   {"Bar_2", "04"},           {"Bar_3", "00"},         {"MessageOn_1", "30"},
                   {"MessageOn_2", ""},       {"MessageOff_1", "31"},  {"MessageOff_2", ""},
                   {"Wakeup", "40"},          {"NameChange", "50"},    {"DND", "09"},
                   {"CompressedFormat", "N"}, {"Option", "x"}};
    for (const auto &e : entries)
        WriteConf(node, QStringLiteral("M11_RecCfg_") + QLatin1String(e.entry), false, QString::fromUtf8(e.value));
}

TEST_F(HisTest, AConfiguredFormat)
{
    // The entries are written below the type's own path, and the same node is needed again at the
    // end to delete one of them.
    const QString node = typePath() + QStringLiteral("/RecCfg");
    WriteConfiguredFormat(node);
    format("9");
    // The records come in the order class of service, do-not-disturb, lamp. Class 3 joins Unbar_1,
    // the room, Unbar_2_All and Unbar_3 into "10|   1|07|00"; do-not-disturb puts the DND code 09
    // in the place of the level.
    EXPECT_EQ(send(WithSchemaRef(
                  R"(<RoomEquipment RoomNum="1" ClassofService="3" DoNotdisturb="1" MessageLightstatus="0"/>)")),
              QStringList({"10|   1|07|00", "10|   1|09|00", "31|   1|"}));
    // Class 2 takes the national level 05. Switching do-not-disturb off starts with the Bar_1 code
    // 20 but carries 07, the code of Unbar_2_All, in the third field.
    EXPECT_EQ(send(WithSchemaRef(R"(<RoomEquipment RoomNum="1" ClassofService="2" DoNotdisturb="0"/>)")),
              QStringList({"10|   1|05|00", "20|   1|07|00"}));
    // A configured Option that is no number stays 0: no name is sent.
    const QString sent = send(WithSchemaRef(R"(<GuestIn RoomNum="1" GuestName="Alpha"/>)")).value(0);
    EXPECT_TRUE(sent.startsWith(QStringLiteral("11|   1|22|") + QString(35, u' ') + u'|')) << sent.toStdString();
    // A missing item fails the Init.
    DeleteConf(node, QStringLiteral("M11_RecCfg_DND"));
    // Drops what the sends above left in the sink, so the single error counted below comes from
    // the Init with the missing entry.
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    EXPECT_EQ(sink.errors.size(), 1u);
}

// Each flag is read as a number and that number is compared as it stands:
// a class of service of 0 bars, 1 and 2 open their levels and any other
// number (0.5, 2.5, 1e10) opens all; do-not-disturb and the lamp are on only
// for the number 1.
TEST_F(HisTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    WriteConfiguredFormat(typePath() + QStringLiteral("/RecCfg"));
    format("9");
    // Sends a RoomEquipment with one flag alone, so the list returned holds the records of that
    // flag and nothing else. The text passed as a pointer lives until the send has returned.
    const auto room = [&](const char *attribute, const QString &value) {
        return send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="1" %1="%2"/>)")
                                      .arg(QLatin1String(attribute), value)
                                      .toUtf8()
                                      .constData()));
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        const QString value = QString::fromLatin1(f.text);
        // The expected class record under the codes of WriteConfiguredFormat. The comparison is
        // exact: 1 gives level 03 and 2 gives 05, but 0.5 is neither and ends at 07, the same as
        // 1e10.
        const char *cos = f.number == 0   ? "20|   1|04|00"
                          : f.number == 1 ? "10|   1|03|00"
                          : f.number == 2 ? "10|   1|05|00"
                                          : "10|   1|07|00";
        EXPECT_EQ(room("ClassofService", value), QStringList({cos}));
        EXPECT_EQ(room("DoNotdisturb", value), QStringList({f.number == 1 ? "10|   1|09|00" : "20|   1|07|00"}));
        EXPECT_EQ(room("MessageLightstatus", value), QStringList({f.number == 1 ? "30|   1|" : "31|   1|"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="1" ClassofService="%1"/>)")
                                           .arg(QLatin1String(text))
                                           .toUtf8()
                                           .constData()),
                         &result)
                        .isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        // The check of the count does not stop the test when it fails, and front() on an empty
        // list is undefined, so this one has to.
        ASSERT_FALSE(sink.errors.empty());
        // The switch compares the flag with a number: the type mismatch.
        EXPECT_EQ(sink.errors.front().number, System_IncompatibleType);
        EXPECT_EQ(result & 64, 64);
    }
}

// The duration is whole minutes read as numeric text: "1.5" is 90 seconds,
// by the regional settings "1,5" too; text that is no number is 0 seconds,
// and minutes whose seconds do not fit 32 bits are the overflow error.
TEST_F(HisTest, TheChargeDurationIsNumericTextOfMinutes)
{
    // With the value 0 a duration of no minutes stays 000000. With the value 1 it would be posted
    // as 000030, as SwitchRecordsBecomeActions shows, and the text without a number could not be
    // told from that replacement.
    setOption(QStringLiteral("_Zero_Duration_Value"), QStringLiteral("0"));
    ASSERT_TRUE(driver->Init(col));
    // The minutes are multiplied before they are rounded: 0.01 minutes are 0.6 seconds and become
    // 000001, where rounding the minutes first would give 0. The text has at most four characters,
    // the width of the field at column 27, and may have blanks on either side.
    const struct
    {
        const char *minutes;
        const char *duration; // nullptr: the overflow error
        const char *decimalSeparator;
    } cases[] = {
        {"0001", "000100", "."}, {"1.5 ", "000130", "."}, {" 1,5", "000130", ","}, {"0.01", "000001", "."},
        {"12ab", "000000", "."}, {"9e99", nullptr, "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        const DecimalSeparatorScope separator(c.decimalSeparator);
        const QStringList raised
            = receive(Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {27, c.minutes}, {32, "0000012"}}));
        if (c.duration) {
            EXPECT_EQ(raised,
                      ActionTexts({QStringLiteral(R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="%1" MeterPulse="12" TotalAmount="12"/>)")
                                       .arg(QLatin1String(c.duration))
                                       .toUtf8()
                                       .constData()}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            // An overflow drops the whole charge; no action with a partial or zero duration comes
            // through.
            EXPECT_TRUE(raised.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
    }
}

// The numeric settings are numeric text into 16-bit fields: "1.0" and 0.6
// (rounded to 1) take the units from character 35, 1.5 (rounded to 2, halves
// to even) from character 32; text that is no number keeps the value before,
// and a number beyond 16 bits fails the Init.
TEST_F(HisTest, TheNumericSettingsReadNumericTextIntoSixteenBits)
{
    // The units field "9990042" starts at column 32, so reading from column 35 skips the 999 and
    // leaves 0042, posted as 42. The two start columns thus give results that cannot be confused.
    const QString record = Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {27, "0002"}, {32, "9990042"}});
    // Reads the units back out of the posted action. The attribute name with its equals sign and
    // opening quote has 12 characters, so the value starts at + 12 and runs to the next quote.
    // Without an action or without the attribute the result is empty, which matches none of the
    // cases.
    const auto units = [&]() {
        const QString posted = receive(record).value(0);
        const qsizetype at = posted.indexOf(QStringLiteral("MeterPulse=\""));
        return at < 0 ? QString() : posted.mid(at + 12, posted.indexOf(u'"', at + 12) - at - 12);
    };
    // The order of the rows matters: "x" keeps the value of the row before it, so it must follow
    // "0.6", which leaves a 1. Moved behind "1.5" it would keep a 2 and give 9990042.
    const struct
    {
        const char *position;
        const char *units;
    } cases[] = {
        {"0", "9990042"}, {"1.0", "42"}, {"1.5", "9990042"}, {"0.6", "42"},
        {"x", "42"}, // no number: the 1 before stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        setOption(QStringLiteral("_UnitPosition"), QLatin1String(c.position));
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(units(), QLatin1String(c.units));
    }
    // The first two are the nearest whole numbers outside the 16-bit range of -32768 to 32767. The
    // setting 32767 after the loop shows that the upper limit itself is still accepted.
    for (const char *beyond : {"32768", "-32769", "1e10"}) {
        SCOPED_TRACE(beyond);
        setOption(QStringLiteral("_UnitPosition"), QLatin1String(beyond));
        sink.clear();
        EXPECT_FALSE(driver->Init(col));
        EXPECT_EQ(sink.errors.size(), 1u);
    }
    setOption(QStringLiteral("_UnitPosition"), QStringLiteral("32767"));
    EXPECT_TRUE(driver->Init(col));
}

TEST_F(HisTest, WithoutOutgoingRecordsOnlyWakeupsGo)
{
    setOption(QStringLiteral("_SendOutgoingRecords"), QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    // Both caches are emptied before SetSchemaCache fills them, so the count of 3 reflects this
    // filling and not schemas from an earlier one.
    driver->XmlOut()->ClearSchemaCache(QString());
    driver->XmlIn()->ClearSchemaCache(QString());
    driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 3);
    setOption(QStringLiteral("_SendOutgoingRecords"), QStringLiteral("Y"));
    ASSERT_TRUE(driver->Init(col));
    // The outgoing cache is filled once more while the option is "Y", and the option then goes
    // back to "N" without another filling here. The sends below thus test the option in a second
    // way, apart from the number of schemas loaded under it.
    driver->XmlOut()->ClearSchemaCache(QString());
    driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
    setOption(QStringLiteral("_SendOutgoingRecords"), QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(send(WithSchemaRef(R"(<GuestOut RoomNum="123"/>)")).isEmpty());
    EXPECT_TRUE(send(WithSchemaRef(R"(<RoomEquipment RoomNum="123" ClassofService="1"/>)")).isEmpty());
    // The wake-up is the counterpart to the two empty results above: it shows that the driver can
    // still send and that the option holds back particular actions.
    EXPECT_EQ(send(WithSchemaRef(R"(<WakeupClear RoomNum="123"/>)")), QStringList({"40/ 123/0000/0000"}));
}

TEST_F(HisTest, BadFlagValuesEndTheSend)
{
    qint32 result = 0;
    // The class of service is handled before the lamp, so its record has already gone out when
    // "on" fails the conversion. The error ends the rest of the send but does not take that record
    // back.
    EXPECT_EQ(
        send(WithSchemaRef(R"(<RoomEquipment RoomNum="123" ClassofService="1" MessageLightstatus="on"/>)"), &result),
        QStringList({"10/ 123/03/00"}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseHISClass/Send/"));
    EXPECT_EQ(result & 64, 64);
}

TEST_F(HisTest, AnUndeliveredActionIsKeptAndItsRestDropped)
{
    // Cleared at both ends of the test: a record kept earlier would satisfy the check below, and
    // one left behind could reach a later test.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 8;
    // The same action gives two records in ActionsBecomeCodeRecords, the class of service and the
    // lamp. A count of 1 shows that the lamp record is not tried after the first one fails.
    EXPECT_EQ(send(WithSchemaRef(R"(<RoomEquipment RoomNum="123" ClassofService="1" MessageLightstatus="1"/>)")).size(),
              1);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

struct ReceiveCase
{
    const char *options; // "dateFormat,unitPosition,zeroDuration,ignoreEmpty,format"
    QString record;
    std::vector<const char *> actions;
};

TEST_F(HisTest, SwitchRecordsBecomeActions)
{
    // Date "2409" is day and month under date format 0, and "0924" is month and day under 1; both
    // give 260924. Duration "0130" is 130 minutes, posted as 021000, and it is posted even with 0
    // units. With neither minutes nor units the record is read as a room status instead. Status 05
    // becomes 5, while 00 leaves the attribute out. A blank duration counts like a zero one, 30
    // seconds, unless _Ignore_Empty_Duration is "Y".
    const std::vector<ReceiveCase> cases = {
        {"0,0,1,N,0",
         Rec({{1, "RRR"}, {15, "   101"}, {40, "1"}}),
         {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"0,0,1,N,0",
         Rec({{1, "abcR"}, {15, "000101"}, {40, "05"}}),
         {R"(<RoomEquipment RoomNum="101" RoomStatus="5"/>)"}},
        {"0,0,1,N,0", Rec({{1, "RRR"}, {15, "000101"}, {40, "00"}}), {R"(<RoomEquipment RoomNum="101"/>)"}},
        // Format 1 reads 15 status characters.
        {"0,0,1,N,1",
         Rec({{1, "RRR"}, {15, "101"}, {40, "000000000000034"}}),
         {R"(<RoomEquipment RoomNum="101" RoomStatus="34"/>)"}},
        {"0,0,1,N,0",
         Rec({{10, "2409"}, {15, "000101"}, {21, "14:05"}, {27, "0001"}, {32, "0000035"}, {40, "0049301234"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="000100" DialedDigits="0049301234" MeterPulse="35" TotalAmount="35"/>)"}},
        {"1,0,1,N,0",
         Rec({{10, "0924"}, {15, "101"}, {21, "14:05"}, {27, "0130"}, {32, "0000000"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="021000" MeterPulse="0" TotalAmount="0"/>)"}},
        {"0,0,1,N,0",
         Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {27, "0000"}, {32, "0000012"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="000030" MeterPulse="12" TotalAmount="12"/>)"}},
        {"0,0,0,N,0",
         Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {27, "0000"}, {32, "0000012"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="000000" MeterPulse="12" TotalAmount="12"/>)"}},
        {"0,1,1,N,0",
         Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {27, "0002"}, {32, "9990042"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="000200" MeterPulse="42" TotalAmount="42"/>)"}},
        // Nothing charged: a room status from characters 40-41.
        {"0,0,1,N,0",
         Rec({{15, "101"}, {27, "0000"}, {32, "0000000"}, {40, "0399"}}),
         {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        {"0,0,1,N,0",
         Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {32, "0000012"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260924" Time="140500" Duration="000030" MeterPulse="12" TotalAmount="12"/>)"}},
        {"0,0,1,Y,0", Rec({{10, "2409"}, {15, "101"}, {21, "14:05"}, {32, "0000012"}}), {}},
        {"0,0,1,N,0", QString(), {}},
    };
    for (const ReceiveCase &c : cases) {
        // The five settings are taken by position, so an options text needs all five parts in the
        // order given at the field; a shorter one would index past the list.
        const QStringList o = QString::fromLatin1(c.options).split(u',');
        setOption(QStringLiteral("_ChargeDateFormat"), o[0]);
        setOption(QStringLiteral("_UnitPosition"), o[1]);
        setOption(QStringLiteral("_Zero_Duration_Value"), o[2]);
        setOption(QStringLiteral("_Ignore_Empty_Duration"), o[3]);
        setOption(QStringLiteral("_RecordFormat"), o[4]);
        // One Init after all five settings, so no case runs on a mix of its own values and those
        // of the case before.
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.options << " " << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
    setOption(QStringLiteral("_Ignore_Empty_Duration"), QStringLiteral("Y"));
    ASSERT_TRUE(driver->Init(col));
    // An empty result alone would not tell why the charge was dropped, so the monitor line is
    // checked as well.
    EXPECT_TRUE(receive(Rec({{10, "2409"}, {15, "101"}, {32, "0000012"}})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Duration is blank, record will be ignored")));
    setOption(QStringLiteral("_ProcessIncomingRecords"), QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    // The first row of the table shows a record of this kind giving a room status. With incoming
    // records switched off it gives no action, and the monitor stays empty too, so it is passed
    // over without a trace.
    EXPECT_TRUE(receive(Rec({{1, "RRR"}, {15, "101"}, {40, "1"}})).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

} // namespace
