// The workstation's PMS database on QtSql.
#include "qorbusi/SqlDbsServer.h"

#include "core/Rounding.h"

#include "sqlite/SqlOutsideQuotes.h"
#include "sqlite/SqliteFunctions.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <vector>

namespace qor::busi {

// Runs the workstation's statements against a named QtSql connection, SQLite or PostgreSQL, and
// hands results back as Variants. A caller's statement first passes the SYSDATE rewrite, then its
// parameters are converted by toQt and bound by name, and a result set is copied through fromQt
// into memory before the caller sees it. The connection is looked up by name without being opened,
// so the host must open it before constructing the server, whose constructor sets up the dialect
// only on an open connection. Failures return false and leave their details in the last error.
bool IsSqlIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return identifier.match(name).hasMatch();
}

namespace {

// Null is tested first, because a typed null would otherwise convert to 0 or an empty text. The
// integer types become one 64-bit integer, bytes are read as UTF-8, and types without a case of
// their own arrive in Qt's text form.
Variant fromQt(const QVariant &value)
{
    if (value.isNull())
        return Variant::null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Variant(value.toLongLong());
    case QMetaType::Double:
        return Variant(value.toDouble());
    case QMetaType::QByteArray:
        return Variant(QString::fromUtf8(value.toByteArray()));
    default:
        return Variant(value.toString());
    }
}

// A point in time goes to SQLite as the automation date the PMS keeps
// there, so that the interface server compares it with its own dates; to
// PostgreSQL as a timestamp.
QVariant toQt(const BusiSqlParam &param, bool sqlite)
{
    const Variant &value = param.value;
    // An empty value is bound as NULL, the same as a null one, so an equality test against it in a
    // WHERE clause matches no row.
    if (value.isNull() || value.isEmpty())
        return QVariant();
    // A number goes as the whole number nearest to it; one beyond 64 bits
    // stays the number it is.
    if (param.typeCode == 3 && value.kind() == Variant::Kind::Integer)
        return QVariant(qlonglong(value.integerValue()));
    // Integers were returned above without a detour through double, which holds every whole number
    // exactly only up to 2^53. Here 2.6 is bound as 3, 1e20 does not fit 64 bits and is bound as a
    // double, and text without a numeric form is bound as text at the end.
    if (param.typeCode == 3 && value.numericForm()) {
        const double number = *value.numericForm();
        if (const std::optional<qint64> whole = RoundToInteger<qint64>(number))
            return QVariant(qlonglong(*whole));
        return QVariant(number);
    }
    if (param.typeCode == 7) {
        // A Date value is converted from its automation number; other kinds must spell the time as
        // yyyy-MM-dd HH:mm:ss. Text in another form, such as a day without a time, gives an
        // invalid QDateTime and is bound unchanged as text.
        const QDateTime at = value.kind() == Variant::Kind::Date
                                 ? AutomationDateToDateTime(*value.numericForm())
                                 : QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (at.isValid())
            return sqlite ? QVariant(DateTimeToAutomationDate(at)) : QVariant(at);
    }
    return QVariant(value.toString());
}

// Holds the whole result in memory with a cursor on the current row, so moveFirst can walk it
// again without a new query. The stored statement is the caller's own text, from before the
// SYSDATE rewrite.
class SqlResultSet : public BusiResultSet
{
public:
    SqlResultSet(QString query, QList<BusiSqlParam> params, QStringList names, std::vector<std::vector<Variant>> rows)
        : m_query(std::move(query))
        , m_params(std::move(params))
        , m_names(std::move(names))
        , m_rows(std::move(rows))
    {}

