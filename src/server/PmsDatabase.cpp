// The PMS database connection on QtSql.
#include "server/PmsDatabase.h"

#include "core/EventLoop.h"
#include "sqlite/SqlOutsideQuotes.h"
#include "sqlite/SqliteFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <atomic>
#include <cmath>
#include <sqlite3.h>

#include "embedded/PgCompatSql.h"
#include "embedded/PmsDemoHotelSql.h"
#include "embedded/PmsSchemaSql.h"
#include "server/SvrViewSql.h"


namespace qor {

namespace {

// Runs SQL written in the PMS dialect on either SQLite or PostgreSQL through one named Qt
// connection. open connects, prepares the backend and builds the schema when the ICFG table is
// missing. A statement then passes from run through translate and runTranslated, which matches the
// parameters by name, to exec, which binds the values and reads the rows; runNative skips the
// translation. Failures return false and leave code and text in m_errorCode and m_error, so
// cleanup that runs further SQL first saves them. Transactions are counted in m_depth, and the
// column caches are dropped when a statement changes the schema.
std::atomic<int> connectionCounter{0};

QString embedded(const char *text, std::size_t size)
{
    return QString::fromUtf8(text, qsizetype(size));
}

// This is a plain prefix test after trimming, without regard to case; it does not ask for a word
// boundary. A two-word prefix such as "CREATE TABLE" needs exactly one space in the statement.
bool startsWithWord(const QString &sql, const char *word)
{
    return sql.trimmed().startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Serialises the set-up of the compatibility schema between connections.
constexpr const char *CompatLockKey = "515051";

} // namespace

// An alias is looked up as a section of the ini file. When the file or the section is missing, the
// alias becomes a file name: "HOTEL" gives HOTEL.sqlite in the data directory, with the driver
// left at the default of the settings.
PmsDatabaseSettings PmsDatabaseSettings::forAlias(const QString &alias)
{
    QString file = qEnvironmentVariable("QOR5_DBS_ALIASES");
    if (file.isEmpty())
        file = QDir::homePath() + QStringLiteral("/.config/Qor5/DbsAliases.ini");
    PmsDatabaseSettings settings;
    if (QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(alias);
        // A section without keys counts as missing, so it falls through to the default file
        // instead of giving an empty database name.
        if (!ini.childKeys().isEmpty()) {
            settings.driver = ini.value(QStringLiteral("Driver"), settings.driver).toString();
            settings.database = ini.value(QStringLiteral("Database")).toString();
            settings.host = ini.value(QStringLiteral("Host")).toString();
            // -1 stands for no port given; open passes on a port only when it is above zero.
            settings.port = ini.value(QStringLiteral("Port"), -1).toInt();
            settings.options = ini.value(QStringLiteral("Options")).toString();
            return settings;
        }
    }
    QString dir = qEnvironmentVariable("QOR5_DBS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Qor5");
    settings.database = dir + u'/' + alias + QStringLiteral(".sqlite");
    return settings;
}

// The session object exists before any connection because prepareSqlite hands its raw pointer to
// the registered SQL functions.
PmsDatabase::PmsDatabase() : m_session(std::make_unique<SqliteSession>()) {}

PmsDatabase::~PmsDatabase()
{
    // Closing here, in the destructor's body, ends the connection while m_session still exists;
    // the members are destroyed afterwards.
    close();
}

// Splits by lines, without parsing SQL. With blockEnds a statement ends at a line holding just
// ";", so function bodies may contain semicolons. Without it a statement ends at a line whose last
// character is ";": "A;" and "B;" on two lines give two statements, while "A; B;" on one line
// stays a single one.
QStringList PmsDatabase::SplitScript(const QString &script, bool blockEnds)
{
    QStringList statements;
    QString current;
    auto flush = [&]() {
        // A piece made up of blank and comment lines is dropped, since there would be nothing to
        // execute. Comments inside a real statement stay in its text.
        bool onlyComments = true;
        for (const QString &line : current.split(u'\n')) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QStringLiteral("--")))
                onlyComments = false;
        }
        if (!onlyComments)
            statements.append(current.trimmed());
        current.clear();
    };
    for (const QString &line : script.split(u'\n')) {
        const QString t = line.trimmed();
        if (blockEnds && t == QStringLiteral(";")) {
            flush();
            continue;
        }
        if (!blockEnds && t.endsWith(u';') && !t.startsWith(QStringLiteral("--"))) {
            // The line ends in ";" apart from white space, so cutting at the last semicolon
            // removes the terminator and keeps earlier ones.
            current += line.left(line.lastIndexOf(u';')) + u'\n';
            flush();
            continue;
        }
        current += line + u'\n';
    }
    // Takes in a last statement that has no terminator.
    flush();
    return statements;
}

