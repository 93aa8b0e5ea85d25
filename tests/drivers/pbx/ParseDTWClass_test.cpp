// The DTW driver on the rig: guest, room and wake-up actions to the switch's
// short records by its items, the switch's records to actions with the
// answers it expects, the link start and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record of the length with the texts at their positions (from 1).
QString Place(int length, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString t = QString::fromUtf8(text);
        // Positions count from 1 and QString from 0, hence the minus one. As many characters are
        // replaced as the text has, so the length holds while each text fits; one running past the
        // end would lengthen the record.
        record.replace(position - 1, t.size(), t);
    }
    return record;
}

// The action as the controller hands it down: with its outgoing schema.
QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    // The first blank ends the element name: in "<GuestIn RoomNum=..." it is at index 8, so the
    // name is the seven characters from index 1, and the schema becomes GuestInSchema_O. The
    // action therefore needs at least one attribute, which is why <LinkStart/> is sent without
    // this helper.
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(name));
}

class DtwDriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("DTW"), RegisterPbxDrivers); }

    // No Init follows these calls: the driver looks the items up when it handles an action, so a
    // change counts from the next send.
    void setItems(const char *gdx, const char *rec67, const char *rec80, const char *wakeup = "1")
    {
        setOption(QStringLiteral("_Mode_GDX"), QString::fromLatin1(gdx));
        setOption(QStringLiteral("_Rec67_Mode"), QString::fromLatin1(rec67));
        setOption(QStringLiteral("_Rec80_Mode"), QString::fromLatin1(rec80));
        setOption(QStringLiteral("_Wakeup_Mode"), QString::fromLatin1(wakeup));
    }
};

