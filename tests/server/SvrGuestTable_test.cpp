// The interface's guest table on both backends: check-in rows and their
// swap counters, what a check-in removes by the share flag, names matched
// as they stand, check-out, and the post-list counter of this interface
// only.
#include "SvrLookupRig.h"

#include "server/SvrGuestTable.h"

using namespace qor;
using namespace qor::test;

namespace {

// Each test writes rows through SvrGuestTable or plain SQL, lets one of its statements change
// them, and reads the table back with value. Nothing is taken from the C++ side but what the
// database then holds, so the same expectations check both backends.
class SvrGuestTableTest : public SvrLookupTest
{
protected:
    void SetUp() override
    {
        SvrLookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests count all rows and update without a WHERE, so the table must hold nothing but
        // their own.
        exec(QStringLiteral("DELETE FROM IGST"));
    }

    // GuestNum is the reservation number that the queries look for in IGST_YRES_ID. An empty name
    // is used where a call should find the row by number alone.
    SvrGuestDetail detail(const char *resNum, const char *name, const char *share, Variant profile = Variant())
    {
        SvrGuestDetail d;
        d.IRMS_ID = Variant(qint32(1)); // extension 101
        d.GuestNum = Variant(QString::fromLatin1(resNum));
        d.GuestName = Variant(QString::fromUtf8(name));
        d.GuestShareflag = Variant(QString::fromLatin1(share));
        d.DefRef0 = profile;
        return d;
    }

    // Deleting comes first because it hands back the counter of the row it removes, from which
    // NextSwapNum makes the counter of the new row. Inserting first would put the new row in reach
    // of the delete. With swap Y a stored 4 becomes 5; with no swap flag the counter starts at 0.
    void checkIn(const SvrGuestDetail &d, const char *swap = "")
    {
        ActionValue guest = GlobalAction(QStringLiteral("Qor_Out_Action_GuestIn"));
        const qint32 previous = SvrGuestTable::DeleteIgst(ctx(), d, Variant(QString::fromLatin1(swap)));
        ASSERT_TRUE(SvrGuestTable::InsertIgst(ctx(), d, guest, SvrGuestTable::NextSwapNum(previous)));
    }

    // Read as 64 bits, so a counter below or above the 32-bit range shows up as it is stored
    // instead of being cut on the way to the comparison. The query must name its column V.
    qint64 value(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).integerValue();
    }
};

TEST_P(SvrGuestTableTest, SwapCountersStartAnewOrFollowThePreviousRow)
{
    checkIn(detail("7001", "Smith", "Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001")), 0);
    // Sets a value that cannot come from a fresh row, so the 5 below proves that the counter was
    // carried over from the deleted row.
    exec(QStringLiteral("UPDATE IGST SET IGST_SWAP_NUM = 4"));
    checkIn(detail("7001", "Smith", "Y"), "Y");
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001")), 5);
    // The second check-in of the same reservation replaced its row instead of adding one.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST")), 1);
    // A missing previous row counts as 0, so the swap flag alone makes the first counter 1.
    checkIn(detail("7002", "Jones", "Y"), "Y"); // no previous row
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7002")), 1);
    // Without the flag the counter starts anew at 0, although the previous row stood at 5.
    checkIn(detail("7001", "Smith", "Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001")), 0);
}

// A counter at the largest 32-bit number, or stored beyond it, stays at
// that number on every way it rises (check-in, check-out, post list): it
// never wraps round to a negative one, and the table keeps a counter it
// can read.
TEST_P(SvrGuestTableTest, ASwapCounterAtItsLargestStaysThere)
{
    // The first case may still rise by one and lands exactly on the largest number; the second is
    // already there; the third lies one beyond it, and the last is the largest 64-bit number,
    // where adding one before the comparison would itself overflow.
    const struct
    {
        const char *stored;
        qint64 raised;
    } cases[] = {
        {"2147483646", 2147483647},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"9223372036854775807", 2147483647},
    };
    const QString counter = QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The number is written as quoted text, so the backend converts it and no C++ type rounds
        // or cuts it beforehand.
        const QString store = QStringLiteral("UPDATE IGST SET IGST_SWAP_NUM = '%1'").arg(QLatin1String(c.stored));
        exec(QStringLiteral("DELETE FROM IGST"));
        checkIn(detail("7001", "Smith", "Y"));
        exec(store);
        checkIn(detail("7001", "Smith", "Y"), "Y");
        EXPECT_EQ(value(counter), c.raised);

        // Stored afresh before each way, since the way before has already changed the counter.
        exec(store);
        ActionValue out = GlobalAction(QStringLiteral("Qor_Out_Action_GuestOut"));
        PutAttr(out, "GuestNum", Variant(QStringLiteral("7001")));
        PutAttr(out, "SwapFlag", Variant(QStringLiteral("Y")));
        SvrGuestTable::UpdateIgstGuestOut(ctx(), detail("7001", "", "Y"), out);
        EXPECT_EQ(value(counter), c.raised);

        exec(store);
        ActionValue item = GlobalAction(QStringLiteral("Qor_Out_Action_PostListItem"));
        // A post list item carries no SwapFlag here and still raises the counter, unlike the
        // check-out above, which is given one.
        PutAttr(item, "GuestNum", Variant(QStringLiteral("7001")));
        SvrGuestTable::UpdateIgstPostList(ctx(), {item}, nullptr);
        EXPECT_EQ(value(counter), c.raised);
    }
}