// Any earlier connection is closed first. After a failure the object is closed again, but the
// error stays readable because close does not touch it.
bool PmsDatabase::open(const PmsDatabaseSettings &settings, const QString &user, const QString &password)
{
    close();
    // Each opening gets a new name, since Qt keeps connections in a program-wide table and adding
    // a name twice would replace the other object's connection.
    m_connection = QStringLiteral("qor_pms_") + QString::number(++connectionCounter);
    m_backend = settings.driver.compare(QStringLiteral("QPSQL"), Qt::CaseInsensitive) == 0 ? SqlBackend::Postgres
                                                                                             : SqlBackend::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(m_backend == SqlBackend::Postgres ? QStringLiteral("QPSQL")
                                                                                  : QStringLiteral("QSQLITE"),
                                                m_connection);
    m_name = settings.database;
    m_user = user;
    m_clockFromProgram = settings.clockFromProgram && m_backend == SqlBackend::Postgres;
    // A new server session knows nothing of the clock yet, so the first statement must send it
    // again.
    m_sessionNow.clear();
    bool fresh = false;
    if (m_backend == SqlBackend::Sqlite) {
        const QFileInfo info(settings.database);
        // This has to be asked before db.open, because SQLite creates a missing file on opening.
        // The directory is made as well, which SQLite would not do.
        fresh = !info.exists() || info.size() == 0;
        QDir().mkpath(info.absolutePath());
        db.setDatabaseName(settings.database);
        m_name = info.fileName();
    } else {
        db.setDatabaseName(settings.database);
        if (!settings.host.isEmpty())
            db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setUserName(user);
        db.setPassword(password);
        if (!settings.options.isEmpty())
            db.setConnectOptions(settings.options);
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        fail(error.nativeErrorCode(), error.text());
        // The local handle is emptied before the name is removed; Qt demands that no QSqlDatabase
        // object still refers to a connection being removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        return false;
    }
    // The preparation comes before the schema, whose statements may use the dialect's functions
    // and the names set up there.
    const bool prepared = m_backend == SqlBackend::Sqlite ? prepareSqlite() : preparePostgres();
    if (!prepared) {
        close();
        return false;
    }
    // An existing file, and every PostgreSQL database, is judged by its content: without the
    // column ICFG_ID in ICFG the schema is created.
    if (!fresh) {
        fresh = !hasColumn(QStringLiteral("ICFG"), QStringLiteral("ICFG_ID"));
    }
    if (fresh && !createSchema()) {
        close();
        return false;
    }
    // A database that already had its tables ran no CREATE TABLE here, so its date columns must be
    // collected now.
    loadDateColumns();
    return true;
}

