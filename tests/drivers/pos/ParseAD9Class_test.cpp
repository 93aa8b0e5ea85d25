// The ADS point-of-sale driver on the rig: inquiries and charges of the
// terminal in the three charge formats, the replies built from the PMS's
// PostList and PostAnswer, and the AD6 records with their leading
// character.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseAD9Class.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Columns count from 0: the outlet stands at 4 to 7, the record's kind at 12 to 15 (0008 here,
// 0009 in the charge), the room in five digits at 16 and the guest digit at 21. An amount is seven
// digits with its sign behind.
const QString Inquiry = QStringLiteral("0309000199990008001010") + QStringLiteral("0000012+") + QString(16, u' ');
// Format 1: total 23.40, two amount fields, tip 0.50, serving time 2, check.
const QString Charge = QStringLiteral("0309000199990009001012") + QStringLiteral("0002340+")
                       + QStringLiteral("0000000+0000000+") + QStringLiteral("0000050+") + QStringLiteral("2")
                       + QStringLiteral("00900019");

// Builds the expected reply: the two four-digit numbers behind the record type come back in
// swapped order (0001 9999 becomes 9999 0001), and roomGuest repeats columns 16 to 21 of the
// request.
QString Reply(const char *code, const char *roomGuest, const QString &text)
{
    // The last argument of leftJustified cuts longer text, so "Guestname number 1" is expected as
    // the 16 characters "Guestname number"; shorter text is filled with blanks.
    return QStringLiteral("0308999900010") + QStringLiteral("0") + QLatin1String(code) + QLatin1String(roomGuest)
           + QStringLiteral("0000000+") + text.leftJustified(16, u' ', true);
}

class Ad9Test : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("AD9"), RegisterPosDrivers, QStringLiteral("AD9_ChargeRecordFormat=\"1\""));
    }
    // The PMS hands back the terminal's own record in PostNum, and the reply takes its room and
    // guest digit from there; the items carry guests numbered from 1.
    QString list(const QString &postNum, int guests)
    {
        QString items;
        for (int i = 1; i <= guests; ++i)
            items += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Guestname number %1"/>)").arg(i);
        // Both values go in with one arg call, so a percent sign inside the first is not taken for
        // a place marker of the second.
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
            .arg(postNum, items);
    }
    QString answer(const QString &postNum, const char *attrs)
    {
        return QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)")
            .arg(postNum, QLatin1String(attrs));
    }
};

