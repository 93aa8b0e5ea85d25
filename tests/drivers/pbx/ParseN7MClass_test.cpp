// The N7M driver on the rig: its records to the switch as tables (the
// direct-dial numbers by their status, room moves and swaps), the switch's
// records as actions, the wake-up set at a telephone cleared back through
// the send road, and the link start and end with their marks.
#include "drivers/common/DriverRig.h"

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

// The check-in layout for the code, the room field, language, VIP and name,
// at the rig's clock (5 January, 12:00).
QString CheckIn(const char *code, const char *room, QChar lang, QChar vip, const QString &name = QString())
{
    // The fields add up to 126 characters: 27 up to the blanks after the VIP digit, 19 for the
    // digits that begin with the clock's 01051200, 20 for the name and 60 blanks. leftJustified
    // does not cut, so a name longer than 20 would make the expected record too long; callers pass
    // it already shortened.
    return QString::fromLatin1(code) + QString::fromLatin1(room) + Blanks(6) + u'S' + lang + Blanks(5) + vip + Blanks(5)
           + QStringLiteral("0105120099999999100") + name.leftJustified(20, u' ') + Blanks(60);
}

class N7mTest : public DriverRig
{
protected:
    // The link counts as up from the beginning; tests of the link start and end set their own
    // state.
    void SetUp() override
    {
        start(QStringLiteral("N7M"), RegisterPbxDrivers);
        host.linkState = LinkAlive;
    }
    QStringList out(const QString &xml) { return send(WithOutSchemaRef(xml)); }
    QStringList roots() const { return RootNames(sink.received); }
};

// One action and the records it must give, in the order they are sent. An empty list means that
// the action sends nothing.
struct RecordCase
{
    QString action;
    QStringList records;
};

TEST_F(N7mTest, ActionsBecomeTheirRecords)
{
    // The three lists belong together by position: 4711 has status 0, 4712 status 1, 4713 status
    // 3. A check-in assigns the numbers with status 1 and 3 and passes over 0. A change in the
    // same room blanks the number for status 0, assigns for 1 and sends nothing for 3.
    const QString lists = QStringLiteral(" EquipmentPoolId=\"1|2|3\" EquipmentStatus=\"0|1|3\" "
                                         "EquipmentNumber=\"4711|4712|4713\"");
    // The swap's leaving side uses the check-in layout with "O" in place of "S", and with the
    // date, time and name left blank.
    const QString swapOut = QStringLiteral("SR000101      O0     0                     000") + Blanks(80);
    // In a room change the two share flags decide: neither set gives RC with old and new room,
    // only the old one gives a check-in, only the new one a check-out, both give nothing. Without
    // an old room the change is an RP, sharer or not. Direct-dial records for the old room go
    // before the RC and those for the new room after it; at check-out they go before the CO. A
    // swap flag outranks the share flag, so a sharer's swap is still sent.
    const std::vector<RecordCase> cases = {
        {"<GuestIn RoomNum=\"101\"/>", {CheckIn("CI", "000101", u'E', u'0')}},
        {"<GuestIn RoomNum=\"101\" GuestName=\"Smith\" GuestLanguage=\"DE\" GuestVip=\"1\"/>",
         {CheckIn("CI", "000101", u'D', u'1', QStringLiteral("Smith"))}},
        {"<GuestIn RoomNum=\"1234567\" GuestName=\"Abcdefghijklmnopqrstuvwxy\" GuestFormattedname=\"Mr "
         "Abcdefghijklmnopqrstuvw\"/>",
         {CheckIn("CI", "234567", u'E', u'0', QStringLiteral("Mr Abcdefghijklmnopq"))}},
        {"<GuestIn RoomNum=\"101\" SwapFlag=\"Y\"/>", {CheckIn("SR", "000101", u'E', u'0')}},
        {"<GuestIn RoomNum=\"101\"" + lists + "/>",
         {CheckIn("CI", "000101", u'E', u'0'), "DI0001014712    ", "DI0001014713    "}},
        {"<GuestOut RoomNum=\"101\"" + lists + "/>", {"DI000101        ", "DI000101        ", "CO000101O01051200"}},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\"/>", {}},
        {"<GuestOut RoomNum=\"101\" SwapFlag=\"Y\" GuestShareflag=\"Y\"/>", {swapOut}},
        {"<GuestdataChange RoomNum=\"101\" GuestShareflag=\"Y\" GuestName=\"Smith\"/>",
         {CheckIn("RP", "000101", u'E', u'0', QStringLiteral("Smith"))}},
        {"<GuestdataChange RoomNum=\"101\"" + lists + "/>",
         {CheckIn("RP", "000101", u'E', u'0'), "DI000101        ", "DI0001014712    "}},
        {"<GuestdataChange RoomNum=\"102\" RoomOldNum=\"101\" EquipmentOldPoolId=\"1|2\" EquipmentOldStatus=\"2|3\" "
         "EquipmentOldNumber=\"4711|4712\" EquipmentPoolId=\"1\" EquipmentStatus=\"1\" EquipmentNumber=\"4800\"/>",
         {"DI0001014711    ", "DI000101        ", "RC000101000102", "DI0001024800    "}},
        {"<GuestdataChange RoomNum=\"102\" RoomOldNum=\"101\" GuestShareflagOld=\"Y\"/>",
         {CheckIn("CI", "000102", u'E', u'0')}},
        {"<GuestdataChange RoomNum=\"102\" RoomOldNum=\"101\" GuestShareflag=\"Y\"/>", {"CO000102O01051200"}},
        {"<GuestdataChange RoomNum=\"102\" RoomOldNum=\"101\" GuestShareflag=\"Y\" GuestShareflagOld=\"Y\"/>", {}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"*0\" DoNotdisturb=\"1\"/>", {"DD0001011"}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"0\" DoNotdisturb=\"0\" MessageLightstatus=\"1\"/>",
         {"RO0001011", "DD0001010", "MA0001011"}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"3\" MessageLightstatus=\"0\"/>", {"RO0001010", "MA0001010"}},
        {"<WakeupSet RoomNum=\"101\" Time=\"073000\"/>", {"MS00010110730"}},
        {"<WakeupSet RoomNum=\"101\" Time=\"730\"/>", {"MS00010117300"}},
        {"<WakeupClear RoomNum=\"101\"/>", {"MS0001012    "}},
        {"<DataresyncStart Date=\"260105\"/>", {"SS"}},
        {"<DataresyncEnd Date=\"260105\"/>", {"SC"}},
        {"<PostAnswer RoomNum=\"101\" AnswerStat=\"OK\"/>", {}},
    };
    for (const RecordCase &c : cases) {
        EXPECT_EQ(out(c.action), c.records) << c.action.toStdString();
        // The lengths are checked on their own as well, since CheckIn builds the expected text and
        // a mistake in its widths would otherwise be hard to see.
        for (const QString &record : sink.sent)
            if (record.startsWith(QLatin1String("CI")) || record.startsWith(QLatin1String("RP")))
                EXPECT_EQ(record.size(), 126);
        EXPECT_TRUE(sink.errors.empty()) << c.action.toStdString();
    }
}

