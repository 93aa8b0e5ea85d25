// The VXC converter driver on the rig: records passed through as
// DataThrough both ways, the added guest-check detail and the added
// posting of the PMS side with the filters that keep their answers from
// the point of sale, the record fields, and the link records of each side.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseVXCClass.h"
#include "drivers/pos/PosDrivers.h"
#include "core/QorErrorModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QChar Stx(0x02);
const QChar Fs(0x1C);
const QString Head = QStringLiteral("POS01   1");

QString Rec(const QStringList &fields, const QString &head = Head)
{
    // Fields count from 1 behind the first separator. The head, 0x02 and that separator together
    // are field 0.
    return head + Stx + Fs + fields.join(Fs);
}
QString Tender(const QString &rc)
{
    // The revenue centre is field 4 here. The three digits before the name are what pairs a reply
    // with its request.
    return Rec({"001FO_MV_FINAL_TENDER", "a", "b", rc, "z"});
}
QString TenderOn(const QString &path, const QString &rc)
{
    // The path designator takes over field 1 with the digits, which moves the name to field 2 and
    // the revenue centre to field 5.
    return Rec({"001P" + path, "FO_MV_FINAL_TENDER", "a", "b", rc, "z"});
}
QString Through(const QString &record)
{
    // Escaping keeps a quote, ampersand or angle bracket in the record from breaking the
    // attribute.
    QString text = record.toHtmlEscaped();
    return QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_I" Cryptogram="%1"/>)").arg(text);
}

// The fixture begins as the device side, which passes records on and adds nothing. startPms
// switches to the PMS side, where the additions and filters are tested.
class VxcTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("VXCCONV"), RegisterPosDrivers); }
    void startPms(const QString &options)
    {
        // The object name has to be set before start, which brings the driver up again under it.
        objName = QStringLiteral("PMS1");
        start(QStringLiteral("VXCCONV"), RegisterPosDrivers, options);
    }
    // The Cryptogram of each DataThrough raised.
    QStringList passedOn() const
    {
        QStringList records;
        // Reading the attribute through the XML parser undoes the escaping, so the result can be
        // compared with the raw record.
        for (const QString &xml : sink.received) {
            XmlDocClass doc;
            doc.Init(QStringLiteral("N"), true);
            doc.LoadXml(WithoutSchemaRef(xml));
            doc.SelectRootElement();
            records.append(doc.GetAttrNameVal(QStringLiteral("Cryptogram")).toString());
        }
        return records;
    }
};

// With a third argument RecField returns the whole record with that field replaced, and the other
// fields stay as they were, empty ones included.
TEST_F(VxcTest, RecordFields)
{
    const QString record = Rec({"001QOR_CHG_PST", "two", "", "four"});
    EXPECT_EQ(ParseVXCClass::RecField(1, record), QStringLiteral("001QOR_CHG_PST"));
    // An empty field and a field past the end, such as 5 here, both give an empty string, so a
    // caller cannot tell them apart.
    EXPECT_EQ(ParseVXCClass::RecField(3, record), QString());
    EXPECT_EQ(ParseVXCClass::RecField(4, record), QStringLiteral("four"));
    EXPECT_EQ(ParseVXCClass::RecField(5, record), QString());
    EXPECT_EQ(ParseVXCClass::RecField(0, record), Head + Stx + Fs);
    EXPECT_EQ(ParseVXCClass::RecField(4, record, QStringLiteral("4")), Rec({"001QOR_CHG_PST", "two", "", "4"}));
    EXPECT_EQ(ParseVXCClass::RecField(2, record, QStringLiteral("2")), Rec({"001QOR_CHG_PST", "2", "", "four"}));
    EXPECT_EQ(ParseVXCClass::RecField(1, QStringLiteral("no fields")), QString());
    // Without a separator field 0 is just the separator itself, not the text.
    EXPECT_EQ(ParseVXCClass::RecField(0, QStringLiteral("no fields")), QString(Fs));
    EXPECT_EQ(ParseVXCClass::RecordKey(record), Head);
    EXPECT_EQ(ParseVXCClass::ReplyKey(record), QStringLiteral("001"));
}

