// The INF driver on the rig: actions to its 220-character records, the
// direct-dial steps, the system's records to actions, and the kept action.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A 220-character record: the type, the room, the fields at their positions.
QString Rec(const char *type, const char *room, std::initializer_list<std::pair<int, const char *>> fields = {})
{
    QString record(220, u' ');
    const auto put = [&record](int at, const QString &text) { record.replace(at - 1, text.size(), text); };
    put(1, QString::fromLatin1(type));
    put(4, QString::fromLatin1(room));
    for (const auto &[at, text] : fields)
        put(at, QString::fromLatin1(text));
    return record;
}

class InfTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("INF"), RegisterPbxDrivers);
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_DE"), false, QStringLiteral("D"));
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    QStringList records(const char *xml, qint32 *result = nullptr)
    {
        return send(OutActionXml(QString::fromUtf8(xml)), result);
    }
};

struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(InfTest, ActionsBecomeFixedRecords)
{
    const char *dids = R"( EquipmentPoolId="1|2" EquipmentStatus="1|0" EquipmentNumber="4711|4712")";
    const auto with = [](const char *head, const char *tail) { return (QByteArray(head) + tail + "/>"); };
    const std::vector<std::pair<QByteArray, QStringList>> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestLanguage="DE" GuestVip="1"/>)",
         {Rec("INP", "101", {{23, "Smith"}, {58, "1"}, {61, "D"}})}},
        {R"(<GuestIn RoomNum="101" GuestFormattedname="Mr Alpha Beta Gamma Delta"/>)",
         {Rec("INP", "101", {{23, "Mr Alpha Beta Gamma "}, {58, "0"}, {61, "E"}})}},
        {with(R"(<GuestIn RoomNum="101" GuestName="Smith")", dids),
         {Rec("INP", "101", {{23, "Smith"}, {58, "0"}, {61, "E"}}), Rec("SDA", "101", {{123, "4711"}})}},
        {with(R"(<GuestOut RoomNum="101")", dids), {Rec("SDS", "101", {{123, "4712"}}), Rec("OUT", "101")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {Rec("OUT", "101")}},
        {R"(<GuestIn RoomNum=" "/>)", {}},
        {R"(<GuestdataChange RoomNum="101" RequestType="3"/>)", {}},
        {with(R"(<GuestdataChange RoomNum="101" RequestType="2")", dids),
         {Rec("SDA", "101", {{123, "4711"}}), Rec("SDS", "101", {{123, "4712"}})}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {Rec("DEL", "101", {{20, "N"}, {123, "102"}})}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestName="Smith"/>)",
         {Rec("DEL", "101", {{20, "Y"}, {123, "102"}}), Rec("MOD", "102", {{23, "Smith"}, {58, "0"}, {61, "E"}})}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="7" MessageLightstatus="0" DoNotdisturb="1"/>)",
         {Rec("ETL", "101", {{113, "INT"}}), Rec("MSG", "101", {{97, "OFF"}}), Rec("NPD", "101", {{97, "ON"}})}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*2"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="1"/>)", {Rec("ETL", "101", {{113, "URB"}})}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {Rec("REV", "101", {{81, "PSV"}, {91, "0630"}})}},
        {R"(<WakeupClear RoomNum="101" Time="063000"/>)", {Rec("REV", "101", {{81, "ASV"}})}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &[action, expected] : cases) {
        EXPECT_EQ(records(action.constData()), expected) << action.constData();
        EXPECT_TRUE(sink.errors.empty()) << action.constData();
    }
    records(R"(<GuestdataChange RoomNum="101" RequestType="1"/>)");
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Permanent DID assignment detected.\"")));
}

