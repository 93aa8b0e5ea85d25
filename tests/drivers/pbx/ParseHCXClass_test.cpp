// The HCX driver on the rig: actions to text commands for both models,
// the switch's reports to actions, and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class HcxTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("HCX"), RegisterPbxDrivers); }
    // Both options are set on each call, so a model chosen without a second argument goes back to
    // "N" for name changes instead of keeping the value of an earlier case. The assertion leaves
    // just this helper when Init fails, but still marks the test as failed.
    void useModel(const char *model, const char *nameChange = "N")
    {
        setOption(QStringLiteral("_Model"), QString::fromLatin1(model));
        setOption(QStringLiteral("_SendNameChange"), QString::fromLatin1(nameChange));
        ASSERT_TRUE(driver->Init(col));
    }
};

// The long guest record: command, room, name, six NULs and the XOR of STX
// and everything before the NULs.
QString LongRecord(const QString &head)
{
    // STX is not part of the head, so its value 0x02 is the starting point of the XOR. The six
    // NULs need no step of their own, since XOR with 0 changes nothing.
    char16_t check = 0x02;
    for (const QChar c : head)
        check ^= c.unicode();
    return head + QString(6, QChar(0)) + QChar(check);
}

// One action with the model and the _SendNameChange value it is sent under. An empty list states
// that this model has no command for the action.
struct SendCase
{
    const char *model;
    const char *nameChange;
    const char *action;
    QStringList records;
};

