// The HC3 driver on the rig: actions to its room, lamp and wake-up records,
// the switch's records to actions, and the undelivered action kept.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"
#include "core/QorErrorModule.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Builds the schema reference from the element name, which is taken to end at the first space:
// `<GuestOut RoomNum="12"/>` has that space at index 9, so the name is the 8 characters after the
// bracket and the text gains xmlns="x-schema:GuestOutSchema_O" before RoomNum. The action text
// therefore needs at least one attribute.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// A switch record of 39 characters with the fields at their positions.
QString Rec(std::initializer_list<std::pair<int, const char *>> fields)
{
    // Starts from 39 blanks and overwrites as many characters as a value has, so the length stays
    // 39 while a field ends by column 39. The units "00012" at 35 just fill columns 35 to 39; a
    // longer value would lengthen the record and shift the terminator.
    QString record(39, u' ');
    for (const auto &[position, text] : fields) {
        const QString value = QString::fromUtf8(text);
        record.replace(position - 1, value.size(), value);
    }
    return record + QStringLiteral("\r");
}

class Hc3Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("HC3"), RegisterPbxDrivers); }
};

// One action with the _SendSwapCO value it is sent under and the records expected in sending
// order. An empty list means that the action must send nothing.
struct SendCase
{
    const char *swapCO;
    const char *action;
    QStringList records;
};