void PmsDatabase::close()
{
    if (m_connection.isEmpty())
        return;
    {
        // The handle lives in this inner block so that it is gone before removeDatabase. The
        // argument false keeps Qt from reopening a closed connection just to look at it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            // Work not yet committed is given up, whatever the nesting depth.
            if (m_depth > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_depth = 0;
    m_columns.clear();
    m_dateColumns.clear();
    m_session->context.clear();
}

bool PmsDatabase::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

// Successful statements do not reset these two, so they tell something only right after a call
// that returned false.
void PmsDatabase::fail(const QString &code, const QString &text)
{
    m_errorCode = code;
    m_error = text;
}

bool PmsDatabase::prepareSqlite()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast below, because the QVariant could hold another
    // driver's handle, and reading that as sqlite3* would be undefined.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        fail(QString(), QStringLiteral("The SQLite driver gives no connection handle"));
        return false;
    }
    // The handle stays the driver's property; it is borrowed for the registration and not closed
    // here.
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h || !RegisterSqliteFunctions(h, m_session.get())) {
        fail(QString(), QStringLiteral("The functions of the PMS dialect could not be registered"));
        return false;
    }
    // The dialect compares LIKE patterns case-sensitively; the catalogue
    // view COL lists the columns of every table and view.
    return exec(QStringLiteral("PRAGMA case_sensitive_like = ON"), {}, nullptr)
           && exec(QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS COL AS SELECT UPPER(m.name) AS TNAME, "
                                  "UPPER(p.name) AS CNAME, UPPER(p.type) AS COLTYPE, NULL AS SCALE "
                                  "FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p "
                                  "WHERE m.type IN ('table', 'view')"),
                   {}, nullptr);
}

bool PmsDatabase::preparePostgres()
{
    // The advisory lock makes a second connection wait while the first one sets up the
    // compatibility objects. It belongs to the session and not to a transaction, so it lasts until
    // the explicit unlock below or the end of the connection.
    if (!exec(QStringLiteral("SET client_min_messages TO warning"), {}, nullptr)
        || !exec(QStringLiteral("SELECT pg_advisory_lock(") + QLatin1String(CompatLockKey) + u')', {}, nullptr))
        return false;
    bool ok = true;
    // The script is split with blockEnds, so a body with semicolons of its own reaches the server
    // as one statement.
    for (const QString &statement :
         SplitScript(embedded(data::PgCompatSql, data::PgCompatSqlSize), true)) {
        if (!exec(statement, {}, nullptr)) {
            ok = false;
            break;
        }
    }
    // The unlock runs after a failure too and could put its own message over the one that matters,
    // so that text is kept first.
    const QString error = m_error;
    exec(QStringLiteral("SELECT pg_advisory_unlock(") + QLatin1String(CompatLockKey) + u')', {}, nullptr);
    if (!ok) {
        m_error = error;
        return false;
    }
    // With public first, new tables land there, and it is what current_schema() gives in
    // hasColumn. Naming pg_catalog last lets the functions in qor_compat take precedence over
    // built-in ones of the same name and arguments.
    return exec(QStringLiteral("SET search_path TO public, qor_compat, pg_catalog"), {}, nullptr);
}

// All three scripts run in one transaction, so a failure leaves no half-built schema that the ICFG
// test in open would take for a complete one. Their order matters: the views read the tables, and
// the demo data fills them.
bool PmsDatabase::createSchema()
{
    if (!begin())
        return false;
    // The tables, the interface server's own views as it builds them, then
    // the demo hotel.
    const QList<QStringList> scripts = {SplitScript(embedded(data::PmsSchemaSql, data::PmsSchemaSqlSize), false),
                                        SvrViewSql::LinkStartViews(false) + SvrViewSql::LinkAliveViews(),
                                        SplitScript(embedded(data::PmsDemoHotelSql, data::PmsDemoHotelSqlSize), false)};
    for (const QStringList &script : scripts) {
        for (const QString &statement : script) {
            SqlResult result;
            if (!run(statement, {}, result)) {
                // rollBack may report an error of its own, so the cause is copied before it.
                const QString error = m_error;
                rollBack();
                m_error = QStringLiteral("Creating the PMS tables failed: ") + error;
                return false;
            }
        }
    }
    return commit();
}

