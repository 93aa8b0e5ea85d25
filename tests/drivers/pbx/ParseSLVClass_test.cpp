// The SLV driver on the rig: actions to PMSI messages under its options,
// the switch's voicemail and room-status messages to actions, the two-line
// call records to charges and minibar postings (with transferred calls
// completed from the kept first part), the schemas and the link start.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pbx/ParseSLVClass.h"
#include "layers/KeptLinkRecords.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlSchemaCache.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>

using namespace qor;
using namespace qortest;

namespace {

using Options = std::map<QString, QString>;

// Options live in the configuration, so a value written by one restart stays in force for the rest
// of the test until another restart overwrites it. Table-driven tests therefore write a full set
// of defaults before the options of each case.
class SlvTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("SLV"), RegisterPbxDrivers); }
    void setChargeOption(const QString &key, const QString &value)
    {
        // The key is appended to "SLV" as it stands, so "_InternalCall_Mode" becomes the entry
        // SLV_InternalCall_Mode, while "UnitStart" becomes SLVUnitStart without an underscore. The
        // caller must pass the underscore where the entry has one.
        WriteConf(typePath() + QStringLiteral("/ChargeRecord"), QStringLiteral("SLV") + key, false, value);
    }
    // Sets the options ("_X" on the type node, "CR_X" on the charge-record
    // node) and starts the driver again.
    void restart(const Options &options)
    {
        for (const auto &[key, value] : options) {
            // Cutting two characters keeps what follows "CR": "CR_TrunkStart" is written as
            // "_TrunkStart" and "CRUnitStart" as "UnitStart". A type-node option must therefore
            // not begin with "CR".
            if (key.startsWith(QLatin1String("CR")))
                setChargeOption(key.mid(2), value);
            else
                setOption(key, value);
        }
        // Emptied before Init so that the failure text below shows an error of this Init and not
        // one left by an earlier step.
        sink.clear();
        // A failed ASSERT leaves restart but not the test that called it, so the caller carries on
        // with a driver that did not start.
        ASSERT_TRUE(driver->Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        // The schemas follow the options, as at a link start.
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        // What the start itself reported is dropped, so a test sees just what its own records and
        // actions cause.
        sink.clear();
    }
    void useCallRecords(Options options = {})
    {
        // emplace does not replace an existing key, so a port passed by the caller wins over the 3
        // given here.
        options.emplace(QStringLiteral("_PMSI_or_CDR_port"), QStringLiteral("3"));
        restart(options);
    }
    QStringList schemaNames()
    {
        // The driver fills two new documents here, which leaves the schema caches of its own XmlIn
        // and XmlOut untouched.
        XmlDocClass out, in;
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        driver->SetSchemaCache(&out, &in);
        QStringList names;
        // Outgoing names come first, then the incoming ones, each in cache order; the expected
        // lists in the tests depend on this. The null check covers a document that received no
        // schemas.
        for (XmlDocClass *doc : {&out, &in})
            for (qint32 i = 0; doc->SchemaCache() && i < doc->SchemaCache()->count(); ++i)
                names.append(doc->GetSchemaName(i));
        return names;
    }
};

// A first line of a call record in the layout of the declared positions.
QString FirstLine(const char *type, const char *ext, const char *trunk, const char *monthDay, const char *hourMinute,
                  const char *duration, const char *dialled)
{
    // Starting from 90 blanks, a field passed as an empty text simply stays blank. The dialled
    // number begins at position 61 and so has room for 30 characters.
    QString line(90, u' ');
    // Positions count from 1 as in the driver's options, hence the minus one. As many characters
    // are removed as are put in, so a text that fits the line never shifts the fields behind it.
    auto put = [&line](qint32 position, const char *text) {
        const QString value = QString::fromLatin1(text);
        line.replace(position - 1, value.size(), value);
    };
    put(1, type);
    put(12, ext);
    put(20, trunk);
    put(40, monthDay);
    put(46, hourMinute);
    put(52, duration);
    put(61, dialled);
    return line + QStringLiteral("\r\n");
}

QString SecondLine(const char *pulses)
{
    // The prefix is five characters long, so the pulses begin at position 6, the value the
    // call-record table writes for CRUnitStart.
    return QStringLiteral(" &   ") + QString::fromLatin1(pulses) + QStringLiteral("          \r\n");
}

