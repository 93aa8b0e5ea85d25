// Posting inquiries on both backends: the guests a search text finds (names
// as they stand, wildcards of the text taken literally), the answer without
// a list, postings by post-list item, the lost-posting account, and the
// post-list memory that stays bounded.
#include "CreditLimitCases.h"
#include "SvrLookupRig.h"

#include "core/RegionalSettings.h"
#include "server/SvrPostInquiry.h"
#include "server/SvrPostingHandlers.h"
#include "pmslink/LinkDriverFixture.h"
#include "xml/XmlDocClass.h"

using namespace qor;
using namespace qor::test;

namespace {

// Drives SvrPostInquiry with device requests against two guests, O'Brien in room 101 and Miller in
// 102, and reads what it sends back. An inquiry searches, answers with a post list or a refusal,
// and remembers the list under its workstation. A later posting names an item of that list, which
// SvrPostingHandlers looks up through the same SvrPostInquiry object, so the inquiry has to come
// first. All answers go to one shared list in the order they are sent, which is why tests index or
// empty it. Some tests replace the reservation view by a table to give it values the real columns
// would not hold.
class SvrPostInquiryTest : public SvrLookupTest
{
protected:
    void SetUp() override
    {
        // The base SetUp connects the database and the driver's events, and it may skip the test;
        // everything below needs both.
        SvrLookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        guest(8001, 101, 90, "O'Brien");
        guest(8002, 102, 91, "Miller");
        // Rooms get their number as short description, so that a room is shown under the same text
        // that the tests search for.
        exec(QStringLiteral("UPDATE YRMS SET YRMS_SHORTDESC = YRMS_NUMBER"));
        // The references are loaded after the guests exist. Each context made by ctx points to
        // this object, so it has to stay alive as long as the inquiries do.
        refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
        config.mvZdcoId = Variant(qint32(100));
        // The history is off by default here; the lost-posting test relies on this to show that
        // its record is written all the same.
        config.mbFillIhst = false;
    }

    // Makes a guest who arrived yesterday, has not left and is expected to stay two more days. It
    // takes a reservation, a profile and the row that links them; the link row uses the
    // reservation number as its own id as well.
    void guest(int res, int room, int profile, const char *name)
    {
        exec(
            QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, "
                           "YRES_ACTARRTIME, YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, "
                           "YRES_EXPDEPTIME, YRES_RESSTATUS) VALUES (%1, %2, %3, 0, 0, SYSDATE - 1, 0, 1, SYSDATE - 1, "
                           "SYSDATE + 2, 0)")
                .arg(res)
                .arg(room)
                .arg(profile));
        exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (%1, %1, %2)")
                 .arg(res)
                 .arg(profile));
        // The quote in a name like O'Brien is doubled, as an SQL literal needs it.
        exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (%1, '%2')")
                 .arg(profile)
                 .arg(QString::fromLatin1(name).replace(u'\'', QStringLiteral("''"))));
    }

    // The first function builds a new context whenever it is called, so changes a test makes to
    // config or arPayMethods reach the next request. The second one collects the answers. Both
    // refer to the fixture, which outlives the object.
    SvrPostInquiry inquiry()
    {
        return SvrPostInquiry([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); });
    }

    // The workstation number decides under which list the result is remembered. The page size of 3
    // is a default that some tests overwrite afterwards.
    ActionValue ask(const char *info, const char *ws = "1", Variant requestType = Variant())
    {
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostInquiry"));
        PutAttr(rec, "PostInformation", Variant(QString::fromUtf8(info)));
        PutAttr(rec, "WSNum", Variant(QString::fromLatin1(ws)));
        PutAttr(rec, "RequestType", requestType);
        PutAttr(rec, "MaximumGuestsNum", Variant(qint32(3)));
        return rec;
    }

    // An item without a guest name adds an empty text, so the length of the result is the number
    // of items. A reply without items gives an empty list.
    QStringList names(const ActionValue &reply) const
    {
        QStringList list;
        // The item list is kept: a loop over the items of a temporary would
        // read them after it is gone.
        const auto itemList = GetItemList(reply, QStringLiteral("PostListItem"));
        for (const ActionRecord &item : itemList.items())
            list.append(item.member(QStringLiteral("GuestName")).value_or(Variant()).toString());
        return list;
    }

    // The query must name its column N. It need not count: one test reads a plain column through
    // it.
    qint32 count(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return qint32(comm.ReadField(Variant(QStringLiteral("N"))).integerValue());
    }

    SvrDefRefs refs;
    QList<ActionValue> answers;
};

