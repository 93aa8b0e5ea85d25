// Charges from devices on both backends: a posting to an occupied room's
// extension is booked and written to the history, a request to a guest
// who may not be charged is refused, a split posting is booked whole or not
// at all, and a repeated posting is booked once.
#include "CreditLimitCases.h"
#include "SvrLookupRig.h"

#include "core/RegionalSettings.h"
#include "server/SvrDepartmentCodes.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrPostingHandlers.h"

#include <QElapsedTimer>

using namespace qor;
using namespace qor::test;

namespace {

// Fixture for the posting tests, run once per database backend. A test builds a record with
// posting(), hands it to a handler from handlers(), and then reads three things: the answers
// collected in the order they were given, the rows left in the tables through count(), and the
// monitor and error lines in events. SetUp puts one chargeable guest in the house. Tests shape the
// rest through config and further rows, and several do so after the handler is made, because the
// handler asks for its context through a callback.
class SvrPostingHandlersTest : public SvrLookupTest
{
protected:
    // Reservation 8001 carries the no-post flag 1 from the start. It refuses nothing until a test
    // also sets config.miNoPost, so the other tests can charge the same guest.
    void SetUp() override
    {
        // The base class goes first. A skip or a fatal assertion only returns from the function it
        // stands in, so without the check that follows the inserts would still run after the base
        // had given up.
        SvrLookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A guest in house in room 101, extension 101.
        exec(
            QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, "
                           "YRES_ACTARRTIME, YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, "
                           "YRES_EXPDEPTIME, YRES_RESSTATUS, YRES_NOPOST) VALUES (8001, 101, 90, 0, 0, SYSDATE - 1, 0, "
                           "1, SYSDATE - 1, SYSDATE + 2, 0, 1)"));
        // Ties reservation 8001 to profile 90, the same profile the reservation row names. The
        // guest pool test expects this 90 again as the record's DefRef0.
        exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (1, 8001, 90)"));
        exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (90, 'Miller')"));
        exec(QStringLiteral("UPDATE YRMS SET YRMS_SHORTDESC = YRMS_NUMBER"));
        refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
        // The department a posting is booked under when its record and the interface's rows name
        // no other; the first test expects this 100 in YPST_ZDCO_ID.
        config.mvZdcoId = Variant(qint32(100));
        // Many tests count rows in IHST, so the history is switched on for the whole fixture.
        config.mbFillIhst = true;
        config.mlIhstDays = 90;
    }

    // Makes a new handler on each call. The first lambda supplies a context whenever the handler
    // asks for one, so a change to config reaches a handler that already exists; the second
    // collects its answers. Both capture this, so a handler must not outlive the fixture.
    SvrPostingHandlers handlers()
    {
        return SvrPostingHandlers([this] { return ctx(&refs); },
                                  [this](ActionValue &answer) { answers.append(answer); });
    }

    // Builds a record that holds the action name and only the attributes listed, so an attribute
    // left out is absent, not empty. Tests also call PutAttr on the finished record to replace a
    // value, for example another GuestNum or a later Time.
    ActionValue posting(const char *action, const QList<std::pair<const char *, Variant>> &attrs)
    {
        ActionValue rec = GlobalAction(QString::fromLatin1(action));
        for (const auto &[name, value] : attrs)
            PutAttr(rec, name, value);
        return rec;
    }

    // A call of 80 from room 101's extension to 0049301234.
    ActionValue callFrom101()
    {
        // RequestType is a set of bits that goes with the way the record names its payer. In these
        // tests 16 goes with an extension in RoomNum, 32 with a reservation in GuestNum and 512
        // with a virtual number in RoomNum; 1024 is added for a voucher.
        return posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                    {"RequestType", Variant(qint32(16))},
                                                    {"PostType", Variant(QStringLiteral("C"))},
                                                    {"TotalAmount", Variant(QStringLiteral("80"))},
                                                    {"DialedDigits", Variant(QStringLiteral("0049301234"))}});
    }

    // The statement has to name its count N, because that is the column read back. A failed query
    // is reported with its text but does not stop the test, so look at that message before the
    // wrong count that may follow it.
    qint32 count(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return qint32(comm.ReadField(Variant(QStringLiteral("N"))).integerValue());
    }

    // The index must exist, since QList::at does not tolerate one out of range. Callers therefore
    // check answers.size() first.
    QString answerStat(int index) const { return AttrText(answers.at(index), "AnswerStat"); }

    // A voucher balance of 50.00 EUR kept under Voucher:101 (two currency
    // digits, "." as separator); answers the regional settings to restore.
    RegionalSettings voucherOf5000()
    {
        // The settings are shared by the whole process, so a caller that does not put the returned
        // ones back changes the currency for every test that runs later. The caller has to do it
        // before any assertion that can leave the test early.
        const RegionalSettings saved = RegionalSettings::current();
        // Works on a copy, so the settings not named here keep their values.
        RegionalSettings s = saved;
        s.currencyDigits = QStringLiteral("2");
        s.decimalSeparator = QStringLiteral(".");
        s.currencySymbol = QStringLiteral("EUR");
        RegionalSettings::setCurrent(s);
        exec(QStringLiteral("INSERT INTO YSET (YSET_KEY, YSET_VALUE) VALUES ('Voucher:101', '5000')"));
        return saved;
    }

    // Contexts are given the address of this member, so it has to live as long as the handlers
    // that use them.
    SvrDefRefs refs;
    // One entry per answer, oldest first. Tests that loop over cases clear it before each case, so
    // that index 0 is the answer to the current one.
    QList<ActionValue> answers;
};

// The plain path from end to end: one record gives one answer, one ledger row in YPST and one
// history row in IHST.
TEST_P(SvrPostingHandlersTest, APostingToAnOccupiedRoomsExtensionIsBookedAndRecorded)
{
    SvrPostingHandlers h = handlers();
    ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                           {"RequestType", Variant(qint32(16))},
                                                           {"PostType", Variant(QStringLiteral("C"))},
                                                           {"TotalAmount", Variant(QStringLiteral("250"))},
                                                           {"DialedDigits", Variant(QStringLiteral("0049301234"))},
                                                           {"Date", Variant(QStringLiteral("260512"))},
                                                           {"Time", Variant(QStringLiteral("101500"))}});
    // The return value does not say whether anything was booked: true is also expected for a
    // request refused with NP and for a split refused with UR. The outcome is in AnswerStat.
    EXPECT_TRUE(h.PostSimple_I(rec));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
    EXPECT_EQ(AttrText(answers[0], "ActionName"), QStringLiteral("Qor_Out_Action_PostAnswer"));
    // The record names no department, so the 100 is the one set in SetUp.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '101' AND YPST_AMOUNT = 250 AND "
                                   "YPST_ZDCO_ID = 100")),
              1);
    // All fields are checked in one WHERE, so a single wrong field turns the count from 1 to 0.
    // When this fails, read the row itself to learn which field differs.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_ICFG_ID = 1 AND IHST_EXT_NUM = '101' AND "
                                   "IHST_CHARGE = 250 AND IHST_ANSW_STAT = 'OK' AND IHST_TYPE_INFO = 'C->C' AND "
                                   "IHST_DIAL_NUM = '0049301234'")),
              1);
}

