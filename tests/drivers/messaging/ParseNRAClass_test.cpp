// The NRA paging driver on the rig: every action it handles to its one
// 25-character record, the paging commands, and silence towards the PMS.
#include "drivers/common/DriverRig.h"

#include "drivers/messaging/MessagingDrivers.h"
#include "monitor/LinkStateNames.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// SetUp runs before each test, so no test inherits a link state or a sink entry from the one
// before it.
class NraTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("NRA"), RegisterMessagingDrivers); }
};

struct SendCase
{
    const char *action;
    const char *record; // nullptr: nothing is sent
};

TEST_F(NraTest, ActionsBecomeOnePagingRecord)
{
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Guest One" GuestTitle="Dr"/>)", "101 IYGuest One       Dr "},
        {R"(<GuestIn RoomNum="101" GuestName="Guest One" GuestFormattedname="Dr. Guest One" SwapFlag="Y"/>)",
         "101 INDr. Guest One      "},
        {R"(<GuestIn RoomNum="12345" GuestName="A name of more than sixteen" GuestTitle="Prof"/>)",
         "1234IYA name of more tPro"},
        {R"(<GuestIn RoomNum="101" GuestName="Plain" GuestFormattedname="   "/>)", "101 IY                   "},
        {R"(<GuestdataChange RoomNum="101" GuestName="B" ClassofService="*0"/>)", "101 ONB                  "},
        {R"(<GuestdataChange RoomNum="101" GuestName="B" ClassofService="2"/>)", "101 INB                  "},
        {R"(<GuestdataChange RoomNum="101" GuestName="B"/>)", "101 INB                  "},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", "101 ON                   "},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="N"/>)", nullptr},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", "101 ON                   "},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_TEXT_SET" DefRef3="12/Call reception"/>)",
         "12  IYCall reception     "},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_TEXT_SET" DefRef3="12/a/b"/>)", "12  IYa/b                "},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_TEXT_SET" DefRef3="12"/>)", "12  IY                   "},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_CHECKOUT_NOPAGE" DefRef3="7"/>)", "7   ON                   "},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_TEXT_SET" DefRef3="A1/text"/>)", nullptr},
        {R"(<DataThrough DefRef1="pager" DefRef2="PAGER_TEXT_SET" DefRef3="12/x"/>)", nullptr},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_CALL" DefRef3="12/x"/>)", nullptr},
        {R"(<DataThrough DefRef1="PAGER" DefRef2="PAGER_TEXT_SET" DefRef3=""/>)", nullptr},
    };
    for (const SendCase &c : cases) {
        // A nullptr becomes an empty list, so a case that should send nothing fails as soon as one
        // record goes out.
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        const QStringList sent = send(QString::fromUtf8(c.action));
        EXPECT_EQ(sent, expected) << c.action;
        // The length is tested apart from the text, so a miscounted blank in the table shows up
        // even when the driver makes the same mistake.
        for (const QString &record : sent)
            EXPECT_EQ(record.size(), 25) << c.action;
        // The silent cases must also be free of errors, which tells an action passed over on
        // purpose from one that failed.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(NraTest, RecordsFromThePagingSystemLeaveNoTrace)
{
    // An empty result means no action for the PMS; the sink and the queue are looked at as well,
    // because a monitor line, an error or a queued document would not show in it.
    EXPECT_TRUE(receive(QStringLiteral("anything at all")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(NraTest, ALinkAliveBelowStartAsksForALinkStartInTheIncomingDocument)
{
    // The link state is set by hand to a stage before the start, so that LinkAlive meets a link
    // that is not up yet and the driver answers with a LinkStart.
    host.linkState = LinkCommOn;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The sum is 7 and has no place for the LinkStart raised by the first send, so the count
    // covers the second send alone. A schema added to or taken from the driver changes this
    // number.
    EXPECT_EQ(sink.received.size(), 1 + 4 + 1 + 1) << "description, four out schemas, one in schema, LinkAlive";
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral(R"(InterfaceFamily="MS")")));
}

} // namespace
