// The AOM driver on the rig: guest, room and wake-up actions to its column
// records, call charges, room status and wake-up reports from the switch,
// and the alive poll on the virtual clock.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"

#include "drivers/pbx/ParseAOMClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString Blanks(int n)
{
    return QString(n, u' ');
}

class AomDriverTest : public DriverRig
{
protected:
    // The language is written after start, so the driver has to be initialised again to work with
    // it.
    void SetUp() override
    {
        start(QStringLiteral("AOM"), RegisterPbxDrivers);
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_Default"), false,
                  QStringLiteral("1"));
        reinit();
    }
    ParseAOMClass &aom() { return static_cast<ParseAOMClass &>(*driver); }
};

// The room is right-aligned in eight columns; with the record letter in front this makes the nine
// characters of the short "D" record.
const QString Ext = QStringLiteral("A     101").mid(1);
// Start of a change without a name: ten zeros stand in the name columns, and the "0" in column 31
// goes with them. Records that carry a name have "1" there. The head is 31 characters long, so 26
// more must follow to fill the record.
const QString RoomHead = QStringLiteral("M     101 0000000000") + Blanks(10) + QStringLiteral("0");

TEST_F(AomDriverTest, ActionsBecomeColumnRecords)
{
    // The 38 characters after the record letter. What follows them is the class in columns 40 and
    // 41, the lamp in 51, the wake-up time from 52 and do-not-disturb in 57.
    const QString guest = Ext + u' ' + QStringLiteral("Guest     ") + Blanks(10) + u'1' + Blanks(8);
    const struct
    {
        const char *action;
        // Some rules the cases hold: a guest who shares the room is sent as "M" instead of "A"; a
        // move into a shared room sends both; the name is cut to ten characters, "Mr Guest
        // Longname" to "Mr Guest L"; do-not-disturb 1 is written as 2. Equipment whose values all
        // begin with "*" sends nothing, while a guest change still sends its record.
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Guest" ClassofService="1" MessageLightstatus="0" DoNotdisturb="1" SwapFlag="N" GuestShareflag="N"/>)",
         {u'A' + guest + "01" + Blanks(9) + u'0' + Blanks(5) + u'2'}},
        {R"(<GuestIn RoomNum="101" GuestName="Guest" ClassofService="1" MessageLightstatus="0" DoNotdisturb="1" GuestShareflag="Y"/>)",
         {u'M' + guest + "01" + Blanks(9) + u'0' + Blanks(5) + u'2'}},
        {R"(<GuestIn RoomNum="101" GuestName="Guest" ClassofService="1" DoNotdisturb="1" SwapFlag="Y" GuestShareflag="Y"/>)",
         {u'A' + guest + "01" + Blanks(9) + u'0' + Blanks(5) + u'2',
          u'M' + guest + "01" + Blanks(9) + u'0' + Blanks(5) + u' '}},
        {R"(<GuestdataChange RoomNum="101" GuestFormattedname="Mr Guest Longname" GuestShareflag="N"/>)",
         {QStringLiteral("M     101 Mr Guest L") + Blanks(10) + u'1' + Blanks(8) + "03" + Blanks(9) + u'0'
          + Blanks(5) + u'0'}},
        {R"(<GuestdataChange RoomNum="101" GuestName="G" ClassofService="*0" MessageLightstatus="1" GuestShareflag="N"/>)",
         {QStringLiteral("M     101 G         ") + Blanks(10) + u'1' + Blanks(8) + "00" + Blanks(9) + u'1'
          + Blanks(5) + u'0'}},
        {R"(<GuestOut RoomNum="101"/>)", {"D     101"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)", {RoomHead + Blanks(25) + u'2'}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="1"/>)",
         {RoomHead + Blanks(8) + "02" + Blanks(9) + u'1' + Blanks(6)}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*2" DoNotdisturb="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Time="071500"/>)", {RoomHead + Blanks(20) + "0715" + Blanks(2)}},
        {R"(<WakeupClear RoomNum="101"/>)", {RoomHead + Blanks(20) + "00000" + Blanks(1)}},
        {R"(<DataThrough Cryptogram="$FFFF"/>)", {"$FFFF"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(send(SchemaDoc(c.action), &result), c.records) << c.action;
        for (const QString &r : sink.sent)
            EXPECT_TRUE(r.size() == 57 || r.size() == 9 || r.startsWith(u'$')) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
        EXPECT_TRUE(sink.received.isEmpty()) << c.action;
    }
}

TEST_F(AomDriverTest, AMoveWaitsTheSwapDelayAndAWakeupCanBeAnsweredAtOnce)
{
    // The wait is measured on the loop's clock. Without the option a move waits five seconds, and
    // a delay that is no number ends in no wait worth measuring instead of a failed Init.
    const qint64 before = loop.monotonicMs();
    send(SchemaDoc(R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)"));
    EXPECT_GE(loop.monotonicMs() - before, 5000);
    setOption(QStringLiteral("_SwapDelay"), QStringLiteral("soon"));
    reinit();
    const qint64 later = loop.monotonicMs();
    send(SchemaDoc(R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)"));
    EXPECT_LT(loop.monotonicMs() - later, 1000);

    setOption(QStringLiteral("_ReplyWakeupResult"), QStringLiteral("1"));
    reinit();
    // One record goes to the switch, and the driver itself reports the wake-up as OK with the
    // room, time and date of the request, without an answer from the switch.
    EXPECT_EQ(send(SchemaDoc(R"(<WakeupSet RoomNum="101" Time="071500" Date="260106"/>)")).size(), 1);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(R"(<WakeupResult RoomNum="101" Time="071500" Date="260106" AnswerStat="OK"/>)")));
}

// The swap delay (whole seconds) and the decimal places are 16-bit
// settings: the largest fits, one beyond is the overflow error of the Init
// rather than a wait in milliseconds that overflows or a count that wraps.
TEST_F(AomDriverTest, SettingsBeyondSixteenBitsFailTheInit)
{
    for (const char *key : {"_SwapDelay", "_DecimalPlaces"}) {
        for (const char *fits : {"32767", "-32768"}) {
            SCOPED_TRACE(std::string(key) + "=" + fits);
            setOption(QLatin1String(key), QLatin1String(fits));
            sink.clear();
            EXPECT_TRUE(driver->Init(col));
        }
        // The last value is aimed at the wait in milliseconds: 2147484 seconds are 2147484000 ms,
        // just over the 32-bit limit of 2147483647, whereas 2147483 seconds would still fit.
        for (const char *beyond : {"32768", "-32769", "2147484"}) {
            SCOPED_TRACE(std::string(key) + "=" + beyond);
            setOption(QLatin1String(key), QLatin1String(beyond));
            sink.clear();
            EXPECT_FALSE(driver->Init(col));
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
        // Puts a valid value back before the next key is tried; the bad one left in place would
        // make the following Init fail for the wrong reason.
        setOption(QLatin1String(key), QStringLiteral("2"));
    }
}

// The swap delay and the decimal places are numeric text, rounded to whole
// numbers halves to even: "2.5" waits 2 s, and "2.0" places are 2.
TEST_F(AomDriverTest, SettingsAreReadAsNumbers)
{
    const std::pair<const char *, qint64> delays[] = {{"2.5", 2000}, {"3.5", 4000}, {"1e0", 1000}, {"0.4", 0}};
    for (const auto &[delay, ms] : delays) {
        SCOPED_TRACE(delay);
        setOption(QStringLiteral("_SwapDelay"), QString::fromLatin1(delay));
        reinit();
        const qint64 before = loop.monotonicMs();
        send(SchemaDoc(R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)"));
        // The lower and upper bound together pin the whole second: "2.5" must take at least 2000
        // ms and less than 2500, so rounding it up to 3 fails the second check.
        EXPECT_GE(loop.monotonicMs() - before, ms);
        EXPECT_LT(loop.monotonicMs() - before, ms + 500);
    }
    // An incoming call charged in units.
    const QString charge = QStringLiteral("J     101   14        3101051521 00132   12.75    08912345678         ");
    WriteConf(typePath(), QStringLiteral("UseUnits"), false, QStringLiteral("1"));
    // The amount is 12.75 moved by the rounded number of places: 2 gives 1275 and 3 gives 12750.
    // "0.6" is rounded to 1 place, and the 127.5 is then cut to 127, not rounded.
    const std::pair<const char *, const char *> places[]
        = {{"2.0", "1275"}, {"1.5", "1275"}, {"2.5", "1275"}, {"3e0", "12750"}, {"0.6", "127"}};
    for (const auto &[count, amount] : places) {
        SCOPED_TRACE(count);
        setOption(QStringLiteral("_DecimalPlaces"), QString::fromLatin1(count));
        sink.clear();
        ASSERT_TRUE(driver->Init(col));
        // value(0) gives an empty text when no action came, so a missing charge fails the check
        // instead of reading past the end of the list.
        EXPECT_TRUE(receive(charge).value(0).contains(QStringLiteral("TotalAmount=\"%1\"").arg(QLatin1String(amount))));
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(AomDriverTest, RecordsFromTheSwitch)
{
    // The date and time stand together as day, month, year, hour and minute: 3101051521 becomes
    // 050131 and 152100. The 12.75 is cut to 12 units.
    const QString charge = QStringLiteral("J     101   11        3101051521 00132   12.75    08912345678         ");
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" SalesOutlet="1" Date="050131" Time="152100" Duration="000132" DialedDigits="08912345678" PostType="T" MeterPulse="12"/>)"}));
    QString incoming = charge;
    // The character at 13 tells the kind of call: with "4" it is an incoming one, which costs 0
    // units although the record still shows 12.75.
    incoming[13] = u'4';
    EXPECT_TRUE(receive(incoming).value(0).contains(QLatin1String("MeterPulse=\"0\"")));
    EXPECT_EQ(receive(QStringLiteral("C     103100151")),
              ActionTexts({R"(<RoomEquipment RoomNum="103" RoomStatus="1" UserID="001"/>)"}));
    // The letter after "W" selects the action. "N" reports no reply and takes the time 1715 from
    // the later field; "A" below reports OK, has that field empty, and takes 1603 from the stamp
    // in front of it.
    EXPECT_EQ(receive(QStringLiteral("P     102W  N 0902051603R    1715 00")),
              ActionTexts({R"(<WakeupResult RoomNum="102" Date="050209" Time="171500" AnswerStat="NR"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("P     102W  A 0902051603R         00")),
              ActionTexts({R"(<WakeupResult RoomNum="102" Date="050209" Time="160300" AnswerStat="OK"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("P     102W  C 0902051603R    1715 0D")),
              ActionTexts({R"(<WakeupClear RoomNum="102"/>)"}));
    // 12:00 on the rig's clock: 17:15 is today, 09:00 tomorrow.
    EXPECT_EQ(receive(QStringLiteral("P     102W  P 0902051603R    1715 1E")),
              ActionTexts({R"(<WakeupSet RoomNum="102" Time="171500" Date="260105"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("P     102W  M 0902051603R    0900 1E")),
              ActionTexts({R"(<WakeupSet RoomNum="102" Time="090000" Date="260106"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("P     102X  P 0902051603R    1715 1E")).isEmpty());
    for (const char *quiet : {"A     101", "H     101", "M     101", "D     101", "T     101", "U     101"})
        EXPECT_TRUE(receive(QString::fromLatin1(quiet)).isEmpty()) << quiet;
    // These records are accepted in silence. The empty monitor list tells them apart from an
    // unsupported letter such as "Z" below, which gives no action either but leaves a warning.
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("R     1011234OK")).isEmpty());
    // The reply carries the room's password, 1234, between room number and status. The monitor
    // line must show the mask in its place.
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Reply-Message for Room:101 Pwd:***MASKED-DATA*** Status:OK")));
    EXPECT_TRUE(receive(QStringLiteral("Z     101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported: \"Z     101\"")));
    EXPECT_TRUE(sink.errors.empty());

    setOption(QStringLiteral("_ProcessIncomingCalls"), QStringLiteral("1"));
    reinit();
    // With the option at 1 the incoming call gives no action at all. It is set back to 0 below so
    // that the same record can show the effect of UseUnits.
    EXPECT_TRUE(receive(incoming).isEmpty());
    WriteConf(typePath(), QStringLiteral("UseUnits"), false, QStringLiteral("1"));
    setOption(QStringLiteral("_ProcessIncomingCalls"), QStringLiteral("0"));
    reinit();
    const QStringList charged = receive(incoming);
    // With UseUnits at 1 the same call is charged by its amount, 12.75 as 1275 with type C, and no
    // longer as 0 units.
    EXPECT_TRUE(charged.value(0).contains(QLatin1String("TotalAmount=\"1275\"")));
    EXPECT_TRUE(charged.value(0).contains(QLatin1String("PostType=\"C\"")));
}

TEST_F(AomDriverTest, TheConversions)
{
    // Each part rounded to a whole number, halves to the even one ("2.5").
    const std::pair<const char *, const char *> durations[]
        = {{"12345", "020345"}, {"00075", "000075"}, {"ABCDE", "000000"},
           {"  132", "000132"}, {"2.545", "000245"}, {"3.545", "000445"}};
    for (const auto &[in, out] : durations)
        EXPECT_EQ(ParseAOMClass::ConvertAOMDuration(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(ParseAOMClass::GetUnitDigits(QStringLiteral("12.75")), QStringLiteral("12"));
    EXPECT_EQ(ParseAOMClass::GetUnitDigits(QStringLiteral(".5")), QStringLiteral("0"));
    // Two decimal places apply here, so a shorter fraction is filled up ("12.7" to 1270). Point
    // and comma both separate, a leading zero goes, and empty text is 0.
    const std::pair<const char *, const char *> amounts[] = {
        {"12.7", "1270"}, {"12.75", "1275"}, {"12,75", "1275"}, {"12", "1200"}, {"0.5", "50"}, {"", "0"}};
    for (const auto &[in, out] : amounts)
        EXPECT_EQ(aom().GetAmountDigits(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST_F(AomDriverTest, LinkStartPollsAndTheSwitchsAnswerBringsTheLinkUp)
{
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"@FFFF", "$FFFF"}));
    ASSERT_EQ(sink.received.size(), 1u + 8u + 6u);
    EXPECT_TRUE(sink.received.first().contains(QLatin1String("VerNum=\"1.4\"")));
    // Sending the two polls isn't enough to call the link up; that waits for the "@FFFF" from the
    // switch below.
    EXPECT_FALSE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(aom().pollTimerRunning());
    sink.clear();
    driver->Received(QStringLiteral("@FFFF"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QLatin1String("<LinkAlive")));
    // The test moves the host's link state on by hand. With the link already up, a further answer
    // from the switch must not report it a second time.
    host.linkState = LinkAlive;
    sink.clear();
    driver->Received(QStringLiteral("$FFFF"));
    EXPECT_TRUE(sink.received.isEmpty());
    // The poll every 30 seconds through the queue, one at a time.
    loop.advance(29000);
    EXPECT_TRUE(host.queued.empty());
    // 29 seconds have passed without a poll; these 1.5 take the clock over the 30.
    loop.advance(1500);
    ASSERT_EQ(queued(), QStringList({"$FFFF"}));
    EXPECT_EQ(host.queued[0].priority, 0);
    loop.advance(90000);
    // Three more periods pass without a second entry, because the first poll hasn't been sent yet.
    // Otherwise polls would pile up behind a slow link.
    EXPECT_EQ(host.queued.size(), 1u);
    // Each "$" record sent moves the poll 30 seconds on.
    send(SchemaDoc(R"(<DataThrough Cryptogram="$FFFF"/>)"));
    loop.advance(25000);
    EXPECT_EQ(host.queued.size(), 1u);
    loop.advance(6000);
    // The queue still holds the first entry, as the test never empties it. The second one can join
    // because the "$" record sent above counts as the poll having gone out; it comes 31 seconds
    // after that send.
    EXPECT_EQ(host.queued.size(), 2u);
    EXPECT_TRUE(sink.received.isEmpty()) << "with Y only the switch brings the link up";
}

// With the link check off, only "@FFFF" is sent at the start and LinkAlive is reported without
// waiting for the switch. The first "$FFFF" then comes through the queue after ten seconds, not as
// part of the link start.
TEST_F(AomDriverTest, WithoutTheLinkCheckTheLinkIsUpAtOnceAndPolledAfterTenSeconds)
{
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    reinit();
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"@FFFF"}));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    loop.advance(10500);
    EXPECT_EQ(queued(), QStringList({"$FFFF"}));
}

} // namespace
