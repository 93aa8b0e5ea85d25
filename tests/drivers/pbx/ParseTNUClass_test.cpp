// The TNU driver on the rig: actions to its digit records (with the
// voicemail periods of the key options), the switch's call, minibar, room
// and voicemail records to actions, the local-call rule, the link records
// it answers itself and the parked action resent at link start.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A check-in record: the head and the name in 18, then 22 blanks.
QString Checkin(const char *head, const char *name)
{
    // The last argument of leftJustified cuts longer names, so the name field is 18 wide in either
    // case. The head varies: 9 digits without a voicemail period and 17 with one, which makes
    // records of 49 or 57 characters.
    return QString::fromLatin1(head) + QString::fromUtf8(name).leftJustified(18, u' ', true) + QString(22, u' ');
}

class TnuTest : public DriverRig
{
protected:
    void SetUp() override
    {
        // The four periods are picked by the KeyOptions number. In a check-in, the empty period 0
        // gives the digit 1, N gives 2, and a T period gives 4 followed by eight digits: T09002200
        // becomes 409002200, and T0800 is filled up to 408000000.
        start(QStringLiteral("TNU"), RegisterPbxDrivers, QString(),
              QStringLiteral(R"(<VM_TimePeriod TNU_VM_TimePeriod_0="" TNU_VM_TimePeriod_1="N" )"
                             R"(TNU_VM_TimePeriod_2="T09002200" TNU_VM_TimePeriod_3="T0800"/>)"));
    }
};