// Two pool entries and two numbers but only one status: the lists no longer match by position. The
// check-in is sent before they are read, so the switch already has it when the Send ends with the
// error bit 0x40.
TEST_F(N7mTest, ABrokenEquipmentListIsANumberedError)
{
    qint32 result = 0;
    const QStringList sent
        = send(WithOutSchemaRef(QStringLiteral("<GuestIn RoomNum=\"101\" EquipmentPoolId=\"1|2\" EquipmentStatus=\"1\" "
                                               "EquipmentNumber=\"4711|4712\"/>")),
               &result);
    EXPECT_EQ(sent.size(), 1) << "the check-in went before the list was read";
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseN7MClass/Send")));
}

// One record from the switch and the actions it must raise. The texts are compared as they stand,
// so their attributes are written in alphabetical order.
struct InCase
{
    QString record;
    QStringList actions;
};

TEST_F(N7mTest, TheSwitchsRecordsBecomeActions)
{
    // The runs of "x" fill places that must not reach the action. What counts is the room, the
    // meter figure 000012, then date, time and duration in one run, and the dialled number, whose
    // trailing blanks are dropped. The date has no year: 1229 read on 5 January belongs to the
    // year before, hence 251229.
    const QString call = QStringLiteral("LT000101xxxxxx000012") + QString(18, u'x') + QStringLiteral("1229144559000237")
                         + QString(20, u'x') + QStringLiteral("01234567890123456   ");
    // RO is turned round: 1 means class of service 0, and 0 means class 3. In a DE with status 03
    // a number at the end replaces the room, so 1234 wins over 101. In the minibar form the
    // closing mark gives the sign, "#" for 9 and "*" for -9; another separator or closing mark
    // gives no action. An amount loses its leading zeros, but 29 zeros still give "0".
    const std::vector<InCase> cases = {
        {"CL00010110845", {"<RoomEquipment RoomNum=\"101\" RoomStatus=\"1\" UserID=\"0845\"/>"}},
        {"DD0001011", {"<RoomEquipment DoNotdisturb=\"1\" RoomNum=\"101\"/>"}},
        {"DD0001010", {"<RoomEquipment DoNotdisturb=\"0\" RoomNum=\"101\"/>"}},
        {"DD0001017", {}},
        {"MA00010114", {"<RoomEquipment RoomNum=\"101\" VoiceMail=\"Y\"/>"}},
        {"MA00010104", {"<RoomEquipment RoomNum=\"101\" VoiceMail=\"N\"/>"}},
        {"MA00010113", {}},
        {"RO0001011", {"<RoomEquipment ClassofService=\"0\" RoomNum=\"101\"/>"}},
        {"RO0001010", {"<RoomEquipment ClassofService=\"3\" RoomNum=\"101\"/>"}},
        {"MC0001012", {"<WakeupClear RoomNum=\"101\"/>"}},
        {"MC0001014", {}},
        {"MR00010102", {"<WakeupResult AnswerStat=\"BY\" RoomNum=\"101\"/>"}},
        {"MR00010105", {"<WakeupResult AnswerStat=\"OK\" RoomNum=\"101\"/>"}},
        {"MR00010104", {"<WakeupResult AnswerStat=\"UR\" RoomNum=\"101\"/>"}},
        {"MR00010106", {}},
        {"SR", {"<DataResync RequestType=\"296\"/>"}},
        {"DE00010103    ", {"<RoomEquipment RoomNum=\"101\" RoomStatus=\"3\"/>"}},
        {"DE000101031234", {"<RoomEquipment RoomNum=\"1234\" RoomStatus=\"3\"/>"}},
        {"DE00010199*03#", {"<PostSimple MinibarArtNum=\"9\" MinibarArticle=\"3\" PostType=\"M\" RoomNum=\"101\"/>"}},
        {"DE00010199*03*", {"<PostSimple MinibarArtNum=\"-9\" MinibarArticle=\"3\" PostType=\"M\" RoomNum=\"101\"/>"}},
        {"DE00010199x03#", {}},
        {"DE00010199*03x", {}},
        {"DE0001015" + QStringLiteral("12345").rightJustified(29, u'0'),
         {"<PostSimple PostType=\"C\" RoomNum=\"101\" SalesOutlet=\"5\" TotalAmount=\"12345\"/>"}},
        {"DE0001015" + QString(29, u'0'),
         {"<PostSimple PostType=\"C\" RoomNum=\"101\" SalesOutlet=\"5\" TotalAmount=\"0\"/>"}},
        {call,
         {"<PostSimple Date=\"251229\" DialedDigits=\"01234567890123456\" Duration=\"000237\" MeterPulse=\"12\" "
          "PostType=\"T\" RoomNum=\"101\" SalesOutlet=\"L\" Time=\"144559\"/>"}},
        {"TTanything", {}},
    };
    // A known record with a value that has no meaning here, such as DD with 7, is passed over in
    // silence. Only an unknown record code, like XX below, leaves a monitor line.
    for (const InCase &c : cases) {
        EXPECT_EQ(receive(c.record), c.actions) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        EXPECT_TRUE(sink.mon.empty()) << c.record.toStdString();
    }
    EXPECT_TRUE(receive(QStringLiteral("XX123")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported.")));
}

// The record has a time but no date, so the day comes from the rig's clock at 12:00 on 5 January:
// 06:30 has already passed and falls on the 6th, while 14:30 is still to come and stays on the
// 5th.
TEST_F(N7mTest, AWakeupSetAtTheTelephoneIsClearedBackThroughTheSendRoad)
{
    EXPECT_EQ(receive(QStringLiteral("MC000101106300")),
              QStringList{QStringLiteral("<WakeupSet Date=\"260106\" RoomNum=\"101\" Time=\"063000\"/>")});
    // Besides raising the action, the driver queues a record for itself at the host. Sent like any
    // other action, it becomes the MS record that clears the wake-up at the switch.
    ASSERT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(host.queued[0].priority, 0);
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("MS0001012    ")});
    // The queue is emptied so that the count below shows the second wake-up's own entry.
    host.queued.clear();
    EXPECT_EQ(receive(QStringLiteral("MC000101314300")),
              QStringList{QStringLiteral("<WakeupSet Date=\"260105\" RoomNum=\"101\" Time=\"143000\"/>")});
    EXPECT_EQ(host.queued.size(), 1u);
}

