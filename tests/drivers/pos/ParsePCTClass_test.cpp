// The PCT point-of-sale driver on the rig: bills split by main category,
// room inquiries and the request for all rooms, the records built from the
// PMS's lists, answers, guest movements and resync frame, and the key
// search that compares whole keys and never reads inside a value.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParsePCTClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Ends with a separator, so an item can follow either in brackets or directly.
const char *const Bill = "tele:20|roomno:101|booking:456|accountno:0815|guestno:1234|branchno:1|districtno:1|cashno:3|"
                         "waiterno:1|waitername:Anna Huber|";
// The posting's amount is pricetotal, 3 * 20.90 = 62.70, and not the unit price. The blank before
// pricelevel is deliberate input: keys are trimmed.
const char *const Item = "maincategoryno:10|maincategorydesc:Hauptgerichte|categoryno:45|articleno:860|amount:3|"
                         "priceperunit:20.90|pricetotal:62.70| pricelevel:1|taxno:1|taxpercent:19";

class PctTest : public DriverRig
{
protected:
    // Category 20 is posted as Tax2 and 30 as Subtotal3; a category without an entry, such as the
    // 10 of Item, goes to the default Subtotal1.
    void SetUp() override
    {
        start(QStringLiteral("PCT"), RegisterPosDrivers, QString(),
              QStringLiteral("<POS_Splitting PCT_SplitNumber_Default=\"Subtotal1\" PCT_SplitNumber_20=\"Tax2\" "
                             "PCT_SplitNumber_30=\"Subtotal3\"/>"));
    }
    // Adds or changes one category's target in the configuration of the type already started. The
    // driver takes it up without a restart: otherwise category 50 would fall to Subtotal1 and its
    // case would not fail.
    void split(const char *category, const char *target)
    {
        WriteConf(typePath() + QStringLiteral("/POS_Splitting"),
                  QStringLiteral("PCT_SplitNumber_") + QLatin1String(category), false, QLatin1String(target));
    }
    // The posting's attributes that carry amounts, sorted by name.
    QString amounts(const QString &record)
    {
        const QStringList raised = receive(record);
        if (raised.size() != 1)
            return QStringLiteral("(%1 actions)").arg(raised.size());
        // Matches are joined in the order they have in the action; nothing here sorts them. An
        // amount raised under a name outside this pattern, a tip for example, would go unnoticed.
        static const QRegularExpression amount(
            QStringLiteral("((?:TotalAmount|Subtotal\\d+|Tax\\d+|ServiceCharge\\d+)=\"[^\"]*\")"));
        QStringList found;
        for (auto it = amount.globalMatch(raised[0]); it.hasNext();)
            found.append(it.next().captured(1));
        return found.join(u' ');
    }
};

