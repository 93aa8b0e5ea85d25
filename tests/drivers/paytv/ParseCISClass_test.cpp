// The CIS pay-TV driver on the rig: TV rights to the system for each action,
// charge postings back, the link start with a kept undelivered action, and
// the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/PayTvDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The kept action is reached by the object name alone, so it can outlive the driver of one test.
// Clearing it on both sides keeps a link start from resending what an earlier test left behind.
class CisTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("CIS"), RegisterPayTvDrivers);
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
};

// The action document with the reference to its outgoing schema.
QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    // The root name ends at the first blank, or at the slash when there are no attributes. In a
    // GuestIn with a RoomNum the blank is at index 8, so mid(1, 7) gives GuestIn and the reference
    // names GuestInSchema_O. The text must start with its bracket and contain a blank or a slash.
    const qsizetype end = text.indexOf(u' ') > 0 ? text.indexOf(u' ') : text.indexOf(u'/');
    const QString root = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(root));
}

struct SendCase
{
    const char *xml;
    const char *record; // nullptr: nothing is sent
};

// The expected record is a 2, the right as 1 or 0, 99 and the room in five digits: 12 becomes
// 00012, and the padded 1234567 keeps its last five, 34567. At check-in a missing right counts as
// granted and a leading star is ignored; for RoomEquipment both mean that nothing is sent.
TEST_F(CisTest, EachActionSwitchesTheRoomsTvRight)
{
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="12" Tvright="0"/>)", "209900012"},
        {R"(<GuestIn RoomNum="12" Tvright="1"/>)", "219900012"},
        {R"(<GuestIn RoomNum="12"/>)", "219900012"},
        {R"(<GuestIn RoomNum="12" Tvright="00"/>)", "209900012"},
        {R"(<GuestIn RoomNum="12" Tvright="*0"/>)", "209900012"},
        {R"(<GuestIn RoomNum=" 1234567 " Tvright="2"/>)", "219934567"},
        {R"(<GuestOut RoomNum="12"/>)", "209900012"},
        {R"(<GuestOut RoomNum="12" GuestShareflag="N"/>)", "209900012"},
        {R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="12" Tvright="1"/>)", "219900012"},
        {R"(<RoomEquipment RoomNum="12" Tvright="0"/>)", "209900012"},
        {R"(<RoomEquipment RoomNum="12" Tvright="*0"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="12"/>)", nullptr},
        {R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)", nullptr},
    };
    for (const SendCase &c : cases) {
        // A null record turns into an empty list, so such a case fails as soon as the driver sends
        // anything.
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(Out(c.xml)), expected) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_TRUE(sink.mon.empty()) << c.xml;
    }
    // An action the driver does not take, without a schema of its own.
    EXPECT_TRUE(send(QStringLiteral(R"(<WakeupSet RoomNum="12"/>)")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

struct ReceiveCase
{
    const char *record;
    const char *action;
    const char *monitor; // the type-5 line, or nullptr
};

// In the first record 14.05.98 is turned round to 980514, 15:57:11 loses its colons, 05793 serves
// as both outlet and text, and 00019.900 gives 1990. The date 99.99.99 passes because it is
// numeric, while letters fall back to the rig's clock. The quoted efcdab shows that the date is
// turned round before it is checked.
TEST_F(CisTest, AChargePostingBecomesPostSimple)
{
    // The rig's clock stands on 2026-01-05 12:00:00.
    const ReceiveCase cases[] = {
        {"300021014.05.9815:57:110579300019.900",
         R"(<PostSimple ClearText="05793" Date="980514" PostType="C" RoomNum="210" SalesOutlet="05793" Time="155711" TotalAmount="1990"/>)",
         nullptr},
        {"300021099.99.9915:57:110579300000.000",
         R"(<PostSimple ClearText="05793" Date="999999" PostType="C" RoomNum="210" SalesOutlet="05793" Time="155711" TotalAmount="0"/>)",
         nullptr},
        {"3000210ab.cd.ef15:57:11  12 000000019",
         R"(<PostSimple ClearText="12" Date="260105" PostType="C" RoomNum="210" SalesOutlet="12" Time="155711" TotalAmount="1900"/>)",
         "Error in date: \"efcdab\", using system time"},
        {"300021014.05.98xx:57:1105793 0001.5  ",
         R"(<PostSimple ClearText="05793" Date="980514" PostType="C" RoomNum="210" SalesOutlet="05793" Time="120000" TotalAmount="15"/>)",
         "Error in time: \"xx5711\", using system time"},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts({c.action})) << c.record;
        if (c.monitor) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QString::fromUtf8(c.monitor))) << c.record;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // This record raises two monitor lines, but a table case has room for one, so it is received
    // again to check the other. Without a decimal point 000000019 counts as whole units, hence the
    // 1900 in the table.
    receive(QStringLiteral("3000210ab.cd.ef15:57:11  12 000000019"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("ParseCISClass/GetCharge/ decimal point not found000000019")));
    EXPECT_TRUE(receive(QString()).isEmpty());
}