TEST_P(SvrPostInquiryTest, ASearchTextFindsRoomsAndNamesAsTheyStand)
{
    SvrPostInquiry pi = inquiry();
    // Upper and lower case do not matter, and the quote in o'b does no harm to the statement. A
    // percent sign in front is passed over, so %mil finds Miller. Inside or at the end, % and _
    // stand for themselves, and M_ller and Mi% find nobody. A text of nothing but such signs gets
    // UR instead of NG.
    const struct
    {
        const char *info;
        bool found;
        const char *name; // the one item found
        const char *status;
    } cases[] = {
        {"101", true, "O'Brien", ""}, {"o'b", true, "O'Brien", ""}, {"O'Brien", true, "O'Brien", ""},
        {"%mil", true, "Miller", ""}, {"M_ller", false, "", "NG"},  {"Mi%", false, "", "NG"},
        {"999", false, "", "NG"},     {"%_", false, "", "UR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.info);
        // One inquiry object serves all rows, so the answers are emptied to make the count of 1
        // hold for each of them.
        answers.clear();
        ActionValue rec = ask(c.info);
        EXPECT_EQ(pi.PostInquiry_I(rec), c.found);
        ASSERT_EQ(answers.size(), 1);
        // A hit is answered with a list, a miss with a plain answer that carries the status. The
        // status column of the table is not looked at for hits.
        if (c.found) {
            EXPECT_EQ(AttrText(answers[0], "ActionName"), QStringLiteral("Qor_Out_Action_PostList"));
            EXPECT_EQ(names(answers[0]), QStringList{QString::fromLatin1(c.name)});
        } else {
            EXPECT_EQ(AttrText(answers[0], "ActionName"), QStringLiteral("Qor_Out_Action_PostAnswer"));
            EXPECT_EQ(AttrText(answers[0], "AnswerStat"), QString::fromLatin1(c.status));
        }
    }
}

TEST_P(SvrPostInquiryTest, APostingByItemGoesToTheGuestOfThatItem)
{
    SvrPostInquiry pi = inquiry();
    SvrPostingHandlers h([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); });
    // The handlers do not keep lists themselves; without this link they could not turn an item
    // number into a guest.
    h.setPostInquiry(&pi);
    ActionValue rec = ask("mil");
    // The inquiry sends the first answer and stores its one item for workstation 1. The posting
    // below adds the second answer, hence index 1.
    ASSERT_TRUE(pi.PostInquiry_I(rec));
    ActionValue post = GlobalAction(QStringLiteral("Qor_In_Action_PostRequest"));
    // Item numbers count from 1.
    PutAttr(post, "PostListItemNum", Variant(qint32(1)));
    PutAttr(post, "WSNum", Variant(QStringLiteral("1")));
    PutAttr(post, "PostType", Variant(QStringLiteral("C")));
    PutAttr(post, "TotalAmount", Variant(QStringLiteral("700")));
    h.PostRequest_I(post);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(AttrText(answers[1], "AnswerStat"), QStringLiteral("OK"));
    EXPECT_EQ(AttrText(answers[1], "GuestName"), QStringLiteral("Miller"));
    // The posting is booked on the room of the item, 102, although the request itself names no
    // room.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '102' AND YPST_AMOUNT = 700")), 1);

    // Another workstation has no list: refused.
    ActionValue other = post;
    PutAttr(other, "WSNum", Variant(QStringLiteral("2")));
    h.PostRequest_I(other);
    ASSERT_EQ(answers.size(), 3);
    // The item number is the same, but nothing is remembered for workstation 2.
    EXPECT_EQ(AttrText(answers[2], "AnswerStat"), QStringLiteral("NG"));
}

// An item number outside the list, however far, refuses the posting; the
// index of one near the 64-bit end is worked out without wrapping.
TEST_P(SvrPostInquiryTest, APostingByAnItemNumberOutsideTheListIsRefused)
{
    SvrPostInquiry pi = inquiry();
    SvrPostingHandlers h([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); });
    h.setPostInquiry(&pi);
    struct Case
    {
        const char *item;
        const char *status;
    };
    // The search for mil gives one item, so 1 fits while 0 and 2 lie just outside. The index is
    // one less than the number, and for the smallest 64-bit value that step would leave the range.
    // -1e30 does not fit into 64 bits at all.
    const Case cases[] = {
        {"1", "OK"},
        {"0", "UR"},
        {"2", "UR"},
        {"-9223372036854775807", "UR"},
        {"-9223372036854775808", "UR"},
        {"-1e30", "UR"},
        {"9223372036854775807", "UR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Answers and errors are both emptied, since the checks below look at the reports of this
        // row alone.
        answers.clear();
        events.errors.clear();
        ActionValue rec = ask("mil");
        ASSERT_TRUE(pi.PostInquiry_I(rec));
        ActionValue post = GlobalAction(QStringLiteral("Qor_In_Action_PostRequest"));
        PutAttr(post, "PostListItemNum", Variant(QString::fromLatin1(c.item)));
        PutAttr(post, "WSNum", Variant(QStringLiteral("1")));
        PutAttr(post, "PostType", Variant(QStringLiteral("C")));
        PutAttr(post, "TotalAmount", Variant(QStringLiteral("700")));
        h.PostRequest_I(post);
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(AttrText(answers[1], "AnswerStat"), QString::fromLatin1(c.status));
        bool invalid = false;
        // Other reports may be recorded as well, so the list is searched for the one about the
        // item number.
        for (const auto &e : events.errors)
            invalid = invalid || e.descr.startsWith(QStringLiteral("Invalid PostListItemNum="));
        // Checked both ways: each UR must come with the report, and the accepted item must not
        // cause one.
        EXPECT_EQ(invalid, QByteArray(c.status) == "UR");
    }
}