// The class of service is taken as a whole number, halves to the even one
// (0.5 is 0, 1.5 and 2.5 are 2); one beyond 32 bits is the overflow error.
// The lamp and do-not-disturb are on only when the value is the number 1.
TEST_F(InfTest, TheClassOfServiceIsAWholeNumberAndTheLampsCompareTheNumber)
{
    const struct
    {
        const char *value;
        const char *decimalSeparator;
        const char *code; // nullptr: the overflow error
    } classes[] = {
        {"0.5", ".", "HSR"}, {"0.6", ".", "URB"}, {"1.5", ".", "NAT"},     {"2.5", ".", "NAT"},
        {"2.6", ".", "INT"}, {"1,4", ",", "URB"}, {"-0.6", ".", "INT"},    {"1e10", ".", nullptr},
    };
    for (const auto &c : classes) {
        SCOPED_TRACE(c.value);
        const DecimalSeparatorScope separator(c.decimalSeparator);
        const QStringList sent = records(
            QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)").arg(QLatin1String(c.value)).toUtf8().constData());
        if (c.code) {
            EXPECT_EQ(sent, QStringList({Rec("ETL", "101", {{113, c.code}})}));
        } else {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
    }
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        const char *state = f.number == 1 ? "ON" : "OFF";
        EXPECT_EQ(records(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1" DoNotdisturb="%1"/>)", f.text)
                              .toUtf8()
                              .constData()),
                  QStringList({Rec("MSG", "101", {{97, state}}), Rec("NPD", "101", {{97, state}})}));
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(InfTest, AShortStatusListFailsTheSendAfterWhatWent)
{
    qint32 word = 0;
    const QStringList sent
        = records(R"(<GuestIn RoomNum="101" EquipmentPoolId="1|2" EquipmentStatus="1" EquipmentNumber="1|2"/>)", &word);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(word & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseINFClass/Send/")));
}

struct ReceiveCase
{
    QString record;
    std::vector<const char *> actions;
};

TEST_F(InfTest, RecordsOfTheSystemBecomeActions)
{
    const std::vector<ReceiveCase> cases = {
        {Rec("TIC", "0101", {{139, "2601051615"}, {149, "0049301234"}, {165, "00012"}, {170, "00120"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260105" Time="161500" DialedDigits="0049301234" MeterPulse="12" Duration="000200"/>)"}},
        {Rec("TIC", "101", {{139, "2601051615"}, {165, "00000"}, {170, "90000"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260105" Time="161500" MeterPulse="0" Duration="250000"/>)"}},
        {Rec("BAR", "101", {{20, "302"}}),
         {R"(<PostSimple RoomNum="101" PostType="M" MinibarArtNum="3" MinibarArticle="02" Date="260105" Time="120000"/>)"}},
        {Rec("ETG", "101", {{17, "001"}}), {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {Rec("VOX", "101", {{97, "P"}}), {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {Rec("VOX", "101", {{97, "A"}}), {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {Rec("VOX", "101", {{97, "X"}}), {}},
        {Rec("REV", "101", {{81, "DCV"}, {91, "0630"}}), {R"(<WakeupSet RoomNum="101" Time="063000" Date="260106"/>)"}},
        {Rec("REV", "101", {{81, "DCV"}, {91, "1200"}}), {R"(<WakeupSet RoomNum="101" Time="120000" Date="260105"/>)"}},
        {Rec("REV", "101", {{81, "ACV"}}), {R"(<WakeupClear RoomNum="101"/>)"}},
        {Rec("REV", "101", {{81, "EFV"}, {91, "0630"}}),
         {R"(<WakeupResult RoomNum="101" AnswerStat="OK" Date="260105" Time="063000"/>)"}},
        {Rec("REV", "101", {{81, "OCV"}, {91, "0630"}}),
         {R"(<WakeupResult RoomNum="101" AnswerStat="BY" Date="260105" Time="063000"/>)"}},
        {Rec("REV", "101", {{81, "XXV"}}), {}},
        {Rec("RES", ""), {R"(<DataResync RequestType="296" Date="260105" Time="120000"/>)"}},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.left(30).toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    EXPECT_TRUE(receive(Rec("ZZZ", "101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Warning: unexpected record.")));
}

TEST_F(InfTest, AnUndeliveredCheckInIsKeptAndResentAtTheNextLinkStart)
{
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 8;
    records(R"(<GuestIn RoomNum="101" GuestName="Smith"/>)");
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    records("<LinkStart/>");
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QLatin1String("INP101")));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_FALSE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
}

} // namespace
