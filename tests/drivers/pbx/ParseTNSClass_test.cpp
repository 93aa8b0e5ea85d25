// The TNS driver on the rig: actions to its 132-character records, the
// start record repeated until the switch takes it, and switch records to
// actions.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"
#include "core/QorErrorModule.h"

#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record of 132 characters with the fields at their positions (from 1).
QString Rec(std::initializer_list<std::pair<int, const char *>> fields)
{
    // Blanks stand in each position that no field names, so comparing a whole record also proves
    // that the driver wrote nothing outside the named fields.
    QString record(132, u' ');
    for (const auto &[position, text] : fields) {
        const QString value = QString::fromUtf8(text);
        // The value overwrites as many characters as it has, which keeps the length at 132 while
        // it ends inside the record: {62, "0001"} takes indexes 61 to 64. Text reaching past the
        // end would make the record longer.
        record.replace(position - 1, value.size(), value);
    }
    return record;
}

// Puts the schema reference behind the element name, which ends at the first blank. In a GuestOut
// action that blank is at index 9, the name is the 8 characters from index 1 and the reference
// becomes x-schema:GuestOutSchema_O. The action therefore needs a blank after its name; LinkStart
// and LinkEnd have none here and are sent without this helper.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// Reports the first sends as not taken, then takes them.
class RefusingSink : public DriverSink
{
public:
    // The base class runs first, so a refused record is still listed in sent and can be counted;
    // the refusal shows up in the result alone.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        DriverSink::OnSend(psBuffer, piResult, mon);
        if (refusals > 0) {
            --refusals;
            // Or-ing the bit in keeps whatever the base class has already put into the result.
            piResult |= 4;
        }
    }
    // Refusals still to come: each refused record takes one off, and at 0 records are taken.
    int refusals = 0;
};

class TnsTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TNS"), RegisterPbxDrivers); }
};

struct SendCase
{
    const char *action;
    // Expected records in sending order; an empty list means that the action must send nothing.
    QStringList records;
};

