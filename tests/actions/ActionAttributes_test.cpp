/*
 * These GoogleTest cases pin down how action records are read, written and copied by attribute
 * name. A test builds a record by type name, writes attributes through SetActionAttr, reads them
 * back through GetActionAttr, and compares kind as well as value, because an empty and a null
 * result mean different things. Item lists and whole-record copies are checked the same way, with
 * Qor_Gbl_Action as the record that others are copied into and out of. Clock and regional settings
 * are process-wide state, so two guard types replace them for one scope and put them back on exit.
 */
#include "actions/ActionAttributes.h"
#include "core/RegionalSettings.h"
#include "core/VirtualEventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionTestKit.h"
#include "support/Printers.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// The samples read the event loop's clock; this one stands still.
struct AtWallClock
{
    // install hands back the loop that was active before, and previous keeps it for the
    // destructor. The guard has to stay a named local: a temporary would restore the old loop at
    // the end of its own statement.
    explicit AtWallClock(const QDateTime &wall) : loop(wall), previous(EventLoop::install(&loop)) {}
    // The destructor body runs before the members are destroyed, so the old loop is back in place
    // while this one still exists.
    ~AtWallClock() { EventLoop::install(previous); }
    // Must stay declared before previous: members are initialised in declaration order, and
    // install needs the address of a loop that is already constructed.
    VirtualEventLoop loop;
    EventLoop *previous;
};

ActionValue make(const char *type)
{
    return ActionValue(testkit::makeRecord(type));
}

Variant attr(const ActionValue &record, const char *name)
{
    return GetActionAttr(record, Variant(QString::fromLatin1(name)));
}

// Takes the value by copy because SetActionAttr may convert the variable it is given. Tests that
// check what happens to the caller's variable call SetActionAttr directly instead.
void set(ActionValue &record, const char *name, Variant value)
{
    SetActionAttr(record, Variant(QString::fromLatin1(name)), value);
}

// Regional settings for one test, restored afterwards.
class WithDecimalSeparator
{
public:
    explicit WithDecimalSeparator(const char *separator, const char *group)
        : m_saved(RegionalSettings::current())
    {
        // Starts from the saved settings so that only the two separators differ during the test.
        // The destructor also runs when an ASSERT leaves the test early, so the change does not
        // leak into the next test.
        RegionalSettings settings = m_saved;
        settings.decimalSeparator = QString::fromLatin1(separator);
        settings.groupSeparator = QString::fromLatin1(group);
        RegionalSettings::setCurrent(settings);
    }
    ~WithDecimalSeparator() { RegionalSettings::setCurrent(m_saved); }

private:
    RegionalSettings m_saved;
};

TEST(GetActionAttrTest, ListedUnlistedAndMissing)
{
    ActionValue guestIn = make("Qor_Out_Action_GuestIn");
    set(guestIn, "RoomNum", Variant(u"101"));
    set(guestIn, "DefRef3", Variant(u"R3"));
    EXPECT_EQ(attr(guestIn, "RoomNum").toString(), u"101");
    EXPECT_EQ(attr(guestIn, "DefRef3").toString(), u"R3");
    // 63 is the highest DefRef suffix: DefRef63 is listed and merely unset, so it is empty, while
    // DefRef64 below is null.
    EXPECT_TRUE(attr(guestIn, "DefRef63").isEmpty());
    // A listed attribute the type lacks reads as empty, an unlisted name as null.
    EXPECT_TRUE(attr(guestIn, "GuestPin").isEmpty());
    // Names are matched with their case, so actionname is not ActionName. The XMLNS spellings
    // further down are the exception: all three read as empty.
    EXPECT_TRUE(attr(guestIn, "actionname").isNull());
    EXPECT_TRUE(attr(guestIn, "Unknown").isNull());
    EXPECT_TRUE(attr(guestIn, "DefRef64").isNull());
    // The suffix must be written plainly: 03 is not accepted for 3, CrossReference stops at 9, and
    // a bare DefRef without a number is unlisted.
    EXPECT_TRUE(attr(guestIn, "DefRef03").isNull());
    EXPECT_TRUE(attr(guestIn, "CrossReference10").isNull());
    EXPECT_TRUE(attr(guestIn, "DefRef").isNull());
    for (const char *name : {"XMLNS", "xmlns", "XmLnS"})
        EXPECT_TRUE(attr(guestIn, name).isEmpty()) << name;
    // On a value that holds no record every read fails quietly.
    EXPECT_TRUE(attr(ActionValue(Variant(u"text")), "RoomNum").isEmpty());
    // The name alone decides between empty and null, even when there is no record to look in.
    EXPECT_TRUE(attr(ActionValue(Variant(u"text")), "Nope").isNull());
}

