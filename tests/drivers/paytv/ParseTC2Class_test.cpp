// The Telecentre pay-TV driver on the rig: every record towards the system
// by action and protocol version, every record from it, the bill view and
// the remote check-out through the driver's own request queue, the
// department codes paced through the send road, the link start and the
// error paths.
#include "drivers/common/DriverRig.h"
#include "drivers/paytv/ThreeDigitRig.h"

#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/paytv/ThreeDigitDriver.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The fixed middle of a check-in record: the name, today, the departure,
// the four blocks and the group.
QString CheckinMiddle(const QString &name, const QString &departure8, const QString &group = QString())
{
    // Each block is one flag character and 30 blanks, so the four take 4 * 31 = 124 characters.
    // With name 40, two dates of 8 and group 10, the middle is 190 characters long, and the fixed
    // offsets used in the tests below depend on that.
    const QString blocks = QStringLiteral("1") + B(30) + u'0' + B(30) + u'0' + B(30) + u'0' + B(30);
    return Pad(name, 40) + Today8 + departure8 + blocks + Pad(group, 10);
}

// Every test gets a freshly started TC2 driver. The rig's send() feeds a document from the PMS
// side and returns the records for the system; receive() feeds a record and returns the resulting
// actions. Errors and actions in the sink are those of the latest call, whereas host.queued keeps
// growing until a test clears it.
class Tc2Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TC2"), RegisterPayTvDrivers); }
    // The cast is unchecked. It holds only because SetUp starts the type TC2, which must stay
    // registered as a ThreeDigitDriver.
    ThreeDigitDriver &tdigit() { return static_cast<ThreeDigitDriver &>(*driver); }
    // A bill answer with the given items (each "amount|flag").
    static QString Bill(const char *attrs, const QStringList &items)
    {
        // The attributes and items go into the XML unescaped, so test values must not contain
        // quotes, ampersands or angle brackets.
        QString xml = QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" ")
                      + QString::fromUtf8(attrs) + u'>';
        for (const QString &item : items) {
            // An item can carry two more fields, the description and the department code. value()
            // yields an empty string for a field that is left out, so "5.50||Bar|MB" gives an
            // empty display flag rather than a shifted field.
            const QStringList parts = item.split(u'|');
            xml += QStringLiteral("<GuestBillItem ItemAmount=\"%1\" ItemdisplayFlag=\"%2\" ItemDescription=\"%3\" "
                                  "DepartmentCode=\"%4\" Date=\"260104\"/>")
                       .arg(parts.value(0), parts.value(1), parts.value(2), parts.value(3));
        }
        return xml + QStringLiteral("</GuestBillBalance>");
    }
};

struct VersionCase
{
    const char *version;
    // Length of the whole record in characters, checked apart from the text so that a wrong helper
    // width cannot hide on both sides of the comparison.
    int length;
    QString tail; // after the video-right flag
};

TEST_F(Tc2Test, TheCheckInRecordEndsAsTheVersionSays)
{
    // Up to and including the video-right flag the record has 3 + 16 + 190 + 1 = 210 characters,
    // which is all that version 0 sends. Versions 2 and 3 add the share flag and 14 blanks for
    // 225, version 1 the flag and 24 blanks for 235.
    const VersionCase cases[] = {
        {"3", 225, QStringLiteral("1") + B(14)},
        {"2", 225, QStringLiteral("1") + B(14)},
        {"1", 235, QStringLiteral("1") + B(24)},
        {"0", 210, QString()},
    };
    for (const VersionCase &c : cases) {
        setOption(QStringLiteral("_Version"), QLatin1String(c.version));
        // Both names are given to show that the formatted name wins over GuestName. The departure
        // 060405 must come out with its century, as 20060405.
        const QStringList sent = send(OutDoc(
            R"(<GuestIn RoomNum="101" GuestNum="99" GuestFormattedname="A Guest" GuestName="Guest" GuestDeparture="060405"/>)"));
        // The fatal assertion is needed before sent[0]: with an empty list the index access would
        // end the whole test program instead of failing one case.
        ASSERT_EQ(sent.size(), 1) << c.version;
        EXPECT_EQ(sent[0], QStringLiteral("100") + RoomGuest
                               + CheckinMiddle(QStringLiteral("A Guest"), QStringLiteral("20060405")) + u'1' + c.tail)
            << c.version;
        EXPECT_EQ(sent[0].size(), c.length) << c.version;
    }
}

struct GuestCase
{
    const char *xml;
    // The bar is no part of the record; it only separates the name from the fields that lie much
    // further back, so that one comparison covers them all.
    QString nameGroupVideoTail; // name, group, video flag and share flag
};

