// The POSitouch point-of-sale driver on the rig: inquiries and postings in
// the short and long formats, the guest lists, refusals and posting answers
// for the terminal in PostNum, and the configuration flags of LinkPmsConf.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Ten digits filled with zeros, wide enough for the largest int. Meant for values from 0 up: a
// negative one would get its zeros before the minus sign.
QString Amount(int value)
{
    return value ? QString::number(value).rightJustified(10, u'0') : QString(10, u'0');
}

// A posting of terminal 00 for room 101: format, guest number, split flag,
// payment method, total and the split amounts in order.
QString Posting(const char *format, const char *guest, QChar split, const char *payment, const QList<int> &splits)
{
    QString r = QStringLiteral("0200") + QLatin1String(format) + QStringLiteral("101     ") + QLatin1String(guest)
                + QStringLiteral("Smith John").leftJustified(20) + QStringLiteral("12") + QStringLiteral("S001")
                + QStringLiteral("R001") + QStringLiteral("03") + QStringLiteral("    ") + QStringLiteral("4711")
                + QStringLiteral("T009") + QStringLiteral("02") + split + QLatin1String(payment) + Amount(2500);
    for (int a : splits)
        r += Amount(a);
    return r;
}

class PitTest : public DriverRig
{
protected:
    // Payment methods 8, 9 and 12 are the ones posted with CreditlimitOverride Y in tests that
    // keep this start.
    void SetUp() override
    {
        start(QStringLiteral("PIT"), RegisterPosDrivers, QStringLiteral("PIT_CreditLimitOverride=\"8,9,12\""));
    }
    QString list(const char *postNum, const QString &items)
    {
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
            .arg(QLatin1String(postNum), items);
    }
};