// Rooms are right-justified in four columns and keep their last four digits, so 7 becomes "   7"
// and 123456 becomes 3456. The order of the records is part of what is checked.
TEST_F(DtwDriverTest, ActionsBecomeTheSwitchsRecordsByItsItems)
{
    struct Case
    {
        // The four items in the order setItems takes them; gdx is "Y" or "N", the others are
        // digits.
        const char *gdx, *rec67, *rec80, *wakeup;
        const char *action;
        QStringList records;
    };
    // Record 41 here is 27 characters: the type, four for the room, a 1, sixteen for the name and
    // four for an equipment number. In GDX mode "E " takes the first two name columns, which
    // leaves fourteen for the name.
    const QString guest41 = QStringLiteral("4112341E GUEST") + QString(13, u' ');
    // The three equipment lists run in parallel, split at the bar: pool 1 has status 0 and number
    // 500, pool 2 status 1 and number 501. A check-in handles only the entry with status 1, so 500
    // leaves no record. A data change handles both, first releasing 500 with 67, 41 and 61, then
    // assigning 501 with 61, 41 and 67. Class of service 0 ends record 60 with 0, another number
    // with 7, and "*0" sends nothing. In wake-up mode 0 a set sends only "70" with the room, and a
    // clear sends nothing.
    const std::vector<Case> cases = {
        {"Y", "0", "0", "1", R"(<GuestIn RoomNum="1234" GuestName="GUEST" GuestLanguage="EN"/>)",
         {QStringLiteral("6012347"), guest41}},
        {"N", "0", "0", "1", R"(<GuestIn RoomNum="1234" GuestName="GUEST"/>)", {QStringLiteral("6012347")}},
        // The display's reserved characters blanked; GDX keeps 14 of 16.
        {"Y", "0", "0", "1", R"(<GuestIn RoomNum="7" GuestName="x" GuestFormattedname="A/B*C"/>)",
         {QStringLiteral("60   77"), QStringLiteral("41   71E A B C") + QString(13, u' ')}},
        {"Y", "0", "0", "1", R"(<GuestIn RoomNum="123456" GuestName="ABCDEFGHIJKLMNOP"/>)",
         {QStringLiteral("6034567"), QStringLiteral("4134561E ABCDEFGHIJKLMN    ")}},
        {"N", "0", "0", "1", R"(<GuestdataChange RoomNum="12" GuestName="ABCDEFGHIJKLMNOP"/>)",
         {QStringLiteral("41  121ABCDEFGHIJKLMNOP    ")}},
        {"Y", "1", "0", "1",
         R"(<GuestIn RoomNum="101" GuestName="G" EquipmentPoolId="1|2" EquipmentStatus="0|1" EquipmentNumber="500|501"/>)",
         {QStringLiteral("60 1017"), QStringLiteral("61 1011"), QStringLiteral("41 1011E G") + QString(13, u' ') + "501 ",
          QStringLiteral("67 501 1011")}},
        // A sharer without equipment leaves nothing behind.
        {"Y", "0", "0", "1", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"Y", "4", "1", "1", R"(<GuestOut RoomNum="101"/>)",
         {QStringLiteral("80 1010"), QStringLiteral("67 10100000"), QStringLiteral("60 1010"),
          QStringLiteral("41 1011  ") + QString(14, u' ')}},
        {"Y", "2", "0", "1",
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentPoolId="1" EquipmentStatus="0" EquipmentNumber="500"/>)",
         {QStringLiteral("67 50000000"), QStringLiteral("41 1011  ") + QString(18, u' '), QStringLiteral("61 1010")}},
        {"Y", "3", "0", "1",
         R"(<GuestdataChange RoomNum="101" GuestName="G" EquipmentPoolId="1|2" EquipmentStatus="0|1" EquipmentNumber="500|501"/>)",
         {QStringLiteral("67 50000000"), QStringLiteral("41 1011E G") + QString(17, u' '), QStringLiteral("61 1010"),
          QStringLiteral("61 1011"), QStringLiteral("41 1011E G") + QString(13, u' ') + "501 ",
          QStringLiteral("67 501 1011")}},
        {"Y", "0", "0", "1", R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", {}},
        {"Y", "0", "0", "1", R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {QStringLiteral("60 1010"), QStringLiteral("80 1011")}},
        {"Y", "0", "0", "1", R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="0"/>)",
         {QStringLiteral("60 1017"), QStringLiteral("80 1010")}},
        {"Y", "0", "0", "1", R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)",
         {QStringLiteral("712 10120260106") + QStringLiteral("0630")}},
        {"Y", "0", "0", "0", R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)", {QStringLiteral("70 101")}},
        // The delete carries the time it is sent (the rig's 12:00).
        {"Y", "0", "0", "1", R"(<WakeupClear RoomNum="101" Time="063000"/>)",
         {QStringLiteral("710 101202601051200")}},
        {"Y", "0", "0", "0", R"(<WakeupClear RoomNum="101" Time="063000"/>)", {}},
        {"Y", "0", "0", "1", R"(<DataThrough Cryptogram="20   1011"/>)", {QStringLiteral("20   1011")}},
        {"Y", "0", "0", "1", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        // Set for every row, so no row depends on the items of the one before.
        setItems(c.gdx, c.rec67, c.rec80, c.wakeup);
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    setItems("Y", "0", "0");
    // Three characters of type, four of room, eight of date with the century and four of time make
    // 19. With nothing sent, value(0) is an empty text, so the check fails instead of reading past
    // the list.
    EXPECT_EQ(send(Out(R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)")).value(0).size(), 19);
}

// A failed send does not take back records already sent: the number of records shows how far the
// action got before the error.
TEST_F(DtwDriverTest, AMissingOrBadItemFailsTheSendAfterWhatWentDown)
{
    setItems("Y", "0", "0");
    // DeleteConf wants the whole item name with its DTW prefix, while setOption is given only the
    // part from the underscore on.
    DeleteConf(typePath(), QStringLiteral("DTW_Rec67_Mode"));
    qint32 result = 0;
    // Class of service and name went down before the item was needed.
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" GuestName="G"/>)"), &result).size(), 2);
    EXPECT_EQ(sink.errors.size(), 1u);
    // Bit 0x40 in the result tells the caller that the send ended in an error.
    EXPECT_NE(result & 0x40, 0);
    // A sharer's check-out still needs the items.
    EXPECT_TRUE(send(Out(R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);

    // The item is put back so that the next two failures come from the action itself.
    setOption(QStringLiteral("_Rec67_Mode"), QStringLiteral("0"));
    EXPECT_TRUE(send(Out(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // Two pools and two numbers but one status: the lists cannot be matched up, so the action
    // fails before a single record goes down, unlike the missing item above.
    EXPECT_TRUE(send(Out(R"(<GuestIn RoomNum="101" EquipmentPoolId="1|2" EquipmentStatus="1" EquipmentNumber="500|501"/>)"))
                    .isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u) << "a status list shorter than the pools";

    // GDX mode on when its item cannot be read.
    DeleteConf(typePath(), QStringLiteral("DTW_Mode_GDX"));
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" GuestName="G"/>)")).size(), 2);
    EXPECT_TRUE(sink.errors.empty());
}

// Each row checks two ways out: the actions handed up and the answers queued for the switch. An
// answer repeats the type and the five-character sequence number, then 1 for a record taken or 2
// for one refused; the 00 record instead gets its own first eight characters back.
TEST_F(DtwDriverTest, TheSwitchsRecordsBecomeActionsAndAreAnswered)
{
    struct Case
    {
        // Decides which wake-up results count: a 70 record gives an action in mode 0 and is passed
        // over in mode 1.
        const char *wakeup;
        QString record;
        std::vector<const char *> actions;
        // Empty where the switch gets no answer, as for the 70, 72 and 81 records.
        QStringList answers;
    };
    // Year, month and day stand apart at columns 16, 18 and 20 and join to 260104. Extension 0101
    // posts to room 101, 00H00M36S becomes 000036 and pulses 0000012 become 12.
    const QString charge = Place(75, {{1, "10"},
                                      {3, "00001"},
                                      {9, "0101"},
                                      {14, "1"},
                                      {16, "26"},
                                      {18, "01"},
                                      {20, "04"},
                                      {23, "23"},
                                      {26, "59"},
                                      {29, "00H00M36S"},
                                      {48, "0049301234567"},
                                      {69, "0000012"}});
    // The longer layout with a number at column 81: the posting goes to 4711, without its leading
    // zeros, and not to extension 9999. There is no sequence number, so the answer carries five
    // blanks in its place, and the blank pulse field posts as 0.
    const QString longCharge = Place(
        86, {{1, "10"}, {9, "9999"}, {14, "8"}, {16, "260104"}, {23, "10:05"}, {29, "01H02M03S"}, {81, "004711"}});
    // Column 26 holds the article, 11, and right after it the number taken, 4. The cases below
    // spoil that number: index 27 is column 28, so it becomes 0, and an x at index 28 lands just
    // behind it. Both are refused with a 2 and post nothing.
    const QString minibar = Place(30, {{1, "40"}, {3, "00002"}, {9, "207"}, {14, "26"}, {16, "01"}, {18, "04"},
                                       {20, "08"}, {23, "15"}, {26, "114"}});
    // The two digits at column 24 of a 72 record decide its fate. For 720, 00 clears the call and
    // 01 does nothing. For 721, 02 clears and then sets, in that order, so the old call is gone
    // before the new one arrives. For 722, 01 sets and 05 does nothing. Records 41 and 60 from the
    // switch are known but give neither action nor answer.
    const std::vector<Case> cases = {
        {"1", QStringLiteral("00ABCDEFGHIJ"), {}, {QStringLiteral("00ABCDEF")}},
        {"1", charge,
         {R"(<PostSimple RoomNum="101" Date="260104" Time="235900" Duration="000036" DialedDigits="0049301234567" MeterPulse="12" PostType="T"/>)"},
         {QStringLiteral("1000001") + u'1'}},
        {"1", longCharge,
         {R"(<PostSimple RoomNum="4711" Date="260104" Time="100500" Duration="010203" MeterPulse="0" PostType="T"/>)"},
         {QStringLiteral("10     1")}},
        // An extension of zeros only: nothing posted, the record still taken.
        {"1", Place(75, {{1, "10"}, {9, "0000"}, {14, "1"}}), {}, {QStringLiteral("10     1")}},
        {"1", Place(14, {{1, "20"}, {3, "00003"}, {9, "0207"}, {14, "2"}}),
         {R"(<RoomEquipment RoomNum="207" RoomStatus="2"/>)"}, {QStringLiteral("2000003") + u'1'}},
        {"1", minibar,
         {R"(<PostSimple RoomNum="207" Date="260104" Time="081500" MinibarArticle="11" MinibarArtNum="4" PostType="M"/>)"},
         {QStringLiteral("4000002") + u'1'}},
        {"1", QString(minibar).replace(27, 1, u'0'), {}, {QStringLiteral("4000002") + u'2'}},
        {"1", QString(minibar).replace(28, 1, u'x'), {}, {QStringLiteral("4000002") + u'2'}},
        {"1", QStringLiteral("70 1012"), {}, {}},
        {"0", QStringLiteral("70 1012"), {R"(<WakeupResult RoomNum="101" AnswerStat="BY"/>)"}, {}},
        {"0", QStringLiteral("70 1019"), {R"(<WakeupResult RoomNum="101" AnswerStat="UR"/>)"}, {}},
        {"1", Place(25, {{1, "72W"}, {4, "0101"}, {10, "260105"}, {16, "0630"}, {24, "71"}}),
         {R"(<WakeupResult RoomNum="101" AnswerStat="OK" Date="260105" Time="063000"/>)"}, {}},
        {"1", Place(25, {{1, "720"}, {4, "0101"}, {24, "00"}}), {R"(<WakeupClear RoomNum="101"/>)"}, {}},
        {"1", Place(25, {{1, "720"}, {4, "0101"}, {24, "01"}}), {}, {}},
        {"1", Place(25, {{1, "721"}, {4, "0101"}, {10, "260105"}, {16, "0630"}, {24, "02"}}),
         {R"(<WakeupClear RoomNum="101"/>)", R"(<WakeupSet RoomNum="101" Date="260105" Time="063000"/>)"}, {}},
        {"1", Place(25, {{1, "722"}, {4, "0101"}, {10, "260105"}, {16, "0630"}, {24, "01"}}),
         {R"(<WakeupSet RoomNum="101" Date="260105" Time="063000"/>)"}, {}},
        {"1", Place(25, {{1, "722"}, {4, "0101"}, {24, "05"}}), {}, {}},
        {"1", QStringLiteral("81 1011"), {R"(<RoomEquipment RoomNum="101" VoiceMail="1"/>)"}, {}},
        {"1", QStringLiteral("81 101X"), {}, {}},
        {"1", QStringLiteral("41 1011"), {}, {}},
        {"1", QStringLiteral("60 1011"), {}, {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_Wakeup_Mode"), QString::fromLatin1(c.wakeup));
        // Answers gather in the host's queue, so it is emptied first; otherwise a row would also
        // see those of the rows before.
        host.queued.clear();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_EQ(queued(), c.answers) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        // Rows without actions must still be known records, not ones dropped as unexpected.
        EXPECT_FALSE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record.")));
    }
    EXPECT_TRUE(receive(QStringLiteral("99 1011")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record.")));
    // A blank extension is reported, while the one of zeros in the table is passed over quietly.
    receive(Place(75, {{1, "10"}, {9, "    "}, {14, "1"}}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Empty or invalid extension")));
    // State 02 again, but with blank date and time: nothing can be set, and the monitor line
    // quotes the whole record.
    receive(Place(25, {{1, "721"}, {4, "0101"}, {24, "02"}}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received w/up set command with error state:\"")
                                             + Place(25, {{1, "721"}, {4, "0101"}, {24, "02"}}) + u'"'));
}

TEST_F(DtwDriverTest, LinkStartAnnouncesTheSchemasAndResendsTheKeptAction)
{
    // Clears what another test may have kept, so the check after the failed send speaks for this
    // action.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // Makes the delivery fail, which is what puts the action into the kept record.
    sink.sendResultBits = 8;
    send(Out(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    // The start runs from state -3; the loop at the end shows that -2, -1 and 0 refuse it.
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sent, QStringList{QStringLiteral("80 1011")});
    // Index 0 is the description, 1 to 14 the schemas and 15 LinkAlive. The ASSERT stops the test
    // on a wrong count, since at() below would otherwise read past the list. Outgoing schemas come
    // first; the change to incoming ones falls between index 8 and 9.
    ASSERT_EQ(sink.received.size(), 1u + 14u + 1u);
    const QString description = sink.received.first();
    EXPECT_TRUE(description.contains(QStringLiteral("VerNum=\"1.6\""))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(description.contains(QStringLiteral("FktLogo=\"DTW\"")));
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.at(8).contains(QStringLiteral("DataThroughSchema_O")));
    EXPECT_TRUE(sink.received.at(9).contains(QStringLiteral("RoomEquipmentSchema_I")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));

    // Nothing while the link is already starting or up.
    for (qint32 state : {-2, -1, 0}) {
        host.linkState = state;
        EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
        EXPECT_TRUE(sink.received.empty());
    }
}

} // namespace

// The class of service and the lamp are compared as the numbers they hold:
// a fraction is neither 0 nor 1 and a number beyond 32 bits is "any other
// number"; text that is no number ends the Send.
TEST_F(DtwDriverTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    setItems("Y", "0", "0");
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Must be a named object: it lasts to the end of the pass, so both sends run under this
        // separator.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // The UTF-8 temporary lives until the whole expression ends, long enough for Out to copy
        // the text. Only 0 gives the final 0; each other number gives 7.
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text).toUtf8().constData())),
                  QStringList({f.number == 0 ? "60 1010" : "60 1017"}));
        // The lamp is tested the other way round: only 1 lights it, and each other number sends 0.
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text).toUtf8().constData())),
                  QStringList({f.number == 1 ? "80 1011" : "80 1010"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        for (const char *pattern : {R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)",
                                    R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)"}) {
            // Reset for each pattern, so the bit checked below comes from this send.
            qint32 result = 0;
            EXPECT_TRUE(send(Out(WithFlag(pattern, text).toUtf8().constData()), &result).isEmpty());
            EXPECT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(result & 0x40, 0x40);
        }
    }
}