TEST_F(Tc2Test, NameGroupVideoRightAndShareFlagOfACheckIn)
{
    // Version 3: after the video-right flag the share flag and 14 blanks.
    const GuestCase cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="99" GuestName="Smith" GuestGroupNum="G7" VideoRight="2" GuestShareflag="Y"/>)",
         Pad(QStringLiteral("Smith"), 40) + u'|' + Pad(QStringLiteral("G7"), 10) + QStringLiteral("10")},
        {R"(<GuestIn RoomNum="101" GuestNum="99" VideoRight="*2" GuestShareflag="N"/>)",
         B(40) + u'|' + B(10) + QStringLiteral("11")},
        {R"(<GuestIn RoomNum="101" GuestNum="99" GuestName="Smith" VideoRight="1"/>)",
         Pad(QStringLiteral("Smith"), 40) + u'|' + B(10) + QStringLiteral("01")},
        {R"(<GuestIn RoomNum="101" GuestNum="99" VideoRight="0"/>)", B(40) + u'|' + B(10) + QStringLiteral("01")},
    };
    for (const GuestCase &c : cases) {
        const QStringList sent = send(OutDoc(c.xml));
        ASSERT_EQ(sent.size(), 1) << c.xml;
        const QString &r = sent[0];
        // The offsets follow from the layout: type 3, room 8 and guest 8 put the name at 19, the
        // dates at 59 and 67, the four blocks at 75 to 198, the group at 199, the video flag at
        // 209 and the share flag at 210.
        EXPECT_EQ(r.mid(19, 40) + u'|' + r.mid(199, 10) + r.mid(209, 2), c.nameGroupVideoTail) << c.xml;
        EXPECT_EQ(r.mid(59, 8), Today8) << "a departure without value is today";
        EXPECT_EQ(r.mid(67, 8), Today8);
    }
}

TEST_F(Tc2Test, EquipmentRecordsFollowForTheActiveEntriesInTheVersionsForm)
{
    // The three lists are matched by position. The second entry has status 0 and is left out, so
    // E1 and E3 follow the check-in, and E3 must keep its own number although an entry before it
    // was skipped.
    const QString xml = OutDoc(
        R"(<GuestIn RoomNum="101" GuestNum="99" EquipmentPoolId="1|2|3" EquipmentStatus="1|0|3" EquipmentNumber="E1|E2|E3"/>)");
    QStringList sent = send(xml);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("100")));
    EXPECT_EQ(sent[1], QStringLiteral("103") + RoomGuest + Pad(QStringLiteral("E1"), 10));
    EXPECT_EQ(sent[2], QStringLiteral("103") + RoomGuest + Pad(QStringLiteral("E3"), 10));

    setOption(QStringLiteral("_Version"), QStringLiteral("0"));
    sent = send(xml);
    ASSERT_EQ(sent.size(), 3);
    // Version 0 has no 103 record. It uses type 101 with the number far back: 3 + 16 + 197 blanks
    // + 10 + 8 blanks = 234 characters.
    EXPECT_EQ(sent[1], QStringLiteral("101") + RoomGuest + B(197) + Pad(QStringLiteral("E1"), 10) + B(8));
    EXPECT_EQ(sent[1].size(), 234);

    // A status list shorter than the pool list: the check-in went, then a
    // numbered error, and no equipment record with a guessed status.
    qint32 result = 0;
    sent = send(
        OutDoc(
            R"(<GuestIn RoomNum="101" GuestNum="99" EquipmentPoolId="1|2" EquipmentStatus="1" EquipmentNumber="E1|E2"/>)"),
        &result);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("100")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTC2Class/Send/")));
    // Bit 0x40 in the result tells the caller that the send failed. It is tested with a mask so
    // that other result bits do not matter here.
    EXPECT_EQ(result & 0x40, 0x40);
}

// One document and the exact records it must cause, in order. An empty list means that the
// document is accepted without any record or error.
struct SendCase
{
    const char *xml;
    QStringList records;
};

