// The Remanco Vision driver on the rig: inquiries and postings to their
// actions, the PMS's lists and answers to record 22, field lists and link
// records answered through the send road, and the link announcement.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseRemancoVisionClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Tab ends a field within a record.
const QChar Tab(0x09);
// Closes the records the driver sends; the ones received here come without it.
const QChar Cr(0x0D);

class Rc2DriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("RC2"), RegisterPosDrivers); }
    // A posting of version 2: the fixed part, then the fields, then flags.
    static QString posting(const QString &guest, const QStringList &fields, const QString &flags)
    {
        // "A" is the lead character, 32 the record type. Further on, 07 becomes WSNum, 260105 the
        // date and 1130 the time. The guest's two digits and the name follow without a Tab between
        // them, and the flags come after the last Tab: a Y in the first marks a repost, in the
        // second a void.
        return QStringLiteral("A32PM10712326010511300") + guest + fields.join(Tab) + Tab + flags;
    }
    // The fields in the order the driver counts them. "OUTPAYC123" holds outlet OUT, payment PAY
    // and check C123 in one field. The amounts after it begin with Subtotal1; one is empty and one
    // is "x" on purpose, and 7 and 8 are the service charges.
    static QStringList fields(const QString &name, const QString &room, const QString &amount, const QString &tip)
    {
        return {name,
                QStringLiteral("C1"),
                room,
                amount,
                tip,
                QStringLiteral("OUTPAYC123"),
                QStringLiteral("300"),
                QStringLiteral("-300"),
                QStringLiteral("0"),
                QString(),
                QStringLiteral("x"),
                QStringLiteral("6"),
                QStringLiteral("7"),
                QStringLiteral("8")};
    }
};

TEST_F(Rc2DriverTest, FieldListsAndLinkRecordsAreAnsweredThroughTheSendRoad)
{
    receive(QStringLiteral("A1532"));
    receive(QStringLiteral("B11Y"));
    receive(QStringLiteral("C1599"));
    receive(QStringLiteral("D11N"));
    // Each answer repeats the lead character of the record it belongs to. For the unknown record
    // 99 the field list is empty, and D11N gets no answer, so four records leave three entries.
    EXPECT_EQ(queued(),
              (QStringList{QStringLiteral("A1632PMARTNPIPDPTCSG#GNC#R#AMTIXAXPXCPFPBPLPWPOPXPCPEREVD") + Tab + Cr,
                           QStringLiteral("B12N01") + Cr, QStringLiteral("C15") + Tab + Cr}));
    host.queued.clear();
    start(QStringLiteral("RC2"), RegisterPosDrivers, QStringLiteral(R"(RC2_Version="3")"));
    receive(QStringLiteral("A1532"));
    receive(QStringLiteral("A1521"));
    // Version 3 puts P0 to P9 and Q0 to Q9 before the closing codes of record 32. The list for
    // record 21 is a separate, short one.
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("A1632PMARTNPIPDPTCSG#GNC#R#AMTIXAXPXCPFPBPLPWPOPXPCPE"
                                                    "P0P1P2P3P4P5P6P7P8P9Q0Q1Q2Q3Q4Q5Q6Q7Q8Q9REVD")
                                         + Tab + Cr,
                                     QStringLiteral("A1621MINNPMR#AM") + Tab + Cr}));
    receive(QStringLiteral("A19Y"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("REMANCO stopped link.")));
}