// The credit left on an item is in major units, the posting in minor units
// of the configured currency.
TEST_P(SvrPostInquiryTest, APostingByItemComparesTheCreditLeftInTheCurrencysMinorUnits)
{
    // The credit check is switched on for this test. With a limit of 10000 and a bill of 9000, the
    // item has 1000 major units left. In a currency with two decimal digits that is 100000 in the
    // posting's minor units.
    config.miCredLmt = 1;
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 10000 WHERE YRES_ID = 8002"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8002, 9000)"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    SvrPostInquiry pi = inquiry();
    SvrPostingHandlers h([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); });
    h.setPostInquiry(&pi);
    CurrencyDigitsScope currency;
    for (const CreditLimitCase &c : CreditLimitCases) {
        SCOPED_TRACE(std::string(c.digits) + "/" + c.amount);
        // The currency changes before the inquiry, so that the list and the posting of a row work
        // with the same number of digits.
        currency.use(c.digits);
        // Postings accepted in earlier rows are removed, so each row starts from the same state.
        exec(QStringLiteral("DELETE FROM YPST"));
        answers.clear();
        ActionValue rec = ask("mil");
        ASSERT_TRUE(pi.PostInquiry_I(rec));
        ActionValue post = GlobalAction(QStringLiteral("Qor_In_Action_PostRequest"));
        PutAttr(post, "PostListItemNum", Variant(qint32(1)));
        PutAttr(post, "WSNum", Variant(QStringLiteral("1")));
        PutAttr(post, "PostType", Variant(QStringLiteral("C")));
        PutAttr(post, "TotalAmount", Variant(QString::fromLatin1(c.amount)));
        h.PostRequest_I(post);
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(AttrText(answers[1], "AnswerStat"), QString::fromLatin1(c.status));
    }
}

TEST_P(SvrPostInquiryTest, AnInquiryForAResynchronisationCountsUpTheGuestsOfItsList)
{
    // The guest row belongs to Miller's reservation 8002 and starts with a count of 0.
    exec(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_GN, IGST_SWAP_NUM)"
                        " VALUES (70, 1, 2, 8002, 'Miller', 0)"));
    SvrPostInquiry pi = inquiry();
    ActionValue plain = ask("mil");
    ASSERT_TRUE(pi.PostInquiry_I(plain));
    EXPECT_EQ(count(QStringLiteral("SELECT IGST_SWAP_NUM N FROM IGST WHERE IGST_ID = 70")), 0);
    // The same search with request type 64 raises the count from 0 to 1, whereas the plain inquiry
    // before it left the count alone.
    ActionValue resync = ask("mil", "1", Variant(qint32(64)));
    ASSERT_TRUE(pi.PostInquiry_I(resync));
    EXPECT_EQ(count(QStringLiteral("SELECT IGST_SWAP_NUM N FROM IGST WHERE IGST_ID = 70")), 1);
}

TEST_P(SvrPostInquiryTest, APostingByItemWithoutPaymentMethodTakesTheAccountsReceivableMethodOfItsList)
{
    // The method has to be known as one for accounts receivable, as the restoring below is about
    // those.
    arPayMethods = {QStringLiteral("AR1")};
    SvrPostInquiry pi = inquiry();
    ActionValue rec = ask("mil");
    PutAttr(rec, "PaymentMethod", Variant(QStringLiteral("AR1")));
    pi.PostInquiry_I(rec);
    ActionValue post = GlobalAction(QStringLiteral("Qor_In_Action_PostSimple"));
    PutAttr(post, "PostListItemNum", Variant(qint32(1)));
    PutAttr(post, "WSNum", Variant(QStringLiteral("1")));
    SvrPostSplit split;
    ActionValue answer = GlobalAction(QStringLiteral("Qor_Out_Action_PostAnswer"));
    // Called directly and not through a handler, so that the change to the request itself can be
    // seen: the posting came without a payment method and leaves with the one from the inquiry.
    pi.GetPostListDest(ctx(&refs), post, split, answer);
    EXPECT_EQ(AttrText(post, "PaymentMethod"), QStringLiteral("AR1"));
    bool shown = false;
    // The restoring is also shown on the monitor; the line is searched for because others may
    // stand around it.
    for (const auto &line : events.mon)
        shown = shown || line.value.toString().contains(QStringLiteral("restoring PaymentMethod from PostInquiry"));
    EXPECT_TRUE(shown);
}