TEST_F(Tc2Test, EachActionGivesItsRecord)
{
    const QString text14 = QStringLiteral("Call reception");
    const QString longText(700, u'x');
    // The order of the cases matters little, but their pairs do. A filled RoomOldNum makes a room
    // change, type 104, and the equipment list is then not sent; a blank one makes a data change,
    // type 101, in the check-in layout. Message times are filled with zeros on the right, so "9"
    // becomes 90:00, and seconds are cut off, so "093000" becomes 09:30. A message deletion keeps
    // six digits instead, so "0930" becomes 093000.
    const SendCase cases[] = {
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" RoomOldNum="102"/>)",
         {QStringLiteral("104") + RoomGuest + QStringLiteral("102     11")}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" RoomOldNum="102" GuestShareflagOld="Y" GuestShareflag="Y"/>)",
         {QStringLiteral("104") + RoomGuest + QStringLiteral("102     00")}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" RoomOldNum="102" GuestShareflagOld="N" GuestShareflag="N" EquipmentPoolId="1" EquipmentStatus="1" EquipmentNumber="E1"/>)",
         {QStringLiteral("104") + RoomGuest + QStringLiteral("102     11")}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" RoomOldNum=" " GuestName="Smith" GuestDeparture="260110"/>)",
         {QStringLiteral("101") + RoomGuest + CheckinMiddle(QStringLiteral("Smith"), QStringLiteral("20260110")) + u'1'
          + B(15)}},
        {R"(<GuestOut RoomNum="101"/>)", {QStringLiteral("102101     ") + B(8) + u'1'}},
        {R"(<GuestOut RoomNum="101" GuestNum="99" GuestShareflag="Y"/>)", {QStringLiteral("102") + RoomGuest + u'0'}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="99" AnswerStat="OK"/>)",
         {QStringLiteral("401") + RoomGuest + u'0'}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="99" AnswerStat="NG" ClearText="Open bills"/>)",
         {QStringLiteral("999") + RoomGuest + QStringLiteral("102") + Pad(QStringLiteral("Open bills"), 40)}},
        {R"(<GuestMess RoomNum="101" GuestNum="99" MessageId="5" GuestFormattedname="A Guest" MessageText="Call reception" Date="260104" Time="0930"/>)",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("5       20260104") + QStringLiteral("09:30N")
          + Pad(QStringLiteral("A Guest"), 40) + QStringLiteral("014") + text14}},
        {R"(<GuestMess RoomNum="101" GuestNum="99" Time="9"/>)",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("0       ") + Today8 + QStringLiteral("90:00N") + B(40)
          + QStringLiteral("000")}},
        {"<GuestMess RoomNum=\"101\" GuestNum=\"99\" Date=\"260104\" Time=\"093000\" MessageText=\"xxx\"/>",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("0       20260104") + QStringLiteral("09:30N") + B(40)
          + QStringLiteral("003xxx")}},
        {R"(<GuestMessDelete RoomNum="101" GuestNum="99" MessageId="5" Date="260104" Time="0930"/>)",
         {QStringLiteral("203") + RoomGuest + QStringLiteral("5       D20260104093000N")}},
        {R"(<GuestMessDelete RoomNum="101" GuestNum="99"/>)",
         {QStringLiteral("203") + RoomGuest + QStringLiteral("0       D") + Today8 + Now6 + u'N'}},
        {R"(<DataThrough Cryptogram="02001XYZ"/>)", {QStringLiteral("02001XYZ")}},
        {R"(<DataresyncStart Date="260105"/>)", {}},
        {R"(<DataresyncEnd Date="260105"/>)", {}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        // The error text is read only when there is an error, because the message is built from
        // the first element of the list.
        EXPECT_TRUE(sink.errors.empty()) << c.xml << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // A text of 700 characters goes out as its first 600.
    const QStringList sent
        = send(OutDoc(QStringLiteral("<GuestMess RoomNum=\"101\" GuestNum=\"99\" MessageText=\"%1\"/>").arg(longText)));
    ASSERT_EQ(sent.size(), 1);
    // The length field stands at 81: 19 for type, room and guest, then message id 8, date 8, time
    // 5, the mark 1 and the name 40. It has three digits and must state the cut length, 600, not
    // the original 700, or the receiver would wait for text that never comes.
    EXPECT_EQ(sent[0].mid(81, 3), QStringLiteral("600"));
    EXPECT_EQ(sent[0].mid(84), QString(600, u'x'));
}

TEST_F(Tc2Test, TheMessageMarkBelongsToVersionThreeOnly)
{
    // In these versions the record lacks the N after the time, so each later field of a message
    // moves one character to the left. The deletion record simply ends one character earlier.
    for (const char *version : {"0", "1", "2"}) {
        setOption(QStringLiteral("_Version"), QLatin1String(version));
        QStringList sent
            = send(OutDoc(R"(<GuestMess RoomNum="101" GuestNum="99" Date="260104" Time="0930" MessageText="Hi"/>)"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], QStringLiteral("200") + RoomGuest + QStringLiteral("0       20260104")
                               + QStringLiteral("09:30") + B(40) + QStringLiteral("002Hi"))
            << version;
        sent = send(OutDoc(R"(<GuestMessDelete RoomNum="101" GuestNum="99" Date="260104" Time="0930"/>)"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], QStringLiteral("203") + RoomGuest + QStringLiteral("0       D20260104093000")) << version;
    }
}