// The table fixes how values are fitted to their fields. The room takes five digits, filled with
// zeros or cut from the left: 7 gives 00007 and 1234567 gives 34567. The formatted name wins over
// GuestName and is cut to 20 characters. A wake-up of 260106 and 0630 becomes 20260106063000. One
// RoomEquipment can give up to three records, in the order class of service, lamp, do-not-disturb.
TEST_F(TnsTest, ActionsBecomeRecords)
{
    // The clock of the rig: 2026-01-05 12:00:00.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="123" GuestName="Alpha" GuestLanguage="DE"/>)",
         {Rec({{1, "ACOM01TNBUM"}, {17, "00123D1Alpha"}, {62, "0001"}})}},
        {R"(<GuestIn RoomNum="1234567" GuestFormattedname="Abcdefghijklmnopqrstuvwxyz123456789" GuestName="x"/>)",
         {Rec({{1, "ACOM01TNBUM"}, {17, "34567E1Abcdefghijklmnopqrst"}, {62, "0001"}})}},
        {R"(<GuestdataChange RoomNum="7" GuestName="Alpha"/>)",
         {Rec({{1, "ACOM01TNBUM"}, {17, "00007E1Alpha"}, {62, "0001"}})}},
        {R"(<GuestdataChange RoomNum="7" GuestName="Alpha" ClassofService="*0"/>)",
         {Rec({{1, "ACOM01TNBUM"}, {17, "00007E1Alpha"}, {62, "0002"}})}},
        {R"(<GuestOut RoomNum="101"/>)", {Rec({{1, "ACOM01TNBUM"}, {17, "0010111VACANT"}, {62, "0002"}})}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="1"/>)",
         {Rec({{1, "ACOM01TNBUM"}, {17, "00101"}, {62, "0002"}}),
          Rec({{1, "ACOM01TNMES"}, {17, "0010120260105120000"}, {62, "0001"}}),
          Rec({{1, "ACOM01TNMES"}, {17, "0010120260105120000"}, {62, "0100"}})}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*2" MessageLightstatus="0" DoNotdisturb="0"/>)",
         {Rec({{1, "ACOM01TNMES"}, {17, "0010120260105120000"}, {62, "0003"}}),
          Rec({{1, "ACOM01TNMES"}, {17, "0010120260105120000"}, {62, "0200"}})}},
        {R"(<WakeupSet RoomNum="101" Date="260106" Time="0630"/>)",
         {Rec({{1, "ACOM01TNWEK"}, {17, "0010120260106063000"}, {60, "0"}, {62, "0001"}})}},
        {R"(<WakeupClear RoomNum="101" Date="260106" Time="0630"/>)",
         {Rec({{1, "ACOM01TNWEK"}, {17, "00101"}, {60, "0"}, {62, "0004"}})}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.action;
        // Checked apart from the records because a Send that fails also returns an empty list,
        // which would pass for the cases that expect no record.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// A flag is read as a number and that number is compared as it stands: a
// class of service of 0 bars, any other number (0.5, 1e10) does not; the
// lamp and do-not-disturb are on only for the number 1.
TEST_F(TnsTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    // The record for a class of service alone: 0002 when barred, 0001 when not, with the name
    // field left blank.
    const auto bum = [](bool barred) {
        return Rec({{1, "ACOM01TNBUM"}, {17, "00101"}, {62, barred ? "0002" : "0001"}});
    };
    // Lamp and do-not-disturb share this record type and differ in the code at position 62; the
    // date and time are those of the rig's clock.
    const auto mes = [](const char *code) {
        return Rec({{1, "ACOM01TNMES"}, {17, "0010120260105120000"}, {62, code}});
    };
    // The same two codes as in bum, but carried by the name record of a GuestdataChange, so both
    // ways to the class of service are held to one rule.
    const auto guest = [](bool barred) {
        return Rec({{1, "ACOM01TNBUM"}, {17, "00007E1Alpha"}, {62, barred ? "0002" : "0001"}});
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // The object needs a name: it then lives to the end of this pass and covers all four sends
        // below, while an unnamed one would be gone at the semicolon.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        const QString value = QString::fromLatin1(f.text);
        // Emptied for each text, so that the check at the end of the pass speaks for this text's
        // sends.
        sink.errors.clear();
        // The byte array behind constData() is a temporary that lives to the end of the full
        // expression, long enough for WithSchemaRef to copy the text into its own string.
        EXPECT_EQ(send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)")
                                         .arg(value)
                                         .toUtf8()
                                         .constData())),
                  QStringList({bum(f.number == 0)}));
        // A number other than 1 still sends a record, with the off code: 0.5 is neither rounded up
        // to on nor left out, it gives 0003.
        EXPECT_EQ(send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)")
                                         .arg(value)
                                         .toUtf8()
                                         .constData())),
                  QStringList({mes(f.number == 1 ? "0001" : "0003")}));
        // Same rule as for the lamp with its own pair of codes, 0100 for the number 1 and 0200 for
        // other numbers.
        EXPECT_EQ(send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)")
                                         .arg(value)
                                         .toUtf8()
                                         .constData())),
                  QStringList({mes(f.number == 1 ? "0100" : "0200")}));
        EXPECT_EQ(send(WithSchemaRef(QStringLiteral(R"(<GuestdataChange RoomNum="7" GuestName="Alpha" ClassofService="%1"/>)")
                                         .arg(value)
                                         .toUtf8()
                                         .constData())),
                  QStringList({guest(f.number == 0)}));
        EXPECT_TRUE(sink.errors.empty());
    }
    // Text that is no number fails its conversion and ends the Send.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        sink.errors.clear();
        qint32 result = 0;
        EXPECT_TRUE(send(WithSchemaRef(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)")
                                           .arg(QLatin1String(text))
                                           .toUtf8()
                                           .constData()),
                         &result)
                        .isEmpty());
        // Exactly one error: the failed conversion is reported once and nothing after it in the
        // same Send adds another.
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(result, 0) << "a failed Send leaves the result word alone";
    }
}

TEST_F(TnsTest, ARecordNotTakenSuppressesTheRestOfTheRoomEquipment)
{
    // The bits stay set for the whole test, so the very first record is already refused.
    sink.sendResultBits = 4;
    const QStringList sent
        = send(WithSchemaRef(R"(<RoomEquipment RoomNum="101" ClassofService="1" MessageLightstatus="1"/>)"));
    // The refused class of service record is listed because it did go out; the lamp record that
    // would follow it is missing.
    EXPECT_EQ(sent, QStringList({Rec({{1, "ACOM01TNBUM"}, {17, "00101"}, {62, "0001"}})}));
}

