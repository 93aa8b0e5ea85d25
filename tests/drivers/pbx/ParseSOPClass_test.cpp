// The SOP driver on the rig: commands numbered and repeated until the
// switch acknowledges them, switch records to actions with their
// acknowledgement, the synchronisation at link start, and the EAI layouts.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseSOPClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Ack = QStringLiteral("\x06");

// An action document as the PMS side sends it: with its schema reference.
QString WithSchemaRef(const QString &xml)
{
    // The pattern is anchored, so a document that does not open with a tag yields an empty name
    // and comes back unchanged. Being static, it is compiled once for all calls.
    static const QRegularExpression root(QStringLiteral("^<(\\w+)"));
    const QString name = root.match(xml).captured(1);
    // Link documents and those that carry a namespace already stay as they are; a second xmlns
    // attribute would make the document ill-formed.
    if (name.isEmpty() || xml.contains(QLatin1String("xmlns")) || name.startsWith(QLatin1String("Link")))
        return xml;
    QString text = xml;
    // The offset is one for the angle bracket plus the length of the name, so <GuestIn
    // RoomNum="1"/> gets the reference at offset 8, between the root name and its first attribute.
    return text.insert(1 + name.size(), QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}
// A NAK makes the driver send the same command again without waiting for the time-out.
const QString Nak = QStringLiteral("\x15");

// The switch's side of the handshake: every command the driver sends is
// answered from the script (ACK, NAK or nothing), from the event loop, as
// the framing would deliver it while the driver waits.
class SwitchSink : public DriverSink
{
public:
    // Records shorter than 12 characters get no answer. The shortest numbered command is exactly
    // 12 long: two characters of code, four of number and six of room, as in "010004   101". The
    // synchronisation record "99" therefore stays unanswered until a test delivers the ACK itself.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &monBuffer) override
    {
        // Recorded before the filter, so unanswered records and the driver's own acknowledgements
        // show up in the sent list too.
        DriverSink::OnSend(psBuffer, piResult, monBuffer);
        // Only numbered commands are answered, not acknowledgements or the
        // synchronisation record.
        if (psBuffer.size() < 12 || psBuffer.startsWith(Ack) || !driver)
            return;
        // The script is used up from the front, one entry for each command including repeats. An
        // empty entry stands for a switch that stays silent, which is how the time-out tests are
        // driven.
        const QString reply = replies.isEmpty() ? defaultReply : replies.takeFirst();
        if (!reply.isEmpty())
            qor::EventLoop::current().post([this, reply] { driver->Received(reply); });
    }
    // Not owned. While it is null, nothing is answered, so SetUp has to fill it before the sink
    // goes to work.
    ParseMainClass *driver = nullptr;
    QStringList replies;
    // Used once the script has run out. Clearing it turns the switch silent for good, until a test
    // sets it again.
    QString defaultReply = Ack;
};

// The driver reports to switchSink here, so the tests read sent records, actions, errors and
// monitor lines from it and not from the sink the rig provides.
class SopTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("SOP"), RegisterPbxDrivers);
        // The driver exists only after start(), and the sink needs the pointer before it is
        // attached, or the first command would wait in vain for its answer.
        switchSink.driver = driver.get();
        driver->SetParseEvt(&switchSink);
    }
    // The commands sent for the action, acknowledgements left out.
    QStringList commands(const QString &xml, qint32 *result = nullptr)
    {
        // Dropping the earlier output first makes the returned list cover this action only,
        // repeats included.
        switchSink.clear();
        qint32 word = 0;
        // Send returns only when the command is acknowledged or given up, and the posted replies
        // run while it waits. The sent list is therefore complete on return and the tests need not
        // turn the loop themselves.
        driver->Send(WithSchemaRef(xml), word);
        if (result)
            *result = word;
        return switchSink.sent;
    }
    // Feeds one record as if the framing had delivered it and returns the resulting actions as
    // text. The acknowledgement is left in switchSink.sent, where the callers check it afterwards.
    QStringList received(const QString &record)
    {
        switchSink.clear();
        driver->Received(record);
        QStringList actions;
        for (const QString &xml : switchSink.received)
            actions.append(ActionText(xml));
        return actions;
    }
    // The cast is unchecked and holds because SetUp starts the SOP type. The EAI tests keep the
    // same driver object and only change its configuration.
    ParseSOPClass &sop() { return static_cast<ParseSOPClass &>(*driver); }

    SwitchSink switchSink;
};