TEST_F(Rc2DriverTest, AnInquiryBecomesPostInquiryAndItsListTheGuestSlots)
{
    const QString inquiry = QStringLiteral("A21MI01NNPM101") + Tab + QStringLiteral("460") + Tab;
    // Asserted, because the loop below reads the first action.
    const QStringList actions = receive(inquiry);
    ASSERT_EQ(actions.size(), 1);
    for (const char *part : {R"(PostInformation="101")", R"(TotalAmount="460")", R"(MaximumGuestsNum="4")",
                             R"(RequestType="14")", R"(PaymentMethod="PM")", R"(Date="260105")", R"(Time="120000")"})
        EXPECT_TRUE(actions[0].contains(QLatin1String(part))) << part << actions[0].toStdString();
    // The room and the amount each have to end with a Tab. Without them the inquiry is rejected
    // and reported.
    EXPECT_TRUE(receive(QStringLiteral("A21MI01NNPM101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("RC2: Received invalid inquiry record(21):")));

    start(QStringLiteral("RC2"), RegisterPosDrivers, QStringLiteral(R"(RC2_UseCreditlimit="Y")"));
    // The Tabs of the inquiry are written as character references, since an XML reader turns a
    // plain Tab in an attribute into a blank. The amount 460 could then no longer be split off
    // from PostNum.
    const QString list
        = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="21MI01NNPM101&#9;460&#9;">)"
                         R"(<PostListItem RoomNum="101" GuestNum="1" GuestName="Smith" CreditLimit="400"/>)"
                         R"(<PostListItem RoomNum="101" GuestNum="2" GuestName="Jones"/></PostList>)");
    const QString empty = QString(20, u' ') + Tab;
    // Smith's limit of 400 is below the 460 asked for, so his slot starts with 2NN. Jones has no
    // limit and gets 0NY. Two blank slots fill the list up to four guests. The lead character is 0
    // because this newly started driver has not received a record yet.
    EXPECT_EQ(send(list), QStringList{QChar(0) + QStringLiteral("22MI01") + QStringLiteral("2NNSmith           ") + Tab
                                      + QStringLiteral("0NYJones           ") + Tab + empty + empty + Cr});
    // Asked by name, each name shows its room.
    QString byName = list;
    // Replacing "PM101" and not just "101" leaves the RoomNum attributes of the guests as they
    // are.
    byName.replace(QStringLiteral("PM101"), QStringLiteral("PMSmith"));
    const QStringList sent = send(byName);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("101/Smith")));
}

