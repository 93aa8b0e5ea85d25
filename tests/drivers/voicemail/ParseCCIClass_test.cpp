// The CCI voicemail driver on the rig: the tagged fixed-width records of
// check-ins, swaps, guest-data changes, moves, check-outs, lamps, bill
// totals and the resynchronisation end; the system's postings,
// message-waiting states, bill requests, resynchronisation and time
// requests; and what it drops.
#include "drivers/voicemail/VoicemailRig.h"

#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A field is a tag, its width in three digits and the value: R008 announces eight characters, #012
// twelve, both right-aligned. The padding does not cut, so a room of more than eight characters
// would make the field too long.
QString R(const char *room, const char *guest)
{
    return QStringLiteral("R008") + QString::fromLatin1(room).rightJustified(8) + QStringLiteral("#012")
           + QString::fromLatin1(guest).rightJustified(12);
}

QString Name(const char *name)
{
    // The last argument makes leftJustified cut as well as pad, so a longer name still gives 30
    // characters.
    return QStringLiteral("G030") + QString::fromUtf8(name).leftJustified(30, u' ', true);
}

// The check-in record; flags are the X, Q and I values, the language goes
// in as the object's table translates it (two characters on the rig).
QString Checkin(const char *type, const char *name, const char *flags, const char *lang = "EN")
{
    const QByteArray f(flags);
    return QString::fromLatin1(type) + R("101", "1513") + Name(name) + QStringLiteral("g010") + QString(10, u' ')
           + QStringLiteral("X001") + QChar(f[0]) + QStringLiteral("l001") + QString::fromLatin1(lang)
           + QStringLiteral("Q001") + QChar(f[1]) + QStringLiteral("I001") + QChar(f[2]);
}

QString Posting(const char *amount)
{
    // Six tagged fields follow p06, which makes 97 characters as long as the amount fits its
    // twelve places.
    return QStringLiteral("p06") + R("101", "1513") + QStringLiteral("$012")
           + QString::fromLatin1(amount).rightJustified(12) + QStringLiteral("d01426/01/05 14:30t012")
           + QString(12, u'x') + QStringLiteral("r012") + QStringLiteral("004940123456");
}

class CciTest : public VoicemailRig
{
protected:
    void SetUp() override { startType(QStringLiteral("CCI")); }
};

TEST_F(CciTest, ActionsBecomeTaggedRecords)
{
    // A SwapFlag of Y turns i08 into U08 and a check-out into U02 with a blank guest number; a
    // small y changes nothing. A move has the old room in R and the new one in N, while a change
    // without an old room sends the name.
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // The m field has five places with the value in the last one, which the cases add: 1 for a
    // lamp status of 1, 0 for another number.
    const QString lamp = QStringLiteral("P03") + R("101", "1513") + QStringLiteral("m005    ");
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum="101" GuestNum="1513" GuestLanguage="DE"/>)", {Checkin("i08", "", "YYY", "DE")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" SwapFlag="Y" GuestName="Smith"/>)",
         {Checkin("U08", "Smith", "YYY")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" SwapFlag="y" GuestName="Smith" GuestFormattedname="Mr Smith"/>)",
         {Checkin("i08", "Mr Smith", "YYY")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" Tvright="0" VideoRight="0"/>)", {Checkin("i08", "", "NNN")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" Tvright="*0" VideoRight="1"/>)", {Checkin("i08", "", "NYN")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" Tvright="1" VideoRight="*3"/>)", {Checkin("i08", "", "YYY")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1513" GuestName="12345678901234567890123456789012345"/>)",
         {Checkin("i08", "123456789012345678901234567890", "YYY")}},
        {R"(<GuestdataChange RoomNum="102" GuestNum="1513" RoomOldNum="101"/>)",
         {QStringLiteral("V03") + R("101", "1513") + QStringLiteral("N008") + QStringLiteral("102").rightJustified(8)}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="1513" GuestName="Smith"/>)",
         {QStringLiteral("w02") + R("101", "1513") + Name("Smith")}},
        {R"(<GuestOut RoomNum="101" GuestNum="1513"/>)", {QStringLiteral("o02") + R("101", "1513")}},
        {R"(<GuestOut RoomNum="101" GuestNum="1513" SwapFlag="Y"/>)", {QStringLiteral("U02") + R("101", "")}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="1513" MessageLightstatus="1"/>)", {lamp + u'1'}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="1513" MessageLightstatus="0"/>)", {lamp + u'0'}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="1513" MessageLightstatus="2"/>)", {lamp + u'0'}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="1513" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="1513"/>)", {}},
        {R"(<DataresyncEnd/>)", {QStringLiteral("F00")}},
        {R"(<PostAnswer AnswerStat="OK"/>)", {}},
        {R"(<DataThrough Cryptogram="   "/>)", {}},
        {R"(<DataThrough Cryptogram="T01x"/>)", {QStringLiteral("T01x")}},
    };
    for (const Case &c : cases) {
        // A PostAnswer, a blank DataThrough and a starred or absent lamp status have an empty list
        // here; together with the check for errors this means they are skipped, not refused.
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // With the one-character codes the table is meant to hold, 99 characters.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_EN"), false, QStringLiteral("1"));
    // The changed language entry takes effect with another Init; until then the driver would go on
    // sending the two-character code.
    ASSERT_TRUE(driver->Init(col));
    const QStringList one = send(Out(R"(<GuestIn RoomNum="101" GuestNum="1513" GuestLanguage="EN"/>)"));
    EXPECT_EQ(one, QStringList{Checkin("i08", "", "YYY", "1")});
    // The parts are 3 for the record code, 28 for room and guest, 34 for the name, 14 for the g
    // field and four fields of 5. With a two-character language the record has 100.
    EXPECT_EQ(one.value(0).size(), 99);
    // A room of ten characters keeps its last eight.
    EXPECT_EQ(send(Out(R"(<GuestOut RoomNum="1234567890" GuestNum="1"/>)")),
              QStringList{QStringLiteral("o02R00834567890#012") + QStringLiteral("1").rightJustified(12)});
}

