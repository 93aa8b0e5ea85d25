// The N24 driver on the rig: the short and long guest records by model and
// type, direct-dial entries, room equipment and the CPS message records to
// the switch; charges, minibar, wake-up and room-status entries from it with
// the answers it queues; the alive record on the virtual clock.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseN24Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "core/QorErrorModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {


QString Pad(const char *text, int width)
{
    return QString::fromUtf8(text).leftJustified(width, u' ');
}

class N24Rig : public DriverRig
{
protected:
    void startAs(const QString &logo)
    {
        start(logo, RegisterPbxDrivers);
        // Every language becomes "1" on this switch, VIP 1 stays 1.
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_Default"), false,
                  QStringLiteral("1"));
        reinit();
    }
    ParseN24Class &n24() { return static_cast<ParseN24Class &>(*driver); }
    QStringList sendAll(const QString &xml, qint32 *result = nullptr) { return send(SchemaDoc(xml), result); }
    bool hasSchema(const char *name)
    {
        for (qint32 i = 0; i < driver->XmlOut()->SchemaItemNum(); ++i)
            if (driver->XmlOut()->GetSchemaItemXml(i).contains(QLatin1String(name)))
                return true;
        for (qint32 i = 0; i < driver->XmlIn()->SchemaItemNum(); ++i)
            if (driver->XmlIn()->GetSchemaItemXml(i).contains(QLatin1String(name)))
                return true;
        return false;
    }
};

class N24Test : public N24Rig
{
protected:
    void SetUp() override { startAs(QStringLiteral("N24")); }
};

const QString Room6 = QStringLiteral("101   ");

TEST_F(N24Test, GuestRecordsOfTheLongModels)
{
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="GUEST"/>)",
         {"56461" + Room6 + "000001" + "101" + "0" + "1" + Pad("GUEST", 16) + QString(8, u' ')}},
        {R"(<GuestIn RoomNum="101" GuestName="GUEST" GuestShareflag="Y" GuestVip="1"/>)",
         {"56461" + Room6 + "000001" + "101" + "1" + "1" + Pad("GUEST", 15) + "+" + QString(8, u' ')}},
        {R"(<GuestIn RoomNum="101"/>)",
         {"56461" + Room6 + "000001" + "101" + "0" + "1" + QString(16, u' ') + QString(8, u' ')}},
        {R"(<GuestIn RoomNum="101" GuestName="G" EquipmentNumber="201|202|203|204" EquipmentPoolId="1|1|1|1" EquipmentStatus="0|1|2|3"/>)",
         {"56461" + Room6 + "000001" + "101" + "0" + "1" + Pad("G", 16) + QString(8, u' '),
          "62217" + Room6 + "202     40", "62217" + Room6 + "203     40", "62217" + Room6 + "204     40"}},
        {R"(<GuestdataChange RoomNum="101" GuestShareflag="N" GuestFormattedname="Mr G" GuestName="G" EquipmentNumber="201|202|203|204" EquipmentPoolId="1|1|1|1" EquipmentStatus="0|1|2|3"/>)",
         {"61461" + Room6 + "000001" + "101" + "0" + "1" + Pad("Mr G", 16) + QString(8, u' '), "62138" + Room6 + "40",
          "62217" + Room6 + "202     40"}},
        {R"(<GuestOut RoomNum="101" EquipmentNumber="201|202|203|204" EquipmentPoolId="1|1|1|1" EquipmentStatus="0|1|2|3"/>)",
         {"62138" + Room6 + "40", "62138" + Room6 + "40", "56142" + Room6 + "030"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="201" EquipmentPoolId="1" EquipmentStatus="3"/>)",
         {"62138" + Room6 + "40"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {"15141" + Room6 + "1  "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" DoNotdisturb="1"/>)", {"15141" + Room6 + "5  "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1"/>)", {"15141" + Room6 + "6  "}},
        {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)", {"15141" + Room6 + "0  "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {"15141" + Room6 + "1  ", "13111" + Room6}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"13112" + Room6}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"19164" + Room6 + "06304"}},
        {R"(<WakeupClear RoomNum="101"/>)", {"19165" + Room6 + "    4"}},
        {R"(<DataresyncStart/>)", {"70073  "}},
        {R"(<DataresyncEnd/>)", {"70074  "}},
        {R"(<DataThrough Cryptogram="7007F  "/>)", {"7007F  "}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(sendAll(QString::fromUtf8(c.action), &result), c.records) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="GUEST"/>)")).value(0).size(), 46);
}

TEST_F(N24Test, GuestRecordsOfTheShortModels)
{
    setOption(QStringLiteral("_Model"), QStringLiteral("1"));
    reinit();
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="GUEST"/>)")),
              QStringList({"1634B" + Room6 + "000001" + "1" + "0" + Pad("GUEST", 15)}));
    EXPECT_EQ(sink.sent.value(0).size(), 34);
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="GUEST" GuestShareflag="Y"/>)")),
              QStringList({"1634B" + Room6 + "000001" + "1" + "0" + Pad("GUEST", 14) + "+"}));
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestdataChange RoomNum="101" GuestShareflag="N" GuestName="GUEST"/>)")),
              QStringList({"21266" + Room6 + Pad("GUEST", 15)}));
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestOut RoomNum="101"/>)")), QStringList({"16112" + Room6}));
    // The short models have no direct-dial entries in their schemas.
    EXPECT_FALSE(hasSchema("EquipmentPoolId"));
    setOption(QStringLiteral("_GroupFieldJustification"), QStringLiteral("L"));
    reinit();
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="GUEST"/>)")).value(0).mid(11, 6),
              QStringLiteral("1     "));
}