// The account a payment method names is searched by its destination as it
// was read: an account for destination 301.4 or 300.6 is not the open
// facility account 301, which only an account for 301 itself finds.
TEST_P(SvrPostInquiryTest, APaymentMethodsAccountFindsTheGuestOfItsDestinationAsRead)
{
    config.miAcctType = 1;
    exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (93, 'Acme')"));
    // The facility account is open: it has been valid since yesterday, and its end is marked as
    // not set.
    exec(QStringLiteral("INSERT INTO ZFAC (ZFAC_ID, ZFAC_XCMS_ID, ZFAC_ACTVALIDUNTILNULL, ZFAC_EXPVALIDFROM, "
                        "ZFAC_ACTVALIDFROM) VALUES (301, 93, 1, SYSDATE - 1, SYSDATE - 1)"));
    if (GetParam() != SqlBackend::Sqlite)
        exec(QStringLiteral("ALTER TABLE IACC ALTER COLUMN IACC_DEST_ID TYPE NUMERIC"));
    // Rounding would turn both 301.4 and 300.6 into 301 and find the account by mistake. Compared
    // as read, only 301 itself matches.
    const struct
    {
        const char *destId;
        bool found;
    } cases[] = {{"301", true}, {"301.4", false}, {"300.6", false}, {"301.5", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destId);
        exec(QStringLiteral("DELETE FROM IACC"));
        exec(QStringLiteral("INSERT INTO IACC (IACC_ID, IACC_ICFG_ID, IACC_DEST_TYPE, IACC_PAY_METH, IACC_DEST_ID) "
                            "VALUES (1, 1, 1, 'CC1', %1)")
                 .arg(QLatin1String(c.destId)));
        answers.clear();
        // A new object for each row starts without remembered lists, so a hit in one row cannot
        // answer the next.
        SvrPostInquiry pi = inquiry();
        // The search text is empty, which leaves the payment method as the only way to a guest.
        ActionValue rec = ask("");
        PutAttr(rec, "PaymentMethod", Variant(QStringLiteral("CC1")));
        pi.PostInquiry_I(rec);
        ASSERT_EQ(answers.size(), 1);
        // A row that finds nobody is still answered once, with a reply that has no items.
        EXPECT_EQ(names(answers.front()), c.found ? QStringList{QStringLiteral("Acme")} : QStringList());
    }
}

TEST_P(SvrPostInquiryTest, APostingNobodyFitsGoesToTheLostPostingAccountAndIsRecorded)
{
    SvrPostInquiry pi = inquiry();
    SvrPostingHandlers h([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); });
    h.setPostInquiry(&pi);
    ActionValue rec = ask("mil");
    ASSERT_TRUE(pi.PostInquiry_I(rec));
    // Builds a posting for item 1, which is Miller. The name is the part that varies: it decides
    // whether the posting agrees with the item.
    const auto post = [&](const char *name) {
        ActionValue p = GlobalAction(QStringLiteral("Qor_In_Action_PostSimple"));
        PutAttr(p, "PostListItemNum", Variant(qint32(1)));
        PutAttr(p, "WSNum", Variant(QStringLiteral("1")));
        PutAttr(p, "PostType", Variant(QStringLiteral("C")));
        PutAttr(p, "PostInformation", Variant(QStringLiteral("mil")));
        PutAttr(p, "GuestName", Variant(QString::fromLatin1(name)));
        PutAttr(p, "TotalAmount", Variant(QStringLiteral("700")));
        return p;
    };
    // The cashier's item names another guest than the posting does.
    ActionValue lost = post("Zebra");
    h.PostSimple_I(lost);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(AttrText(answers[1], "AnswerStat"), QStringLiteral("OK"));
    // The device is told OK, but the amount goes to destination type -2 and not to Miller's room.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_TYPE = -2")), 1);
    // Reported, and kept in the history although the history is off.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_DEST_TYPE = -2")), 1);
    // The booking on the lost-posting account must also reach the driver as an error, so that
    // someone can sort it out.
    bool reported = false;
    for (const auto &e : events.errors)
        reported = reported || e.descr.startsWith(QStringLiteral("PostSimple not processible"));
    EXPECT_TRUE(reported);

    // A guest who left in between is not found again: refused.
    exec(QStringLiteral("UPDATE YRES SET YRES_ACTDEPTIME = SYSDATE, YRES_ACTDEPTIMENULL = 0 WHERE YRES_ID = 8002"));
    ActionValue gone = post("Miller");
    h.PostSimple_I(gone);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(AttrText(answers[2], "AnswerStat"), QStringLiteral("NG"));
    // The count is still 1, from the lost posting before: a refused posting is not booked
    // anywhere.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 1);
}

TEST_P(SvrPostInquiryTest, ThePostListMemoryStaysBoundedAndEveryInquiryIsAnswered)
{
    SvrPostInquiry pi = inquiry();
    // Every inquiry comes from a workstation of its own and would need a slot of its own, 20 more
    // than there are.
    const qsizetype origins = SvrPostInquiry::MaxSlots + 20;
    for (qsizetype i = 0; i < origins; ++i) {
        ActionValue rec = ask("101", QByteArray::number(qlonglong(i + 1)).constData());
        pi.PostInquiry_I(rec);
    }
    EXPECT_EQ(answers.size(), origins);
    // One list above the limit is allowed for; what matters is that the memory does not grow with
    // the number of workstations.
    EXPECT_LE(pi.postLists().size(), SvrPostInquiry::MaxSlots + 1);
    for (const ActionValue &a : answers)
        EXPECT_EQ(AttrText(a, "ActionName"), QStringLiteral("Qor_Out_Action_PostList"));
}