// SQLite has no date type, so dates are stored as numbers and recognised by the declared column
// type. The set holds bare upper-case column names without their table: a name declared as a date
// in one table is read as a date in every result. PostgreSQL returns real date types and leaves
// the set empty.
void PmsDatabase::loadDateColumns()
{
    m_dateColumns.clear();
    if (m_backend != SqlBackend::Sqlite)
        return;
    SqlResult result;
    if (!exec(QStringLiteral("SELECT p.name, p.type FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p "
                             "WHERE m.type = 'table'"),
              {}, &result))
        return;
    for (const QList<Variant> &row : result.rows) {
        // The prefix test also takes forms with a precision, such as TIMESTAMP(6).
        const QString type = row.value(1).toString().toUpper();
        if (type.startsWith(QStringLiteral("TIMESTAMP")) || type == QStringLiteral("DATE"))
            m_dateColumns.insert(row.value(0).toString().toUpper());
    }
}

// The column names of a table are read once and cached under its upper-case name; runTranslated
// and replaceView empty the cache after schema changes. A failed query and an unknown table both
// give false.
bool PmsDatabase::hasColumn(const QString &table, const QString &column)
{
    const QString key = table.toUpper();
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        SqlResult result;
        const bool ok = m_backend == SqlBackend::Sqlite
                            ? exec(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"),
                                   {Variant(key)}, &result)
                            : exec(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                  "WHERE table_schema = current_schema() AND table_name = ?"),
                                   {Variant(key.toLower())}, &result);
        // Names are gathered in upper case whatever the server returns, which makes the final test
        // independent of case; PostgreSQL itself lists unquoted names in lower case.
        QSet<QString> names;
        if (ok) {
            for (const QList<Variant> &row : result.rows)
                names.insert(row.value(0).toString().toUpper());
        }
        if (m_backend == SqlBackend::Sqlite && names.isEmpty()) {
            // SQLite matches table names without regard to case only in SQL.
            SqlResult tables;
            if (exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE UPPER(name) = ?"), {Variant(key)},
                     &tables)
                && !tables.rows.isEmpty()) {
                // The name is taken as sqlite_master spells it, and the columns are asked for
                // again with that spelling.
                SqlResult cols;
                exec(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {tables.rows[0].value(0)},
                     &cols);
                for (const QList<Variant> &row : cols.rows)
                    names.insert(row.value(0).toString().toUpper());
            }
        }
        if (names.isEmpty())
            return false;  // not cached: the table may come later
        it = m_columns.insert(key, names);
    }
    return it->contains(column.toUpper());
}

// The column name must be in upper case, as exec passes it, to be found among the date columns.
// NULL is handled first, so an empty date stays null and does not become day zero.
Variant PmsDatabase::toVariant(const QString &column, const QVariant &value) const
{
    if (value.isNull())
        return Variant::null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        // A date without a time part can come back as an integer: SQLite gives a column declared
        // DATE numeric affinity and stores 45000.0 as 45000. Without this test such a date would
        // turn into a plain number.
        if (m_dateColumns.contains(column))
            return Variant::date(value.toDouble());
        return Variant(qint64(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        if (m_dateColumns.contains(column))
            return Variant::date(value.toDouble());
        return Variant(value.toDouble());
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::QDateTime:
        return Variant::fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        // A date without a time becomes midnight, or the first valid moment of that day.
        return Variant::fromDateTime(value.toDate().startOfDay());
    case QMetaType::QByteArray:
        return Variant(QString::fromUtf8(value.toByteArray()));
    default:
        return Variant(value.toString());
    }
}

// Every statement of the other methods that yields rows passes through here. The values are bound
// by position, so their order must be that of the "?" markers. On failure the caller's result is
// left as it was.
bool PmsDatabase::exec(const QString &sql, const QList<Variant> &values, SqlResult *result)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        fail(QString(), QStringLiteral("The database is not connected"));
        return false;
    }
    if (m_clockFromProgram && !followProgramClock(db))
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Asks for decimals as doubles; delivered as text they would end up as text in toVariant.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const Variant &v : values) {
                // A QVariant without a value binds as NULL; HasValueForBind decides which values
                // count as none.
                if (!HasValueForBind(v))
                    query.addBindValue(QVariant());
                else if (v.kind() == Variant::Kind::Date)
                    query.addBindValue(m_backend == SqlBackend::Sqlite ? QVariant(v.doubleValue())
                                                                       : QVariant(v.toDateTime()));
                else if (v.kind() == Variant::Kind::Boolean)
                    query.addBindValue(v.boolValue() ? 1 : 0);
                else if (v.kind() == Variant::Kind::Integer)
                    query.addBindValue(QVariant(qlonglong(v.integerValue())));
                else if (v.isNumber())
                    query.addBindValue(v.numericForm().value_or(0.0));
                else
                    query.addBindValue(v.toString());
            }
            ok = query.exec();
        }
    }
    if (!ok) {
        const QSqlError error = query.lastError();
        // The database's own message is preferred; Qt's combined text serves when the driver gives
        // none.
        fail(error.nativeErrorCode(), error.databaseText().isEmpty() ? error.text() : error.databaseText());
        return false;
    }
    if (result) {
        result->columns.clear();
        result->rows.clear();
        result->rowsAffected = query.numRowsAffected();
        if (query.isSelect()) {
            const QSqlRecord record = query.record();
            // Upper-case names make the columns look the same on both backends and match the
            // entries of m_dateColumns.
            for (int i = 0; i < record.count(); ++i)
                result->columns.append(record.fieldName(i).toUpper());
            while (query.next()) {
                QList<Variant> row;
                row.reserve(record.count());
                for (int i = 0; i < record.count(); ++i)
                    row.append(toVariant(result->columns.at(i), query.value(i)));
                result->rows.append(row);
            }
        }
    }
    return true;
}