// One action with the records it must produce, in order. An empty list means that the action sends
// nothing to the switch.
struct CommandCase
{
    // Value of _UsePLIField. Unless it is 0, it is appended to the check-in and guest data
    // records: a check-in without VIP flag ends in "EN0" with 0 and in "EN03" with 3.
    const char *pli;
    const char *action;
    QStringList records;
};

// The cases share one driver, so the numbers run on from 9999 through 0000 to 0014. Adding,
// removing or moving a case shifts the expected number of those after it. DataThrough and
// PostAnswer take no number.
TEST_F(SopTest, ActionsBecomeNumberedCommands)
{
    // Fields have fixed widths. The room is right-aligned in six characters and keeps its last six
    // digits, so 1234567 becomes 234567. At check-in the name takes 20 characters, with
    // GuestFormattedname going before GuestName, and a change has 29. A check-out with share flag
    // Y becomes record 06 with the name; N stays record 01. Class of service 0 gives 1 and 3 gives
    // 0, while "*0" gives no record 13. Wake-up date and time are cut or padded to six and four
    // characters, so "2601" and "06" become "2601  " and "06  ".
    const std::vector<CommandCase> cases = {
        {"1",
         R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestLanguage="DE" GuestVip="1"/>)",
         {"009999   101" + QStringLiteral("Alpha").leftJustified(20) + "DE11"}},
        {"0",
         R"(<GuestIn RoomNum="101" GuestFormattedname="Mr Alpha Beta Gamma Delta" GuestName="x"/>)",
         {"000000   101Mr Alpha Beta Gamma EN0"}},
        {"3", R"(<GuestIn RoomNum="1234567"/>)", {"000001234567" + QString(20, u' ') + "EN03"}},
        {"3",
         R"(<GuestdataChange RoomNum="7" GuestName="Alpha"/>)",
         {"030002     7" + QStringLiteral("Alpha").leftJustified(29) + "EN  03"}},
        {"0",
         R"(<GuestdataChange RoomNum="7" GuestName="Alpha"/>)",
         {"030003     7" + QStringLiteral("Alpha").leftJustified(29) + "EN  0"}},
        {"1", R"(<GuestOut RoomNum="101"/>)", {"010004   101"}},
        {"1", R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"010005   101"}},
        {"1",
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" GuestName="Alpha"/>)",
         {"060006   101" + QStringLiteral("Alpha").leftJustified(29)}},
        {"1",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {"130007   1011", "120008   1011", "160009   1010"}},
        {"1",
         R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="1" DoNotdisturb=""/>)",
         {"120010   1011"}},
        {"1", R"(<RoomEquipment RoomNum="101" ClassofService="3"/>)", {"130011   1010"}},
        {"1", R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)", {"140012   1012601060630"}},
        {"1", R"(<WakeupSet RoomNum="101" Date="2601" Time="06"/>)", {"140013   1012601  06  "}},
        {"1", R"(<WakeupClear RoomNum="101" Date="260106" Time="0630"/>)", {"150014   101"}},
        {"1", R"(<DataThrough Cryptogram="99"/>)", {"99"}},
        {"1", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const CommandCase &c : cases) {
        // The option is read by Init, so it has no effect until the driver is initialised again
        // below.
        setOption(QStringLiteral("_UsePLIField"), QString::fromLatin1(c.pli));
        const qint32 seq = sop().seqNum();
        ASSERT_TRUE(driver->Init(col));
        // A new Init must keep the running number; the expected records of the whole table rely on
        // it.
        ASSERT_EQ(sop().seqNum(), seq);
        // RoomEquipment can give up to three commands from one Send. The list is compared in
        // order: class of service, message light, do not disturb.
        EXPECT_EQ(commands(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(switchSink.errors.empty())
            << c.action << (switchSink.errors.empty() ? "" : switchSink.errors[0].descr.toStdString());
    }
}

TEST_F(SopTest, TheSequenceNumberWrapsAfter9999)
{
    // A freshly started driver begins at 9999, so a single command is enough to reach the wrap.
    EXPECT_EQ(commands(QStringLiteral(R"(<GuestOut RoomNum="1"/>)")), QStringList({"019999     1"}));
    // The number field has four digits, so the count goes on with 0000; a fifth digit would shift
    // the room and whatever follows it.
    EXPECT_EQ(commands(QStringLiteral(R"(<GuestOut RoomNum="1"/>)")), QStringList({"010000     1"}));
}

TEST_F(SopTest, ARefusedCommandGoesAgainAtOnceWithItsNumber)
{
    // Two refusals, then the default ACK: three transmissions in total, all with number 9999.
    switchSink.replies = {Nak, Nak};
    const qint64 before = loop.monotonicMs();
    EXPECT_EQ(commands(QStringLiteral(R"(<GuestOut RoomNum="1"/>)")),
              QStringList({"019999     1", "019999     1", "019999     1"}));
    // Less than a second on the loop's clock shows that the NAK itself triggered the repeats and
    // not the time-out.
    EXPECT_LT(loop.monotonicMs() - before, 1000);
    // The counter holds the next number to use. It moved once, from 9999 to 0, although the
    // command went out three times.
    EXPECT_EQ(sop().seqNum(), 0);
}

TEST_F(SopTest, SixUnansweredAttemptsResetTheLinkAndFailTheAction)
{
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("5"));
    ASSERT_TRUE(driver->Init(col));
    // With no script and no default reply the switch never answers, so only the time-out drives
    // the repeats.
    switchSink.defaultReply.clear();
    const qint64 before = loop.monotonicMs();
    qint32 result = 0;
    const QStringList sent = commands(QStringLiteral(R"(<WakeupClear RoomNum="1"/>)"), &result);
    EXPECT_EQ(sent, QStringList(6, QStringLiteral("159999     1")));
    // Six attempts of 5 seconds each make 30000 ms. The last attempt gets its full waiting time as
    // well before the action fails.
    EXPECT_EQ(loop.monotonicMs() - before, 30000);
    EXPECT_TRUE(IsSendFailed(result));
    EXPECT_TRUE(switchSink.hasMon(MonErrMsg, QStringLiteral("Error: timeout - reset protocol")));
    // The PMS side learns of the reset through a single LinkEnd, besides the failure in the send
    // result.
    ASSERT_EQ(switchSink.received.size(), 1);
    EXPECT_TRUE(ActionText(switchSink.received[0]).startsWith(QLatin1String("<LinkEnd ")));
    // A command answered on its last attempt is not failed.
    switchSink.replies = {QString(), QString(), QString(), QString(), QString(), Ack};
    // Five silences and an ACK use the sixth and last attempt, so the count is again six but the
    // result is good.
    EXPECT_EQ(commands(QStringLiteral(R"(<WakeupClear RoomNum="1"/>)"), &result).size(), 6);
    EXPECT_FALSE(IsSendFailed(result));
}

