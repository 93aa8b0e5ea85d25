// The VDE pay-TV driver on the rig: check-in and check-out records, the
// charges of pay TV and pay bar, the bill view from the head end's request
// through the PMS's guest list and bill to the folio totals, the options,
// the kept undelivered action and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseVDEClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record of the fields, each followed by a carriage return.
QString Rec(const QStringList &fields)
{
    QString record;
    // An empty field still adds its own carriage return, so each later field keeps its position;
    // an empty list gives an empty record.
    for (const QString &field : fields)
        record += field + u'\r';
    return record;
}

QString ZeroBill(const QString &room)
{
    return Rec({QStringLiteral("ROOMBILL"),
                room,
                QStringLiteral("0.00"),
                QStringLiteral("0.00"),
                QStringLiteral("0.00"),
                QStringLiteral("0.00"),
                {},
                {},
                {},
                {},
                {},
                {}});
}

// An XML attribute value that keeps its carriage returns.
QString Attr(const QString &text)
{
    // An XML parser turns a literal carriage return inside an attribute value into a space, which
    // would destroy the field separators of a record carried as PostNum. The character reference
    // survives parsing.
    QString value = text;
    return value.replace(u'\r', QStringLiteral("&#13;"));
}

// Runs each test on a fresh VDE driver. The kept undelivered action is stored under the link's
// name and not in the driver object, so it is cleared before and after each test; otherwise a
// notice kept by one test could be sent again in another.
class VdeTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("VDE"), RegisterPayTvDrivers);
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
    // The cast is unchecked and holds only because SetUp starts the rig with the VDE definition.
    ParseVDEClass &vde() { return static_cast<ParseVDEClass &>(*driver); }
};

// One action and the records the head end must get for it; an empty list means that nothing may be
// sent.
struct SendCase
{
    const char *xml;
    QStringList records;
};

// Sends each action through the same driver and compares the complete list of records, so an extra
// record fails a case just as a missing one does.
TEST_F(VdeTest, CheckInsAndCheckOutsOfTheRooms)
{
    // The room is filled with zeros to four digits, so 7 becomes 0007. Several different actions
    // must end in this same record.
    const QString out = Rec({QStringLiteral("CHECKOUT?"), QStringLiteral("0007"), QStringLiteral("U")});
    // A check-in without Tvright, or with 0 behind a star, checks the room out, whereas a data
    // change without Tvright checks it in; only an explicit 0 there checks it out. A missing
    // language becomes EN. Of a longer room number the last four digits stay, 12345 giving 2345,
    // and a blank room gives 0000. A check-out with share flag Y sends nothing, since another
    // guest stays in the room.
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="7" GuestNum="99" GuestName="Rossi" GuestFirstname="Anna" GuestTitle="Sig.ra" GuestLanguage="DE" Tvright="1"/>)",
         {Rec({QStringLiteral("CHECKIN"), QStringLiteral("0007"), QStringLiteral("Rossi"), QStringLiteral("Anna"),
               QStringLiteral("DE"), QStringLiteral("Sig.ra"), QStringLiteral(" "), QStringLiteral("99")})}},
        {R"(<GuestIn RoomNum="7"/>)", {out}},
        {R"(<GuestIn RoomNum="7" Tvright="*0"/>)", {out}},
        {R"(<GuestdataChange RoomNum="7" GuestName="Rossi"/>)",
         {Rec({QStringLiteral("CHECKIN"), QStringLiteral("0007"), QStringLiteral("Rossi"), QString(),
               QStringLiteral("EN"), QString(), QStringLiteral(" "), QString()})}},
        {R"(<GuestdataChange RoomNum="7" Tvright="0"/>)", {out}},
        {R"(<GuestOut RoomNum="7"/>)", {out}},
        {R"(<GuestOut RoomNum="7" GuestShareflag="N"/>)", {out}},
        {R"(<GuestOut RoomNum="7" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="12345"/>)",
         {Rec({QStringLiteral("CHECKOUT?"), QStringLiteral("2345"), QStringLiteral("U")})}},
        {R"(<GuestOut RoomNum=" "/>)",
         {Rec({QStringLiteral("CHECKOUT?"), QStringLiteral("0000"), QStringLiteral("U")})}},
        {R"(<PostAnswer RoomNum="7" AnswerStat="OK" PostNum="PAYTV"/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // The language as the object's table translates it (the rig's table
    // has DE and the default EN).
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_DE"), false, QStringLiteral("GER"));
    // The new table entry is written first and the driver initialised again, so that the check-in
    // below is translated with it.
    reinit();
    const QStringList sent = send(OutDoc(R"(<GuestIn RoomNum="7" GuestLanguage="DE" Tvright="1"/>)"));
    ASSERT_EQ(sent.size(), 1);
    // Items count from zero: record name 0, room 1, name 2, first name 3, language 4. The empty
    // names before it still hold their places.
    EXPECT_EQ(ParseVDEClass::GetRecItem(sent[0], 4), QStringLiteral("GER"));
}

