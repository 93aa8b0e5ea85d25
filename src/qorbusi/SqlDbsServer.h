// The workstation's PMS database on QtSql (SQLite or PostgreSQL): one named
// connection that the host opened, every value bound, result sets read
// whole so that they can be walked again.
#pragma once

#include "qorbusi/BusiDbsServer.h"

#include <memory>

namespace qor {
struct SqliteSession;
}

namespace qor::busi {

class SqlDbsServer : public BusiDbsServer
{
public:
    // The QSqlDatabase connection name; the host opens it.
    // On SQLite the functions of the PMS dialect the interface tables' views
    // and checks use are registered on the connection; on PostgreSQL the
    // interface server's compatibility schema goes on its search path.
    explicit SqlDbsServer(QString connectionName);
    ~SqlDbsServer() override;

    bool connectionTest(bool &connected) override;
    bool open(const QString &statement, const QList<BusiSqlParam> &params,
              std::unique_ptr<BusiResultSet> &resultSet) override;
    bool begin() override;
    bool commit() override;
    bool transactionOpen() const override { return m_open; }
    bool rollBack() override;
    bool execute(const QString &statement, const QList<BusiSqlParam> &params) override;
    bool tableColumns(const QString &table, QStringList &columns) override;
    bool nextId(const QString &table, Variant &id) override;
    QStringList lastError() const override { return m_lastError; }
    QString sessionUser() const override;
    QString databaseId() const override;

private:
    bool fail(const QString &code, const QString &text);

    QString m_connectionName;
    QStringList m_lastError;
    std::unique_ptr<SqliteSession> m_session;
    bool m_open = false;
};

} // namespace qor::busi
