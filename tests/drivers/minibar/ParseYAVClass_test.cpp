// The Yale vending driver on the rig: the guest inquiry and its answer from
// the PMS's guest list or refusal, the no-post option, sales posted at once
// for the remembered guest code or after a further inquiry, and answers of
// machines other than the first.
#include "drivers/common/DriverRig.h"

#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/minibar/ParseYAVClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Fifteen digits, the full width of the code field. A shorter code would be padded in the answer
// and no longer match.
const QString Code = QStringLiteral("123456789012345");

QString List(const QString &postNum, const QString &items)
{
    // Both values go into one arg() call, so a percent sign inside the items is not taken for a
    // place marker.
    return QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"%1\">%2</PostList>").arg(postNum, items);
}

// Still contains the marker for NoPost, so each use has to fill it with arg().
const QString Guest = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"4711\" NoPost=\"%1\"/>");

class YavTest : public DriverRig
{
protected:
    void startYav(const QString &typeAttrs = QString())
    {
        driver.reset();
        start(QStringLiteral("YAV"), RegisterMinibarDrivers, typeAttrs);
    }
    void SetUp() override { startYav(); }
    // An unchecked cast, valid because this fixture starts no type other than YAV.
    ParseYAVClass &yav() { return static_cast<ParseYAVClass &>(*driver); }
};

TEST_F(YavTest, ALinkStartDeclaresFourSchemasAndBringsTheLinkUp)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The link description, four schemas and the LinkAlive make six, which is why the last one is
    // at index 5.
    ASSERT_EQ(sink.received.size(), 6);
    for (const char *part : {"InterfaceFamily=\"MB\"", "VerNum=\"1.0\"", "FktLogo=\"YAV\""})
        EXPECT_TRUE(sink.received[0].contains(QLatin1String(part))) << part;
    EXPECT_TRUE(sink.received[5].startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(YavTest, AnInquiryIsAskedOfThePmsAndAnsweredFromItsGuestList)
{
    // Machine "01", record type "1", then the guest code. The whole record travels as PostNum, and
    // the PMS echoes it, so the driver can build its answer from the echo.
    const QString inquiry = QStringLiteral("011") + Code;
    EXPECT_EQ(receive(inquiry),
              ActionTexts({QStringLiteral("<PostInquiry PostInformation=\"%1\" RequestType=\"2\" PostNum=\"%2\" Date=\"260105\" "
                                          "Time=\"120000\" WSNum=\"01\"/>")
                               .arg(Code, inquiry)
                               .toUtf8()
                               .constData()}));
    // The answer repeats machine and code with type "2" and ends in "01" for may post or "00" for
    // may not. NoPost "Y" and "1" both refuse, unless the option is "N"; an empty list refuses as
    // well.
    const struct
    {
        const char *typeAttrs;
        QString items;
        QString reply;
    } cases[] = {
        {"", Guest.arg(QStringLiteral("N")), QStringLiteral("012") + Code + QStringLiteral("01")},
        {"", Guest.arg(QStringLiteral("Y")), QStringLiteral("012") + Code + QStringLiteral("00")},
        {"", Guest.arg(QStringLiteral("1")), QStringLiteral("012") + Code + QStringLiteral("00")},
        {"YAV_CheckNoPostFlag=\"N\"", Guest.arg(QStringLiteral("Y")), QStringLiteral("012") + Code + QStringLiteral("01")},
        {"", QString(), QStringLiteral("012") + Code + QStringLiteral("00")},
    };
    for (const auto &c : cases) {
        // Started anew, so the room checked below was remembered from this row's list and not from
        // an earlier one.
        startYav(QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(send(List(inquiry, c.items)), QStringList{c.reply}) << c.items.toStdString();
        // The room is remembered even when the guest may not post; only an empty list leaves it
        // blank.
        EXPECT_EQ(yav().inquiryRoomNum(), c.items.isEmpty() ? QString() : QStringLiteral("101"));
    }
    // A short echo is padded; a refusal answers "may not".
    EXPECT_EQ(send(List(QStringLiteral("0112345"), Guest.arg(QStringLiteral("N")))),
              QStringList{QStringLiteral("0122345") + QString(11, u' ') + QStringLiteral("01")});
    EXPECT_EQ(send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"NG\" PostNum=\"%1\"/>")
                       .arg(inquiry)),
              QStringList{QStringLiteral("012") + Code + QStringLiteral("00")});
    EXPECT_TRUE(send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"OK\" PostNum=\"%1\"/>")
                         .arg(inquiry))
                    .isEmpty());
}