TEST_F(VxcTest, TheDeviceSidePassesRecordsThroughBothWays)
{
    const QString record = Tender(QStringLiteral("3"));
    ASSERT_EQ(receive(record).size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("DataThroughSchema_I")));
    EXPECT_EQ(passedOn(), QStringList{record});
    EXPECT_EQ(send(Through(record)), QStringList{record});
    // A record of 25 characters with neither 0x02 nor separators has to pass through both ways as
    // well.
    const QString blank = QString(8, u' ') + u'0' + QString(16, u' ');
    EXPECT_EQ(send(Through(blank)), QStringList{blank});
    receive(blank);
    EXPECT_EQ(passedOn(), QStringList{blank});
    send(QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("VXC-Parser is not configured to send this record")));
}

// With VXCCONV_Path off, a tender that names path 2 is followed by a copy without the designator.
// The point of sale sent one record and may see one answer, so the driver drops one of the two.
TEST_F(VxcTest, AGuestCheckDetailIsAddedForATenderOnAnotherPath)
{
    startPms(QStringLiteral(R"(VXCCONV_GstChk="Y" VXCCONV_Path="N")"));
    EXPECT_EQ(send(Through(TenderOn("2", "3"))), (QStringList{TenderOn("2", "3"), Tender("3")}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseVXCClass/Send --> create AddGuestCheckDetail")));
    EXPECT_EQ(send(Through(Tender("3"))), QStringList{Tender("3")}) << "without a designator it goes once";
    // The PMS's answer to the added detail is kept from the point of sale.
    const QString answer = Rec({"001FO_MV_FINAL_TENDER", "ok"});
    EXPECT_TRUE(receive(answer).isEmpty());
    EXPECT_TRUE(sink.hasMon(
        MonMessLvl3, QStringLiteral("ParseVXCClass/Received --> (1) filter added reply:\"001FO_MV_FINAL_TENDER\"")));
    // The filter is used up by one reply; if it stayed, genuine answers would be lost.
    EXPECT_EQ(receive(answer).size(), 1) << "the next one goes on";
}

struct PathCase
{
    const char *pathRevId3;
    QString record;
    QStringList sent;
};

// The revenue centre 3 in the record selects PathRevId_3, and a detail is added only when the path
// found there differs from the one the record names.
TEST_F(VxcTest, WithPathsTheDetailNamesThePathOfTheRevenueCentre)
{
    // For path 2 the added copy names P2, but for path 1 it has no designator at all. An empty
    // PathRevId_3 adds nothing.
    const PathCase cases[] = {
        {"2", Tender("3"), {Tender("3"), TenderOn("2", "3")}},
        {"2", TenderOn("2", "3"), {TenderOn("2", "3")}},
        {"2", TenderOn("3", "3"), {TenderOn("3", "3"), TenderOn("2", "3")}},
        {"1", TenderOn("3", "3"), {TenderOn("3", "3"), Tender("3")}},
        {"", Tender("3"), {Tender("3")}},
    };
    for (const PathCase &c : cases) {
        startPms(QStringLiteral(R"(VXCCONV_GstChk="Y" VXCCONV_Path="Y" PathRevId_1="1" PathRevId_3="%1")")
                     .arg(QLatin1String(c.pathRevId3)));
        EXPECT_EQ(send(Through(c.record)), c.sent) << c.pathRevId3;
    }
    // These are not a single digit from 1 to 9, so no PathRevId can be chosen. The tender itself
    // still goes out, with one error and the bit 0x40 in the result.
    for (const char *centre : {"0", "12", "X"}) {
        qint32 result = 0;
        EXPECT_EQ(send(Through(Tender(QLatin1String(centre))), &result), QStringList{Tender(QLatin1String(centre))});
        EXPECT_EQ(result & 0x40, 0x40) << centre;
        EXPECT_EQ(sink.errors.size(), 1u) << centre;
    }
}

// This addition takes two steps: send remembers the charge request, and the PMS's answer then
// names the path that triggers the second posting.
TEST_F(VxcTest, AChargePostingOnAnotherPathIsPostedAgainWithTheRoomTenderMedia)
{
    // ConvertTMRoom_16_2 is looked up by the tender media 16 of the request and the path 2 of the
    // answer.
    startPms(QStringLiteral(R"(VXCCONV_GstChk="N" VXCCONV_Path="N" ConvertTMRoom_16_2="116")"));
    const QString request
        = Rec({"002QOR_CHG_PST", "x", "y", "S123", "16", "f6", "0", "0", "0", "f10", "f11", "f12", "3"});
    EXPECT_EQ(send(Through(request)), QStringList{request});
    const QString answer = Rec({"002QOR_CHG_PST", "x", "P", "AB*2"});
    EXPECT_EQ(receive(answer).size(), 1) << "the answer itself goes on";
    // The added posting is the remembered request with field 5 changed from 16 to 116. It goes out
    // during receive, so it is found in sink.sent.
    EXPECT_EQ(sink.sent, QStringList{ParseVXCClass::RecField(5, request, QStringLiteral("116"))});
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseVXCClass/Received --> create AddPosting")));
    EXPECT_TRUE(receive(Rec({"002QOR_CHG_PST", "done"})).isEmpty()) << "the PMS's answer to it is kept back";
    // A path outside *0..*9 adds nothing; nor does a request not made with "S".
    EXPECT_EQ(receive(Rec({"002QOR_CHG_PST", "x", "P", "AB12"})).size(), 1);
    EXPECT_TRUE(sink.sent.isEmpty());
    // Field 4 starts with "T" here, so even an answer that names path 2 leads to no second
    // posting.
    send(Through(Rec({"002QOR_CHG_PST", "x", "y", "T123", "16"})));
    EXPECT_EQ(receive(answer).size(), 1);
    EXPECT_TRUE(sink.sent.isEmpty());
}

TEST_F(VxcTest, WithPathsAnUnconfiguredRevenueCentreIsAnError)
{
    startPms(QStringLiteral(R"(VXCCONV_GstChk="N" VXCCONV_Path="Y" PathRevId_1="1" PathRevId_2="2")"));
    // The extra field "i" behind the 1 in field 7 moves the last value to field 14, against 13 in
    // the test before. The error below must still name PathRevId_5.
    const QString request
        = Rec({"002QOR_CHG_PST", "x", "y", "S123", "16", "f6", "1", "i", "0", "0", "f11", "f12", "f13", "5"});
    send(Through(request));
    // The error stops just the added posting; the PMS's answer still goes on to the point of sale.
    EXPECT_EQ(receive(Rec({"002QOR_CHG_PST", "x", "P", "AB*2"})).size(), 1);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid RevCenter / \"PathRevId_5\"")));
    EXPECT_TRUE(sink.sent.isEmpty());
}

// What the PMS side raises on a LinkAlive depends on the link state: a LinkAlive while the link is
// up, a LinkStart and one more action in LinkCommOn.
TEST_F(VxcTest, EachSideAnswersItsLinkRecords)
{
    host.linkState = LinkAlive;
    send(QStringLiteral("<LinkAlive/>"));
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_TRUE(sink.received.isEmpty()) << "the device side answers neither while alive";
    startPms(QStringLiteral(R"(VXCCONV_GstChk="N" VXCCONV_Path="N")"));
    host.linkState = LinkAlive;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkAlive")));
    host.linkState = LinkCommOn;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 2);
    // The first entry was a LinkAlive a step earlier, so the sink holds what the latest send
    // raised and indexes start again at 0.
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_TRUE(sink.received.value(0).startsWith(QStringLiteral("<LinkEnd")));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 6) << "description, four schemas, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="VXCCONV")")));
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("RequestType")));
}

} // namespace