// With nobody to charge, the posting is still answered OK and kept in the history, but the ledger
// stays empty. The history row shows the missing destination by the type -1.
TEST_P(SvrPostingHandlersTest, AnExtensionWithoutGuestIsOnlyRecorded)
{
    SvrPostingHandlers h = handlers();
    ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("4711"))},
                                                           {"RequestType", Variant(qint32(16))},
                                                           {"PostType", Variant(QStringLiteral("C"))},
                                                           {"TotalAmount", Variant(QStringLiteral("99"))}});
    EXPECT_TRUE(h.PostSimple_I(rec));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_EXT_TYPE = 'H' AND IHST_DEST_TYPE = -1")),
              1);
}

// The refusal needs both halves: config.miNoPost switches the check on, and the guest's own flag
// is 1 from SetUp. The test takes each of three outcomes through one handler: NP for the flagged
// guest, NG for an unknown one and OK once the check is off.
TEST_P(SvrPostingHandlersTest, ARequestToAGuestWhoMayNotBeChargedIsRefused)
{
    config.miNoPost = 1;
    SvrPostingHandlers h = handlers();
    // A request names its guest by reservation number, here 8001, and not by room or extension.
    const auto request = [&](const char *action) {
        return posting(action, {{"GuestNum", Variant(QStringLiteral("8001"))},
                                {"RequestType", Variant(qint32(32))},
                                {"PostType", Variant(QStringLiteral("C"))},
                                {"TotalAmount", Variant(QStringLiteral("500"))}});
    };
    ActionValue rec = request("Qor_In_Action_PostRequest");
    EXPECT_TRUE(h.PostRequest_I(rec));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("NP"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 0);
    // A refused request leaves no history row either, unlike the extension without a guest, which
    // is recorded.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST")), 0);

    // A guest number that is not in house: NG.
    ActionValue unknown = request("Qor_In_Action_PostRequest");
    // Replaces the 8001 that the lambda put in; the rest of the request stays the same, so the
    // guest number alone makes the difference.
    PutAttr(unknown, "GuestNum", Variant(QStringLiteral("9999")));
    h.PostRequest_I(unknown);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answerStat(1), QStringLiteral("NG"));

    // Without the check the same guest is charged.
    config.miNoPost = 0;
    // The handler is still the one made while the check was on, so it has to read config.miNoPost
    // at each posting and not once when it is made.
    ActionValue again = request("Qor_In_Action_PostRequest");
    h.PostRequest_I(again);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answerStat(2), QStringLiteral("OK"));
    // The request gave only a reservation number, and the row is booked to destination 101, the
    // room of that reservation.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '101'")), 1);
}

// A request's reservation number is compared as it stands: 8001.4 or
// 8000.6 is no reservation 8001, so nothing is booked to its guest and the
// request is answered as one for a guest not in house.
TEST_P(SvrPostingHandlersTest, ARequestsGuestNumThatIsNoWholeNumberFindsNoReservation)
{
    SvrPostingHandlers h = handlers();
    // The fractions tell the ways of losing one apart. 8001.4 becomes 8001 by rounding and by
    // cutting off, 8000.6 only by rounding, and 8001.5 only by cutting off, since half to even
    // gives 8002. The plain 8001 comes last and shows that the guest can be charged, so the
    // refusals before it are due to the number.
    const struct
    {
        const char *guestNum;
        const char *answer;
        qint32 booked;
    } cases[] = {{"8001.4", "NG", 0}, {"8000.6", "NG", 0}, {"8001.5", "NG", 0}, {"8001", "OK", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guestNum);
        // The ledger is emptied for each case, so the count below belongs to this case alone.
        exec(QStringLiteral("DELETE FROM YPST"));
        answers.clear();
        ActionValue rec = posting("Qor_In_Action_PostRequest", {{"GuestNum", Variant(QLatin1String(c.guestNum))},
                                                                {"RequestType", Variant(qint32(32))},
                                                                {"PostType", Variant(QStringLiteral("C"))},
                                                                {"TotalAmount", Variant(QStringLiteral("500"))}});
        h.PostRequest_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QLatin1String(c.answer));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), c.booked);
    }
}

// The guest's no-post flag refuses a request when it is 1 as it stands: a
// flag of 1.4 or 0.6 is no 1, though either rounds to it.
TEST_P(SvrPostingHandlersTest, OnlyANoPostFlagOfOneRefusesARequest)
{
    // Switches the check on; without it a flag of 1 would let the request through and the first
    // two cases would fail.
    config.miNoPost = 1;
    // The interface's reservations as a table, whose flag can be set to one
    // that is not whole.
    exec(QStringLiteral("CREATE TABLE RES_FLAGS AS SELECT * FROM Y6_QOR_RES_1"));
    // On PostgreSQL the copied column keeps the view's type, and a whole-number type would round
    // 1.4 to 1 before the handler saw it. The type has to change before the new view exists,
    // because PostgreSQL refuses to alter a column that a view uses.
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE RES_FLAGS ALTER COLUMN NOPOSTFLAG TYPE NUMERIC"));
    // The rows were copied above, so the view can go. Its replacement takes the same name, which
    // lets the handler read the altered rows without knowing of the change.
    exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
    exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT * FROM RES_FLAGS"));
    SvrPostingHandlers h = handlers();
    // The flag is compared as a number and not as text: 1.0 equals 1 and refuses. 1.4 and 0.6
    // would both round to 1, and they must charge the guest just as 0 does.
    const struct
    {
        const char *flag;
        const char *status;
    } cases[] = {{"1", "NP"}, {"1.0", "NP"}, {"1.4", "OK"}, {"0.6", "OK"}, {"0", "OK"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        // The flag goes into the statement without quotes, so the database reads it as a number.
        exec(QStringLiteral("UPDATE RES_FLAGS SET NOPOSTFLAG = %1").arg(QLatin1String(c.flag)));
        answers.clear();
        ActionValue rec = posting("Qor_In_Action_PostRequest", {{"GuestNum", Variant(QStringLiteral("8001"))},
                                                                {"RequestType", Variant(qint32(32))},
                                                                {"PostType", Variant(QStringLiteral("C"))},
                                                                {"TotalAmount", Variant(QStringLiteral("500"))}});
        h.PostRequest_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QString::fromLatin1(c.status));
    }
}

