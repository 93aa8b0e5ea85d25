// The M18 driver on the rig: actions to its command records, the "$0"
// records of the switch (calls, room status, amounts, minibar) to actions,
// and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseM18Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A "$0" record of 80 characters: the fields at their positions (from 1),
// blanks elsewhere; room 0101 on 5 January 2026 at 16:15.
QString Record(std::initializer_list<std::pair<int, const char *>> fields, int length = 80)
{
    // The record starts as blanks of the wanted length, so a field that a case leaves out reads as
    // empty and not as missing.
    QString record(length, u' ');
    // Positions count from 1 and QString from 0, hence at - 1. As many characters are overwritten
    // as the text holds, so the fields behind it keep their places.
    const auto put = [&record](int at, const QString &text) { record.replace(at - 1, text.size(), text); };
    put(1, QStringLiteral("$0"));
    put(14, QStringLiteral("0001"));
    // The room stands here with four digits, while the expected actions carry it without its
    // leading zero, as 101.
    put(19, QStringLiteral("0101"));
    put(24, QStringLiteral("26.01.05"));
    put(33, QStringLiteral("16:15"));
    // The caller's fields are written last and replace the defaults: {14, "9999"} overwrites the
    // "0001" put there above.
    for (const auto &[at, text] : fields)
        put(at, QString::fromLatin1(text));
    // A text that runs over the end makes the string longer, so the record is cut back to the
    // length the case asked for; the cases of 49 and 50 characters depend on that length.
    return record.left(length);
}

class M18DriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("M18"), RegisterPbxDrivers); }
    // Wraps the bare action as an outgoing one before it is sent and returns the records that
    // reached the sink. The result word is optional; only tests that look at it pass a pointer.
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