TEST_F(N7mTest, LinkStartOpensTheSwitchAndLinkEndClosesIt)
{
    // The link is already alive here, so a LinkStart sends no SO and announces nothing.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("SO")});
    // The announcement begins with the link description and ends with LinkAlive, which may come
    // only once everything else has been raised.
    ASSERT_EQ(sink.received.size(), 17);
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("FktLogo=\"N7M\"")));
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));

    // In this state a LinkAlive is answered with a LinkStart, which asks for the opening to be run
    // again.
    host.linkState = LinkCommOn;
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkStart")});

    // SC goes to the switch in either state, but the LinkEnd is confirmed only when the end was
    // requested through LinkEndReq.
    host.linkState = LinkAlive;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("SC")});
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkEndReq;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("SC")});
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkEnd")});
}

// With the send failing and reInitOnExpEnq at 2, SO goes out once and the start stops short of
// LinkAlive, so the link is not reported as up. Only that setting is changed for the second try,
// and at 0 the LinkAlive is raised.
TEST_F(N7mTest, AnOpeningTheFramingCannotDeliverHoldsTheLinkStart)
{
    sink.sendResultBits = 4;
    host.reInitOnExpEnq = 2;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("SO")});
    EXPECT_NE(roots().last(), QStringLiteral("LinkAlive"));
    host.reInitOnExpEnq = 0;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
}

} // namespace
