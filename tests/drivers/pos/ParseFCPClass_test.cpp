// The Fuji Control Center point-of-sale driver on the rig: inquiries and
// postings, the four-name answer with its count, names marked when the
// device's character set changes them, and the posting answers.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Builds a posting from fixed columns: 9 characters of type and room, the item, 25 of name, 8 of
// date, 6 of time, 20 of text, 10 of amount and 3 of outlet. leftJustified pads but does not cut,
// so a name above 25 characters would shift every later column.
QString Posting(QChar item, const QString &name)
{
    return QStringLiteral("T     101") + item + name.leftJustified(25) + QStringLiteral("05012026")
           + QStringLiteral("140509") + QString(20, u'.') + QStringLiteral("123.0000").leftJustified(10)
           + QStringLiteral("120");
}

class FcpTest : public DriverRig
{
protected:
    // The flag character is the mark that the tests below look for at the end of a name.
    void SetUp() override { start(QStringLiteral("FCP"), RegisterPosDrivers, QStringLiteral("FCP_UmlauteFlag=\"_\"")); }
    // postNum stands for the inquiry record the PMS hands back. Both values go in with one arg
    // call, so a percent sign inside items is not taken for a placeholder.
    QString list(const char *postNum, const QString &items)
    {
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
            .arg(QLatin1String(postNum), items);
    }
};

TEST_F(FcpTest, InquiriesAndPostingsOfTheSystemGoToThePms)
{
    EXPECT_EQ(
        receive(QStringLiteral("A     101")),
        QStringList{QStringLiteral(
            R"(<PostInquiry MaximumGuestsNum="4" PostInformation="101" PostNum="A     101" RequestType="12"/>)")});
    // Checks the helper first: 9 + 1 + 25 + 8 + 6 + 20 + 10 + 3 = 82.
    ASSERT_EQ(Posting(u'2', QStringLiteral("SMITH")).size(), 82);
    // PostNum is the first 35 characters of the record, up to the end of the name, which is all
    // the later answer needs. The amount 123.0000 goes out in hundredths, as 12300.
    EXPECT_EQ(
        receive(Posting(u'2', QStringLiteral("SMITH"))),
        QStringList{ActionText(
            QStringLiteral(
                R"(<PostRequest ClearText="...................." Date="260105" GuestName="SMITH" PostInformation="101" )"
                R"(PostListItemNum="2" PostNum="%1" PostType="C" RequestType="12" SalesOutlet="120" Time="140509" TotalAmount="12300"/>)")
                .arg(Posting(u'2', QStringLiteral("SMITH")).left(35)))});
    struct Case
    {
        QChar item;
        const char *name;
        const char *expectItem;
        const char *expectName; // nullptr: no GuestName
    };
    // Items 5, 0 and x lie outside the four name slots and fall back to 1, while 2 was kept above.
    // A name ending in the mark is left out, since it no longer is the name the PMS knows. A
    // prefix before the slash is dropped when it is a number, as in 12/SMITH, and kept when it is
    // not, as in A/SMITH.
    const Case cases[] = {
        {u'5', "SMITH", "1", "SMITH"},   {u'0', "SMITH", "1", "SMITH"},    {u'x', "SMITH", "1", "SMITH"},
        {u'1', "MULLER_", "1", nullptr}, {u'1', "12/SMITH", "1", "SMITH"}, {u'1', "A/SMITH", "1", "A/SMITH"},
    };
    for (const Case &c : cases) {
        // value(0) gives an empty string when nothing was raised, so the item check fails instead
        // of the index going out of range.
        const QString raised = receive(Posting(c.item, QLatin1String(c.name))).value(0);
        EXPECT_TRUE(raised.contains(QStringLiteral("PostListItemNum=\"%1\"").arg(QLatin1String(c.expectItem))))
            << c.name;
        if (c.expectName)
            EXPECT_TRUE(raised.contains(QStringLiteral("GuestName=\"%1\"").arg(QLatin1String(c.expectName))))
                << raised.toStdString();
        else
            EXPECT_FALSE(raised.contains(QStringLiteral("GuestName"))) << raised.toStdString();
    }
}

TEST_F(FcpTest, TheInquiryAnswerHoldsFourNamesAndTheCount)
{
    // The first guest has a formatted name, which is preferred; the second has none and falls back
    // to GuestName.
    const QString two
        = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" GuestFormattedname="Mr Smith"/>)"
                         R"(<PostListItem RoomNum="101" GuestName="Jones"/>)");
    // The answer is the room without the type letter (8), four name slots of 25 and the count: 8 +
    // 100 + 1 = 109. Unused slots stay blank.
    EXPECT_EQ(send(list("A     101", two)),
              QStringList{QStringLiteral("     101") + QStringLiteral("MR SMITH").leftJustified(25)
                          + QStringLiteral("JONES").leftJustified(25) + QString(50, u' ') + QStringLiteral("2")});
    QString six;
    for (int i = 0; i < 6; ++i)
        six += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="G%1"/>)").arg(i);
    // Six guests still give 109 characters: the names stop at four, but the count tells the true
    // number.
    const QStringList sent = send(list("A     101", six));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].size(), 109);
    EXPECT_TRUE(sent[0].endsWith(u'6'));
    // An inquiry by name shows the room with each name.
    EXPECT_EQ(send(list("ASMITH   ", two)).value(0).mid(8, 25), QStringLiteral("101/MR SMITH").leftJustified(25));
    // A name the device's character set changes is marked.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("CharPlaceHolder_Def"), false,
              QStringLiteral("|GE_UML|46|46"));
    // The table takes effect on a driver that is already running. The name grows from Müller to
    // the seven letters MUELLER, and the mark takes column 25 of the slot, so the padding stops at
    // 24.
    const QStringList marked
        = send(list("A     101", QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Müller"/>)")));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].mid(8, 25), QStringLiteral("MUELLER").leftJustified(24) + u'_') << marked[0].toStdString();
    // This setting turns the formatted name off, so the same list now shows SMITH instead of MR
    // SMITH.
    send(QStringLiteral(R"(<LinkPmsConf DefRef9="PosGfnInPI:0"/>)"));
    EXPECT_EQ(send(list("A     101", two)).value(0).mid(8, 25), QStringLiteral("SMITH").leftJustified(25));
}

TEST_F(FcpTest, ThePostingAnswerEchoesTheRequest)
{
    const QString posting = Posting(u'2', QStringLiteral("SMITH"));
    const QString answer
        = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" AnswerStat="%2"/>)");
    // The echo drops the type letter and keeps room, item and name (8 + 1 + 25 = 34) before the Y.
    // The refusal below has the same 35 characters, with item and name blanked.
    EXPECT_EQ(send(answer.arg(posting.left(35), QStringLiteral("OK"))), QStringList{posting.mid(1, 34) + u'Y'});
    // A posting the PMS refuses is refused to the system.
    EXPECT_EQ(send(answer.arg(posting.left(35), QStringLiteral("CO"))),
              QStringList{QStringLiteral("     101") + QString(26, u' ') + u'N'});
    // A refused inquiry has the layout of a list answer with four blank names and a count of 0.
    EXPECT_EQ(send(answer.arg(QStringLiteral("A     101"), QStringLiteral("NG"))),
              QStringList{QStringLiteral("     101") + QString(100, u' ') + u'0'});
    // An OK to an inquiry sends nothing, because the names come with a PostList.
    EXPECT_TRUE(send(answer.arg(QStringLiteral("A     101"), QStringLiteral("OK"))).isEmpty());
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1024\"")));
}

} // namespace
