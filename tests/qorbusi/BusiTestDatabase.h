// Databases for the workstation library tests: a fresh SQLite file, or a
// fresh database on a throw-away PostgreSQL cluster that the test program
// starts in a temporary folder (Unix socket only, no TCP port) and stops
// when it ends.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qorbusitest {

class TestDatabase
{
public:
    TestDatabase(QString connectionName, QString failure);
    ~TestDatabase();
    bool ok() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    QString connectionName() const { return m_connectionName; }

private:
    QString m_connectionName;
    QString m_failure;
};

// A new, empty, open database of the driver ("QSQLITE" or "QPSQL"); null
// when PostgreSQL is asked for and is not installed.
std::unique_ptr<TestDatabase> OpenTestDatabase(const QString &driver);

} // namespace qorbusitest
