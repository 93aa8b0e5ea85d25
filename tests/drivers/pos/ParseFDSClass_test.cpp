// The FDS 200 point-of-sale driver on the rig: an inquiry shown from the
// PMS's list, a charge posted only once the cashier picked the guest, the
// answers, the cancel and the one pending transaction.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseFDSClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A charge of terminal " 5" for room 101: user 22, covers 033, outlet 4,
// subtotals 100, 200, 0 and blank, discount, tax 14, tip, service, total.
QString Charge(const char *type = "11", const char *terminal = " 5")
{
    // The widths add up to 77: 2 + 2 + 9 + 3 + 3 + 1, four subtotals of 6, then 7 + 5 + 5 + 5 + 7
    // and the check number of 4. Zero and blank amounts are both present, so that the tests can
    // see them left out of the PostRequest.
    return QLatin1String(type) + QLatin1String(terminal) + QStringLiteral("      101") + QStringLiteral("022")
           + QStringLiteral("033") + QStringLiteral("4") + QStringLiteral("   100") + QStringLiteral("000200")
           + QStringLiteral("000000") + QStringLiteral("      ") + QStringLiteral("      0") + QStringLiteral("   14")
           + QStringLiteral("     ") + QStringLiteral("     ") + QStringLiteral("   1000") + QStringLiteral("0666");
}

class FdsTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("FDS"), RegisterPosDrivers); }
    // Guests are numbered from 1, like the number the cashier types. PostNum stays 11 even when
    // the pending record is a 12 or a 14, and the replies still follow the pending record.
    QString list(int guests)
    {
        QString items;
        for (int i = 1; i <= guests; ++i)
            items += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Guest %1"/>)").arg(i);
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="11">%1</PostList>)").arg(items);
    }
    QString answer(const char *attrs)
    {
        return QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="13" %1/>)")
            .arg(QLatin1String(attrs));
    }
};

TEST_F(FdsTest, AChargeIsPostedOnceTheCashierPickedTheGuest)
{
    ASSERT_EQ(Charge().size(), 77);
    // A charge first raises only an inquiry; its amounts wait in the driver until the pick. The
    // record has no date or time, so both come from the clock.
    EXPECT_EQ(
        receive(Charge()),
        QStringList{QStringLiteral(
            R"(<PostInquiry Date="260105" MaximumGuestsNum="6" PostInformation="101" PostNum="11" RequestType="12" Time="120000"/>)")});
    // Each line is the record type, the terminal, the number to pick and the name: 23, " 5", 1,
    // GUEST 1. The closing 24 carries the prompt.
    EXPECT_EQ(send(list(2)), (QStringList{QStringLiteral("23 51 GUEST 1"), QStringLiteral("23 52 GUEST 2"),
                                          QStringLiteral("24 5\r\n\r\nPLEASE SELECT GUEST")}));
    // A pick from terminal 7 is ignored and leaves the charge of terminal 5 pending, as the next
    // pick shows.
    EXPECT_TRUE(receive(QStringLiteral("13 7         2")).isEmpty()) << "another terminal";
    // The post joins the stored charge with the picked number. Amounts lose their leading zeros,
    // while user, covers and check number keep them. Subtotals 3 and 4, discount, tip and service
    // are zero or blank and do not appear.
    EXPECT_EQ(receive(QStringLiteral("13 5         2")),
              QStringList{QStringLiteral(
                  R"(<PostRequest CheckNum="0666" Covers="033" Date="260105" PostInformation="101" )"
                  R"(PostListItemNum="2" PostNum="13" PostType="C" SalesOutlet="4" Subtotal1="100" )"
                  R"(Subtotal2="200" Tax1="14" Time="120000" TotalAmount="1000" UserID="022" WSNum=" 5"/>)")});
    // Room, name and trimmed text are joined and put in upper case.
    EXPECT_EQ(send(answer(R"(AnswerStat="OK" RoomNum="101" GuestName="Guest 2" ClearText=" Posted ")")),
              QStringList{QStringLiteral("21 5101/GUEST 2 POSTED")});
    // Answered: nothing is pending any more.
    EXPECT_TRUE(send(answer(R"(AnswerStat="OK")")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("13 5         2")).isEmpty());
}