TEST_F(SopTest, ARestartOfTheSwitchWhileWaitingEndsTheCommand)
{
    // The switch answers the command with its own synchronisation record instead of an ACK or NAK.
    switchSink.replies = {QStringLiteral("99")};
    qint32 result = 0;
    commands(QStringLiteral(R"(<WakeupClear RoomNum="1"/>)"), &result);
    // The 99 is acknowledged with digit 0, and the pending command is not repeated: one
    // transmission, then failure.
    EXPECT_EQ(switchSink.sent, QStringList({"159999     1", Ack + "0"}));
    EXPECT_TRUE(IsSendFailed(result));
    EXPECT_EQ(sop().seqNum(), 0);
}

TEST_F(SopTest, LinkStartSynchronisesUntilTheSwitchAcknowledges)
{
    // The acknowledgement of the synchronisation is delivered by hand further down, so nothing may
    // be answered before that.
    switchSink.defaultReply.clear();
    host.linkState = -3;
    commands(QStringLiteral("<LinkStart/>"));
    // The link description and the schemas, but no LinkAlive yet.
    EXPECT_FALSE(switchSink.received.isEmpty());
    EXPECT_FALSE(switchSink.received.last().contains(QLatin1String("LinkAlive")));
    EXPECT_TRUE(host.queued.empty());
    // The first record is due one second after the link start. It is put in the host's queue and
    // not sent directly.
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"99"}));
    EXPECT_EQ(host.queued.back().priority, 4);
    // This brings the clock to 20 s after the link start. The second record is due at 21 s, 20 s
    // after the first, so there must still be one.
    loop.advance(19000);
    EXPECT_EQ(queued().size(), 1);
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"99", "99"}));
    // The controller passes the record back; the switch acknowledges it.
    EXPECT_EQ(commands(host.queued.back().record), QStringList({"99"}));
    // Cleared so that the documents counted next can only come from the ACK.
    switchSink.clear();
    driver->Received(Ack);
    ASSERT_EQ(switchSink.received.size(), 1);
    EXPECT_TRUE(ActionText(switchSink.received[0]).startsWith(QLatin1String("<LinkAlive ")));
    EXPECT_FALSE(sop().syncPending());
    // Three more periods of 20 s pass without a new record, so the acknowledgement has stopped the
    // repetition.
    loop.advance(60000);
    EXPECT_EQ(queued().size(), 2);
    // Numbering starts again at 0 after the synchronisation.
    switchSink.defaultReply = Ack;
    // Number 0000 is proof of the restart, since a driver that has sent nothing yet would use
    // 9999.
    EXPECT_EQ(commands(QStringLiteral(R"(<GuestOut RoomNum="1"/>)")), QStringList({"010000     1"}));
}