TEST_F(Tc2Test, AVersionThatIsMissingOrNoNumberFailsTheRecordNotTheLink)
{
    // Text that is no number and an empty value must both be reported rather than read as version
    // 0, which is a valid version with its own record layout.
    for (const char *bad : {"x", ""}) {
        setOption(QStringLiteral("_Version"), QLatin1String(bad));
        qint32 result = 0;
        EXPECT_TRUE(send(OutDoc(R"(<GuestIn RoomNum="101" GuestNum="99"/>)"), &result).isEmpty()) << bad;
        ASSERT_EQ(sink.errors.size(), 1u) << bad;
        EXPECT_EQ(sink.errors[0].number, Parse_Global) << bad;
        // The failure stays with this one document; the check-out that follows is sent with the
        // same bad option still in place.
        EXPECT_EQ(result & 0x40, 0x40);
        // A check-out does not depend on the version.
        EXPECT_EQ(send(OutDoc(R"(<GuestOut RoomNum="101" GuestNum="99"/>)")).size(), 1) << bad;
    }
    // Here the option does not exist at all, unlike the empty value above. A message serves as the
    // probe because its layout depends on the version too.
    DeleteConf(typePath(), QStringLiteral("TC2_Version"));
    EXPECT_TRUE(send(OutDoc(R"(<GuestMess RoomNum="101" GuestNum="99"/>)")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTC2Class/Send/")));
    // Init reads no option: it still succeeds.
    sink.clear();
    // Init is called directly and not through send(), so the sink has to be cleared by hand first.
    EXPECT_TRUE(driver->Init(col));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseTC2Class (V1.7) --> done")));
}

struct ReceiveCase
{
    const char *record;
    // The expected actions as XML text; an empty list means the record is taken silently.
    std::vector<const char *> actions;
};

TEST_F(Tc2Test, RecordsOfTheSystemBecomeActions)
{
    // Fields are cut by position and trimmed. Room "000101  " loses its leading zeros and becomes
    // 101. In a charge, "011002" splits into the number 01, which becomes 1, and the article 1002;
    // the article keeps its zeros, as "0012" in the second charge shows. An eight-digit date loses
    // its century, 20060330 becoming 060330. A 002 with a room number asks for no
    // resynchronisation, in contrast to the bare one.
    const ReceiveCase cases[] = {
        {"002", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}},
        {"002     ", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}},
        {"002101     ", {}},
        {"202101     99      566     20060330111929",
         {R"(<GuestMessDelete Date="060330" GuestNum="99" MessageId="566" RoomNum="101" Time="111929"/>)"}},
        {"510101     015555", {R"(<RoomEquipment RoomNum="101" RoomStatus="01"/>)"}},
        {"510000101  3 ", {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        {"520101     99      011002paytv test               20060330094900",
         {R"(<PostSimple ClearText="paytv test" Date="060330" MinibarArtNum="1" MinibarArticle="1002" PostType="M" RoomNum="101" Time="094900"/>)"}},
        {"520101     99      010012Movie                    20251231235959",
         {R"(<PostSimple ClearText="Movie" Date="251231" MinibarArtNum="1" MinibarArticle="0012" PostType="M" RoomNum="101" Time="235959"/>)"}},
        {"003", {}},
        {"004", {}},
        {"500101", {}},
        {"531101", {}},
        {"801", {}},
        {"999", {}},
        {"777", {}},
        {"", {}},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        // An answer could leave in two ways, directly or through the queue. The direct way is
        // checked per record, the queue once after the loop, since it collects over all cases.
        EXPECT_TRUE(sink.sent.isEmpty()) << c.record;
    }
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(Tc2Test, AnEnquiryIsAnsweredThroughTheSendRoadAndComesBackAsItsRecord)
{
    EXPECT_TRUE(receive(QStringLiteral("005")).isEmpty());
    // The driver does not write the answer while it is handling a received record. It queues it,
    // and nothing reaches the system until the queued document passes through Send, as the last
    // step does.
    ASSERT_EQ(queued(), QStringList{QStringLiteral("003")});
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: 003")));
    // The controller hands the document back to the driver's Send.
    EXPECT_EQ(send(WithoutSchemaRef(host.queued[0].record)), QStringList{QStringLiteral("003")});
}

TEST_F(Tc2Test, AChargeTooShortForItsRoomGetsANumberedErrorAndTheNextRecordStillGoes)
{
    // The record ends after its type, so the posting has no room and cannot be converted. The
    // error must not leave the driver in a state that spoils the next record, which the room
    // status below proves.
    EXPECT_TRUE(receive(QStringLiteral("520")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTC2Class/Received/")));
    EXPECT_EQ(receive(QStringLiteral("510101     01")).size(), 1);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(Tc2Test, ABillViewOfAllFourTypes)
{
    // Character 20 is 9, which asks for all four types. The date behind it, 31 September, does not
    // exist, yet the request is taken, so the driver must not start to depend on that field being
    // valid.
    EXPECT_EQ(receive(QStringLiteral("300101     99      920060931111929")),
              ActionTexts({R"(<GuestBillRequest GuestNum="99" RoomNum="101"/>)"}));
    EXPECT_EQ(tdigit().waitingRequests(), 1);
    // Only the display flag 0 hides an item; an empty flag counts as shown. The hidden 99.00 must
    // be missing from the items and from the total, which leaves 10.00 + 5.50 = 15.50.
    const QStringList sent = send(Bill(
        R"(RoomNum="101" GuestNum="99" BalanceAmount="15.50" AnswerStat="OK")",
        {QStringLiteral("10.00|1|Movie|PTV"), QStringLiteral("5.50||Bar|MB"), QStringLiteral("99.00|0|Hidden|X")}));
    const QString blank30 = B(30);
    // All headers come first, then the items, then all totals. Items belong to type 1 only, so
    // types 2 to 4 get a header and a total of 0.00. The type appears twice in a total record,
    // before the amount and again in the closing five digits.
    const QStringList expected{
        QStringLiteral("301") + RoomGuest + B(8) + u'1' + blank30,
        QStringLiteral("301") + RoomGuest + B(8) + u'2' + blank30,
        QStringLiteral("301") + RoomGuest + B(8) + u'3' + blank30,
        QStringLiteral("301") + RoomGuest + B(8) + u'4' + blank30,
        QStringLiteral("302") + RoomGuest + QStringLiteral("1PTV20260104") + QStringLiteral("       10.00")
            + Pad(QStringLiteral("Movie"), 25),
        QStringLiteral("302") + RoomGuest + QStringLiteral("1MB 20260104") + QStringLiteral("        5.50")
            + Pad(QStringLiteral("Bar"), 25),
        QStringLiteral("303") + RoomGuest + QStringLiteral("1        15.5000001"),
        QStringLiteral("303") + RoomGuest + QStringLiteral("2         0.0000002"),
        QStringLiteral("303") + RoomGuest + QStringLiteral("3         0.0000003"),
        QStringLiteral("303") + RoomGuest + QStringLiteral("4         0.0000004"),
    };
    EXPECT_EQ(sent, expected);
    // The three lengths add up as 19 + 8 + 1 + 30 = 58 for a header, 19 + 12 + 12 + 25 = 68 for an
    // item and 19 + 1 + 13 + 5 = 38 for a total.
    EXPECT_EQ(sent[0].size(), 58);
    EXPECT_EQ(sent[4].size(), 68);
    EXPECT_EQ(sent[6].size(), 38);
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(tdigit().waitingRequests(), 0);
}

struct BillTypeCase
{
    QString request;
    // One letter for each of the types 1 to 4, in that order.
    const char *flags;
};

TEST_F(Tc2Test, TheRequestsCharacterTwentyChoosesTheBillTypes)
{
    // 1 to 4 choose a single type and 9 chooses all. Other digits choose none, but a request that
    // ends before character 20 falls back to type 1, so a missing character and a 0 must not be
    // treated alike.
    const BillTypeCase cases[] = {
        {QStringLiteral("300101     99      1"), "YNNN"}, {QStringLiteral("300101     99      2"), "NYNN"},
        {QStringLiteral("300101     99      3"), "NNYN"}, {QStringLiteral("300101     99      4"), "NNNY"},
        {QStringLiteral("300101     99      9"), "YYYY"}, {QStringLiteral("300101     99      0"), "NNNN"},
        {QStringLiteral("300101     99      5"), "NNNN"}, {QStringLiteral("300101     99      "), "YNNN"},
    };
    for (const BillTypeCase &c : cases)
        EXPECT_EQ(ThreeDigitDriver::BillTypeFlags(c.request), QLatin1String(c.flags)) << c.request.toStdString();

    // Type 2 only: a header and a zero total, no items.
    receive(QStringLiteral("300101     99      2"));
    const QStringList sent
        = send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="10")", {QStringLiteral("10|1|A|B")}));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("301") + RoomGuest + B(8) + u'2' + B(30),
                                 QStringLiteral("303") + RoomGuest + QStringLiteral("2         0.0000002")}));
}

TEST_F(Tc2Test, ARequestForTypeZeroWaitsWithoutAskingThePms)
{
    EXPECT_TRUE(receive(QStringLiteral("300101     99      0")).isEmpty());
    // The request is kept although no action was raised. Without it a later answer for this room
    // and guest would count as unrequested and show the type 1 bill, as the next test does.
    EXPECT_EQ(tdigit().waitingRequests(), 1);
    // Its answer shows nothing and takes the request.
    EXPECT_TRUE(
        send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="10")", {QStringLiteral("10|1|A|B")})).isEmpty());
    EXPECT_EQ(tdigit().waitingRequests(), 0);
}

TEST_F(Tc2Test, AnAnswerWithoutRequestShowsTheTypeOneBill)
{
    const QStringList sent
        = send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="10")", {QStringLiteral("10|1|A|B")}));
    // One header, one item and one total: the fallback is the same as for a request without
    // character 20.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("301") + RoomGuest + B(8) + u'1'));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("302")));
    EXPECT_EQ(sent[2], QStringLiteral("303") + RoomGuest + QStringLiteral("1        10.0000001"));
}

TEST_F(Tc2Test, TheMultiplierScalesItemsAndTotal)
{
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("100"));
    const QStringList sent = send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="12.5")",
                                       {QStringLiteral("12.5|1|A|B"), QStringLiteral("-2.25|1|C|D")}));
    ASSERT_EQ(sent.size(), 4);
    // An item's amount stands at 31, after 19 characters of type, room and guest and 12 of bill
    // type, department and date. It is right-justified in 12 characters, and the minus sign of a
    // credit uses up one of them.
    EXPECT_EQ(sent[1].mid(31, 12), QStringLiteral("     1250.00"));
    EXPECT_EQ(sent[2].mid(31, 12), QStringLiteral("     -225.00"));
    // The total comes from the shown items, not from BalanceAmount: (12.5 - 2.25) * 100 = 1025.00,
    // whereas the balance of 12.5 would give 1250.00.
    EXPECT_EQ(sent[3].mid(20, 13), QStringLiteral("      1025.00"));
}