TEST_F(Ad9Test, InquiriesAndChargesOfTheTerminalGoToThePms)
{
    // The record holds no date or time, so the expected ones hold only while the rig's clock
    // stands still. PostNum is the whole record, trailing blanks included.
    EXPECT_EQ(
        receive(Inquiry),
        QStringList{ActionText(
            QStringLiteral(
                R"(<PostInquiry Date="260105" MaximumGuestsNum="4" PostInformation="101" PostNum="%1" RequestType="4" Time="120000"/>)")
                .arg(Inquiry))});
    const QStringList charged = receive(Charge);
    ASSERT_EQ(charged.size(), 1);
    // The total includes the tip: 2340 - 50 leaves 2290 for Subtotal1. PostListItemNum is the
    // guest digit at column 21.
    for (const char *part :
         {R"(TotalAmount="2340")", R"(Tip="50")", R"(Subtotal1="2290")", R"(ServingTime="2")", R"(CheckNum="00900019")",
          R"(PostListItemNum="2")", R"(RoomNum="101")", R"(SalesOutlet="0001")"})
        EXPECT_TRUE(charged[0].contains(QLatin1String(part))) << part << " in " << charged[0].toStdString();
    // Too short for format 1: the total only, with a warning.
    const QStringList shortCharge = receive(Charge.left(62));
    ASSERT_EQ(shortCharge.size(), 1);
    // The full charge has 63 characters, so 62 lack just the last one of the check number. The tip
    // would still be whole, yet it is dropped too: the length decides for all the extra fields
    // together.
    EXPECT_FALSE(shortCharge[0].contains(QStringLiteral("Tip=")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: Record too short for selected protocol.")));
    // Another record type is passed over silently, whereas an unknown kind within type 0309 leaves
    // a monitor line.
    EXPECT_TRUE(receive(QStringLiteral("0310") + Charge.mid(4)).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("0309000199990007")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record type")));
}

// A minus before zero is lost, and a field that is blank, holds a letter or lacks its sign counts
// as 0 instead of failing.
TEST_F(Ad9Test, AmountFieldsReadAsDigitsWithTheirSign)
{
    const std::pair<const char *, const char *> cases[]
        = {{"0002340+", "2340"}, {"0002340-", "-2340"}, {"0000000-", "0"},
           {"       +", "0"},    {"00ab000+", "0"},     {"0002340", "0"}};
    for (const auto &[field, value] : cases)
        EXPECT_EQ(ParseAD9Class::GetAmountField(QLatin1String(field), 1), QLatin1String(value)) << field;
}

TEST_F(Ad9Test, ThePmsAnswersBecomeTheTerminalsReply)
{
    QString room0 = Inquiry;
    room0[21] = u'0';
    QString guest5 = Inquiry;
    guest5[21] = u'5';
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // With guest digit 0 the first name is shown, cut to 12 characters to make room for "(+1)",
    // the count of further guests. Digit 5 picks the fifth guest, and a list of two then gives a
    // refusal, code 03. An OK to an inquiry sends nothing, as the guest list is its answer.
    const Case cases[] = {
        {list(room0, 2), {Reply("14", "001010", QStringLiteral("Guestname nu(+1)"))}},
        {list(room0, 1), {Reply("04", "001010", QStringLiteral("Guestname number 1"))}},
        {list(guest5, 6), {Reply("14", "001015", QStringLiteral("Guestname number 5"))}},
        {list(guest5, 2), {Reply("03", "001015", QStringLiteral("Guest not found"))}},
        {answer(Inquiry, R"(AnswerStat="NG" ClearText="No guest")"),
         {Reply("03", "001010", QStringLiteral("No guest"))}},
        {answer(Inquiry, R"(AnswerStat="OK")"), {}},
        {answer(Charge, R"(AnswerStat="OK" GuestName="Smith")"), {Reply("05", "001012", QStringLiteral("Smith"))}},
        // A charge the PMS refuses is refused to the terminal.
        {answer(Charge, R"(AnswerStat="CO" ClearText="Credit limit")"),
         {Reply("03", "001012", QStringLiteral("Credit limit"))}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // The kind is read from the returned PostNum, so an answer to neither an inquiry nor a charge
    // cannot be turned into a reply.
    EXPECT_TRUE(send(answer(QStringLiteral("0309000199990007"), R"(AnswerStat="OK")")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("AD9-Parser - error parsing send record")));
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("AD9-Parser is not configured to send this record")));
}

TEST_F(Ad9Test, Ad6RecordsCarryOneMoreCharacterInFront)
{
    // Starts the rig again in place of the AD9 driver from SetUp.
    start(QStringLiteral("AD6"), RegisterPosDrivers, QStringLiteral("AD6_ChargeRecordFormat=\"0\""));
    const QStringList raised = receive(u'1' + Inquiry);
    ASSERT_EQ(raised.size(), 1);
    // The leading character is taken off before the record becomes PostNum, so the columns stay
    // those of AD9.
    EXPECT_TRUE(raised[0].contains(QStringLiteral("PostNum=\"") + Inquiry + u'"'));
    QString room0 = Inquiry;
    room0[21] = u'0';
    // The reply gets a leading 0, not the 1 received, and here two guests give the plain name
    // without "(+1)", though the code is still 14.
    EXPECT_EQ(send(list(room0, 2)), QStringList{u'0' + Reply("14", "001010", QStringLiteral("Guestname number 1"))});
}

} // namespace