TEST_F(SopTest, WithoutWaitingForTheSwitchTheLinkIsAliveAtOnce)
{
    // This setting belongs to the general PARSE section and not to the section of the type, and it
    // counts from the next Init on.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    commands(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(switchSink.received.isEmpty());
    // LinkAlive has to be the last document, after the link description and schemas.
    EXPECT_TRUE(ActionText(switchSink.received.last()).startsWith(QLatin1String("<LinkAlive ")));
    // The synchronisation record is still queued after a second; only the LinkAlive no longer
    // depends on its answer.
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"99"}));
}

// One record from the switch, the configuration it is read under, and the actions expected from
// it. An empty action list still requires an acknowledgement.
struct ReceiveCase
{
    // Serves as the FktLogo value, as the name of the configuration section and as the prefix of
    // the option keys.
    const char *type;
    const char *options; // "format,route,record31,minibar"
    QString record;
    std::vector<const char *> actions;
};

// A record of 66 characters with positions counted from 1. The separators drop out of the amount,
// so "00001.234," becomes 1234. The duration is in seconds, 90 giving 000130, and the zero-padded
// room 000101 becomes 101.
QString Charge22Sop(const char *route)
{
    // amount 33-42, date 43-48, time 49-52, duration 53-58, units 59-65, route 66
    return QStringLiteral("220001000101") + QStringLiteral("0049301234").leftJustified(20) + "00001.234," + "251231"
           + "2359" + "000090" + "0000012" + route;
}