TEST_F(N24Test, TheSchemasFollowModelAndType)
{
    EXPECT_TRUE(hasSchema("EquipmentPoolId"));
    EXPECT_FALSE(hasSchema("GuestMessSchema_O"));
    EXPECT_FALSE(hasSchema("VoiceMail"));
    EXPECT_TRUE(hasSchema("WakeupResultSchema_I"));
    EXPECT_TRUE(hasSchema("DataThroughSchema_O"));
    EXPECT_EQ(n24().variant(), ParseN24Class::N24);
}

TEST_F(N24Test, ShortEquipmentListsOrNonNumbersFailTheSend)
{
    qint32 result = 0;
    const QStringList sent = sendAll(
        QStringLiteral(
            R"(<GuestIn RoomNum="101" GuestName="G" EquipmentNumber="201|202" EquipmentPoolId="1|1" EquipmentStatus="1"/>)"),
        &result);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().startsWith(QLatin1String("56461")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseN24Class/Send/")));
    EXPECT_EQ(result & 0x40, 0x40);
    EXPECT_TRUE(sendAll(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="on"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
}

// A flag is read as a number and compared as it stands: class of service 0
// bars, do-not-disturb is on for any number but 0, and the lamp is on only
// for the number 1.
TEST_F(N24Test, FlagsAreComparedAsTheNumbersTheyRead)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(sendAll(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text)),
                  QStringList({"15141" + Room6 + (f.number == 0 ? "1  " : "0  ")}));
        EXPECT_EQ(sendAll(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text)),
                  QStringList({"15141" + Room6 + (f.number != 0 ? "5  " : "0  ")}));
        EXPECT_EQ(sendAll(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text)),
                  QStringList({(f.number == 1 ? "13111" : "13112") + Room6}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(
            sendAll(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text), &result).isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(N24Test, ChargesAndMinibarPostingsFromTheSwitch)
{
    EXPECT_EQ(
        receive(QStringLiteral("14502101   001003094141600       09154700452000013")),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" PostRoute="001003" DialedDigits="094141600" Time="091547" Duration="000732" MeterPulse="1" Date="260105" PostType="T"/>)"}));
    const QString minibar = FixedRecord({{1, "14502101"}, {12, "001003"}, {18, "31232012"}, {34, "091547"}}, 50);
    setOption(QStringLiteral("_Charge_Multiplier"), QStringLiteral("1.5"));
    reinit();
    EXPECT_EQ(
        receive(minibar),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" SalesOutlet="2" TotalAmount="18" Date="260105" Time="091547" PostType="M"/>)"}));
    EXPECT_EQ(
        receive(FixedRecord({{1, "14502101"}, {18, "31239305"}, {34, "091547"}}, 50)),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" MinibarArtNum="3" MinibarArticle="05" Date="260105" Time="091547" PostType="M"/>)"}));
    EXPECT_TRUE(receive(FixedRecord({{1, "14502101"}, {18, "31232x1z"}, {34, "091547"}}, 50)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Posting error: minibar posting with invalid amount")));
    // A kind outside the list posts the bare record.
    EXPECT_EQ(receive(FixedRecord({{1, "14502101"}, {18, "31237000"}, {34, "091547"}}, 50)),
              ActionTexts({R"(<PostSimple RoomNum="101" Date="260105" Time="091547"/>)"}));
    const QString badDuration = FixedRecord({{1, "14502101"}, {18, "0301"}, {34, "091547"}, {40, "ab"}, {45, "00000"}}, 50);
    const QStringList charged = receive(badDuration);
    EXPECT_TRUE(charged.value(0).contains(QLatin1String("Duration=\"000100\"")));
    EXPECT_TRUE(charged.value(0).contains(QLatin1String("MeterPulse=\"0\"")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Posting warning: invalid duration")));
    setOption(QStringLiteral("_MinibarAccessCode"), QString());
    reinit();
    EXPECT_TRUE(receive(minibar).value(0).contains(QLatin1String("PostType=\"T\"")));
    EXPECT_TRUE(receive(QStringLiteral("14501101")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(N24Test, WakeupRecordsFromTheSwitch)
{
    const struct
    {
        QTime now;
        const char *record;
        std::vector<const char *> actions;
    } cases[] = {
        {QTime(12, 0), "19501101   17343",
         {R"(<WakeupSet RoomNum="101" RequestType="16" Time="173400" Date="260105"/>)"}},
        {QTime(18, 0), "19501101   17343",
         {R"(<WakeupSet RoomNum="101" RequestType="16" Time="173400" Date="260106"/>)"}},
        {QTime(12, 0), "19501101   17344", {}},
        {QTime(12, 0), "19502101       3", {R"(<WakeupClear RoomNum="101" RequestType="16"/>)"}},
        {QTime(12, 0), "19503101       1", {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="OK"/>)"}},
        {QTime(12, 0), "19503101   11305",
         {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="OK" Time="113000" Date="260105"/>)"}},
        {QTime(0, 30), "19503101   23302",
         {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="BY" Time="233000" Date="260104"/>)"}},
        {QTime(23, 30), "19503101   00303",
         {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="NR" Time="003000" Date="260106"/>)"}},
        {QTime(12, 0), "19503101       9", {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="UR"/>)"}},
        // Only the IP switch sends the letter details.
        {QTime(12, 0), "1950B101   17343", {}},
    };
    for (const auto &c : cases) {
        loop.setWallClock(QDateTime(QDate(2026, 1, 5), c.now));
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("19501101   99x93")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseN24Class/Received/")));
}

TEST_F(N24Test, EntriesAreAnsweredThroughTheSendQueue)
{
    EXPECT_EQ(receive(QStringLiteral("51171101   5     xyyyyyyyyyy")),
              ActionTexts({R"(<RoomEquipment RoomStatus="1" RoomNum="101" UserID="5"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("59172101   15 1259                                x")),
              ActionTexts({R"(<PostSimple RoomNum="101" SalesOutlet="1" TotalAmount="1259" PostType="M" Date="260105" Time="120000"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("59172101   0123")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" UserID="12" RoomStatus="3"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("59172101   9xx312")),
              ActionTexts({R"(<PostSimple RoomNum="101" MinibarArtNum="3" MinibarArticle="12" PostType="M" Date="260105" Time="120000"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("59172101   6123")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("59172101   15 12x4")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Posting error: minibar posting with invalid amount")));
    EXPECT_EQ(queued(), QStringList({"51209101   xyyyyy000", "59179101         ", "59179101         ",
                                     "59179101         ", "59178101         ", "59178101         "}));
    for (const FakeDriverHost::Queued &q : host.queued)
        EXPECT_EQ(q.priority, 4);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(N24Test, OtherRecordsFromTheSwitch)
{
    EXPECT_EQ(receive(QStringLiteral("11121101   77")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="1" UserID="77"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("70002")), ActionTexts({R"(<DataResync RequestType="296"/>)"}));
    for (const char *quiet : {"70005", "13111101   ", "23152101       ", "15141101   1  ", "53000", "56000", "17000",
                              "58000", "54000"})
        EXPECT_TRUE(receive(QString::fromUtf8(quiet)).isEmpty()) << quiet;
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(receive(QStringLiteral("99000")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported.")));
}

TEST_F(N24Test, OneAliveRecordAtATimeAndNoneOnceTheLinkIsLost)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(n24().aliveTimerRunning());
    host.linkState = LinkAlive;
    loop.advance(19000);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(1000);
    ASSERT_EQ(queued(), QStringList({"7007F  "}));
    EXPECT_EQ(host.queued[0].priority, 0);
    // The first one has not left the queue: no second one behind it.
    loop.advance(60000);
    EXPECT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(send(SchemaDoc(QStringLiteral(R"(<DataThrough Cryptogram="7007F  "/>)"))), QStringList({"7007F  "}));
    loop.advance(20000);
    EXPECT_EQ(host.queued.size(), 2u);
    // A lost link ends the polling; what waits in the queue stays there.
    host.linkState = LinkCommOff;
    loop.advance(20000);
    EXPECT_FALSE(n24().aliveTimerRunning());
    EXPECT_EQ(host.queued.size(), 2u);
    host.linkState = LinkAlive;
    loop.advance(60000);
    EXPECT_EQ(host.queued.size(), 2u);
    // The next link start polls again.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    loop.advance(20000);
    EXPECT_EQ(host.queued.size(), 3u);
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(n24().aliveTimerRunning());
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkEnd")));
}

TEST_F(N24Test, NoAliveRecordWithoutAnInterval)
{
    setOption(QStringLiteral("_AliveRecordTimeout"), QStringLiteral("0"));
    reinit();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    loop.advance(120000);
    EXPECT_TRUE(host.queued.empty());
    EXPECT_FALSE(n24().aliveTimerRunning());
}

TEST_F(N24Test, OptionsThatAreNoNumbersFailInit)
{
    setOption(QStringLiteral("_Charge_Multiplier"), QStringLiteral("lots"));
    ASSERT_TRUE(driver->Init(col));
    setOption(QStringLiteral("_Model"), QStringLiteral("two"));
    EXPECT_FALSE(driver->Init(col));
}

class N74Test : public N24Rig
{
protected:
    void SetUp() override { startAs(QStringLiteral("N74")); }
};

TEST_F(N74Test, TheGroupFieldIsBlank)
{
    EXPECT_EQ(n24().variant(), ParseN24Class::N74);
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="GUEST"/>)")).value(0).mid(11, 6),
              QString(6, u' '));
}

class CpsTest : public N24Rig
{
protected:
    void SetUp() override { startAs(QStringLiteral("CPS")); }
};

TEST_F(CpsTest, MessagesAndVoicemail)
{
    EXPECT_TRUE(hasSchema("GuestMessSchema_O"));
    EXPECT_TRUE(hasSchema("GuestMessDeleteSchema_I"));
    EXPECT_TRUE(hasSchema("VoiceMail"));
    const QString room10 = Pad("101", 10);
    EXPECT_EQ(sendAll(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)")),
              QStringList({"23152" + room10}));
    EXPECT_TRUE(sendAll(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)")).isEmpty());
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestMess RoomNum="101" MessageText="0123456789"/>)")),
              QStringList({"23251" + room10 + "0123456789"}));
    EXPECT_EQ(sendAll(QStringLiteral(R"(<GuestMess RoomNum="101" MessageText=")") + QString(90, u'x')
                      + QStringLiteral(R"("/>)"))
                  .value(0)
                  .left(4),
              QStringLiteral("2399"));
    EXPECT_TRUE(sendAll(QStringLiteral(R"(<GuestMess RoomNum="101" MessageText="  "/>)")).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("13111101   ")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("13112101   ")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("23152101       ")),
              ActionTexts({R"(<GuestMessDelete RoomNum="101" Date="260105" Time="120000"/>)"}));
    EXPECT_TRUE(sink.errors.empty());
}

class N2ITest : public N24Rig
{
protected:
    void SetUp() override { startAs(QStringLiteral("N2I")); }
};

TEST_F(N2ITest, LetterWakeupsIpCallsAndTheAnsweredPoll)
{
    EXPECT_EQ(receive(QStringLiteral("1950B101   17343")),
              ActionTexts({R"(<WakeupSet RoomNum="101" RequestType="16" Time="173400" Date="260105"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("1950C101       3")),
              ActionTexts({R"(<WakeupClear RoomNum="101" RequestType="16"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("1950D101       2")),
              ActionTexts({R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="BY"/>)"}));
    const QString call = FixedRecord({{1, "54901"},
                             {6, "101"},
                             {12, "T07"},
                             {18, "12"},
                             {20, "31"},
                             {22, "235930"},
                             {32, "000110"},
                             {51, "0049301234"},
                             {83, "00000012"}},
                            90);
    EXPECT_EQ(
        receive(call),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" PostRoute="T07" Date="251231" Time="235930" Duration="000140" PostType="T" DialedDigits="0049301234" MeterPulse="12"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("70005")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"70076  "}));
    EXPECT_TRUE(sink.errors.empty());
}

} // namespace