TEST(GetActionAttrTest, SampleValuesOfTheGetDefaultsRecord)
{
    // RoomNum is stored as 999 while its sample is 101, so a read shows which of the two sources
    // answered.
    ActionValue global = make("Qor_Gbl_Action");
    set(global, "ActionName", Variant(u"GetDefaults"));
    set(global, "RoomNum", Variant(u"999"));
    // Half an hour before the end of a leap day: tomorrow is in March, and
    // a year on there is no 29 February.
    const AtWallClock clock(QDateTime(QDate(2024, 2, 29), QTime(23, 30)));
    // With the clock at 2024-02-29 23:30, arrival is the same day as yyMMdd, 240229, and departure
    // the next day, 240301. A year on falls to 1 March 2025, hence 2503 as yyMM. LocatorExpiry is
    // a time of day that wraps past midnight: one hour after 23:30 is 003000.
    const struct
    {
        const char *name;
        QString sample;
    } samples[] = {
        {"ActionName", u"Default"_qs},
        {"RoomNum", u"101"_qs},
        {"DefRef0", u"12345678"_qs},
        {"DefRef12", u"DefRef12_Value"_qs},
        {"CrossReference9", u"CrossReference9_Value"_qs},
        {"MessageCaller", u"MessageCaller_Value"_qs},
        {"Discount5", u""_qs},
        {"Subtotal63", u"1000"_qs},
        {"ServiceCharge0", u"100"_qs},
        {"Tax7", u"160"_qs},
        {"TotalAmount", u"20000"_qs},
        {"Tip", u"200"_qs},
        {"AnswerStat", u"OK"_qs},
        {"InterfaceFamily", u"PB"_qs},
        {"Date", u"(Date)"_qs},
        {"KeyOptions", u"1                   "_qs},
        {"GuestArrival", u"240229"_qs},
        {"GuestDeparture", u"240301"_qs},
        {"ExpyDate", u"2503"_qs},
        {"LocatorExpiry", u"003000"_qs},
    };
    for (const auto &s : samples)
        EXPECT_EQ(attr(global, s.name), Variant(s.sample)) << s.name;
    // The sample mode does not widen the set of names: an unlisted one is still null.
    EXPECT_TRUE(attr(global, "Unknown").isNull());
    // The card samples are pinned by length only, so their digits are free to change but 16, 37
    // and 104 characters are not.
    EXPECT_EQ(attr(global, "CreditcardNum").toString().size(), 16);
    EXPECT_EQ(attr(global, "Track2").toString().size(), 37);
    EXPECT_EQ(attr(global, "Track3").toString().size(), 104);
    EXPECT_EQ(attr(global, "DialedDigits").toString().size(), 13);
    EXPECT_TRUE(attr(global, "DialedDigits").toString().startsWith(u"00"));
    EXPECT_EQ(attr(global, "LocatorExpiry").toString().size(), 6);
    EXPECT_EQ(attr(global, "GuestFormattedname").toString(),
              attr(global, "GuestName").toString() + QStringLiteral(", ") + attr(global, "GuestFirstname").toString());
    {
        // The separator changes after the record was built, so these samples must be formatted at
        // the time of the read. The decimals are part of the expectation: two for the amounts, one
        // for the rate.
        WithDecimalSeparator comma(",", ".");
        EXPECT_EQ(attr(global, "BalanceAmount").toString(), u"100,00");
        EXPECT_EQ(attr(global, "CurrencyRate").toString(), u"1,5");
        EXPECT_EQ(attr(global, "ForeignTotal").toString(), u"50,00");
    }

    // Any other ActionName gives the members themselves.
    set(global, "ActionName", Variant(u"getdefaults"));
    // The switch to samples compares ActionName with its case, so getdefaults turns it off and the
    // 999 stored at the start shows through.
    EXPECT_EQ(attr(global, "RoomNum").toString(), u"999");
    EXPECT_EQ(attr(global, "ActionName").toString(), u"getdefaults");
    // Only the global record answers samples.
    ActionValue guestIn = make("Qor_Out_Action_GuestIn");
    // RoomNum was not set here, so a sample leaking into this type would show up as 101.
    EXPECT_TRUE(attr(guestIn, "RoomNum").isEmpty());
}