TEST_F(SopTest, SwitchRecordsBecomeActions)
{
    const QString digits = QStringLiteral("0049301234").leftJustified(20);
    // The EAI layout is built on 140 blanks with offsets counted from 0: amount at 32, date and
    // time at 81, duration at 91, units at 101 and route at 134.
    QString eai21(140, u' ');
    eai21.replace(0, 32, QStringLiteral("210001   101") + digits);
    eai21.replace(32, 11, QStringLiteral("00000001250"));
    eai21.replace(81, 10, QStringLiteral("2512311405"));
    // 3725.6 seconds round to 3726, which is 1 h 2 min 6 s and is expected as 010206.
    eai21.replace(91, 10, QStringLiteral("3725.6    "));
    eai21.replace(101, 10, QStringLiteral("0000000042"));
    eai21[134] = u'R';
    // Half a second goes to the even whole second.
    QString eai21Half = eai21;
    // 3724.5 lies midway between two whole seconds and goes to the even 3724, expected as 010204.
    // Plain rounding up would give 010205.
    eai21Half.replace(91, 10, QStringLiteral("3724.5    "));
    QString sop21Route(140, u' ');
    // The record keeps X at position 66 and gets Z at offset 130. The case with route option 1
    // expects Z, which shows that the option moves the place the route is read from.
    sop21Route.replace(0, 66, Charge22Sop("X"));
    sop21Route[0] = u'2';
    sop21Route[1] = u'1';
    sop21Route[130] = u'Z';
    // Charge format 1 has a blank after the time and ten digits each for duration and units: 61
    // seconds become 000101 and the units 5.
    QString sop1 = QStringLiteral("220001   101") + digits + "0000000100" + "251231" + "2359" + " " + "0000000061"
                   + "0000000005";
    // Records 20 and 31 carry no date or time, so their postings get those of the rig's clock,
    // 260105 and 120000. Record 31 depends on the third option: "1103" is a room status only with
    // Y, and the "5" amount is posted only with N. In record 17 the seventh character chooses the
    // action: 0 sets a wake-up call and 2 clears it.
    const std::vector<ReceiveCase> cases = {
        {"SOP",
         "0,0,Y,0",
         Charge22Sop("X"),
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="251231" Time="235900" TotalAmount="1234" Duration="000130" MeterPulse="12" PostRoute="X"/>)"}},
        {"SOP",
         "1,0,Y,0",
         sop1,
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="251231" Time="235900" TotalAmount="100" Duration="000101" MeterPulse="5" PostRoute="0"/>)"}},
        {"SOP",
         "0,1,Y,0",
         sop21Route,
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="251231" Time="235900" TotalAmount="1234" Duration="000130" MeterPulse="12" PostRoute="Z"/>)"}},
        {"EAI",
         "0,0,Y,0",
         eai21,
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="251231" Time="140500" TotalAmount="1250" Duration="010206" MeterPulse="42" PostRoute="R"/>)"}},
        {"EAI",
         "0,0,Y,0",
         eai21Half,
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="251231" Time="140500" TotalAmount="1250" Duration="010204" MeterPulse="42" PostRoute="R"/>)"}},
        {"SOP",
         "0,0,Y,0",
         QStringLiteral("200001000101") + digits + "0000001.20",
         {R"(<PostSimple RoomNum="101" PostType="T" DialedDigits="0049301234" Date="260105" Time="120000" MeterPulse="120"/>)"}},
        {"SOP", "0,0,Y,0", QStringLiteral("310001   1011103"), {R"(<RoomEquipment RoomNum="101" RoomStatus="03"/>)"}},
        {"SOP", "0,0,N,0", QStringLiteral("310001   1011103"), {}},
        {"SOP", "0,0,Y,0", QStringLiteral("310001   10100"), {}},
        {"SOP", "0,0,Y,0", QStringLiteral("310001   10105000000012.50"), {}},
        {"SOP",
         "0,0,N,0",
         QStringLiteral("310001   10105000000012.50"),
         {R"(<PostSimple RoomNum="101" PostType="C" TotalAmount="000000012.50" Date="260105" Time="120000"/>)"}},
        {"SOP",
         "0,0,Y,1",
         QStringLiteral("310001   101991203"),
         {R"(<PostSimple RoomNum="101" PostType="M" MinibarArticle="12" MinibarArtNum="03" Date="260105" Time="120000"/>)"}},
        {"SOP",
         "0,0,Y,2",
         QStringLiteral("310001   101991203"),
         {R"(<PostSimple RoomNum="101" PostType="M" MinibarArticle="12" MinibarArtNum="1" Date="260105" Time="120000"/>)"}},
        {"SOP", "0,0,Y,0", QStringLiteral("110000   101 4"), {R"(<RoomEquipment RoomNum="101" RoomStatus="4"/>)"}},
        {"SOP", "0,0,Y,0", QStringLiteral("120000   1011"), {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"SOP", "0,0,Y,0", QStringLiteral("120000   1010"), {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"SOP",
         "0,0,Y,0",
         QStringLiteral("1700000000101  2601060630"),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)"}},
        {"SOP",
         "0,0,Y,0",
         QStringLiteral("1700002000101  2601060630"),
         {R"(<WakeupClear RoomNum="101" Date="260106" Time="063000"/>)"}},
        {"SOP", "0,0,Y,0", QStringLiteral("08"), {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
    };
    for (const ReceiveCase &c : cases) {
        const QStringList opts = QString::fromLatin1(c.options).split(u',');
        // FktLogo selects between the SOP and EAI layouts, and both the section and the key names
        // below must follow it.
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("FktLogo"), false, QString::fromLatin1(c.type));
        const QString path = QStringLiteral("./QOR5/QOR1/PARSE/") + QString::fromLatin1(c.type);
        const QString prefix = QString::fromLatin1(c.type);
        WriteConf(path, prefix + "_ChargeRecordFormat", false, opts[0]);
        WriteConf(path, prefix + "_PostRoutePosition", false, opts[1]);
        WriteConf(path, prefix + "_UseRecord31ForRoomStatus", false, opts[2]);
        WriteConf(path, prefix + "_MinibarMode", false, opts[3]);
        // These two options are not varied here but are needed under the name of the type, so they
        // are copied from the SOP keys. For SOP itself this writes the same values back.
        for (const char *key : {"_UsePLIField", "_CommandTimeout"})
            WriteConf(path, prefix + key, false, ReadConf(typePath(), QStringLiteral("SOP") + key));
        ASSERT_TRUE(driver->Init(col)) << c.type;
        EXPECT_EQ(received(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        // Exactly one acknowledgement goes out for each record, also where the options or the
        // content leave no action.
        EXPECT_EQ(switchSink.sent.size(), 1) << c.record.toStdString();
        EXPECT_TRUE(switchSink.errors.empty()) << c.record.toStdString();
    }
}

// Seventh character 1 marks the result of a wake-up call, followed by a status of three characters
// after the time. Blanks around the number do not count, and a status that is no number still
// gives a result, UR with its own text.
TEST_F(SopTest, WakeupResultsByStatus)
{
    const struct
    {
        const char *status;
        const char *answer;
        // Null for a successful call, where the ClearText attribute must be missing altogether and
        // not just empty.
        const char *text;
    } cases[] = {
        {"000", "OK", nullptr},
        {"005", "BY", "Unsuccessfull Wakeup Call : Line busy"},
        {"130", "UR", "Unsuccessfull Wakeup Call : Telephone problem"},
        {"011", "UR", "Unsuccessfull Wakeup Call : Telephone problem"},
        {"12 ", "NR", "Unsuccessfull Wakeup Call : No reply"},
        {"AB ", "UR", "Unsuccessfull Wakeup Call : Received invalid status"},
    };
    for (const auto &c : cases) {
        QString expected = QStringLiteral(R"(<WakeupResult RoomNum="101" Date="260106" Time="063000" AnswerStat=")")
                           + c.answer + u'"';
        if (c.text)
            expected += QStringLiteral(" ClearText=\"") + c.text + u'"';
        expected += QStringLiteral("/>");
        // The records share the number 0000 and still give a result each, so the number alone does
        // not make a wake-up record a repeat.
        EXPECT_EQ(received(QStringLiteral("1700001000101  2601060630") + c.status), QStringList({ActionText(expected)}))
            << c.status;
    }
    // Action character 7 is unknown: no action and a monitor line, but the record is acknowledged
    // all the same.
    EXPECT_TRUE(received(QStringLiteral("1700007000101  2601060630")).isEmpty());
    EXPECT_TRUE(
        switchSink.hasMon(MonRecSendRepeat, QStringLiteral("Received wakeup record with invalid action character")));
    EXPECT_EQ(switchSink.sent.size(), 1);
}

TEST_F(SopTest, RepeatedRecordsAreAcknowledgedButTakenOnce)
{
    EXPECT_EQ(received(Charge22Sop("X")).size(), 1);
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "0"}));
    // The identical charge record must not post the call twice. It is acknowledged nevertheless,
    // and with the next digit: the digit alternates with each acknowledgement sent, not with each
    // record taken.
    EXPECT_TRUE(received(Charge22Sop("X")).isEmpty());
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "1"}));
    // Room status is taken every time.
    EXPECT_EQ(received(QStringLiteral("110001   101 4")).size(), 1);
    EXPECT_EQ(received(QStringLiteral("110001   101 4")).size(), 1);
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "1"}));
    // The switch restarts its numbering: the digit starts at 0 again.
    received(QStringLiteral("99"));
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "0"}));
    // No command was sent in this test, so the counter would still be at 9999; the 0 comes from
    // the 99 of the switch.
    EXPECT_EQ(sop().seqNum(), 0);
}