// The total of the shown items is held to 13 characters before it is
// summed: ten items of the widest amount fit, eleven are refused with the
// line; a sum beyond the currency is the overflow error and a bare refusal,
// never a wrapped total.
TEST_F(Tc2Test, TheTotalIsCheckedForItsWidthAndNeverWraps)
{
    const struct
    {
        const char *amount;
        int items;
        const char *total; // nullptr: refused
        // Tells the two refusals apart: true expects a numbered error and the failure bit, false
        // only a monitor line.
        bool overflow;
        const char *multiplier = "1";
    } cases[] = {
        {"999999999.99", 10, "9999999999.90", false},
        {"999999999.99", 11, nullptr, false},
        // A small multiplier shows such items within their width; the sum
        // of two is still a currency at .79 and beyond it at .80.
        {"461168601842738.79", 2, "922337203.69", false, "0.000001"},
        {"461168601842738.80", 2, nullptr, true, "0.000001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        // Each case starts the driver anew, before the multiplier is written for it.
        start(QStringLiteral("TC2"), RegisterPayTvDrivers);
        WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QLatin1String(c.multiplier));
        // This constructor fills the list with the given number of copies of one item.
        const QStringList items(c.items, QString::fromUtf8(c.amount) + QStringLiteral("|1|A|B"));
        qint32 result = 0;
        const QStringList sent = send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="1")", items), &result);
        if (c.total) {
            // The items stand between one header and one total, because without a request only
            // type 1 is shown.
            ASSERT_EQ(sent.size(), c.items + 2);
            EXPECT_EQ(sent.last(), QStringLiteral("303") + RoomGuest + u'1'
                                       + QString::fromUtf8(c.total).rightJustified(13) + QStringLiteral("00001"));
            EXPECT_TRUE(sink.errors.empty());
            continue;
        }
        // The 999 must be the only record. The amounts are therefore checked before the first
        // header goes out; otherwise the system would be left with half a bill.
        EXPECT_EQ(sent, QStringList{QStringLiteral("999")});
        ASSERT_EQ(sink.errors.size(), c.overflow ? 1u : 0u);
        if (c.overflow) {
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_EQ(result & 0x40, 0x40);
        } else {
            EXPECT_TRUE(
                sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
        }
    }
}