TEST_F(TnsTest, AWakeupWithoutTimeIsAnsweredAsRefused)
{
    // No record goes to the switch; the answer travels the other way, as an action back to the
    // sender of the request.
    EXPECT_TRUE(send(WithSchemaRef(R"(<WakeupSet RoomNum="101" Date="260106"/>)")).isEmpty());
    // Stops the test here on a wrong count, since the next check reads the first entry.
    ASSERT_EQ(sink.received.size(), 1);
    // Both sides pass through ActionText, so they are compared in the same form.
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(
                  R"(<WakeupResult RoomNum="101" Date="260106" AnswerStat="UR" ClearText="Invalid date or time"/>)")));
}

TEST_F(TnsTest, OptionsShapeTheRecords)
{
    setOption(QStringLiteral("_MandantenNummer"), QStringLiteral("7"));
    setOption(QStringLiteral("_IntegralKennung"), QStringLiteral("xyz"));
    setOption(QStringLiteral("_WakeSource"), QStringLiteral("1"));
    // Init runs again with the three options in place before the first Send.
    ASSERT_TRUE(driver->Init(col));
    // The options replace parts of the usual head ACOM01TN. The number 7 is filled with a blank to
    // two characters, xyz is cut to xy, and the wake source puts 1 at position 60 where the other
    // cases have 0. A WakeupClear needs neither date nor time.
    EXPECT_EQ(send(WithSchemaRef(R"(<WakeupClear RoomNum="5"/>)")),
              QStringList({Rec({{1, "ACOM7 xyWEK"}, {17, "00005"}, {60, "1"}, {62, "0004"}})}));
}

