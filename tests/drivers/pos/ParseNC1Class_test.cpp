// The NC1 point-of-sale driver on the rig: room and account inquiries and
// postings of the register at the positions of its model, the guest lists,
// confirmations and refusals built from the echoed record, the refusals the
// driver makes itself through the send road, and the variants' differences.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Positions count from 1, so position 2 is index 1. The text overwrites as many characters as it
// has, and the record keeps its length only while the text ends inside it.
void Put(QString &record, int position, const QString &text)
{
    record.replace(position - 1, text.size(), text);
}

// A model-0 register record of the type: terminal T001, workstation 5,
// room 00101, guest selector, payment number, total 25.00 and the amounts.
QString Record(QChar type, QChar selector = u'2', const QString &payment = QStringLiteral("00"), int length = 161)
{
    // Never built shorter than 161, so that each field below lands inside the blanks; the cut to a
    // shorter length comes last.
    QString r(qMax(length, 161), u' ');
    Put(r, 2, QStringLiteral("T001"));
    Put(r, 11, QString(type));
    Put(r, 18, QStringLiteral("5"));
    Put(r, 29, QStringLiteral("CHK001"));
    Put(r, 35, QStringLiteral("00002500"));
    Put(r, 43, QStringLiteral("XR01"));
    Put(r, 48, QStringLiteral("OUT1"));
    // For the account types the same position 52 holds a two-digit payment number, for the others
    // a five-digit room.
    if (type == u'+' || type == u',' || type == u'-')
        Put(r, 52, payment);
    else
        Put(r, 52, QStringLiteral("00101"));
    Put(r, 61, QString(selector));
    // A second room, different from the 00101 at 52, so a test can tell which of the two a posting
    // took.
    Put(r, 73, QStringLiteral("00205"));
    Put(r, 78, QStringLiteral("002"));
    Put(r, 81, QStringLiteral("03"));
    Put(r, 86, QStringLiteral("U07"));
    // In order these are raised as Tip, Tax1, Subtotal1 and Subtotal2, and the seventh as
    // Discount1. The non-zero values all differ, so an amount under the wrong name is noticed;
    // zero fields raise no attribute.
    const char *const amounts[]
        = {"000000100", "000000200", "000001000", "000000300", "000000000", "000000000", "000000050", "000000000"};
    // Nine digits each without a gap: the first starts at 89, the eighth at 89 + 7 * 9 = 152 and
    // ends at 160.
    for (int k = 0; k < 8; ++k)
        Put(r, 89 + k * 9, QLatin1String(amounts[k]));
    // A length of 88 ends right before the first amount, which gives a record without amounts.
    return r.left(length);
}

// Shared by the room and account postings made from an uncut Record. Amounts lose their leading
// zeros (000001000 becomes 1000), while Covers and ServingTime keep theirs. The record has no date
// or time field, so Date and Time do not come from the register.
const char *const PostingAttrs
    = R"(CheckNum="CHK001" Covers="002" CrossReference1="XR01" Date="260105" Discount1="50" PostType="C" )"
      R"(SalesOutlet="OUT1" ServingTime="03" Subtotal1="1000" Subtotal2="300" Tax1="200" Time="120000" Tip="100" UserID="U07")";

// Each test begins with the base type NC1 and starts the rig again through startType for other
// types or options. PostNum ties both directions together: the driver puts the register record in
// it, and list and answer hand it back.
class Nc1Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("NC1"), RegisterPosDrivers); }
    void startType(const char *type, const QString &options = QString())
    {
        start(QLatin1String(type), RegisterPosDrivers, options);
    }
    // Returns the one action raised for the record, without the PostNum that repeats the whole
    // record. Any other number of actions gives a text such as "(0 actions)", which matches no
    // expected action and shows the count in the failure.
    QString raisedWithout(const QString &record, const char *drop = "PostNum")
    {
        const QStringList raised = receive(record);
        if (raised.size() != 1)
            return QStringLiteral("(%1 actions)").arg(raised.size());
        QString text = raised[0];
        // The blank before the name belongs to the pattern: it goes with the attribute and keeps
        // longer names that merely end in the dropped one from matching.
        text.remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QLatin1String(drop))));
        return text;
    }
    // Guests are numbered from 1, so a sent line shows which item it came from. The record goes in
    // unescaped here and in answer: one of type " would end the PostNum attribute early.
    QString list(const QString &postNum, int guests)
    {
        QString items;
        for (int i = 1; i <= guests; ++i)
            items += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Guest%1"/>)").arg(i);
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
            .arg(postNum, items);
    }
    QString answer(const QString &postNum, const QString &attrs)
    {
        return QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)")
            .arg(postNum, attrs);
    }
};