// One record from the head end and the actions it must raise. A null monitor text means that the
// monitor is not checked for that case.
struct ReceiveCase
{
    QString record;
    std::vector<QString> actions; // without PostNum
    const char *monitor;
};

TEST_F(VdeTest, ChargesAndBillRequestsOfTheHeadEnd)
{
    // This record has no amount field, so the 925 expected below comes from the driver's charge
    // option. Room 0101 loses its leading zero, and 12:34 gets seconds to become 123400.
    const QString paytv = Rec({QStringLiteral("PAYTV"), QStringLiteral("0101"), QStringLiteral("960912"),
                               QStringLiteral("12:34"), QStringLiteral("Film")});
    // Pay-bar amounts become hundredths: both $12.50 and 12,50 give 1250, so a currency sign and a
    // decimal comma are accepted. Text that is no number gives 0 and raises no error. CHECKIN and
    // SERVBOOK from the head end raise no action, while the unknown HELLO also leaves a line on
    // the monitor.
    const ReceiveCase cases[] = {
        {paytv,
         {QStringLiteral(
             R"(<PostSimple ClearText="Film" Date="960912" PostType="C" RoomNum="101" Time="123400" TotalAmount="925"/>)")},
         nullptr},
        {Rec({QStringLiteral("PAYBAR"), QStringLiteral("101"), QStringLiteral("960912"), QStringLiteral("12:34"),
              QStringLiteral("Minibar"), QStringLiteral("$12.50")}),
         {QStringLiteral(
             R"(<PostSimple ClearText="Minibar" Date="960912" PostType="C" RoomNum="101" Time="123400" TotalAmount="1250"/>)")},
         nullptr},
        {Rec({QStringLiteral("PAYBAR"), QStringLiteral("101"), QStringLiteral("960912"), QStringLiteral("12:34"),
              QStringLiteral("Minibar"), QStringLiteral("12,50")}),
         {QStringLiteral(
             R"(<PostSimple ClearText="Minibar" Date="960912" PostType="C" RoomNum="101" Time="123400" TotalAmount="1250"/>)")},
         nullptr},
        {Rec({QStringLiteral("PAYBAR"), QStringLiteral("101"), QStringLiteral("960912"), QStringLiteral("12:34"),
              QStringLiteral("Minibar"), QStringLiteral("abc")}),
         {QStringLiteral(
             R"(<PostSimple ClearText="Minibar" Date="960912" PostType="C" RoomNum="101" Time="123400" TotalAmount="0"/>)")},
         nullptr},
        {Rec({QStringLiteral("ROOMBILL?"), QStringLiteral("0012")}),
         {QStringLiteral(R"(<PostInquiry PostInformation="12" RequestType="80"/>)")},
         nullptr},
        {Rec({QStringLiteral("ROOMBILL?"), QStringLiteral("0")}),
         {QStringLiteral(R"(<PostInquiry PostInformation="0" RequestType="80"/>)")},
         nullptr},
        {Rec({QStringLiteral("CHECKIN"), QStringLiteral("12")}), {}, nullptr},
        {Rec({QStringLiteral("SERVBOOK"), QStringLiteral("12")}), {}, nullptr},
        {Rec({QStringLiteral("HELLO"), QStringLiteral("12")}), {}, "Unexpected record."},
    };
    static const QRegularExpression postNum(QStringLiteral(" PostNum=\"[^\"]*\""));
    for (const ReceiveCase &c : cases) {
        // PostNum is cut out before the comparison to keep the expected texts short; the bill view
        // test checks its content.
        QStringList actions = receive(c.record);
        for (QString &a : actions)
            a.remove(postNum);
        EXPECT_EQ(actions, QStringList(c.actions.begin(), c.actions.end())) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        if (c.monitor) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QLatin1String(c.monitor)));
        }
    }
    // A room "000" loses its zeros and then has none: the required room is
    // missing, a numbered error.
    EXPECT_TRUE(receive(Rec({QStringLiteral("ROOMBILL?"), QStringLiteral("000")})).isEmpty());
    // The loop above expects no errors from its cases, so the single error counted here belongs to
    // the room 000.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
}