// Sends the same split twice, first against a ledger that refuses one of its two lines and then
// against one that takes both. The first must leave no trace in ledger, history or IPKY; the
// second must be booked in full.
TEST_P(SvrPostingHandlersTest, ASplitPostingIsBookedWholeOrNotAtAll)
{
    // Makes the handler take departments from the interface's IDCO rows. Subtotal1 finds its own
    // row S1 and goes to department 100. Subtotal2 has no row of its own and falls to the general
    // S, department 200.
    config.msIdcoSelect = QStringLiteral("I");
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_SUB_TTL) VALUES (1, 1, 100, 'S1')"));
    exec(
        QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_SUB_TTL) VALUES (2, 1, 200, 'S')"));
    // The subtotals add up to the total, 300 + 700 = 1000, so nothing is left over for a further
    // line and the split makes exactly two rows.
    const auto split = [&]() {
        return posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                    {"RequestType", Variant(qint32(16))},
                                                    {"PostType", Variant(QStringLiteral("C"))},
                                                    {"TotalAmount", Variant(QStringLiteral("1000"))},
                                                    {"Subtotal1", Variant(QStringLiteral("300"))},
                                                    {"Subtotal2", Variant(QStringLiteral("700"))},
                                                    {"CheckNum", Variant(QStringLiteral("A-17"))}});
    };
    // The ledger refuses the second line: a row of that amount is there
    // already and amounts must be unique.
    exec(QStringLiteral("INSERT INTO YPST (YPST_ID, YPST_AMOUNT) VALUES (9999, 700)"));
    // The index blocks only the 700; the 300 could be booked on its own. That is what puts the
    // all-or-nothing rule to the test, since a handler that booked each line for itself would
    // leave the 300 behind.
    exec(QStringLiteral("CREATE UNIQUE INDEX YPST_ONE_AMOUNT ON YPST (YPST_AMOUNT)"));
    SvrPostingHandlers h = handlers();
    ActionValue rec = split();
    EXPECT_TRUE(h.PostSimple_I(rec));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("UR"));
    // Leaves out row 9999, which the test put there itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_ID <> 9999")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST")), 0);
    // IPKY has to be empty as well. The same record is sent again below and must be booked then,
    // not taken for one that was already dealt with.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IPKY")), 0);

    // Once the ledger takes both lines, the posting is booked line by line.
    exec(QStringLiteral("DELETE FROM YPST"));
    // An equal record to the refused one. The unique index is still in place, but with the planted
    // 700 deleted the amounts 300 and 700 no longer collide with anything.
    ActionValue second = split();
    h.PostSimple_I(second);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answerStat(1), QStringLiteral("OK"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_ZDCO_ID = 100 AND YPST_AMOUNT = 300")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_ZDCO_ID = 200 AND YPST_AMOUNT = 700")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 2);
    // The history follows the lines and not the record: one posting split in two gives two rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST")), 2);
}

// A device may send the same posting twice, for instance when it missed the answer. The second is
// answered with the same status and text as the first but adds neither a ledger nor a history row.
TEST_P(SvrPostingHandlersTest, ARepeatedPostingIsBookedOnceAndAnsweredAlike)
{
    // Date and Time are fixed, so two calls give equal records. The last part of the test changes
    // only the Time.
    const auto charge = [&]() {
        return posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                    {"RequestType", Variant(qint32(16))},
                                                    {"PostType", Variant(QStringLiteral("C"))},
                                                    {"TotalAmount", Variant(QStringLiteral("120"))},
                                                    {"Date", Variant(QStringLiteral("260512"))},
                                                    {"Time", Variant(QStringLiteral("101500"))}});
    };
    {
        // The first handler is destroyed at the end of this block, so recognising the repeat
        // cannot rest on anything held in the object.
        SvrPostingHandlers h = handlers();
        ActionValue first = charge();
        h.PostSimple_I(first);
    }
    // A handler made anew (the program started again) still knows it.
    SvrPostingHandlers h = handlers();
    ActionValue repeated = charge();
    h.PostSimple_I(repeated);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
    EXPECT_EQ(answerStat(1), answerStat(0));
    // The text has to match too, so that the device cannot tell the repeat from the first answer.
    EXPECT_EQ(AttrText(answers[1], "ClearText"), AttrText(answers[0], "ClearText"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST")), 1);

    // Another time of day is another posting.
    ActionValue later = charge();
    // One second later, 101501 for 101500, with all else equal, is enough to make a new posting
    // and a second ledger row.
    PutAttr(later, "Time", Variant(QStringLiteral("101501")));
    h.PostSimple_I(later);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 2);
}

// Calls the department lookup directly, without a handler, because only the lines it adds to the
// split matter here. The amount is minus discount times multiplier: 500 with 1 gives -500, and
// with -1 gives 500.
TEST_P(SvrPostingHandlersTest, DiscountLinesCarryMinusTheMultipliedDiscount)
{
    config.msIdcoSelect = QStringLiteral("I");
    const struct
    {
        // Put into the statement as it stands, without quotes, so NULL becomes a real null. A null
        // multiplier counts as 1, hence the -500.
        const char *multi;
        double line;
    } cases[] = {{"-1", 500}, {"1", -500}, {"NULL", -500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.multi);
        // Each case inserts the row under the same IDCO_ID, so the previous one has to go first.
        exec(QStringLiteral("DELETE FROM IDCO"));
        exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_SUB_TTL, IDCO_MULTI) VALUES "
                            "(1, 1, 200, 'D', %1)")
                 .arg(QLatin1String(c.multi)));
        ActionValue rec = posting("Qor_In_Action_PostSimple", {{"Discount1", Variant(QStringLiteral("500"))}});
        SvrPostSplit split;
        split.addLine(Variant(qint32(0)), config.mvZdcoId);
        SvrDepartmentCodes::GetIdco(ctx(), rec, split, QStringLiteral("D"), Variant(qint32(0)));
        ASSERT_EQ(split.lineCount(), 2);
        EXPECT_DOUBLE_EQ(split.LineAmount[1].doubleValue(), c.line);
        EXPECT_EQ(split.ZdcoId[1].integerValue(), 200);
    }
    // A multiplier of 0 makes a line of 0, which is not booked.
    exec(QStringLiteral("UPDATE IDCO SET IDCO_MULTI = 0"));
    ActionValue rec = posting("Qor_In_Action_PostSimple", {{"Discount1", Variant(QStringLiteral("500"))}});
    SvrPostSplit split;
    split.addLine(Variant(qint32(0)), config.mvZdcoId);
    SvrDepartmentCodes::GetIdco(ctx(), rec, split, QStringLiteral("D"), Variant(qint32(0)));
    // Only the line added by the test is left: -(500 * 0) is 0, and no line is added for it.
    EXPECT_EQ(split.lineCount(), 1);
}

// The limit is 10000 and the bill 9000, both in major units, so 1000 is left, or 100000 in minor
// units of a currency with two digits. The charge of 150000 is 50000 too much, which is the
// Difference of -50000 looked for at the end.
TEST_P(SvrPostingHandlersTest, ACreditLimitRefusesARequestButNeverASimplePosting)
{
    config.miCredLmt = 1;
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 10000 WHERE YRES_ID = 8001"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 9000)"));
    // Called again once the limit and the bill are in place; SetUp made its call before either was
    // there.
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    SvrPostingHandlers h = handlers();
    // For a request the override decides: left empty the answer is FX, with N it is CO, and Y
    // books in spite of the limit. The simple posting has the same amount and no override, and it
    // must go through.
    const struct
    {
        const char *action;
        // The word override is special only in a member function's declaration, so it can name a
        // field.
        const char *override;
        const char *status;
    } cases[] = {{"Qor_In_Action_PostRequest", "", "FX"},
                 {"Qor_In_Action_PostRequest", "N", "CO"},
                 {"Qor_In_Action_PostRequest", "Y", "OK"},
                 {"Qor_In_Action_PostSimple", "", "OK"}};
    // The ledger is not emptied between the cases, so this runs along with it: 0, 0, 1, 2. A
    // refused case that booked a row would show at once.
    qint32 booked = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + "/" + c.override);
        answers.clear();
        ActionValue rec = posting(c.action, {{"GuestNum", Variant(QStringLiteral("8001"))},
                                             {"RequestType", Variant(qint32(32))},
                                             {"PostType", Variant(QStringLiteral("C"))},
                                             {"TotalAmount", Variant(QStringLiteral("150000"))},
                                             {"CreditlimitOverride", Variant(QString::fromLatin1(c.override))}});
        // The simple posting is charged through the extension, so it gets a room and the matching
        // RequestType. Its GuestNum stays in the record.
        if (QByteArray(c.action).endsWith("PostSimple")) {
            PutAttr(rec, "RoomNum", Variant(QStringLiteral("101")));
            PutAttr(rec, "RequestType", Variant(qint32(16)));
        }
        // Both kinds of record go through the same method here, so the difference between request
        // and simple posting has to come from the record.
        h.PostSimple_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QString::fromLatin1(c.status));
        if (answerStat(0) == QLatin1String("OK"))
            ++booked;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), booked);
    }
    // Looks through all the monitor lines, because the cases after the refusals write to the same
    // list and the line need not be the last.
    bool shown = false;
    for (const auto &line : events.mon)
        shown = shown
                || line.value.toString()
                       == QStringLiteral("CreditLimit check failed, Difference=\"-50000\" --> Posting will be refused");
    EXPECT_TRUE(shown);
}