TEST(SetActionAttrTest, IntegerAttributesAreRounded)
{
    ActionValue postSimple = make("Qor_In_Action_PostSimple");
    // A named variable is needed because the call writes the converted integer back into it.
    Variant value(u"12");
    SetActionAttr(postSimple, Variant(u"MeterPulse"), value);
    EXPECT_EQ(attr(postSimple, "MeterPulse").kind(), Variant::Kind::Integer);
    EXPECT_EQ(attr(postSimple, "MeterPulse").integerValue(), 12);
    EXPECT_EQ(value.kind(), Variant::Kind::Integer);  // the caller's value is converted too

    // Text that is not a number is stored unchanged as text instead of raising an error, so a
    // reader of an integer attribute cannot rely on its kind.
    Variant text(u"abc");
    SetActionAttr(postSimple, Variant(u"MeterPulse"), text);
    EXPECT_EQ(attr(postSimple, "MeterPulse"), Variant(u"abc"));
    EXPECT_EQ(text, Variant(u"abc"));

    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding away from zero
    // would give 3 and 4. The last pair leaves -2 in MeterPulse, which the overflow check below
    // expects to find, so new pairs belong before it.
    for (const auto &[input, stored] : {std::pair{2.5, 2}, {3.5, 4}, {-2.5, -2}}) {
        Variant v(input);
        SetActionAttr(postSimple, Variant(u"MeterPulse"), v);
        EXPECT_EQ(attr(postSimple, "MeterPulse").integerValue(), stored) << input;
    }
    // An empty value becomes the integer 0 in an integer attribute; it does not clear it.
    Variant empty;
    SetActionAttr(postSimple, Variant(u"MinibarArtNum"), empty);
    EXPECT_EQ(attr(postSimple, "MinibarArtNum"), Variant(0));

    // Too big for 32 bits: nothing is stored and the value stays.
    Variant huge(1e12);
    // 1e12 is beyond the 32-bit maximum of 2147483647. The call does not throw, so the only sign
    // of the refusal is that the earlier -2 is still there.
    SetActionAttr(postSimple, Variant(u"MeterPulse"), huge);
    EXPECT_EQ(attr(postSimple, "MeterPulse").integerValue(), -2);
    EXPECT_EQ(huge, Variant(1e12));

    // DefRef0 is an integer, the other DefRef elements are not.
    ActionValue guestIn = make("Qor_Out_Action_GuestIn");
    set(guestIn, "DefRef0", Variant(u"7"));
    set(guestIn, "DefRef1", Variant(u"7"));
    EXPECT_EQ(attr(guestIn, "DefRef0").kind(), Variant::Kind::Integer);
    EXPECT_EQ(attr(guestIn, "DefRef1").kind(), Variant::Kind::Text);
}