TEST_F(SopTest, UnexpectedRecordsAndAcknowledgements)
{
    // While an acknowledgement is expected, an unknown record is warned
    // about and acknowledged.
    received(QStringLiteral("XY"));
    EXPECT_TRUE(switchSink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record")));
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "0"}));
    // The first ACK ends the synchronisation; later ones are only shown.
    received(Ack);
    // A new driver starts with its synchronisation pending, which is why an ACK without any
    // command before it is accepted here.
    EXPECT_FALSE(sop().syncPending());
    received(Ack);
    EXPECT_TRUE(switchSink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: received unexpected ACK/NAK")));
    EXPECT_TRUE(switchSink.sent.isEmpty());
    received(QStringLiteral("XY"));
    // The digit follows the 0 sent for the first unknown record. The two ACKs received in between
    // did not change it.
    EXPECT_EQ(switchSink.sent, QStringList({Ack + "1"}));
}

// The EAI duration field has ten digits; seconds that no 32-bit number holds
// once rounded end the record with an overflow, which the frame reports, and
// the record is neither taken nor acknowledged.
TEST_F(SopTest, ADurationBeyondThirtyTwoBitsIsAnOverflow)
{
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("FktLogo"), false, QStringLiteral("EAI"));
    const QString path = QStringLiteral("./QOR5/QOR1/PARSE/EAI");
    // After the change to EAI the options are looked up with that prefix, so they are copied over
    // from the SOP section before Init.
    for (const char *key : {"_ChargeRecordFormat", "_PostRoutePosition", "_UseRecord31ForRoomStatus", "_MinibarMode",
                            "_UsePLIField", "_CommandTimeout"})
        WriteConf(path, QStringLiteral("EAI") + key, false, ReadConf(typePath(), QStringLiteral("SOP") + key));
    ASSERT_TRUE(driver->Init(col));
    const struct
    {
        const char *duration;
        // 2147483647 is the largest signed 32-bit value; one second more must already fail.
        bool fits;
    } cases[] = {{"2147483647", true}, {"2147483648", false}, {"9999999999", false}};
    qint32 sequence = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration);
        QString record(140, u' ');
        // A sequence number of its own each, so that none is taken as a repeat.
        record.replace(0, 32,
                       QStringLiteral("21%1   101").arg(++sequence, 4, 10, QLatin1Char('0'))
                           + QStringLiteral("0049301234").leftJustified(20));
        record.replace(32, 11, QStringLiteral("00000001250"));
        record.replace(81, 10, QStringLiteral("2512311405"));
        // The test values have ten digits and fill the field exactly, leaving no room for a
        // fraction.
        record.replace(91, 10, QString::fromLatin1(c.duration).leftJustified(10));
        record.replace(101, 10, QStringLiteral("0000000042"));
        const QStringList actions = received(record);
        if (c.fits) {
            ASSERT_EQ(actions.size(), 1);
            EXPECT_TRUE(switchSink.errors.empty());
            EXPECT_EQ(switchSink.sent.size(), 1) << "acknowledged";
        } else {
            EXPECT_TRUE(actions.isEmpty());
            // received() clears the sink first, so the single error belongs to this record and not
            // to an earlier one.
            ASSERT_EQ(switchSink.errors.size(), 1u);
            EXPECT_EQ(switchSink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(switchSink.sent.isEmpty()) << "not acknowledged";
        }
    }
}