// The action document with the reference to its outgoing schema.
QString Out(const QString &xml)
{
    QString text = xml;
    // The root name ends at the first blank or, for an element without attributes, at the first
    // slash. A text with neither, such as an empty one, is returned unchanged.
    const qsizetype end = text.indexOf(u' ') > 0 ? text.indexOf(u' ') : text.indexOf(u'/');
    if (end < 0)
        return text;
    // For <GuestOut RoomNum="101"/> the blank is at index 9, so the eight characters from index 1
    // give GuestOut, and the inserted reference names GuestOutSchema_O.
    const QString root = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(root));
}

struct SendCase
{
    Options options;
    const char *action;
    // The messages expected in exactly this order; an empty list means that the action is accepted
    // but sends nothing.
    QStringList records;
};

// The name parts take 15 characters and are padded with 8 blanks to the 23 of _NameFieldLength,
// which is repeated after the closing quote.
const QString Alpha = QStringLiteral("\"Alpha, Bert, Dr        \" 23");

// Rooms stand right-aligned in six characters: 101 gets three blanks of padding, and 1234567 loses
// its first digit and is sent as 234567. A wake-up time loses its seconds, 063000 becoming 0630.
// Names have characters such as #, : and * replaced by blanks and are cut to the field length, so
// with 17 "Mr #Long: Formatted*Name" ends at "Formatt". A missing language is sent as EN.
TEST_F(SlvTest, ActionsBecomeMessages)
{
    // The flag counts as set for a capital Y; the case with "y" sends no VI record. When it is
    // set, a guest without GuestVip still gets VI OF, which clears the mark of the previous guest.
    const Options vip{{"_Send_VIPCode", "Y"}};
    // Without the name record the class of service carries the check-in alone: class 2 gives E2 ON
    // and class 7 gives CO OF. With the name record, class 3 adds no ST record. A lower-case "n"
    // does not switch the names off.
    const Options noName{{"_Use_Call_Party_Name_Display", "N"}};
    // In mode 1 a check-in ignores the class of service: with names off it sends CO OF, with names
    // on just the CP record. The class then travels with RoomEquipment, as the later cases show.
    const Options noNameCos1{{"_Use_Call_Party_Name_Display", "N"}, {"_ClassOfService_Mode", "1"}};
    // Equipment lists are read in pairs: status 1 sends the number and 0 sends OF, while 3 sends
    // the number on arrival and OF on departure or for the old room. Pairs with an empty part or
    // with status 9 are skipped. A value led by an asterisk, such as "*1", sends no record. A move
    // fills the new room before it empties the old one, and a room that is still shared is not
    // checked out.
    const std::vector<SendCase> cases = {
        {{}, R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"SE WA    101 TI 0630"}},
        {{}, R"(<WakeupClear RoomNum="1234567" Time="063000"/>)", {"SE WA 234567 TI OF"}},
        {{},
         R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestFirstname="Bert" GuestTitle="Dr" GuestLanguage="DE" ClassofService="1"/>)",
         {"SE CP    101 " + Alpha + " LA DE CH IN", "SE ST    101 E1 ON"}},
        {{},
         R"(<GuestIn RoomNum="101" GuestName="Alpha" ClassofService="3"/>)",
         {"SE CP    101 \"Alpha                  \" 23 LA EN CH IN"}},
        {{},
         R"(<GuestIn RoomNum="101" GuestName="Alpha" ClassofService="*3"/>)",
         {"SE CP    101 \"Alpha                  \" 23 LA EN CH IN"}},
        {{{"_Send_LanguageCode", "N"}, {"_NameFieldLength", "17"}},
         R"(<GuestIn RoomNum="101" GuestFormattedname="Mr #Long: Formatted*Name" GuestName="x"/>)",
         {"SE CP    101 \"Mr  Long  Formatt\" 17 CH IN", "SE ST    101 CO ON"}},
        {{},
         R"(<GuestIn RoomNum="101"/>)",
         {"SE CP    101 \"                       \" 23 LA EN CH IN", "SE ST    101 CO ON"}},
        {noName, R"(<GuestIn RoomNum="101" ClassofService="2"/>)", {"SE ST    101 E2 ON"}},
        {noName, R"(<GuestIn RoomNum="101" ClassofService="7"/>)", {"SE ST    101 CO OF"}},
        {noNameCos1, R"(<GuestIn RoomNum="101"/>)", {"SE ST    101 CO OF"}},
        {{{"_Use_Call_Party_Name_Display", "n"}, {"_ClassOfService_Mode", "1"}},
         R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)",
         {"SE CP    101 \"Alpha                  \" 23 LA EN CH IN"}},
        {{{"_Send_VIPCode", "Y"}, {"_Use_Call_Party_Name_Display", "N"}},
         R"(<GuestIn RoomNum="101" GuestVip="1" SwapFlag="Y" EquipmentNumber="5101|5102|5103" EquipmentStatus="1|0|3"/>)",
         {"SE ST    101 CO ON", "SE ST    101 VI ON", "IS QV    101", "SE ST    101 FD 5101", "SE ST    101 FD OF",
          "SE ST    101 FD 5103"}},
        {{{"_Send_VIPCode", "y"}, {"_Use_Call_Party_Name_Display", "N"}},
         R"(<GuestIn RoomNum="101" GuestVip="1" EquipmentNumber="5101||5103" EquipmentStatus="|1|9"/>)",
         {"SE ST    101 CO ON"}},
        // Same room: the name change, a class of service only when given.
        {{},
         R"(<GuestdataChange RoomNum="101" GuestName="Alpha" ClassofService="*1"/>)",
         {"SE CP    101 \"Alpha                  \" 23 LA EN"}},
        {vip,
         R"(<GuestdataChange RoomNum="101" GuestName="Alpha" ClassofService="2"/>)",
         {"SE CP    101 \"Alpha                  \" 23 LA EN", "SE ST    101 E2 ON", "SE ST    101 VI OF"}},
        {{{"_Send_GuestdataChange", "N"}}, R"(<GuestdataChange RoomNum="101" GuestName="Alpha"/>)", {}},
        // A room move of the last guest, then of a sharer to a shared room.
        {vip,
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="Alpha" EquipmentOldNumber="5101" EquipmentOldStatus="3" EquipmentNumber="5102" EquipmentStatus="3"/>)",
         {"SE ST    101 FD OF", "SE CP    102 \"Alpha                  \" 23 LA EN CH IN", "SE ST    102 CO ON",
          "SE ST    102 VI OF", "SE ST    102 FD 5102", "IS CM AL 101 102",
          "SE CP    101 \"                       \" 23 CH OU", "SE ST    101 VI OF"}},
        {noName,
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="Y"/>)",
         {"SE ST    102 CO ON", "IS CM VM 101 102"}},
        {{{"_Checkout_NameFieldContent", "1"}},
         R"(<GuestOut RoomNum="101" EquipmentNumber="5101" EquipmentStatus="3"/>)",
         {"SE CP    101 \"Room Vacant            \" 23 CH OU", "SE ST    101 FD OF"}},
        {vip,
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="5101" EquipmentStatus="1"/>)",
         {"SE ST    101 FD 5101"}},
        {{{"_Send_VIPCode", "Y"}, {"_Use_Call_Party_Name_Display", "N"}},
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)",
         {"SE ST    101 CO ON", "SE ST    101 VI OF"}},
        {{},
         R"(<RoomEquipment RoomNum="101" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {"SE ST    101 DN ON", "SE ST    101 MW OF"}},
        {{}, R"(<RoomEquipment RoomNum="101" DoNotdisturb="*1" MessageLightstatus="*1"/>)", {}},
        {{{"_ClassOfService_Mode", "1"}},
         R"(<RoomEquipment RoomNum="101" ClassofService="*2" MessageLightstatus="1"/>)",
         {"SE ST    101 MW ON"}},
        {{{"_ClassOfService_Mode", "1"}},
         R"(<RoomEquipment RoomNum="101" ClassofService="2" DoNotdisturb="0"/>)",
         {"SE ST    101 E2 ON", "SE ST    101 DN OF"}},
        {{{"_PMSI_or_CDR_port", "3"}}, R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        // Each option that a case may change is put back first. When a new case uses a further
        // option, add its default here, or the value leaks into the cases after it.
        restart({{"_Send_VIPCode", "N"},
                 {"_PMSI_or_CDR_port", "1"},
                 {"_Use_Call_Party_Name_Display", "Y"},
                 {"_ClassOfService_Mode", "0"},
                 {"_Send_LanguageCode", "Y"},
                 {"_NameFieldLength", "23"},
                 {"_Send_GuestdataChange", "Y"},
                 {"_Checkout_NameFieldContent", "0"}});
        // This second start writes just the case's own options on top of the defaults, so an empty
        // set runs with the defaults alone.
        restart(c.options);
        EXPECT_EQ(send(Out(QString::fromUtf8(c.action))), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

TEST_F(SlvTest, BadListsAndNumbersEndTheActionWithAnError)
{
    // Three numbers meet two states. The first two pairs are sent before the missing third state
    // is noticed, so records that went out before an error are not taken back.
    qint32 result = 0;
    const QStringList sent = send(
        Out(R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="5101|5102|5103" EquipmentStatus="1|0"/>)"),
        &result);
    EXPECT_EQ(sent, QStringList({"SE ST    101 FD 5101", "SE ST    101 FD OF"}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseSLVClass/Send/"));
    EXPECT_EQ(result & 64, 64);

    // The one record is the name message, which goes out before the class of service "high" fails
    // to convert to a number.
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" ClassofService="high"/>)"), &result).size(), 1);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(result & 64, 64);

    for (const char *xml : {"<GuestIn RoomNum=", ""}) {
        // Cleared so that bit 64 left by the previous send cannot satisfy the check below.
        result = 0;
        EXPECT_TRUE(send(QString::fromLatin1(xml), &result).isEmpty());
        ASSERT_EQ(sink.errors.size(), 1u) << xml;
        EXPECT_EQ(sink.errors[0].number, Xml_Parse);
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(SlvTest, ANonNumericOptionFailsInit)
{
    // Valid values for the four options under test, used to repair the configuration between
    // rounds.
    const Options sound{{"_NameFieldLength", "23"},
                        {"_PMSI_or_CDR_port", "1"},
                        {"_Ext_RemoveLeadingZeros", "1"},
                        {"_ClassOfService_Mode", "0"}};
    for (const char *key :
         {"_NameFieldLength", "_PMSI_or_CDR_port", "_Ext_RemoveLeadingZeros", "_ClassOfService_Mode"}) {
        // Restores the option spoilt in the previous round. Otherwise Init could fail on that one,
        // and the current key would not be tested.
        restart(sound);
        setOption(QString::fromLatin1(key), QStringLiteral("many"));
        sink.clear();
        EXPECT_FALSE(driver->Init(col)) << key;
        ASSERT_EQ(sink.errors.size(), 1u) << key;
        EXPECT_EQ(sink.errors[0].msgBox, 50);
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseSLVClass/Init/"));
    }
    // The loop leaves _ClassOfService_Mode at "many", so the valid set must be written before the
    // next restart can succeed.
    restart(sound);
    restart({{"_PMSI_or_CDR_port", "3"}});
    // Written after a successful start with port 3, so the failure of the next Init comes from
    // this charge-record value alone.
    setChargeOption(QStringLiteral("_Minibar_Dialed_Digits"), QStringLiteral("four"));
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(SlvTest, SchemasFollowThePortAndTheClassOfServiceMode)
{
    // Six outgoing schemas followed by two incoming ones, in the order schemaNames gathers them.
    const QStringList pmsi
        = {"GuestInSchema_O",   "GuestdataChangeSchema_O", "GuestOutSchema_O",      "RoomEquipmentSchema_O",
           "WakeupSetSchema_O", "WakeupClearSchema_O",     "RoomEquipmentSchema_I", "DataResyncSchema_I"};
    // Checked before any restart, so this is the set that belongs to the options the rig starts
    // with.
    EXPECT_EQ(schemaNames(), pmsi);
    // Port 2 swaps the whole set: the guest and room schemas go, and just the answer to a posting
    // and the posting itself remain.
    restart({{"_PMSI_or_CDR_port", "2"}});
    EXPECT_EQ(schemaNames(), QStringList({"PostAnswerSchema_O", "PostSimpleSchema_I"}));

    // Asks the driver for its schemas anew at each call, so the text follows the options of the
    // latest restart.
    auto schemaText = [this](const char *name) {
        XmlDocClass out, in;
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        driver->SetSchemaCache(&out, &in);
        return out.GetSchemaNameXml(QString::fromLatin1(name));
    };
    // The port has to go back to 1 because the 2 written above persists and offers no GuestIn
    // schema to look at.
    restart({{"_PMSI_or_CDR_port", "1"}, {"_ClassOfService_Mode", "0"}});
    EXPECT_TRUE(schemaText("GuestInSchema_O").contains(QStringLiteral("ClassofService")));
    EXPECT_FALSE(schemaText("RoomEquipmentSchema_O").contains(QStringLiteral("ClassofService")));
    // Mode 1 moves the attribute from the guest actions to RoomEquipment; the port stays at 1 from
    // the restart before.
    restart({{"_ClassOfService_Mode", "1"}});
    EXPECT_FALSE(schemaText("GuestInSchema_O").contains(QStringLiteral("ClassofService")));
    EXPECT_FALSE(schemaText("GuestdataChangeSchema_O").contains(QStringLiteral("ClassofService")));
    EXPECT_TRUE(schemaText("RoomEquipmentSchema_O").contains(QStringLiteral("ClassofService")));
}

TEST_F(SlvTest, PmsiMessagesBecomeActions)
{
    struct Case
    {
        // The value of _Ext_RemoveLeadingZeros. Contrary to the option's name, "1" keeps the zeros
        // of 0101, while "0" and "2" turn it into 101.
        const char *keepZeros;
        const char *record;
        std::vector<const char *> actions;
    };
    // A voicemail record needs a room of at most seven digits, one blank, a number and a closing
    // blank; 0 gives "N", and 1 or 12 gives "Y". Two blanks before the number, letters, 1000 or a
    // missing last blank produce no action. In room-status records PR becomes status 2 and SK
    // status 9. The entry 0000042 is passed on as UserID, but 000004 is not.
    const Case cases[] = {
        {"1", "IS VC 101 1 ", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"1", "IS VC 101 0 ", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"1", "IS VC 1234567 12 x", {R"(<RoomEquipment RoomNum="1234567" VoiceMail="Y"/>)"}},
        {"1", "IS VC 101  1 ", {}},
        {"1", "IS VC 12345678 1 ", {}},
        {"1", "IS VC 101 1", {}},
        {"1", "IS VC 101 1000 ", {}},
        {"1", "IS VC 101 ab ", {}},
        {"1", "IS QV    101", {}},
        {"1", "IS VC 0101 1 ", {R"(<RoomEquipment RoomNum="0101" VoiceMail="Y"/>)"}},
        {"0", "IS VC 0101 1 ", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"2", "IS VC 0101 1 ", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"1", "ST     101 PR MI 000004", {R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)"}},
        {"1", "ST     101 PR MI 0000042", {R"(<RoomEquipment RoomNum="101" RoomStatus="2" UserID="0000042"/>)"}},
        {"0", "ST    0101 SK", {R"(<RoomEquipment RoomNum="101" RoomStatus="9"/>)"}},
        {"1", "ST     101 XX", {}},
        {"1", "ST-C   101 PR", {}},
        {"1", "STAT   101 PR", {}},
        {"1", "ST DE  101 PR", {}},
        {"1", "WA CH  101              AN", {}},
    };
    for (const Case &c : cases) {
        restart({{"_Ext_RemoveLeadingZeros", QString::fromLatin1(c.keepZeros)}});
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        // Records that give no action here are dropped silently, which differs from the
        // unsupported record below: no error and no such monitor line may appear.
        EXPECT_FALSE(sink.hasMon(5, QStringLiteral("Record not supported."))) << c.record;
    }
    // SE is a record the driver sends itself. Coming in, it yields no action but does leave a
    // monitor line.
    EXPECT_TRUE(receive(QStringLiteral("SE WA    101 TI 0630")).isEmpty());
    EXPECT_TRUE(sink.hasMon(5, QStringLiteral("Record not supported.")));
}

struct CallCase
{
    Options options;
    // Fed in this order; the expected actions are those of all the lines together.
    QStringList lines;
    std::vector<const char *> actions;
};

TEST_F(SlvTest, CallRecordsBecomePostings)
{
    // The line holds no year, so 03/04 becomes 260304 with the 26 added by the driver. When the
    // fields are blank, as in the short "N" line of the table, the posting falls back to date
    // 260105, time 120000 and duration 000100.
    const QString n = FirstLine("N ", "0101", "T12", "03/04", "07:15", "00:02:30", "0041223334444");
    // First part of a transferred call. Its trunk T07 is the key under which the number and the
    // duration are kept for the part that follows.
    const QString s = FirstLine("S ", "200", "T07", "03/04", "07:15", "00:01:10", "0041555");
    // Closing part on the same trunk with no number of its own, so 0041555 in the posting can only
    // come from the kept first part.
    const QString x = FirstLine("X ", "101", "T07", "03/04", "07:20", "00:02:00", "");
    const Options secondOnly{{"CR_TransferredCall_Mode", "1"}};
    // In the transferred case 00:01:10 and 00:02:00 add up to 000310; with
    // CR_TransferredCall_Duration at 1 the second part keeps its own 000200. Minibar calls post
    // from the first line alone. After access code 85, "3120" means outlet 3 and amount 120, times
    // 2.5 giving 300, while 5 times 0.5 gives 2. Outlet 9 posts articles: "9112" is quantity 1 of
    // article 12, and with five digits "90312" is quantity 3 of article 12.
    const std::vector<CallCase> cases = {
        {{},
         {n, SecondLine("00012")},
         {R"(<PostSimple RoomNum="0101" Date="260304" Time="071500" DialedDigits="0041223334444" Duration="000230" PostRoute="T12" MeterPulse="12" PostType="T"/>)"}},
        {{{"_Ext_RemoveLeadingZeros", "0"}},
         {n, SecondLine("     ")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="0041223334444" Duration="000230" PostRoute="T12" MeterPulse="0" PostType="T"/>)"}},
        {{{"CRUnitStart", "0"}},
         {n, QStringLiteral(" &  x 0042 17\r\n")},
         {R"(<PostSimple RoomNum="0101" Date="260304" Time="071500" DialedDigits="0041223334444" Duration="000230" PostRoute="T12" MeterPulse="42" PostType="T"/>)"}},
        {{}, {SecondLine("00012")}, {}},
        {{},
         {QStringLiteral("N          0101    \r\n"), SecondLine("1")},
         {R"(<PostSimple RoomNum="0101" Date="260105" Time="120000" Duration="000100" MeterPulse="1" PostType="T"/>)"}},
        {{},
         {FirstLine("N ", "101", "", "03/04", "07:15", "00:00:05", "A1234"), SecondLine("1")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" Duration="000005" MeterPulse="1" PostType="T"/>)"}},
        {{{"CR_InternalCall_Mode", "0"}},
         {FirstLine("L ", "101", "", "03/04", "07:15", "00:00:05", "200"), SecondLine("1")},
         {}},
        {{{"CR_InternalCall_Mode", "1"}},
         {FirstLine("L ", "101", "", "03/04", "07:15", "00:00:05", "200"), SecondLine("1")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="200" Duration="000005" MeterPulse="1" PostType="T"/>)"}},
        // A transferred call: the first part posted, the second completed.
        {{},
         {s, SecondLine("2"), x, SecondLine("3")},
         {R"(<PostSimple RoomNum="200" Date="260304" Time="071500" DialedDigits="0041555" Duration="000110" PostRoute="T07" MeterPulse="2" PostType="T"/>)",
          R"(<PostSimple RoomNum="101" Date="260304" Time="072000" DialedDigits="0041555" Duration="000310" PostRoute="T07" MeterPulse="3" PostType="T"/>)"}},
        {{{"CR_TransferredCall_Mode", "1"}, {"CR_TransferredCall_Duration", "1"}},
         {s, SecondLine("2"), x, SecondLine("3")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="072000" DialedDigits="0041555" Duration="000200" PostRoute="T07" MeterPulse="3" PostType="T"/>)"}},
        {{},
         {FirstLine("E ", "101", "T99", "03/04", "07:20", "00:02:00", "77"), SecondLine("3")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="072000" Duration="000200" PostRoute="T99" MeterPulse="3" PostType="T"/>)"}},
        // Minibar postings dialled on the room telephone.
        {{{"CR_Minibar_Access_Code", "85"}, {"CR_Minibar_Multiplier", "2.5"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "853120")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="853120" SalesOutlet="3" TotalAmount="300" PostType="C"/>)"}},
        {{{"CR_Minibar_Access_Code", "85"}, {"CR_Minibar_Multiplier", "0.5"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "853005")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="853005" SalesOutlet="3" TotalAmount="2" PostType="C"/>)"}},
        {{{"CR_Minibar_Access_Code", "85"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "859112")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="859112" SalesOutlet="9" MinibarArtNum="1" MinibarArticle="12" PostType="M"/>)"}},
        {{{"CR_Minibar_Access_Code", "85"}, {"CR_Minibar_Dialed_Digits", "5"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "8590312")},
         {R"(<PostSimple RoomNum="101" Date="260304" Time="071500" DialedDigits="8590312" SalesOutlet="9" MinibarArtNum="3" MinibarArticle="12" PostType="M"/>)"}},
        {{{"CR_Minibar_Access_Code", "85"}, {"CR_Minibar_Trunk_Code", "MB"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "853120")},
         {}},
        {{{"CR_Minibar_Access_Code", "*8"}},
         {FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "*83120")},
         {}},
    };
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.lines.first().toStdString());
        // The defaults must cover every option used in the table, because the configuration keeps
        // what the previous case wrote.
        useCallRecords({{"_Ext_RemoveLeadingZeros", "1"},
                        {"CR_TransferredCall_Mode", "0"},
                        {"CR_TransferredCall_Duration", "0"},
                        {"CR_InternalCall_Mode", "0"},
                        {"CRUnitStart", "6"},
                        {"CR_Minibar_Access_Code", ""},
                        {"CR_Minibar_Trunk_Code", ""},
                        {"CR_Minibar_Dialed_Digits", "4"},
                        {"CR_Minibar_Multiplier", "1"}});
        // Drop what an earlier case left pending.
        driver->Received(SecondLine("0"));
        // Writes the case's own options after the leftover first line has been used up, so its
        // records start with nothing pending.
        useCallRecords(c.options);
        QStringList actions;
        for (const QString &line : c.lines)
            actions += receive(line);
        EXPECT_EQ(actions, ActionTexts(c.actions));
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(SlvTest, CallRecordMonitorLinesAndTheTrunkTable)
{
    useCallRecords();
    // Uses up any first line still waiting, so that the next second line is certain to arrive
    // without one.
    driver->Received(SecondLine("0"));
    receive(SecondLine("1"));
    EXPECT_TRUE(sink.hasMon(
        6, QStringLiteral("Received second part of charge record without first part. Record will be ignored.")));

    receive(FirstLine("L ", "101", "", "03/04", "07:15", "00:00:05", "200"));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Received first part of internal call, no processing required.")));
    receive(SecondLine("1"));
    EXPECT_TRUE(
        sink.hasMon(6, QStringLiteral("Received charge details of an internal call. Records will be ignored.")));

    // The trunk table is reached through the driver's own class; the null check guards the uses of
    // the pointer below.
    auto *slv = dynamic_cast<ParseSLVClass *>(driver.get());
    ASSERT_NE(slv, nullptr);
    // Two trunks at once, the first again, then both second parts: the table
    // grows to two slots, is overwritten in place and its slots reused.
    const char *trunks[] = {"T01", "T02", "T01"};
    sink.clear();
    for (const char *trunk : trunks) {
        // Calls the driver directly and clears the sink just once before the loop, so the monitor
        // lines of the three rounds can be checked together.
        driver->Received(FirstLine("S ", "200", trunk, "03/04", "07:15", "00:01:00", "0041"));
        driver->Received(SecondLine("1"));
    }
    ASSERT_EQ(slv->trunkTable().entries().size(), 2);
    EXPECT_EQ(slv->trunkTable().entries()[0].trunk, QStringLiteral("T01"));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Trunk check (1) found:T01 DD:0041 DU:000100")));
    // The closing part on T01 takes the kept number and duration and releases the slot: its trunk
    // becomes "|", which marks it as free.
    receive(FirstLine("X ", "101", "T01", "03/04", "07:20", "00:02:00", ""));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Found trunk:T01 DD:0041 DU:000100")));
    EXPECT_EQ(slv->trunkTable().entries()[0].trunk, QStringLiteral("|"));
    // T03 moves into the slot that T01 released, so the table still has two entries.
    receive(FirstLine("S ", "200", "T03", "03/04", "07:15", "00:01:00", "0041"));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Add trunk (reuse):T03 DD:0041 DU:000100")));
    EXPECT_EQ(slv->trunkTable().entries().size(), 2);

    // Written straight to the configuration; the following useCallRecords sets just the port and
    // starts the driver, which then runs with mode 1.
    setChargeOption(QStringLiteral("_TransferredCall_Mode"), QStringLiteral("1"));
    useCallRecords();
    // No free slot is at hand for T04, so an entry is appended. Mode 1 suppresses the posting of
    // the first part, but its data is still kept for the second.
    receive(FirstLine("S ", "200", "T04", "03/04", "07:15", "00:01:00", "0041"));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Added trunk (new):T04 DD:0041 DU:000100")));
    EXPECT_TRUE(receive(SecondLine("1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(
        6, QStringLiteral("Received charge details of an transferred call (first part). Records will be ignored.")));

    receive(FirstLine("N ", "101", "T12", "03/04", "07:15", "00:00:05", "*83120"));
    EXPECT_TRUE(sink.mon.empty() || !sink.hasMon(2, QStringLiteral("Minibar: Invalid charge format.")));
}

TEST_F(SlvTest, InvalidPositionsKeepTheInstanceValues)
{
    // The trunk starts at 19 with 7 characters on a new instance.
    useCallRecords({{"CR_TrunkStart", "0"}, {"CR_TrunkLength", "abc"}});
    QString line = FirstLine("N ", "101", "", "03/04", "07:15", "00:00:05", "200");
    // Index 18 is position 19, one before the place where FirstLine puts a trunk, which is why the
    // trunk is passed empty. Finding all seven letters in PostRoute proves both values: a start at
    // 20 would lose the A, a shorter length the G.
    line.replace(18, 7, QStringLiteral("ABCDEFG"));
    receive(line);
    const QStringList actions = receive(SecondLine("1"));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].contains(QStringLiteral("PostRoute=\"ABCDEFG\""))) << actions[0].toStdString();
}

// The form's call-record sample is a first line in the positions a new
// instance holds: date at 39, time at 45, duration at 51, the dialled field
// from 60 (the letter "A", a blank and eleven digits, so no digits lead it).
TEST_F(SlvTest, TheCallRecordSampleStandsInThePositionsOfANewInstance)
{
    // A position of 0 is not accepted, so setting these entries to 0 makes the driver fall back to
    // the values of a new instance.
    Options positions;
    for (const char *key : {"CR_ExtentionStart", "CR_ExtentionLength", "CR_CallStart", "CR_CallLength", "CR_DateMonth",
                            "CR_DateDay", "CR_TimeHour", "CR_TimeMinute", "CR_LengthHours", "CR_LengthMinutes",
                            "CR_LengthSeconds", "CR_TrunkStart", "CR_TrunkLength"})
        positions.emplace(QLatin1String(key), QStringLiteral("0"));
    useCallRecords(positions);
    auto *slv = dynamic_cast<ParseSLVClass *>(driver.get());
    ASSERT_NE(slv, nullptr);
    const QString sample = slv->SampleRecord(QStringLiteral("PostSimple"));
    // The dialled field starts at index 59 and holds 13 characters, the letter, the blank and
    // eleven digits, which gives 72.
    ASSERT_EQ(sample.size(), 72);
    EXPECT_TRUE(sample.startsWith(QLatin1String("N ")));
    EXPECT_EQ(sample.mid(59, 2), QStringLiteral("A "));
    // A room of its own in the extension field, so the posting has one.
    const QString line = QString(sample).replace(11, 3, QStringLiteral("101"));
    EXPECT_TRUE(receive(line).isEmpty());
    const QStringList actions = receive(SecondLine("00003"));
    ASSERT_EQ(actions.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    for (const char *attribute : {R"(RoomNum="101")", R"(Time="152100")", R"(Duration="000212")", R"(MeterPulse="3")"})
        EXPECT_TRUE(actions[0].contains(QLatin1String(attribute))) << actions[0].toStdString();
    // The sample holds just month and day, 01 and 31, so any two digits are accepted as the year.
    EXPECT_TRUE(actions[0].contains(QRegularExpression(QStringLiteral(R"(Date="\d\d0131")")))) << actions[0].toStdString();
    EXPECT_FALSE(actions[0].contains(QLatin1String("DialedDigits"))) << actions[0].toStdString();
}

TEST_F(SlvTest, AMissingInternalCallModeFailsTheFirstLine)
{
    useCallRecords();
    // Removed after the start and without another Init, so the failure shows that this option is
    // read when a first line arrives.
    DeleteConf(typePath() + QStringLiteral("/ChargeRecord"), QStringLiteral("SLV_InternalCall_Mode"));
    EXPECT_TRUE(receive(FirstLine("N ", "101", "", "03/04", "07:15", "00:00:05", "200")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSLVClass/Received/")));
}

TEST_F(SlvTest, LinkStartAnnouncesAndResendsTheKeptAction)
{
    // Kept actions are stored outside the driver, so one left by an earlier run must not be resent
    // here.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // With link state 0 a LinkStart neither announces anything nor sends a record.
    host.linkState = 0;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());

    // The sink now answers with bit 4 for a failed send, which makes the driver keep the action
    // under QOR1.
    sink.sendResultBits = 4;
    qint32 result = 0;
    send(QStringLiteral(R"(<WakeupSet xmlns="x-schema:WakeupSetSchema_O" RoomNum="101" Time="063000"/>)"), &result);
    EXPECT_EQ(result & 4, 4);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sent, QStringList({"SE WA    101 TI 0630"}));
    // The announcement comes first and LinkAlive last; the eight between them equal the number of
    // schemas of the PMSI port.
    ASSERT_EQ(sink.received.size(), 1u + 8u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"SLV\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"2.9\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Once the resend has succeeded the kept action is removed, so a further link start would not
    // send the wake-up call twice.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));

    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkStart")));
}

TEST_F(SlvTest, AFailedRecordStopsTheRestOfTheAction)
{
    // With this setting the failed name record ends the action, and the class of service that
    // should follow is not sent. With 0 both records go out although the sink still reports the
    // failure.
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)")).size(), 1);
    host.reInitOnExpEnq = 0;
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)")).size(), 2);
}

} // namespace