TEST_F(Rc2DriverTest, APostingBecomesPostSimple)
{
    // TotalAmount includes the tip, 800 + 190 = 990. The "~" after the name is dropped, and guest
    // 02 is passed on as the list item.
    const QStringList actions = receive(
        posting(QStringLiteral("02"),
                fields(QStringLiteral("Smith~"), QStringLiteral("101"), QStringLiteral("800"), QStringLiteral("190")),
                QStringLiteral("NN")));
    // If nothing was raised, the driver's first error is printed with the failure.
    ASSERT_EQ(actions.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    for (const char *part : {R"(RoomNum="101")",
                             R"(GuestName="Smith")",
                             R"(PostInformation="101")",
                             R"(PostListItemNum="02")",
                             R"(RequestType="256")",
                             R"(TotalAmount="990")",
                             R"(Tip="190")",
                             R"(SalesOutlet="OUT")",
                             R"(PaymentMethod="PAY")",
                             R"(CheckNum="C123")",
                             R"(Subtotal1="300")",
                             R"(Subtotal2="-300")",
                             R"(Subtotal3="0")",
                             R"(ServiceCharge1="7")",
                             R"(ServiceCharge2="8")",
                             R"(PostType="C")",
                             R"(WSNum="07")",
                             R"(Date="260105")",
                             R"(Time="113000")",
                             R"(ServingTime="1")",
                             R"(PostNum="32")"})
        EXPECT_TRUE(actions[0].contains(QLatin1String(part))) << part << actions[0].toStdString();
    EXPECT_FALSE(actions[0].contains(QStringLiteral("Subtotal5="))) << "a value that is no number is empty";

    // A void negates; a repost is not posted.
    const QString voided = receive(posting(QStringLiteral("99"),
                                           fields(QStringLiteral("Smith"), QStringLiteral("101"), QStringLiteral("800"),
                                                  QStringLiteral("190")),
                                           QStringLiteral("NY")))
                               .value(0);
    // Each amount changes its sign, so a subtotal that was already negative turns positive: -300
    // becomes 300.
    for (const char *part : {R"(TotalAmount="-990")", R"(Tip="-190")", R"(Subtotal1="-300")", R"(Subtotal2="300")"})
        EXPECT_TRUE(voided.contains(QLatin1String(part))) << part << voided.toStdString();
    // Guest 99 stands for no selection from the list, so no item number is passed on.
    EXPECT_FALSE(voided.contains(QStringLiteral("PostListItemNum")));
    // The Y in the first flag marks the repost. It is only noted on the monitor, so that the
    // amount is not charged twice.
    EXPECT_TRUE(
        receive(posting(QStringLiteral("00"),
                        fields(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")),
                        QStringLiteral("YN")))
            .isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Reposting detected.")));
    // A room in the name field.
    const QString inName
        = receive(posting(QStringLiteral("00"),
                          fields(QStringLiteral("205/Brown~"), QString(), QStringLiteral("5"), QStringLiteral("0")),
                          QStringLiteral("NN")))
              .value(0);
    // With the room field empty, "205/Brown~" is split at the slash into room and name. Guest 00
    // is still passed on, as 0.
    for (const char *part : {R"(RoomNum="205")", R"(GuestName="Brown")", R"(PostListItemNum="0")"})
        EXPECT_TRUE(inName.contains(QLatin1String(part))) << part << inName.toStdString();
    // PostInformation is filled from the room field alone, which is empty here.
    EXPECT_FALSE(inName.contains(QStringLiteral("PostInformation=")));
}

TEST_F(Rc2DriverTest, APostingWithMissingFieldsIsPostedAndInquiriesAnswerLinkError)
{
    // Only four fields follow the fixed part, so outlet, check and subtotals are missing.
    const QString shortPosting = QStringLiteral("A32PM10712326010511300") + QStringLiteral("99Smith") + Tab
                                 + QStringLiteral("C1") + Tab + QStringLiteral("101") + Tab + QStringLiteral("5") + Tab;
    EXPECT_EQ(receive(shortPosting).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in parsing: \"") + shortPosting + u'"'));
    const QString list
        = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="21MI01NNPM101&#9;460&#9;">)"
                         R"(<PostListItem RoomNum="101" GuestNum="1" GuestName="Smith"/></PostList>)");
    // The parsing error is remembered: the next list goes out as a LINK ERROR with status 3,
    // although the PMS did find the guest.
    EXPECT_EQ(send(list), QStringList{QStringLiteral("A22MI013NYLINK ERROR      ") + Cr});
    receive(QStringLiteral("A1532"));
    // The status begins at index 7, after the lead character and "22MI01". 0NY is the normal
    // answer again, since the system asking for the field list cleared the error.
    EXPECT_EQ(send(list).value(0).mid(7, 3), QStringLiteral("0NY")) << "the field list request sets it right";
    // A record shorter than the fixed part cannot be read by position and is dropped, unlike one
    // that merely lacks fields.
    EXPECT_TRUE(receive(QStringLiteral("A32short")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Error: invalid length - record 32 too short")));
}

TEST_F(Rc2DriverTest, TheCheckHeaderGivesCoversTableAndTimeOfItsCheck)
{
    // The header has to come before the posting, as the driver keeps it and finds it again by
    // check C123. It brings table T12 and 4 covers.
    receive(QStringLiteral("A31ART2601041015CIXAD") + QStringLiteral("f0") + Tab + QStringLiteral("T12") + Tab
            + QStringLiteral("f2") + Tab + QStringLiteral("4") + Tab + QStringLiteral("skip") + Tab
            + QStringLiteral("C123") + Tab);
    const QString action
        = receive(posting(QStringLiteral("99"),
                          fields(QStringLiteral("S"), QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("0")),
                          QStringLiteral("NN")))
              .value(0);
    // Date and time are those of the header, 260104 and 1015, and not the 260105 and 1130 of the
    // posting itself.
    for (const char *part : {R"(Covers="4")", R"(TableNum="T12")", R"(Date="260104")", R"(Time="101500")"})
        EXPECT_TRUE(action.contains(QLatin1String(part))) << part << action.toStdString();
    receive(QStringLiteral("A31short"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Error: invalid length - record 31 too short")));
}

TEST_F(Rc2DriverTest, ServingPeriodsByTheirEnds)
{
    const QStringList ends{QStringLiteral("1030"), QStringLiteral("1800")};
    // An end belongs to its own period: 1030 is still period 1, and one minute later period 2
    // begins.
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("1030"), ends), QStringLiteral("1"));
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("1031"), ends), QStringLiteral("2"));
    // After the last end the periods start over, so 1801 falls into period 1 again.
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("1801"), ends), QStringLiteral("1"));
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("0900"), {QStringLiteral("2400")}),
              QStringLiteral("1"));
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("0900"), {}), QStringLiteral("0"));
    // A time that is no number gives 0, the same as having no periods at all.
    EXPECT_EQ(ParseRemancoVisionClass::TimeZoneOf(QStringLiteral("ab"), ends), QStringLiteral("0"));
}

