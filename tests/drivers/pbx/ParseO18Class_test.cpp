// The O18 driver on the rig: guest actions to "ZZAE" records, and call
// charges, room status and minibar postings from the switch.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseO18Class.h"
#include "drivers/pbx/PbxDrivers.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// For "<GuestIn RoomNum=..." the first blank is at index 8, so the name is the 7 characters after
// the bracket and the reference to GuestInSchema_O goes in before that blank. The action needs at
// least one attribute, because the blank is what marks the end of the name.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// Builds a record of blanks and writes each field over them, with positions counted from 1. A
// field must end within the length, or the record grows.
QString At(std::initializer_list<std::pair<int, const char *>> fields, int length)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString value = QString::fromUtf8(text);
        record.replace(position - 1, value.size(), value);
    }
    return record;
}

class O18Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("O18"), RegisterPbxDrivers); }
};

// The room is padded or cut to 6 characters and the name to 19, so "Mr Alpha Beta Gamma Delta"
// loses its last word. A check-out carries a single blank as its name. A shared check-out sends
// nothing.
TEST_F(O18Test, GuestActionsBecomeZzaeRecords)
{
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)",
         {"ZZAE;4;101   ;" + QStringLiteral("Alpha").leftJustified(19)}},
        {R"(<GuestdataChange RoomNum="1234567" GuestFormattedname="Mr Alpha Beta Gamma Delta"/>)",
         {"ZZAE;0;123456;Mr Alpha Beta Gamma"}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*2"/>)", {"ZZAE;4;101   ;" + QString(19, u' ')}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"ZZAE;0;101   ; "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // 5 for the code, 2 for the digit, 7 for the room and 19 for the name, separators included,
    // make 33. When nothing was sent, value(0) gives an empty text and the check fails cleanly.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)")).value(0).size(), 33);
}

// A negative number is marked by a star at its end: "000150*" gives -150. A leading minus is not
// understood and gives 0, as does a star without digits.
TEST_F(O18Test, TheNumberHelpers)
{
    EXPECT_EQ(ParseO18Class::O18IntegerDigits(QStringLiteral("12.5")), QStringLiteral("12"));
    EXPECT_EQ(ParseO18Class::O18IntegerDigits(QStringLiteral("x")), QStringLiteral("0"));
    EXPECT_EQ(ParseO18Class::O18SignedNumber(QStringLiteral("000150*")), QStringLiteral("-150"));
    EXPECT_EQ(ParseO18Class::O18SignedNumber(QStringLiteral("-150")), QStringLiteral("0"));
    EXPECT_EQ(ParseO18Class::O18SignedNumber(QStringLiteral("*")), QStringLiteral("0"));
}

TEST_F(O18Test, SwitchRecordsBecomeActions)
{
    // The room loses its leading zeros and the pulses keep only the digits before the point, so
    // "12.5" gives 12.
    const QString charge = At({{2, "AG"},
                               {14, "000101"},
                               {28, "31"},
                               {31, "12"},
                               {34, "25"},
                               {37, "23"},
                               {40, "59"},
                               {43, "01"},
                               {46, "02"},
                               {49, "03"},
                               {64, "T1"},
                               {86, "0049301234"},
                               {107, "12.5"}},
                              110);
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" Date="251231" Time="235900" Duration="010203" DialedDigits="0049301234" PostRoute="T1" MeterPulse="12" PostType="T"/>)"}));
    setOption(QStringLiteral("_UnitLength"), QStringLiteral("2"));
    ASSERT_TRUE(driver->Init(col));
    QString twoDigits = charge;
    // Index 106 is position 107, the pulse field. With a unit length of 2 only the last two of
    // "9907" count, which gives 7.
    twoDigits.replace(106, 4, QStringLiteral("9907"));
    EXPECT_TRUE(receive(twoDigits).value(0).contains(QLatin1String("MeterPulse=\"7\"")));
    EXPECT_EQ(receive(QStringLiteral("31.12.25 23:59 000101 03")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}));
    // After the leading 9 each item is a count, a star and an article. An item closed by # counts
    // up, one closed by a star counts as negative: "1*12#" gives 1 and "2*05*" gives -2. "3x99#"
    // has no star after its count and gives no posting.
    EXPECT_EQ(
        receive(QStringLiteral("31.12.25 23:59 000101 91*12#2*05*3x99#")),
        ActionTexts(
            {R"(<PostSimple PostType="M" RoomNum="101" Date="251231" Time="235900" MinibarArtNum="1" MinibarArticle="12"/>)",
             R"(<PostSimple PostType="M" RoomNum="101" Date="251231" Time="235900" MinibarArtNum="-2" MinibarArticle="05"/>)"}));
    EXPECT_EQ(
        receive(QStringLiteral("31.12.25 23:59 000101 5000150*")),
        ActionTexts({R"(<PostSimple PostType="C" RoomNum="101" Date="251231" Time="235900" TotalAmount="-150"/>)"}));
    // Without a code after the room there is nothing to post, and this is not an error.
    EXPECT_TRUE(receive(QStringLiteral("31.12.25 23:59 000101 ")).isEmpty());
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

// 3 times 0.5 is 1.5 and gives 2; 5 times 0.5 is 2.5 and also gives 2, where rounding halves up
// would give 3. Only the second value tells the two rules apart.
TEST_F(O18Test, TheMultiplierRoundsHalvesToEven)
{
    setOption(QStringLiteral("_Minibar_Multiplier"), QStringLiteral("0.5"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(
        receive(QStringLiteral("31.12.25 23:59 000101 53")).value(0).contains(QLatin1String("TotalAmount=\"2\"")));
    EXPECT_TRUE(
        receive(QStringLiteral("31.12.25 23:59 000101 55")).value(0).contains(QLatin1String("TotalAmount=\"2\"")));
    setOption(QStringLiteral("_Minibar_Multiplier"), QStringLiteral("many"));
    // A multiplier that is not a number does not stop Init. It acts as 0, so the amount 150 is
    // posted as 0.
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(
        receive(QStringLiteral("31.12.25 23:59 000101 5150")).value(0).contains(QLatin1String("TotalAmount=\"0\"")));
}

} // namespace