TEST_F(SopTest, BadInputIsReportedAsAnError)
{
    qint32 result = 0;
    // The root name is readable, so the schema reference is inserted, but the tag stays unclosed
    // and the parser refuses the document.
    commands(QStringLiteral("<GuestIn"), &result);
    ASSERT_EQ(switchSink.errors.size(), 1u);
    EXPECT_TRUE(switchSink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:")));
    // A refused document shows in bit 64 of the result word in addition to the error event; other
    // bits are left open.
    EXPECT_EQ(result & 64, 64);
    // A time-out that is not a number must make Init return false and report one error.
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("soon"));
    switchSink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(switchSink.errors.size(), 1u);
    EXPECT_EQ(switchSink.errors[0].msgBox, 50);
}

// The retry period is the time-out in milliseconds in 16 bits: 32 s is the
// longest, 33 s would overflow it and fails the Init.
TEST_F(SopTest, ACommandTimeoutWhoseMillisecondsLeaveSixteenBitsFailsTheInit)
{
    // 32 s are 32000 ms, within the 16-bit limit of 32767. The sign does not matter, so -32 passes
    // too.
    for (const char *fits : {"32", "-32"}) {
        setOption(QStringLiteral("_CommandTimeout"), QLatin1String(fits));
        switchSink.clear();
        EXPECT_TRUE(driver->Init(col)) << fits;
    }
    // 33 s are 33000 ms and exceed the limit. 2147484 s would even leave 32 bits once multiplied
    // by 1000, and 32768 does not fit 16 bits as plain seconds; the result must be the same
    // overflow error.
    for (const char *beyond : {"33", "-33", "2147484", "32768"}) {
        setOption(QStringLiteral("_CommandTimeout"), QLatin1String(beyond));
        switchSink.clear();
        EXPECT_FALSE(driver->Init(col)) << beyond;
        ASSERT_EQ(switchSink.errors.size(), 1u) << beyond;
        EXPECT_EQ(switchSink.errors[0].number, qint32(System_Overflow)) << beyond;
    }
}

} // namespace
