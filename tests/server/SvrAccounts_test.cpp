// Accounts, key coders and key options on both backends: the IACC choice by
// payment method and outlet, the IDMP mapping both ways and the option text
// built from IDLR.
#include "SvrLookupRig.h"

#include "server/SvrAccounts.h"
#include "server/SvrKeyCoders.h"

using namespace qor;
using namespace qor::test;

namespace {

// The helpers write rows for configuration 1 straight into the tables, and the tests then call the
// lookups through ctx(). Failures show up in two ways: as entries in events.errors or as a thrown
// RaisedError.
class SvrAccountsTest : public SvrLookupTest
{
protected:
    // Only payMeth is quoted by the statement. The outlets, destId and postType go in as SQL text,
    // so a caller passes NULL for no value and brings its own quotes for a string, as in
    // "'2|5|7'".
    void iacc(int id, const char *payMeth, const char *outlets, int destType, const char *destId,
              const char *postType = "NULL")
    {
        // Each arg() call fills the lowest markers still open, so the id, the type and then the
        // four strings must stay in this order.
        exec(QStringLiteral("INSERT INTO IACC (IACC_ID, IACC_ICFG_ID, IACC_DEST_TYPE, IACC_PAY_METH, IACC_SAL_OUTL, "
                            "IACC_DEST_ID, IACC_IDCO_POST_TYPE) VALUES (%1, 1, %2, '%3', %4, %5, %6)")
                 .arg(id)
                 .arg(destType)
                 .arg(QLatin1String(payMeth), QLatin1String(outlets), QLatin1String(destId), QLatin1String(postType)));
    }
    // The code is quoted here; position, value and priority are SQL text, which lets a test tell a
    // NULL priority from 0.
    void idlr(int id, const char *code, const char *pos, const char *val, const char *prio)
    {
        exec(QStringLiteral("INSERT INTO IDLR (IDLR_ID, IDLR_ICFG_ID, IDLR_XPDA_QOR_CODE, IDLR_KEY_CODE_POS, "
                            "IDLR_KEY_CODE_VAL, IDLR_PRIORITY) VALUES (%1, 1, '%2', %3, %4, %5)")
                 .arg(id)
                 .arg(QLatin1String(code), QLatin1String(pos), QLatin1String(val), QLatin1String(prio)));
    }
};

TEST_P(SvrAccountsTest, TheOutletsOwnRowWinsOverTheGenericRow)
{
    config.miAcctType = 2;
    // Leaves just the rows below, which the exact method lists at the end depend on.
    exec(QStringLiteral("DELETE FROM IACC"));
    iacc(11, "9", "NULL", 1, "500");
    // The outlets are a list split by bars, and an outlet must equal a whole entry: "5" finds this
    // row, while "4" falls back to row 11 with account 500.
    iacc(12, "9", "'2|5|7'", 1, "600", "'AB'");
    iacc(13, "9", "'15'", 1, "700");
    iacc(14, "8", "NULL", 0, "NULL");
    iacc(15, "7", "NULL", 2, "NULL");
    const struct
    {
        const char *payMeth;
        Variant outlet;
        bool toAccount;
        Variant destId;
        qint32 acctType;
    } cases[] = {
        {"9", Variant(QStringLiteral("5")), true, Variant(qint32(600)), 2},
        {"9", Variant(QStringLiteral("2")), true, Variant(qint32(600)), 2},
        {"9", Variant(QStringLiteral("4")), true, Variant(qint32(500)), 1},
        {"9", Variant(QStringLiteral("1")), true, Variant(qint32(500)), 1}, // no match inside "15"
        {"9", Variant(QStringLiteral("_")), true, Variant(qint32(500)), 1}, // no pattern
        {"9", Variant(), true, Variant(qint32(500)), 1},
        {"8", Variant(), false, Variant(), 0},
        {"7", Variant(), false, Variant(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.payMeth) + "/" + c.outlet.toString().toStdString());
        // A fresh account for each case, so that no value left by the one before can satisfy the
        // checks.
        SvrAccount account;
        EXPECT_EQ(SvrAccounts::GetIacc(ctx(), Variant(QString::fromLatin1(c.payMeth)), c.outlet, account), c.toAccount);
        EXPECT_EQ(account.DestId.integerValue(), c.destId.integerValue());
        EXPECT_EQ(account.AcctType.integerValue(), c.acctType);
    }
    // A row that leads to no account, as for methods 8 and 7, gives false without a report; only a
    // missing row is an error.
    EXPECT_TRUE(events.errors.empty());
    // The list has one entry for each row of the type and keeps duplicates: rows 11, 12 and 13 all
    // carry method 9. A type without rows gives an empty text.
    EXPECT_EQ(SvrAccounts::GetIaccPayMeth(ctx(), 1), QStringLiteral("9,9,9"));
    EXPECT_EQ(SvrAccounts::GetIaccPayMeth(ctx(), 0), QStringLiteral("8"));
    EXPECT_EQ(SvrAccounts::GetIaccPayMeth(ctx(), 4), QString());
}

// A destination type that is no whole number is not the room's type 0
// that the room payment methods are listed by ("IACC_DEST_TYPE = 0"):
// 0.4 is neither listed nor taken for a room payment, and goes to its
// account as every other type does.
TEST_P(SvrAccountsTest, ADestinationTypeThatIsNoWholeNumberIsNoRoomPayment)
{
    // SQLite keeps 0.4 even in an integer column, but PostgreSQL would round it to 0, which is the
    // room's type, so the case cannot be set up there.
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    config.miAcctType = 2;
    exec(QStringLiteral("DELETE FROM IACC"));
    iacc(21, "9", "NULL", 0, "500");
    // The helper takes the type as an int, so the fraction has to be written afterwards.
    exec(QStringLiteral("UPDATE IACC SET IACC_DEST_TYPE = 0.4 WHERE IACC_ID = 21"));
    SvrAccount account;
    EXPECT_TRUE(SvrAccounts::GetIacc(ctx(), Variant(QStringLiteral("9")), Variant(), account));
    EXPECT_EQ(account.AcctType.integerValue(), 1);
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(SvrAccounts::GetIaccPayMeth(ctx(), 0), QString());
}

TEST_P(SvrAccountsTest, AMethodWithoutARowIsReported)
{
    config.miAcctType = 1;
    SvrAccount account;
    // The quote in the name has to reach the database as part of the value: the expected outcome
    // is a row not found, not a syntax error.
    EXPECT_FALSE(SvrAccounts::GetIacc(ctx(), Variant(QStringLiteral("O'Neil")), Variant(QStringLiteral("3")), account));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].number, DataBase_NotFound);
    EXPECT_EQ(events.errors[0].descr,
              QStringLiteral("Missing account info in IACC for PaymentMethod=\"O'Neil\"/SalesOutlet=\"3\""));
    EXPECT_EQ(account.AcctType.integerValue(), 1);
    // Account postings off: no lookup, no report.
    config.miAcctType = 0;
    EXPECT_FALSE(SvrAccounts::GetIacc(ctx(), Variant(QStringLiteral("9")), Variant(), account));
    // Still the one report from the first call.
    EXPECT_EQ(events.errors.size(), 1u);
}

