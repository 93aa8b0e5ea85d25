// The Toshiba CATV center driver on the rig: the TV-right records by action,
// the charge postings and resynchronisation requests of the center, its own
// link-start loop around the start record, and its error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs the driver against the rig's fake host and sink. A test puts XML actions in with send() or
// center records with receive(), then compares the resulting records, actions and logged errors.
// Settings changed through host, sink or WriteConf last until the test changes them again or calls
// reinit(), so the order of steps within a test matters.
class TovTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TOV"), RegisterPayTvDrivers); }
    // The hook is set through a free function and the tests' lambdas capture locals by reference,
    // so one left behind would refer to dead variables in the next test.
    void TearDown() override { SetStartStopReqHook({}); }
    // The records of a link start from StartReq, and whether it ended alive.
    QStringList linkStart(bool &alive)
    {
        // Set anew on every call, because a test may have moved the link to another state during
        // the previous start.
        host.linkState = LinkStartReq;
        const QStringList sent = send(QStringLiteral("<LinkStart/>"));
        // The emptiness check has to come first, since last() must not be called on an empty list.
        alive = !sink.received.isEmpty() && sink.received.last().startsWith(QStringLiteral("<LinkAlive"));
        return sent;
    }
};

struct SendCase
{
    const char *xml;
    const char *record; // nullptr: nothing
};