TEST_F(PitTest, InquiriesAndPostingsOfTheTerminalGoToThePms)
{
    // The record reads 01 for an inquiry, 00 for the terminal, 01 for the format and the room in
    // eight characters. The first four travel as PostNum, and the driver builds its reply from
    // them.
    EXPECT_EQ(
        receive(QStringLiteral("010001101     ")),
        QStringList{QStringLiteral(
            R"(<PostInquiry MaximumGuestsNum="6" PostInformation="101" PostNum="0100" RequestType="12" WSNum="00"/>)")});
    // The short format has twelve splits: index 0 is Subtotal1, 6 the tip and 8 Tax1. They add up
    // to the total, 2000 + 100 + 400 = 2500, and zero splits raise no attribute.
    const QList<int> shortSplits{2000, 0, 0, 0, 0, 0, 100, 0, 400, 0, 0, 0};
    // Guest 03 becomes PostListItemNum 3. Payment 08 matches the entry 8 of the override list,
    // hence the Y.
    const QStringList posted = receive(Posting("01", "03", u'1', "08", shortSplits));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(Posting("01", "03", u'1', "08", shortSplits).size(), 195);
    EXPECT_EQ(
        posted[0],
        QStringLiteral(R"(<PostRequest CheckNum="4711" Covers="2" CreditlimitOverride="Y" GuestName="Smith John" )"
                       R"(PaymentMethod="8" PostInformation="101" PostListItemNum="3" PostNum="0200" PostRoute="R001" )"
                       R"(SalesOutlet="12" ServingTime="03" Subtotal1="2000" TableNum="T009" Tax1="400" Tip="100" )"
                       R"(TotalAmount="2500" UserID="S001" WSNum="00"/>)"));
    // The long format: 17 subtotals, then discount, tip, service and taxes.
    QList<int> longSplits(24, 0);
    // Index 16 is the last of the 17 subtotals, 18 the tip behind the discount at 17, and 23 the
    // last of four taxes behind the service charge at 19.
    longSplits[16] = 17;
    longSplits[18] = 50;
    longSplits[23] = 4;
    // Guest 00 means no guest was chosen, so PostListItemNum is left out; payment 05 is not in the
    // override list and gives N.
    const QStringList longPosted = receive(Posting("02", "00", u'1', "05", longSplits));
    ASSERT_EQ(longPosted.size(), 1);
    for (const char *part : {R"(Subtotal17="17")", R"(Tip="50")", R"(Tax4="4")", R"(CreditlimitOverride="N")"})
        EXPECT_TRUE(longPosted[0].contains(QLatin1String(part))) << part << " in " << longPosted[0].toStdString();
    EXPECT_FALSE(longPosted[0].contains(QStringLiteral("PostListItemNum")));
    EXPECT_TRUE(receive(QStringLiteral("03")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unsupported record.")));
}

TEST_F(PitTest, OptionsShapeThePosting)
{
    // Replaces the driver from SetUp, and with it the override list 8,9,12.
    start(QStringLiteral("PIT"), RegisterPosDrivers,
          QStringLiteral("PIT_SplitMismatchTotal=\"1\" PIT_IgnoreGuestnameInPostRequest=\"Y\" PIT_RequestType=\"2\" "
                         "PIT_CreditLimitOverride=\"08\""));
    const QList<int> splits{2000, 0, 0, 0, 0, 0, 100, 0, 400, 0, 0, 0};
    // With SplitMismatchTotal at 1, split flag 2 drops the subtotals, while the same amounts with
    // flag 1 are posted in full further down.
    const QStringList mismatch = receive(Posting("01", "01", u'2', "08", splits));
    ASSERT_EQ(mismatch.size(), 1);
    EXPECT_FALSE(mismatch[0].contains(QStringLiteral("Subtotal1")));
    EXPECT_FALSE(mismatch[0].contains(QStringLiteral("GuestName")));
    // The entry 08 does not give payment 08 the override, whereas the entry 8 in SetUp does: list
    // entries are written without a leading zero.
    EXPECT_TRUE(mismatch[0].contains(QStringLiteral("CreditlimitOverride=\"N\"")));
    EXPECT_TRUE(
        receive(Posting("01", "01", u'1', "09", splits)).value(0).contains(QStringLiteral("Subtotal1=\"2000\"")));
    // The option changes the inquiry's RequestType from the default 12 to 24.
    EXPECT_TRUE(receive(QStringLiteral("010001101     ")).value(0).contains(QStringLiteral("RequestType=\"24\"")));
}

TEST_F(PitTest, ThePmsAnswersBecomeTheTerminalsRecords)
{
    // The second guest has no name at all, which must still fill a place of the list.
    const QString two
        = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" GuestFormattedname="Mr John Smith"/>)"
                         R"(<PostListItem RoomNum="101"/>)");
    // After the terminal's 0100 and the result 01, each guest takes 22 characters: the name in
    // upper case filled to 20, then 01. A guest without a name keeps the place with blanks, so the
    // later ones do not move up.
    EXPECT_EQ(send(list("0100", two)),
              QStringList{QStringLiteral("010001") + QStringLiteral("MR JOHN SMITH").leftJustified(20)
                          + QStringLiteral("01") + QString(20, u' ') + QStringLiteral("01")});
    // An empty list is answered with the six leading characters alone; the terminal 07 comes from
    // PostNum.
    EXPECT_EQ(send(list("0107", QString())), QStringList{QStringLiteral("010701")});
    // PosGfnInPI:0 is found among the parts of DefRef9 and switches the lists from the formatted
    // name to the plain GuestName. It acts on the list sent next, so it must come first.
    send(QStringLiteral(R"(<LinkPmsConf RoomPayMethod="4,9" DefRef9="A:1|PosGfnInPI:0"/>)"));
    EXPECT_EQ(send(list("0100", two)).value(0).mid(6, 20), QStringLiteral("SMITH").leftJustified(20));
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // The first two digits of PostNum decide: 01 answers an inquiry, 02 a posting. OK is passed on
    // for a posting only. A refusal has result 02, the text filled to 20 and a closing 02; the
    // text is put in upper case for an inquiry and left as it is for a posting.
    const Case cases[] = {
        {answer.arg(QStringLiteral("0100"), QStringLiteral(R"(AnswerStat="NG" ClearText="Room vacant")")),
         {QStringLiteral("010002") + QStringLiteral("ROOM VACANT").leftJustified(20) + QStringLiteral("02")}},
        {answer.arg(QStringLiteral("0100"), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(QStringLiteral("0200"), QStringLiteral(R"(AnswerStat="OK")")),
         {QStringLiteral("020001") + QString(20, u' ')}},
        // A posting the PMS refuses is refused to the terminal.
        {answer.arg(QStringLiteral("0200"), QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")")),
         {QStringLiteral("020002") + QStringLiteral("Credit limit").leftJustified(20) + QStringLiteral("02")}},
        {answer.arg(QStringLiteral("0200"), QStringLiteral(R"(AnswerStat="")")),
         {QStringLiteral("020002") + QString(20, u' ') + QStringLiteral("02")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // 03 is neither an inquiry nor a posting, so even an OK cannot be turned into a record and an
    // error line is written.
    EXPECT_TRUE(send(answer.arg(QStringLiteral("0300"), QStringLiteral(R"(AnswerStat="OK")"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParsePITClass/Send/ Parser - error parsing send record")));
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl4, QStringLiteral("ParsePITClass/Send/ Parser is not configured to send this record")));
}

TEST_F(PitTest, TheLinkDescriptionAsksForThePmsConfiguration)
{
    // The state has to be set before LinkStart goes in, as the link description is the driver's
    // reply to a requested start.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // Stops the test if the count is off, so that received[0] is there to be read; only this first
    // entry is looked at.
    ASSERT_EQ(sink.received.size(), 6);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1025\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.5\"")));
}

} // namespace