bool PmsDatabase::followProgramClock(QSqlDatabase &db)
{
    // Told only when the clock moved on, so a burst of statements within one
    // second costs one round trip.
    const QString now = EventLoop::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (now == m_sessionNow)
        return true;
    // A query of its own is used here, because exec calls this method and going through it would
    // recurse.
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT pg_catalog.set_config('qor_compat.now', ?, false)"))) {
        fail(query.lastError().nativeErrorCode(), query.lastError().text());
        return false;
    }
    query.addBindValue(now);
    if (!query.exec()) {
        fail(query.lastError().nativeErrorCode(), query.lastError().text());
        return false;
    }
    // Noted after the server took the value, so a failed attempt is repeated by the next
    // statement.
    m_sessionNow = now;
    return true;
}

bool PmsDatabase::HasValueForBind(const Variant &value)
{
    // The dialect stores the empty text as NULL.
    if (value.isEmpty() || value.isNull())
        return false;
    // A text of one blank is not empty and is bound as it stands.
    return !(value.isText() && value.toString().isEmpty());
}

// A statement the translator refuses is reported like a database error, but with an empty code,
// and nothing is sent.
bool PmsDatabase::run(const QString &statement, const QList<SqlParam> &params, SqlResult &result)
{
    TranslatedSql sql;
    try {
        sql = translate(statement);
    } catch (const SqlTranslateError &error) {
        fail(QString(), error.message());
        return false;
    }
    return runTranslated(sql, params, result);
}

bool PmsDatabase::runNative(const QString &statement, const QList<SqlParam> &params, SqlResult &result)
{
    // A marker is a colon before a name outside quotes, never the second
    // colon of a cast.
    TranslatedSql sql;
    sql.text = RewriteOutsideQuotes(statement, [&sql](const QString &text, qsizetype i, QString &out) -> qsizetype {
        // The callback returns how many characters it used up, or 0 when it changed nothing. In
        // "x::text" the first colon is followed by no letter and the second has a colon before it,
        // so neither is a marker; nor is the colon in "12:30".
        if (text.at(i) != u':' || i + 1 >= text.size() || !text.at(i + 1).isLetter()
            || (i > 0 && (text.at(i - 1) == u':' || text.at(i - 1).isLetterOrNumber())))
            return 0;
        qsizetype end = i + 1;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
            ++end;
        // For ":ID_2" the name ID_2 is noted, "?" is written and 5 characters are used up. A name
        // that occurs twice is noted twice, so each marker has its own entry.
        sql.bindNames.append(text.mid(i + 1, end - i - 1));
        out += u'?';
        return end - i;
    });
    return runTranslated(sql, params, result);
}

