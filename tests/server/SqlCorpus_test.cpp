// The statement corpus: every statement translates and runs on both
// backends against the checked-in tables and views.
#include "DbsTestBackends.h"

#include <QFile>

using namespace qor;
using namespace qor::test;

namespace {

QStringList corpus()
{
    QFile file(QStringLiteral(QOR_SQL_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PmsDatabase::SplitScript(QString::fromUtf8(file.readAll()), false);
}

class SqlCorpusTest : public DbsBackendTest
{
};

TEST_P(SqlCorpusTest, EveryStatementRuns)
{
    const QStringList statements = corpus();
    ASSERT_GT(statements.size(), 60);
    PmsDatabase db;
    ASSERT_TRUE(db.open(settings(), QStringLiteral("postgres"), QString())) << db.lastError().toStdString();
    for (const QString &statement : statements) {
        // Every bound value is the text "1", which each placeholder's
        // column reads as its own type.
        QList<SqlParam> params;
        TranslatedSql sql;
        try {
            sql = db.translate(statement);
        } catch (const SqlTranslateError &e) {
            ADD_FAILURE() << statement.toStdString() << "\n  -> " << e.message().toStdString();
            continue;
        }
        for (const QString &name : sql.bindNames)
            params.append({name, Variant(QStringLiteral("1"))});
        SqlResult result;
        EXPECT_TRUE(db.run(statement, params, result))
            << statement.toStdString() << "\n  -> " << db.lastError().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlCorpusTest, BothBackends(), BackendNamer());

} // namespace
