// One connection to the PMS database through QtSql: the embedded SQLite file
// (created with the PMS tables and the demo hotel when it does not exist) or
// a PostgreSQL server (given the compatibility schema and, when empty, the
// same tables). Statements arrive in the PMS dialect and are translated on
// execution; every outside value travels as a bound value.
//
// The dialect's behaviour holds on both backends: '' is NULL (also as a
// bound value), nulls sort last ascending, column names come back
// upper-case, LIKE is case-sensitive, and CREATE OR REPLACE VIEW replaces a
// view whose columns change and is refused when the view cannot be read.
#pragma once

#include "core/Variant.h"
#include "server/SqlTranslator.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;

namespace qor {

struct SqliteSession;

// Where a database alias leads. Read from the alias file (an INI file named
// by QOR5_DBS_ALIASES, else ~/.config/Qor5/DbsAliases.ini), one group per
// alias with Driver (QSQLITE or QPSQL), Database, Host, Port and Options; an
// alias without a group is the embedded file <data dir>/Qor5/<alias>.sqlite.
struct PmsDatabaseSettings
{
    QString driver = QStringLiteral("QSQLITE");
    QString database;
    QString host;
    int port = -1;
    QString options;
    // PostgreSQL: SYSDATE gives the program's clock instead of the server's
    // (the embedded database always does). Tests on a virtual clock set it,
    // so that the rows they write and the handlers' "now" are one time.
    bool clockFromProgram = false;

    static PmsDatabaseSettings forAlias(const QString &alias);
};

// One bound value by name (the name without its colon).
struct SqlParam
{
    QString name;
    Variant value;
};

struct SqlResult
{
    QStringList columns;        // upper-case
    QList<QList<Variant>> rows;
    qint64 rowsAffected = 0;
};

class PmsDatabase
{
public:
    PmsDatabase();
    ~PmsDatabase();
    PmsDatabase(const PmsDatabase &) = delete;
    PmsDatabase &operator=(const PmsDatabase &) = delete;

    // False with the reason in lastError(). The password is used for the
    // login only and kept nowhere.
    bool open(const PmsDatabaseSettings &settings, const QString &user, const QString &password);
    void close();
    bool isOpen() const;
    SqlBackend backend() const { return m_backend; }
    // The database's name as the monitor shows it (file or database name).
    QString name() const { return m_name; }
    // The QtSql connection's name, and the database user it logged in as
    // (kept for an embedded file too, which knows no users itself).
    QString connectionName() const { return m_connection; }
    QString user() const { return m_user; }

    // Runs one statement of the dialect. Rows of a query come back in full.
    bool run(const QString &statement, const QList<SqlParam> &params, SqlResult &result);
    bool run(const QString &statement, SqlResult &result) { return run(statement, {}, result); }

    // Runs a statement of this backend's own SQL untranslated (catalogue
    // queries, statements the caller built from checked pieces); its
    // ":Name" markers take the bound values as in run().
    bool runNative(const QString &statement, const QList<SqlParam> &params, SqlResult &result);

    // The statement as this backend runs it (with this database's column
    // catalogue for outer joins); throws SqlTranslateError.
    TranslatedSql translate(const QString &statement);

    // Nested transaction scope: the outermost begin starts the transaction
    // and its commit ends it; a roll-back at any depth rolls everything back.
    bool begin();
    bool commit();
    bool rollBack();
    bool inTransaction() const { return m_depth > 0; }

    // The last failure: the database's own code and text.
    QString lastErrorCode() const { return m_errorCode; }
    QString lastError() const { return m_error; }

    // For the translator: whether a table or view has the column.
    bool hasColumn(const QString &table, const QString &column);

    // Statements of a checked-in script; with blockEnds a statement ends at
    // a line holding only ";", otherwise at a line ending in ";".
    static QStringList SplitScript(const QString &script, bool blockEnds);

private:
    bool exec(const QString &sql, const QList<Variant> &values, SqlResult *result);
    bool followProgramClock(QSqlDatabase &db);
    bool runTranslated(const TranslatedSql &sql, const QList<SqlParam> &params, SqlResult &result);
    bool replaceView(const TranslatedSql &sql, const QList<SqlParam> &params, SqlResult &result);
    bool createSchema();
    bool prepareSqlite();
    bool preparePostgres();
    void loadDateColumns();
    void fail(const QString &code, const QString &text);
    static bool HasValueForBind(const Variant &value);
    Variant toVariant(const QString &column, const QVariant &value) const;

    QString m_connection;
    QString m_name;
    QString m_user;
    SqlBackend m_backend = SqlBackend::Sqlite;
    int m_depth = 0;
    bool m_clockFromProgram = false;
    QString m_sessionNow; // what the session was last told its now is
    QString m_errorCode;
    QString m_error;
    QHash<QString, QSet<QString>> m_columns;  // table -> its columns, upper-case
    QSet<QString> m_dateColumns;              // SQLite: columns that hold dates
    std::unique_ptr<SqliteSession> m_session;
};

} // namespace qor
