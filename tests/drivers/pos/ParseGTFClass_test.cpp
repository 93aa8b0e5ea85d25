// The GTF point-of-sale driver on the rig: inquiries and postings from the
// register, the answers built from the PMS's PostList and PostAnswer, the
// link start and the refusals.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Counted from 0, the date starts at 3, the time at 11, the room at 17, the guest's line at 21,
// the sign at 27 and the 12 digits of the amount at 28. The last three characters, 037, come back
// in the answer.
const char *const Inquiry = "ANF200605141944250101010004000000002505015000100255037";
// Differs from the inquiry in its type and in its last three characters, 038, so an answer shows
// which record it belongs to.
const char *const Posting = "VBR200605141944250101010004000000002505015000100255038";

class GtfTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("GTF"), RegisterPosDrivers); }
};

struct ReceiveCase
{
    const char *record;
    const char *action; // nullptr: nothing is raised
};

TEST_F(GtfTest, InquiriesAndPostingsOfTheRegisterGoToThePms)
{
    const ReceiveCase cases[] = {
        {Inquiry,
         R"(<PostInquiry Date="060514" MaximumGuestsNum="6" PostInformation="101" PostNum="ANF200605141944250101010004000000002505015000100255037" RequestType="4" Time="194425"/>)"},
        {Posting,
         R"(<PostRequest Date="060514" PostInformation="101" PostListItemNum="1" PostNum="VBR200605141944250101010004000000002505015000100255038" PostType="C" RequestType="4" RoomNum="101" SalesOutlet="00255" TableNum="50001" Time="194425" TotalAmount="25050" UserID="04"/>)"},
        {"VBR200605141944250101020004-000000001250 5000100255038",
         R"(<PostRequest Date="060514" PostInformation="101" PostListItemNum="2" PostNum="VBR200605141944250101020004-000000001250 5000100255038" PostType="C" RequestType="4" RoomNum="101" SalesOutlet="00255" TableNum="50001" Time="194425" TotalAmount="-1250" UserID="04"/>)"},
        {"VBR200605141944250101000004 000000000000 5000100255038",
         R"(<PostRequest Date="060514" PostInformation="101" PostListItemNum="0" PostNum="VBR200605141944250101000004 000000000000 5000100255038" PostType="C" RequestType="4" RoomNum="101" SalesOutlet="00255" TableNum="50001" Time="194425" TotalAmount="0" UserID="04"/>)"},
        {"ANT1037Mr Smith", nullptr},
        {"anf200605141944250101", nullptr},
    };
    for (const ReceiveCase &c : cases) {
        const QStringList expected = c.action ? ActionTexts({c.action}) : QStringList();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), expected) << c.record;
        // An unexpected record is a matter for the monitor and does not count as an error.
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        if (!c.action) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record type"))) << c.record;
        }
    }
    // An empty record is dropped without a monitor line. The case before left one, so this also
    // shows that each receive starts with a cleared monitor.
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

// The PostList of the inquiry with the guests given as item elements.
QString List(const QString &postNum, const QString &items)
{
    return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
        .arg(postNum, items);
}

struct AnswerCase
{
    QString xml;
    const char *record; // nullptr: nothing is sent
};

TEST_F(GtfTest, ThePmsAnswersBecomeOneAnswerRecord)
{
    const QString inquiry = QString::fromUtf8(Inquiry);
    // replace changes the string in place, so each variant works on a copy. Offset 21 holds the
    // two digits of the line that choose the guest from the list.
    const QString line2 = QString(inquiry).replace(21, 2, QStringLiteral("02"));
    const QString line0 = QString(inquiry).replace(21, 2, QStringLiteral("00"));
    const QString two = QStringLiteral(
        R"(<PostListItem RoomNum="101" GuestName="Smith" GuestFormattedname="Mr John Smith of Exeter"/>)"
        R"(<PostListItem RoomNum="101" GuestName="Jones"/>)");
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    const QString posting = QString::fromUtf8(Posting);
    const AnswerCase cases[] = {
        {List(inquiry, two), "ANT1037Mr John Smith of Exe"},
        {List(line2, two), "ANT1037Jones               "},
        {List(line2, QStringLiteral(R"(<PostListItem RoomNum="101"/><PostListItem RoomNum="101"/>)")),
         "ANT1037-                   "},
        {List(line0, two), "ANT2037Guest not found     "},
        {List(QString(inquiry).replace(21, 2, QStringLiteral("03")), two), "ANT2037Guest not found     "},
        {List(QString(inquiry).replace(21, 2, QStringLiteral("xx")), two), "ANT2037Guest not found     "},
        {List(QStringLiteral("ANF2006"), two), "ANT2   Guest not found     "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="OK" GuestName="Smith" RoomNum="101")")),
         "ANT1038Smith               "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="OK" RoomNum="101")")), "ANT1038101                 "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="OK")")), "ANT1038-                   "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")")),
         "ANT3038Credit limit        "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="FX" ClearText="No feature")")),
         "ANT3038No feature          "},
        {answer.arg(posting, QStringLiteral(R"(AnswerStat="NG" ClearText="  Guest not found in the house  ")")),
         "ANT2038Guest not found in t"},
        {answer.arg(inquiry, QStringLiteral(R"(AnswerStat="OK" GuestName="Smith")")), nullptr},
    };
    for (const AnswerCase &c : cases) {
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(c.xml), expected) << c.xml.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.xml.toStdString();
        // An OK PostAnswer to an inquiry has no answer record, as the guest comes with the
        // PostList. It is noted on the monitor, yet the error list stays empty.
        if (!c.record) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("GTF-Parser - error parsing send record")));
        }
    }
    // A record this driver has no use for is reported on the monitor and dropped.
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("GTF-Parser is not configured to send this record")));
    // LinkPmsConf is taken in silently: nothing is sent and no monitor line is written.
    EXPECT_TRUE(send(QStringLiteral(R"(<LinkPmsConf DefRef1="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(GtfTest, ALinkStartAnnouncesFamilyPoAndItsFourSchemas)
{
    // The state has to be set before the LinkStart is sent, since the announcement belongs to a
    // link that is asking to start.
    host.linkState = LinkStartReq;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    // The order is fixed: the description first, then the schemas, and LinkAlive last at index 5.
    // The assertion guards the indexes used below.
    ASSERT_EQ(sink.received.size(), 6) << "description, two out, two in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"PO\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.2\"")));
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("RequestType")));
    EXPECT_TRUE(sink.received[2].contains(QStringLiteral("PostListItem")));
    EXPECT_TRUE(sink.received[5].startsWith(QStringLiteral("<LinkAlive")));
    // Once the link is alive, a LinkAlive from the PMS raises no second announcement.
    host.linkState = LinkAlive;
    EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(GtfTest, WithoutItsCodePageNothingConvertsAndEachSideReportsIt)
{
    // Deleted after the start, so the driver must look the code page up while converting and
    // cannot rely on a value it read earlier.
    DeleteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ParseCharSet"));
    // The record is given up as a whole instead of being passed on unconverted, and one error
    // names the receiving side.
    EXPECT_TRUE(receive(QString::fromUtf8(Inquiry)).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseGTFClass/Received/")));
    qint32 result = 0;
    EXPECT_TRUE(send(List(QString::fromUtf8(Inquiry), QString()), &result).isEmpty());
    // Only this bit is checked; the other bits of the result are left open.
    EXPECT_EQ(result & 0x40, 0x40);
    // Again one error and not two: the list holds just those of the latest call, here from the
    // sending side.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseGTFClass/Send/")));
}

} // namespace