TEST(SetActionAttrTest, AmountsTakeTheLocalSeparator)
{
    WithDecimalSeparator comma(",", ".");
    ActionValue postSimple = make("Qor_In_Action_PostSimple");
    set(postSimple, "TotalAmount", Variant(u"12.50"));
    // The separator is exchanged within the text; the trailing zero of 12.50 survives, which a
    // trip through a number would lose.
    EXPECT_EQ(attr(postSimple, "TotalAmount"), Variant(u"12,50"));
    set(postSimple, "TotalAmount", Variant(u"-3.5"));
    EXPECT_EQ(attr(postSimple, "TotalAmount"), Variant(u"-3,5"));
    set(postSimple, "Subtotal2", Variant(u"1.25"));
    EXPECT_EQ(attr(postSimple, "Subtotal2"), Variant(u"1,25"));

    // The conversion does not cover every amount: BalanceAmount on this record type keeps its
    // point even under the comma setting.
    ActionValue postList = make("Qor_Out_Action_PostListItem");
    set(postList, "BalanceAmount", Variant(u"12.50"));
    EXPECT_EQ(attr(postList, "BalanceAmount"), Variant(u"12.50"));

    // Unlike the integer conversion, which also changes the caller's variable, this one leaves it
    // alone.
    Variant value(u"12.50");
    SetActionAttr(postSimple, Variant(u"TotalAmount"), value);
    EXPECT_EQ(value, Variant(u"12.50"));  // only the stored value is converted
}

TEST(SetActionAttrTest, UnlistedOrMissingChangesNothing)
{
    // Three writes that must be dropped without an error: the namespace name, an attribute this
    // type lacks, and a name in the wrong case. Checking every member afterwards also catches a
    // value that landed in the wrong one.
    ActionValue wakeup = make("Qor_Out_Action_WakeupSet");
    set(wakeup, "XMLNS", Variant(u"x"));
    set(wakeup, "GuestName", Variant(u"1"));
    set(wakeup, "roomnum", Variant(u"1"));
    for (const QString &name : wakeup.record().memberNames())
        EXPECT_TRUE(wakeup.record().member(name)->isEmpty()) << name.toStdString();
    ActionValue text(Variant(u"text"));
    set(text, "RoomNum", Variant(u"1"));
    EXPECT_EQ(text.plain(), Variant(u"text"));
}

TEST(AmountToLocalSepTest, Cases)
{
    {
        WithDecimalSeparator point(".", ",");
        // A comma is the group separator here: never taken for a decimal.
        EXPECT_EQ(AmountToLocalSep(Variant(u"12,50")), u"12,50");
        EXPECT_EQ(AmountToLocalSep(Variant(u"1,234")), u"1,234");
        EXPECT_EQ(AmountToLocalSep(Variant(u"1,234.50")), u"1,234.50");
        EXPECT_EQ(AmountToLocalSep(Variant(u"1250")), u"1250");
        EXPECT_EQ(AmountToLocalSep(Variant(u"abc")), u"abc");
        // A number is accepted too and comes back as text with the local separator.
        EXPECT_EQ(AmountToLocalSep(Variant(12.5)), u"12.5");
        EXPECT_EQ(AmountToLocalSep(Variant()), u"");
    }
    {
        WithDecimalSeparator comma(",", ".");
        EXPECT_EQ(AmountToLocalSep(Variant(u"-0.75")), u"-0,75");
        EXPECT_EQ(AmountToLocalSep(Variant(u"12,5")), u"12,5");
        // Text already in local form is left as it is. Replacing each point blindly would turn
        // 1.234,5 into 1,234,5.
        EXPECT_EQ(AmountToLocalSep(Variant(u"1.234,5")), u"1.234,5");
    }
    // Null raises an error, while an empty value gives empty text, so callers have to tell the two
    // apart.
    EXPECT_THROW(AmountToLocalSep(Variant::null()), RaisedError);
}