TEST_F(TnuTest, ActionsBecomeDigitRecords)
{
    struct Case
    {
        const char *periods; // TNU_SendVoicemailTimePeriod
        const char *action;
        QStringList records;
    };
    // With periods switched off, KeyOptions leave the check-in head at 010010101; a
    // GuestdataChange then sends a second record ending in 06 for option 2 or 07 for option 1.
    // With periods on, option 2 sends 05 and the period instead. Options without a period, such as
    // 7 or x, fall back to the plain head. A missing name is replaced by the five-digit room.
    const Case cases[] = {
        {"N",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Mr J. Smith" KeyOptions="2"/>)",
         {Checkin("010010101", "Mr J. Smith")}},
        {"N", R"(<GuestIn RoomNum="101"/>)", {Checkin("010010101", "00101")}},
        {"N",
         R"(<GuestIn RoomNum="101" GuestName="Abcdefghijklmnopqrstuvw"/>)",
         {Checkin("010010101", "Abcdefghijklmnopqr")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="2"/>)", {Checkin("01001010409002200", "Smith")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="3"/>)", {Checkin("01001010408000000", "Smith")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="1"/>)", {Checkin("010010102", "Smith")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="0"/>)", {Checkin("010010101", "Smith")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="7"/>)", {Checkin("010010101", "Smith")}},
        {"Y", R"(<GuestIn RoomNum="101" GuestName="Smith" KeyOptions="x"/>)", {Checkin("010010101", "Smith")}},
        {"Y",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" KeyOptions="2"/>)",
         {Checkin("01001010409002200", "Smith"), "010010105"
                                                 "09002200"}},
        {"N",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" KeyOptions="2"/>)",
         {Checkin("010010101", "Smith"), "010010106"}},
        {"N",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" KeyOptions="1"/>)",
         {Checkin("010010101", "Smith"), "010010107"}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith" KeyOptions="0"/>)", {Checkin("010010101", "Smith")}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith"/>)", {Checkin("010010101", "Smith")}},
        {"N", R"(<GuestdataChange RoomNum="101" ClassofService="0" KeyOptions="1"/>)", {"010010103", "010010107"}},
        {"N", R"(<GuestOut RoomNum="101"/>)", {"010010103"}},
        {"N", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"N", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {"010010103"}},
        // 2026-01-05 12:00 on the rig's clock.
        {"N", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"0900101012601051200"}},
        {"N", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {}},
        {"N", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"N", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        // Set anew for each case with no Init in between, so the test relies on the option taking
        // effect at the next Send.
        setOption(QStringLiteral("_SendVoicemailTimePeriod"), QLatin1String(c.periods));
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(TnuTest, SwitchRecordsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // A call record is 02, five digits of room, 16 of dialled number, 5 of units and 10 of date
    // and time. A minibar record holds groups of two digits article and one digit count: 011 and
    // 022 post article 01 once and 02 twice, while 030 has no count and posts nothing, nor does
    // 054 behind it. Record 05 carries no time, so the rig's clock supplies it.
    const Case cases[] = {
        {"0200101069123456789    000020711301347",
         {R"(<PostSimple RoomNum="101" RequestType="16" DialedDigits="069123456789" MeterPulse="2" PostType="T" Date="071130" Time="134700"/>)"}},
        {"0200000069123456789    000000711301347",
         {R"(<PostSimple RoomNum="0" RequestType="16" DialedDigits="069123456789" MeterPulse="0" PostType="T" Date="071130" Time="134700"/>)"}},
        {"0400101010711081245", {R"(<RoomEquipment RoomNum="101" RequestType="16" RoomStatus="01"/>)"}},
        {"0800101041061000000190711301447",
         {R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" MinibarArticle="04" MinibarArtNum="1" Date="071130" Time="144700"/>)",
          R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" MinibarArticle="06" MinibarArtNum="1" Date="071130" Time="144700"/>)"}},
        {"0800101011022030054000711301447",
         {R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" MinibarArticle="01" MinibarArtNum="1" Date="071130" Time="144700"/>)",
          R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" MinibarArticle="02" MinibarArtNum="2" Date="071130" Time="144700"/>)"}},
        {"0800101010000000000000711301447", {}},
        {"1000101", {R"(<RoomEquipment RoomNum="101" RequestType="16" VoiceMail="Y"/>)"}},
        {"1200101", {R"(<RoomEquipment RoomNum="101" RequestType="16" VoiceMail="N"/>)"}},
        {"05", {R"(<DataResync RequestType="296" Date="260105" Time="120000"/>)"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // An unknown record type is dropped with a monitor line and no error, unlike the blank room
    // below.
    EXPECT_TRUE(receive(QStringLiteral("9900101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Record not supported.")));
    // A blank room leaves the required RoomNum empty: an error, no action.
    EXPECT_TRUE(receive(QStringLiteral("04     01")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    // Only the start of the source is compared; what follows the last slash is left open.
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTNUClass/Received/")));
}

TEST_F(TnuTest, LocalCallsFollowTheFixedChargeRule)
{
    struct Case
    {
        const char *fixed;
        const char *digits; // 16 wide
        const char *units;
        // A null pointer marks a call that must be dropped, which no post type text could express.
        const char *postType; // nullptr: not posted
    };
    // With a minimum of 3 units, five dialled digits count as local and six do not. A local call
    // is posted as C from 3 units on and dropped at 2, while the six-digit call with 2 units is
    // still posted as T. Just N turns the rule off: an empty option and a small n leave it on.
    const Case cases[] = {
        {"N", "12345", "00003", "T"},  {"Y", "12345", "00003", "C"}, {"Y", "123456", "00003", "T"},
        {"", "12345", "00003", "C"},   {"n", "12345", "00003", "C"}, {"Y", "12345", "00002", nullptr},
        {"Y", "123456", "00002", "T"},
    };
    setOption(QStringLiteral("_LocalCalls_MinUnits"), QStringLiteral("3"));
    setOption(QStringLiteral("_LocalCalls_DefaultCharge"), QStringLiteral("150"));
    for (const Case &c : cases) {
        setOption(QStringLiteral("_FixedChargeForLocalCalls"), QLatin1String(c.fixed));
        // Room head 7, number 16, units 5 and date with time 10 characters: the number must be
        // filled to its full width, or the units would be read from the wrong place.
        const QString record = QStringLiteral("0200101") + QString::fromLatin1(c.digits).leftJustified(16, u' ')
                               + QLatin1String(c.units) + QStringLiteral("0711301347");
        const QStringList actions = receive(record);
        // An empty result alone could have other causes, so the monitor line is checked as well to
        // prove that the local-call rule dropped the call.
        if (!c.postType) {
            EXPECT_TRUE(actions.isEmpty()) << record.toStdString();
            EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Posting ignored due to settings for local calls.")));
            continue;
        }
        ASSERT_EQ(actions.size(), 1) << record.toStdString();
        EXPECT_TRUE(actions[0].contains(QStringLiteral("PostType=\"%1\"").arg(QLatin1String(c.postType))))
            << actions[0].toStdString();
        // Compares two truth values: the default charge must be there for C and must be absent for
        // T. The std::string makes this a comparison of text, where two plain pointers would
        // compare addresses.
        EXPECT_EQ(actions[0].contains(QStringLiteral("TotalAmount=\"150\"")), c.postType == std::string("C"))
            << actions[0].toStdString();
    }
}

TEST_F(TnuTest, LinkStartAnnouncesTheSchemasAndResendsTheParkedAction)
{
    // Removes an action that may already be parked under this name, so that the one found below
    // can only come from this test.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="101"/>)");
    // The check-out is refused, which makes the driver park it.
    sink.sendResultBits = 4;
    send(checkOut);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // The action itself is parked, not the digit record made from it, so the resend goes through
    // the conversion again.
    EXPECT_EQ(kept, checkOut);
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // LinkStart returns the digit record of the parked check-out, this time taken by the sink.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("010010103")});
    // One action naming the interface family, eight schemas and the closing LinkAlive; indexes 5
    // and 6 below are therefore the fifth and sixth schema.
    ASSERT_EQ(sink.received.size(), 1 + 8 + 1);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral(R"(InterfaceFamily="PB")")));
    EXPECT_TRUE(sink.received.at(5).contains(QStringLiteral("PostAnswerSchema_O")));
    EXPECT_TRUE(sink.received.at(6).contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Once taken, the action must be gone, or the next link start would check the room out again.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // LinkAlive in Start or above is not answered.
    host.linkState = LinkStart;
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_TRUE(sink.received.isEmpty());
}

} // namespace
