// The copy of an IDCO value node to a new selector value on SQLite and on a
// throw-away PostgreSQL cluster: the target rows are replaced, descriptions
// adapted, empty columns left out, and nothing is written when the label or
// a statement is refused.
#include "dbsconf/IdcoCloner.h"
#include "server/DbsTestBackends.h"

using namespace qor;
using namespace qor::test;

namespace {

// Runs TargetKey over a table, without a database. A refused case must give no key and some error
// text, so a refusal cannot pass silently.
TEST(IdcoClonerText, TargetKeys)
{
    struct Case
    {
        const char *source;
        const char *label;
        const char *key; // empty: refused
    };
    // In the second case the _Clone ending falls away, SalesOutlet fits the last segment O=5, and
    // 6 replaces its value: IDCO_P=A_O=6. Refused are a label for another level than the last
    // segment, a label without a value, a last segment without an equals sign, a key without a
    // selector, and a value whose underscore would read as a further segment.
    const Case cases[] = {
        {"IDCO_P=A_Clone", "PostType B", "IDCO_P=B"},
        {"IDCO_P=A_O=5_Clone", "SalesOutlet 6", "IDCO_P=A_O=6"},
        // Only the last segment changes, even where its text recurs.
        {"IDCO_P=O=5_O=5", "SalesOutlet 7", "IDCO_P=O=5_O=7"},
        {"IDCO_P=A", "SalesOutlet 7", ""},
        {"IDCO_P=A", "PostType", ""},
        {"IDCO_P=A", "PostType ", ""},
        {"IDCO_P=A_O", "SalesOutlet 7", ""},
        {"ICFG", "PostType B", ""},
        {"IDCO_P=A", "PostType B_O=1", ""},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a message left by an earlier refusal cannot satisfy the error
        // check of a later one.
        QString value;
        QString error;
        const std::optional<QString> key =
            IdcoCloner::TargetKey(QLatin1String(c.source), QLatin1String(c.label), value, error);
        if (*c.key) {
            // ASSERT rather than EXPECT, since the next line dereferences the optional, which is
            // undefined when it holds no key.
            ASSERT_TRUE(key) << c.source << " " << c.label << ": " << error.toStdString();
            EXPECT_EQ(*key, QLatin1String(c.key)) << c.source;
        } else {
            EXPECT_FALSE(key) << c.source << " " << c.label;
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The key tells which selector and old value to look for, v is the new value. The value is
// replaced behind its selector, as in PT=A or PostType=A; descriptions that do not name the
// selector come back as they were.
TEST(IdcoClonerText, Descriptions)
{
    const QString key = QStringLiteral("IDCO_P=A");
    const QString v = QStringLiteral("B");
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("PT=A Room"), key, v), QStringLiteral("PT=B Room"));
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("[Room charge]"), key, v), QStringLiteral("[Room charge]"));
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("Tax 7%"), key, v), QStringLiteral("Tax 7%"));
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("PostType=A"), key, v), QStringLiteral("PostType=B"));
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("Minibar"), key, v), QStringLiteral("Minibar"));
    // With a two-level key the last segment decides: SO=5 becomes SO=6, while PT=A stays, since
    // the clone keeps its first level.
    EXPECT_EQ(IdcoCloner::AdaptDescription(QStringLiteral("PT=A/SO=5"), QStringLiteral("IDCO_P=A_O=5"),
                                           QStringLiteral("6")),
              QStringLiteral("PT=A/SO=6"));
}

class IdcoClonerTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so it has
        // to be looked for here before a database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.open(settings(), GetParam() == SqlBackend::Postgres ? QStringLiteral("postgres") : QString(),
                            QString()))
            << db.lastError().toStdString();
        // Source rows of PostType A (one below SalesOutlet 5), an old row of
        // PostType B, a row of another interface.
        row(1, 1, "A", nullptr, 7, "PT=A Room");
        // Interface 1 has three rows of type A, so a clone of A copies three. The ids end at 5 and
        // the tests expect the copies to go on at 6; a row added here shifts those expectations.
        row(2, 1, "A", "5", 8, "[Room charge]");
        row(3, 1, "A", nullptr, 9, nullptr);
        row(4, 1, "B", nullptr, 7, "old B");
        row(5, 2, "A", nullptr, 7, "other interface");
    }
    // A nullptr outlet or desc is bound as an empty Variant and so stored as NULL. A failed ASSERT
    // leaves just this helper; the calling code goes on with its next line.
    void row(int id, int icfg, const char *type, const char *outlet, int zdco, const char *desc)
    {
        SqlResult r;
        ASSERT_TRUE(db.run(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_POST_TYPE, IDCO_SAL_OUTL,"
                                          " IDCO_ZDCO_ID, IDCO_MULTI, IDCO_LONGDESC) VALUES (:Id, :Icfg, :Type,"
                                          " :Outlet, :Zdco, 1, :Desc)"),
                           {{QStringLiteral("Id"), Variant(id)},
                            {QStringLiteral("Icfg"), Variant(icfg)},
                            {QStringLiteral("Type"), Variant(QLatin1String(type))},
                            {QStringLiteral("Outlet"), outlet ? Variant(QLatin1String(outlet)) : Variant()},
                            {QStringLiteral("Zdco"), Variant(zdco)},
                            {QStringLiteral("Desc"), desc ? Variant(QLatin1String(desc)) : Variant()}},
                           r))
            << db.lastError().toStdString();
    }
    // Gives one string per row with NULL shown as a dash, ordered by id so that two calls can be
    // compared. The condition goes into the SQL as it stands. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    QStringList rows(const QString &where)
    {
        SqlResult r;
        EXPECT_TRUE(db.run(QStringLiteral("SELECT IDCO_ID, IDCO_ICFG_ID, IDCO_POST_TYPE, IDCO_SAL_OUTL, IDCO_ZDCO_ID,"
                                          " IDCO_LONGDESC FROM IDCO WHERE ")
                               + where + QStringLiteral(" ORDER BY IDCO_ID"),
                           r))
            << db.lastError().toStdString();
        QStringList out;
        for (const QList<Variant> &row : r.rows) {
            QStringList cells;
            for (const Variant &v : row)
                cells.append(v.isNull() ? QStringLiteral("-") : v.toString());
            out.append(cells.join(u'|'));
        }
        return out;
    }
    PmsDatabase db;
};