TEST_F(CciTest, BillTotalIsTheSumOfTheDisplayableItems)
{
    // Items with display flag 1 make up the total, 10.00 + 5.50 = 15.50. The 3.00 with flag 0 and
    // the balance of 99.00 stay out of it.
    const char *bill
        = R"(<GuestBillBalance xmlns="x-schema:GuestBillBalanceSchema_O" RoomNum="101" GuestNum="1513" BalanceAmount="99.00">)"
          R"(<GuestBillItem ItemAmount="10.00" ItemdisplayFlag="1"/>)"
          R"(<GuestBillItem ItemAmount="5.50" ItemdisplayFlag="1"/>)"
          R"(<GuestBillItem ItemAmount="3.00" ItemdisplayFlag="0"/></GuestBillBalance>)";
    EXPECT_EQ(send(QString::fromUtf8(bill)),
              QStringList{QStringLiteral("k03") + R("101", "1513") + QStringLiteral("z012")
                          + QStringLiteral("15.50").rightJustified(12)});
    EXPECT_TRUE(sink.errors.empty());
    // Without items the total is 0.00; the balance of 5 does not step in.
    EXPECT_EQ(send(Out(R"(<GuestBillBalance RoomNum="101" GuestNum="1513" BalanceAmount="5"/>)")),
              QStringList{QStringLiteral("k03") + R("101", "1513") + QStringLiteral("z012")
                          + QStringLiteral("0.00").rightJustified(12)});

    // The amount field has twelve places and 1234567890123.00 needs 16. The record still goes out,
    // but with 0.00 in place of a cut amount, and the monitor gives the reason.
    const char *huge
        = R"(<GuestBillBalance xmlns="x-schema:GuestBillBalanceSchema_O" RoomNum="101" GuestNum="1513" BalanceAmount="1">)"
          R"(<GuestBillItem ItemAmount="1234567890123.00" ItemdisplayFlag="1"/></GuestBillBalance>)";
    EXPECT_EQ(send(QString::fromUtf8(huge)),
              QStringList{QStringLiteral("k03") + R("101", "1513") + QStringLiteral("z012")
                          + QStringLiteral("0.00").rightJustified(12)});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
}

TEST_F(CciTest, BillViewMultiplyOfZeroOrTextIsTheCurrencyMinor)
{
    // An amount of 1.25 lets the factor be read from the result: 100 gives 125.00, 10 gives 12.50,
    // and 1 would leave 1.25.
    const char *bill
        = R"(<GuestBillBalance xmlns="x-schema:GuestBillBalanceSchema_O" RoomNum="101" GuestNum="1" BalanceAmount="1">)"
          R"(<GuestBillItem ItemAmount="1.25" ItemdisplayFlag="1"/></GuestBillBalance>)";
    // Zero and text both end up as the factor 100, so neither wipes out the total.
    for (const char *multiply : {"0", "abc"}) {
        startType(QStringLiteral("CCI"), QStringLiteral(R"(BillViewMultiply="%1")").arg(QLatin1String(multiply)));
        EXPECT_TRUE(send(QString::fromUtf8(bill)).value(0).endsWith(QStringLiteral("125.00"))) << multiply;
    }
    startType(QStringLiteral("CCI"), QStringLiteral(R"(BillViewMultiply="10")"));
    // The blank in front makes 12.50 the whole number; without it 112.50 would pass as well.
    EXPECT_TRUE(send(QString::fromUtf8(bill)).value(0).endsWith(QStringLiteral(" 12.50")));
}