TEST_F(Nc1Test, InquiriesAndPostingsOfTheRegisterGoToThePms)
{
    struct Case
    {
        QString record;
        QString action;
    };
    const QString posting = QString::fromLatin1(PostingAttrs);
    // Selector 2 becomes PostListItemNum 2. Selector 7 lies beyond the 6 guests an inquiry asks
    // for and counts as no choice, like 0. Account inquiries ask with RequestType 1, room
    // inquiries with 12.
    const Case cases[] = {
        {Record(u'\''),
         QStringLiteral(R"(<PostInquiry MaximumGuestsNum="6" PostInformation="101" RequestType="12" WSNum="5"/>)")},
        {Record(u')'),
         QStringLiteral(
             R"(<PostRequest %1 PaymentMethod="0" PostInformation="101" PostListItemNum="2" TotalAmount="2500" WSNum="5"/>)")
             .arg(posting)},
        // No guest chosen: the room's guest list is asked for.
        {Record(u')', u'0'),
         QStringLiteral(R"(<PostInquiry MaximumGuestsNum="6" PostInformation="101" RequestType="12" WSNum="5"/>)")},
        {Record(u')', u'7'),
         QStringLiteral(R"(<PostInquiry MaximumGuestsNum="6" PostInformation="101" RequestType="12" WSNum="5"/>)")},
        {Record(u'+', u' ', QStringLiteral("04")),
         QStringLiteral(R"(<PostInquiry MaximumGuestsNum="6" PaymentMethod="4" RequestType="1" WSNum="5"/>)")},
        {Record(u',', u' ', QStringLiteral("04")),
         QStringLiteral(R"(<PostRequest %1 CreditlimitOverride="N" PaymentMethod="4" TotalAmount="2500" WSNum="5"/>)")
             .arg(posting)},
        // Shorter than the first amount: the fields before it only.
        {Record(u',', u' ', QStringLiteral("04"), 88),
         QStringLiteral(
             R"(<PostRequest CheckNum="CHK001" CreditlimitOverride="N" CrossReference1="XR01" Date="260105" )"
             R"(PaymentMethod="4" PostType="C" SalesOutlet="OUT1" ServingTime="03" Time="120000" TotalAmount="2500" WSNum="5"/>)")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(raisedWithout(c.record), ActionText(c.action)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // The whole record travels in PostNum.
    EXPECT_TRUE(receive(Record(u'\'')).value(0).contains(QStringLiteral("PostNum=\"") + Record(u'\'') + u'"'));
    // A negative posting signs every amount.
    const QString negative = raisedWithout(Record(u'-', u' ', QStringLiteral("04")));
    // The amounts in the record are unsigned (00002500); the sign comes from the type alone.
    for (const char *part : {R"(TotalAmount="-2500")", R"(Tip="-100")", R"(Subtotal1="-1000")", R"(Discount1="-50")"})
        EXPECT_TRUE(negative.contains(QLatin1String(part))) << part << " " << negative.toStdString();
    // Position 47 is the gap Record leaves between XR01 and OUT1. A 3 there marks a repeated
    // posting, which must not reach the PMS a second time.
    QString repost = Record(u')');
    Put(repost, 47, QStringLiteral("3"));
    EXPECT_TRUE(receive(repost).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Re-Posting, record will be ignored")));
    // A blank payment number leaves an account posting without an account, so it raises nothing.
    EXPECT_TRUE(receive(Record(u',', u' ', QStringLiteral("  "))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record ignored, account information is missing.")));
    EXPECT_TRUE(receive(Record(u'x')).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record")));
    // With default options these types cause neither an action nor a refusal. With account
    // postings switched off the same four are refused with 111, as the refusal test shows.
    for (QChar other : {u'"', u'p', u'q', u'r'}) {
        EXPECT_TRUE(receive(Record(other)).isEmpty());
        EXPECT_TRUE(host.queued.empty());
    }
}

TEST_F(Nc1Test, RoomPaymentNumbersFromThePmsPostToTheAccountsRoom)
{
    // Has to reach the driver before the records do. The entries 4 and 9 match the payment numbers
    // 04 and 09; the posting then takes its room from position 73.
    send(QStringLiteral(R"(<LinkPmsConf RoomPayMethod="4,9"/>)"));
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? std::string() : sink.errors[0].descr.toStdString());
    const QString posting = raisedWithout(Record(u',', u' ', QStringLiteral("04")));
    EXPECT_TRUE(posting.contains(QStringLiteral("PostInformation=\"205\""))) << posting.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral("PostListItemNum=\"1\"")));
    // An account inquiry outside the list goes out with RequestType 1; a listed number turns it
    // into a room inquiry.
    const QString inquiry = raisedWithout(Record(u'+', u' ', QStringLiteral("09")));
    EXPECT_TRUE(inquiry.contains(QStringLiteral("RequestType=\"12\""))) << inquiry.toStdString();
}

TEST_F(Nc1Test, TheDriversOwnRefusalsGoThroughTheSendRoad)
{
    startType("NC1", QStringLiteral(
                         "NC1_PostRequest_GuestList=\"1\" NC1_AccountPostings=\"N\" NC1_CreditLimitOverride=\"4, 8\""));
    // The refusal keeps the register's positions: terminal at 2, a 1 at 11 where the record had
    // its type, workstation at 18, then the three-digit code, 21 characters in all.
    const QString refusal106 = QStringLiteral(" T001     1      5106");
    const QString refusal111 = QStringLiteral(" T001     1      5111");
    // With default options this posting with selector 0 leads to a guest list inquiry. With the
    // guest list option at 1 it is refused with 106 and the PMS gets no action.
    EXPECT_TRUE(receive(Record(u')', u'0')).isEmpty());
    EXPECT_EQ(queued(), QStringList{refusal106}) << queued().join(u'|').toStdString();
    EXPECT_EQ(host.queued.at(0).priority, 4);
    for (QChar type : {u'+', u',', u'-', u'"', u'p', u'q', u'r'}) {
        // Emptied for each type, because the comparison expects exactly one refusal in the queue.
        host.queued.clear();
        EXPECT_TRUE(receive(Record(type, u' ', QStringLiteral("04"))).isEmpty());
        EXPECT_EQ(queued(), QStringList{refusal111}) << QString(type).toStdString();
    }
    // Back as DataThrough it goes out unchanged.
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough Cryptogram="%1"/>)").arg(refusal111)), QStringList{refusal111});
}

TEST_F(Nc1Test, GuestListsAreSentAsLinesOfTheEchoedRecord)
{
    // Eighteen characters with a 3 at position 11, where confirmations have 0 and refusals 1. The
    // code, twelve blanks and a guest field of 22 follow, 18 + 3 + 12 + 22 = 55, and the line is
    // filled up to 57.
    const QString head = QStringLiteral(" T001     3      5");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // Lines before the last have code 000, so a single line has 102 at once. Asking for guest 4 of
    // 3 is refused with 106. An account inquiry has to lead to one guest: two are refused with
    // 111.
    const Case cases[] = {
        // A posting without a guest: every guest, 102 on the last line.
        {list(Record(u')', u'0'), 3),
         {(head + QStringLiteral("000") + QString(12, u' ') + QStringLiteral(" 1 GUEST1").leftJustified(22))
              .leftJustified(57),
          (head + QStringLiteral("000") + QString(12, u' ') + QStringLiteral(" 2 GUEST2").leftJustified(22))
              .leftJustified(57),
          (head + QStringLiteral("102") + QString(12, u' ') + QStringLiteral(" 3 GUEST3").leftJustified(22))
              .leftJustified(57)}},
        // An inquiry naming guest 2 gets that guest alone.
        {list(Record(u'(', u'2'), 3),
         {(head + QStringLiteral("102") + QString(12, u' ') + QStringLiteral(" 2 GUEST2").leftJustified(22))
              .leftJustified(57)}},
        {list(Record(u'(', u'4'), 3), {QStringLiteral(" T001     1      5106")}},
        {list(Record(u'+', u' ', QStringLiteral("04")), 2), {QStringLiteral(" T001     1      5111")}},
        {list(Record(u'+', u' ', QStringLiteral("04")), 1),
         {(head + QStringLiteral("102") + QString(12, u' ') + QStringLiteral(" 1 GUEST1").leftJustified(22))
              .leftJustified(57)}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // Index 33 is where the guest field starts. This type puts four blanks before the two-digit
    // selector, and the option leaves the name in the PMS's own case.
    startType("NC1_DMB", QStringLiteral("NC1_DMB_GuestSelectorLength=\"2\" NC1_DMB_SendNameUppercase=\"N\""));
    EXPECT_EQ(send(list(Record(u'\''), 1)).value(0).mid(33, 22), QStringLiteral("    01 Guest1").leftJustified(22));
    // Model 1 sends lines of 72 characters instead of 57, but the guest field still starts at
    // index 33. Selector length 2 turns " 3" into "03".
    startType("NC1", QStringLiteral("NC1_GuestSelectorLength=\"2\" NC1_ModelSelection=\"1\""));
    const QStringList sent = send(list(Record(u'\''), 3));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].mid(33, 22), QStringLiteral("03 GUEST3").leftJustified(22));
    EXPECT_EQ(sent[2].size(), 72);
}

TEST_F(Nc1Test, ThePmsAnswerBecomesAConfirmationOrARefusal)
{
    struct Case
    {
        QString postNum;
        const char *attrs;
        QStringList sent;
    };
    // What is sent depends on the type echoed in PostNum as well as on AnswerStat: OK confirms a
    // posting and sends nothing for an inquiry. GuestFormattedname wins over GuestName, and
    // without RoomNum the slash follows the zeros directly. OK is compared with its case, so "ok"
    // is refused with 111.
    const Case cases[] = {
        {Record(u')'),
         R"(AnswerStat="OK" RoomNum="101" GuestName="Smith")",
         {QStringLiteral(" T001     0      5101000000000000101/SMITH").leftJustified(57)}},
        {Record(u')'),
         R"(AnswerStat="OK" GuestName="Smith" GuestFormattedname="Mr Smith")",
         {QStringLiteral(" T001     0      5101000000000000/MR SMITH").leftJustified(57)}},
        {Record(u'\''), R"(AnswerStat="OK")", {}},
        // A posting the PMS refuses is refused to the register.
        {Record(u')'), R"(AnswerStat="FX")", {QStringLiteral(" T001     1      5103")}},
        {Record(u')'), R"(AnswerStat="NG")", {QStringLiteral(" T001     1      5106")}},
        {Record(u')'), R"(AnswerStat="IA")", {QStringLiteral(" T001     1      5106")}},
        {Record(u','), R"(AnswerStat="UR")", {QStringLiteral(" T001     1      5111")}},
        {Record(u'\''), R"(AnswerStat="ok")", {QStringLiteral(" T001     1      5111")}},
        {Record(u'x'), R"(AnswerStat="OK")", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(answer(c.postNum, QLatin1String(c.attrs))), c.sent)
            << c.attrs << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // This line comes from the loop's last case, type x, which is neither inquiry nor posting;
    // keep that case last.
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseNC1Class/Send/ Parser - error parsing send record")));
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl3, QStringLiteral("ParseNC1Class/Send/ Parser is not configured to send this record")));
}

TEST_F(Nc1Test, TheVariantsDiffer)
{
    // The base type turns the tip of this same record into -100; here the total is signed and the
    // tip stays positive.
    startType("NC1_SPS");
    const QString sps = raisedWithout(Record(u'-', u' ', QStringLiteral("04")));
    EXPECT_TRUE(sps.contains(QStringLiteral("TotalAmount=\"-2500\""))) << sps.toStdString();
    EXPECT_TRUE(sps.contains(QStringLiteral("Tip=\"100\"")));
    // Model 0 with the total taken from the third amount field (Subtotal1).
    startType("NC1", QStringLiteral("NC1_TotalAmount_Field=\"3\""));
    EXPECT_TRUE(raisedWithout(Record(u')')).contains(QStringLiteral("TotalAmount=\"1000\"")));
    // NC7 reads model-1 positions and cuts its refusals to 57.
    startType("NC1_NC7", QStringLiteral("NC1_NC7_AccountPostings=\"N\""));
    // Ends exactly with the last amount: thirteen fields of ten digits from 95 on, the last at 95
    // + 12 * 10 = 215 up to 224. Against model 0 the room moves from 52 to 54 and the selector
    // from 61 to 62.
    QString r(224, u' ');
    Put(r, 2, QStringLiteral("T002"));
    Put(r, 11, QStringLiteral(")"));
    Put(r, 18, QStringLiteral("7"));
    Put(r, 35, QStringLiteral("0000001500"));
    Put(r, 54, QStringLiteral("00303"));
    Put(r, 62, QStringLiteral("1"));
    Put(r, 95, QStringLiteral("0000000010"));
    for (int i = 1; i <= 4; ++i)
        Put(r, 95 + i * 10, QStringLiteral("00000000%1").arg(i, 2, 10, QLatin1Char('0')));
    // Subtotal1 to Subtotal8 start at 145, behind the tip and four taxes, and hold 100 to 800, so
    // each value tells its field.
    for (int i = 1; i <= 8; ++i)
        Put(r, 95 + (4 + i) * 10, QStringLiteral("000000%1").arg(i * 100, 4, 10, QLatin1Char('0')));
    const QString nc7 = raisedWithout(r);
    for (const char *part : {R"(PostInformation="303")", R"(TotalAmount="1500")", R"(Tip="10")", R"(Tax4="4")",
                             R"(Subtotal8="800")", R"(WSNum="7")"})
        EXPECT_TRUE(nc7.contains(QLatin1String(part))) << part << " in " << nc7.toStdString();
    // Tip, four taxes and eight subtotals fill all thirteen amounts; this layout has no discount.
    EXPECT_FALSE(nc7.contains(QStringLiteral("Discount1")));
    // Terminal, type and workstation stand at the same positions in both models, so a model-0
    // record is enough to cause the refusal.
    receive(Record(u'+'));
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued().at(0).size(), 57);
    startType("NC1_DMB");
    // Set before LinkStart is sent, so that the driver answers with its link description, the
    // first entry in received.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"MB\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"2.0\"")));
}

} // namespace