// The page size: what the device asks for, at least one; without a size
// (0 counts as none) three where post lists are published, one where they
// are not.
TEST_P(SvrPostInquiryTest, ThePageSizeIsTheDevicesOrFollowsThePublishedPostList)
{
    // Together with Miller, four guests now match mil, enough to tell the page sizes 1 to 4 apart.
    guest(8003, 102, 92, "Millar");
    guest(8004, 102, 93, "Mills");
    guest(8005, 102, 94, "Milton");
    XmlDocClass schemas;
    schemas.Init(QStringLiteral("N"), true);
    schemas.AddSchemaCache(qortest::XdrSchema(QStringLiteral("PostListSchema_O"), QStringLiteral("PostList"),
                                              {QStringLiteral("GuestName")}));
    // -4 is a size and is raised to 1, but -1e10 does not fit into 32 bits, counts as no size and
    // gives the default of 3. The same holds for 1e10, which gives 3 or 1 depending on whether
    // post lists are published.
    const struct
    {
        bool published;
        Variant size;
        qsizetype items;
    } cases[] = {{false, Variant(), 1},         {true, Variant(), 3},           {true, Variant(qint32(2)), 2},
                 {true, Variant(qint32(0)), 3}, {true, Variant(qint32(-4)), 1}, {false, Variant(qint32(4)), 4},
                 // A size that is no whole number rounds halves to even; one
                 // beyond 32 bits is none and takes the default.
                 {true, Variant(2.5), 2},       {true, Variant(3.5), 4},        {true, Variant(1e10), 3},
                 {false, Variant(1e10), 1},     {true, Variant(-1e10), 3}};
    int ws = 0;
    for (const auto &c : cases) {
        answers.clear();
        // The third argument holds the published schemas. A null pointer means that no post list
        // is published, which changes the default page size.
        SvrPostInquiry pi([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); },
                          c.published ? &schemas : nullptr);
        // Kept in a variable of its own, because ask gets a pointer into it.
        const std::string wsNum = std::to_string(++ws);
        SCOPED_TRACE(wsNum);
        ActionValue rec = ask("mil", wsNum.c_str());
        // As a device's record carries it, not turned into an integer first.
        rec.record().setMember(QStringLiteral("MaximumGuestsNum"), c.size);
        ASSERT_TRUE(pi.PostInquiry_I(rec));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(names(answers[0]).size(), c.items);
    }
}

TEST_P(SvrPostInquiryTest, ItemsCarryBalanceCreditAndRoomRights)
{
    XmlDocClass schemas;
    schemas.Init(QStringLiteral("N"), true);
    schemas.AddSchemaCache(qortest::XdrSchema(QStringLiteral("PostListSchema_O"), QStringLiteral("PostList"),
                                              {QStringLiteral("BalanceAmount"), QStringLiteral("CreditLimit"),
                                               QStringLiteral("Tvright"), QStringLiteral("MinibarRights")}));
    // 8001 gets a real limit, while the -1 of 8002 means no limit, which the list shows as
    // 9900000000.
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 500 WHERE YRES_ID = 8001"));
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = -1 WHERE YRES_ID = 8002"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    // Two bill items of one reservation are added up: 100 + 20 gives the balance 120, and 500 -
    // 120 leaves a credit of 380.
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 100)"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 20)"));
    // The room rights: television allowed for room 101, minibar rights
    // without their ALLOWED column.
    exec(QStringLiteral("CREATE TABLE Y6_QOR_RE_ROOM_1 (ROOMNUM VARCHAR(20), EXTNUM VARCHAR(20), RESNUM INTEGER, "
                        "XCMS_ID INTEGER, TVRIGHT VARCHAR(10), TVRIGHTALLOWED INTEGER, MINIBARRIGHTS VARCHAR(10))"));
    // The star in front of the television right is dropped, which leaves 2. The minibar right 3
    // has no column that allows it and comes out as 0. The row has no reservation number and is
    // found by its room.
    exec(QStringLiteral("INSERT INTO Y6_QOR_RE_ROOM_1 VALUES ('101', '101', NULL, NULL, '*2', 1, '3')"));
    SvrPostInquiry pi([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); }, &schemas);
    ActionValue room = ask("101");
    ASSERT_TRUE(pi.PostInquiry_I(room));
    const QList<ActionRecord> items = GetItemList(answers.last(), QStringLiteral("PostListItem")).items();
    ASSERT_EQ(items.size(), 1);
    const auto member = [](const ActionRecord &r, const char *name) {
        return r.member(QString::fromLatin1(name)).value_or(Variant());
    };
    // A missing member or one that is no number gives -1, which is none of the expected values and
    // so fails the check.
    EXPECT_DOUBLE_EQ(member(items[0], "BalanceAmount").numericForm().value_or(-1), 120);
    EXPECT_DOUBLE_EQ(member(items[0], "CreditLimit").numericForm().value_or(-1), 380);
    EXPECT_EQ(member(items[0], "Tvright").toString(), QStringLiteral("2"));
    EXPECT_EQ(member(items[0], "MinibarRights").toString(), QStringLiteral("0"));
    // Another workstation is used, so this search does not touch the list of the first.
    ActionValue miller = ask("Mil", "2");
    ASSERT_TRUE(pi.PostInquiry_I(miller));
    const QList<ActionRecord> second = GetItemList(answers.last(), QStringLiteral("PostListItem")).items();
    ASSERT_EQ(second.size(), 1);
    EXPECT_DOUBLE_EQ(member(second[0], "CreditLimit").numericForm().value_or(-1), 9900000000.0);
    EXPECT_DOUBLE_EQ(member(second[0], "BalanceAmount").numericForm().value_or(-1), 0);
    // Room 102 has no row in the rights table, and a right that is not found is 0.
    EXPECT_EQ(member(second[0], "Tvright").toString(), QStringLiteral("0"));
}