TranslatedSql PmsDatabase::translate(const QString &statement)
{
    // The translator asks about columns through hasColumn, so translating may itself query this
    // connection and depends on the tables as they are now.
    return SqlTranslator(m_backend, [this](const QString &t, const QString &c) { return hasColumn(t, c); })
        .translate(statement);
}

bool PmsDatabase::runTranslated(const TranslatedSql &sql, const QList<SqlParam> &params, SqlResult &result)
{
    // replaceView calls back into this method with replacedView emptied, which ends the recursion.
    if (!sql.replacedView.isEmpty())
        return replaceView(sql, params, result);
    QList<Variant> values;
    // Builds one value per marker in marker order. Parameter names match without regard to case
    // and the first match counts; parameters the statement does not name are ignored.
    for (const QString &name : sql.bindNames) {
        const SqlParam *found = nullptr;
        for (const SqlParam &p : params) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        }
        if (!found) {
            // A missing parameter stops the statement before anything is sent, so it is not
            // mistaken for NULL.
            fail(QString(), QStringLiteral("No value for the parameter :") + name);
            return false;
        }
        values.append(found->value);
    }
    // PostgreSQL takes a parameter for the type of the column it meets and
    // would round a fraction onto a whole-number key there: a bound number
    // that is no whole number is given its own numeric type, and is compared
    // (or stored) as it stands, as a literal is.
    QString text = sql.text;
    if (m_backend == SqlBackend::Postgres) {
        qsizetype marker = 0;
        text = RewriteOutsideQuotes(sql.text, [&](const QString &statement, qsizetype i, QString &out) -> qsizetype {
            if (statement.at(i) != u'?')
                return 0;
            // The counter moves on for each marker, changed or not, to stay in step with the
            // values. With 2.5 the marker becomes CAST(? AS NUMERIC); with 2.0 the truncated value
            // is equal and "?" stays.
            const Variant &value = values.value(marker++);
            const std::optional<double> n = value.isNumber() ? value.numericForm() : std::nullopt;
            if (!n || std::trunc(*n) == *n)
                return 0;
            out += QStringLiteral("CAST(? AS NUMERIC)");
            return 1;
        });
    }
    // Inside a transaction a failed statement undoes only itself, as in the
    // PMS dialect; PostgreSQL would abort the whole transaction.
    const bool guard = m_backend == SqlBackend::Postgres && m_depth > 0;
    if (guard && !exec(QStringLiteral("SAVEPOINT qor_statement"), {}, nullptr))
        return false;
    if (!exec(text, values, &result)) {
        if (guard) {
            // The rollback to the savepoint goes through exec and could replace the error, so the
            // statement's own code and text are put back after it.
            const QString code = m_errorCode;
            const QString error = m_error;
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT qor_statement"), {}, nullptr);
            fail(code, error);
        }
        return false;
    }
    if (guard)
        exec(QStringLiteral("RELEASE SAVEPOINT qor_statement"), {}, nullptr);
    // A schema change makes the cached columns stale. The date columns are collected again when a
    // table was created or altered, since they come from table declarations.
    if (startsWithWord(sql.text, "CREATE") || startsWithWord(sql.text, "DROP") || startsWithWord(sql.text, "ALTER")) {
        m_columns.clear();
        if (startsWithWord(sql.text, "CREATE TABLE") || startsWithWord(sql.text, "ALTER TABLE"))
            loadDateColumns();
    }
    return true;
}

