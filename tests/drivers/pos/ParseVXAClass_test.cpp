// The VXA point-of-sale driver on the rig: inquiries and postings from a
// workstation to PostInquiry and PostRequest, the PMS's answers back to the
// workstation whose request is pending, the amounts and the masking.
#include "drivers/common/DriverRig.h"

#include "core/RecordFields.h"
#include "drivers/pos/ParseVXAClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The driver takes PostNum "01" and WSNum "1" from the first two characters, and the answers
// repeat all 18 of them.
const QString Header = QStringLiteral("01HEADER FIELD    "); // W = 2, then 16 characters
const QChar Stx(0x02);

// A workstation record: the header, 0x02, then fields at positions after
// the header (H + n, from 1).
QString Record(QChar kind, const QString &info, std::initializer_list<std::pair<int, QString>> fields = {})
{
    // Counted from the header, 0x02 is position 1, the kind 3 and the info 5 to 20. An inquiry
    // ends there, 38 characters long.
    QString record = Header.left(18) + Stx + QStringLiteral(" ") + kind + QStringLiteral(" ")
                     + AlignLeft(info, QStringLiteral(" "), 16);
    if (fields.size() == 0)
        return record;
    // Fills up to position 190 after the header, 208 characters in all, so that the fields are put
    // into existing blanks.
    record += QString(190 - 20, u' ');
    for (const auto &[at, text] : fields)
        PutField(record, text, qint16(18 + at), qint16(text.size()), QStringLiteral(" "), 0);
    return record;
}

// There is no SetUp here: a test has to call startWith before it uses the driver, with the
// exception of the amount test, which calls a static method.
class VxaTest : public DriverRig
{
protected:
    // By default payment method 9 is a room method, which is what roomPosting uses in its "009".
    void startWith(const QString &typeAttrs = QStringLiteral(R"(VXA_RoomPaymethod="9")"))
    {
        start(QStringLiteral("VXA"), RegisterPosDrivers, typeAttrs);
    }
    // A room posting of 45.10 to room 103 for the guest GUEST.
    static QString roomPosting()
    {
        // The three amounts differ in form on purpose: a point, a comma with one decimal, and a
        // trailing minus. They must arrive as 4510, 4010 and -150.
        return Record(u'2', QStringLiteral("103"),
                      {{25, QStringLiteral("103/GUEST")}, {41, QStringLiteral("1")}, {46, QStringLiteral("0042")},
                       {50, QStringLiteral("005")}, {53, QStringLiteral("030")}, {56, QStringLiteral("1234")},
                       {64, QStringLiteral("0002")}, {68, QStringLiteral("009")}, {71, QStringLiteral("     45.10")},
                       {81, QStringLiteral("      40,1")}, {131, QStringLiteral("      1.5-")}});
    }
};