// An item's reservation number is compared with the bills and the room
// rights as it stands: one that is not whole is no other reservation's,
// however near it lies.
TEST_P(SvrPostInquiryTest, AnItemsReservationNumberIsComparedWithBillsAndRightsAsItStands)
{
    XmlDocClass schemas;
    schemas.Init(QStringLiteral("N"), true);
    schemas.AddSchemaCache(qortest::XdrSchema(
        QStringLiteral("PostListSchema_O"), QStringLiteral("PostList"),
        {QStringLiteral("BalanceAmount"), QStringLiteral("CreditLimit"), QStringLiteral("Tvright")}));
    // Set before the reservations are copied into a table below, since the copy does not follow
    // later changes.
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 500 WHERE YRES_ID = 8001"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 100)"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 20)"));
    // A bill and a right of a reservation whose number is not whole: found
    // by that number only.
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE Y6_QOR_GETBILLITEMYRES ALTER COLUMN RESERVATION_ID TYPE NUMERIC"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001.4, 7)"));
    exec(QStringLiteral("CREATE TABLE Y6_QOR_RE_ROOM_1 (ROOMNUM VARCHAR(20), EXTNUM VARCHAR(20), RESNUM NUMERIC, "
                        "XCMS_ID INTEGER, TVRIGHT VARCHAR(10), TVRIGHTALLOWED INTEGER)"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_RE_ROOM_1 VALUES ('101', '101', 8001, 90, '2', 1)"));
    // Both rights rows share room, extension and profile; the reservation number alone tells them
    // apart.
    exec(QStringLiteral("INSERT INTO Y6_QOR_RE_ROOM_1 VALUES ('101', '101', 8001.4, 90, '3', 1)"));
    // The interface's reservations as a table, whose reservation number can
    // be set to one that is not whole.
    exec(QStringLiteral("CREATE TABLE RES_NUMBERS AS SELECT * FROM Y6_QOR_RES_1"));
    // PostgreSQL would otherwise turn 8001.4 into a whole number when it is stored.
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE RES_NUMBERS ALTER COLUMN RESERVATIONNUMBER TYPE NUMERIC"));
    exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
    // The view comes back under its old name, now over the table, so the inquiry reads the changed
    // numbers without knowing about it. The copy has to be made before the old view is dropped.
    exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT * FROM RES_NUMBERS"));
    // 8001.4 has a bill of 7 and so 493 left of 500. 8000.6 would round to 8001 and 8001.00000001
    // lies very close to it, yet neither has a bill or a right: the balance is 0 and the credit
    // stays at 500.
    const struct
    {
        const char *reservation;
        double balance, credit;
        const char *tv;
    } cases[] = {
        {"8001", 120, 380, "2"},
        {"8001.4", 7, 493, "3"},
        {"8000.6", 0, 500, "0"},
        {"8001.00000001", 0, 500, "0"},
    };
    int ws = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reservation);
        exec(QStringLiteral("UPDATE RES_NUMBERS SET RESERVATIONNUMBER = %1 WHERE ROOMNUMBER = '101'")
                 .arg(QLatin1String(c.reservation)));
        SvrPostInquiry pi([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); }, &schemas);
        ActionValue room = ask("101", std::to_string(++ws).c_str());
        ASSERT_TRUE(pi.PostInquiry_I(room));
        const QList<ActionRecord> items = GetItemList(answers.last(), QStringLiteral("PostListItem")).items();
        ASSERT_EQ(items.size(), 1);
        const auto member
            = [&](const char *name) { return items[0].member(QString::fromLatin1(name)).value_or(Variant()); };
        // Checked first, and as an ASSERT: if the number were already rounded in the item, the
        // comparisons below would prove nothing.
        ASSERT_DOUBLE_EQ(member("GuestNum").numericForm().value_or(-1), std::stod(c.reservation));
        EXPECT_DOUBLE_EQ(member("BalanceAmount").numericForm().value_or(-1), c.balance);
        EXPECT_DOUBLE_EQ(member("CreditLimit").numericForm().value_or(-1), c.credit);
        EXPECT_EQ(member("Tvright").toString(), QString::fromLatin1(c.tv));
    }
}