TEST_P(SvrAccountsTest, KeyCodersMapWorkstationsBothWays)
{
    // The row with a NULL workstation is the default, used when no row names the workstation asked
    // for.
    exec(QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (1, 1, NULL, '1')"));
    exec(
        QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (2, 1, 'ws3', '2')"));
    const struct
    {
        const char *ws;
        const char *coder;
    } towards[] = {{"WS3", "2"}, {"ws3", "2"}, {"WS4", "1"}, {"' OR 1=1 --", "1"}};
    // The request goes from WSNum to KeyCoder. Case is ignored, so "WS3" finds the row stored as
    // 'ws3', and a name holding quotes is compared as plain text, matches nothing and gets the
    // default coder 1.
    for (const auto &c : towards) {
        ActionValue rec = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
        PutAttr(rec, "WSNum", Variant(QString::fromLatin1(c.ws)));
        EXPECT_TRUE(SvrKeyCoders::GetIDMP(ctx(), rec)) << c.ws;
        EXPECT_EQ(AttrText(rec, "KeyCoder"), QString::fromLatin1(c.coder)) << c.ws;
    }
    // The answer goes the other way, from KeyCoder to WSNum, and returns the workstation as it is
    // spelled in the table.
    ActionValue answer = GlobalAction(QStringLiteral("Qor_In_Action_KeyRequest"));
    PutAttr(answer, "KeyCoder", Variant(QStringLiteral("2")));
    EXPECT_TRUE(SvrKeyCoders::GetIDMP(ctx(), answer));
    EXPECT_EQ(AttrText(answer, "WSNum"), QStringLiteral("ws3"));
    PutAttr(answer, "KeyCoder", Variant(QStringLiteral("9")));
    // The default row does not help in this direction: an unknown coder raises although that row
    // still exists. A try block is used because the number and text of the error are checked too.
    try {
        SvrKeyCoders::GetIDMP(ctx(), answer);
        ADD_FAILURE() << "an unknown coder must raise";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), DataBase_NotFound);
        EXPECT_EQ(error.description(), QStringLiteral("Invalid IDMP configuration, IDMP_DLS_ID=\"9\" not found."));
    }
    // Without a default row an unknown workstation raises too.
    exec(QStringLiteral("DELETE FROM IDMP WHERE IDMP_ID = 1"));
    ActionValue request = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
    PutAttr(request, "WSNum", Variant(QStringLiteral("WS4")));
    EXPECT_THROW(SvrKeyCoders::GetIDMP(ctx(), request), RaisedError);
    // An action other than the key ones is turned down with false and does not raise, even now
    // that the default row is gone.
    ActionValue link = GlobalAction(QStringLiteral("LinkAlive"));
    EXPECT_FALSE(SvrKeyCoders::GetIDMP(ctx(), link));
}