// The limit of the PMS is in major units, the device's amount in minor
// units of the configured currency: the credit left is converted by the
// currency's own digits.
TEST_P(SvrPostingHandlersTest, ACreditLimitIsComparedInTheCurrencysMinorUnits)
{
    config.miCredLmt = 1;
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 10000 WHERE YRES_ID = 8001"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 9000)"));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    // Made once, before the loop changes the currency, so the digits have to be read at each
    // posting.
    SvrPostingHandlers h = handlers();
    CurrencyDigitsScope currency;
    // The credit left is the same 1000 in major units for each case; only the conversion differs.
    // It makes 1000 minor units with no digits, 100000 with two and 1000000 with three, so a fixed
    // factor of 100 would be right for two digits only.
    for (const CreditLimitCase &c : CreditLimitCases) {
        SCOPED_TRACE(std::string(c.digits) + "/" + c.amount);
        currency.use(c.digits);
        exec(QStringLiteral("DELETE FROM YPST"));
        answers.clear();
        ActionValue rec
            = posting("Qor_In_Action_PostRequest", {{"GuestNum", Variant(QStringLiteral("8001"))},
                                                    {"RequestType", Variant(qint32(32))},
                                                    {"PostType", Variant(QStringLiteral("C"))},
                                                    {"TotalAmount", Variant(QString::fromLatin1(c.amount))}});
        h.PostSimple_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QString::fromLatin1(c.status));
    }
}

// A virtual number of a guest pool names its guest: the posting takes the
// reservation and the profile of the assignment where it has none.
TEST_P(SvrPostingHandlersTest, AGuestPoolNumberFillsTheGuestIntoThePosting)
{
    // Switches on virtual numbers. The assignment below gives number 5101 to reservation 8001 with
    // profile 90, extension 101 and destination 101 of type 0.
    config.mvCmdVn = Variant(qint32(1));
    exec(QStringLiteral("INSERT INTO Y6_QOR_DID_ASSIGNMENTS (ICFG_ID, EQUIPMENT_NUMBER, POOLID, POOLTYPE, INUSE, "
                        "RESERVATIONNUMBER, XCMS_ID, EXT_NUM, DEST_ID, DEST_TYPE) VALUES (1, '5101', 3, 'G', 1, 8001, "
                        "90, '101', 101, 0)"));
    SvrPostingHandlers h = handlers();
    // The record has no GuestNum and no DefRef0, so the values checked below can only have been
    // filled in from the assignment.
    ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("5101"))},
                                                           {"RequestType", Variant(qint32(512))},
                                                           {"PostType", Variant(QStringLiteral("C"))},
                                                           {"TotalAmount", Variant(QStringLiteral("80"))}});
    SvrPostSplit split;
    ActionValue answer = GlobalAction(QStringLiteral("Qor_Out_Action_PostAnswer"));
    // GetPostDest is called directly because it changes its arguments: the guest goes into the
    // record, the destination into the split. Nothing is posted in this test.
    ASSERT_TRUE(h.GetPostDest(ctx(&refs), rec, split, answer));
    EXPECT_EQ(AttrText(rec, "GuestNum"), QStringLiteral("8001"));
    EXPECT_EQ(AttrText(rec, "DefRef0"), QStringLiteral("90"));
    EXPECT_EQ(split.DestId.toString(), QStringLiteral("101"));
    EXPECT_EQ(split.DestType.toString(), QStringLiteral("0"));
    // A guest number of its own stays.
    ActionValue own = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("5101"))},
                                                           {"RequestType", Variant(qint32(512))},
                                                           {"GuestNum", Variant(QStringLiteral("7"))}});
    // The same number is assigned to reservation 8001, yet the 7 sent by the device is kept: the
    // assignment fills gaps and does not overwrite.
    ASSERT_TRUE(h.GetPostDest(ctx(&refs), own, split, answer));
    EXPECT_EQ(AttrText(own, "GuestNum"), QStringLiteral("7"));
}

// Whether a posting may go to accounts receivable is the interface's own
// list of such payment methods, read when the link started.
TEST_P(SvrPostingHandlersTest, WithReceivablesPaymentMethodsAPostingNeedsItsPaymentMethod)
{
    SvrPostingHandlers h = handlers();
    // Sends no PaymentMethod. The two calls use different amounts, 70 and 71, so the second record
    // is not equal to the first.
    const auto charge = [&](const char *amount) {
        return posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                    {"RequestType", Variant(qint32(16))},
                                                    {"PostType", Variant(QStringLiteral("C"))},
                                                    {"TotalAmount", Variant(QString::fromLatin1(amount))}});
    };
    // One entry in the list is enough to make the payment method required. It is filled after the
    // handler was made and cleared again below, and the handler must follow both changes.
    arPayMethods = {QStringLiteral("AR1")};
    ActionValue refused = charge("70");
    h.PostSimple_I(refused);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("IA"));
    // This has to be a fatal check, as back() on an empty list is undefined.
    ASSERT_FALSE(events.errors.empty());
    EXPECT_TRUE(events.errors.back().descr.contains(QStringLiteral("PaymentMethod is not available")));
    arPayMethods.clear();
    ActionValue booked = charge("71");
    h.PostSimple_I(booked);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answerStat(1), QStringLiteral("OK"));
}

TEST_P(SvrPostingHandlersTest, AVoucherPostingAnswersTheBalanceLeftWithTheCurrencySymbol)
{
    // The old settings are held here until the posting is done.
    const RegionalSettings saved = voucherOf5000();
    SvrPostingHandlers h = handlers();
    // 16 | 1024 is 1040: the extension bit finds the guest as usual, and the voucher bit makes the
    // posting draw on the balance kept under the room's number.
    ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                           {"RequestType", Variant(qint32(16 | 1024))},
                                                           {"PostType", Variant(QStringLiteral("C"))},
                                                           {"PostInformation", Variant(QStringLiteral("V-17"))},
                                                           {"TotalAmount", Variant(QStringLiteral("1200"))}});
    h.PostSimple_I(rec);
    // Restored before the first ASSERT, which would leave the test and keep the changed currency
    // for those that follow.
    RegionalSettings::setCurrent(saved);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
    // 5000 - 1200 = 3800 minor units, shown with two digits as 38.00 and followed by the symbol
    // without a blank.
    EXPECT_EQ(AttrText(answers[0], "ClearText"), QStringLiteral("VoucherBalance=38.00EUR"));
}