TEST(ItemListTest, GetAndSet)
{
    ActionValue bill = make("Qor_Out_Action_GuestBillBalance");
    // The list answers to its full type name with parentheses as well as to the short
    // GuestBillItem used below.
    const ActionValue fresh = GetItemList(bill, QStringLiteral("Qor_Out_Action_GuestBillItem()"));
    ASSERT_TRUE(fresh.isItemList());
    EXPECT_EQ(fresh.typeName(), u"Qor_Out_Action_GuestBillItem()");
    // A list that was not filled yet holds one blank item, not zero. The ASSERT guards the first()
    // calls that follow.
    ASSERT_EQ(fresh.items().size(), 1);
    EXPECT_EQ(fresh.items().first().typeName(), u"Qor_Out_Action_GuestBillItem");
    for (const QString &member : fresh.items().first().memberNames())
        EXPECT_TRUE(fresh.items().first().member(member)->isEmpty() || fresh.items().first().member(member)->isArray());

    // Fill the fresh list and store it back, as the document conversion does.
    ActionValue filled = fresh;
    ActionRecord item = fresh.items().first();
    item.setMember(QStringLiteral("ItemAmount"), Variant(u"5"));
    // Two items are stored so that the result cannot be mistaken for the fresh list, which has
    // one.
    filled = ActionValue::itemList(fresh.itemType(), {item, item});
    SetItemList(bill, QStringLiteral("GuestBillItem"), filled);
    const ActionValue stored = GetItemList(bill, QStringLiteral("GuestBillItem"));
    ASSERT_EQ(stored.items().size(), 2);
    EXPECT_EQ(stored.items().at(1).member(QStringLiteral("ItemAmount"))->toString(), u"5");

    // Any other name gives, and replaces, the record itself.
    EXPECT_EQ(GetItemList(bill, QStringLiteral("Other")).typeName(), u"Qor_Out_Action_GuestBillBalance");
    // Works on a copy because the call overwrites the whole value, and bill is needed again below.
    ActionValue replaced = bill;
    SetItemList(replaced, QStringLiteral("Other"), ActionValue(Variant(u"x")));
    EXPECT_EQ(replaced.plain(), Variant(u"x"));

    // A record without the list, or items of another type, pass the failure on.
    ActionValue wakeup = make("Qor_Out_Action_WakeupSet");
    EXPECT_THROW(GetItemList(wakeup, QStringLiteral("PostListItem")), RaisedError);
    EXPECT_THROW(SetItemList(wakeup, QStringLiteral("PostListItem"), filled), RaisedError);
    EXPECT_THROW(SetItemList(bill, QStringLiteral("GuestBillItem"), ActionValue(Variant(u"x"))), RaisedError);
    // Attribute reads on a value without a record fail quietly, but list access raises an error.
    EXPECT_THROW(GetItemList(ActionValue(Variant(u"x")), QStringLiteral("PostListItem")), RaisedError);
}

TEST(CopyActionRecTest, SharedMembersIntoTheGlobalRecordAndBack)
{
    ActionValue request = make("Qor_In_Action_PostInquiry");
    set(request, "RoomNum", Variant(u"1"));  // PostInquiry has no RoomNum: stays unset
    set(request, "WSNum", Variant(u"7"));
    set(request, "Subtotal2", Variant(u"3"));
    set(request, "PostNum", Variant(u"P1"));

    ActionValue global = make("Qor_Gbl_Action");
    set(global, "GuestPin", Variant(u"1111"));
    EXPECT_TRUE(CopyActionRec(request, global));
    // The copy records the type name of its source in ActionName, so the global record tells which
    // action filled it.
    EXPECT_EQ(attr(global, "ActionName"), Variant(u"Qor_In_Action_PostInquiry"));
    EXPECT_EQ(attr(global, "WSNum"), Variant(u"7"));
    EXPECT_EQ(attr(global, "Subtotal2"), Variant(u"3"));
    EXPECT_EQ(attr(global, "PostNum"), Variant(u"P1"));
    EXPECT_TRUE(attr(global, "RoomNum").isEmpty());
    EXPECT_EQ(attr(global, "GuestPin"), Variant(u"1111"));  // not in the source: kept

    // Into the answer: the shared members arrive, the others are skipped.
    set(global, "RoomNum", Variant(u"205"));
    ActionValue answer = make("Qor_Out_Action_PostList");
    // A member the target lacks, such as the RoomNum just set, is skipped and the result is still
    // true, so true does not mean that everything was copied.
    EXPECT_TRUE(CopyActionRec(global, answer));
    EXPECT_EQ(attr(answer, "WSNum"), Variant(u"7"));
    EXPECT_EQ(attr(answer, "PostNum"), Variant(u"P1"));
    EXPECT_TRUE(attr(answer, "RoomNum").isEmpty());  // PostList has no RoomNum of its own
}