TEST_F(PctTest, ABillIsPostedWithItsAmountsSplitByMainCategory)
{
    // PostNum is built from the prefix PST and the tele and booking pairs of the bill. The PMS
    // returns it in its answer, and the driver takes the pairs for its reply from there. Amounts
    // are whole hundredths: 62.70 becomes 6270.
    const QString posted = QStringLiteral(
        R"(<PostSimple CheckNum="456" Date="260105" GuestNum="1234" PostNum="PSTtele:20|booking:456|" PostRoute="1" )"
        R"(PostType="C" RoomNum="101" SalesOutlet="1" Subtotal1="6270" Time="120000" TotalAmount="6270" UserID="1" WSNum="1"/>)");
    const QString bill = QString::fromLatin1(Bill);
    const QString item = QString::fromLatin1(Item);
    // The same item in brackets and without them has to give the same posting.
    EXPECT_EQ(receive(bill + u'[' + item + u']'), QStringList{posted});
    EXPECT_EQ(receive(bill + item), QStringList{posted});
    EXPECT_TRUE(sink.errors.empty());
    struct Case
    {
        QString record;
        const char *amounts;
        bool splitFails;
    };
    // Decimal point and comma are both read: 10.00 and 5,50 give 1000 + 550 = 1550. When the
    // splits fail, the posting still goes out without them. The target Extra1 leaves the total at
    // 400, while Tax9 and an unreadable amount set it to 0.
    const Case cases[] = {
        {QStringLiteral("booking:1|[maincategoryno:20|pricetotal:10.00][maincategoryno:30|pricetotal:5,50]"),
         R"(Subtotal3="550" Tax2="1000" TotalAmount="1550")", false},
        // A group without its own category keeps the one before it.
        {QStringLiteral("booking:1|[maincategoryno:20|pricetotal:1.00][pricetotal:2.00]"),
         R"(Tax2="300" TotalAmount="300")", false},
        {QStringLiteral("booking:1|[maincategoryno:40|pricetotal:-3.50]"), R"(Subtotal1="-350" TotalAmount="-350")",
         false},
        {QStringLiteral("booking:1|[maincategoryno:50|pricetotal:4.00]"), R"(TotalAmount="400")", true},
        {QStringLiteral("booking:1|[maincategoryno:60|pricetotal:4.00]"), R"(TotalAmount="0")", true},
        {QStringLiteral("booking:1|[maincategoryno:10|pricetotal:abc]"), R"(TotalAmount="0")", true},
    };
    // Both targets have to be in place before the loop, as the cases for 50 and 60 count on them
    // to fail.
    split("50", "Extra1");
    split("60", "Tax9");
    for (const Case &c : cases) {
        EXPECT_EQ(amounts(c.record), QLatin1String(c.amounts)) << c.record.toStdString();
        EXPECT_EQ(sink.hasMon(MonErrMsg, QStringLiteral("Error reading split amounts!")), c.splitFails)
            << c.record.toStdString();
    }
    // A payment way other than 0 names no room.
    const QStringList cash
        = receive(QStringLiteral("tele:3|booking:9|finwayno:7|roomno:101|guestno:5|pricetotal:1.00"));
    // Ends the test when nothing was raised, since cash[0] below would read an empty list.
    ASSERT_EQ(cash.size(), 1);
    EXPECT_TRUE(cash[0].contains(QStringLiteral("PaymentMethod=\"7\"")));
    EXPECT_FALSE(cash[0].contains(QStringLiteral("RoomNum")));
}