TEST_F(YavTest, SalesOfTheRememberedGuestArePostedAtOnceOthersAfterAnInquiry)
{
    // The answered inquiry makes the driver remember guest 4711 in room 101 for this code. The
    // sales below depend on it.
    send(List(QStringLiteral("011") + Code, Guest.arg(QStringLiteral("N"))));
    const QString sale = QStringLiteral("013") + Code + QStringLiteral("030007");
    const QString posting = QStringLiteral("<PostSimple RoomNum=\"101\" GuestNum=\"4711\" Date=\"260105\" Time=\"120000\" "
                                           "WSNum=\"01\" PostNum=\"%1\" TotalAmount=\"300\" SalesOutlet=\"7\" "
                                           "ClearText=\"7\" PostType=\"C\"/>")
                                .arg(sale);
    // The second pass shows that the guest stays remembered after a sale, and that an identical
    // sale is posted again and not held to be a duplicate.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(receive(sale), ActionTexts({posting.toUtf8().constData()})) << i;

    // Another guest code asks the PMS first; its answer posts the sale and
    // the machine gets no reply.
    const QString other = QStringLiteral("013") + QStringLiteral("999999999999999") + QStringLiteral("000003");
    const QStringList asked = receive(other);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("<PostInquiry")));
    // Asking for the unknown code also forgets the earlier guest, so a late sale cannot land on
    // the wrong room.
    EXPECT_TRUE(yav().inquiryGuestCode().isEmpty());
    sink.clear();
    // NoPost is "Y" here, yet the sale is posted: the flag decides the reply to an inquiry, not a
    // sale already made.
    EXPECT_TRUE(send(List(other, QStringLiteral("<PostListItem RoomNum=\"202\" GuestNum=\"1\" NoPost=\"Y\"/>"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral("<PostSimple RoomNum=\"202\" GuestNum=\"1\" Date=\"260105\" Time=\"120000\" "
                                        "WSNum=\"01\" PostNum=\"%1\" TotalAmount=\"0\" SalesOutlet=\"3\" ClearText=\"3\" "
                                        "PostType=\"C\"/>")
                             .arg(other)));
    // An answer to a sale is not remembered, so the code stays blank after the posting too.
    EXPECT_TRUE(yav().inquiryGuestCode().isEmpty());
    // No guest for the code: the sale is posted on room 0, not lost.
    sink.clear();
    send(List(other, QString()));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RoomNum=\"0\"")));
}

TEST_F(YavTest, TheAnswersOfAnyMachineReachIt)
{
    const QString inquiry = QStringLiteral("071") + Code;
    EXPECT_EQ(send(List(inquiry, Guest.arg(QStringLiteral("N")))), QStringList{QStringLiteral("072") + Code + QStringLiteral("01")});
    sink.clear();
    const QString sale = QStringLiteral("073") + Code + QStringLiteral("010002");
    // No sale was received before this list. The echoed PostNum alone tells the driver the
    // machine, the code and the amount.
    send(List(sale, Guest.arg(QStringLiteral("N"))));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("WSNum=\"07\"")));
}

TEST_F(YavTest, OtherRecordsAndAMissingOptionAreReported)
{
    // Type "9" in the third place is none of the known ones; machine and code are well formed.
    EXPECT_TRUE(receive(QStringLiteral("019") + Code).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Record not supported.")));
    // Removed after Init, so the failure shows up when the answer is worked out. The machine then
    // gets no reply at all.
    DeleteConf(typePath(), QStringLiteral("YAV_CheckNoPostFlag"));
    qint32 result = 0;
    EXPECT_TRUE(send(List(QStringLiteral("011") + Code, Guest.arg(QStringLiteral("N"))), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseYAVClass/Send/")));
}

} // namespace
