// The DAS driver on the rig: check-in, check-out and class of service to the
// switch's "13" and "16" records, call and room-status records to actions by
// their identifiers, and the kept action of a failed send.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs the DAS driver through the test rig in both directions: actions go in as XML through send
// and come out as fixed-layout records, and records go in through receive and come out as actions.
// Out gives an action its schema reference, while Charge and Status build the switch's records on
// top of Place. The fixture starts the driver for a test, and reinit runs its Init again after
// changing options. In the last test a send has to fail before the link start that repeats it.
QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    // The first blank ends the root name, so the element needs an attribute. For GuestIn with a
    // room it stands at index 8, and mid(1, 7) gives the name for x-schema:GuestInSchema_O.
    const qsizetype end = text.indexOf(u' ');
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(text.mid(1, end - 1)));
}

// A record of the length with the texts at their positions (from 1).
QString Place(int length, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString t = QString::fromUtf8(text);
        // Overwrites in place, so the length stays as long as the text ends within the record; a
        // text running past the end would make it longer.
        record.replace(position - 1, t.size(), t);
    }
    return record;
}

QString Charge(const char *id)
{
    // The date is day first, 040126 for 4 January 2026, and comes back as 260104. The F before
    // room 101 and the F's after the dialled number are fill that the expected action no longer
    // holds.
    return Place(57, {{1, "F"}, {2, id}, {6, "F101"}, {10, "040126"}, {16, "2359"}, {20, "3"}, {22, "000136"},
                      {28, "000012"}, {34, "0049301234FFFFFFFFFFFFFF"}});
}

QString Status(const char *id, int at, const char *status)
{
    // Leaves six places from the status on, enough for 000104: status 00, article 01, count 04.
    // With the status at 52 the record is 57 long, the same as a charge, so the length does not
    // tell the two apart.
    return Place(at + 5, {{2, id}, {6, "F207"}, {10, "040126"}, {16, "0815"}, {at, status}});
}

class DasDriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("DAS"), RegisterPbxDrivers); }
    void reinit(const char *extended, const char *format)
    {
        // Options first, then Init, then the emptied sink, so that nothing Init reported counts
        // for the record under test. A failed ASSERT leaves reinit only, not the test that called
        // it.
        setOption(QStringLiteral("_UseExtendedRecordsIDs"), QString::fromLatin1(extended));
        setOption(QStringLiteral("_RoomStatusRecordFormat"), QString::fromLatin1(format));
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
};

TEST_F(DasDriverTest, ActionsBecomeTheThirteenAndSixteenRecords)
{
    // A room takes four places, filled with F on the left and cut to its last digits: 101 and
    // 00101 give F101, 12345 gives 2345. The record names it twice with eight F's between. A
    // shared guest's check-out and a class starting with an asterisk send nothing.
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {R"(<GuestIn RoomNum="101"/>)", {QStringLiteral("13F101FFFFFFFFF101")}},
        {R"(<GuestIn RoomNum="00101"/>)", {QStringLiteral("13F101FFFFFFFFF101")}},
        {R"(<GuestIn RoomNum="12345"/>)", {QStringLiteral("132345FFFFFFFF2345")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101"/>)", {QStringLiteral("16F101FFFFFFFFF101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="1"/>)", {QStringLiteral("13F101FFFFFFFFF101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService=" 2 "/>)", {QStringLiteral("13F101FFFFFFFFF101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {QStringLiteral("16F101FFFFFFFFF101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &[action, records] : cases) {
        EXPECT_EQ(send(Out(action)), records) << action;
        EXPECT_TRUE(sink.errors.empty()) << action;
    }
    qint32 result = 0;
    EXPECT_TRUE(send(Out(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);
}

// The class of service bars the extension only when it is the number 0: a
// fraction or a number beyond 32 bits releases it.
TEST_F(DasDriverTest, ClassOfServiceIsComparedAsTheNumberItHolds)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text).toUtf8().constData())),
                  QStringList({f.number == 0 ? "16F101FFFFFFFFF101" : "13F101FFFFFFFFF101"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(
            send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text).toUtf8().constData()),
                 &result)
                .isEmpty());
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("ClassofService")));
        EXPECT_NE(result & 0x40, 0);
        sink.clear();
    }
}

TEST_F(DasDriverTest, RecordsCountByTheirIdentifiers)
{
    struct Case
    {
        const char *extended;
        const char *format;
        QString record;
        std::vector<const char *> actions;
    };
    const char *posting
        = R"(<PostSimple RoomNum="101" Date="260104" Time="235900" PostCalltype="3" Duration="000136" MeterPulse="12" DialedDigits="0049301234" PostType="T"/>)";
    // The same identifier can count or not depending on the option: 81 posts a charge with Y and
    // nothing with N. The format option moves the status, to 52 for 0 and 60 for 1. Status 07 and
    // a blank status give no action, and 00 turns the record into a minibar posting.
    const std::vector<Case> cases = {
        {"N", "0", Charge("80"), {posting}},
        {"N", "0", Charge("81"), {}},
        {"Y", "0", Charge("81"), {posting}},
        {"Y", "0", Charge("17"), {posting}},
        {"Y", "0", Charge("57"), {posting}},
        {"Y", "0", Charge("C0"), {posting}},
        {"Y", "0", Charge("9F"), {posting}},
        {"Y", "0", Status("20", 52, "03"), {R"(<RoomEquipment RoomNum="207" RoomStatus="3"/>)"}},
        {"N", "0", Status("21", 52, "03"), {}},
        {"Y", "0", Status("7F", 52, "03"), {R"(<RoomEquipment RoomNum="207" RoomStatus="3"/>)"}},
        {"Y", "0", Status("20", 52, "07"), {}},
        {"Y", "0", Status("20", 52, "  "), {}},
        {"Y", "1", Status("20", 60, "06"), {R"(<RoomEquipment RoomNum="207" RoomStatus="6"/>)"}},
        {"Y", "0", Status("20", 52, "000104"),
         {R"(<PostSimple PostType="M" RoomNum="207" Date="260104" Time="081500" MinibarArticle="1" MinibarArtNum="4"/>)"}},
        {"Y", "1", Status("20", 60, "001203"),
         {R"(<PostSimple PostType="M" RoomNum="207" Date="260104" Time="081500" MinibarArticle="12" MinibarArtNum="3"/>)"}},
        {"Y", "0", Status("20", 52, "00FF04"), {}},
        {"Y", "0", Charge("40"), {}},
    };
    for (const Case &c : cases) {
        reinit(c.extended, c.format);
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // Takes the bad minibar record once more, now for its monitor line: the article FF is no
    // number, so no posting comes, yet the loop has shown the error list to stay empty.
    reinit("Y", "0");
    receive(Status("20", 52, "00FF04"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Invalid minibar article or count")));
    EXPECT_TRUE(receive(QStringLiteral("FXY")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Warning: received invalid record id")));
}

TEST_F(DasDriverTest, AFailedCheckInIsKeptAndSentAfterTheNextLinkStart)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // A second failed action while one is kept is not kept.
    send(Out(R"(<GuestIn RoomNum="102"/>)"));
    sink.sendResultBits = 0;
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    // Room 101 alone comes back, so the action for 102 neither replaced the kept one nor joined
    // it.
    EXPECT_EQ(sent, QStringList{QStringLiteral("13F101FFFFFFFFF101")});
    ASSERT_EQ(sink.received.size(), 1u + 7u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"1.3\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"DAS\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