// Follows one bill through its steps: the request becomes a PostInquiry, the guest list a
// GuestBillRequest, and the bill the ROOMBILL record. PostNum ties the steps together: each answer
// of the PMS must bring it back, and from it the driver tells a bill view from other traffic.
TEST_F(VdeTest, TheBillViewFromRequestToFolioTotals)
{
    const QString request = Rec({QStringLiteral("ROOMBILL?"), QStringLiteral("0012")});
    receive(request);
    ASSERT_EQ(sink.received.size(), 1);
    // The PMS gets the whole request as PostNum and gives it back.
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(WithoutSchemaRef(sink.received[0]));
    doc.SelectRootElement();
    const QString postNum = doc.GetAttrNameVal(QStringLiteral("PostNum")).toString();
    // The value is read through a real XML parser, so equality proves that the carriage returns
    // were written as character references; literal ones would have come back as spaces.
    EXPECT_EQ(postNum, request);

    // PostNum takes the first place and the list items the second, so the same frame serves one
    // guest, two guests and none.
    const QString list = QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"%1\">%2</PostList>");
    // A single guest with a VideoRight other than 0 is the one case that leads on to the bill.
    // Nothing goes to the head end yet, as the totals are still unknown.
    EXPECT_TRUE(
        send(list.arg(Attr(postNum), QStringLiteral(R"(<PostListItem RoomNum="12" GuestNum="99" VideoRight="2"/>)")))
            .isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(WithoutSchemaRef(sink.received[0]).remove(QRegularExpression(QStringLiteral(" PostNum=\"[^\"]*\""))),
              QStringLiteral(R"(<GuestBillRequest RoomNum="12" GuestNum="99"/>)"));

    // Folio 1 adds up to 12.50 + 7.50 = 20.00, and the item of folio 5 is counted in the fourth
    // total. The 9.99 is left out because its display flag is 0, and the empty amount adds
    // nothing, so folios 2 and 3 stay at 0.00. BalanceAmount does not appear in the record.
    const QString bill
        = QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"12\" "
                         "GuestNum=\"99\" BalanceAmount=\"33\" PostNum=\"%1\">%2</GuestBillBalance>")
              .arg(Attr(postNum),
                   QStringLiteral(R"(<GuestBillItem ItemAmount="12.50" ItemdisplayFlag="1" FolioNum="1"/>)"
                                  R"(<GuestBillItem ItemAmount="7.50" ItemdisplayFlag="1" FolioNum="1"/>)"
                                  R"(<GuestBillItem ItemAmount="3.00" ItemdisplayFlag="1" FolioNum="5"/>)"
                                  R"(<GuestBillItem ItemAmount="9.99" ItemdisplayFlag="0" FolioNum="2"/>)"
                                  R"(<GuestBillItem ItemAmount="" ItemdisplayFlag="1" FolioNum="3"/>)"));
    EXPECT_EQ(send(bill), QStringList{Rec({QStringLiteral("ROOMBILL"),
                                           QStringLiteral("0012"),
                                           QStringLiteral("20.00"),
                                           QStringLiteral("0.00"),
                                           QStringLiteral("0.00"),
                                           QStringLiteral("3.00"),
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {}})});
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());

    // Two guests, or one without the bill-view right: zero totals at once.
    for (
        const QString &items :
        {QStringLiteral(
             R"(<PostListItem RoomNum="12" GuestNum="1" VideoRight="1"/><PostListItem RoomNum="12" GuestNum="2" VideoRight="1"/>)"),
         QStringLiteral(R"(<PostListItem RoomNum="12" GuestNum="1" VideoRight="0"/>)"), QString()}) {
        // The last list has no items and so no RoomNum; the 0012 in its answer can only come from
        // PostNum. The head end gets its answer in each case instead of waiting for a bill that
        // will not follow.
        EXPECT_EQ(send(list.arg(Attr(postNum), items)), QStringList{ZeroBill(QStringLiteral("0012"))})
            << items.toStdString();
        // No GuestBillRequest may go out here, or the PMS could answer with a bill for a request
        // already closed with zeros.
        EXPECT_TRUE(sink.received.isEmpty());
    }
    // A list that answers no bill request is shown, not answered.
    EXPECT_TRUE(send(list.arg(QStringLiteral("PAYTV&#13;12&#13;"), QString())).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseVDEClass/Send/ - error parsing PostList")));
    // The PMS refusing the bill request: zero totals.
    const QString refusal
        = QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"NG\" PostNum=\"%1\"/>");
    // The refusal names no room either, so the room is again taken from the request inside
    // PostNum.
    EXPECT_EQ(send(refusal.arg(Attr(postNum))), QStringList{ZeroBill(QStringLiteral("0012"))});
    // The same refusal for a charge sends nothing: the start of PostNum decides whether the head
    // end is owed a bill.
    EXPECT_TRUE(send(refusal.arg(QStringLiteral("PAYTV&#13;12&#13;"))).isEmpty());
}