    bool readField(const QString &column, Variant &value) const override
    {
        // The names were stored in upper case, so the caller's spelling may use either case; of
        // two columns with the same name the first is found. An unknown column or a cursor past
        // the last row leaves value untouched.
        const qsizetype at = m_names.indexOf(column.toUpper());
        if (at < 0 || atEnd())
            return false;
        value = m_rows[m_pos][at];
        return true;
    }
    void moveFirst() override { m_pos = 0; }
    void moveNext() override
    {
        // The cursor stops one past the last row, so further calls change nothing and atEnd stays
        // true.
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool atEnd() const override { return m_pos >= m_rows.size(); }
    qint32 fieldCount() const override { return qint32(m_names.size()); }
    QString fieldName(qint32 column) const override { return m_names.value(column); }
    qint32 recordCount() const override { return qint32(m_rows.size()); }
    QString storedQuery() const override { return m_query; }
    QList<BusiSqlParam> storedParams() const override { return m_params; }

private:
    QString m_query;
    QList<BusiSqlParam> m_params;
    QStringList m_names;
    std::vector<std::vector<Variant>> m_rows;
    std::size_t m_pos = 0;
};

// The PMS dialect's SYSDATE is a word without parentheses; both backends
// know it only as a function (registered on SQLite, the compatibility
// schema's on PostgreSQL), so a bare SYSDATE outside quotes becomes a call.
QString withSysdateCalls(const QString &statement)
{
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    const QLatin1String sysdate("SYSDATE");
    // The callback returns how many input characters it replaced, or 0 to leave this position
    // alone. SELECT SYSDATE FROM T becomes SELECT SYSDATE() FROM T, while T.SYSDATE, MY_SYSDATE
    // and SYSDATE_OLD stay, because a dot or word character in front, or a word character behind,
    // makes it part of another name.
    return RewriteOutsideQuotes(statement, [&](const QString &text, qsizetype i, QString &out) -> qsizetype {
        if (text.mid(i, sysdate.size()).compare(sysdate, Qt::CaseInsensitive) != 0
            || (i > 0 && (wordChar(text.at(i - 1)) || text.at(i - 1) == u'.')))
            return 0;
        const qsizetype end = i + sysdate.size();
        qsizetype next = end;
        // Blanks are skipped only to look for a parenthesis: SYSDATE () is already a call and must
        // not get a second pair.
        while (next < text.size() && text.at(next).isSpace())
            ++next;
        if ((end < text.size() && wordChar(text.at(end))) || (next < text.size() && text.at(next) == u'('))
            return 0;
        out += text.mid(i, sysdate.size()) + QStringLiteral("()");
        return sysdate.size();
    });
}

} // namespace

SqlDbsServer::SqlDbsServer(QString connectionName) : m_connectionName(std::move(connectionName))
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen() && db.driverName() == QLatin1String("QPSQL")) {
        // The interface server keeps the dialect's functions in its own
        // schema of the database; without it they are simply not found.
        QSqlQuery(db).exec(QStringLiteral("SET search_path TO public, qor_compat, pg_catalog"));
        return;
    }
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return;
    const QVariant handle = db.driver()->handle();
    // The handle is a QVariant around a raw sqlite3 pointer. Its type name is compared first
    // because the cast below checks nothing itself.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    // The registration takes a raw pointer to the session, so the session is kept as a member
    // instead of a local.
    m_session = std::make_unique<SqliteSession>();
    if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData()))
        RegisterSqliteFunctions(h, m_session.get());
}

// Defaulted here because the header only declares SqliteSession, and unique_ptr needs the complete
// type to delete it.
SqlDbsServer::~SqlDbsServer() = default;

// Returns false so that callers can end with it directly or after ||, where it runs only on
// failure. A later success does not clear the stored error.
bool SqlDbsServer::fail(const QString &code, const QString &text)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_lastError = {code, db.databaseName(), text, QString()};
    return false;
}

// A false return means only that no connection is registered under the name. A closed connection,
// or one that does not answer the probe, returns true with connected set to false.
bool SqlDbsServer::connectionTest(bool &connected)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    connected = false;
    if (!db.isValid())
        return fail(QStringLiteral("-1"), QStringLiteral("no database connection \"%1\"").arg(m_connectionName));
    if (!db.isOpen())
        return true;
    // The connection must still answer, not only have been opened once.
    QSqlQuery probe(db);
    connected = probe.exec(QStringLiteral("SELECT 1")) && probe.next();
    return true;
}

