// The posting-code rows of the editor on SQLite and PostgreSQL: an empty
// node of the posting-code tree proposes a row whose selector columns come
// from the node's key and whose description is generated from the
// interface's department ("Default - " only in the plain table, cut to 28
// characters inside its brackets), and a new department code renews a
// generated description (from the account under the external posting types).
#include "DbsEditorFixture.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

class IdcoRows : public DbsEditorFixture
{
protected:
    // The interface selects by the letters given; then the node opens.
    void openNode(const char *select, const QString &key)
    {
        exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = '%1' WHERE IDRV_ICFG_ID = 1").arg(QLatin1String(select)));
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("IDRV"), 1));
        ASSERT_TRUE(model.Connect(connection, key, 1)) << key.toStdString();
    }
    QString column(const char *name)
    {
        return text(QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" FROM IDCO WHERE IDCO_ICFG_ID = 1"));
    }
    void accounts()
    {
        exec(QStringLiteral("CREATE TABLE Y6_QOR_PSAC_ID (PSAC_ID INTEGER, PSAC_LONGDESC VARCHAR(60))"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_PSAC_ID VALUES (55, 'Room account')"));
    }
};

TEST_P(IdcoRows, AnEmptyNodeProposesTheRowItsKeyStandsFor)
{
    struct Case
    {
        const char *select;
        const char *key;
        const char *postType, *outlet, *extType, *description;
    };
    const Case cases[] = {
        {"PO", "IDCO", "", "", "", "[Default - Telephone]"},
        {"PO", "IDCO_P", "C", "", "", "[Telephone]"},
        {"PO", "IDCO_P=B_O", "B", "1", "", "[Telephone]"},
        {"PO", "IDCO_P=B_O=12", "B", "12", "", "[Telephone]"},
        {"OE", "IDCO_O=7_E", "", "7", "R", "[Telephone]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        exec(QStringLiteral("DELETE FROM IDCO"));
        ASSERT_NO_FATAL_FAILURE(openNode(c.select, QLatin1String(c.key)));
        ASSERT_EQ(model.grid().rows(), 1) << prompt.shown.join('\n').toStdString();
        EXPECT_EQ(column("IDCO_POST_TYPE"), QLatin1String(c.postType));
        EXPECT_EQ(column("IDCO_SAL_OUTL"), QLatin1String(c.outlet));
        EXPECT_EQ(column("IDCO_EXT_TYPE"), QLatin1String(c.extType));
        EXPECT_EQ(column("IDCO_SUB_TTL"), QString());
        EXPECT_EQ(column("IDCO_ZDCO_ID"), QStringLiteral("100"));
        EXPECT_EQ(column("IDCO_MULTI"), QStringLiteral("1"));
        EXPECT_EQ(column("IDCO_LONGDESC"), QLatin1String(c.description));
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
}

TEST_P(IdcoRows, TheGeneratedDescriptionIsCutInsideItsBracketsAndEmptyWithoutADepartment)
{
    exec(QStringLiteral("UPDATE ZDCO SET ZDCO_LONGDESC = 'Telephone calls of the guest rooms' WHERE ZDCO_ID = 100"));
    ASSERT_NO_FATAL_FAILURE(openNode("PO", QStringLiteral("IDCO")));
    EXPECT_EQ(column("IDCO_LONGDESC"), QStringLiteral("[Default - Telephone calls of]"));
    exec(QStringLiteral("DELETE FROM IDCO"));
    ASSERT_NO_FATAL_FAILURE(openNode("PO", QStringLiteral("IDCO_P")));
    EXPECT_EQ(column("IDCO_LONGDESC"), QStringLiteral("[Telephone calls of the guest]"));

    // An interface without an active department.
    exec(QStringLiteral("DELETE FROM IDCO"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_ZDCO_ID = 999 WHERE ICFG_ID = 1"));
    ASSERT_NO_FATAL_FAILURE(openNode("PO", QStringLiteral("IDCO_P")));
    EXPECT_EQ(column("IDCO_ZDCO_ID"), QStringLiteral("-1"));
    EXPECT_EQ(column("IDCO_LONGDESC"), QStringLiteral("[]"));
}

TEST_P(IdcoRows, ANewDepartmentRenewsOnlyAGeneratedDescription)
{
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_MULTI, IDCO_POST_TYPE, IDCO_LONGDESC)"
                        " VALUES (1, 1, 100, 1, 'C', '[Telephone]'), (2, 1, 100, 1, 'C', 'Typed by hand')"));
    ASSERT_NO_FATAL_FAILURE(openNode("P", QStringLiteral("IDCO_P=C")));
    ASSERT_EQ(model.grid().rows(), 2);
    const int code = model.grid().columnIndex(QStringLiteral("IDCO_ZDCO_ID"));
    for (int id : {1, 2}) {
        const int row = rowOf(QStringLiteral("IDCO_ID"), id);
        ASSERT_TRUE(model.EditCell(row, code, Variant(qint64(200)))) << prompt.shown.join('\n').toStdString();
    }
    EXPECT_EQ(texts(QStringLiteral("SELECT IDCO_LONGDESC FROM IDCO ORDER BY IDCO_ID")),
              (QStringList{QStringLiteral("[Minibar]"), QStringLiteral("Typed by hand")}));
    EXPECT_EQ(texts(QStringLiteral("SELECT IDCO_ZDCO_ID FROM IDCO ORDER BY IDCO_ID")),
              (QStringList{QStringLiteral("200"), QStringLiteral("200")}));
}

TEST_P(IdcoRows, UnderExternalPostingTypesTheAccountNamesTheRow)
{
    accounts();
    ASSERT_NO_FATAL_FAILURE(openNode("P", QStringLiteral("IDCO_P=E")));
    ASSERT_EQ(model.grid().rows(), 1) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(column("IDCO_PSAC_ID"), QStringLiteral("55"));
    EXPECT_EQ(column("IDCO_POST_TYPE"), QStringLiteral("E"));
    // The proposed code is the interface's department, so is its text.
    EXPECT_EQ(column("IDCO_LONGDESC"), QStringLiteral("[Telephone]"));

    model.grid().setCurrentRow(0);
    ASSERT_TRUE(model.EditCell(0, model.grid().columnIndex(QStringLiteral("IDCO_ZDCO_ID")), Variant(qint64(200))));
    EXPECT_EQ(column("IDCO_LONGDESC"), QStringLiteral("[Room account]"));

    // Elsewhere the account column is not shown and not looked up.
    exec(QStringLiteral("DELETE FROM IDCO"));
    ASSERT_NO_FATAL_FAILURE(openNode("P", QStringLiteral("IDCO_P=C")));
    EXPECT_LT(model.grid().columnIndex(QStringLiteral("IDCO_PSAC_ID")), 0);
    EXPECT_EQ(column("IDCO_PSAC_ID"), QString());
}

INSTANTIATE_TEST_SUITE_P(Backends, IdcoRows, BothBackends(), BackendNamer());

} // namespace