// The voucher bit of a RequestType that is no whole number: the record's
// value rounded halves to even, and one beyond 32 bits has no bits at all,
// as a record without RequestType has none.
TEST_P(SvrPostingHandlersTest, ARequestTypeIsTheRecordsNumberRoundedHalfToEven)
{
    const RegionalSettings saved = voucherOf5000();
    // Posts 100 with the given RequestType, or with none for std::nullopt, and returns status and
    // text joined by a slash so that a case can compare both at once. It uses EXPECT and an empty
    // result instead of ASSERT, since ASSERT cannot stand in a function that returns a value.
    const auto post = [this](const std::optional<Variant> &requestType) {
        SvrPostingHandlers h = handlers();
        ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                               {"PostType", Variant(QStringLiteral("C"))},
                                                               {"PostInformation", Variant(QStringLiteral("V-17"))},
                                                               {"TotalAmount", Variant(QStringLiteral("100"))}});
        if (requestType)
            PutAttr(rec, "RequestType", *requestType);
        answers.clear();
        h.PostSimple_I(rec);
        EXPECT_EQ(answers.size(), 1);
        return answers.isEmpty() ? QString() : answerStat(0) + u'/' + AttrText(answers[0], "ClearText");
    };
    // The answer to a record without RequestType serves as the measure for the cases that must
    // have no bits.
    const QString absent = post(std::nullopt);
    EXPECT_FALSE(absent.contains(QStringLiteral("VoucherBalance")));
    // 1023.5 is the telling case: half to even gives 1024 and so the voucher bit, while cutting
    // off would give 1023 without it. 1039.5 becomes 1040 and 1040.5 does too. 1e10 is 1024 times
    // an odd number, so its voucher bit would be set if it were read in 64 bits; being beyond 32
    // bits, it has to count as no bits at all.
    const struct
    {
        Variant requestType;
        bool voucher;
    } cases[] = {{Variant(QStringLiteral("1039.5")), true},
                 {Variant(1040.5), true},
                 {Variant(QStringLiteral("1024.5")), true},
                 {Variant(QStringLiteral("1023.5")), true},
                 {Variant(1e10), false},
                 {Variant(-1e10), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requestType.toString().toStdString());
        // The balance shrinks with each voucher posting, so only the beginning of the text is
        // compared.
        const QString answer = post(c.requestType);
        if (c.voucher)
            EXPECT_TRUE(answer.startsWith(QStringLiteral("OK/VoucherBalance="))) << answer.toStdString();
        else
            EXPECT_EQ(answer, absent);
    }
    // Reached in any case, because the checks above are all EXPECTs and do not leave the test.
    RegionalSettings::setCurrent(saved);
}

// A virtual number assigned to a pool alone: the pool's extension type
// finds the destination's extension and its dial mask.
TEST_P(SvrPostingHandlersTest, APoolNumberWithoutExtensionFindsItByThePoolsExtensionType)
{
    // The way to the extension has several steps. Number 5102 is assigned to pool 3, which stands
    // in the list 2|3|4 of the pool row with extension type T. The extension of type T whose
    // destination is 101 of type 0 is 7101, and its dial mask is 2.
    config.mvCmdVn = Variant(qint32(1));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_VN = 1 WHERE ICFG_ID = 1"));
    exec(QStringLiteral("INSERT INTO IPOL (IPOL_ID, IPOL_ICFG_ID, IPOL_EXT_TYPE, IPOL_POOL_INFO) VALUES (1, 1, 'T', "
                        "'2|3|4')"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO, IRMS_DEST_ID, "
                        "IRMS_DEST_TYPE, IRMS_DIAL_MSK) VALUES (60, 1, '7101', 'T', 0, 101, 0, 2)"));
    // EXT_NUM is left out, and that is what forces the search by the pool's type; the guest pool
    // test gives it and needs no search.
    exec(QStringLiteral("INSERT INTO Y6_QOR_DID_ASSIGNMENTS (ICFG_ID, EQUIPMENT_NUMBER, POOLID, POOLTYPE, INUSE, "
                        "DEST_ID, DEST_TYPE) VALUES (1, '5102', 3, 'R', 1, 101, 0)"));
    SvrPostingHandlers h = handlers();
    ActionValue rec = posting("Qor_In_Action_PostSimple",
                              {{"RoomNum", Variant(QStringLiteral("5102"))}, {"RequestType", Variant(qint32(512))}});
    SvrPostSplit split;
    ActionValue answer = GlobalAction(QStringLiteral("Qor_Out_Action_PostAnswer"));
    // Cleared so that the last line, read below, comes from this call.
    events.mon.clear();
    ASSERT_TRUE(h.GetPostDest(ctx(&refs), rec, split, answer));
    // The room also has its ordinary extension 101, so the T and the mask 2 show that the search
    // picked the pool's extension.
    EXPECT_EQ(split.ExtType.toString(), QStringLiteral("T"));
    EXPECT_EQ(split.DialMask.toString(), QStringLiteral("2"));
    ASSERT_FALSE(events.mon.empty());
    EXPECT_TRUE(
        events.mon.back().value.toString().startsWith(QStringLiteral("Posted by DidNum=\"5102\" to ExtNum=\"7101\"")))
        << events.mon.back().value.toString().toStdString();
}

// The mask here comes from the interface's configuration. The number 0049301234 has ten digits, so
// a mask of 3 keeps seven of them: 0049301XXX.
TEST_P(SvrPostingHandlersTest, TheLastDialledDigitsAreMasked)
{
    config.miDialMsk = 3;
    SvrPostingHandlers h = handlers();
    ActionValue rec = callFrom101();
    h.PostSimple_I(rec);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_DIAL_NUM = '0049301XXX'")), 1);
}

// The extension's own mask: the first digits less the mask stay and the
// rest read X; a mask of the whole number or more hides them all, and one
// below 0 keeps more digits than there are, so nothing is hidden, however
// far below 0 it lies.
TEST_P(SvrPostingHandlersTest, TheExtensionsMaskKeepsTheFirstDigitsLessTheMask)
{
    // The digits kept are the length less the mask, 10 - 3 = 7 for the first case. The large
    // values sit at the edge of 32 bits: 10 + 2147483637 is 2147483647 and just fits, one further
    // does not, and -2147483649 is itself beyond 32 bits. All of these must leave the number as it
    // is and not wrap round to hiding it.
    const struct
    {
        const char *mask;
        const char *dialled;
    } cases[] = {
        {"3", "0049301XXX"},           {"0", "0049301234"},           {"10", "XXXXXXXXXX"},
        {"2147483647", "XXXXXXXXXX"},  {"-1", "0049301234"},          {"-2147483637", "0049301234"},
        {"-2147483638", "0049301234"}, {"-2147483648", "0049301234"}, {"-2147483649", "0049301234"},
    };
    // One handler serves all the cases, so the mask has to be read from the extension at each
    // posting.
    SvrPostingHandlers h = handlers();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        // Several cases expect the same number, so a row left by an earlier one would be counted
        // as well.
        exec(QStringLiteral("DELETE FROM IHST"));
        exec(QStringLiteral("UPDATE IRMS SET IRMS_DIAL_MSK = '%1' WHERE IRMS_EXT_NUM = '101'")
                 .arg(QLatin1String(c.mask)));
        ActionValue rec = callFrom101();
        h.PostSimple_I(rec);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_DIAL_NUM = '%1'")
                            .arg(QLatin1String(c.dialled))),
                  1);
    }
}