TEST_F(FdsTest, ANegativeChargeAndARefusal)
{
    // Starts the driver again over the one from SetUp, now with names and texts kept in their own
    // case.
    start(QStringLiteral("FDS"), RegisterPosDrivers, QStringLiteral("FDS_SendNameUppercase=\"N\""));
    // Type 14 has the layout of type 11, but its amounts are posted negative.
    receive(Charge("14"));
    // With a single guest the prompt asks for a confirmation instead of a choice.
    EXPECT_EQ(send(list(1)), (QStringList{QStringLiteral("23 51 Guest 1"),
                                          QStringLiteral("24 5\r\n\r\nEnter 1 if this is the correct guest")}));
    const QStringList posted = receive(QStringLiteral("13 5         1"));
    ASSERT_EQ(posted.size(), 1);
    for (const char *part : {R"(TotalAmount="-1000")", R"(Subtotal1="-100")", R"(Tax1="-14")"})
        EXPECT_TRUE(posted[0].contains(QLatin1String(part))) << part;
    // A zero amount is left out for a negative charge too, so no -0 is posted.
    EXPECT_FALSE(posted[0].contains(QStringLiteral("Subtotal3")));
    // A charge the PMS refuses is refused to the terminal.
    EXPECT_EQ(send(answer(R"(AnswerStat="CO" ClearText="Credit limit")")),
              QStringList{QStringLiteral("22 5Credit limit")});
}

TEST_F(FdsTest, AnInquiryShowsTheListAndIsRefusedWithTheText)
{
    receive(QStringLiteral("12 5      101"));
    // For an inquiry there is nothing to pick, so the last guest itself goes out as the closing 24
    // and no prompt follows.
    EXPECT_EQ(send(list(3)), (QStringList{QStringLiteral("23 51 GUEST 1"), QStringLiteral("23 52 GUEST 2"),
                                          QStringLiteral("24 53 GUEST 3")}));
    // No charge stands behind an inquiry, so a pick posts nothing. The inquiry stays pending, and
    // the refusal after it still reaches the terminal.
    EXPECT_TRUE(receive(QStringLiteral("13 5         1")).isEmpty());
    EXPECT_EQ(send(answer(R"(AnswerStat="NG" ClearText="Room vacant")")),
              QStringList{QStringLiteral("24 5ROOM VACANT")});
    // A cancel ends the transaction without a reply.
    receive(Charge());
    EXPECT_TRUE(receive(QStringLiteral("15 5")).isEmpty());
    // The list comes too late: the cancel has cleared the transaction it belongs to.
    EXPECT_TRUE(send(list(1)).isEmpty());
    // A second charge replaces the first.
    receive(Charge("11", " 5"));
    // The one pending transaction is shared by all terminals, so the charge of terminal 6 drops
    // that of terminal 5. The pick of terminal 6 is then accepted although no list was shown in
    // between.
    receive(Charge("11", " 6"));
    EXPECT_TRUE(receive(QStringLiteral("13 5         1")).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("13 6         1")).size(), 1);
    // Type 02 is known and passed over without a monitor line, whereas the unknown type 19 is
    // reported.
    EXPECT_TRUE(receive(QStringLiteral("02 5")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("19 5")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record type")));
}

TEST_F(FdsTest, AmountsReadAsDigits)
{
    // The start column counts from 1. Blanks and leading zeros go, so "  00120" reads as 120.
    EXPECT_EQ(ParseFDSClass::GetAmount(QStringLiteral("  00120"), 1, 7, false), QStringLiteral("120"));
    EXPECT_EQ(ParseFDSClass::GetAmount(QStringLiteral("  00120"), 1, 7, true), QStringLiteral("-120"));
    // Zero reads as empty even when a negative sign is asked for, which is what keeps zero amounts
    // out of the posts.
    EXPECT_EQ(ParseFDSClass::GetAmount(QStringLiteral("0000000"), 1, 7, true), QString());
    EXPECT_EQ(ParseFDSClass::GetAmount(QStringLiteral("   "), 1, 3, false), QString());
    // Three characters from column 2 reach past the end of "12", so the result is empty and not
    // the 2 that is there.
    EXPECT_EQ(ParseFDSClass::GetAmount(QStringLiteral("12"), 2, 3, false), QString());
}

} // namespace
