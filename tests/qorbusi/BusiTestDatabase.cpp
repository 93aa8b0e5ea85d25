// Test databases: SQLite files and a throw-away PostgreSQL cluster.
#include "BusiTestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <unistd.h>

namespace qorbusitest {

namespace {

// Names are sorted as text, and the first version folder with both tools wins: with 14 and 16
// installed it is 14. Empty means no server is installed, which OpenTestDatabase turns into null.
QString postgresBinDir()
{
    const QStringList versions
        = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return QString();
}

// The cluster of this test program: made on first use, stopped at exit.
class Cluster
{
public:
    static Cluster &instance()
    {
        static Cluster cluster;
        return cluster;
    }
    // Only success is remembered, so later calls return at once, while a failed start runs all the
    // steps again on the next call. The failure text is what the failing tool wrote to standard
    // error.
    bool start(QString &failure)
    {
        if (m_started)
            return true;
        if (!m_dir.isValid()) {
            failure = QStringLiteral("no temporary folder");
            return false;
        }
        const QString bin = postgresBinDir();
        m_data = m_dir.path() + QStringLiteral("/data");
        // The data folder is made before the chown, so that the recursive change of owner covers
        // it too.
        QDir().mkpath(m_data);
        // PostgreSQL refuses to run as root: a root test runs it as postgres.
        const bool root = ::geteuid() == 0;
        // QTemporaryDir gives access to its owner alone, so postgres could not enter the folder
        // without this.
        if (root)
            QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("-R"), QStringLiteral("postgres"), m_dir.path()});
        m_user = root ? QStringLiteral("postgres") : QStringLiteral("qortest");
        if (!run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-U"), m_user, QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                 failure))
            return false;
        // The server puts its socket into the temporary folder, which is why socketDir() returns
        // that path as the host name.
        const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off").arg(m_dir.path());
        // With -w pg_ctl returns once the server accepts connections, so OpenTestDatabase can
        // connect straight away.
        if (!run(bin + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-o"), options, QStringLiteral("-w"),
                  QStringLiteral("-l"), m_dir.path() + QStringLiteral("/log"), QStringLiteral("start")},
                 failure))
            return false;
        m_started = true;
        startWatchdog(bin);
        return true;
    }
    // The body runs before the members are destroyed, so the server is stopped while its folder
    // still exists; m_dir removes the folder afterwards. The immediate mode skips the orderly
    // shutdown, as the data is thrown away anyway.
    ~Cluster()
    {
        if (m_started) {
            QString ignored;
            run(postgresBinDir() + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("stop")},
                ignored);
        }
    }
    QString socketDir() const { return m_dir.path(); }
    QString user() const { return m_user; }

private:
    // A test program that is killed never runs its destructors: a detached
    // watchdog stops the cluster and removes its folder once the program is
    // gone.
    void startWatchdog(const QString &bin)
    {
        // kill -0 sends no signal and only tests whether the process exists, here every two
        // seconds. After a normal exit the loop ends as well, and the stop and the removal then
        // find nothing left to do.
        const QString script = QStringLiteral(
            "while kill -0 \"$1\" 2>/dev/null; do sleep 2; done; "
            "if [ \"$(id -u)\" -eq 0 ]; then runuser -u postgres -- \"$2/pg_ctl\" -D \"$3\" -m immediate stop; "
            "else \"$2/pg_ctl\" -D \"$3\" -m immediate stop; fi >/dev/null 2>&1; rm -rf \"$4\"");
        // The first word after the script becomes $0, so the process id is $1, the tool folder $2,
        // the data folder $3 and the temporary folder $4.
        QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("qorbusi-pg-watchdog"),
                                                       QString::number(::getpid()), bin, m_data, m_dir.path()});
    }

    bool run(const QString &program, const QStringList &arguments, QString &failure)
    {
        QProcess process;
        if (::geteuid() == 0) {
            QStringList wrapped{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program};
            wrapped += arguments;
            process.start(QStringLiteral("runuser"), wrapped);
        } else {
            process.start(program, arguments);
        }
        // waitForFinished is also false when the program could not be started or runs longer than
        // 120 seconds.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            failure = QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/qorbusi-pg-XXXXXX")};
    QString m_data;
    QString m_user;
    bool m_started = false;
};

// Both drivers share this counter, which starts at 1, so no connection or database name comes
// twice in one program.
int nextNumber()
{
    static int number = 0;
    return ++number;
}

} // namespace

TestDatabase::TestDatabase(QString connectionName, QString failure)
    : m_connectionName(std::move(connectionName))
    , m_failure(std::move(failure))
{}

TestDatabase::~TestDatabase()
{
    // The false keeps Qt from opening the connection just to close it. The handle is a temporary
    // that is gone before removeDatabase runs.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<TestDatabase> OpenTestDatabase(const QString &driver)
{
    const int number = nextNumber();
    const QString name = QStringLiteral("qorbusi-test-%1").arg(number);
    if (driver == u"QSQLITE") {
        // One folder serves all SQLite files of the program and goes at exit; open() creates the
        // file itself.
        static QTemporaryDir files;
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(files.path() + QStringLiteral("/t%1.sqlite").arg(number));
        return std::make_unique<TestDatabase>(name, db.open() ? QString() : db.lastError().text());
    }
    if (postgresBinDir().isEmpty())
        return nullptr;
    QString failure;
    Cluster &cluster = Cluster::instance();
    // The prefix keeps the failure from being empty when the tool wrote nothing, so ok() is false
    // in that case too.
    if (!cluster.start(failure))
        return std::make_unique<TestDatabase>(name, QStringLiteral("the cluster did not start: ") + failure);
    const QString dbName = QStringLiteral("t%1").arg(number);
    {
        // CREATE DATABASE needs a session on an existing database, here the one initdb makes. The
        // block ends the life of the handle and the query before removeDatabase, which otherwise
        // warns that the connection is still in use.
        QSqlDatabase admin = QSqlDatabase::addDatabase(driver, name + QStringLiteral("-admin"));
        admin.setHostName(cluster.socketDir());
        admin.setUserName(cluster.user());
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open())
            failure = admin.lastError().text();
        else if (QSqlQuery create(admin); !create.exec(QStringLiteral("CREATE DATABASE ") + dbName))
            failure = create.lastError().text();
        admin.close();
    }
    QSqlDatabase::removeDatabase(name + QStringLiteral("-admin"));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setHostName(cluster.socketDir());
    db.setUserName(cluster.user());
    db.setDatabaseName(dbName);
    // After a failed CREATE DATABASE the open is not tried, so the first error is the one
    // reported.
    if (failure.isEmpty() && !db.open())
        failure = db.lastError().text();
    return std::make_unique<TestDatabase>(name, failure);
}

} // namespace qorbusitest
