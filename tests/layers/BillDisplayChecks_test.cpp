// Whether bill amounts fit a display, and the display's amount multiplier.
#include "support/LayerTestKit.h"

#include "actions/ActionRecord.h"
#include "layers/BillDisplayChecks.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

struct Item
{
    Variant amount;
    int displayFlag;
};

ActionRecord bill(const QList<Item> &items, const Variant &balance = Variant())
{
    ActionRecord record = *ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestBillBalance"));
    QList<ActionRecord> list;
    for (const Item &i : items) {
        ActionRecord item = *ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestBillItem"));
        item.setMember(QStringLiteral("ItemAmount"), i.amount);
        item.setMember(QStringLiteral("ItemdisplayFlag"), i.displayFlag);
        list << item;
    }
    record.setItemList(QStringLiteral("GuestBillItem"), list);
    record.setMember(QStringLiteral("BalanceAmount"), balance);
    return record;
}

} // namespace

TEST(BillDisplayChecks, ItemWidths)
{
    const ActionRecord one = bill({{123.456, 1}});
    EXPECT_FALSE(CheckBillAmountLen(one, 6, 0, 1, false, false, 2, false, false));
    EXPECT_TRUE(CheckBillAmountLen(one, 5, 0, 1, false, false, 2, false, false));
    // Whole numbers: "123".
    EXPECT_FALSE(CheckBillAmountLen(one, 3, 0, 1, false, false, 0, false, false));
    // The multiplier applies before formatting: 12345.60.
    EXPECT_TRUE(CheckBillAmountLen(one, 6, 0, 100, false, false, 2, false, false));
}

TEST(BillDisplayChecks, MinusSignsAndHiddenItems)
{
    const ActionRecord minus = bill({{-12.5, 1}});
    EXPECT_FALSE(CheckBillAmountLen(minus, 5, 0, 1, false, false, 2, false, false));
    EXPECT_TRUE(CheckBillAmountLen(minus, 5, 0, 1, true, false, 2, false, false));
    const ActionRecord hidden = bill({{123456.0, 0}, {Variant(), 1}, {1.0, 1}});
    EXPECT_FALSE(CheckBillAmountLen(hidden, 5, 0, 1, false, false, 2, false, false));
    EXPECT_TRUE(CheckBillAmountLen(hidden, 5, 0, 1, false, false, 2, false, true));
}

TEST(BillDisplayChecks, TotalFromItemsOrFromTheRecord)
{
    const ActionRecord record = bill({{100.0, 1}, {23.45, 1}}, QStringLiteral("-9999.99"));
    EXPECT_TRUE(CheckBillAmountLen(record, 0, 5, 1, false, false, 2, false, false));
    EXPECT_FALSE(CheckBillAmountLen(record, 0, 6, 1, false, false, 2, false, false));
    EXPECT_FALSE(CheckBillAmountLen(record, 0, 7, 1, false, false, 2, true, false));
    EXPECT_TRUE(CheckBillAmountLen(record, 0, 7, 1, false, true, 2, true, false));
    // The check leaves the bill as it was.
    EXPECT_EQ(record.itemList(QStringLiteral("GuestBillItem"))->at(1).member(QStringLiteral("ItemAmount")),
              Variant(23.45));
}

// Each amount is rounded to two decimals, half a hundredth to the even
// neighbour, before it is added: 4.625 is 4.62 and 5.125 is 5.12, so the
// first total is 9.99 and fits four characters; 9.375 and 0.375 are 9.38
// and 0.38, so the second is 10.01 and does not. Halves up, or toward
// zero, or no rounding at all, give another answer for one of them.
TEST(BillDisplayChecks, HalfAHundredthGoesToTheEvenNeighbourBeforeTheSum)
{
    EXPECT_FALSE(CheckBillAmountLen(bill({{4.625, 1}, {5.125, 1}, {0.25, 1}}), 0, 4, 1, false, false, 2, false, false));
    EXPECT_TRUE(CheckBillAmountLen(bill({{9.375, 1}, {0.375, 1}, {0.25, 1}}), 0, 4, 1, false, false, 2, false, false));
    // The multiplier applies first: half of 9.25 and of 10.25 are 4.625 and
    // 5.125.
    EXPECT_FALSE(CheckBillAmountLen(bill({{9.25, 1}, {10.25, 1}, {0.5, 1}}), 0, 4, 0.5, false, false, 2, false, false));
}

TEST(BillDisplayChecks, MultiplierFromTheNode)
{
    ConfFile conf(QStringLiteral("<QOR5><QOR1><PARSE BillViewMultiply=\"\"/></QOR1>"
                                 "<QOR2><PARSE BillViewMultiply=\"50\"/></QOR2>"
                                 "<QOR3><PARSE BillViewMultiply=\"0\"/></QOR3><PMS1/></QOR5>"));
    EXPECT_EQ(GetBillViewMultiply(QStringLiteral("./QOR5/QOR1/PARSE")), 100);
    EXPECT_EQ(GetBillViewMultiply(QStringLiteral("./QOR5/QOR2/PARSE")), 50);
    EXPECT_EQ(GetBillViewMultiply(QStringLiteral("./QOR5/QOR3/PARSE")), 100);
    EXPECT_EQ(GetBillViewMultiply(QStringLiteral("./QOR5/PMS1/PARSE")), 1);
}