TEST_F(Tc2Test, ARefusedOrOversizedOrBrokenBillIsABareRefusal)
{
    receive(QStringLiteral("300101     99      9"));
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="0" AnswerStat="NG")", {})),
              QStringList{QStringLiteral("999")});
    // A refusal uses up the waiting request just as a shown bill does.
    EXPECT_EQ(tdigit().waitingRequests(), 0);

    receive(QStringLiteral("300101     99      1"));
    // 1234567890.00 has 13 characters, one more than an item's amount may take.
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="1")", {QStringLiteral("1234567890.00|1|A|B")})),
              QStringList{QStringLiteral("999")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));

    // An amount that is no number: refused before the first bill record,
    // with a numbered error.
    qint32 result = 0;
    // The first item is valid on purpose: if items were converted while they are sent, its records
    // would already be out when "abc" fails.
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="1")",
                        {QStringLiteral("1.00|1|A|B"), QStringLiteral("abc|1|C|D")}),
                   &result),
              QStringList{QStringLiteral("999")});
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(Tc2Test, ARemoteCheckOutGoesThroughThePmsAndBack)
{
    // A remote check-out starts with the same bill request as a bill view. What the answer then
    // becomes is decided by the waiting request, not by the answer itself.
    EXPECT_EQ(receive(QStringLiteral("400101     99      20061125123000 ")),
              ActionTexts({R"(<GuestBillRequest GuestNum="99" RoomNum="101"/>)"}));
    EXPECT_TRUE(
        send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="42.10")", {QStringLiteral("42.10|1|A|B")})).isEmpty());
    // The bill is not shown to the system this time. Its BalanceAmount goes back to the PMS in a
    // check-out action, and only the PMS answer to that produces the 401 record.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]), R"(<GuestRemoteChko BalanceAmount="42.10" GuestNum="99" RoomNum="101"/>)");
    EXPECT_EQ(send(OutDoc(R"(<GuestRemoteChko RoomNum="101" GuestNum="99" AnswerStat="OK"/>)")),
              QStringList{QStringLiteral("401") + RoomGuest + u'0'});

    // Refused by the bill answer: the long refusal (this system's bill
    // answer carries no text).
    receive(QStringLiteral("400101     99      "));
    // A refused bill view gives a bare 999, a refused check-out the 999 with room, guest, 102 and
    // a text field of 40 characters, blank here.
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="1" AnswerStat="NG")", {})),
              QStringList{QStringLiteral("999") + RoomGuest + QStringLiteral("102") + B(40)});
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(Tc2Test, AnAnswerFindsTheRequestOfItsOwnRoomAndGuest)
{
    // Room 1 with guest 199 and room 11 with guest 99 are two requests.
    receive(QStringLiteral("300") + Pad(QStringLiteral("1"), 8) + Pad(QStringLiteral("199"), 8) + u'9');
    // Joined without padding, both pairs would read 1199, so a key built that way would mix them
    // up. The answers also arrive in the reverse order of the requests, which rules out simply
    // taking the oldest.
    receive(QStringLiteral("400") + Pad(QStringLiteral("11"), 8) + Pad(QStringLiteral("99"), 8));
    EXPECT_EQ(tdigit().waitingRequests(), 2);
    EXPECT_TRUE(send(Bill(R"(RoomNum="11" GuestNum="99" BalanceAmount="3")", {QStringLiteral("3|1|A|B")})).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<GuestRemoteChko")));
    EXPECT_EQ(send(Bill(R"(RoomNum="1" GuestNum="199" BalanceAmount="3")", {QStringLiteral("3|1|A|B")})).size(), 9)
        << "four headers, one item, four totals";
    // A second request of the same room and guest takes the first one's
    // place.
    receive(QStringLiteral("400101     99      "));
    receive(QStringLiteral("300101     99      1"));
    EXPECT_EQ(tdigit().waitingRequests(), 1);
    // Three records prove that the later bill view has replaced the check-out; the older request
    // would have sent nothing here and raised an action instead.
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="3")", {QStringLiteral("3|1|A|B")})).size(), 3);
}