// The pool's destination goes into the room search as it was read: a
// destination 100.5 (which the embedded database keeps) finds its own
// extension, never that of destination 100 it would be rounded to.
TEST_P(SvrPostingHandlersTest, APoolNumbersDestinationFindsItsExtensionAsRead)
{
    config.mvCmdVn = Variant(qint32(1));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_VN = 1 WHERE ICFG_ID = 1"));
    exec(QStringLiteral("INSERT INTO IPOL (IPOL_ID, IPOL_ICFG_ID, IPOL_EXT_TYPE, IPOL_POOL_INFO) VALUES (1, 1, 'T', "
                        "'3')"));
    // Extension 7100 belongs to destination 100 and is the one a rounded 100.5 would find, since
    // half to even gives 100.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO, IRMS_DEST_ID, "
                        "IRMS_DEST_TYPE) VALUES (60, 1, '7100', 'T', 0, 100, 0)"));
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    // The neighbour with the destination 100.5 is added only where the column keeps the fraction.
    if (embedded)
        exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO, "
                            "IRMS_DEST_ID, IRMS_DEST_TYPE) VALUES (61, 1, '7105', 'T', 0, 100.5, 0)"));
    for (const char *dest : {"100", "100.5"}) {
        SCOPED_TRACE(dest);
        // On the other backend only the whole destination is tried, as no extension was made there
        // for 100.5.
        if (!embedded && QLatin1String(dest) != QLatin1String("100"))
            continue;
        // Number 5102 must have a single assignment; otherwise the one of the previous case could
        // be found.
        exec(QStringLiteral("DELETE FROM Y6_QOR_DID_ASSIGNMENTS"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_DID_ASSIGNMENTS (ICFG_ID, EQUIPMENT_NUMBER, POOLID, POOLTYPE, INUSE, "
                            "DEST_ID, DEST_TYPE) VALUES (1, '5102', 3, 'R', 1, %1, 0)")
                 .arg(QLatin1String(dest)));
        SvrPostingHandlers h = handlers();
        ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("5102"))},
                                                               {"RequestType", Variant(qint32(512))}});
        SvrPostSplit split;
        ActionValue answer = GlobalAction(QStringLiteral("Qor_Out_Action_PostAnswer"));
        events.mon.clear();
        ASSERT_TRUE(h.GetPostDest(ctx(&refs), rec, split, answer));
        ASSERT_FALSE(events.mon.empty());
        const QString expected
            = QLatin1String(dest) == QLatin1String("100") ? QStringLiteral("7100") : QStringLiteral("7105");
        // The closing quote belongs to the compared text, so a longer extension that merely begins
        // alike does not pass.
        EXPECT_TRUE(events.mon.back().value.toString().startsWith(
            QStringLiteral("Posted by DidNum=\"5102\" to ExtNum=\"") + expected + u'"'))
            << events.mon.back().value.toString().toStdString();
    }
}

// The front-office lookup compares the record's reservation and guest
// reservation number as it stands: 8001.4 is no reservation 8001.
TEST_P(SvrPostingHandlersTest, TheReservationLookupComparesTheRecordsNumbersAsTheyStand)
{
    // An empty text here means that the attribute is not sent. The profile 90 alone finds the
    // reservation, but it does not help a GuestNum that fits none: if both are given, both have to
    // match.
    const struct
    {
        const char *guestNum;
        const char *defRef0;
        bool found;
    } cases[]
        = {{"8001", "", true}, {"8001.4", "", false}, {"8000.6", "", false}, {"8001.4", "90", false}, {"", "90", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.guestNum) + "/" + c.defRef0);
        ActionValue rec = posting("Qor_In_Action_PostRequest", {});
        if (*c.guestNum)
            PutAttr(rec, "GuestNum", Variant(QLatin1String(c.guestNum)));
        if (*c.defRef0)
            PutAttr(rec, "DefRef0", Variant(QLatin1String(c.defRef0)));
        Variant destType;
        Variant destId;
        // Only whether a reservation is found matters; the destination handed back is not checked.
        EXPECT_EQ(SvrHandlerLookups::FoResQuery(ctx(&refs), rec, destType, destId, false, 1), c.found);
    }
}

// A minibar posting books the article that the interface's prefix and the
// device's article make as one whole number; an article of blanks beside a
// prefix is the prefix's. A joined text that is no whole number refuses the
// posting with its own error naming that text, as one beyond 64 bits does
// with the overflow: no article 0 is booked for it. A posting without an
// article books nothing and is answered "OK".
TEST_P(SvrPostingHandlersTest, AMinibarArticleThatIsNoWholeNumberIsRefused)
{
    // Prefix and article are joined as text before the number is read, so -0.5 and 1 make -0.51,
    // and 4e7 and 1 make 4e71. An exponent is refused even where the value is whole, as with 1e3.
    // 9 and 223372036854775808 make 9223372036854775808, one more than 64 bits hold, and give the
    // overflow instead. An empty article counts as not sent, while a blank one is sent and needs a
    // prefix to be a number.
    const struct
    {
        const char *prefix;
        const char *article; // nullptr: not sent
        const char *booked;  // nullptr: refused; "": answered "OK", nothing booked
        qint32 error;
        const char *named; // the joined text the refusal names
    } cases[] = {
        {"12", "34", "1234", 0, nullptr},
        {"", "+56", "56", 0, nullptr},
        {"12", " ", "12", 0, nullptr},
        {"12", "", "", 0, nullptr},
        {"12", nullptr, "", 0, nullptr},
        {"", nullptr, "", 0, nullptr},
        {"-0.5", "1", nullptr, Parse_InvAttrValue, "-0.51"},
        {"4e7", "1", nullptr, Parse_InvAttrValue, "4e71"},
        {"", "12A", nullptr, Parse_InvAttrValue, "12A"},
        {"", "12.5", nullptr, Parse_InvAttrValue, "12.5"},
        {"", "1e3", nullptr, Parse_InvAttrValue, "1e3"},
        {"", " ", nullptr, Parse_InvAttrValue, ""},
        {"12", "-3", nullptr, Parse_InvAttrValue, "12-3"},
        {"9", "223372036854775808", nullptr, 6, "9223372036854775808"},
    };
    SvrPostingHandlers h = handlers();
    for (const auto &c : cases) {
        // The article may be nullptr, which must not be added to a std::string.
        SCOPED_TRACE(std::string(c.prefix) + "|" + (c.article ? c.article : "(none)"));
        // The prefix changes in the table for each case while the handler stays the same, so the
        // posting has to see the current one.
        exec(QStringLiteral("UPDATE IDRV SET IDRV_POST_TYPE = 'M', IDRV_AN_PREF = '%1' WHERE IDRV_ICFG_ID = 1")
                 .arg(QLatin1String(c.prefix)));
        exec(QStringLiteral("DELETE FROM YPST"));
        answers.clear();
        events.errors.clear();
        ActionValue rec = posting("Qor_In_Action_PostSimple", {{"RoomNum", Variant(QStringLiteral("101"))},
                                                               {"RequestType", Variant(qint32(16))},
                                                               {"PostType", Variant(QStringLiteral("M"))},
                                                               {"MinibarArtNum", Variant(QStringLiteral("1"))}});
        // Leaves the attribute out altogether for nullptr, which is a different input from an
        // empty text.
        if (c.article)
            PutAttr(rec, "MinibarArticle", Variant(QString::fromLatin1(c.article)));
        h.PostSimple_I(rec);
        // A wrong number of answers ends only this case. ASSERT would leave the test and hide the
        // results of the cases after it.
        EXPECT_EQ(answers.size(), 1);
        if (answers.size() != 1)
            continue;
        // Keeps only the errors with the article's own source, so that other errors do not count
        // as a refusal.
        std::vector<qortest::ErrorLine> refusals;
        for (const auto &e : events.errors)
            if (e.source == QLatin1String("ParseSvrClass/PostSimple_I/MinibarArticle"))
                refusals.push_back(e);
        // The pointer is tested before it is read, since nullptr stands for a refusal. The three
        // branches are nothing to book, booked and refused, in this order.
        if (c.booked && !*c.booked) {
            EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 0);
            // Stricter than the branch below: with no article there must be no error from any
            // source.
            EXPECT_TRUE(events.errors.empty());
        } else if (c.booked) {
            EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_ARTICLE = '%1'")
                                .arg(QLatin1String(c.booked))),
                      1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 1);
            EXPECT_TRUE(refusals.empty());
        } else {
            EXPECT_EQ(answerStat(0), QStringLiteral("UR"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 0);
            EXPECT_EQ(refusals.size(), 1u);
            for (const auto &e : refusals) {
                EXPECT_EQ(e.number, c.error);
                // The device is given the same text that is reported as the error.
                EXPECT_EQ(AttrText(answers[0], "ClearText"), e.descr);
                // The quotes are part of the search, so for the blank article, whose named text is
                // empty, a pair of quotes with nothing between them is looked for.
                EXPECT_TRUE(e.descr.contains(u'"' + QString::fromLatin1(c.named) + u'"')) << e.descr.toStdString();
            }
        }
    }
}

