// The A15 driver on the rig: actions to its short commands and the long
// guest record (name, language and VIP translated), the switch's room and
// call records by the port selection, and the parked action resent at link
// start.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The long record: code, room in 4, four blanks, the name in 35, the
// language in 3 and the VIP digit.
QString Guest(const char *code, const char *room, const char *name, const char *lang, const char *vip)
{
    // The name is padded and also cut to 35, but the room is only padded. A five-digit room would
    // shift all later columns, so it has to be passed already cut, as 2345 is for room 12345.
    return QString::fromLatin1(code) + u' ' + QString::fromLatin1(room).rightJustified(4) + QString(4, u' ')
           + QString::fromUtf8(name).leftJustified(35, u' ', true) + u' ' + QLatin1String(lang) + u' '
           + QLatin1String(vip) + QStringLiteral(" 0 ");
}

class A15Test : public DriverRig
{
protected:
    // Starts the driver anew with the given port selection; a test may call it repeatedly, and
    // what follows runs on the last port chosen.
    void startPort(const char *port)
    {
        start(QStringLiteral("A15"), RegisterPbxDrivers, QStringLiteral("A15_PortSelection=\"%1\"").arg(port));
    }
};

TEST_F(A15Test, ActionsBecomeCommands)
{
    startPort("1");
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Mr J*Smith/Jones#2\x" GuestLanguage="DE" GuestVip="1"/>)",
         {Guest("61", "101", "Mr J Smith Jones 2 x", "0DE", "1"), "68  101 "}},
        {R"(<GuestIn RoomNum="101"/>)", {Guest("61", "101", "", "0EN", "0"), "68  101 "}},
        {R"(<GuestdataChange RoomNum="12345" GuestName="Abcdefghijklmnopqrstuvwxyz0123456789XYZ"/>)",
         {Guest("62", "2345", "Abcdefghijklmnopqrstuvwxyz012345678", "0EN", "0")}},
        {R"(<GuestOut RoomNum="101"/>)", {"60  101 ", "67  101 "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)", {"67  101 ", "63  101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {"64  101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", {"68  101 "}},
        {R"(<WakeupSet RoomNum="101" Time="0730"/>)", {"65  101 0730 "}},
        {R"(<WakeupSet RoomNum="101" Time="73"/>)", {"65  101 7300 "}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"65  101 0630 "}},
        {R"(<WakeupClear RoomNum="101"/>)", {"66  101 "}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // A blank time stands apart from the table because it must also leave a monitor line, not just
    // write no record.
    EXPECT_TRUE(send(OutDoc(R"(<WakeupSet RoomNum="101" Time=" "/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent.")));
}

TEST_F(A15Test, RoomAndCallRecordsByThePortSelection)
{
    const QString room = QStringLiteral("50         080414 1245 1       101                           ");
    // Offsets count from 0: month at 13, day at 15, time at 18, duration at 23, call type at 28,
    // room at 30, pulses at 35, dialled digits at 40. The duration is one hour digit, two minute
    // digits and tenths of a minute: 1173 is 1 h 17.3 min, hence 011718.
    const QString call = QStringLiteral("00         080414 1245 1173 A  101 0026 012345678988776655   ");
    const char *roomAction = R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)";
    const char *callAction
        = R"(<PostSimple PostType="T" PostCalltype="A" Date="260414" Time="124500" RoomNum="101" MeterPulse="26" DialedDigits="012345678988776655" Duration="011718"/>)";
    for (const char *port : {"1", "2", "3"}) {
        startPort(port);
        EXPECT_EQ(receive(room), ActionTexts({roomAction})) << port;
        // Port 1 passes room records but drops call records, without a monitor line. The
        // std::string makes this compare text; two plain char pointers would compare addresses.
        EXPECT_EQ(receive(call), port == std::string("1") ? QStringList() : ActionTexts({callAction})) << port;
        EXPECT_TRUE(sink.mon.empty()) << port;
    }
    struct Case
    {
        qsizetype at;
        const char *put;
        const char *field; // nullptr: no posting
    };
    // These run on port 3, the last one started above, since port 1 would drop the calls. The year
    // is not read from the record: month 04 gives 260414, while month 12 falls in the previous
    // year, 251214.
    const Case cases[] = {
        {28, "X", nullptr},
        {28, " ", "PostCalltype=\" \""},
        {28, "L", "PostCalltype=\"L\""},
        {23, "0000", "Duration=\"000000\""},
        {35, "0000", "MeterPulse=\"0\""},
        {13, "12", "Date=\"251214\""},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps the changes from adding up, and each replacement has
        // the length of what it overwrites, so the other columns stay in place.
        QString record = call;
        record.replace(c.at, qsizetype(strlen(c.put)), QLatin1String(c.put));
        const QStringList actions = receive(record);
        if (!c.field) {
            EXPECT_TRUE(actions.isEmpty()) << record.toStdString();
            continue;
        }
        // Must stop the test on a mismatch, as the next line reads the first element.
        ASSERT_EQ(actions.size(), 1) << record.toStdString();
        EXPECT_TRUE(actions[0].contains(QLatin1String(c.field))) << actions[0].toStdString();
    }
    QString noRoom = call;
    noRoom.replace(30, 4, QStringLiteral("0000"));
    EXPECT_TRUE(receive(noRoom).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u) << "the required room is empty";
    // Type 40 is skipped silently, unlike the unknown 99, so the empty monitor has to be checked
    // before 99 is received.
    EXPECT_TRUE(receive(QStringLiteral("40 whatever")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("99 whatever")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Recordtype not supported: \"99\"")));
}

TEST_F(A15Test, AllRecordsOfAnUndeliveredActionGoAndTheActionIsResent)
{
    startPort("1");
    // A record left from an earlier run would otherwise satisfy the check for a parked action
    // below.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="101"/>)");
    EXPECT_EQ(send(checkOut).size(), 2) << "no hold-back of the second record";
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Writes have to succeed again before the link start, or the resent action could not leave the
    // store.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"60  101 ", "67  101 "}));
    // The order matters: the version comes first, and LinkAlive is raised last.
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral(R"(VerNum="1.2")")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