TEST_F(Tc2Test, ARequestThatCannotGoToThePmsIsRefusedAtOnce)
{
    // No room: the bill request does not convert.
    EXPECT_TRUE(receive(QStringLiteral("300        99      9")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    // The system still gets an answer, through the queue, and the request must not stay waiting,
    // because no PMS answer will ever remove it.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("999")});
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_EQ(tdigit().waitingRequests(), 0);
}

TEST_F(Tc2Test, TheWaitingRequestsAreBounded)
{
    // Each pass uses another room with the same guest, so no request replaces an earlier one and
    // the count reaches the limit exactly.
    for (int i = 0; i < ThreeDigitDriver::MaxWaitingRequests; ++i)
        receive(QStringLiteral("400") + Pad(QString::number(i + 1), 8) + QStringLiteral("1       "));
    EXPECT_EQ(tdigit().waitingRequests(), ThreeDigitDriver::MaxWaitingRequests);
    EXPECT_TRUE(queued().isEmpty());
    // One request too many raises no action and is refused through the queue. The requests already
    // waiting must survive it.
    EXPECT_TRUE(receive(QStringLiteral("400999999  1       ")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Prot_Stack);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("999")});
    EXPECT_EQ(tdigit().waitingRequests(), ThreeDigitDriver::MaxWaitingRequests);
    // A request that replaces a waiting one is still taken.
    EXPECT_EQ(receive(QStringLiteral("4001       1       ")).size(), 1);
}

TEST_F(Tc2Test, TheLinkStartAsksForThePmsConfigurationAndSendsTheStartRecord)
{
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("003")});
    // The description of the driver comes first, then 17 further documents beginning with the
    // check-in schema, and LinkAlive last.
    ASSERT_EQ(sink.received.size(), 1 + 17 + 1);
    const QString description = ActionText(sink.received[0]);
    EXPECT_TRUE(description.contains(QStringLiteral("FktLogo=\"TC2\" InterfaceFamily=\"VI\" RequestType=\"256\" "
                                                    "Time=\"120000\" VerNum=\"1.7\"")))
        << description.toStdString();
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));

    // With the framing restarting always, a start record not taken ends
    // the start without LinkAlive.
    host.reInitOnExpEnq = 2;
    sink.sendResultBits = 4;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(Tc2Test, LinkAliveIsAnsweredWithTheDateRecordOnceTheLinkIsUp)
{
    // In these three states the answer is the date record, with no action back. In the two states
    // of the next loop it is the other way round: no record, but a LinkStart action.
    for (const qint16 state : {LinkAlive, LinkAliveReq, LinkStart}) {
        host.linkState = state;
        EXPECT_EQ(send(QStringLiteral("<LinkAlive/>")), QStringList{QStringLiteral("001") + Today8 + Now6 + Today8})
            << state;
        EXPECT_TRUE(sink.received.isEmpty());
    }
    for (const qint16 state : {LinkStartReq, LinkCommOff}) {
        host.linkState = state;
        EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty()) << state;
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
    }
    // LinkEnd sends nothing to the system.
    host.linkState = LinkEndReq;
    EXPECT_TRUE(send(QStringLiteral("<LinkEnd/>")).isEmpty());
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkEnd")));
}