// An extension's destination is booked as it was read, in 64 bits: a room
// beyond 32 bits is that room, never the one at 2147483647 beside it, and a
// type beyond 32 bits is no other type. One beyond 64 bits is refused with
// the overflow, and nothing is booked or recorded for it. PostgreSQL's
// INTEGER columns keep 32 bits: there the rooms are made anew in 64.
TEST_P(SvrPostingHandlersTest, AnExtensionsDestinationIsBookedAsReadInSixtyFourBits)
{
    // The columns are widened on the whole path of a destination, from the room and the extension
    // to the ledger and the history. If one were left at 32 bits, the database would refuse the
    // value and the test would not reach the handler's own behaviour.
    if (GetParam() == SqlBackend::Postgres) {
        // The views over the room ids are not read by a posting to an
        // extension; they go so that the column can be widened.
        for (const char *view : {"Y6_QOR_YRMS_ID", "Y6_QOR_RESERVATIONSEARCH"})
            exec(QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(QLatin1String(view)));
        // Possible only after the views are gone, because PostgreSQL does not change the type of a
        // column that a view uses.
        exec(QStringLiteral("ALTER TABLE YRMS ALTER COLUMN YRMS_ID TYPE NUMERIC"));
        for (const char *column : {"IRMS_DEST_ID", "IRMS_DEST_TYPE"})
            exec(QStringLiteral("ALTER TABLE IRMS ALTER COLUMN %1 TYPE NUMERIC").arg(QLatin1String(column)));
        for (const char *column : {"IHST_DEST_ID", "IHST_DEST_TYPE"})
            exec(QStringLiteral("ALTER TABLE IHST ALTER COLUMN %1 TYPE NUMERIC").arg(QLatin1String(column)));
        exec(QStringLiteral("ALTER TABLE YPST ALTER COLUMN YPST_DEST_TYPE TYPE NUMERIC"));
    }
    // Room 2147483647 is there as a trap: it is where 5000000000 would land if it were held to the
    // largest 32-bit number. Without that room such a mistake would look like a missing
    // destination.
    for (const char *room : {"2147483647", "5000000000", "4000000"})
        exec(QStringLiteral("INSERT INTO YRMS (YRMS_ID, YRMS_NUMBER) VALUES (%1, '%1')").arg(QLatin1String(room)));
    SvrPostingHandlers h = handlers();
    // The type 4294967296 is 2 to the power of 32, whose lower 32 bits are all 0, so cutting it
    // down would turn it into type 0. The values of twenty nines are beyond 64 bits in either
    // direction, and the error has to name whether the id or the type was at fault.
    const struct
    {
        const char *destId, *destType;
        const char *booked; // the destination "type|id" booked; nullptr: refused
        const char *source;
    } cases[] = {
        {"5000000000", "0", "0|5000000000", nullptr},
        {"4000000", "0", "0|4000000", nullptr},
        {"101", "4294967296", "4294967296|101", nullptr},
        {"99999999999999999999", "0", nullptr, "ParseSvrClass/PostSimple_I/DestId"},
        {"-99999999999999999999", "0", nullptr, "ParseSvrClass/PostSimple_I/DestId"},
        {"101", "99999999999999999999", nullptr, "ParseSvrClass/PostSimple_I/DestType"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.destType) + "|" + c.destId);
        // Both values go in without quotes as numbers. Passing them in one arg call fills the two
        // places in a single pass.
        exec(QStringLiteral("UPDATE IRMS SET IRMS_DEST_ID = %1, IRMS_DEST_TYPE = %2 WHERE IRMS_EXT_NUM = '101'")
                 .arg(QLatin1String(c.destId), QLatin1String(c.destType)));
        exec(QStringLiteral("DELETE FROM YPST"));
        exec(QStringLiteral("DELETE FROM IHST"));
        answers.clear();
        events.errors.clear();
        ActionValue rec = callFrom101();
        h.PostSimple_I(rec);
        ASSERT_EQ(answers.size(), 1);
        if (c.booked) {
            const QString booked = QString::fromLatin1(c.booked);
            // The expected text is split at the bar: 0|5000000000 gives type 0 and id 5000000000.
            const QString type = booked.section(u'|', 0, 0);
            const QString id = booked.section(u'|', 1);
            EXPECT_EQ(answerStat(0), QStringLiteral("OK"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 1);
            // The ledger keeps the destination id as text and is compared with quotes; its type,
            // and both columns of the history, are compared as numbers.
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '%1' AND YPST_DEST_TYPE = %2")
                          .arg(id, type)),
                1);
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) N FROM IHST WHERE IHST_DEST_ID = %1 AND IHST_DEST_TYPE = %2")
                          .arg(id, type)),
                1);
        } else {
            EXPECT_EQ(answerStat(0), QStringLiteral("UR"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM IHST")), 0);
            // Number and source must be found in the same error line; an overflow reported from
            // elsewhere does not count.
            bool reported = false;
            for (const auto &e : events.errors)
                reported = reported || (e.number == System_Overflow && e.source == QLatin1String(c.source));
            EXPECT_TRUE(reported);
        }
    }
}