// The result set is assigned only after the rows were read, so a failed prepare or exec leaves the
// caller's pointer as it was.
bool SqlDbsServer::open(const QString &statement, const QList<BusiSqlParam> &params,
                        std::unique_ptr<BusiResultSet> &resultSet)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(withSysdateCalls(statement)))
        return fail(query.lastError().nativeErrorCode(), query.lastError().text());
    // Parameter names come without the colon: a parameter named ID fills the placeholder :ID.
    for (const BusiSqlParam &param : params)
        query.bindValue(QLatin1Char(':') + param.name, toQt(param, db.driverName() == QLatin1String("QSQLITE")));
    if (!query.exec())
        return fail(query.lastError().nativeErrorCode(), query.lastError().text());
    QStringList names;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toUpper();
    std::vector<std::vector<Variant>> rows;
    while (query.next()) {
        std::vector<Variant> row;
        row.reserve(std::size_t(record.count()));
        for (int i = 0; i < record.count(); ++i)
            row.push_back(fromQt(query.value(i)));
        rows.push_back(std::move(row));
    }
    resultSet = std::make_unique<SqlResultSet>(statement, params, names, std::move(rows));
    return true;
}

bool SqlDbsServer::begin()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // On SQLite the write lock is taken at once, so that a transaction
    // waits for the interface server's writes to the same file instead of
    // failing "database is locked" when it later writes.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery immediate(db);
        m_open = immediate.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return m_open || fail(immediate.lastError().nativeErrorCode(), immediate.lastError().text());
    }
    m_open = db.transaction();
    return m_open || fail(db.lastError().nativeErrorCode(), db.lastError().text());
}

// This also ends a transaction that begin started with its own BEGIN IMMEDIATE, since Qt's SQLite
// driver simply sends COMMIT.
bool SqlDbsServer::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_open = false;
    return db.commit() || fail(db.lastError().nativeErrorCode(), db.lastError().text());
}

bool SqlDbsServer::rollBack()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_open = false;
    return db.rollback() || fail(db.lastError().nativeErrorCode(), db.lastError().text());
}

bool SqlDbsServer::execute(const QString &statement, const QList<BusiSqlParam> &params)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (!query.prepare(withSysdateCalls(statement)))
        return fail(query.lastError().nativeErrorCode(), query.lastError().text());
    for (const BusiSqlParam &param : params)
        query.bindValue(QLatin1Char(':') + param.name, toQt(param, db.driverName() == QLatin1String("QSQLITE")));
    return query.exec() || fail(query.lastError().nativeErrorCode(), query.lastError().text());
}

bool SqlDbsServer::tableColumns(const QString &table, QStringList &columns)
{
    columns.clear();
    if (!IsSqlIdentifier(table))
        return fail(QStringLiteral("-1"), QStringLiteral("invalid table name \"%1\"").arg(table));
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // PostgreSQL folds unquoted names to lower case, so a table created as ORDERS is found as
    // orders. A table the database does not know gives an empty record, hence an empty list and a
    // true return.
    const QSqlRecord record = db.record(db.driverName() == u"QPSQL" ? table.toLower() : table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i).toUpper();
    return true;
}

bool SqlDbsServer::nextId(const QString &table, Variant &id)
{
    // A table name cannot be bound as a parameter and goes into the statement text, so it must
    // pass the identifier check first.
    if (!IsSqlIdentifier(table))
        return fail(QStringLiteral("-1"), QStringLiteral("invalid table name \"%1\"").arg(table));
    std::unique_ptr<BusiResultSet> result;
    // A highest ID of 41 gives 42. In an empty table MAX is null, COALESCE makes it 0, and the
    // result is 1.
    if (!open(QStringLiteral("SELECT COALESCE(MAX(%1_ID), 0) + 1 AS NEXT_ID FROM %1").arg(table), {}, result))
        return false;
    return result->readField(QStringLiteral("NEXT_ID"), id);
}

QString SqlDbsServer::sessionUser() const
{
    return QSqlDatabase::database(m_connectionName, false).userName();
}

QString SqlDbsServer::databaseId() const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Host db1 with database pms gives db1/pms; without a host name the text starts with the
    // slash.
    return db.hostName() + u'/' + db.databaseName();
}

} // namespace qor::busi