// A counter stored with a fraction counts on from its whole part (toward
// zero) on every way it rises, so that a check-in and a check-out or a post
// list never make two counters of one stored number, on either backend.
TEST_P(SvrGuestTableTest, ANonWholeSwapCounterCountsOnFromItsWholePartOnEveryWay)
{
    // The fraction is cut toward zero and then one is added. -1.5 goes to -1 and gives 0, where
    // rounding down would give -1; 1.5 goes to 1 and gives 2, where rounding to the nearest would
    // give 3. 2147483647.5 is cut to the largest number and stays there, and -2147483648.5 becomes
    // -2147483648 and gives -2147483647.
    const struct
    {
        const char *stored;
        qint64 raised;
    } cases[] = {
        {"-1.5", 0},
        {"-0.5", 1},
        {"-0.25", 1},
        {"0.5", 1},
        {"1.5", 2},
        {"2.5", 3},
        {"2147483646.5", 2147483647},
        {"2147483647.5", 2147483647},
        {"-2147483648.5", -2147483647},
    };
    const QString counter = QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString store = QStringLiteral("UPDATE IGST SET IGST_SWAP_NUM = '%1'").arg(QLatin1String(c.stored));
        exec(QStringLiteral("DELETE FROM IGST"));
        checkIn(detail("7001", "Smith", "Y"));
        exec(store);
        // The check-in computes its new counter from the number DeleteIgst returns, while the
        // other three ways below update the row in place; each must reach the same result.
        checkIn(detail("7001", "Smith", "Y"), "Y");
        // The label names the way that failed; the trace above names the stored number.
        EXPECT_EQ(value(counter), c.raised) << "check-in";

        exec(store);
        ActionValue out = GlobalAction(QStringLiteral("Qor_Out_Action_GuestOut"));
        PutAttr(out, "GuestNum", Variant(QStringLiteral("7001")));
        PutAttr(out, "SwapFlag", Variant(QStringLiteral("Y")));
        SvrGuestTable::UpdateIgstGuestOut(ctx(), detail("7001", "", "Y"), out);
        EXPECT_EQ(value(counter), c.raised) << "check-out";

        exec(store);
        ActionValue change = GlobalAction(QStringLiteral("Qor_Out_Action_GuestdataChange"));
        PutAttr(change, "GuestNum", Variant(QStringLiteral("7001")));
        PutAttr(change, "SwapFlag", Variant(QStringLiteral("Y")));
        SvrGuestTable::UpdateIgstGuestdataChange(ctx(), detail("7001", "", "Y"), change);
        EXPECT_EQ(value(counter), c.raised) << "guest data change";

        exec(store);
        ActionValue item = GlobalAction(QStringLiteral("Qor_Out_Action_PostListItem"));
        PutAttr(item, "GuestNum", Variant(QStringLiteral("7001")));
        SvrGuestTable::UpdateIgstPostList(ctx(), {item}, nullptr);
        EXPECT_EQ(value(counter), c.raised) << "post list";
    }
}

// A whole counter rises by exactly one in the statements, also one whose
// digits a double does not hold.
TEST_P(SvrGuestTableTest, AWholeCounterRisesByExactlyOne)
{
    checkIn(detail("7001", "Smith", "Y"));
    const QString counter = QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001");
    // A double has no room for this number and would take it as -9007199254740992, so a sum made
    // in doubles would show -9007199254740991 after the first rise. It is negative so that the
    // upper limit of 2147483647 does not come into play. The check-out must give ...992 and the
    // post list after it ...991.
    exec(QStringLiteral("UPDATE IGST SET IGST_SWAP_NUM = '-9007199254740993'"));
    ActionValue out = GlobalAction(QStringLiteral("Qor_Out_Action_GuestOut"));
    PutAttr(out, "GuestNum", Variant(QStringLiteral("7001")));
    PutAttr(out, "SwapFlag", Variant(QStringLiteral("Y")));
    SvrGuestTable::UpdateIgstGuestOut(ctx(), detail("7001", "", "Y"), out);
    EXPECT_EQ(value(counter), qint64(-9007199254740992));
    ActionValue item = GlobalAction(QStringLiteral("Qor_Out_Action_PostListItem"));
    PutAttr(item, "GuestNum", Variant(QStringLiteral("7001")));
    SvrGuestTable::UpdateIgstPostList(ctx(), {item}, nullptr);
    EXPECT_EQ(value(counter), qint64(-9007199254740991));
}