TEST_F(VdeTest, TheOptionsAndTheirFallbacks)
{
    EXPECT_EQ(vde().payTvCharge(), 925);
    EXPECT_DOUBLE_EQ(vde().billViewMultiply(), 1.0);
    // A factor of 0 or one that is no number falls back to 100, not to the 1.0 that holds before
    // this test writes the option. A fraction such as 0.1 is accepted.
    const struct
    {
        const char *value;
        double multiply;
    } factors[] = {{"100", 100.0}, {"0.1", 0.1}, {"0", 100.0}, {"abc", 100.0}};
    for (const auto &f : factors) {
        WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QLatin1String(f.value));
        reinit();
        EXPECT_DOUBLE_EQ(vde().billViewMultiply(), f.multiply) << f.value;
    }
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("100"));
    setOption(QStringLiteral("_PayTV_Charge"), QStringLiteral("500"));
    reinit();
    EXPECT_EQ(vde().payTvCharge(), 500);
    // The references for the carriage returns stand in the text already, so Attr is not needed.
    const QString bill = QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"12\" "
                                        "GuestNum=\"99\" BalanceAmount=\"33\" PostNum=\"ROOMBILL?&#13;12&#13;\">"
                                        "<GuestBillItem ItemAmount=\"12.5\" ItemdisplayFlag=\"1\" FolioNum=\"2\"/>"
                                        "</GuestBillBalance>");
    const QStringList sent = send(bill);
    ASSERT_EQ(sent.size(), 1);
    // Item 3 is the total of folio 2, after the record name, the room and folio 1. With the factor
    // 100 the amount 12.5 becomes 1250.00.
    EXPECT_EQ(ParseVDEClass::GetRecItem(sent[0], 3), QStringLiteral("1250.00"));

    // The charge is given in hundredths, as 925 or 500; the notation 9.25 makes Init fail with
    // message box 50 instead of being rounded.
    setOption(QStringLiteral("_PayTV_Charge"), QStringLiteral("9.25"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().msgBox, 50);
}

