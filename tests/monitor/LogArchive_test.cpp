// Tests of the archive of all log files: argument vectors of both tools and
// a real archive.
#include "monitor/LogArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qor;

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
    if (FindLogArchiveTool() != LogArchiveTool::Zip)
        GTEST_SKIP() << "zip is not installed";
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const char *name : {"QOR1.log", "-odd name.log"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line\r\n");
    }
    QFile old(dir.filePath("ErrEMailLog.ZIP"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not an archive");
    old.close();

    const QStringList logs{dir.filePath("QOR1.log"), dir.filePath("-odd name.log"), dir.filePath("gone.log")};
    const LogArchiveResult result = MakeLogArchive(folder.path(), logs, 30000);
    ASSERT_TRUE(result.made) << result.errorText.toStdString();
    EXPECT_EQ(result.path, dir.filePath("ErrEMailLog.ZIP"));

    QProcess list;
    list.start("unzip", {"-Z1", result.path});
    ASSERT_TRUE(list.waitForFinished(10000));
    QStringList names = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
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

} // namespace