// The row count after each check-in shows what was removed: two sharers with Y stand side by side,
// O joins them as a third, and N clears the extension, leaving only its own row.
TEST_P(SvrGuestTableTest, TheShareFlagDecidesWhatACheckInRemoves)
{
    checkIn(detail("7001", "Smith", "Y"));
    checkIn(detail("7002", "Jones", "Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST")), 2);
    checkIn(detail("7003", "Brown", "O"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST")), 3);
    // The flag O is not stored as given: its row is kept with N.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_YRES_ID = 7003 AND IGST_SHARE = 'N'")), 1);
    // All three earlier rows go, including those checked in with Y, so the count falls from 3 to 1
    // and not to 2.
    checkIn(detail("7004", "Green", "N"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST")), 1);
}

// The apostrophe in the name would end an SQL string early if it were pasted in as it is, so these
// calls pass only when names and extensions are treated as plain values.
TEST_P(SvrGuestTableTest, NamesAreMatchedAsTheyStand)
{
    checkIn(detail("7001", "O'Brien", "Y"));
    EXPECT_TRUE(
        SvrGuestTable::FindIgst(ctx(), Variant(QStringLiteral("101")), Variant(QStringLiteral("7001")), Variant()));
    // Taken as a value this is an extension nobody has. Taken as SQL its condition would be true
    // for every row, and the guest checked in above would be found.
    EXPECT_FALSE(SvrGuestTable::FindIgst(ctx(), Variant(QStringLiteral("101' OR '1'='1")), Variant(), Variant()));
    ActionValue out = GlobalAction(QStringLiteral("Qor_Out_Action_GuestOut"));
    PutAttr(out, "GuestNum", Variant(QStringLiteral("7001")));
    // A prefix of the name is another guest.
    PutAttr(out, "GuestName", Variant(QStringLiteral("O'")));
    // The reservation number fits but the name does not, so the row is left checked in.
    SvrGuestTable::UpdateIgstGuestOut(ctx(), detail("7001", "", "Y"), out);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_CHKIN V FROM IGST WHERE IGST_YRES_ID = 7001")), 1);
    PutAttr(out, "GuestName", Variant(QStringLiteral("O'Brien")));
    PutAttr(out, "SwapFlag", Variant(QStringLiteral("Y")));
    // Now number and full name both fit: the row stays in the table with IGST_CHKIN at 0, and the
    // swap flag raises its counter from 0 to 1.
    SvrGuestTable::UpdateIgstGuestOut(ctx(), detail("7001", "", "Y"), out);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_CHKIN V FROM IGST WHERE IGST_YRES_ID = 7001")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_YRES_ID = 7001")), 1);
}

TEST_P(SvrGuestTableTest, AGuestDataChangeRenamesAndMoves)
{
    checkIn(detail("7001", "Smith", "Y"));
    ActionValue change = GlobalAction(QStringLiteral("Qor_Out_Action_GuestdataChange"));
    PutAttr(change, "GuestNum", Variant(QStringLiteral("7001")));
    SvrGuestDetail renamed = detail("7001", "Smyth", "Y");
    // With IRMS_ID_OLD left empty the guest stays on the same extension and only the name changes.
    SvrGuestTable::UpdateIgstGuestdataChange(ctx(), renamed, change);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_GN = 'Smyth'")), 1);
    SvrGuestDetail moved = renamed;
    // IRMS_ID_OLD says where the row stands now and IRMS_ID where it goes, so the row moves from 1
    // to 2.
    moved.IRMS_ID_OLD = Variant(qint32(1));
    moved.IRMS_ID = Variant(qint32(2));
    SvrGuestTable::UpdateIgstGuestdataChange(ctx(), moved, change);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_IRMS_ID V FROM IGST WHERE IGST_YRES_ID = 7001")), 2);
}

TEST_P(SvrGuestTableTest, APostListRaisesTheCountersOfThisInterfaceOnly)
{
    checkIn(detail("7001", "Smith", "Y"));
    // Written directly, as a row of interface 2 with the same extension and reservation number.
    // Only IGST_ICFG_ID tells it from the first row, so its counter would rise too if the update
    // left the interface out.
    exec(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_SWAP_NUM) VALUES "
                        "(900, 2, 1, 7001, 0)"));
    ActionValue item = GlobalAction(QStringLiteral("Qor_Out_Action_PostListItem"));
    PutAttr(item, "GuestNum", Variant(QStringLiteral("7001")));
    PutAttr(item, "GuestName", Variant(QStringLiteral("Smith")));
    // No row has this number; its place in the list must not keep the first item from being
    // counted.
    ActionValue other = GlobalAction(QStringLiteral("Qor_Out_Action_PostListItem"));
    PutAttr(other, "GuestNum", Variant(QStringLiteral("7999")));
    SvrGuestTable::UpdateIgstPostList(ctx(), {item, other}, nullptr);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_ICFG_ID = 1 AND IGST_YRES_ID = 7001")),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST WHERE IGST_ICFG_ID = 2")), 0);
}

// Runs each TEST_P above once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, SvrGuestTableTest, BothBackends(), BackendNamer());

} // namespace
