// The database-server object of a global connection: the one open
// connection to the PMS database that every database transport naming the
// connection shares. Every member answers 0 or a failure code whose details
// the error object then holds.
#pragma once

#include "server/DbsError.h"
#include "server/PmsDatabase.h"

#include <QObject>
#include <QPointer>

namespace qor {

class DbsResultSet;

class DbsServer : public QObject
{
    Q_OBJECT
public:
    explicit DbsServer(QObject *parent = nullptr);
    ~DbsServer() override;

    qint32 SetUp(bool on);
    // The alias names the database (PmsDatabaseSettings::forAlias).
    qint32 Connect(const QString &alias, const QString &user, const QString &password, DbsError *error);
    qint32 LogIn();
    qint32 IsConnected(bool &connected);
    qint32 IsConnecting(bool &connecting);
    qint32 Close();
    // True while a transaction is open.
    qint32 TransactionState(Variant &state);
    qint32 Begin();
    qint32 Commit();
    qint32 RollBack();
    qint32 Execute(const QString &statement);
    // Binds the value to every parameter of the statement; kind is the
    // value's kind (8: text).
    qint32 ExecuteWithValue(const QString &statement, const Variant &value, qint32 kind);
    // Binds each named value (the names without their colon) to its
    // parameter; a value goes to the database as its kind.
    qint32 ExecuteWithParams(const QString &statement, const Variant &names, const Variant &values);
    qint32 Open(const QString &statement, DbsResultSet *&resultSet);
    qint32 OpenWithParams(const QString &statement, const Variant &names, const Variant &values, const Variant &third,
                          DbsResultSet *&resultSet);

    PmsDatabase &database() { return m_db; }
    // Hands the database's last failure to the error object; returns 1.
    qint32 noteFailure() { return failedDb(); }

private:
    qint32 failed(const QString &code, const QString &text);
    qint32 failedDb();
    static bool paramsOf(const Variant &names, const Variant &values, QList<SqlParam> &params);
    qint32 openInto(const QString &statement, const QList<SqlParam> &params, const Variant &paramInfo,
                    DbsResultSet *&resultSet);

    PmsDatabase m_db;
    QPointer<DbsError> m_error;
    QString m_alias;
    bool m_loggedIn = false;
};

} // namespace qor
