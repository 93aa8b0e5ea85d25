// The M2K driver on the rig: actions to its short records for the Mitel
// types and MS2, the name formats, the switch's records, the alive record
// at link start and on its timer, and the kept record of MS2.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseM2KClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The name record: the name in its 21 characters, the room in 5.
QString Nam(char c, const char *name, const char *room)
{
    // Builds 31 characters: five for the head with the kind of the record, 21 for the name and
    // five for the room. Both texts are padded and also cut to their width, so a case may give a
    // name of any length, but it has to give a long room already shortened, because the cut here
    // keeps the first five characters while the driver keeps the last five.
    return QStringLiteral("NAM") + QChar::fromLatin1(c) + u' ' + QString::fromUtf8(name).leftJustified(21, u' ', true)
           + QString::fromLatin1(room).rightJustified(5, u' ', true);
}

// Has no SetUp that starts a driver: each test names its type, M2K or MS2, and must call startType
// before anything else.
class M2kTest : public DriverRig
{
protected:
    void startType(const char *type, const QString &attrs = QString())
    {
        start(QString::fromLatin1(type), RegisterPbxDrivers, attrs);
    }
    // Options set after the start are taken up by Init, so a test calls this after its last
    // setOption.
    void reinit() { ASSERT_TRUE(driver->Init(col)); }
    // The cast is not checked at run time and holds only after startType has created this driver.
    ParseM2KClass &m2k() { return static_cast<ParseM2KClass &>(*driver); }
};

struct SendCase
{
    const char *settings; // key=value pairs separated by ";"
    const char *action;
    QStringList records;
};

// Hands each pair of the list to set. Only the first "=" divides key and value, so blanks in the
// value survive, which the case "_COS_National= " needs. An empty list makes no call and leaves
// the options as they are.
void ApplySettings(M2kTest &test, const char *settings,
                   const std::function<void(const QString &, const QString &)> &set)
{
    Q_UNUSED(test);
    for (const QString &pair : QString::fromLatin1(settings).split(u';', Qt::SkipEmptyParts))
        set(pair.section(u'=', 0, 0), pair.section(u'=', 1));
}