bool PmsDatabase::replaceView(const TranslatedSql &sql, const QList<SqlParam> &params, SqlResult &result)
{
    // The copy differs just in the emptied view name, so that runTranslated executes it directly.
    TranslatedSql plain = sql;
    plain.replacedView.clear();
    if (!begin())
        return false;
    bool ok = false;
    if (m_backend == SqlBackend::Postgres) {
        // In place when the columns stay; else dropped (never with what
        // depends on it) and created anew.
        TranslatedSql inPlace = plain;
        // The text after the first space is kept: "CREATE VIEW V AS" becomes "CREATE OR REPLACE
        // VIEW V AS".
        inPlace.text = QStringLiteral("CREATE OR REPLACE ") + plain.text.mid(plain.text.indexOf(u' ') + 1);
        exec(QStringLiteral("SAVEPOINT qor_view"), {}, nullptr);
        ok = runTranslated(inPlace, params, result);
        if (ok) {
            exec(QStringLiteral("RELEASE SAVEPOINT qor_view"), {}, nullptr);
        } else if (m_errorCode == QStringLiteral("42P16")) {
            // 42P16 is PostgreSQL's code for an invalid table definition, which it reports when
            // the new columns do not fit the old view. Any other error means dropping would not
            // help, so it goes on to the rollback below.
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT qor_view"), {}, nullptr);
            SqlResult dropped;
            ok = exec(QStringLiteral("DROP VIEW ") + sql.replacedView, {}, &dropped)
                 && runTranslated(plain, params, result);
        }
    } else {
        SqlResult dropped;
        SqlResult probe;
        // SQLite takes a view over a missing table: reading it tells.
        ok = exec(QStringLiteral("DROP VIEW IF EXISTS ") + sql.replacedView, {}, &dropped)
             && runTranslated(plain, params, result)
             && exec(QStringLiteral("SELECT * FROM ") + sql.replacedView + QStringLiteral(" WHERE 1 = 0"), {},
                     &probe);
    }
    // Emptied on failure too, since columns may have been looked up while the view was in a state
    // that is now undone.
    m_columns.clear();
    if (!ok) {
        const QString code = m_errorCode;
        const QString error = m_error;
        // This ends the outermost transaction, not just the level begun here, so a caller's own
        // open work is undone as well.
        rollBack();
        fail(code, error);
        return false;
    }
    return commit();
}

bool PmsDatabase::begin()
{
    // Just the first level starts a database transaction; further calls raise the count.
    if (m_depth == 0) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isOpen()) {
            fail(QString(), QStringLiteral("The database is not connected"));
            return false;
        }
        // An SQLite transaction takes its write lock at once: a deferred one
        // that reads first cannot wait for the lock it later needs when a
        // workstation library writes the same file, and fails "database is
        // locked" at once; this one waits for the other's commit instead.
        bool begun = false;
        QSqlError error;
        if (m_backend == SqlBackend::Sqlite) {
            QSqlQuery immediate(db);
            begun = immediate.exec(QStringLiteral("BEGIN IMMEDIATE"));
            error = immediate.lastError();
        } else {
            begun = db.transaction();
            error = db.lastError();
        }
        if (!begun) {
            fail(error.nativeErrorCode(), error.text());
            return false;
        }
    }
    ++m_depth;
    return true;
}

// After begin, begin, commit, commit the depth goes 1, 2, 1, 0, and the last call alone reaches
// the database. An inner commit therefore makes nothing permanent yet.
bool PmsDatabase::commit()
{
    // This also tells an outer level that an inner rollBack has already ended its transaction.
    if (m_depth == 0) {
        fail(QString(), QStringLiteral("No transaction to commit"));
        return false;
    }
    if (--m_depth > 0)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.commit()) {
        fail(db.lastError().nativeErrorCode(), db.lastError().text());
        // The depth is already zero, so a later rollBack would do nothing; the transaction has to
        // be ended here.
        db.rollback();
        return false;
    }
    return true;
}

// Drops all levels at once, since the database holds a single transaction for them. Without one it
// succeeds and does nothing, so an error path may call it after a nested method has already rolled
// back, as createSchema does when replaceView fails.
bool PmsDatabase::rollBack()
{
    if (m_depth == 0)
        return true;
    m_depth = 0;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.rollback()) {
        fail(db.lastError().nativeErrorCode(), db.lastError().text());
        return false;
    }
    return true;
}

} // namespace qor