TEST_F(HcxTest, ActionsBecomeCommands)
{
    // The first ten characters are the command and the room, left-aligned in five: "CHK1", a blank
    // and "101  ". The name follows, filled up or cut to 20 characters.
    const QString alpha = QStringLiteral("CHK1 101  ") + QStringLiteral("Alpha").leftJustified(20);
    // Model 1 sends the long record with the name, model 2 just the ten characters, and a name
    // change goes out for model 1 with the option at "Y". Class of service 0 gives RST1 on model 1
    // and CHK0 on model 2, while a starred value such as "*0" sends nothing for it. Room 123456 is
    // cut to its first five digits, 12345, and the wake-up time 063000 loses its seconds.
    const std::vector<SendCase> cases = {
        {"1", "N", R"(<GuestIn RoomNum="101" GuestName="Alpha" SwapFlag="Y"/>)", {LongRecord(alpha)}},
        {"1",
         "N",
         R"(<GuestIn RoomNum="101" GuestFormattedname="Formatted Name Longer Than Twenty" GuestName="x"/>)",
         {LongRecord(QStringLiteral("CHK1 101  Formatted Name Longe"))}},
        {"2", "N", R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)", {"CHK1 101  "}},
        {"1", "N", R"(<GuestdataChange RoomNum="101" GuestName="Alpha"/>)", {}},
        {"1",
         "Y",
         R"(<GuestdataChange RoomNum="101" GuestName="Alpha"/>)",
         {LongRecord(QStringLiteral("EDT1 101  ") + QStringLiteral("Alpha").leftJustified(20))}},
        {"2", "Y", R"(<GuestdataChange RoomNum="101" GuestName="Alpha"/>)", {}},
        {"1", "N", R"(<GuestOut RoomNum="101"/>)", {"CHK0 101  "}},
        {"1", "N", R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"CHK0 101  "}},
        {"1", "N", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"1",
         "N",
         R"(<RoomEquipment RoomNum="12" ClassofService="0" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {"RST1 12   ", "DND1 12   ", "MW 0 12   "}},
        {"2",
         "N",
         R"(<RoomEquipment RoomNum="12" ClassofService="0" DoNotdisturb="x" MessageLightstatus="*1"/>)",
         {"CHK0 12   ", "DND0 12   "}},
        {"1", "N", R"(<RoomEquipment RoomNum="12" ClassofService="1"/>)", {"RST3 12   "}},
        {"1", "N", R"(<RoomEquipment RoomNum="12" ClassofService="2"/>)", {"RST2 12   "}},
        {"1",
         "N",
         R"(<RoomEquipment RoomNum="12" ClassofService="5" MessageLightstatus="1"/>)",
         {"RST0 12   ", "MW 1 12   "}},
        {"2", "N", R"(<RoomEquipment RoomNum="12" ClassofService="5"/>)", {"CHK1 12   "}},
        {"1", "N", R"(<RoomEquipment RoomNum="123456" ClassofService="*0" DoNotdisturb="0"/>)", {"DND0 12345"}},
        {"1", "N", R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"WA 1 101  0630"}},
        {"2", "N", R"(<WakeupSet RoomNum="101" Time="063000"/>)", {}},
        {"1", "N", R"(<WakeupClear RoomNum="101"/>)", {"WA 0 101  OFF "}},
        {"2", "N", R"(<WakeupClear RoomNum="101"/>)", {}},
        {"2", "N", R"(<DataresyncStart/>)", {"GRS       "}},
        {"2", "N", R"(<DataresyncEnd/>)", {"END       "}},
        {"1", "N", R"(<PostAnswer AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        useModel(c.model, c.nameChange);
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // 10 characters for command and room, 20 for the name, 6 NULs and 1 check character make 37.
    // This guards the helper itself, which the cases above use for their expected values.
    EXPECT_EQ(LongRecord(alpha).size(), 37);
}

TEST_F(HcxTest, NonNumericValuesEndTheSendWithAnError)
{
    // The first action fails on the class of service. The second has a valid class, so the send
    // gets as far as the lamp flag and fails there; both conversions are covered.
    for (const char *action : {R"(<RoomEquipment RoomNum="12" ClassofService="bar"/>)",
                               R"(<RoomEquipment RoomNum="12" ClassofService="1" MessageLightstatus="on"/>)"}) {
        qint32 result = 0;
        send(QString::fromUtf8(action), &result);
        ASSERT_EQ(sink.errors.size(), 1u) << action;
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseHCXClass/Send/"));
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(HcxTest, ANonNumericModelFailsInit)
{
    setOption(QStringLiteral("_Model"), QStringLiteral("HDX"));
    // Empties the sink so that the count below covers the errors of this Init alone.
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

TEST_F(HcxTest, ReportsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // The room stands in characters 6 to 10 and loses its leading zeros, 02005 becoming 2005. In
    // an MS report the character after it is the voice mail flag, 0 for N and 1 for Y. LI and RQ
    // both ask for a resync, stamped with the rig's date and time, and an unknown command gives no
    // action.
    const Case cases[] = {
        {"ST 2 02005", {R"(<RoomEquipment RoomNum="2005" RoomStatus="2" RequestType="16"/>)"}},
        {"MS   020050", {R"(<RoomEquipment RoomNum="2005" VoiceMail="N" RequestType="16"/>)"}},
        {"MS   020051", {R"(<RoomEquipment RoomNum="2005" VoiceMail="Y" RequestType="16"/>)"}},
        {"LI", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {"RQ 1", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {"XX 12345", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(HcxTest, LinkRecordsAndTheKeptCommand)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // Makes the sending of the check-out fail, which is what leaves the command kept for the link
    // start below.
    sink.sendResultBits = 8;
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The sending must work again before the link start, or the kept command could not go out and
    // leave the store.
    sink.sendResultBits = 0;
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    // The one record sent on the link start is the check-out from before, so the kept command is
    // delivered without a new GuestOut.
    EXPECT_EQ(sent, QStringList({"CHK0 101  "}));
    // Twelve actions come back: the first carries the version number, the last is the LinkAlive,
    // and the ten between them are checked by their count alone.
    ASSERT_EQ(sink.received.size(), 1u + 10u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"1.4\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkStart")));
}

} // namespace

// The flags are compared as the numbers they hold, on both models: a
// fraction is neither 0, 1 nor 2 and a number beyond 32 bits is "any other
// number". A do-not-disturb flag that is no number is not 1; a class of
// service or lamp that is none ends the Send.
TEST_F(HcxTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    for (const char *model : {"1", "2"}) {
        SCOPED_TRACE(model);
        useModel(model);
        const bool hcx = QLatin1String(model) == QLatin1String("1");
        // The model matters just for numbers other than 1 and 2: 0 gives RST1 or CHK0, and 0.5
        // gives RST0 or CHK1. Numbers 1 and 2 give RST3 and RST2 on both models.
        const auto cos = [hcx](double n) {
            return n == 1 ? "RST3 12   " : n == 2 ? "RST2 12   " : hcx ? (n == 0 ? "RST1 12   " : "RST0 12   ")
                                                                      : (n == 0 ? "CHK0 12   " : "CHK1 12   ");
        };
        for (const FlagText &f : FlagTexts()) {
            SCOPED_TRACE(f.text);
            // Must stand before the three sends, which read the text under the separator that
            // belongs to it.
            const DecimalSeparatorScope separator(f.decimalSeparator);
            EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="12" ClassofService="%1"/>)", f.text)),
                      QStringList({cos(f.number)}));
            // The comparison is with exactly 1, without rounding, so 0.6 counts as off here and
            // for the lamp below.
            EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="12" DoNotdisturb="%1"/>)", f.text)),
                      QStringList({f.number == 1 ? "DND1 12   " : "DND0 12   "}));
            EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="12" MessageLightstatus="%1"/>)", f.text)),
                      QStringList({f.number == 1 ? "MW 1 12   " : "MW 0 12   "}));
            EXPECT_TRUE(sink.errors.empty());
        }
    }
    // Runs after the model loop, so the driver still has the settings of its last pass, model 2.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="12" DoNotdisturb="%1"/>)", text)),
                  QStringList({"DND0 12   "}));
        EXPECT_TRUE(sink.errors.empty());
        // Unlike do-not-disturb above, these two flags give no record for such a text. They are
        // sent one at a time, so that the error and the empty list belong to the flag under test.
        for (const char *pattern : {R"(<RoomEquipment RoomNum="12" ClassofService="%1"/>)",
                                    R"(<RoomEquipment RoomNum="12" MessageLightstatus="%1"/>)"}) {
            qint32 result = 0;
            EXPECT_TRUE(send(WithFlag(pattern, text), &result).isEmpty());
            EXPECT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(result & 64, 64);
        }
    }
}
