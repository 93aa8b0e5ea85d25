// The shared database-server object.
#include "server/DbsServer.h"

#include "server/DbsError.h"
#include "server/DbsResultSet.h"

namespace qor {

// Wraps one PmsDatabase connection in calls that return 0 or 1 and leave the reason for a failure
// in the shared error object. Connect opens the database, LogIn proves it usable, and statements
// then run with no, one or several bound values. Opened statements go through openInto, which
// reads the rows into a result set.
DbsServer::DbsServer(QObject *parent) : QObject(parent) {}

DbsServer::~DbsServer() = default;

qint32 DbsServer::failed(const QString &code, const QString &text)
{
    if (m_error)
        m_error->set(code, m_alias, text);
    return 1;
}

qint32 DbsServer::failedDb()
{
    return failed(m_db.lastErrorCode(), m_db.lastError());
}

qint32 DbsServer::SetUp(bool)
{
    return 0;
}

qint32 DbsServer::Connect(const QString &alias, const QString &user, const QString &password, DbsError *error)
{
    // Stored before the open, so that a failed open can already report its code and alias through
    // this object.
    m_error = error;
    m_alias = alias;
    m_loggedIn = false;
    if (!m_db.open(PmsDatabaseSettings::forAlias(alias), user, password))
        return failedDb();
    return 0;
}

qint32 DbsServer::LogIn()
{
    SqlResult result;
    // The count itself is not used; the login succeeds if this user can read ICFG.
    if (!m_db.run(QStringLiteral("SELECT COUNT(*) N FROM ICFG"), result))
        return failedDb();
    m_loggedIn = true;
    return 0;
}

qint32 DbsServer::IsConnected(bool &connected)
{
    // Before LogIn this gives false with code 0. After a loss m_loggedIn stays set, so further
    // calls keep failing until Connect or Close resets it.
    connected = m_loggedIn && m_db.isOpen();
    // A connection that was logged in and is gone is a failure, not a state.
    if (m_loggedIn && !connected)
        return failed(QString(), QStringLiteral("The connection to the database was lost"));
    return 0;
}

qint32 DbsServer::IsConnecting(bool &connecting)
{
    // Connect finishes the open within its own call, so there is no pending state to report.
    connecting = false;
    return 0;
}

qint32 DbsServer::Close()
{
    // Refusing here leaves the connection and its transaction as they were; the caller must commit
    // or roll back before closing.
    if (m_db.inTransaction())
        return failed(QString(), QStringLiteral("A transaction is still open"));
    m_db.close();
    m_loggedIn = false;
    return 0;
}

qint32 DbsServer::TransactionState(Variant &state)
{
    if (!m_db.isOpen())
        return failed(QString(), QStringLiteral("The database is not connected"));
    state = Variant(m_db.inTransaction());
    return 0;
}

qint32 DbsServer::Begin()
{
    return m_db.begin() ? 0 : failedDb();
}

qint32 DbsServer::Commit()
{
    return m_db.commit() ? 0 : failedDb();
}

qint32 DbsServer::RollBack()
{
    return m_db.rollBack() ? 0 : failedDb();
}

qint32 DbsServer::Execute(const QString &statement)
{
    SqlResult result;
    return m_db.run(statement, {}, result) ? 0 : failedDb();
}

qint32 DbsServer::ExecuteWithValue(const QString &statement, const Variant &value, qint32)
{
    TranslatedSql sql;
    try {
        // Translated first only to learn the parameter names. With :A and :B in the statement and
        // the value 5, both are bound to 5. A translation error becomes a return code here, as
        // callers expect codes and not exceptions.
        sql = m_db.translate(statement);
    } catch (const SqlTranslateError &e) {
        return failed(QString(), e.message());
    }
    QList<SqlParam> params;
    for (const QString &name : sql.bindNames)
        params.append({name, value});
    SqlResult result;
    return m_db.run(statement, params, result) ? 0 : failedDb();
}

qint32 DbsServer::ExecuteWithParams(const QString &statement, const Variant &names, const Variant &values)
{
    QList<SqlParam> params;
    if (!paramsOf(names, values, params))
        return failed(QString(), QStringLiteral("The parameter lists do not match"));
    SqlResult result;
    return m_db.run(statement, params, result) ? 0 : failedDb();
}

bool DbsServer::paramsOf(const Variant &names, const Variant &values, QList<SqlParam> &params)
{
    // Names and values are paired by position, so both must be arrays of equal length; otherwise
    // params stays untouched.
    if (!names.isArray() || !values.isArray() || names.elements().size() != values.elements().size())
        return false;
    for (qsizetype i = 0; i < names.elements().size(); ++i)
        params.append({names.elements().at(i).toString(), values.elements().at(i)});
    return true;
}

qint32 DbsServer::openInto(const QString &statement, const QList<SqlParam> &params, const Variant &paramInfo,
                           DbsResultSet *&resultSet)
{
    SqlResult result;
    // Run before the result set is touched, so a failed statement leaves the caller's earlier rows
    // and position intact.
    if (!m_db.run(statement, params, result))
        return failedDb();
    // A set passed in is refilled; a null pointer gets a new one owned by this server. The caller
    // must therefore initialise the pointer.
    if (!resultSet)
        resultSet = new DbsResultSet(this);
    resultSet->fill(statement, paramInfo, std::move(result));
    return 0;
}

qint32 DbsServer::Open(const QString &statement, DbsResultSet *&resultSet)
{
    return openInto(statement, {}, Variant(), resultSet);
}

qint32 DbsServer::OpenWithParams(const QString &statement, const Variant &names, const Variant &values,
                                 const Variant &third, DbsResultSet *&resultSet)
{
    QList<SqlParam> params;
    if (!paramsOf(names, values, params))
        return failed(QString(), QStringLiteral("The parameter lists do not match"));
    return openInto(statement, params, Variant::array({names, values, third}), resultSet);
}

} // namespace qor