TEST_F(Rc2DriverTest, ARefusedInquiryIsAnsweredAndAPostingIsNot)
{
    // The refusal uses the inquiry's record 22 with status 3 and places the PMS's text where the
    // first guest's name would be.
    EXPECT_EQ(send(QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="21MI01NNPM101" )"
                                  R"(AnswerStat="NF" ClearText="Room not found"/>)")),
              QStringList{QChar(0) + QStringLiteral("22MI013NYRoom not found") + Tab + Cr});
    // PostNum 32 marks a posting, and its refusal is not sent to the system.
    EXPECT_TRUE(
        send(QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="32" AnswerStat="NF"/>)"))
            .isEmpty());
    // An accepted inquiry sends nothing here; its answer is the list.
    EXPECT_TRUE(
        send(QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="21MI01" AnswerStat="OK"/>)"))
            .isEmpty());
}

TEST_F(Rc2DriverTest, TheLinkIsAnnouncedWithRecord12BeforeItIsAlive)
{
    host.linkState = LinkStartReq;
    // Nothing has been received yet, so the announcement starts with the 0 character in place of a
    // letter.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QChar(0) + QStringLiteral("12Y01") + Cr});
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="RC2")")));
    // Unlike the RC1 and OMR drivers, this one announces itself without a RequestType.
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("RequestType")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(Rc2DriverTest, TheSamplesStandBehindTheLeadCharacterOfTheLastRecord)
{
    // The cast is valid because SetUp started RC2. SampleRecord can be called on a const driver,
    // so asking for a sample changes no state.
    const auto &rc2 = static_cast<const ParseRemancoVisionClass &>(*driver);
    const QString inquiry = QStringLiteral("2100010001101") + Tab + QStringLiteral("1250") + Tab;
    EXPECT_EQ(rc2.SampleRecord(QStringLiteral("PostInquiry")), QChar(0) + inquiry);
    // Any received record sets the lead character, here the B of a field list request, and the
    // samples follow it from then on.
    receive(QStringLiteral("B1532"));
    EXPECT_EQ(rc2.SampleRecord(QStringLiteral("PostInquiry")), QLatin1Char('B') + inquiry);
    EXPECT_TRUE(rc2.SampleRecord(QStringLiteral("PostSimple")).startsWith(QLatin1String("B3201A01")));
    // The sample as offered is read as the system's own record.
    const QStringList actions = receive(rc2.SampleRecord(QStringLiteral("PostInquiry")));
    // Feeding the sample back shows that its layout is the one the driver reads: room 101 comes
    // out of the text before the first Tab.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].contains(QLatin1String(R"(PostInformation="101")"))) << actions[0].toStdString();
}

} // namespace