TEST_F(CisTest, ALinkStartAnnouncesTheSchemasAndResendsTheKeptAction)
{
    const QString guestIn = Out(R"(<GuestIn RoomNum="12" Tvright="1"/>)");
    // A nonzero send result makes the check-in count as undelivered, and that is what puts it into
    // the kept record.
    sink.sendResultBits = 4;
    qint32 result = 0;
    send(guestIn, &result);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // The whole document is kept, schema reference included, so that it can go through Send again
    // unchanged.
    EXPECT_EQ(kept, guestIn);

    // The resend has to succeed this time, because only then is the kept record dropped, as the
    // last check of this start expects.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("219900012")});
    // The fixed positions read below depend on this count: 0 is the description, 1 to 4 the
    // outgoing schemas, 5 and 6 the incoming ones and 7 the LinkAlive.
    ASSERT_EQ(sink.received.size(), 8) << "description, four out, two in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"VI\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.0\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("FktLogo=\"CIS\"")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received[5].contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_TRUE(sink.received[7].startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));

    // Only a notice of the PMS is kept, never an answer that failed before.
    qint32 failed = 4;
    // Send is called directly so that the result already holds a failure on entry. The rig's
    // helper would not show what the driver does with bits that were set before.
    driver->Send(Out(R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)"), failed);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Send takes the result by reference, so the failure is set again for the second call.
    failed = 4;
    driver->Send(Out(R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)"), failed);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1"))) << "kept after every Send, also one that sent nothing";
    ClearLinkProtRec(QStringLiteral("QOR1"));

    // Once the link is up a LinkStart has no effect.
    host.linkState = LinkAlive;
    // The same document caused eight messages above, so the link state alone decides whether a
    // start is carried out.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(CisTest, ABrokenDocumentFailsTheSendAndAMissingCodePageFailsACheckIn)
{
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseCISClass/Send/")));
    EXPECT_EQ(sink.errors[0].msgBox, -1);

    // The driver is already initialised here, so the failure below shows that a check-in looks up
    // the code page when it is sent and not just at Init.
    DeleteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ParseCharSet"));
    // Without this reset the 0x40 of the broken document could satisfy the next check.
    result = 0;
    EXPECT_TRUE(send(Out(R"(<GuestIn RoomNum="12"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    EXPECT_EQ(sink.errors.size(), 1u);
    // A check-out converts without the code page.
    EXPECT_EQ(send(Out(R"(<GuestOut RoomNum="12"/>)")), QStringList{QStringLiteral("209900012")});
}

} // namespace

namespace {

struct RestartCase
{
    qint32 reInitOnExpEnq;
    bool alive;
};

// The kept action is stored by hand and its resend fails with result 8. With reInitOnExpEnq 0 the
// start still ends in a LinkAlive; with 2 it is withheld. In both cases the action stays kept for
// the next start.
TEST_F(CisTest, AKeptActionThatFailsAgainReportsTheLinkAliveOnlyWithoutReInitialisation)
{
    const RestartCase cases[] = {{0, true}, {2, false}};
    for (const RestartCase &c : cases) {
        SaveLinkProtRec(QStringLiteral("QOR1"), Out(R"(<GuestIn RoomNum="12" Tvright="1"/>)"));
        sink.sendResultBits = 8;
        host.reInitOnExpEnq = c.reInitOnExpEnq;
        host.linkState = LinkStartReq;
        EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("219900012")}) << c.reInitOnExpEnq;
        EXPECT_EQ(sink.received.last().startsWith(QStringLiteral("<LinkAlive")), c.alive) << c.reInitOnExpEnq;
        EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1"))) << "still kept";
        // The record survives the failed resend, so it is removed here to give the next case and
        // later tests an empty start.
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
}

} // namespace