TEST_F(CciTest, SystemRecordsBecomeActions)
{
    // In the m field a zero, alone or as 00000, means N, while five blanks count as Y. Records
    // such as q03, I1 and T01 are accepted without an action.
    struct Case
    {
        QString record;
        std::vector<const char *> actions;
    };
    const QString waiting = QStringLiteral("A03") + R("102", "1513") + QStringLiteral("m005");
    // The posted amount has a decimal comma and becomes minor units: "12,75" gives 1275, "12"
    // gives 1200 and a blank field 0. The time 14:30 gains its seconds as 143000. A posting with
    // the wrong width #013, or cut to 60 characters and so inside its date field, is dropped
    // whole.
    const std::vector<Case> cases = {
        {Posting("12,75"),
         {R"(<PostSimple RoomNum="101" GuestNum="1513" TotalAmount="1275" Date="260105" Time="143000" DialedDigits="004940123456" PostType="C"/>)"}},
        {Posting("12"),
         {R"(<PostSimple RoomNum="101" GuestNum="1513" TotalAmount="1200" Date="260105" Time="143000" DialedDigits="004940123456" PostType="C"/>)"}},
        {Posting(""),
         {R"(<PostSimple RoomNum="101" GuestNum="1513" TotalAmount="0" Date="260105" Time="143000" DialedDigits="004940123456" PostType="C"/>)"}},
        {Posting("1").replace(QStringLiteral("#012"), QStringLiteral("#013")), {}},
        {Posting("1").left(60), {}},
        {waiting + QStringLiteral("    1"), {R"(<RoomEquipment RoomNum="102" GuestNum="1513" VoiceMail="Y"/>)"}},
        {waiting + QStringLiteral("    0"), {R"(<RoomEquipment RoomNum="102" GuestNum="1513" VoiceMail="N"/>)"}},
        {waiting + QStringLiteral("00000"), {R"(<RoomEquipment RoomNum="102" GuestNum="1513" VoiceMail="N"/>)"}},
        {waiting + QStringLiteral("     "), {R"(<RoomEquipment RoomNum="102" GuestNum="1513" VoiceMail="Y"/>)"}},
        {QStringLiteral("q02") + R("101", "118"), {R"(<GuestBillRequest RoomNum="101" GuestNum="118"/>)"}},
        {QStringLiteral("q03") + R("101", "118"), {}},
        {QStringLiteral("I0"), {R"(<DataResync RequestType="296"/>)"}},
        {QStringLiteral("I1"), {}},
        {QStringLiteral("T01"), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        // The dropped records leave no trace in the monitor, in contrast to the unsupported code
        // below.
        EXPECT_TRUE(sink.mon.empty()) << c.record.toStdString();
    }
    // None of the records in the table draws an answer through the queue, T01 included.
    EXPECT_TRUE(host.queued.empty());
    // P03 is the lamp record the driver itself sends; coming in, its code is unknown, and that is
    // worth a monitor line.
    EXPECT_TRUE(receive(QStringLiteral("P03") + R("101", "1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record not supported.")));
}

TEST_F(CciTest, TimeRequestIsAnsweredThroughTheSendQueue)
{
    // The answer is no direct reply: receive raises nothing, and the T01 record waits in the
    // host's queue until it comes back as an action to send.
    EXPECT_TRUE(receive(QStringLiteral("T00")).isEmpty());
    // This has to stop the test when the queue is empty, as the next line reads its first entry.
    ASSERT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(host.queued[0].priority, 2);
    // queued() gives the bare record, while the entry's own record field is the action around it,
    // which is why that field can be handed to send below. The time comes from the rig's fixed
    // clock.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("T01d01426/01/05 12:00")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: T01d01426/01/05 12:00")));
    // Back from the queue it goes to the device unchanged.
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("T01d01426/01/05 12:00")});
}

TEST_F(CciTest, LinkStartAndErrors)
{
    // LinkAlive closes the list right after the schemas, so this driver does not wait for a record
    // of the system as the ATV driver does.
    EXPECT_TRUE(linkStart(QStringLiteral("CCI"), QStringLiteral("1.2")).isEmpty());
    EXPECT_EQ(raisedNames(),
              (QStringList{"LinkDescription", "GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                           "RoomEquipmentSchema_O", "PostAnswerSchema_O", "GuestBillBalanceSchema_O",
                           "DataresyncEndSchema_O", "DataThroughSchema_O", "PostSimpleSchema_I",
                           "RoomEquipmentSchema_I", "GuestBillRequestSchema_I", "DataResyncSchema_I", "LinkAlive"}));
    qint32 result = 0;
    // Text that does not parse yields no record, one error and bit 0x40 in the result.
    EXPECT_TRUE(send(QStringLiteral("not xml"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);

    // The sink now reports the record as undelivered, and a check-out, which the driver does
    // handle, must then be kept under the object's name.
    sink.sendResultBits = 8;
    send(Out(R"(<GuestOut RoomNum="101" GuestNum="1"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
