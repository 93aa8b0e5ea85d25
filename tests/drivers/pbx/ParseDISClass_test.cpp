// The DIS driver on the rig: records with their addresses, record ids and
// block check, requests repeated on the virtual clock until the switch
// acknowledges them, the replies that go through the send road, call
// charges and room status, and the data-input sessions of the telephones.
#include "drivers/common/DriverRig.h"

#include "core/Checksum.h"
#include "core/RecordFields.h"
#include "drivers/pbx/ParseDISClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record of the switch: length, its addresses, the id, the message.
QString FromSwitch(const QString &recId, const QString &message)
{
    // The length counts the message alone: 11301101 with three blanks is 11 long and gives 011.
    // The id stands outside it, and no block check is added here. The addresses come the other way
    // round than in the driver's own records, which carry 0001.
    return AlignRight(QString::number(message.size()), QStringLiteral("0"), 3) + QStringLiteral("0100") + recId
           + message;
}

class DisTest : public DriverRig
{
protected:
    void begin(const QString &attrs = QString())
    {
        start(QStringLiteral("DIS"), RegisterPbxDrivers,
              QStringLiteral("DIS_R_ADDR=\"01\" DIS_Data_Entry_Char_Roomstatus=\"5\" "
                             "DIS_Data_Entry_Char_Wakeup_Del=\"#\" DIS_Data_Entry_Char_Wakeup_Set=\"*\" ")
                  + attrs);
        dis = static_cast<ParseDISClass *>(driver.get());
        // Puts the link up directly, so that a test need not play the link start; the test of the
        // start record sets its own state afterwards.
        host.linkState = LinkAlive;
    }
    // What the controller does with the records the driver put into its
    // send road: hands them back to the driver's Send. The records that
    // then went to the switch, without length, addresses and block check.
    QStringList flush()
    {
        QStringList out;
        // Runs until the queue is empty, including what Send itself may queue. The text is copied
        // and its entry erased before Send, because a reference into the queue might not survive a
        // change to it.
        while (!host.queued.empty()) {
            const QString xml = host.queued.front().record;
            host.queued.erase(host.queued.begin());
            sink.sent.clear();
            qint32 word = 0;
            driver->Send(xml, word);
            // Cuts 3 characters of length and 4 of addresses in front and 2 of block check behind:
            // 003000100100189 becomes 001001, record id and message.
            for (const QString &record : sink.sent)
                out.append(record.mid(7, record.size() - 9));
        }
        return out;
    }
    QStringList bodies(const QString &xml)
    {
        QStringList out;
        for (const QString &record : send(WithOutSchemaRef(xml)))
            out.append(record.mid(7, record.size() - 9));
        return out;
    }
    QStringList feed(const QString &record)
    {
        const QStringList actions = receive(record);
        // Collected over several records, since a session at the telephone can yield its action
        // only after a number of keys.
        actionsSeen += actions;
        return actions;
    }

    ParseDISClass *dis = nullptr;
    QStringList actionsSeen;
};

TEST_F(DisTest, RecordsCarryLengthAddressesIdAndBlockCheck)
{
    begin();
    // The three expected checks fit one rule: add the character codes, keep the low byte, invert
    // it and write each half as 0x30 plus its value. For abc the sum is 0x126, 0x26 inverted is
    // 0xD9, and 0x3D and 0x39 are the characters =9.
    EXPECT_EQ(CksDis(QStringLiteral("abc")), QStringLiteral("=9"));
    EXPECT_EQ(dis->BuildRecord(QStringLiteral("001"), QStringLiteral("1")), QStringLiteral("003000100100189"));
    EXPECT_EQ(dis->BuildRecord(QStringLiteral("12801101   A"), QStringLiteral("2")),
              QStringLiteral("012000100212801101   A") + QChar(0x3E) + QChar(0x3A));
    EXPECT_EQ(send(WithOutSchemaRef(QStringLiteral("<GuestIn RoomNum=\"101\" ClassofService=\"1\"/>"))),
              QStringList{QStringLiteral("012000100112801101   A") + CksDis(QStringLiteral("012000100112801101   A"))});
}

TEST_F(DisTest, RecordIdsRunFrom1To999AndStartAgainAtInit)
{
    begin();
    const QString lamp = WithOutSchemaRef(QStringLiteral("<RoomEquipment RoomNum=\"1\" MessageLightstatus=\"1\"/>"));
    QString last;
    // The thousandth send is the first after the numbers run out. Init then gives 001 again where
    // counting on would have given 002.
    for (int i = 0; i < 1000; ++i)
        last = send(lamp).value(0).mid(7, 3);
    EXPECT_EQ(last, QStringLiteral("001")) << "the id after 999";
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(send(lamp).value(0).mid(7, 3), QStringLiteral("001"));
    EXPECT_TRUE(sink.errors.empty());
}

