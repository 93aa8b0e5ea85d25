// The TEB driver on the rig: the room records of check-in, check-out and
// class of service, call records as postings, the alive record of a quiet
// line on the virtual clock, the link start and the action kept when the
// framing gave up on its record.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The sink of the rig is used as it is, since no test here scripts answers from the switch.
class TebTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("TEB"), RegisterPbxDrivers);
        // The kept action is stored under the interface name outside the driver, so it outlives
        // the driver object. Clearing it before and after each test keeps one test's leftover from
        // being sent in another.
        ClearLinkProtRec(QStringLiteral("QOR1"));
        host.linkState = LinkAlive;
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
    // Root names of the documents the driver passed to the PMS side, for tests where only kind and
    // order matter.
    QStringList roots() const { return RootNames(sink.received); }
};

struct RecordCase
{
    const char *action;
    QStringList records;
};

// A record is a two-digit code, 03 to bar and 04 to release, and the room in four digits: 12345 is
// cut to 2345 and " 7 " padded to 0007. Class 0 bars, others or none release at check-in, but
// RoomEquipment without a class or with "*1" sends nothing. A check-out with share flag Y leaves
// the telephone alone unless SwapFlag is Y as well.
TEST_F(TebTest, ActionsBarOrReleaseTheRoomsTelephone)
{
    const std::vector<RecordCase> cases = {
        {"<GuestIn RoomNum=\"101\" ClassofService=\"0\"/>", {"030101"}},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"*0\"/>", {"030101"}},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"5\"/>", {"040101"}},
        {"<GuestIn RoomNum=\"101\"/>", {"040101"}},
        {"<GuestIn RoomNum=\"12345\"/>", {"042345"}},
        {"<GuestIn RoomNum=\" 7 \"/>", {"040007"}},
        {"<GuestOut RoomNum=\"101\"/>", {"030101"}},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\"/>", {}},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\" SwapFlag=\"Y\"/>", {"030101"}},
        {"<RoomEquipment RoomNum=\"101\"/>", {}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"*1\"/>", {}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"0\"/>", {"030101"}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"2\"/>", {"040101"}},
        {"<PostAnswer RoomNum=\"101\" AnswerStat=\"OK\"/>", {}},
        {"<DataThrough Cryptogram=\"030101\"/>", {}},
    };
    for (const RecordCase &c : cases) {
        EXPECT_EQ(send(WithOutSchemaRef(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

struct CallCase
{
    const char *record;
    const char *posting; // empty: none
};

// The fields are type 2, room 4, digits 15, units 4, duration 6, time 4 and reference 1.
// "001200125908351" thus ends the first record as 12 units, 001259, 08:35 and reference 1. The
// date is taken from the clock. Units "0000" give MeterPulse 0, while blank units leave the
// attribute out.
TEST_F(TebTest, CallRecordsBecomePostings)
{
    const std::vector<CallCase> cases = {
        {"00101 01234567895543 001200125908351",
         "<PostSimple CrossReference1=\"1\" Date=\"260105\" DialedDigits=\"01234567895543\" Duration=\"001259\" "
         "MeterPulse=\"12\" PostType=\"T\" RoomNum=\"101\" Time=\"083500\"/>"},
        {"0000120049301        000000003012002",
         "<PostSimple CrossReference1=\"2\" Date=\"260105\" DialedDigits=\"0049301\" Duration=\"000030\" "
         "MeterPulse=\"0\" PostType=\"T\" RoomNum=\"12\" Time=\"120000\"/>"},
        {"0000120049301            00003012002",
         "<PostSimple CrossReference1=\"2\" Date=\"260105\" DialedDigits=\"0049301\" Duration=\"000030\" "
         "PostType=\"T\" RoomNum=\"12\" Time=\"120000\"/>"},
        {"01101 01234567895543 001200125908351", ""},
    };
    for (const CallCase &c : cases) {
        const QStringList actions = receive(QString::fromUtf8(c.record));
        if (*c.posting)
            EXPECT_EQ(actions, QStringList{QString::fromUtf8(c.posting)}) << c.record;
        else
            EXPECT_TRUE(actions.isEmpty()) << c.record;
    }
    // Relies on the 01 record being the last case, as its monitor line is looked up after the
    // loop.
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Recordtype not supported: 01")));
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(TebTest, LinkStartAnnouncesTheSchemasThenComesAlive)
{
    // SetUp left the link Alive, and in that state a LinkStart has no effect.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The link description comes first and LinkAlive last, with the schemas between them.
    ASSERT_EQ(sink.received.size(), 9);
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("VerNum=\"1.0\"")));
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("FktLogo=\"TEB\"")));
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));

    // The state is still LinkStartReq here, so a LinkAlive is answered with a LinkStart.
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkStart")});
    host.linkState = LinkAlive;
    send(QStringLiteral("<LinkAlive/>"));
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkEndReq;
    // LinkEnd is passed back only when the end was requested; in the Alive state above it was
    // ignored.
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkEnd")});
}

TEST_F(TebTest, AQuietLineGetsTheAliveRecord)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    // The two steps end at 19.9 s and 20.1 s and so enclose the 20 s period of the alive timer.
    loop.advance(19900);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(200);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("ALIVE_RECORD")});
    EXPECT_EQ(host.queued.back().priority, 0);
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Wrote record to queue: ALIVE_RECORD")));
    // The queued text is only a marker. The driver turns it into the line record "99" when the
    // controller hands it back.
    EXPECT_EQ(send(host.queued.back().record), QStringList{QStringLiteral("99")});

    // A call record came while the alive check waited in the queue: the
    // line was not quiet, nothing goes.
    host.queued.clear();
    loop.advance(20100);
    ASSERT_EQ(host.queued.size(), 1u);
    receive(QStringLiteral("00101 01234567895543 001200125908351"));
    // Whether the line was quiet is decided when the marker is sent, not when it is queued.
    EXPECT_TRUE(send(host.queued.back().record).isEmpty());

    // Below Alive the timer queues nothing.
    host.queued.clear();
    host.linkState = LinkStart;
    // Long enough for two timer periods.
    loop.advance(45000);
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(TebTest, AnUndeliveredActionIsKeptAndSentFirstAtTheNextLinkStart)
{
    const QString checkIn = WithOutSchemaRef("<GuestIn RoomNum=\"101\" ClassofService=\"0\"/>");
    // The sink now reports a failed delivery for whatever the driver sends.
    sink.sendResultBits = 4;
    send(checkIn);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, checkIn);
    send(WithOutSchemaRef("<GuestOut RoomNum=\"102\"/>"));
    GetLinkProtRec(QStringLiteral("QOR1"), kept);
    EXPECT_EQ(kept, checkIn) << "a kept action is not replaced";

    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // The kept check-in goes out as part of the link start, before LinkAlive. The check-out of
    // room 102 failed too but was not kept, so it does not appear.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("030101")});
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
    // Once delivered, the action must leave the store, or it would be sent again at the following
    // link start.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(TebTest, ABrokenDocumentIsANumberedError)
{
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    // The bit for a refused document is tested alone, so other bits of the result may vary.
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Parse);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTEBClass/Send/")));
}

} // namespace