TEST_F(VdeTest, AnUndeliveredNoticeIsKeptAndSentAgainAtTheLinkStart)
{
    const QString guestIn = OutDoc(R"(<GuestIn RoomNum="7" Tvright="1"/>)");
    // This result bit stands for a failed delivery, upon which the driver keeps the action. It
    // stays set until it is reset below.
    sink.sendResultBits = 8;
    send(guestIn);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // The action itself is kept, not the record made from it, so it is translated anew when it is
    // sent again.
    EXPECT_EQ(kept, guestIn);
    // A sharer's check-out is not kept.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // Delivery still fails at this point, but the action produces no record, so there is nothing
    // to deliver later.
    send(OutDoc(R"(<GuestOut RoomNum="7" GuestShareflag="Y"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The kept action was cleared for the sharer's case and is put back by hand for the link
    // start.
    SaveLinkProtRec(QStringLiteral("QOR1"), guestIn);

    sink.sendResultBits = 0;
    // Delivery must work again and the link state must ask for a start before the LinkStart is
    // sent, since that one call also sends the kept action.
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("CHECKIN\r0007\r")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Twelve actions in all reach the PMS side during the start, with LinkAlive as the last of
    // them.
    EXPECT_EQ(sink.received.size(), 1 + 10 + 1);
    // Once delivered, the kept action must be gone, or each further link start would check the
    // room in again.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(VdeTest, ABrokenDocumentOrAnAmountThatIsNoNumberEndsInTheErrorPath)
{
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    // The caller learns of the failure from bit 0x40 of the result; the error entry names the
    // driver's Send as its source.
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVDEClass/Send/")));
    result = 0;
    // Unlike a pay-bar amount, which falls back to 0, a bill item that is no number fails the
    // whole bill, so the head end gets no record with a wrong total.
    EXPECT_TRUE(send(QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"12\" "
                                    "GuestNum=\"99\" BalanceAmount=\"33\" PostNum=\"ROOMBILL?&#13;12&#13;\">"
                                    "<GuestBillItem ItemAmount=\"abc\" ItemdisplayFlag=\"1\"/></GuestBillBalance>"),
                     &result)
                    .isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    EXPECT_EQ(sink.errors.size(), 1u);
}

// Amounts are currency values: a pay-bar amount whose hundredfold, or a
// folio's total of two items, does not fit one is the overflow error of the
// record, never a wrapped amount.
TEST_F(VdeTest, APayBarAmountOrAFolioTotalBeyondTheCurrencyIsAnOverflow)
{
    static const QRegularExpression postNum(QStringLiteral(" PostNum=\"[^\"]*\""));
    // A currency value has four decimals and ends at 922337203685477.5807. A hundred times
    // 9223372036854.7758 is 922337203685477.58, which just fits and is rounded to 922337203685478;
    // with .7759 it is 922337203685477.59 and too large. The third amount fits by itself but not
    // its hundredfold.
    const struct
    {
        const char *amount;
        const char *total; // nullptr: the overflow error
    } charges[] = {
        {"9223372036854.7758", "922337203685478"},
        {"9223372036854.7759", nullptr},
        {"922337203685477", nullptr},
    };
    for (const auto &c : charges) {
        SCOPED_TRACE(c.amount);
        sink.errors.clear();
        QStringList actions = receive(Rec({QStringLiteral("PAYBAR"), QStringLiteral("101"), QStringLiteral("960912"),
                                           QStringLiteral("12:34"), QStringLiteral("Minibar"),
                                           QLatin1String(c.amount)}));
        for (QString &a : actions)
            a.remove(postNum);
        if (c.total) {
            EXPECT_EQ(actions, QStringList{QStringLiteral(R"(<PostSimple ClearText="Minibar" Date="960912" PostType="C" RoomNum="101" Time="123400" TotalAmount="%1"/>)")
                                               .arg(QLatin1String(c.total))});
            EXPECT_TRUE(sink.errors.empty());
        } else {
            // The overflowing charge is dropped as a whole: the PMS gets no posting, not even one
            // with amount 0.
            EXPECT_TRUE(actions.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVDEClass/Received/")))
                << sink.errors[0].source.toStdString();
        }
    }

    // Both items take the same amount and the same folio, so one argument sets two equal summands.
    const QString bill = QStringLiteral(
        "<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"12\" GuestNum=\"99\" "
        "BalanceAmount=\"0\" PostNum=\"ROOMBILL?&#13;12&#13;\">"
        "<GuestBillItem ItemAmount=\"%1\" ItemdisplayFlag=\"1\" FolioNum=\"2\"/>"
        "<GuestBillItem ItemAmount=\"%1\" ItemdisplayFlag=\"1\" FolioNum=\"2\"/></GuestBillBalance>");
    sink.errors.clear();
    // Twice 400000000000000 is 800000000000000, still below the limit, and is shown in full with
    // two decimals.
    EXPECT_EQ(send(bill.arg(QStringLiteral("400000000000000"))),
              QStringList{Rec({QStringLiteral("ROOMBILL"), QStringLiteral("0012"), QStringLiteral("0.00"),
                               QStringLiteral("800000000000000.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                               {}, {}, {}, {}, {}, {}})});
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    qint32 result = 0;
    // Each 500000000000000 fits by itself, but their sum of 1000000000000000 does not, so it is
    // the addition that must notice the overflow.
    EXPECT_TRUE(send(bill.arg(QStringLiteral("500000000000000")), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVDEClass/Send/")));
}

} // namespace
