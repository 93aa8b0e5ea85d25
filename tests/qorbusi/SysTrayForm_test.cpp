// The tray model: its icon and balloon, the capped message window and the
// workstation log with its owner-only file and its folder fall-backs.
#include "support/Printers.h"

#include "qorbusi/SysTrayForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using qor::busi::SysTrayForm;

namespace {

QString readAll(const QString &path)
{
    // The file is opened without QIODevice::Text, so CR LF pairs reach the comparisons unchanged.
    // A file that cannot be opened reads as an empty string, which no expected log text here
    // equals.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SysTrayForm, IconKeepsItsNumberAndBalloonsClearOnChange)
{
    SysTrayForm tray;
    EXPECT_EQ(tray.IconNum(), -1);
    tray.AddIcon(QStringLiteral("PBSync"), QStringLiteral("tip"), 7);
    tray.SetBalIcon(2, QStringLiteral("warn"));
    // BalIcon returns the text and writes the type through its argument; starting from 0 shows
    // that the 2 comes from the call.
    qint32 type = 0;
    EXPECT_EQ(tray.BalIcon(type), QStringLiteral("warn"));
    EXPECT_EQ(type, 2);
    // An icon is already there, so its name changes and the balloon goes, but the 9 is not taken:
    // the number stays 7 until DelIcon puts it back to -1.
    tray.AddIcon(QStringLiteral("PBOff"), QStringLiteral("tip2"), 9);
    EXPECT_EQ(tray.IconNum(), 7);
    EXPECT_EQ(tray.IconName(), QStringLiteral("PBOff"));
    EXPECT_EQ(tray.BalIcon(type), QString());
    tray.DelIcon();
    EXPECT_EQ(tray.IconNum(), -1);
}

// The window keeps the last 2,000 lines; the oldest go first.
TEST(SysTrayForm, MessageWindowIsCapped)
{
    SysTrayForm tray;
    for (int i = 0; i < 2000; ++i)
        tray.SysTrayMessLine(QString::number(i));
    ASSERT_EQ(tray.MessageLines().size(), 2000);
    EXPECT_EQ(tray.MessageLines().first(), QStringLiteral("0"));
    // Five lines past the cap push out 0 to 4, so the first is now 5 and the size is still 2000.
    for (int i = 2000; i < 2005; ++i)
        tray.SysTrayMessLine(QString::number(i));
    ASSERT_EQ(tray.MessageLines().size(), 2000);
    EXPECT_EQ(tray.MessageLines().first(), QStringLiteral("5"));
    EXPECT_EQ(tray.MessageLines().last(), QStringLiteral("2004"));
}

TEST(SysTrayForm, LogIsOwnerOnlyAndOnlyWithWriteLog)
{
    QTemporaryDir dir;
    SysTrayForm tray;
    const QString path = dir.path() + QStringLiteral("/busi.log");
    tray.SetLogFileName(path);
    tray.SysTrayMessLine(QStringLiteral("not logged"));
    EXPECT_FALSE(QFile::exists(path));
    tray.SetWriteLog(true);
    tray.SysTrayMessLine(QStringLiteral("one"));
    tray.SysTrayMessLine(QStringLiteral("two"));
    EXPECT_EQ(readAll(path), QStringLiteral("one\r\ntwo\r\n"));
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that stat returns in st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// "When the form is unloaded ..., it first writes the text CR LF as a log
// line when "Write Log" is checked, and deletes the icon."
TEST(SysTrayForm, UnloadingEndsTheLogWithAnEmptyLineAndRemovesTheIcon)
{
    for (const bool writeLog : {true, false}) {
        QTemporaryDir dir;
        SysTrayForm tray;
        const QString path = dir.path() + QStringLiteral("/busi.log");
        tray.SetLogFileName(path);
        tray.SetWriteLog(true);
        tray.SysTrayMessLine(QStringLiteral("last"));
        // Switched only after "last" is in the file, so both runs start from the same content and
        // differ just in what Unload adds.
        tray.SetWriteLog(writeLog);
        tray.AddIcon(QStringLiteral("PBSync"), QStringLiteral("tip"), 7);
        tray.Unload();
        // The CR LF is the line's text; the log adds its own line break.
        EXPECT_EQ(readAll(path), writeLog ? QStringLiteral("last\r\n\r\n\r\n") : QStringLiteral("last\r\n"));
        EXPECT_EQ(tray.IconNum(), -1);
    }
}

TEST(SysTrayForm, MissingFoldersOneLevelMadeDeeperMovesToTheCurrentFolder)
{
    QTemporaryDir dir;
    SysTrayForm tray;
    // The backslashes count as folder separators: the file is read back under new/busi.log.
    const QString oneLevel = dir.path() + QStringLiteral("\\new\\busi.log");
    tray.SetLogFileName(oneLevel);
    tray.WriteToLog(QStringLiteral("made"));
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/new/busi.log")), QStringLiteral("made\r\n"));

    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so the temporary folder takes its place
    // only for this write, and the old one is put back before the checks.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Both a and b are missing, so only the file name deep.log is kept, and LogFileName then gives
    // the path that was really used.
    tray.SetLogFileName(dir.path() + QStringLiteral("/a/b/deep.log"));
    tray.WriteToLog(QStringLiteral("moved"));
    QDir::setCurrent(previous);
    EXPECT_EQ(tray.LogFileName(), dir.path() + QStringLiteral("/deep.log"));
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/deep.log")), QStringLiteral("moved\r\n"));
}

TEST(SysTrayForm, TerminalNamesBecomeSafeFileNameParts)
{
    EXPECT_EQ(SysTrayForm::SafeNamePart(QStringLiteral("FRONT-01")), QStringLiteral("FRONT-01"));
    // Each slash becomes an underscore and the two leading dots go, while the dots further in
    // stay.
    EXPECT_EQ(SysTrayForm::SafeNamePart(QStringLiteral("../../etc/passwd")), QStringLiteral("_.._etc_passwd"));
    EXPECT_EQ(SysTrayForm::SafeNamePart(QStringLiteral("a\\b c")), QStringLiteral("a_b_c"));
    EXPECT_EQ(SysTrayForm::SafeNamePart(QString()), QStringLiteral("Unknown"));
    EXPECT_EQ(SysTrayForm::SafeNamePart(QString(100, u'x')).size(), 64);
}

} // namespace