TEST_F(Tc2Test, TheDepartmentCodesLeaveOneEvery100Milliseconds)
{
    host.linkState = LinkAlive;
    // Items are separated by bars and must have the form code=name. "bad" has no equals sign and
    // "102=Bar=x" has two, so only 101 and 103 are usable.
    send(QStringLiteral(R"(<LinkPmsConf DefRef7="101=Logis|bad|102=Bar=x|103=Minibar"/>)"));
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(tdigit().dcSwapRunning());
    EXPECT_TRUE(queued().isEmpty());
    loop.advance(100);
    // The record is 5 characters of prefix, the code in 6 and the name in 25, together 36.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("02001101   Logis") + B(20)});
    EXPECT_EQ(queued()[0].size(), 36);
    EXPECT_EQ(host.queued[0].priority, 0);
    // This moves the clock from 100 to 350 ms. The ticks at 200 and 300 fall on the two unusable
    // items, so the next code leaves at 400, within the following step.
    loop.advance(250);
    EXPECT_EQ(queued().size(), 1) << "the two bad items are skipped, a tick each";
    loop.advance(100);
    EXPECT_EQ(queued(),
              (QStringList{QStringLiteral("02001101   Logis") + B(20), QStringLiteral("02001103   Minibar") + B(18)}));
    // The swap stops by itself after the last item. A timer left running would show in
    // dcSwapRunning.
    loop.advance(500);
    EXPECT_EQ(queued().size(), 2);
    EXPECT_FALSE(tdigit().dcSwapRunning());

    // A LinkAlive and a bare resynchronisation request start the swap
    // again from the first code.
    host.queued.clear();
    send(QStringLiteral("<LinkAlive/>"));
    // 1000 ms is ample for the four items at one tick each. A count of exactly two also shows that
    // a finished swap does not start over by itself.
    loop.advance(1000);
    EXPECT_EQ(queued().size(), 2);
    host.queued.clear();
    receive(QStringLiteral("002"));
    loop.advance(1000);
    EXPECT_EQ(queued().size(), 2);

    // An empty list clears it; nothing starts while the link is not alive.
    host.queued.clear();
    send(QStringLiteral(R"(<LinkPmsConf DefRef7=""/>)"));
    send(QStringLiteral("<LinkAlive/>"));
    loop.advance(1000);
    EXPECT_TRUE(queued().isEmpty());
    host.linkState = LinkStart;
    send(QStringLiteral(R"(<LinkPmsConf DefRef7="1=A"/>)"));
    loop.advance(1000);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(Tc2Test, AfterAnUndeliveredRecordTheRestOfTheBillIsHeldBackWhileTheFramingRestarts)
{
    // The first of the nine records is reported as not taken, and with this setting the other
    // eight are not even tried. With 0 below, all nine are sent although the sink still reports
    // the same failure.
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    receive(QStringLiteral("300101     99      9"));
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="10")", {QStringLiteral("10|1|A|B")})).size(), 1);
    host.reInitOnExpEnq = 0;
    receive(QStringLiteral("300101     99      9"));
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="10")", {QStringLiteral("10|1|A|B")})).size(), 9);
}

TEST_F(Tc2Test, ABrokenDocumentEndsInTheSendErrorPath)
{
    qint32 result = 0;
    // The XML is cut off inside its first tag, so parsing fails before any action is known. The
    // caller still gets the failure bit and one numbered error.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(0x8004008D));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    // A check-in without its required guest number does not convert.
    result = 0;
    EXPECT_TRUE(send(OutDoc(R"(<GuestIn RoomNum="101"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
}

} // namespace