TEST_F(TnsTest, BadValuesEndTheSendWithAnError)
{
    // The class of service comes first and fails, so the lamp value behind it, valid in itself,
    // must not produce a record either.
    qint32 result = 0;
    EXPECT_TRUE(
        send(WithSchemaRef(R"(<RoomEquipment RoomNum="101" ClassofService="x" MessageLightstatus="1"/>)"), &result)
            .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseTNSClass/Send/"));
    // Reported only: the result word stays as the framing left it.
    EXPECT_EQ(result, 0);
}

TEST_F(TnsTest, TheStartRecordIsRepeatedUntilTheSwitchTakesIt)
{
    RefusingSink refusing;
    refusing.refusals = 2;
    // The driver is handed the address of a local object, which is why the last line of the test
    // points it back to the rig's own sink.
    driver->SetParseEvt(&refusing);
    host.linkState = -3;
    qint32 result = 0;
    driver->Send(QStringLiteral("<LinkStart/>"), result);
    const QString ein = Rec({{1, "ACOM01TNEIN"}, {17, "00000"}, {22, "20260105120000"}, {62, "2"}});
    // Two refusals and one acceptance make three sends of the start record.
    ASSERT_EQ(refusing.sent.size(), 3);
    // Columns 1 to 29 reach as far as the date, and the next check starts at column 62. The time
    // of day in columns 30 to 35 is left out, so these checks do not depend on it.
    EXPECT_EQ(refusing.sent[0].left(29), ein.left(29));
    EXPECT_EQ(refusing.sent[2].mid(61), ein.mid(61));
    EXPECT_TRUE(refusing.received.last().startsWith(QLatin1String("<LinkAlive")));

    // Restarting at the first refusal: no LinkAlive.
    host.reInitOnExpEnq = 2;
    refusing.clear();
    // More refusals than the driver may use up, so a repeated start record would show as a second
    // entry in sent.
    refusing.refusals = 5;
    result = 0;
    driver->Send(QStringLiteral("<LinkStart/>"), result);
    EXPECT_EQ(refusing.sent.size(), 1);
    EXPECT_FALSE(refusing.received.last().startsWith(QLatin1String("<LinkAlive")));

    // Without the link check the first record makes the link alive.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    // The changed setting is followed by a new Init before LinkStart is sent again.
    ASSERT_TRUE(driver->Init(col));
    refusing.clear();
    refusing.refusals = 5;
    result = 0;
    driver->Send(QStringLiteral("<LinkStart/>"), result);
    // The single record is refused, and reInitOnExpEnq is still 2 from the part before, yet
    // LinkAlive follows.
    EXPECT_EQ(refusing.sent.size(), 1);
    EXPECT_TRUE(refusing.received.last().startsWith(QLatin1String("<LinkAlive")));
    driver->SetParseEvt(&sink);
}

TEST_F(TnsTest, LinkEndSendsTheEndRecord)
{
    // The link state decides whether LinkEnd is also answered: with -5 the record goes out and a
    // LinkEnd comes back, with 0 further down the record goes out alone.
    host.linkState = -5;
    const QStringList sent = send(QStringLiteral("<LinkEnd/>"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Rec({{1, "ACOM01TNAUS"}, {17, "0000020260105120000"}, {62, "2"}}));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkEnd")));
    host.linkState = 0;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")).size(), 1);
    EXPECT_TRUE(sink.received.isEmpty());
}

struct ReceiveCase
{
    QString record;
    // Expected actions in order; an empty list means that the record is dropped.
    std::vector<const char *> actions;
};

// Worked values from the table: in 00120075 the first four digits are 12 pulses and the last four
// 75 seconds, giving a Duration of 000115; a call without seconds is posted as 000001. In 0003  12
// the count 3 comes before article 12. For wake-ups, 1 sets, 4 clears, and 10, 20 and 30 give OK,
// NR and UR, while 00 and 12 give no action.
TEST_F(TnsTest, SwitchRecordsBecomeActions)
{
    const std::vector<ReceiveCase> cases = {
        {Rec({{1, "ACOM01tnRST"}, {17, "0110120251231235959"}, {62, "0001"}}),
         {R"(<RoomEquipment RoomNum="1101" RoomStatus="1"/>)"}},
        {Rec({{1, "ACOM01tnGDV"}, {17, "0010120251231235959"}, {36, "0049301234"}, {62, "00120075"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="251231" Time="235959" Duration="000115" DialedDigits="0049301234" MeterPulse="12"/>)"}},
        {Rec({{1, "ACOM01tnGDV"}, {17, "0010120251231235959"}, {62, "0000"}}),
         {R"(<PostSimple RoomNum="101" PostType="T" Date="251231" Time="235959" Duration="000001" MeterPulse="0"/>)"}},
        {Rec({{1, "ACOM01tnMIN"}, {17, "0010120251231235959"}, {62, "0003  12"}}),
         {R"(<PostSimple RoomNum="101" PostType="M" Date="251231" Time="235959" MinibarArticle="12" MinibarArtNum="3"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "1"}, {64, " 1"}}),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "1"}, {64, " 4"}}),
         {R"(<WakeupClear RoomNum="101"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {64, "20"}}),
         {R"(<WakeupResult RoomNum="101" Date="260106" Time="063000" AnswerStat="NR"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "1"}, {64, "10"}}),
         {R"(<WakeupResult RoomNum="101" Date="260106" Time="063000" AnswerStat="OK"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "1"}, {64, "30"}}),
         {R"(<WakeupResult RoomNum="101" Date="260106" Time="063000" AnswerStat="UR"/>)"}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "0"}, {64, "00"}}), {}},
        {Rec({{1, "ACOM01tnWEK"}, {17, "0010120260106063000"}, {60, "1"}, {64, "12"}}), {}},
        {Rec({{1, "ACOM01tnXYZ"}}), {}},
        {QString(), {}},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        // Records of an unknown type and an empty record must be passed over silently, not
        // reported as errors.
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
}

TEST_F(TnsTest, TheWakeupDateMayBeCalculated)
{
    setOption(QStringLiteral("_CalculateWakeDate"), QStringLiteral("Y"));
    ASSERT_TRUE(driver->Init(col));
    // The hour matters here: it lies between the two wake-up times tested below.
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(22, 0, 0)));
    // The date in the record, 2025-01-01, is not used. At 22:00 the time 06:00 has already passed
    // today, so the wake-up falls on the next day, 260106.
    EXPECT_EQ(receive(Rec({{1, "ACOM01tnWEK"}, {17, "0010120250101060000"}, {60, "1"}, {64, " 1"}})),
              ActionTexts({R"(<WakeupSet RoomNum="101" Date="260106" Time="060000"/>)"}));
    // 23:00 is still ahead at 22:00, so the wake-up stays on the current day, 260105.
    EXPECT_EQ(receive(Rec({{1, "ACOM01tnWEK"}, {17, "0010120250101230000"}, {60, "1"}, {64, " 1"}})),
              ActionTexts({R"(<WakeupSet RoomNum="101" Date="260105" Time="230000"/>)"}));
}

} // namespace