TEST(CopyActionRecTest, ItemListsAndDatabaseRecords)
{
    ActionValue list = make("Qor_Out_Action_PostList");
    ActionRecord item = *ActionRecord::create(QStringLiteral("Qor_Out_Action_PostListItem"));
    item.setMember(QStringLiteral("RoomNum"), Variant(u"101"));
    SetItemList(list, QStringLiteral("PostListItem"), ActionValue::itemList(item.typeName(), {item}));

    // The list goes through the global record and back into a new PostList; finding the item at
    // the end proves that both directions carry it.
    ActionValue global = make("Qor_Gbl_Action");
    CopyActionRec(list, global);
    ActionValue back = make("Qor_Out_Action_PostList");
    CopyActionRec(global, back);
    const ActionValue items = GetItemList(back, QStringLiteral("PostListItem"));
    ASSERT_EQ(items.items().size(), 1);
    EXPECT_EQ(items.items().first().member(QStringLiteral("RoomNum"))->toString(), u"101");

    ActionValue db = make("Db_Out_Action_GuestIn");
    set(db, "GuestNum", Variant(u"42"));
    ActionValue fromDb = make("Qor_Gbl_Action");
    CopyActionRec(db, fromDb);
    // The name of a Db_ record is written with the Qor_ prefix, so a database record and its Qor_
    // counterpart leave the same ActionName.
    EXPECT_EQ(attr(fromDb, "ActionName"), Variant(u"Qor_Out_Action_GuestIn"));
    EXPECT_EQ(attr(fromDb, "GuestNum"), Variant(u"42"));

    // A source with an ActionName of its own overwrites the name set first.
    ActionValue other = make("Qor_Gbl_Action");
    set(fromDb, "ActionName", Variant(u"LinkEnd"));
    CopyActionRec(fromDb, other);
    EXPECT_EQ(attr(other, "ActionName"), Variant(u"LinkEnd"));
}

TEST(CopyActionRecTest, UnsupportedTypesRaiseBeforeCopying)
{
    ActionValue source = make("Qor_In_Action_PostSimple");
    set(source, "WSNum", Variant(u"7"));
    ActionValue text(Variant(u"not a record"));
    try {
        CopyActionRec(source, text);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        // The cast is needed because the top bit is set: as a signed 32-bit number 0x80040001 is
        // -2147221503.
        EXPECT_EQ(e.number(), qint32(0x80040001u));
        EXPECT_EQ(e.source(), u"QorAction");
        // The message names the source's type even though the target is the bad one.
        EXPECT_EQ(e.description(), u"Unsupported ActionType:\"Qor_In_Action_PostSimple\"");
    }
    EXPECT_EQ(text.plain(), Variant(u"not a record"));

    ActionValue target = make("Qor_Gbl_Action");
    try {
        CopyActionRec(ActionValue(Variant(5)), target);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        // A source without a record is named by its variant type, and an integer is reported as
        // Long.
        EXPECT_EQ(e.description(), u"Unsupported ActionType:\"Long\"");
    }
    // ActionName is the first thing a copy writes, so its being empty shows that the type check
    // ran before the target was touched.
    EXPECT_TRUE(attr(target, "ActionName").isEmpty());
}

} // namespace
