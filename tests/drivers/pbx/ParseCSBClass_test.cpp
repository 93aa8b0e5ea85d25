// The CSB driver on the rig: actions to part records, part records to
// actions, the answers it queues and the errors it reports.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseCSBClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class CsbTest : public DriverRig
{
protected:
    // The two pool types set the letter that stands before a DID in the records: T for pool 1 and
    // F for pool 2. A pool without a type is sent as 0.
    void SetUp() override
    {
        start(QStringLiteral("CSB"), RegisterPbxDrivers, QString(),
              QStringLiteral("<DID_PoolTypes CSB_TypeForPool_1=\"T\" CSB_TypeForPool_2=\"F\"/>"));
    }
};

// swapMode is set before the action is sent. The records are in sending order, and an empty list
// means that nothing goes out.
struct SendCase
{
    const char *swapMode;
    const char *action;
    std::vector<const char *> records;
};

TEST_F(CsbTest, ActionsBecomePartRecords)
{
    // The N part holds name, title, language, VIP, group and guest number, divided by "_". "_" and
    // "\" inside a name become blanks, since they would split the record. Guest number 7 is filled
    // to 00007, but 1234567 is not cut. A missing title becomes "Mr." and the unknown language
    // "XX" becomes EN. EquipmentNumber, EquipmentPoolId and EquipmentStatus are lists matched by
    // position. On a move the old room's DIDs go before the C record and the new room's after it;
    // a check-out removes them before its O part.
    const SendCase cases[] = {
        {"0", R"(<GuestIn RoomNum="101" GuestNum="123" GuestName="Alpha" GuestTitle="Dr." GuestLanguage="EN"
                  GuestVip="1" GuestGroupNum="G1"/>)",
         {R"(R101\I\NAlpha_Dr._EN_1_G1_00123\)"}},
        // A sharer gets no I part; barred class of service a second record.
        {"0", R"(<GuestIn RoomNum="101" GuestNum="7" GuestName="Al_pha\x" GuestShareflag="Y" ClassofService="0"/>)",
         {R"(R101\NAl pha x_Mr._EN_0__00007\)", R"(R101\B\)"}},
        // A swap in mode 2: bracketed, barring and lamp inside the record.
        {"2", R"(<GuestIn RoomNum="101" GuestNum="1234567" GuestName="Alpha" SwapFlag="Y" ClassofService="0"
                  MessageLightstatus="1"/>)",
         {R"(Z+\R101\I\NAlpha_Mr._EN_0__1234567\B\L+\Z-\)"}},
        {"1", R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" SwapFlag="Y"/>)",
         {R"(R101\I\NAlpha_Mr._EN_0__00001\L-\)"}},
        // DIDs of pool 1 (voice) and 2 (fax); status 0 sends nothing at check-in.
        {"0", R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="A" EquipmentNumber="5551|5552|5553"
                  EquipmentPoolId="1|2|9" EquipmentStatus="1|0|3"/>)",
         {R"(R101\I\NA_Mr._EN_0__00001\)", R"(R101\D+T5551\)", R"(R101\D+05553\)"}},
        {"0", R"(<GuestdataChange RoomNum="101" GuestNum="1" GuestName="Beta" GuestLanguage="XX"/>)",
         {R"(R101\NBeta_Mr._EN_0__00001\)"}},
        {"0", R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="1" GuestName="Beta"
                  EquipmentOldNumber="5551|5552" EquipmentOldPoolId="1|1" EquipmentOldStatus="3|2"
                  EquipmentNumber="5551" EquipmentPoolId="1" EquipmentStatus="2"/>)",
         {R"(R101\D-T5551\)", R"(R101\D+T5552\)", R"(C101_102_Beta_Mr._EN_0__00001\)", R"(R102\D+T5551\)"}},
        {"0", R"(<GuestOut RoomNum="101" GuestNum="1"/>)", {R"(R101\O\)"}},
        {"2", R"(<GuestOut RoomNum="101" GuestNum="1" SwapFlag="Y"/>)", {R"(Z+\R101\L-\O\Z-\)"}},
        {"0", R"(<GuestOut RoomNum="101" GuestNum="42" GuestShareflag="Y" GuestName="Gamma"/>)",
         {R"(R101\XGamma_____00042\)"}},
        {"0", R"(<GuestOut RoomNum="101" EquipmentNumber="5551" EquipmentPoolId="2" EquipmentStatus="0"/>)",
         {R"(R101\D-F5551\)", R"(R101\O\)"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {R"(R101\B\)", R"(R101\L+\)"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {R"(R101\L-\)"}},
        {"0", R"(<WakeupSet RoomNum="101" Date="260105" Time="063000"/>)", {R"(R101\A0630\)"}},
        {"0", R"(<WakeupClear RoomNum="101"/>)", {R"(R101\A\)"}},
        {"0", R"(<DataThrough Cryptogram="Q\R\X1\"/>)", {R"(Q\R\X1\)"}},
        {"0", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        // The mode takes effect with the next action, with no Init in between. It is set for each
        // case, so that none inherits the mode of the one before.
        setOption(QStringLiteral("_SwapMode"), QLatin1String(c.swapMode));
        QStringList expected;
        for (const char *record : c.records)
            expected.append(QString::fromUtf8(record));
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
};

TEST_F(CsbTest, PartRecordsBecomeActions)
{
    // Mode 1 is needed for the F record in the table, which asks for a resynchronisation. The
    // modes 0 and 2 ignore it, as BrokenChargesAndResyncModes shows.
    setOption(QStringLiteral("_SwapMode"), QStringLiteral("1"));
    // A G or A charge is amount, time, unit count, dialled number and meter pulses. 10 units of
    // six seconds make 000100, 12 make 000112, and "x" gives 000000. A Z charge has no time and
    // takes that of the clock. Each minibar group is count, then article: 0102 is one piece of
    // article 02, and the groups are posted one by one without the amount 000650. A status keeps
    // its leading zero.
    const ReceiveCase cases[] = {
        {R"(R101\G0012_1615_10_123_3\)",
         {R"(<PostSimple SalesOutlet="G" RoomNum="101" MeterPulse="3" TotalAmount="12" DialedDigits="123" Duration="000100" Date="260105" Time="161500"/>)"}},
        {R"(R101\A0_1615_12_5551234_0\)",
         {R"(<PostSimple SalesOutlet="A" RoomNum="101" MeterPulse="0" TotalAmount="0" DialedDigits="5551234" Duration="000112" Date="260105" Time="161500"/>)"}},
        {R"(R101\G9_1615_x_0049_0\)",
         {R"(<PostSimple SalesOutlet="G" RoomNum="101" PostType="C" MeterPulse="0" TotalAmount="9" DialedDigits="0049" Duration="000000" Date="260105" Time="161500"/>)"}},
        {R"(R101\T0250_0930\)",
         {R"(<PostSimple SalesOutlet="T" RoomNum="101" PostType="M" TotalAmount="250" Date="260105" Time="093000"/>)"}},
        {R"(R101\Z0080\)",
         {R"(<PostSimple SalesOutlet="Z" RoomNum="101" PostType="M" TotalAmount="80" Date="260105" Time="120000"/>)"}},
        {R"(R101\M0003_1000_0101 0102_000650_1916\)",
         {R"(<PostSimple SalesOutlet="M" RoomNum="101" PostType="M" MinibarArticle="01" MinibarArtNum="01" Date="260105" Time="191600" UserID="1000"/>)",
          R"(<PostSimple SalesOutlet="M" RoomNum="101" PostType="M" MinibarArticle="02" MinibarArtNum="01" Date="260105" Time="191600" UserID="1000"/>)"}},
        {R"(R101\S01_1000\)", {R"(<RoomEquipment RoomNum="101" RoomStatus="01"/>)"}},
        {R"(R101\V+\)", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {R"(R101\V\)", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {R"(F101\F01_1000\)", {R"(<DataResync RequestType="296" Date="260105" Time="120000"/>)"}},
        // Parts that carry nothing for the PMS, and the room part alone.
        {R"(R101\D1\I\L+\W\)", {}},
        {R"(R101\)", {}},
        {"", {}},
    };
    for (const ReceiveCase &c : cases) {
        // The records without anything to raise are compared with an empty list, and the check
        // after it makes sure that they are not reported as errors either.
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(CsbTest, MinibarModesPostTheChargeOrOneArticle)
{
    setOption(QStringLiteral("_MinibarMode"), QStringLiteral("1"));
    // Mode 1 posts one sum, 000650 as 650, in place of the articles.
    EXPECT_EQ(receive(QStringLiteral(R"(R101\M0003_1000_0101 0102_000650_1916\)")),
              ActionTexts({R"(<PostSimple SalesOutlet="M" RoomNum="101" PostType="C" TotalAmount="650" Date="260105" Time="191600" UserID="1000"/>)"}));
    setOption(QStringLiteral("_MinibarMode"), QStringLiteral("2"));
    // Mode 2 reads a single article at fixed places: 120304 gives count 03 and article 04. The
    // time follows directly, and there is no user field.
    EXPECT_EQ(receive(QStringLiteral(R"(R101\M120304_0800\)")),
              ActionTexts({R"(<PostSimple SalesOutlet="M" RoomNum="101" PostType="M" MinibarArticle="04" MinibarArtNum="03" Date="260105" Time="080000"/>)"}));
    // Too short a charge is only reported.
    EXPECT_TRUE(receive(QStringLiteral(R"(R101\M1\)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error in minibar record: fields are missing")));
}

TEST_F(CsbTest, UnknownPartsAreAnsweredThroughTheSendRoad)
{
    // The charge before the unknown part is still posted, but reading stops at K5, because the
    // meaning of what follows is no longer certain.
    EXPECT_EQ(receive(QStringLiteral(R"(R101\G9_1615_12_555_0\K5\S01\)")).size(), 1) << "S01 is not read";
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral(R"(Unknown Recordpart:"K5\S01\")")));
    // The whole record is answered when it does not begin with a known part. No room has been
    // read, so the R in the answer stands without a number.
    receive(QStringLiteral(R"(X123\)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral(R"(Received invalid record:"X123\")")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral(R"(Write to send queue: Q\R\X123\)")));
    // A Q record is only shown.
    receive(QStringLiteral(R"(Q\R101\)"));
    // The answer is Q, the room if known, and the rest that was not understood. Just two entries
    // are queued: the received Q record gets no answer, so two sides cannot go on answering each
    // other.
    EXPECT_EQ(queued(), QStringList({QStringLiteral(R"(Q\R101\K5\S01\)"), QStringLiteral(R"(Q\R\X123\)")}));
    EXPECT_EQ(host.queued[0].priority, 4);
}

TEST_F(CsbTest, BrokenChargesAndResyncModes)
{
    // No dialled digits: the record is refused with a numbered error.
    EXPECT_TRUE(receive(QStringLiteral(R"(R101\G0012_1615_10\)")).isEmpty());
    // The ASSERT stops the test before errors[0] is read from an empty list.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseCSBClass/Received/"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error in record format\"Rec(G/A)\""));
    // A missing units field is reported, and the charge posted all the same.
    EXPECT_EQ(receive(QStringLiteral(R"(R101\G0012_1615_10_123\)")).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in charge record: units field not found")));
    EXPECT_EQ(receive(QStringLiteral(R"(R101\G0012_1615_10_123_\)")).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in charge record: units field is empty")));
    // F asks for a resynchronisation only in the modes 1 and 3.
    for (const char *mode : {"0", "2"}) {
        setOption(QStringLiteral("_SwapMode"), QLatin1String(mode));
        EXPECT_TRUE(receive(QStringLiteral(R"(F\)")).isEmpty()) << mode;
    }
}

// The duration is the unit count times six seconds in 32 bits: the largest
// count whose seconds fit is posted, one more is the overflow error of the
// record and nothing is posted with a wrapped duration.
TEST_F(CsbTest, AUnitCountWhoseSecondsDoNotFitThirtyTwoBitsIsAnOverflow)
{
    // 357913941 units are 2147483646 s, one below the 32-bit limit of 2147483647. The next count
    // gives 2147483652 and no longer fits, and its negative passes the lower limit. 2147483647
    // fits as a count, but its product does not.
    const struct
    {
        const char *units;
        const char *duration; // nullptr: the overflow error
    } cases[] = {
        {"357913941", "231406"}, // 2147483646 s: 596523 h 14 min 6 s
        {"357913942", nullptr},
        {"-357913942", nullptr},
        {"2147483647", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        // Errors are cleared before each record, so that the size of one below belongs to this
        // record and not to the ones before.
        sink.errors.clear();
        const QStringList raised = receive(QStringLiteral(R"(R101\G0012_1615_%1_123_3\)").arg(QLatin1String(c.units)));
        // A posted duration shows 14 minutes and 6 seconds exactly, while the 596523 hours appear
        // as 23 in the two places there are.
        if (c.duration) {
            EXPECT_EQ(raised,
                      ActionTexts({QStringLiteral(R"(<PostSimple SalesOutlet="G" RoomNum="101" MeterPulse="3" TotalAmount="12" DialedDigits="123" Duration="%1" Date="260105" Time="161500"/>)")
                                       .arg(QLatin1String(c.duration))
                                       .toUtf8()
                                       .constData()}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            // The overflow rejects the whole charge, amount and pulses included, not just its
            // duration.
            EXPECT_TRUE(raised.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseCSBClass/Received/"));
        }
    }
}

// The unit count is numeric text: its six seconds a unit are rounded to a
// whole second, halves to even, and a text that is no number posts no
// duration.
TEST_F(CsbTest, TheUnitCountIsReadAsANumber)
{
    // The pair 0.25 and 0.75 proves the rounding: 1.5 s goes up to 2 and 4.5 s down to 4, where
    // rounding halves up would give 5. An exponent and surrounding blanks are accepted. "1..2" is
    // not cut to its leading 1, but posted with 000000 and without an error.
    const struct
    {
        const char *units;
        const char *duration;
    } cases[] = {
        {"12.5", "000115"},  // 75 s
        {"1e3", "014000"},   // 6000 s
        {"1.5", "000009"},
        {"0.25", "000002"},  // 1.5 s, halves to even
        {"0.75", "000004"},  // 4.5 s
        {" 10 ", "000100"},
        {"1..2", "000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        sink.errors.clear();
        EXPECT_EQ(receive(QStringLiteral(R"(R101\G0012_1615_%1_123_3\)").arg(QLatin1String(c.units))),
                  ActionTexts({QStringLiteral(R"(<PostSimple SalesOutlet="G" RoomNum="101" MeterPulse="3" TotalAmount="12" DialedDigits="123" Duration="%1" Date="260105" Time="161500"/>)")
                                   .arg(QLatin1String(c.duration))
                                   .toUtf8()
                                   .constData()}));
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(CsbTest, SplittingHelpers)
{
    qsizetype end = 0;
    bool found = false;
    // The start is an index from 0. The part is returned with its closing "\", and end is the
    // place behind it: from 3, "G2\" ends at 6, where the next call would go on.
    EXPECT_EQ(ParseCSBClass::NextPart(QStringLiteral(R"(R1\G2\)"), 3, end, found), QStringLiteral(R"(G2\)"));
    EXPECT_TRUE(found);
    EXPECT_EQ(end, 6);
    // Without a closing "\" the rest of the text is returned all the same, so a caller has to look
    // at found and not at the text alone.
    EXPECT_EQ(ParseCSBClass::NextPart(QStringLiteral("R1"), 0, end, found), QStringLiteral("R1"));
    EXPECT_FALSE(found);
    // Unlike a part, a subfield comes without the sign that ends it, which may be "_" or "\".
    EXPECT_EQ(ParseCSBClass::NextSubfield(QStringLiteral(R"(G1_22\)"), 3, end, found), QStringLiteral("22"));
    EXPECT_TRUE(found);
    // Position 3 is the second "_", so there is nothing between the signs and found turns false.
    ParseCSBClass::NextSubfield(QStringLiteral(R"(G1__\)"), 3, end, found);
    EXPECT_FALSE(found) << "an empty subfield is not cut";
}

} // namespace
