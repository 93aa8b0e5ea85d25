// The configuration lists for a device-side link on both backends, and the
// payment methods of accounts receivable.
#include "CommDbsRig.h"

#include "server/SvrInterfaceLists.h"

using namespace qor;
using namespace qor::test;

namespace {

// Fills the extension, DID and payment tables of interface 1 and checks the texts that
// SvrInterfaceLists makes of them. GetIrmsIaccList joins extensions and DID numbers into one list
// and payment methods into another, with two switches for the DID and payment parts; neighbouring
// numbers are shortened the way CompressRuns does it. GetArPayMethods gives the list that
// IsArPayMethod then searches. SetUp empties the extension and payment tables, so their lists hold
// just what a test inserts.
class SvrInterfaceListsTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        exec(QStringLiteral("DELETE FROM IRMS"));
        exec(QStringLiteral("DELETE FROM IACC"));
    }

    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    void extensions(const QStringList &numbers)
    {
        // The ids count up from 101, in the order of the numbers given.
        int id = 100;
        for (const QString &n : numbers)
            exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (%1, 1, '%2', 0)")
                     .arg(++id)
                     .arg(n));
    }

    void dids(const QStringList &numbers)
    {
        // The assignments below belong to this pool, which is marked as not inactive. The helper
        // adds the pool itself, so a test calls it once.
        exec(QStringLiteral("INSERT INTO Y6_QOR_DID_POOLS (POOL_ID, ICFG_ID, INACTIVE) VALUES (1, 1, 0)"));
        for (const QString &n : numbers)
            exec(QStringLiteral("INSERT INTO Y6_QOR_DID_ASSIGNMENTS (ICFG_ID, EQUIPMENT_NUMBER, POOLID) VALUES (1, '%1', 1)")
                     .arg(n));
    }
};

TEST(SvrInterfaceListsRuns, ConsecutiveNumbersAreWrittenAsRuns)
{
    // Two neighbours already make a run, as in 100...101, and a gap ends it. Values that are not
    // numbers stay single even when they look consecutive, like A1 to A3. No values give an empty
    // text.
    const struct
    {
        QStringList values;
        const char *list;
    } cases[] = {
        {{"100", "101", "102", "105", "107", "108"}, "100...102|105|107...108"},
        {{"100", "101", "103"}, "100...101|103"},
        {{"100"}, "100"},
        {{"A1", "A2", "A3"}, "A1|A2|A3"},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SvrInterfaceLists::CompressRuns(c.values), QString::fromLatin1(c.list)) << c.list;
}

TEST_P(SvrInterfaceListsTest, ExtensionsThenDidNumbersAndPaymentMethods)
{
    extensions({QStringLiteral("200"), QStringLiteral("201")});
    dids({QStringLiteral("500"), QStringLiteral("501"), QStringLiteral("502")});
    exec(QStringLiteral("INSERT INTO IACC (IACC_ID, IACC_ICFG_ID, IACC_PAY_METH, IACC_SAL_OUTL, IACC_DEST_TYPE) VALUES "
                        "(1, 1, '01', NULL, 0)"));
    exec(QStringLiteral("INSERT INTO IACC (IACC_ID, IACC_ICFG_ID, IACC_PAY_METH, IACC_SAL_OUTL, IACC_DEST_TYPE) VALUES "
                        "(2, 1, '16', '1|2|3', 3)"));
    QString defRef5, defRef6;
    EXPECT_TRUE(SvrInterfaceLists::GetIrmsIaccList(comm, 1, 1, 1, defRef5, defRef6));
    EXPECT_EQ(defRef5, QStringLiteral("200...201|500...502"));
    // The outlets 1|2|3 are written with colons, because the bar already separates the payment
    // methods. A method without outlets keeps its comma.
    EXPECT_EQ(defRef6, QStringLiteral("01,|16,1:2:3"));

    // Switched off, the DID and payment parts are left out.
    defRef5.clear();
    // Emptied first, so that the check below sees what this call leaves and not the result of the
    // one before.
    defRef6.clear();
    EXPECT_TRUE(SvrInterfaceLists::GetIrmsIaccList(comm, 1, 0, 0, defRef5, defRef6));
    EXPECT_EQ(defRef5, QStringLiteral("200...201"));
    EXPECT_TRUE(defRef6.isEmpty());

    const QStringList ar = SvrInterfaceLists::GetArPayMethods(comm, 1);
    // Only the method with destination type 3 is listed; 01 has type 0.
    EXPECT_EQ(ar, QStringList{QStringLiteral("16")});
    EXPECT_TRUE(SvrInterfaceLists::IsArPayMethod(ar, Variant(QStringLiteral("16"))));
    // The number 16 matches the text 16, so a device may send either.
    EXPECT_TRUE(SvrInterfaceLists::IsArPayMethod(ar, Variant(qint32(16))));
    EXPECT_FALSE(SvrInterfaceLists::IsArPayMethod(ar, Variant(QStringLiteral("01"))));
    EXPECT_FALSE(SvrInterfaceLists::IsArPayMethod({}, Variant(QStringLiteral("16"))));
}

TEST_P(SvrInterfaceListsTest, WithoutExtensionsTheDidListStandsAlone)
{
    dids({QStringLiteral("500"), QStringLiteral("502")});
    QString defRef5, defRef6;
    EXPECT_TRUE(SvrInterfaceLists::GetIrmsIaccList(comm, 1, 1, 0, defRef5, defRef6));
    // 501 is missing, so no run is made, and no separator stands in front where the extensions
    // would be.
    EXPECT_EQ(defRef5, QStringLiteral("500|502"));
}

TEST_P(SvrInterfaceListsTest, DepartmentCodesAndArticles)
{
    exec(QStringLiteral("INSERT INTO Y6_QOR_ZART_ID (ZART_ID, ZART_NUMERICDESC, ZART_LONGDESC) VALUES (1, 7, 'Water')"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_ZART_ID (ZART_ID, ZART_NUMERICDESC, ZART_LONGDESC) VALUES (2, 3, 'Beer')"));
    QString defRef7, defRef8;
    EXPECT_TRUE(SvrInterfaceLists::GetZdcoList(comm, defRef7));
    // This test inserts no departments; the two come from the data of the rig.
    EXPECT_EQ(defRef7, QStringLiteral("100=Telephone|200=Minibar"));
    EXPECT_TRUE(SvrInterfaceLists::GetZartList(comm, defRef8));
    // Articles show their ZART_NUMERICDESC and not their id, and the article with id 2 comes
    // first.
    EXPECT_EQ(defRef8, QStringLiteral("3=Beer|7=Water"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrInterfaceListsTest, BothBackends(), BackendNamer());

} // namespace