TEST_P(IdcoClonerTest, ClonesAPostTypeIntoAnother)
{
    IdcoCloner cloner(db);
    // The list holds the keys that have a node already. B is not in it, so the name is accepted
    // although row 4 is a B row; that row is replaced by the three copies.
    const IdcoCloner::Result r = cloner.Clone(1, QStringLiteral("IDCO_P=A_Clone"), QStringLiteral("PostType B"),
                                              {QStringLiteral("IDCO_P=A")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.key, QStringLiteral("IDCO_P=B"));
    EXPECT_EQ(r.rows, 3);
    // The old B row is gone; every source row came with a new id.
    EXPECT_EQ(rows(QStringLiteral("IDCO_POST_TYPE = 'B'")),
              QStringList({QStringLiteral("6|1|B|-|7|PT=B Room"), QStringLiteral("7|1|B|5|8|[Room charge]"),
                           QStringLiteral("8|1|B|-|9|-")}));
    // The source and the other interface are untouched.
    EXPECT_EQ(rows(QStringLiteral("IDCO_POST_TYPE = 'A'")).size(), 4);
}

TEST_P(IdcoClonerTest, ASecondLevelCloneKeepsTheFirstLevel)
{
    IdcoCloner cloner(db);
    // Two segments narrow the source to post type A with outlet 5, which is row 2 alone. Its copy
    // gets id 6.
    const IdcoCloner::Result r =
        cloner.Clone(1, QStringLiteral("IDCO_P=A_O=5_Clone"), QStringLiteral("SalesOutlet 6"), {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.key, QStringLiteral("IDCO_P=A_O=6"));
    EXPECT_EQ(rows(QStringLiteral("IDCO_SAL_OUTL = '6'")), QStringList({QStringLiteral("6|1|A|6|8|[Room charge]")}));
}

TEST_P(IdcoClonerTest, RefusedLabelsAndKeysWriteNothing)
{
    const QStringList before = rows(QStringLiteral("1 = 1"));
    IdcoCloner cloner(db);
    // PostType is the last level of this key, so a SalesOutlet label does not fit. That is another
    // sort of error than a taken name, hence invalidName stays false.
    IdcoCloner::Result r = cloner.Clone(1, QStringLiteral("IDCO_P=A_Clone"), QStringLiteral("SalesOutlet 7"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.invalidName);
    // A value that has its node already, and the node's own value.
    r = cloner.Clone(1, QStringLiteral("IDCO_P=A_Clone"), QStringLiteral("PostType B"), {QStringLiteral("IDCO_P=B")});
    EXPECT_TRUE(r.invalidName);
    // The list is empty, so the refusal has to come from comparing with the source key itself.
    // Going on would delete the target rows, which here are the source rows.
    r = cloner.Clone(1, QStringLiteral("IDCO_P=A_Clone"), QStringLiteral("PostType A"), {});
    EXPECT_TRUE(r.invalidName);
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), before);
}

TEST_P(IdcoClonerTest, AFailingInsertUndoesTheWholeClone)
{
    // PostType C may hold a department once only; another interface holds
    // department 8 already, so the second copy fails.
    SqlResult r;
    // The condition limits the index to type C. Without it the index could not even be created,
    // since rows 1, 4 and 5 share department 7.
    ASSERT_TRUE(db.run(QStringLiteral("CREATE UNIQUE INDEX IDCO_TEST_C ON IDCO (IDCO_ZDCO_ID) WHERE IDCO_POST_TYPE = 'C'"),
                       r))
        << db.lastError().toStdString();
    row(90, 2, "C", nullptr, 8, "clash");
    // Gives the clone a target row to delete, so the test covers the undoing of the delete as well
    // as of the first copy.
    row(91, 1, "C", nullptr, 5, "kept target");
    const QStringList before = rows(QStringLiteral("1 = 1"));
    IdcoCloner cloner(db);
    const IdcoCloner::Result result =
        cloner.Clone(1, QStringLiteral("IDCO_P=A_Clone"), QStringLiteral("PostType C"), {});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.rows, 0);
    // The deleted target row is back and no copy stayed.
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), before);
    // rows() reads over the same connection and would see uncommitted changes too, so an open
    // transaction has to be ruled out separately.
    EXPECT_FALSE(db.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, IdcoClonerTest, BothBackends(), BackendNamer());

} // namespace