TEST_F(Hc3Test, ActionsBecomeRecords)
{
    // The blank name field. A B record is the letter, four room digits, 31 name characters and a
    // state digit, 37 characters in all: 1 for the check-in, 0 for the check-out, 2 for class of
    // service 0 and 3 for class 1.
    const QString b31(31, u' ');
    // Room 12 is filled up to 0012 and 123456 keeps its last four digits, 3456. In the K records
    // the digit runs against the flag: lamp flag 1 gives KM...0 and lamp flag 0 gives KM...1. A
    // class of service marked with a star, as in "*1", sends no B record.
    const std::vector<SendCase> cases = {
        {"N",
         R"(<GuestIn RoomNum="12" GuestFormattedname="" GuestName="Mr/Alpha*B#C\D"/>)",
         {"B0012" + QStringLiteral("Mr Alpha B C D").leftJustified(31) + "1"}},
        {"N", R"(<GuestIn RoomNum="123456"/>)", {"B3456" + b31 + "1"}},
        {"N",
         R"(<GuestIn RoomNum="12" GuestName="Alpha" SwapFlag="Y"/>)",
         {"B0012" + QStringLiteral("Alpha").leftJustified(31) + "1"}},
        {"Y",
         R"(<GuestIn RoomNum="12" GuestName="Alpha" SwapFlag="Y"/>)",
         {"B0012" + b31 + "0", "B0012" + QStringLiteral("Alpha").leftJustified(31) + "1"}},
        {"N", R"(<GuestOut RoomNum="12"/>)", {"B0012" + b31 + "0"}},
        {"N", R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", {}},
        {"N",
         R"(<RoomEquipment RoomNum="12" ClassofService="*1" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {"KM00120", "KS00121"}},
        {"N", R"(<RoomEquipment RoomNum="12" ClassofService="1"/>)", {"B0012" + b31 + "3"}},
        {"N",
         R"(<RoomEquipment RoomNum="12" ClassofService="0" MessageLightstatus="0"/>)",
         {"B0012" + b31 + "2", "KM00121"}},
        // The language as the object's language folder translates it (its first character).
        {"N", R"(<WakeupSet RoomNum="12" Date="260106" Time="063000" GuestLanguage="DE"/>)", {"W0012D"}},
        {"N", R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        setOption(QStringLiteral("_SendSwapCO"), QString::fromLatin1(c.swapCO));
        // Init runs again after the option is set, so a case does not depend on the setting the
        // case before it left behind.
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.action;
        // Without this check an empty record list could also come from a send that broke off with
        // an error.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(Hc3Test, AWakeupWithoutTimeIsAnsweredAsRefused)
{
    EXPECT_TRUE(send(WithSchemaRef(R"(<WakeupSet RoomNum="12" Date="260106"/>)")).isEmpty());
    // The refusal travels the other way: no record goes to the switch, and the one action handed
    // back repeats the room and the date of the request.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(
                  R"(<WakeupResult RoomNum="12" Date="260106" AnswerStat="UR" ClearText="Invalid date or time"/>)")));
}

TEST_F(Hc3Test, AFailedRecordStopsTheRestAndKeepsTheAction)
{
    // Cleared before the test so that a record kept earlier cannot satisfy the check below, and
    // cleared again at the end so that this one does not reach later tests.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    host.reInitOnExpEnq = 1;
    setOption(QStringLiteral("_SendSwapCO"), QStringLiteral("Y"));
    ASSERT_TRUE(driver->Init(col));
    sink.sendResultBits = 4;
    // With _SendSwapCO at Y this action makes two records, the check-out and then the check-in, as
    // the table in ActionsBecomeRecords shows. A count of 1 proves that the second was not tried
    // after the first failed.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="12" GuestName="Alpha" SwapFlag="Y"/>)")).size(), 1);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

TEST_F(Hc3Test, BadFlagValuesEndTheSend)
{
    qint32 result = 0;
    send(WithSchemaRef(R"(<RoomEquipment RoomNum="12" MessageLightstatus="on"/>)"), &result);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseHC3Class/Send/"));
    // Masked with 64 because the check is about that one bit; other bits of the result are left
    // open.
    EXPECT_EQ(result & 64, 64);
}

// A flag is converted to a 32-bit whole number, halves to the even one, as
// numeric text by the regional settings: 0.5 is 0 and bars, 0.6 is 1 and
// turns the lamp on, 1.5 is 2 and does not; one beyond 32 bits is the
// overflow error of the conversion.
TEST_F(Hc3Test, FlagsAreConvertedToWholeNumbers)
{
    const QString b31(31, u' ');
    // The last two DoNotdisturb rows sit on the edge of the range: 2147483647.4 rounds down to the
    // largest 32-bit number and is sent as "not 1", while 2147483647.5 rounds to the even
    // 2147483648 and overflows.
    const struct
    {
        const char *attribute;
        const char *value;
        const char *decimalSeparator;
        const char *state; // nullptr: the overflow error
    } cases[] = {
        {"ClassofService", "0.5", ".", "2"},        {"ClassofService", "-0.5", ".", "2"},
        {"ClassofService", "0.6", ".", "3"},        {"ClassofService", "0,5", ",", "2"},
        {"MessageLightstatus", "0.6", ".", "0"},    {"MessageLightstatus", "1.5", ".", "1"},
        {"MessageLightstatus", "1,4", ",", "0"},    {"DoNotdisturb", "1.0", ".", "0"},
        {"DoNotdisturb", "2147483647.4", ".", "1"}, {"DoNotdisturb", "2147483647.5", ".", nullptr},
        {"ClassofService", "1e10", ".", nullptr},   {"MessageLightstatus", "-2147483649", ".", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        // Declared before the send and alive to the end of the pass, so the conversion inside the
        // send runs under the separator of this case.
        const DecimalSeparatorScope separator(c.decimalSeparator);
        qint32 result = 0;
        // The buffer behind constData belongs to a temporary that lives until the whole statement
        // ends, so the pointer holds during the call but must not be stored for later use.
        const QStringList sent = send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="12" %1="%2"/>)")
                                                        .arg(QLatin1String(c.attribute), QLatin1String(c.value))
                                                        .toUtf8()
                                                        .constData()),
                                      &result);
        if (!c.state) {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_EQ(result & 64, 64);
            continue;
        }
        // Picks the part of the record before the state digit, so that the table needs to name
        // just that digit: ClassofService 0.6 becomes 1 and expects B0012, 31 blanks and 3.
        const QString head = QLatin1String(c.attribute) == QLatin1String("ClassofService") ? "B0012" + b31
                             : QLatin1String(c.attribute) == QLatin1String("MessageLightstatus")
                                 ? QStringLiteral("KM0012")
                                 : QStringLiteral("KS0012");
        EXPECT_EQ(sent, QStringList({head + QLatin1String(c.state)}));
        EXPECT_TRUE(sink.errors.empty());
    }
}

struct ReceiveCase
{
    const char *minibar;
    QString record;
    std::vector<const char *> actions;
};

TEST_F(Hc3Test, SwitchRecordsBecomeActions)
{
    const std::vector<ReceiveCase> cases = {
        {"0",
         Rec({{1, "0101"}, {11, "0891234MMMMMMMMMMM"}, {29, "140530"}, {35, "00012"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0891234" MeterPulse="12" Date="260105" Time="140530"/>)"}},
        {"0",
         Rec({{1, "0101"}, {11, "MM#12MMMMMMMMMMMMM"}, {29, "140530"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="#12" MeterPulse="0" Date="260105" Time="140530"/>)"}},
        {"0",
         Rec({{1, "0007"}, {13, "G"}, {16, "0000000000102"}, {29, "140530"}}),
         {R"(<PostSimple RoomNum="7" PostType="C" TotalAmount="102" Date="260105" Time="140530"/>)"}},
        {"1",
         Rec({{1, "0007"}, {13, "G"}, {16, "0000000000102"}, {29, "140530"}}),
         {R"(<PostSimple RoomNum="7" PostType="M" MinibarArticle="1" MinibarArtNum="2" Date="260105" Time="140530"/>)"}},
        {"0", Rec({{1, "0101"}, {13, "H"}, {16, "003"}}), {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        // The rig's clock: 12:00, so 06:30 is tomorrow and 13:00 today.
        {"0",
         Rec({{1, "0101"}, {13, "I"}, {29, "0630"}}),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)"}},
        {"0",
         Rec({{1, "0101"}, {13, "I"}, {29, "1300"}}),
         {R"(<WakeupSet RoomNum="101" Date="260105" Time="130000"/>)"}},
        {"0",
         Rec({{1, "0101"}, {13, "K0"}}),
         {R"(<WakeupResult RoomNum="101" AnswerStat="OK" Date="260105" Time="120000"/>)"}},
        {"0",
         Rec({{1, "0101"}, {13, "K1"}}),
         {R"(<WakeupResult RoomNum="101" AnswerStat="NR" Date="260105" Time="120000"/>)"}},
        {"0", Rec({{1, "0101"}, {13, "X"}}), {}},
        // Twelve characters and the terminator are too short.
        {"0", QStringLiteral("0101       9\r"), {}},
        {"0", QStringLiteral("\x02") + "101        9    \r", {}},
        {"0", QStringLiteral(" 101        9    \r"), {}},
    };
    for (const ReceiveCase &c : cases) {
        setOption(QStringLiteral("_MinibarMode"), QString::fromLatin1(c.minibar));
        ASSERT_TRUE(driver->Init(col));
        // The whole list is compared, so an extra action fails the case just as a missing one
        // does.
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
}

} // namespace