TEST_F(M18DriverTest, ActionsBecomeCommandRecords)
{
    // The room fills exactly four characters: "101" gets a blank behind it and "12345" is cut to
    // "1234". A class of service 0 writes the same record as a check-in and 2 the same as a
    // check-out, while a value marked with "*" writes nothing. A wakeup time is brought to four
    // digits from the left: "071500" loses its seconds and "7" is filled up with zeros to "7000".
    // The check-out of a sharer (flag "Y") sends nothing.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="101"/>)", {"I101 "}},
        {R"(<GuestIn RoomNum="12345"/>)", {"I1234"}},
        {R"(<GuestOut RoomNum="101"/>)", {"O101 "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"O101 "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {"I101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", {"O101 "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="1"/>)",
         {"I101 ", "M101 ", "N101 S"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0" DoNotdisturb="0"/>)", {"Y101 ", "N101 R"}},
        {R"(<WakeupSet RoomNum="101" Time="0715"/>)", {"W101 0715"}},
        {R"(<WakeupSet RoomNum="101" Time="071500"/>)", {"W101 0715"}},
        {R"(<WakeupSet RoomNum="101" Time="7"/>)", {"W101 7000"}},
        {R"(<WakeupSet RoomNum="101" Time=""/>)", {}},
        {R"(<WakeupClear RoomNum="101" Time="0715"/>)", {"L101 "}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    // An empty list is a real expectation here: the action must pass without a record and also
    // without an error.
    for (const SendCase &c : cases) {
        EXPECT_EQ(records(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // A WakeupSet that has no Time at all must leave a line in the monitor, so that the operator
    // can see why nothing was sent.
    records(R"(<WakeupSet RoomNum="101"/>)");
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent.")));
}

TEST_F(M18DriverTest, DoNotDisturbStaysBackOnceAnEarlierRecordFailed)
{
    // The sink now reports a failure for what it is given. The lamp record still follows the
    // failed "I101 ", but "N101 S", which the same action writes in the table above, must not
    // appear.
    sink.sendResultBits = 8;
    EXPECT_EQ(records(R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="1"/>)"),
              QStringList({"I101 ", "M101 "}));
}

TEST_F(M18DriverTest, AValueThatIsNoNumberFailsTheSend)
{
    // Starts at 0 and must still be 0 afterwards, so the failure is seen only through the reported
    // error.
    qint32 word = 0;
    EXPECT_TRUE(records(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)", &word).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseM18Class/Send/")));
    EXPECT_EQ(word, 0) << "a failed Send leaves the result word alone";
}

struct ReceiveCase
{
    QString record;
    std::vector<const char *> actions;
};

// The flags are converted to whole numbers, halves to the even one, before
// they are compared: 0.5 is 0 and bars, 0.6 is 1 and lights the lamp, 1.5 is
// 2 and does not; one beyond 32 bits is the overflow error of the Send.
TEST_F(M18DriverTest, FlagsAreConvertedToWholeNumbersBeforeTheyAreCompared)
{
    // Each case sets one flag, so at most one record can come out and its letter shows which
    // branch the rounded number took. The last two DoNotdisturb cases mark the edge: 2147483647.4
    // rounds down to the largest 32-bit number, which is not 1 and gives "R", while 2147483647.5
    // rounds to 2147483648 and no longer fits.
    const struct
    {
        const char *attributes;
        const char *decimalSeparator;
        const char *record; // nullptr: the overflow error
    } cases[] = {
        {R"(ClassofService="0.5")", ".", "I101 "},      {R"(ClassofService="0.6")", ".", "O101 "},
        {R"(ClassofService="-0.5")", ".", "I101 "},     {R"(MessageLightstatus="0.6")", ".", "M101 "},
        {R"(MessageLightstatus="1.5")", ".", "Y101 "},  {R"(MessageLightstatus="1,4")", ",", "M101 "},
        {R"(DoNotdisturb="1.0")", ".", "N101 S"},       {R"(DoNotdisturb="2147483647.4")", ".", "N101 R"},
        {R"(ClassofService="1e10")", ".", nullptr},     {R"(DoNotdisturb="2147483647.5")", ".", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        // Has to be in place before the send, because the text is read with it: "1,4" is 1.4, and
        // so 1, only under the comma.
        const DecimalSeparatorScope separator(c.decimalSeparator);
        qint32 result = 0;
        const QStringList sent
            = records(QStringLiteral(R"(<RoomEquipment RoomNum="101" %1/>)").arg(QLatin1String(c.attributes)).toUtf8().constData(),
                      &result);
        // A case without a record expects the opposite on both sides: nothing sent and exactly one
        // error, with the number of the overflow.
        if (c.record) {
            EXPECT_EQ(sent, QStringList({QLatin1String(c.record)}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
    }
}

TEST_F(M18DriverTest, RecordsOfTheSwitchBecomeActions)
{
    // The character at 49 decides what a record with "9999" at 14 means: 0 is a room status, 1 an
    // amount, 9 minibar articles, and 5 gives no action. "1000012.50" loses its leading 1 and its
    // point and becomes 1250. Behind the 9 come groups of five characters: count, "*", two-digit
    // article, end sign. "2*01#" posts article 1 with count 2, "3*12#" article 12 with count 3,
    // and "1*05*" article 5 with -1, as a closing "*" makes the count negative.
    const std::vector<ReceiveCase> cases = {
        {Record({{39, "000000012"}, {49, "0049301234"}, {70, "01:02:03"}}),
         {R"(<PostSimple PostType="T" RoomNum="101" Date="260105" Time="161500" MeterPulse="12" DialedDigits="0049301234" Duration="010203"/>)"}},
        // Pulses "1.00" give 1; zeros give 0; blanks give none.
        {Record({{39, "     1.00"}, {49, "123"}, {70, "00:00:09"}}),
         {R"(<PostSimple PostType="T" RoomNum="101" Date="260105" Time="161500" MeterPulse="1" DialedDigits="123" Duration="000009"/>)"}},
        {Record({{39, "000000000"}, {70, "00:00:09"}}),
         {R"(<PostSimple PostType="T" RoomNum="101" Date="260105" Time="161500" MeterPulse="0" Duration="000009"/>)"}},
        {Record({{70, "00:00:09"}}),
         {R"(<PostSimple PostType="T" RoomNum="101" Date="260105" Time="161500" Duration="000009"/>)"}},
        // Room status: the room at 51-54 wins over 19-22; a blank at 51 does not.
        {Record({{14, "9999"}, {49, "03 202"}}), {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        {Record({{14, "9999"}, {49, "030202"}}), {R"(<RoomEquipment RoomNum="202" RoomStatus="3"/>)"}},
        {Record({{14, "9999"}, {49, "1000012.50"}}),
         {R"(<PostSimple PostType="C" RoomNum="101" Date="260105" Time="161500" TotalAmount="1250"/>)"}},
        {Record({{14, "9999"}, {49, "92*01#3*12#1*05*"}}),
         {R"(<PostSimple PostType="M" RoomNum="101" Date="260105" Time="161500" MinibarArticle="1" MinibarArtNum="2"/>)",
          R"(<PostSimple PostType="M" RoomNum="101" Date="260105" Time="161500" MinibarArticle="12" MinibarArtNum="3"/>)",
          R"(<PostSimple PostType="M" RoomNum="101" Date="260105" Time="161500" MinibarArticle="5" MinibarArtNum="-1"/>)"}},
        // A group ending in neither "#" nor "*" ends the record; so does one
        // that is no article group.
        {Record({{14, "9999"}, {49, "92*01#3*12x1*05#"}}),
         {R"(<PostSimple PostType="M" RoomNum="101" Date="260105" Time="161500" MinibarArticle="1" MinibarArtNum="2"/>)"}},
        {Record({{14, "9999"}, {49, "92*01#"}}),
         {R"(<PostSimple PostType="M" RoomNum="101" Date="260105" Time="161500" MinibarArticle="1" MinibarArtNum="2"/>)"}},
        {Record({{14, "9999"}, {49, "5"}}), {}},
        // Shorter than 50 characters, or without the mark: dropped.
        {Record({{70, "00:00:09"}}, 49), {}},
        {QStringLiteral("$1") + Record({}).mid(2), {}},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
    // 50 characters are the shortest length that still gives an action, one more than the dropped
    // record of 49. The duration at 70 then lies beyond the end of the record.
    EXPECT_EQ(receive(Record({}, 50)).size(), 1);
}

TEST_F(M18DriverTest, LinkStartEndsInLinkAliveAtOnce)
{
    // The driver has to be in the state of a requested link start before the action arrives.
    host.linkState = LinkStartReq;
    records("<LinkStart/>");
    ASSERT_GE(sink.received.size(), 2);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkDescription")));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    // The description comes first, nine actions follow it and the alive report closes the list.
    // Nothing goes to the switch, so the link is alive without waiting for an answer.
    EXPECT_EQ(sink.received.size(), 1 + 9 + 1);
    EXPECT_TRUE(sink.sent.isEmpty());
}

} // namespace