// Positions count from the right end of a text of 20 characters: position 1 is the last one,
// position 3 has two blanks after it, and position 21 falls outside.
TEST_P(SvrAccountsTest, KeyOptionsAreBuiltFromTheRight)
{
    idlr(1, "1", "3", "'A'", "NULL");
    idlr(2, "11", "3", "'B'", "5");
    idlr(3, "4", "1", "'X'", "NULL");
    // Priority 0 ties with the NULL of code 1, so for "1|12" the value placed first, A, stays.
    // Code 11 with priority 5 wins in either order.
    idlr(4, "12", "3", "'C'", "0");
    idlr(5, "13", "21", "'Z'", "NULL");
    const struct
    {
        const char *codes;
        bool rebuilt;
        const char *options;
        bool reported;
    } cases[] = {
        {"1|11", true, "                 B  ", false}, {"11|1", true, "                 B  ", false},
        {"1|12", true, "                 A  ", false}, // equal priority never replaces
        {"4", true, "                   X", false},    {"4|1", true, "                 A X", false},
        {"99", false, "                    ", true},  // a code without rows
        {"13", false, "                    ", true},  // a position past the text
        {"4|x", false, "                   X", true}, // a code that is no number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes);
        events.errors.clear();
        // The record is made anew each time because GetIDLR reads the codes from KeyOptions and
        // writes the finished text back into the same attribute.
        ActionValue rec = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
        PutAttr(rec, "KeyOptions", Variant(QString::fromLatin1(c.codes)));
        EXPECT_EQ(SvrKeyCoders::GetIDLR(ctx(), rec), c.rebuilt);
        // The text is replaced even when the result is false: "4|x" keeps the X placed before the
        // bad code was met.
        EXPECT_EQ(AttrText(rec, "KeyOptions"), QString::fromLatin1(c.options));
        EXPECT_EQ(!events.errors.empty(), c.reported);
        if (c.reported)
            EXPECT_EQ(events.errors[0].descr, QStringLiteral("Invalid IDLR configuration"));
    }
    ActionValue none = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
    EXPECT_FALSE(SvrKeyCoders::GetIDLR(ctx(), none));
}

// Needs no database, so it is a plain TEST outside the fixture and does not run per backend.
TEST(SvrKeyCodersCodes, TheListLosesItsFirstCode)
{
    QString codes = QStringLiteral("12|3|40");
    EXPECT_EQ(SvrKeyCoders::GetNextIdlrCode(codes), 12);
    EXPECT_EQ(codes, QStringLiteral("3|40"));
    EXPECT_EQ(SvrKeyCoders::GetNextIdlrCode(codes), 3);
    EXPECT_EQ(SvrKeyCoders::GetNextIdlrCode(codes), 40);
    // The last code has no bar after it and leaves an empty list, which tells a caller that no
    // codes remain.
    EXPECT_TRUE(codes.isEmpty());
    codes = QStringLiteral("a|1");
    EXPECT_THROW(SvrKeyCoders::GetNextIdlrCode(codes), RaisedError);
}

// Runs each TEST_P of the fixture once per backend; GetParam() gives the backend, which the
// fractional type test uses to skip itself.
INSTANTIATE_TEST_SUITE_P(Backends, SvrAccountsTest, BothBackends(), BackendNamer());

} // namespace