struct ActionCase
{
    const char *action;
    QStringList bodies; // record id and message
};

TEST_F(DisTest, ActionsBecomeRequests)
{
    begin(QStringLiteral("DIS_Tenant_ID=\"123\""));
    // The ids run on through the cases, so their order matters, and a case without a record uses
    // none: 003 is followed by 004 across the shared check-out. The tenant 123 is cut to 23; a
    // room is left-aligned in six places and cut behind, 1234567 to 123456. The name of the first
    // check-in is missing here because it waits for the switch's reply.
    const std::vector<ActionCase> cases = {
        {"<GuestIn RoomNum=\"101\" GuestFormattedname=\"Mr Smith X\" ClassofService=\"1\"/>", {"00112823101   A"}},
        {"<GuestIn RoomNum=\"1234567\"/>", {"00212823123456A"}},
        {"<GuestOut RoomNum=\"12\"/>", {"0031282312    B"}},
        {"<GuestOut RoomNum=\"12\" GuestShareflag=\"Y\" SwapFlag=\"N\"/>", {}},
        {"<GuestdataChange RoomNum=\"12\" GuestName=\"Bo\"/>", {"0041122312    20Bo                  "}},
        {"<RoomEquipment RoomNum=\"12\" ClassofService=\"*1\" MessageLightstatus=\"1\"/>", {"0051442312    00"}},
        {"<RoomEquipment RoomNum=\"12\" ClassofService=\"0\" MessageLightstatus=\"0\"/>",
         {"0061282312    B", "0071462312    "}},
        {"<WakeupSet RoomNum=\"12\" Time=\"0700\"/>", {"0080962312    1100"}},
        {"<PostAnswer RoomNum=\"12\" AnswerStat=\"OK\"/>", {}},
    };
    for (const ActionCase &c : cases) {
        EXPECT_EQ(bodies(QString::fromUtf8(c.action)), c.bodies) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(DisTest, ACheckInSendsTheNameOnceTheClassOfServiceIsAccepted)
{
    begin();
    EXPECT_EQ(
        bodies(QStringLiteral("<GuestIn RoomNum=\"101\" GuestFormattedname=\"Mr Smith X\" ClassofService=\"1\"/>")),
        QStringList{QStringLiteral("00112801101   A")});
    // Another state acknowledged ends nothing.
    feed(FromSwitch(QStringLiteral("001"), QStringLiteral("12901101   C")));
    EXPECT_TRUE(host.queued.empty());
    // The reply has to repeat the requested state, here A, before the name follows; the name goes
    // out under id 001 again.
    feed(FromSwitch(QStringLiteral("001"), QStringLiteral("12901101   A")));
    EXPECT_EQ(flush(), QStringList{QStringLiteral("00111201101   20Mr Smith X          ")});
    feed(FromSwitch(QStringLiteral("001"), QStringLiteral("11301101   ")));
    loop.advance(60000);
    EXPECT_TRUE(host.queued.empty()) << "both requests were acknowledged";
}

TEST_F(DisTest, AnUnansweredRequestIsRepeatedFiveTimesThenAbandoned)
{
    begin();
    QStringList sent = bodies(QStringLiteral("<GuestOut RoomNum=\"12\"/>"));
    // The five equal records are the first sending plus four repeats, all under id 001. Four
    // repeats in six waits leave at least two waits that bring nothing, which shows that the
    // request was given up.
    for (int i = 0; i < 6; ++i) {
        loop.advance(20500);
        sent += flush();
    }
    EXPECT_EQ(sent, QStringList(5, QStringLiteral("0011280112    B")));
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl3, QStringLiteral("Received no reply to our record, sending aborted: GuestOut, 12")));
    // An error reply ends nothing.
    sink.clear();
    bodies(QStringLiteral("<WakeupSet RoomNum=\"12\" Time=\"0700\"/>"));
    feed(FromSwitch(QStringLiteral("002"), QStringLiteral("010  002")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Error reply for record id <002>")));
    loop.advance(20500);
    // The text is written for room 101 and changed to room 12, with the blanks adjusted to keep
    // six places. The id stays 002, so this repeat takes no new number, and the error reply has
    // left the request open.
    EXPECT_EQ(
        flush(),
        QStringList{
            QStringLiteral("00209601101   1100").replace(QStringLiteral("01101   "), QStringLiteral("0112    "))});
}

TEST_F(DisTest, TheStartRecordBringsTheLinkUpAndEnablesChargesAndDataInput)
{
    begin();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sink.received.size(), 1 + 7 + 6) << "no LinkAlive before the switch starts";
    sink.clear();
    // Written out in full because FromSwitch has fixed addresses: length 003, addresses 17 and 03,
    // id 009, message 000.
    feed(QStringLiteral("0031703009000"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkAlive")));
    EXPECT_EQ(queued(), QStringList({"009|START_OK", "009|CHARGE_ENABLE_REQUEST", "009|DATA_ENABLE_REQUEST"}));
    // Does the work of flush but keeps whole records, as the addresses that flush cuts off are
    // what the checks look at.
    const QStringList sent = [this] {
        QStringList raw;
        while (!host.queued.empty()) {
            const QString xml = host.queued.front().record;
            host.queued.erase(host.queued.begin());
            sink.sent.clear();
            qint32 word = 0;
            driver->Send(xml, word);
            raw += sink.sent;
        }
        return raw;
    }();
    // The learned addresses: R_ADDR was configured, S_ADDR learned as "03".
    ASSERT_EQ(sent.size(), 3);
    // The answer to the start goes back under the switch's id 009, while the two enable requests,
    // queued with 009 as well, are sent under the driver's own ids 001 and 002. Address 03 stands
    // first, then the configured 01.
    EXPECT_TRUE(sent[0].startsWith(QLatin1String("0030301009001"))) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].startsWith(QLatin1String("0030301001020"))) << sent[1].toStdString();
    EXPECT_TRUE(sent[2].startsWith(QLatin1String("0030301002064"))) << sent[2].toStdString();
    // The enable requests are repeated with new ids until acknowledged.
    feed(FromSwitch(QStringLiteral("001"), QStringLiteral("026")));
    loop.advance(20500);
    // Queued under its old id 002, the repeat is sent as 003, and so the acknowledgement below
    // carries 003.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("002|DATA_ENABLE_REQUEST")});
    EXPECT_EQ(flush(), QStringList{QStringLiteral("003064")});
    feed(FromSwitch(QStringLiteral("003"), QStringLiteral("069")));
    loop.advance(20500);
    EXPECT_TRUE(host.queued.empty());

    // Stop and alive records are answered.
    feed(FromSwitch(QStringLiteral("010"), QStringLiteral("002")));
    feed(FromSwitch(QStringLiteral("011"), QStringLiteral("004")));
    EXPECT_EQ(flush(), QStringList({"010003", "011005"}));
    feed(FromSwitch(QStringLiteral("012"), QStringLiteral("777")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Unexpected record type")));
}

QString ChargeRecord(const QString &trunk, const QString &digits, const QString &duration)
{
    // The digits are filled to 20 places but not cut, so longer ones would shift what follows.
    // Behind them stand 00012 for the meter, 1958 for the time and 3101 for 31 January; the year
    // is not in the record.
    return FromSwitch(QStringLiteral("005"), QStringLiteral("019ABCDEFG") + QString(8, u' ') + QStringLiteral("101   ")
                                                 + QString(4, u' ') + trunk + u' ' + digits.leftJustified(20, u' ')
                                                 + QStringLiteral("  000121958") + QStringLiteral("3101") + duration);
}

TEST_F(DisTest, ChargesAndRoomStatusFromTheSwitchAreAnswered)
{
    begin(QStringLiteral("DIS_Roomstatus_Trunk=\"099\""));
    // The duration comes in seconds: 189 is 3 minutes 9 seconds, 000309. The answer 018 hands back
    // the characters ABCDEFG of the charge record.
    EXPECT_EQ(feed(ChargeRecord(QStringLiteral("004"), QStringLiteral("0049301234"), QStringLiteral("00189"))),
              QStringList{QStringLiteral("<PostSimple Date=\"260131\" DialedDigits=\"0049301234\" Duration=\"000309\" "
                                         "MeterPulse=\"12\" PostRoute=\"004\" PostType=\"T\" RoomNum=\"101\" "
                                         "Time=\"195800\"/>")});
    EXPECT_EQ(flush(), QStringList{QStringLiteral("005018ABCDEFG")});
    EXPECT_EQ(feed(ChargeRecord(QStringLiteral("004"), QStringLiteral("1"), QStringLiteral("  x  ")))
                  .value(0)
                  .contains(QLatin1String("Duration")),
              false)
        << "a duration that is no number is left empty";
    flush();
    // Trunk 099 is the one given to begin, so the same kind of record becomes a room status, with
    // the dialled 3 as its value.
    EXPECT_EQ(feed(ChargeRecord(QStringLiteral("099"), QStringLiteral("3"), QStringLiteral("00000"))),
              QStringList{QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"3\"/>")});
    EXPECT_EQ(flush(), QStringList{QStringLiteral("005018ABCDEFG")});

    EXPECT_EQ(feed(FromSwitch(QStringLiteral("006"), QStringLiteral("098  101   A"))),
              QStringList{QStringLiteral("<WakeupResult AnswerStat=\"OK\" RoomNum=\"101\"/>")});
    EXPECT_EQ(flush(), QStringList{QStringLiteral("006099")});
    EXPECT_EQ(feed(FromSwitch(QStringLiteral("006"), QStringLiteral("098  101   Q"))),
              QStringList{QStringLiteral("<WakeupResult AnswerStat=\"UR\" RoomNum=\"101\"/>")});
    EXPECT_TRUE(feed(QStringLiteral("00301")).isEmpty());
}

TEST_F(DisTest, TimeDigitsAreCheckedOneByOne)
{
    // The position counts from 1, and a digit is judged with those before it: 4 is refused after
    // 2, as there is no hour 24, while 9 passes after 1. The third place takes 5 but not 6.
    // Position 5 and an empty text are refused.
    const struct
    {
        const char *digits;
        qint32 pos;
        bool valid;
    } cases[] = {{"0", 1, true},    {"2", 1, true},     {"3", 1, false},   {"23", 2, true},
                 {"24", 2, false},  {"19", 2, true},    {"196", 3, false}, {"195", 3, true},
                 {"1959", 4, true}, {"195#", 4, false}, {"1", 5, false},   {"", 1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseDISClass::IsValidTimeDigit(QString::fromLatin1(c.digits), c.pos), c.valid)
            << c.digits << " at " << c.pos;
}

TEST_F(DisTest, AWakeupTimeKeyedAtTheTelephone)
{
    begin();
    // At 10:00 the keyed 07:30 has already passed, so the expected date is the next day, 260106.
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    feed(FromSwitch(QStringLiteral("042"), QStringLiteral("080  101   xxBBBBAAAA")));
    EXPECT_EQ(flush(), QStringList{QStringLiteral("042081")});
    QStringList sent;
    for (const QChar key : QStringLiteral("*0730")) {
        feed(FromSwitch(QStringLiteral("042"), QStringLiteral("083  ") + key));
        sent += flush();
    }
    // Adjoining literals form one text, so 042082 and 0100 are a single record. The star is
    // answered by 084 and by 082 with 0100, the four digits by 084, and the last digit also by 082
    // with 0700.
    EXPECT_EQ(sent, QStringList({"042084",
                                 "042082"
                                 "0100",
                                 "042084", "042084", "042084", "042084",
                                 "042082"
                                 "0700"}));
    EXPECT_EQ(actionsSeen, QStringList{QStringLiteral("<WakeupSet Date=\"260106\" RoomNum=\"101\" Time=\"073000\"/>")});
    // The session is released 30 s later unless the switch ends it first.
    loop.advance(30500);
    EXPECT_EQ(flush(), QStringList{QStringLiteral("042089")});
}

TEST_F(DisTest, RoomStatusDeleteAndRefusedKeys)
{
    begin();
    const auto session = [this](const QString &id, const QString &keys) {
        actionsSeen.clear();
        feed(FromSwitch(id, QStringLiteral("080  101   xxBBBBAAAA")));
        QStringList sent = flush();
        for (const QChar key : keys) {
            feed(FromSwitch(id, QStringLiteral("083  ") + key));
            sent += flush();
        }
        return sent;
    };
    // The key 5 was set in begin as the one for room status, and 3 is the status. This session
    // ends at once with 089, without a wait.
    EXPECT_EQ(session(QStringLiteral("050"), QStringLiteral("53")),
              QStringList({"050081", "050084", "050084", "050089"}));
    EXPECT_EQ(actionsSeen, QStringList{QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"3\"/>")});

    EXPECT_EQ(session(QStringLiteral("051"), QStringLiteral("#")), QStringList({"051081", "051084",
                                                                                "051082"
                                                                                "0900"}));
    EXPECT_EQ(actionsSeen, QStringList{QStringLiteral("<WakeupClear RoomNum=\"101\"/>")});
    // The switch ends the session itself: no 089 follows.
    feed(FromSwitch(QStringLiteral("051"), QStringLiteral("088")));
    loop.advance(30500);
    EXPECT_TRUE(flush().isEmpty());

    // The digit 4 makes no valid hour after 2, so it is acknowledged by 084 and then refused with
    // 082 and 0500, and no action comes.
    EXPECT_EQ(session(QStringLiteral("052"), QStringLiteral("*24")), QStringList({"052081", "052084",
                                                                                  "052082"
                                                                                  "0100",
                                                                                  "052084", "052084",
                                                                                  "052082"
                                                                                  "0500"}));
    EXPECT_TRUE(actionsSeen.isEmpty());
    // A key after the release: answered and refused.
    feed(FromSwitch(QStringLiteral("052"), QStringLiteral("083  1")));
    EXPECT_EQ(flush(), QStringList({"052084", "052082"
                                              "0500"}));
    // x is none of the keys set in begin, so the first key already brings the refusal.
    EXPECT_EQ(session(QStringLiteral("053"), QStringLiteral("x")), QStringList({"053081", "053084",
                                                                                "053082"
                                                                                "0500"}));
}

} // namespace
