// The editor on a fresh demo database of either backend, for the tests of
// its range writers and row commands: the alias file that leads to it, a
// scripted prompt that records every box and answers from a list, and small
// readers of the grid and the tables.
#pragma once

#include "core/UserPrompt.h"
#include "dbsconf/DbsConfModel.h"
#include "server/DbsTestBackends.h"

#include <QSettings>

namespace qor::test {

class RecordingPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        Q_UNUSED(style);
        Q_UNUSED(title);
        shown.append(text);
        return answers.isEmpty() ? Cancel : answers.takeFirst();
    }
    QList<int> answers;
    QStringList shown;
};

// Writes the alias file that leads the editor to the test's database, as an
// alias leads it in production, names it in QOR5_DBS_ALIASES, and gives the
// connection through it (the throw-away cluster knows its owner only).
inline DbsConfConnection UseTestAlias(const QString &folder, const PmsDatabaseSettings &db, SqlBackend backend)
{
    const QString aliasFile = folder + QStringLiteral("/DbsAliases.ini");
    {
        QSettings ini(aliasFile, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Y6T"));
        ini.setValue(QStringLiteral("Driver"), db.driver);
        ini.setValue(QStringLiteral("Database"), db.database);
        if (!db.host.isEmpty())
            ini.setValue(QStringLiteral("Host"), db.host);
        ini.endGroup();
    }
    qputenv("QOR5_DBS_ALIASES", aliasFile.toLocal8Bit());
    DbsConfConnection connection;
    connection.user = backend == SqlBackend::Postgres ? QStringLiteral("postgres") : QStringLiteral("D6Adir");
    connection.password = QStringLiteral("s3cret-word");
    connection.alias = QStringLiteral("Y6T");
    return connection;
}

class DbsEditorFixture : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = UserPrompt::install(&prompt);
        connection = UseTestAlias(tempPath(), settings(), GetParam());
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0)) << prompt.shown.join('\n').toStdString();
    }
    void TearDown() override
    {
        UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }

    SqlResult query(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(sql, r))
            << sql.toStdString() << ": " << model.database().lastError().toStdString();
        return r;
    }
    void exec(const QString &sql) { query(sql); }
    QString text(const QString &sql)
    {
        const SqlResult r = query(sql);
        return r.rows.isEmpty() || r.rows[0].value(0).isNull() ? QString() : r.rows[0].value(0).toString();
    }
    QStringList texts(const QString &sql)
    {
        QStringList out;
        for (const QList<Variant> &row : query(sql).rows)
            out.append(row.value(0).isNull() ? QStringLiteral("<null>") : row.value(0).toString());
        return out;
    }
    int rowOf(const QString &idColumn, qint64 id)
    {
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, idColumn).toString() == QString::number(id))
                return r;
        return -1;
    }
    // The interface's driver settings, then the view: the tree reads the
    // settings from the driver row when it is shown.
    void openWithDriver(const QString &table, int casMode, bool vipCt)
    {
        exec(QStringLiteral("UPDATE IDRV SET IDRV_CAS = ") + QString::number(casMode) + QStringLiteral(", IDRV_VIP_CT = ")
             + QString::number(vipCt ? 1 : 0) + QStringLiteral(" WHERE IDRV_ICFG_ID = 1"));
        // Opened as the editor item "IDRV(1)" would open it, then the view.
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("IDRV"), 1));
        ASSERT_EQ(model.casMode(), casMode);
        ASSERT_EQ(model.vipCt(), vipCt);
        ASSERT_TRUE(model.Connect(connection, table, 1));
        ASSERT_EQ(model.table(), table);
    }

    RecordingPrompt prompt;
    UserPrompt *previous = nullptr;
    DbsConfConnection connection;
    DbsConfModel model;
};

} // namespace qor::test