TEST_F(M2kTest, ActionsBecomeShortRecords)
{
    startType("M2K");
    // The room is the last five characters, so 1234567 gives 34567. A name part that is missing is
    // written as "..", and formats 2 and 6 put the room in front of the name. With the long name
    // in format 1, 17 letters, the comma and "Ann" make up the 21 characters, so the first name is
    // still visible. The kind in the NAM record is 2 for a guest, 1 for a sharer and 3 for a
    // departure. A sharer's departure sends no CHK0, as the room stays occupied.
    const std::vector<SendCase> cases = {
        {"_NameFormatting=1",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFirstname="Anna"/>)",
         {"CHK1   101", Nam('2', "Smith,Anna", "101")}},
        {"_NameFormatting=0",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestShareflag="Y"/>)",
         {"CHK1   101", Nam('1', "Smith, ..", "101")}},
        {"_NameFormatting=0", R"(<GuestdataChange RoomNum="1234567" GuestTitle="Dr"/>)", {Nam('2', ".., Dr", "34567")}},
        {"_NameFormatting=2",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestFirstname="Anna"/>)",
         {Nam('2', "101Smith, Anna", "101")}},
        {"_NameFormatting=6",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestFormattedname="Mrs Anna Smith-Jones"/>)",
         {Nam('2', "101Mrs Anna Smith-Jon", "101")}},
        {"_NameFormatting=1",
         R"(<GuestdataChange RoomNum="101" GuestName="Abcdefghijklmnopqrstuvwxyz0123" GuestFirstname="Anna"/>)",
         {Nam('2', "Abcdefghijklmnopq,Ann", "101")}},
        {"_NameFormatting=1;_SendLanguageRecord=Y;_SendVipRecord=Y",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFirstname="A" GuestLanguage="DE" GuestVip="1"/>)",
         {"CHK1   101", Nam('2', "Smith,A", "101"), "LNGDE    101", "VIP10  101"}},
        {"_SendVipRecord=Y",
         R"(<GuestdataChange RoomNum="101" GuestName="S" GuestVip="x"/>)",
         {Nam('2', "S,..", "101"), "VIP00  101"}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {Nam('3', "", "101")}},
        {"", R"(<GuestOut RoomNum="101"/>)", {"CHK0   101", Nam('3', "", "101")}},
        {"", R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"WKP0630  101"}},
        {"", R"(<WakeupSet RoomNum="101" Time="7"/>)", {"WKP 7    101"}},
        {"", R"(<WakeupClear RoomNum="101"/>)", {"WKP      101"}},
        {"_COS_Local=L1",
         R"(<RoomEquipment RoomNum="101" ClassofService="1" MessageLightstatus="0"/>)",
         {"RSTL1   101", "MW 0   101"}},
        {"",
         R"(<RoomEquipment RoomNum="101" ClassofService="5" MessageLightstatus="1" DoNotdisturb="1"/>)",
         {"RST2   101", "MW 1   101"}},
        {"_SendDndRecord=Y", R"(<RoomEquipment RoomNum="101" ClassofService="*0" DoNotdisturb="1"/>)", {"DND1   101"}},
        {"_SendDndRecord=Y",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="0"/>)",
         {"RST0   101", "DND0   101"}},
        {"_COS_National= ", R"(<RoomEquipment RoomNum="" ClassofService="2"/>)", {"RST3      "}},
        {"", R"(<DataresyncStart/>)", {"GRS       "}},
        {"", R"(<DataresyncEnd/>)", {"END       "}},
        {"", R"(<DataThrough Cryptogram="RAW"/>)", {"RAW"}},
        {"_LineLength=7", R"(<WakeupClear RoomNum="101"/>)", {"WKP        101"}},
        {"_LineLength=x", R"(<WakeupClear RoomNum="101"/>)", {"WKP      101"}},
        {"", R"(<PostSimple RoomNum="101" TotalAmount="1"/>)", {}},
    };
    for (const SendCase &c : cases) {
        // Options outlast a case, so all that the table changes go back to their usual values
        // first and the case's own settings are laid over them. Init comes last, when both are in
        // place. An option that a new case uses has to be added to this list, or it carries over
        // into the cases behind it.
        for (const char *key : {"_NameFormatting=1", "_SendLanguageRecord=N", "_SendVipRecord=N", "_SendDndRecord=N",
                                "_COS_Local=1", "_COS_National=3", "_LineLength=5"})
            ApplySettings(*this, key, [this](const QString &k, const QString &v) { setOption(k, v); });
        ApplySettings(*this, c.settings, [this](const QString &k, const QString &v) { setOption(k, v); });
        reinit();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(M2kTest, Ms2WritesItsSmallerSet)
{
    startType("MS2");
    // Here the formatted name is used when there is one and the plain last name otherwise, without
    // a room in front and without "..". Class of service 0 at check-in gives CHK0, none gives
    // CHK1. Of the room equipment only the message lamp is sent, and the resync marks write
    // nothing.
    const std::vector<SendCase> cases = {
        {"",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Anna Smith" ClassofService="0"/>)",
         {"CHK0   101", Nam('2', "Anna Smith", "101")}},
        {"", R"(<GuestIn RoomNum="101" GuestName="Smith"/>)", {"CHK1   101", Nam('2', "Smith", "101")}},
        {"", R"(<GuestIn RoomNum="101"/>)", {"CHK1   101", Nam('2', "", "101")}},
        {"",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="1"/>)",
         {"MW 1   101"}},
        {"", R"(<DataresyncStart/>)", {}},
        {"", R"(<DataresyncEnd/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // The request that starts a data resync for M2K below gives no action for this type.
    EXPECT_TRUE(receive(QStringLiteral("RQ")).isEmpty());
}

TEST_F(M2kTest, SwitchRecordsBecomeActions)
{
    startType("M2K");
    struct Case
    {
        const char *swapMode;
        const char *lineLength;
        const char *record;
        std::vector<const char *> actions;
    };
    // The room of a status record is found with a line length of 5 and of 7 alike, although the
    // record stays the same. For "RQ" the swap mode decides: 1 and 2 ask for a resync with
    // different request types, and 0 ignores the request. An unknown record such as "XX" is
    // dropped without an error.
    const Case cases[] = {
        {"1", "5", "ST 1 101    ", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"1", "7", "ST 1 101    ", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"1", "5", "RQ", {R"(<DataResync Date="260105" Time="120000" RequestType="312"/>)"}},
        {"2", "5", "RQ", {R"(<DataResync Date="260105" Time="120000" RequestType="280"/>)"}},
        {"0", "5", "RQ", {}},
        {"1", "5", "XX 1 101", {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_SwapMode"), QString::fromLatin1(c.swapMode));
        setOption(QStringLiteral("_LineLength"), QString::fromLatin1(c.lineLength));
        reinit();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // A status record without its room is dropped with a line.
    EXPECT_TRUE(receive(QStringLiteral("ST 1")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl2, QStringLiteral("ParseM2KClass/Received/ - Room status without a room:\"ST 1\"")));
}

TEST_F(M2kTest, NameFormattingThatIsNoNumberFailsInit)
{
    startType("M2K");
    // The name format must be a number, unlike "_LineLength", where the table above shows that "x"
    // falls back to a width of 5.
    setOption(QStringLiteral("_NameFormatting"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(M2kTest, LinkStartSendsTheAliveRecordAndItsTimerRepeatsIt)
{
    startType("M2K");
    // The link is not alive at this point. The test sets the state by hand, so the driver's
    // LinkAlive report does not change what the timer sees until the state becomes 0 below.
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sent, QStringList({"AREYUTHERE"}));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"2.8\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"M2K\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // The greeting has gone out with the link start itself; the timer only provides the repeats.
    EXPECT_TRUE(m2k().aliveTimerRunning());
    // Not alive yet: the tick sends nothing.
    loop.advance(10000);
    EXPECT_TRUE(host.queued.empty());
    // The tick that sent nothing has not stopped the timer, so the next one, ten seconds later,
    // finds the link alive and queues the record.
    host.linkState = 0;
    loop.advance(10000);
    EXPECT_EQ(queued(), QStringList({"AREYUTHERE"}));
    // The queued record comes back as DataThrough and restarts the interval.
    loop.advance(5000);
    // A tick only queues the action; the record reaches the switch when that action comes back
    // through Send. This happens five seconds after the tick and starts a new interval of ten
    // seconds.
    EXPECT_EQ(send(host.queued.back().record), QStringList({"AREYUTHERE"}));
    loop.advance(9000);
    // 14 seconds have passed since the last tick but only nine since the record was sent, so the
    // queue still holds the single old entry. One second later the second one joins it.
    EXPECT_EQ(host.queued.size(), 1u);
    loop.advance(1000);
    EXPECT_EQ(host.queued.size(), 2u);
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(m2k().aliveTimerRunning());
}

// A sink that, while the first record is on its way, lets one more action
// reach the driver, as the framing's wait for its acknowledgement does.
class NestingSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        // The first record is noted before the nested action runs, so the list shows the true
        // order of the two.
        DriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (during) {
            // The callback is taken out and cleared before it is called. A nested action that
            // sends a record comes through OnSend again and would otherwise start the callback
            // once more, without end. The explicit nullptr is needed because a moved-from
            // std::function has no defined content.
            const std::function<void()> once = std::move(during);
            during = nullptr;
            once();
        }
    }
    std::function<void()> during;
};

TEST_F(M2kTest, AnAliveRecordThatComesWhileAnotherRecordIsOnItsWayIsDropped)
{
    startType("M2K");
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = 0;
    // Only what the timer queues from here on is to be counted at the end.
    host.queued.clear();
    NestingSink nesting;
    driver->SetParseEvt(&nesting);
    qint32 nestedWord = 0;
    // The nested action gets a result word of its own, so that the two sends can be told apart
    // afterwards.
    nesting.during = [&] { driver->Send(QStringLiteral(R"(<DataThrough Cryptogram="AREYUTHERE"/>)"), nestedWord); };
    // Moves off the start of the interval. If the dropped record did not restart it, the next tick
    // would come after six more seconds and the check at 9999 milliseconds would fail.
    loop.advance(4000);
    qint32 word = 0;
    driver->Send(QStringLiteral(R"(<WakeupClear RoomNum="101"/>)"), word);
    EXPECT_EQ(nesting.sent, QStringList({"WKP      101"})) << "the alive record never cuts in";
    // Neither send reports a failure: dropping an alive record is not an undelivered record, and
    // the outer one went out as usual.
    EXPECT_EQ(word, 0);
    EXPECT_EQ(nestedWord, 0);
    // The dropped alive record restarted the interval: the next one is
    // queued ten seconds after it.
    loop.advance(9999);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(1);
    EXPECT_EQ(queued(), QStringList({"AREYUTHERE"}));
    // The nesting sink is a local of this test, so the driver gets the sink of the rig back before
    // it is destroyed.
    driver->SetParseEvt(&sink);
}

TEST_F(M2kTest, WithoutAliveRecordsM2kStillGreetsButKeepsNothing)
{
    startType("M2K", QStringLiteral("M2K_AliveRecord=\"0\""));
    // The store is looked up by name and not held by the driver, so it is emptied first and the
    // check below can concern only this test's action.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)"));
    // The check-out was undelivered, yet this type does not keep it, in contrast to MS2 in the
    // next test.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = -3;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"AREYUTHERE"}));
    // The setting turns off the repetition only: the greeting at link start was still sent.
    EXPECT_FALSE(m2k().aliveTimerRunning());
}

TEST_F(M2kTest, Ms2WithoutAliveRecordsResendsTheKeptRecord)
{
    startType("MS2");
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    // The action is given here in full, with its schema name, so that it is a complete action when
    // it is kept and sent again.
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = -3;
    // One kept action gives both of its records again, CHK0 and the name record, and no greeting
    // comes before them.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"CHK0   101", Nam('3', "", "101")}));
    // The resend succeeded and clears the store, so a further link start has nothing left to
    // repeat.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(M2kTest, UndeliveredRecordStopsTheRestWhileTheFramingStartsAgain)
{
    startType("M2K");
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 8;
    // The name record that normally follows CHK1 stays back once CHK1 is undelivered and the
    // framing starts again.
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="S"/>)")), QStringList({"CHK1   101"}));
    // After an undelivered DataThrough the alive timer stays off.
    send(QStringLiteral(R"(<DataThrough Cryptogram="AREYUTHERE"/>)"));
    EXPECT_FALSE(m2k().aliveTimerRunning());
}

} // namespace

// The flags are compared as the numbers they hold: a fraction is neither 0,
// 1 nor 2, a number beyond 32 bits is a number like any other, and text
// that is no number is "any other value".
TEST_F(M2kTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    startType("M2K");
    setOption(QStringLiteral("_SendDndRecord"), QStringLiteral("Y"));
    // Four different letters, so that the RST record itself shows which of the four branches was
    // taken.
    setOption(QStringLiteral("_COS_Bar"), QStringLiteral("B"));
    setOption(QStringLiteral("_COS_Local"), QStringLiteral("L"));
    setOption(QStringLiteral("_COS_National"), QStringLiteral("N"));
    setOption(QStringLiteral("_COS_Unbar"), QStringLiteral("U"));
    reinit();
    // Sends each flag in an action of its own, so exactly one record is expected every time. An
    // empty n stands for text that is no number; compared with 0, 1 or 2 it is never equal, so it
    // ends at "U", "MW 0" and "DND0" like any other value. Nothing is rounded: 0.5 would be "U"
    // here, while the M18 driver takes it as 0.
    const auto walk = [&](const char *text, std::optional<double> n) {
        const QString cos = n == 0 ? "B" : n == 1 ? "L" : n == 2 ? "N" : "U";
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text)),
                  QStringList({QStringLiteral("RST") + cos + QStringLiteral("   101")}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", text)),
                  QStringList({n == 1 ? "MW 1   101" : "MW 0   101"}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", text)),
                  QStringList({n == 1 ? "DND1   101" : "DND0   101"}));
        EXPECT_TRUE(sink.errors.empty());
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Lives for one pass of the loop and must exist before walk sends, since the text is read
        // with this separator.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        walk(f.text, f.number);
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        walk(text, std::nullopt);
    }
}

// MS2 checks a room in barred only when its class of service is the number 0.
TEST_F(M2kTest, Ms2ChecksInBarredOnlyForTheNumberZero)
{
    startType("MS2");
    // Takes only the first record, the CHK one, as the name record behind it does not depend on
    // the flag. value(0) gives an empty text when nothing was sent, so the comparison fails
    // instead of reading past the list.
    const auto checkIn = [&](const char *text) {
        return send(WithFlag(R"(<GuestIn RoomNum="101" ClassofService="%1"/>)", text)).value(0);
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(checkIn(f.text), f.number == 0 ? QStringLiteral("CHK0   101") : QStringLiteral("CHK1   101"));
    }
    // Text that is no number must not be taken for 0, or the room would be checked in barred.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        EXPECT_EQ(checkIn(text), QStringLiteral("CHK1   101"));
    }
    // Checked once after both loops: even the unreadable texts are ordinary values for this driver
    // and raise no error, unlike the "x" of the M18 driver.
    EXPECT_TRUE(sink.errors.empty());
}