// The total and the splits are 32-bit sums: an amount or a sum beyond that
// range refuses the splits, the posting keeps the total "0".
TEST_F(PctTest, AnAmountOrSumBeyondThirtyTwoBitsRefusesTheSplits)
{
    // Gives each amount a group of its own, so the driver adds them one after the other. Category
    // 40 has no entry, so everything lands in Subtotal1 and the split reaches the limit together
    // with the total.
    const auto items = [](std::initializer_list<const char *> amounts) {
        QString record = QStringLiteral("booking:1|");
        for (const char *amount : amounts)
            record += QStringLiteral("[maincategoryno:40|pricetotal:%1]").arg(QLatin1String(amount));
        return record;
    };
    // 21474836.46 + 0.01 is 2147483647, the largest 32-bit value, and passes; one hundredth more
    // fails. On the negative side -2147483648 still passes. The last two rows go further:
    // 92233720368547758.07 is the largest signed 64-bit value in hundredths, so adding to it would
    // overflow even a 64-bit sum, and the other amount does not fit 64 bits at all.
    const struct
    {
        QString record;
        const char *amounts;
        bool splitFails;
    } cases[] = {
        {items({"21474836.46", "0.01"}), R"(Subtotal1="2147483647" TotalAmount="2147483647")", false},
        {items({"21474836.47", "0.01"}), R"(TotalAmount="0")", true},
        {items({"-21474836.47", "-0.01"}), R"(Subtotal1="-2147483648" TotalAmount="-2147483648")", false},
        {items({"-21474836.48", "-0.01"}), R"(TotalAmount="0")", true},
        {items({"21474836.48"}), R"(TotalAmount="0")", true},
        {items({"0.01", "92233720368547758.07"}), R"(TotalAmount="0")", true},
        {items({"1.00", "999999999999999999.99"}), R"(TotalAmount="0")", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        // Passing and failing rows alternate, so the message of one row must not be left over for
        // the next.
        sink.clear();
        EXPECT_EQ(amounts(c.record), QLatin1String(c.amounts));
        EXPECT_EQ(sink.hasMon(MonErrMsg, QStringLiteral("Error reading split amounts!")), c.splitFails);
    }
}

TEST_F(PctTest, KeysAreWholeKeysOfThePairsNeverTextInsideAValue)
{
    struct Case
    {
        const char *record;
        const char *key;
        const char *value; // nullptr: not found
    };
    // Pairs are split at the bar, and a pair at its first colon, so booking in
    // "waitername:booking:1" is part of a value. Blanks around key and value are dropped, the
    // first of two equal keys wins, and a word without a colon is no key.
    const Case cases[] = {
        {"tele:20|roomno:101", "tele", "20"},
        {"tele:20|roomno:101", "roomno", "101"},
        {"roomnumber:55|roomno:101", "roomno", "101"},
        {"roomnumber:55", "roomno", nullptr},
        {"info:see roomno:999|tele:1", "roomno", nullptr},
        {"waitername:booking:1|tele:2", "booking", nullptr},
        {"tele:|roomno:1", "tele", ""},
        {" pricelevel: 1 |x:2", "pricelevel", "1"},
        {"tele:1|tele:2", "tele", "1"},
        {"ok|tele:5", "ok", nullptr},
        {"", "tele", nullptr},
    };
    for (const Case &c : cases) {
        // An optional keeps two results apart: "tele:" is found with nothing in it, while a
        // missing key gives no value at all.
        const std::optional<QString> value
            = ParsePCTClass::PCTGetKeyValue(QLatin1String(c.record), QLatin1String(c.key));
        EXPECT_EQ(value.has_value(), c.value != nullptr) << c.record << " " << c.key;
        // Compared only when a value is both expected and found; otherwise an empty optional or a
        // null text would be read.
        if (c.value && value) {
            EXPECT_EQ(*value, QLatin1String(c.value)) << c.record;
        }
    }
    // A name that holds a key is no posting.
    EXPECT_TRUE(receive(QStringLiteral("tele:1|waitername:booking:5|")).isEmpty());
    // Records without a known request are dropped without an action and, as the last check shows,
    // without a monitor line.
    EXPECT_TRUE(receive(QStringLiteral("tele:1|nothing:here")).isEmpty());
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(PctTest, InquiriesAreAnsweredWithRoomRecords)
{
    // The prefix INQ marks the PostNum of an inquiry as PST marks that of a posting. The terminal
    // travels behind it, so the answer can be addressed from PostNum alone.
    EXPECT_EQ(receive(QStringLiteral("tele:1|getroom:101")),
              QStringList{QStringLiteral(
                  R"(<PostInquiry PostInformation="101" PostNum="INQtele:1|" RequestType="4" WSNum="1"/>)")});
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // A bar inside a PMS text becomes a blank, because it would otherwise start a new pair. A list
    // is framed by start and stop even when empty, and a PostNum without a terminal is answered to
    // tele:0. NoPost makes a guest notok. Departure 260110 is written 20260110, and a missing one
    // becomes the current day of the rig, 20260105.
    const Case cases[] = {
        {answer.arg(QStringLiteral("INQtele:1|"),
                    QStringLiteral(R"(AnswerStat="NG" PostInformation="101" ClearText="Room | empty")")),
         {QStringLiteral("tele:1|roomno:101|roomstat:notok|info:Room   empty")}},
        {answer.arg(QStringLiteral("INQtele:1|"), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(QStringLiteral("PSTtele:20|booking:456|"), QStringLiteral(R"(AnswerStat="OK")")),
         {QStringLiteral("tele:20|booking:456|ok")}},
        // A posting the PMS refuses is refused to the system.
        {answer.arg(QStringLiteral("PSTtele:20|booking:456|"), QStringLiteral(R"(AnswerStat="CO")")),
         {QStringLiteral("tele:20|booking:456|notok")}},
        {QStringLiteral(
             R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="INQtele:1|">)"
             R"(<PostListItem RoomNum="101" GuestNum="G1" GuestName="Smith|x" GuestFirstname="John" GuestDeparture="260110" GuestFormattedname="Mr Smith"/>)"
             R"(<PostListItem RoomNum="101" GuestNum="G2" GuestName="Jones" NoPost="1"/></PostList>)"),
         {QStringLiteral("tele:1|start|"),
          QStringLiteral("tele:1|roomno:101|roomstat:ok|accountno:G1|guestno:G1|lastname:Smith x|firstname:John|"
                         "depart:20260110|info:Mr Smith"),
          QStringLiteral("tele:1|roomno:101|roomstat:notok|accountno:G2|guestno:G2|lastname:Jones|firstname:|"
                         "depart:20260105|info:"),
          QStringLiteral("tele:1|stop|")}},
        {QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="INQ"/>)"),
         {QStringLiteral("tele:0|start|"), QStringLiteral("tele:0|stop|")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    EXPECT_TRUE(send(answer.arg(QStringLiteral("XYZ1"), QStringLiteral(R"(AnswerStat="OK")"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: unexpected type in PostAnswer->PostNum!")));
    // These records are known and skipped on purpose, so unlike the unexpected PostNum above they
    // leave no monitor line.
    for (const char *quiet : {R"(<GuestOut RoomNum="1"/>)", R"(<LinkPmsConf/>)", R"(<WakeupSet RoomNum="1"/>)"}) {
        EXPECT_TRUE(send(QLatin1String(quiet)).isEmpty());
        EXPECT_TRUE(sink.mon.empty()) << quiet;
    }
}

TEST_F(PctTest, TheRequestForAllRoomsRunsAsAResync)
{
    // Room 0 asks for all rooms. The DataResync has no PostNum to carry the terminal, so the
    // driver has to remember tele:5 until the frame ends.
    EXPECT_EQ(receive(QStringLiteral("tele:5|getroom:0")),
              QStringList{QStringLiteral(R"(<DataResync Date="260105" RequestType="8" Time="120000"/>)")});
    // SwapFlag is the only thing that changes between the two sends below: Y yields a room record,
    // N yields nothing.
    const QString guestIn = QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="102" GuestNum="G7" )"
                                           R"(GuestName="Brown" SwapFlag="%1"/>)");
    // The order is part of the test: the start frame opens the list, the guests follow as single
    // records and the end frame closes it, all for the remembered terminal.
    EXPECT_EQ(send(QStringLiteral("<DataresyncStart/>")), QStringList{QStringLiteral("tele:5|start|")});
    EXPECT_EQ(send(guestIn.arg(QStringLiteral("Y"))),
              QStringList{QStringLiteral("tele:5|roomno:102|roomstat:ok|accountno:G7|guestno:G7|lastname:Brown|"
                                         "firstname:|depart:20260105|info:")});
    EXPECT_TRUE(send(guestIn.arg(QStringLiteral("N"))).isEmpty());
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="102"/>)")).isEmpty());
    EXPECT_EQ(send(QStringLiteral("<DataresyncEnd/>")), QStringList{QStringLiteral("tele:5|stop|")});
    // A new request without tele replaces the remembered 5 with 0, so the stop record does not go
    // to the terminal of the earlier request.
    receive(QStringLiteral("getroom:0"));
    EXPECT_EQ(send(QStringLiteral("<DataresyncEnd/>")), QStringList{QStringLiteral("tele:0|stop|")});
}

} // namespace
