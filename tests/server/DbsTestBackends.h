// The two database backends of the server tests: a fresh SQLite file, or a
// fresh database on a throw-away PostgreSQL 15 cluster that the test program
// starts on first use (initdb and pg_ctl, as user postgres when run as root,
// Unix socket in its own temporary folder, so parallel test programs never
// meet) and stops when it ends.
#pragma once

#include "server/PmsDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace qor::test {

class PgTestCluster
{
public:
    static PgTestCluster &instance()
    {
        static PgTestCluster cluster;
        return cluster;
    }

    static QString binDir() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }

    // Whether the server programs are there at all.
    static bool installed()
    {
        return QFile::exists(binDir() + QStringLiteral("/initdb")) && QFile::exists(binDir() + QStringLiteral("/pg_ctl"));
    }

    // Starts the cluster once; false with the reason when it does not start.
    bool start(QString &why)
    {
        if (m_started)
            return true;
        if (!m_failure.isEmpty()) {
            why = m_failure;
            return false;
        }
        const QString bin = binDir();
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qor5-pg-XXXXXX"));
        const QString root = m_dir->path();
        QDir(root).mkpath(QStringLiteral("sock"));
        if (geteuid() == 0 && !run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres"), root}))
            return fail(why, QStringLiteral("chown of the cluster folder failed"));
        if (!asOwner(bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), root + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("postgres"),
                      QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                      QStringLiteral("--no-sync"), QStringLiteral("--locale=C")}))
            return fail(why, QStringLiteral("initdb failed: ") + m_output);
        if (!serverStart())
            return fail(why, QStringLiteral("pg_ctl start failed: ") + m_output);
        m_started = true;
        startWatchdog();
        return true;
    }

    // The server stopped at once, as a database that fails under its
    // clients, and started again on the same data.
    bool stopServer()
    {
        return m_started
               && asOwner(binDir() + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-m"),
                           QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
    bool startServer() { return m_started && serverStart(); }

    // A new empty database; its settings for PmsDatabase.
    PmsDatabaseSettings newDatabase()
    {
        const QString name = QStringLiteral("qor_t") + QString::number(++m_count);
        asOwner(QStringLiteral("/usr/lib/postgresql/15/bin/psql"),
                {QStringLiteral("-h"), m_dir->path() + QStringLiteral("/sock"), QStringLiteral("-U"),
                 QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-qc"),
                 QStringLiteral("CREATE DATABASE ") + name});
        return settings(name);
    }

    PmsDatabaseSettings settings(const QString &database) const
    {
        PmsDatabaseSettings s;
        s.driver = QStringLiteral("QPSQL");
        s.database = database;
        s.host = m_dir->path() + QStringLiteral("/sock");
        // SYSDATE follows the test's clock, as it does on the embedded file.
        s.clockFromProgram = true;
        return s;
    }

    ~PgTestCluster()
    {
        if (m_started)
            asOwner(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                    {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-m"),
                     QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }

private:
    bool serverStart()
    {
        const QString root = m_dir->path();
        return asOwner(binDir() + QStringLiteral("/pg_ctl"),
                       {QStringLiteral("-D"), root + QStringLiteral("/data"), QStringLiteral("-l"),
                        root + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-o"),
                        QStringLiteral("-k ") + root + QStringLiteral("/sock -c listen_addresses= -F"),
                        QStringLiteral("start")});
    }

    // A test program that is killed (a time-out) or ends without running its
    // destructors leaves no server behind: a small shell waits for it and
    // then stops the cluster and removes its folder.
    void startWatchdog()
    {
        const QString root = m_dir->path();
        QString stop = binDir() + QStringLiteral("/pg_ctl -D '") + root + QStringLiteral("/data' -m immediate -w stop");
        if (geteuid() == 0)
            stop = QStringLiteral("runuser -u postgres -- ") + stop;
        const QString script = QStringLiteral("while kill -0 ") + QString::number(getpid()) +
                               QStringLiteral(" 2>/dev/null; do sleep 1; done; if [ -d '") + root +
                               QStringLiteral("/data' ]; then ") + stop + QStringLiteral(" >/dev/null 2>&1; rm -rf '") +
                               root + QStringLiteral("'; fi");
        QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    }

    bool fail(QString &why, const QString &text)
    {
        why = m_failure = text;
        return false;
    }

    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(120000)) {
            m_output = QStringLiteral("did not finish");
            return false;
        }
        m_output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool asOwner(const QString &program, QStringList args)
    {
        if (geteuid() != 0)
            return run(program, args);
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        return run(QStringLiteral("runuser"), args);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_started = false;
    int m_count = 0;
    QString m_failure;
    QString m_output;
};

inline const char *BackendName(SqlBackend backend)
{
    return backend == SqlBackend::Sqlite ? "Sqlite" : "Postgres";
}

// A fixture run once per backend; settings() leads to a fresh database.
class DbsBackendTest : public testing::TestWithParam<SqlBackend>
{
protected:
    void SetUp() override
    {
        if (GetParam() == SqlBackend::Postgres) {
            // Skipped only where PostgreSQL is not installed; a cluster that
            // does not start is a failure.
            if (!PgTestCluster::installed())
                GTEST_SKIP() << "PostgreSQL 15 is not installed (no initdb/pg_ctl in "
                             << PgTestCluster::binDir().toStdString()
                             << "): install postgresql-15 to run the PostgreSQL cases";
            QString why;
            if (!PgTestCluster::instance().start(why))
                FAIL() << "The PostgreSQL test cluster did not start: " << why.toStdString();
            m_settings = PgTestCluster::instance().newDatabase();
        } else {
            m_settings.driver = QStringLiteral("QSQLITE");
            m_settings.database = m_dir.path() + QStringLiteral("/Y6.sqlite");
        }
    }

    const PmsDatabaseSettings &settings() const { return m_settings; }
    QString tempPath() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    PmsDatabaseSettings m_settings;
};

struct BackendNamer
{
    std::string operator()(const testing::TestParamInfo<SqlBackend> &info) const { return BackendName(info.param); }
};

inline auto BothBackends()
{
    return testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres);
}

} // namespace qor::test