TEST_F(TovTest, EachActionSwitchesTheRoomsTvRight)
{
    // A record is two digits of action, seven of group and four of room, so group 345 and room 12
    // give 02 0000345 0012. Longer numbers keep their last digits: group 123456789 becomes 3456789
    // and room 12345 becomes 2345. A right of 0 or *0 gives 04 with the group zeroed, while a
    // missing right still switches on. A check-out with the share flag Y sends nothing.
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="12" GuestGroupNum="345" Tvright="1"/>)", "0200003450012"},
        {R"(<GuestIn RoomNum="12" GuestGroupNum="345" Tvright="0"/>)", "0400000000012"},
        {R"(<GuestIn RoomNum="12" Tvright="*0"/>)", "0400000000012"},
        {R"(<GuestIn RoomNum="12"/>)", "0200000000012"},
        {R"(<GuestIn RoomNum="12345" GuestGroupNum="123456789" Tvright="3"/>)", "0234567892345"},
        {R"(<GuestdataChange RoomNum=" 7 " GuestGroupNum=" 5 " Tvright="2"/>)", "0200000050007"},
        {R"(<GuestdataChange RoomNum="7" Tvright="0"/>)", "0400000000007"},
        {R"(<GuestOut RoomNum="12"/>)", "0400000000012"},
        {R"(<GuestOut RoomNum="12" GuestShareflag="N"/>)", "0400000000012"},
        {R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", nullptr},
        {R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)", nullptr},
    };
    for (const SendCase &c : cases) {
        // A null record must become an empty list, as a list holding one empty string would not
        // equal the result of a send that produced nothing.
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(OutDoc(c.xml)), expected) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
    EXPECT_TRUE(send(QStringLiteral(R"(<RoomEquipment RoomNum="12"/>)")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

// An empty action list means the record is ignored without an error.
struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
};

TEST_F(TovTest, ChargesAndResynchronisationRequestsOfTheCenter)
{
    // A charge is read by position: 08, seven characters that are skipped, four of room, two of
    // outlet, then the amount. So 08 0000000 0101 99 1234 posts 1234 to room 101 for outlet 99.
    // Padding is stripped, and an amount of zero is still posted.
    const ReceiveCase cases[] = {
        {"0800000000101991234",
         {R"(<PostSimple ClearText="99" Date="260105" PostType="C" RoomNum="101" SalesOutlet="99" Time="120000" TotalAmount="1234"/>)"}},
        {"08xxxxxxx0012 50000",
         {R"(<PostSimple ClearText="5" Date="260105" PostType="C" RoomNum="12" SalesOutlet="5" Time="120000" TotalAmount="0"/>)"}},
        {"20", {R"(<DataResync Date="260105" RequestType="264" Time="120000"/>)"}},
        {"21", {}},
        {"10", {}},
        {"", {}},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // A posting without a room is a numbered error; the next still goes.
    EXPECT_TRUE(receive(QStringLiteral("080000000000099100")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTOVClass/Received/")));
    EXPECT_EQ(receive(QStringLiteral("20")).size(), 1);
}

TEST_F(TovTest, TheLinkStartAnnouncesTheSchemasAndSendsTheStartRecord)
{
    bool alive = false;
    EXPECT_EQ(linkStart(alive), QStringList{QStringLiteral("10")});
    EXPECT_TRUE(alive);
    // One opening action, six schemas and the closing LinkAlive.
    ASSERT_EQ(sink.received.size(), 1 + 6 + 1);
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral("VerNum=\"1.1\"")));
    EXPECT_TRUE(sink.received[5].contains(QStringLiteral("DataResyncSchema_I"))) << "out schemas first";
}

TEST_F(TovTest, AStartRecordNotTakenIsRepeatedUntilAStopUnlessTheLinkErrorModeIsN)
{
    // With these result bits every send counts as not taken, which drives the driver into its
    // repeat loop.
    sink.sendResultBits = 4;
    // Mode P, re-initialisation off: repeated all the same, a pause apart,
    // until a restart is asked for.
    int asked = 0;
    // Answers 0 twice and 4 on the third call, which ends the loop after three start records.
    SetStartStopReqHook([&asked] { return ++asked >= 3 ? 4 : 0; });
    bool alive = true;
    const qint64 before = loop.monotonicMs();
    EXPECT_EQ(linkStart(alive), (QStringList{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")}));
    EXPECT_FALSE(alive);
    // Three sends have two pauses of 1000 ms between them, and none follows the last one.
    EXPECT_EQ(loop.monotonicMs() - before, 2000);

    // The framing setting that always restarts ends it at once.
    SetStartStopReqHook({});
    // With the hook cleared, this setting alone has to end the loop, so one record is expected
    // rather than three.
    host.reInitOnExpEnq = 2;
    EXPECT_EQ(linkStart(alive), QStringList{QStringLiteral("10")});
    EXPECT_FALSE(alive);

    // So does a link that falls meanwhile.
    host.reInitOnExpEnq = 0;
    int sends = 0;
    SetStartStopReqHook([this, &sends] {
        // The link state changes during the second call, after two records are out, so a third
        // must not follow.
        if (++sends == 2)
            host.linkState = LinkCommOn;
        return 0;
    });
    EXPECT_EQ(linkStart(alive).size(), 2);
    EXPECT_FALSE(alive);
    SetStartStopReqHook({});

    // Mode N: the start record counts as delivered.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    reinit();
    // The send still fails here, so the live link can only come from mode N.
    sink.sendResultBits = 4;
    EXPECT_EQ(linkStart(alive), QStringList{QStringLiteral("10")});
    EXPECT_TRUE(alive);
}

TEST_F(TovTest, EveryRecordGoesToTheFramingAndAFailedSendIsNotMarked)
{
    // Records are never held back after an undelivered one.
    host.reInitOnExpEnq = 1;
    // The result passed in already carries the undelivered bit from before, and the record must go
    // out regardless.
    qint32 result = 4;
    driver->Send(OutDoc(R"(<GuestIn RoomNum="12"/>)"), result);
    EXPECT_EQ(sink.sent.size(), 1);

    result = 0;
    // The XML is cut off and cannot be parsed, so there is an error, no record, and bit 0x40 stays
    // clear in the result.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTOVClass/Send/")));
    EXPECT_EQ(result & 0x40, 0);

    // The check-in converts with the driver node's code page, the check-out
    // without.
    DeleteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ParseCharSet"));
    // The setting is removed without a reinit(), so this also shows that the check-in looks it up
    // when it converts, not at Init.
    EXPECT_TRUE(send(OutDoc(R"(<GuestIn RoomNum="12"/>)")).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(send(OutDoc(R"(<GuestOut RoomNum="12"/>)")), QStringList{QStringLiteral("0400000000012")});
}

TEST_F(TovTest, InitReadsTheLinkErrorModeAndWarnsOfInLineSchemasInItsOwnWords)
{
    // Without this setting Init has to return false and report the error with message box value
    // 50.
    DeleteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    // The setting is restored first, because the link start below needs a driver that initialised
    // properly.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("P"));
    reinit();

    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("Y"));
    bool alive = false;
    linkStart(alive);
    bool warned = false;
    // Other monitor lines may surround the warning, so one match is enough, and only its fixed
    // beginning is compared.
    for (const MonLine &line : sink.mon)
        warned = warned
                 || line.value.toString().startsWith(QStringLiteral(
                     "SetSchemaCache ParseTOVClass-->Error: InLineSchema not allowed (set InLineSchema=\"N\" in "));
    EXPECT_TRUE(warned);
    // The in-line schema setting is only warned about; the link still comes up.
    EXPECT_TRUE(alive);
}

} // namespace