// Two items of one list whose reservation numbers lie next to each other,
// 8001 and 8001.4: each takes its own bill and its own room right, never the
// other's row, whichever of them comes first in the list.
TEST_P(SvrPostInquiryTest, ItemsOfNearbyReservationNumbersInOneListTakeOnlyTheirOwnRows)
{
    XmlDocClass schemas;
    schemas.Init(QStringLiteral("N"), true);
    schemas.AddSchemaCache(qortest::XdrSchema(
        QStringLiteral("PostListSchema_O"), QStringLiteral("PostList"),
        {QStringLiteral("BalanceAmount"), QStringLiteral("CreditLimit"), QStringLiteral("Tvright")}));
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 500 WHERE YRES_ID = 8001"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE Y6_QOR_GETBILLITEMYRES ALTER COLUMN RESERVATION_ID TYPE NUMERIC"));
    exec(QStringLiteral("CREATE TABLE Y6_QOR_RE_ROOM_1 (ROOMNUM VARCHAR(20), EXTNUM VARCHAR(20), RESNUM NUMERIC, "
                        "XCMS_ID INTEGER, TVRIGHT VARCHAR(10), TVRIGHTALLOWED INTEGER)"));
    // Room 101 holds both reservations.
    exec(QStringLiteral("CREATE TABLE RES_NUMBERS AS SELECT * FROM Y6_QOR_RES_1 WHERE ROOMNUMBER = '101'"));
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE RES_NUMBERS ALTER COLUMN RESERVATIONNUMBER TYPE NUMERIC"));
    // The table holds the one reservation of room 101, which becomes 8001.4. The next statement
    // copies the same reservation again from the old view with its number 8001, so the view can be
    // dropped only after that.
    exec(QStringLiteral("UPDATE RES_NUMBERS SET RESERVATIONNUMBER = 8001.4"));
    exec(QStringLiteral("INSERT INTO RES_NUMBERS SELECT * FROM Y6_QOR_RES_1 WHERE ROOMNUMBER = '101'"));
    exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
    // The order is turned round, because a search that stops at the nearest row could be right in
    // one order and wrong in the other. In the last row, 8001.4 comes first and has nothing of its
    // own, so it must not take what belongs to 8001.
    const struct
    {
        const char *first, *second; // the reservation numbers in the order of the search
        bool ownBill;               // whether 8001.4 has a bill and a right of its own
    } cases[] = {{"8001", "8001.4", true}, {"8001.4", "8001", true}, {"8001.4", "8001", false}};
    int ws = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + "," + c.second + (c.ownBill ? " own bill" : " no bill"));
        // Bills and rights are written again for each row, since the last one needs them without
        // those of 8001.4.
        exec(QStringLiteral("DELETE FROM Y6_QOR_GETBILLITEMYRES"));
        exec(QStringLiteral("DELETE FROM Y6_QOR_RE_ROOM_1"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 120)"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_RE_ROOM_1 VALUES ('101', '101', 8001, NULL, '2', 1)"));
        if (c.ownBill) {
            exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001.4, 7)"));
            exec(QStringLiteral("INSERT INTO Y6_QOR_RE_ROOM_1 VALUES ('101', '101', 8001.4, NULL, '3', 1)"));
        }
        // The search orders its rows by the view's first column: the one
        // meant to come first gets the smaller value there.
        exec(QStringLiteral("DROP VIEW IF EXISTS Y6_QOR_RES_1"));
        exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT CASE WHEN RESERVATIONNUMBER = %1 THEN 1 ELSE 2 END "
                            "SEARCHORDER, RES_NUMBERS.* FROM RES_NUMBERS")
                 .arg(QLatin1String(c.first)));
        SvrPostInquiry pi([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); }, &schemas);
        ActionValue room = ask("101", std::to_string(++ws).c_str());
        ASSERT_TRUE(pi.PostInquiry_I(room));
        const QList<ActionRecord> items = GetItemList(answers.last(), QStringLiteral("PostListItem")).items();
        ASSERT_EQ(items.size(), 2);
        // Makes sure that the view really gave the wanted order; without it, the case would not
        // test what its row says.
        ASSERT_DOUBLE_EQ(items[0].member(QStringLiteral("GuestNum")).value_or(Variant()).numericForm().value_or(-1),
                         std::stod(c.first));
        for (const ActionRecord &item : items) {
            const auto member
                = [&](const char *name) { return item.member(QString::fromLatin1(name)).value_or(Variant()); };
            const bool whole = member("GuestNum").numericForm().value_or(-1) == 8001;
            SCOPED_TRACE(member("GuestNum").toString().toStdString());
            // 8001 has 120, and 8001.4 has 7 or nothing. The credit follows from it: 380, 493 or
            // the full 500.
            const double balance = whole ? 120 : c.ownBill ? 7 : 0;
            EXPECT_DOUBLE_EQ(member("BalanceAmount").numericForm().value_or(-1), balance);
            EXPECT_DOUBLE_EQ(member("CreditLimit").numericForm().value_or(-1), 500 - balance);
            EXPECT_EQ(member("Tvright").toString(), whole       ? QStringLiteral("2")
                                                    : c.ownBill ? QStringLiteral("3")
                                                                : QStringLiteral("0"));
        }
    }
}