// The amount is converted as text. Either separator is taken, one decimal is filled up to two, and
// a minus at the end moves to the front.
TEST_F(VxaTest, AmountsBecomeWholeHundredths)
{
    // " 0.005 " gives "000": the blanks go, the third decimal is cut and not rounded, and the
    // leading zeros stay. Empty input gives a single "0".
    const std::pair<const char *, const char *> cases[] = {
        {"45.1", "4510"}, {"100.57", "10057"}, {"7", "700"}, {"12,5-", "-1250"}, {"", "0"}, {" 0.005 ", "000"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ParseVXAClass::ConvertAmount(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // A point and a comma together are refused with an error, so a thousands separator cannot be
    // misread as the decimal one.
    EXPECT_THROW(ParseVXAClass::ConvertAmount(QStringLiteral("1.234,5")), RaisedError);
}

// The driver keeps the inquiry until the PMS answers, because the answer needs the header of the
// workstation's record, which the PMS does not return.
TEST_F(VxaTest, AnInquiryIsKeptAndAnsweredWithTheGuestList)
{
    startWith();
    const QStringList actions = receive(Record(u'1', QStringLiteral("I/205")));
    // The "I/" in front of the room is dropped, so PostInformation is the bare 205.
    EXPECT_EQ(actions, ActionTexts({R"(<PostInquiry PostNum="01" PostInformation="205" RequestType="14" MaximumGuestsNum="6" Date="260105" Time="120000" WSNum="1"/>)"}));
    const QStringList sent = send(QStringLiteral(
        R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="01" WSNum="1"><PostListItem RoomNum="205" GuestName="Alpha"/><PostListItem RoomNum="205" GuestName="Beta"/></PostList>)"));
    // The answer is the kept header, 0x02, a blank and the kind of the request, then 16 characters
    // for each guest with the name in capitals.
    EXPECT_EQ(sent, QStringList{Header.left(18) + Stx + QStringLiteral(" 1") + QStringLiteral("205/ALPHA       ")
                                + QStringLiteral("205/BETA        ")});
    // Answered once: a second answer finds no request.
    send(QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="01" WSNum="1" AnswerStat="NG"/>)"));
    // The list has used up the request, so a further answer with the same WSNum and PostNum is an
    // error and nothing is sent.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_ItemNotFound);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Request for WSNum=\"1\"/PostNum=\"01\" not found in moVXAQueue"));
    EXPECT_TRUE(sink.sent.isEmpty());
}

// The guest list goes to the workstation in the driver node's code page;
// a name that the code page changed carries the umlaut flag.
TEST_F(VxaTest, TheGuestListIsInTheCodePageAndFlagsTheNamesItChanged)
{
    startWith(QStringLiteral(R"(VXA_RoomPaymethod="9" VXA_UmlauteFlag="_")"));
    // These settings are written after the driver has started and still have to take effect on the
    // list sent below.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ParseCharSet"), false, QStringLiteral("20127"));
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("CharPlaceHolder_Def"), false,
              QStringLiteral("|GE_UML||"));
    receive(Record(u'1', QStringLiteral("I/205")));
    const QStringList sent = send(QStringLiteral(
        R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="01" WSNum="1"><PostListItem RoomNum="205" GuestName="Müller"/><PostListItem RoomNum="205" GuestName="Alpha"/></PostList>)"));
    EXPECT_TRUE(sink.errors.empty());
    // The flag takes the last of the 16 characters: "205/MUELLER" is 11 long, then four blanks and
    // "_". ALPHA was not changed and ends in a blank.
    EXPECT_EQ(sent, QStringList{Header.left(18) + Stx + QStringLiteral(" 1") + QStringLiteral("205/MUELLER    _")
                                + QStringLiteral("205/ALPHA       ")});
}

// The PMS may take its time: a request waits for its answer however long.
TEST_F(VxaTest, ARequestWaitsForItsAnswerAsLongAsItTakes)
{
    startWith();
    receive(Record(u'1', QStringLiteral("I/205")));
    // Lets the loop run between request and answer, so that a timeout on the kept request would
    // show up.
    loop.pump(60 * 1000);
    const QStringList sent = send(QStringLiteral(
        R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="01" WSNum="1"><PostListItem RoomNum="205" GuestName="Alpha"/></PostList>)"));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();
    EXPECT_EQ(sent, QStringList{Header.left(18) + Stx + QStringLiteral(" 1") + QStringLiteral("205/ALPHA       ")});
}

// The PMS's answer has a room but no guest name. The GUEST in the reply can therefore come only
// from the kept posting.
TEST_F(VxaTest, ARoomPostingBecomesAPostRequestAndItsAnswerNamesTheGuest)
{
    startWith();
    const QStringList actions = receive(roomPosting());
    ASSERT_EQ(actions.size(), 1);
    const QString posting = actions.first();
    // The attributes are looked for one by one, so their order in the action does not matter.
    // PaymentMethod loses its leading zeros, while SalesOutlet, UserID and Covers keep theirs.
    for (const char *part : {R"(RoomNum="103")", R"(GuestName="GUEST")", R"(PostInformation="103")",
                             R"(PostListItemNum="1")", R"(TotalAmount="4510")", R"(Subtotal1="4010")",
                             R"(Tip="-150")", R"(PaymentMethod="9")", R"(SalesOutlet="005")", R"(UserID="0042")",
                             R"(CheckNum="1234")", R"(Covers="0002")", R"(RequestType="14")", R"(PostType="C")",
                             R"(CreditlimitOverride="N")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << "\n" << posting.toStdString();
    EXPECT_EQ(send(QStringLiteral(
                  R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="01" WSNum="1" AnswerStat="OK" RoomNum="103"/>)")),
              QStringList{Header.left(18) + Stx + QStringLiteral(" 2103/GUEST       ")});
}

TEST_F(VxaTest, ACashSettlementCarriesNoCardNumberAndIsMaskedOnTheMonitor)
{
    startWith();
    // Payment 002 is not the room method 9, so the 16 digits in the info field are no room and
    // must not reach the PMS as PostInformation.
    const QString cash = Record(u'2', QStringLiteral("4111111111111111"),
                                {{41, QStringLiteral("0")}, {68, QStringLiteral("002")}, {71, QStringLiteral("10")}});
    const QStringList actions = receive(cash);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions.first().contains(QStringLiteral(R"(RequestType="1")")));
    EXPECT_FALSE(actions.first().contains(QStringLiteral("PostInformation=")));
    EXPECT_FALSE(actions.first().contains(QStringLiteral("PostListItemNum=")));
    const QString shown = driver->GetMonMask(Variant::array({Variant(cash), Variant(cash)}));
    EXPECT_FALSE(shown.contains(QStringLiteral("4111111111111111"))) << shown.toStdString();
    // The mask replaces characters without removing them, so positions on the monitor still match
    // the record.
    EXPECT_EQ(shown.size(), cash.size());
}

// Three kinds of bad input are told apart: a record too short to read is queued back unchanged, a
// bad amount gets an error text, and an unknown kind just a monitor line.
TEST_F(VxaTest, ShortRecordsAreEchoedAndBadAmountsAnswered)
{
    startWith();
    EXPECT_TRUE(receive(QStringLiteral("01short")).isEmpty());
    EXPECT_EQ(queued(), QStringList{QStringLiteral("01short")});
    const QString bad = Record(u'2', QStringLiteral("103"), {{68, QStringLiteral("009")}, {71, QStringLiteral("1.234,5")}});
    EXPECT_TRUE(receive(bad).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAmntValue);
    // last() is needed because the echo of the short record is still in the queue. The error text
    // fills the 16 characters behind the kind.
    EXPECT_EQ(queued().last(), Header.left(18) + Stx + QStringLiteral(" 2/ERR AMNT FORMAT"));
    receive(Record(u'7', QStringLiteral("x")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record.")));
}

TEST_F(VxaTest, TheLinkAsksForTheRoomPaymentMethodsAndTakesThem)
{
    // Starts without VXA_RoomPaymethod, so the room methods can come only from the LinkPmsConf
    // sent below.
    startWith(QString());
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    const QString description = ActionText(sink.received.first());
    EXPECT_TRUE(description.contains(QStringLiteral(R"(RequestType="1025")"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral(R"(InterfaceFamily="PO")")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Without a room payment method from the PMS a typed room makes a room posting.
    send(QStringLiteral(R"(<LinkPmsConf RoomPayMethod="7,9" DefRef9="PosGfnInPI:0|PmsPrnConf:0"/>)"));
    EXPECT_TRUE(sink.errors.empty());
    // The posting has payment 009, which has to match the 9 in the list "7,9".
    const QStringList actions = receive(roomPosting());
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions.first().contains(QStringLiteral(R"(PostInformation="103")"))) << "payment 9 is a room method";
}

} // namespace