// The credit check reads the bill of the destination as it stands: a
// reservation 8001.4 is not checked against 8001's bill, and a destination
// type 0.4 is none of the types whose bill is read.
TEST_P(SvrPostingHandlersTest, TheCreditCheckReadsTheBillOfTheDestinationAsItStands)
{
    // The limit of 10000 less the bill of 9000 leaves 1000 in major units, too little for a charge
    // of 150000 minor units at two digits. Without that bill the limit alone is 1000000 minor
    // units and the charge fits, so the status shows whether the bill was read.
    config.miCredLmt = 1;
    exec(QStringLiteral("UPDATE YRES SET YRES_CREDITLIMIT = 10000 WHERE YRES_ID = 8001"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ITEMAMOUNT) VALUES (8001, 9000)"));
    // The interface's reservations as a table, whose reservation number and
    // destination type can be set to ones that are not whole.
    exec(QStringLiteral("CREATE TABLE RES_NUMBERS AS SELECT * FROM Y6_QOR_RES_1"));
    // Widened before the view is made again, for PostgreSQL would otherwise round 8001.4 to 8001
    // and 0.4 to 0, and all three cases would be the same.
    if (GetParam() == SqlBackend::Postgres)
        for (const char *column : {"RESERVATIONNUMBER", "DEST_TYPE"})
            exec(QStringLiteral("ALTER TABLE RES_NUMBERS ALTER COLUMN %1 TYPE NUMERIC").arg(QLatin1String(column)));
    exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
    exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT * FROM RES_NUMBERS"));
    SvrPostingHandlers h = handlers();
    // The first case shows that the check works when both numbers are whole; the other two change
    // one number each.
    const struct
    {
        const char *reservation, *destType;
        const char *status;
    } cases[] = {{"8001", "0", "FX"}, {"8001.4", "0", "OK"}, {"8001", "0.4", "OK"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.reservation) + "/" + c.destType);
        exec(QStringLiteral("UPDATE RES_NUMBERS SET RESERVATIONNUMBER = %1, DEST_TYPE = %2")
                 .arg(QLatin1String(c.reservation), QLatin1String(c.destType)));
        exec(QStringLiteral("DELETE FROM YPST"));
        answers.clear();
        // The GuestNum follows the reservation number set in the table, so the guest is found in
        // each case and only the reading of the bill differs.
        ActionValue rec = posting("Qor_In_Action_PostRequest", {{"GuestNum", Variant(QLatin1String(c.reservation))},
                                                                {"RequestType", Variant(qint32(32))},
                                                                {"PostType", Variant(QStringLiteral("C"))},
                                                                {"TotalAmount", Variant(QStringLiteral("150000"))}});
        h.PostRequest_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QString::fromLatin1(c.status));
        // The row is expected under type 0 for the case with 0.4 as well: the fraction keeps the
        // bill from being read, but the posting still goes to room 101.
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '101' AND YPST_DEST_TYPE = 0")),
            answerStat(0) == QLatin1String("OK") ? 1 : 0);
    }
}

// The guest is found from the card's track alone: the record has neither RoomNum nor GuestNum, nor
// a RequestType.
TEST_P(SvrPostingHandlersTest, ACardsTrackFindsTheGuest)
{
    config.miTr2Mode = 1;
    config.miTr2Num = 1;
    config.miTr2MinLen = 16;
    config.mvHotelId = Variant(qint32(1));
    SvrPostingHandlers h = handlers();
    // All three tracks have 16 characters, the shortest length allowed above, so none fails for
    // its length. The first ends in 00008001, the guest's reservation. The second differs from it
    // in the eighth character only, and the third has letters in place of the closing number;
    // neither finds a guest.
    const struct
    {
        const char *track;
        const char *status;
    } cases[] = {{"1000010100008001", "OK"}, {"1000010200008001", "NG"}, {"10000101ABCDEFGH", "NG"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.track);
        answers.clear();
        ActionValue rec = posting("Qor_In_Action_PostSimple", {{"Track2", Variant(QString::fromLatin1(c.track))},
                                                               {"PostType", Variant(QStringLiteral("C"))},
                                                               {"TotalAmount", Variant(QStringLiteral("60"))}});
        h.PostSimple_I(rec);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answerStat(0), QString::fromLatin1(c.status));
    }
    // Counted over all three cases, so the two refused tracks must have booked nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) N FROM YPST WHERE YPST_DEST_ID = '101'")), 1);
}

// A device's posting request whose guest number is a number text at an
// exponent no width holds: the handler returns at once and refuses it as it
// refuses any guest number that is no number.
TEST_P(SvrPostingHandlersTest, AGuestNumAtAnyExponentIsRefusedAtOnceAsNoNumber)
{
    // What one request led to, kept as values so that each odd number can be compared with the
    // plain refusal.
    struct Outcome
    {
        QString answerStat;
        std::vector<qint32> errors;
        qint64 booked = 0;
        qint64 elapsedMs = 0;
    };
    // A charge of 500 requested for the guest number as given.
    const auto request = [this](const QString &guestNum) {
        // Starts each request from an empty ledger and empty lists, so an outcome holds nothing of
        // the one before.
        exec(QStringLiteral("DELETE FROM YPST"));
        events.errors.clear();
        answers.clear();
        ActionValue rec = posting("Qor_In_Action_PostRequest", {{"GuestNum", Variant(guestNum)},
                                                                {"RequestType", Variant(qint32(32))},
                                                                {"PostType", Variant(QStringLiteral("C"))},
                                                                {"TotalAmount", Variant(QStringLiteral("500"))}});
        Outcome outcome;
        // The clock runs around the handler alone; building the record and counting the rows are
        // not timed.
        QElapsedTimer clock;
        clock.start();
        handlers().PostRequest_I(rec);
        outcome.elapsedMs = clock.elapsed();
        EXPECT_EQ(answers.size(), 1);
        if (!answers.isEmpty())
            outcome.answerStat = AttrText(answers.first(), "AnswerStat");
        for (const auto &e : events.errors)
            outcome.errors.push_back(e.number);
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT COUNT(*) N FROM YPST")));
        outcome.booked = comm.ReadField(Variant(QStringLiteral("N"))).integerValue();
        return outcome;
    };
    // The refusal of a guest number that is no number at all.
    const Outcome none = request(QStringLiteral("12A"));
    // Fatal, because an outcome without any answer also has an empty status, and comparing with an
    // empty one would prove nothing.
    ASSERT_FALSE(none.answerStat.isEmpty());
    EXPECT_NE(none.answerStat, QStringLiteral("OK"));
    EXPECT_FALSE(none.errors.empty());
    EXPECT_EQ(none.booked, 0);
    // And the guest himself is charged.
    EXPECT_EQ(request(QStringLiteral("8001")).answerStat, QStringLiteral("OK"));

    // The exponents lie at and beyond the edges of 64 bits. In 1.5e-9223372036854775808 the digit
    // after the point moves the exponent one lower still, and 1e99999999999999999999 has an
    // exponent that does not fit at all. 1e400 and -1e-400 are ordinary in form but outside the
    // range of a double, above it or so near 0 that they would become 0.
    for (const char *text : {"1e9223372036854775807", "1.5e-9223372036854775808", "1e-9223372036854775808",
                             "1e99999999999999999999", "-1e-400", "1e400"}) {
        SCOPED_TRACE(text);
        const Outcome outcome = request(QString::fromLatin1(text));
        // A handler that wrote such a number out digit by digit would not finish in any useful
        // time, so one second is a generous bound.
        EXPECT_LT(outcome.elapsedMs, 1000);
        EXPECT_EQ(outcome.answerStat, none.answerStat);
        // Compares the whole list of error numbers, in order, with that of 12A.
        EXPECT_EQ(outcome.errors, none.errors);
        EXPECT_EQ(outcome.booked, 0);
    }
}

// Runs each test above once per backend; GetParam() tells a test which one it is on.
INSTANTIATE_TEST_SUITE_P(Backends, SvrPostingHandlersTest, BothBackends(), BackendNamer());

} // namespace