// Only an item whose destination type is 0, 1 or 2 as it stands gets a
// balance: one of 0.4 or -0.4 is no reservation, though either rounds to 0.
TEST_P(SvrPostInquiryTest, AnItemWhoseDestinationTypeIsNoneOfTheBilledTypesGetsNoBalance)
{
    XmlDocClass schemas;
    schemas.Init(QStringLiteral("N"), true);
    schemas.AddSchemaCache(qortest::XdrSchema(QStringLiteral("PostListSchema_O"), QStringLiteral("PostList"),
                                              {QStringLiteral("BalanceAmount"), QStringLiteral("CreditLimit")}));
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 500 WHERE YRES_ID = 8001"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 120)"));
    // The destination type is replaced the same way as the reservation number above: copy, widen,
    // then a view of the old name over the table.
    exec(QStringLiteral("CREATE TABLE RES_TYPES AS SELECT * FROM Y6_QOR_RES_1"));
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE RES_TYPES ALTER COLUMN DEST_TYPE TYPE NUMERIC"));
    exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
    exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT * FROM RES_TYPES"));
    // The bill of 120 exists in all three rows; the destination type alone decides whether it is
    // counted. With 0, the item shows 120 and 380. With 0.4 or -0.4 it shows no balance and the
    // whole 500.
    const struct
    {
        const char *destType;
        double balance;
    } cases[] = {{"0", 120}, {"0.4", 0}, {"-0.4", 0}};
    int ws = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destType);
        exec(QStringLiteral("UPDATE RES_TYPES SET DEST_TYPE = %1 WHERE ROOMNUMBER = '101'")
                 .arg(QLatin1String(c.destType)));
        SvrPostInquiry pi([this] { return ctx(&refs); }, [this](ActionValue &a) { answers.append(a); }, &schemas);
        ActionValue room = ask("101", std::to_string(++ws).c_str());
        ASSERT_TRUE(pi.PostInquiry_I(room));
        const QList<ActionRecord> items = GetItemList(answers.last(), QStringLiteral("PostListItem")).items();
        ASSERT_EQ(items.size(), 1);
        const auto member
            = [&](const char *name) { return items[0].member(QString::fromLatin1(name)).value_or(Variant()); };
        EXPECT_DOUBLE_EQ(member("BalanceAmount").numericForm().value_or(-1), c.balance);
        EXPECT_DOUBLE_EQ(member("CreditLimit").numericForm().value_or(-1), 500 - c.balance);
    }
}

TEST_P(SvrPostInquiryTest, LongListsAreAnsweredPageByPage)
{
    guest(8003, 103, 92, "Mills");
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    // With this switch on, the inquiry keeps the rest of a long list for further requests.
    config.mbPosPagePl = true;
    SvrPostInquiry pi = inquiry();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // The dot asks for the next page of the remembered list and is not searched for. The first
        // and the third request search for mil.
        ActionValue rec = ask(i == 1 ? "." : "mil");
        PutAttr(rec, "MaximumGuestsNum", Variant(qint32(1)));
        ASSERT_TRUE(pi.PostInquiry_I(rec));
        const QStringList page = names(answers.last());
        // An ASSERT, because first must not be called on an empty list.
        ASSERT_EQ(page.size(), 1);
        seen.append(page.first());
    }
    // The third inquiry comes after the last page: the search runs again.
    EXPECT_EQ(seen.at(0), seen.at(2));
    // Two guests match and a page holds one, so the second page has to show the other one.
    EXPECT_NE(seen.at(0), seen.at(1));
    EXPECT_TRUE(QStringList({QStringLiteral("Miller"), QStringLiteral("Mills")}).contains(seen.at(1)));
}

// A next page asked for with the largest page size a device can give holds
// every item not yet sent: the page's end lies beyond 32 bits, not before
// its first item.
TEST_P(SvrPostInquiryTest, ANextPageOfTheLargestSizeHoldsTheItemsLeft)
{
    guest(8003, 103, 92, "Mills");
    guest(8004, 104, 93, "Milton");
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    config.mbPosPagePl = true;
    SvrPostInquiry pi = inquiry();
    // The first page takes one of three matching guests, and the two others wait for the next
    // request.
    ActionValue first = ask("mil");
    PutAttr(first, "MaximumGuestsNum", Variant(qint32(1)));
    ASSERT_TRUE(pi.PostInquiry_I(first));
    const QStringList firstPage = names(answers.last());
    ASSERT_EQ(firstPage.size(), 1);
    ActionValue next = ask(".");
    // One item has been sent, so the end of the page is 1 + 2147483647, one more than a 32-bit
    // number can hold.
    PutAttr(next, "MaximumGuestsNum", Variant(qint32(2147483647)));
    ASSERT_TRUE(pi.PostInquiry_I(next));
    // The pages are joined and sorted, since the test asks whether every guest came exactly once
    // and not in which order.
    QStringList all = firstPage + names(answers.last());
    all.sort();
    EXPECT_EQ(all, QStringList({QStringLiteral("Miller"), QStringLiteral("Mills"), QStringLiteral("Milton")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrPostInquiryTest, BothBackends(), BackendNamer());

} // namespace
