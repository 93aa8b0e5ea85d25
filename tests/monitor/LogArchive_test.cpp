// Tests of the archive of all log files: argument vectors of both tools, a
// real archive, and the archiver and a batch job on scripted processes.
#include "monitor/LogArchive.h"

#include "core/ChildProcess.h"
#include "monitor/MailJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qor;

// A name such as -rf.log must not be taken as an option. For zip the names follow "--", and -j
// drops their folders. For tar each file gets its own -C with the folder, and "./" goes in front
// of the name.
TEST(LogArchiveTest, FileNamesStayFileNamesInBothTools)
{
    const QStringList files{"/var/log/qor5/QOR1.log", "/tmp/-rf.log"};
    EXPECT_EQ(LogArchiveArguments(LogArchiveTool::Zip, "/tmp/ErrEMailLog.ZIP", files),
              (QStringList{"-q", "-j", "/tmp/ErrEMailLog.ZIP", "--", "/var/log/qor5/QOR1.log", "/tmp/-rf.log"}));
    EXPECT_EQ(LogArchiveArguments(LogArchiveTool::Tar, "/tmp/ErrEMailLog.TGZ", files),
              (QStringList{"-czf", "/tmp/ErrEMailLog.TGZ", "-C", "/var/log/qor5", "./QOR1.log", "-C", "/tmp",
                           "./-rf.log"}));
    EXPECT_TRUE(LogArchiveArguments(LogArchiveTool::None, "x", files).isEmpty());
}

TEST(LogArchiveTest, ArchiveHoldsTheLogsThatExistAndReplacesAnOldOne)
{
    // The content is listed with unzip further down, so a tar archive would not do here.
    if (FindLogArchiveTool() != LogArchiveTool::Zip)
        GTEST_SKIP() << "zip is not installed";
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const char *name : {"QOR1.log", "-odd name.log"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line\r\n");
    }
    // zip adds to an archive that exists and fails on a file that is not one, so these bytes must
    // be out of the way before it runs.
    QFile old(dir.filePath("ErrEMailLog.ZIP"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not an archive");
    old.close();

    // The third log does not exist. It has to be dropped without making the whole archive fail.
    const QStringList logs{dir.filePath("QOR1.log"), dir.filePath("-odd name.log"), dir.filePath("gone.log")};
    const LogArchiveResult result = MakeLogArchive(folder.path(), logs, 30000);
    ASSERT_TRUE(result.made) << result.errorText.toStdString();
    EXPECT_EQ(result.path, dir.filePath("ErrEMailLog.ZIP"));

    QProcess list;
    // Lists the bare names, one on each line.
    list.start("unzip", {"-Z1", result.path});
    ASSERT_TRUE(list.waitForFinished(10000));
    QStringList names = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The order inside the archive is left open. Sorted, the name starting with "-" comes before
    // "QOR1.log".
    names.sort();
    EXPECT_EQ(names, (QStringList{"-odd name.log", "QOR1.log"}));
}

TEST(LogArchiveTest, NoArchiveWithoutAnyLog)
{
    QTemporaryDir folder;
    const LogArchiveResult result = MakeLogArchive(folder.path(), {folder.filePath("gone.log")}, 30000);
    EXPECT_FALSE(result.made);
    EXPECT_FALSE(result.errorText.isEmpty());
}

// An archiver that never ends and a batch job: both started through the
// ChildProcess seam.
class StuckProcess : public ChildProcess
{
public:
    // The code under test owns the process object and may destroy it before the test looks, so
    // what happened is written through references into the fixture, which outlives it.
    explicit StuckProcess(QStringList &seen, bool &killed, bool &detached)
        : m_seen(seen), m_killed(killed), m_detached(detached)
    {
    }
    bool start(const QString &program, const QStringList &arguments, const QString &) override
    {
        m_seen = QStringList{program} + arguments;
        return true;
    }
    QString errorText() const override { return QString(); }
    // Runs until it is killed, so whoever waits for it reaches the time limit.
    bool isRunning(int) override { return !m_killed; }
    qint32 exitCode() const override { return m_killed ? 137 : 0; }
    // Ignores the request to close, which leaves kill() as the only way to end it.
    void requestClose() override {}
    void kill() override { m_killed = true; }
    void detach() override { m_detached = true; }

private:
    QStringList &m_seen;
    bool &m_killed;
    bool &m_detached;
};

class ScriptedProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory captures this fixture, so TearDown has to install the previous one before
        // the fixture is gone.
        previous = ChildProcess::installFactory([this] { return std::make_unique<StuckProcess>(seen, killed, detached); });
    }
    void TearDown() override { ChildProcess::installFactory(previous); }

    QStringList seen;
    bool killed = false;
    bool detached = false;
    ChildProcess::Factory previous;
};

TEST_F(ScriptedProcesses, AnArchiverThatDoesNotEndIsKilledAndNoArchiveIsMade)
{
    // Looking for the tool still asks the real system; only the start of the process is replaced.
    if (FindLogArchiveTool() == LogArchiveTool::None)
        GTEST_SKIP() << "neither zip nor tar is installed";
    QTemporaryDir folder;
    QFile log(QDir(folder.path()).filePath("QOR1.log"));
    // The log has to exist, though it may be empty. With missing logs alone MakeLogArchive fails
    // as well, and the time limit would not be tested.
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    // The limit of 50 milliseconds keeps the test short, as the process does not end by itself.
    const LogArchiveResult result = MakeLogArchive(folder.path(), {log.fileName()}, 50);
    EXPECT_FALSE(result.made);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(result.errorText.contains("did not finish in time")) << result.errorText.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), LogArchiveProgram(FindLogArchiveTool()));
}

TEST_F(ScriptedProcesses, ABatchJobIsLeftRunningWithTheAttachmentAsItsLastArgument)
{
    QTemporaryDir folder;
    QFile log(QDir(folder.path()).filePath("QOR1.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    MailJob job;
    job.kind = MailJobKind::BatchJob;
    job.program = QStringLiteral("/usr/local/bin/notify");
    job.arguments = QStringList{QStringLiteral("-to"), QStringLiteral("ops@example.org")};
    job.attachment = log.fileName();
    const MailResult result = RunMailJob(job);
    // The job counts as delivered although its process is still running: it is detached, neither
    // waited for nor killed.
    EXPECT_TRUE(result.delivered) << result.errorText.toStdString();
    EXPECT_TRUE(detached);
    EXPECT_FALSE(killed);
    // The attachment is added behind the job's own arguments, so a batch file finds it in last
    // place.
    EXPECT_EQ(seen, (QStringList{job.program, "-to", "ops@example.org", log.fileName()}));
}

} // namespace
