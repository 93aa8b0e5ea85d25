// The program's own command line as a user meets it: the usage and the
// version print and end, a mistyped option and a configuration that is not
// there end with an error before anything is started or written.
#include "program/ProgramTestKit.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

struct Finished
{
    int rc = -1;
    QString out;
    QString err;
};

// The program in an empty folder of its own, which must stay empty.
Finished runIn(const QTemporaryDir &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(ProgramPath(), args);
    Finished r;
    if (!p.waitForFinished(WaitBound(30000))) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QStringList leftIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(ProgramCommandLine, HelpPrintsTheUsageAndEnds)
{
    QTemporaryDir dir;
    const Finished r = runIn(dir, {QStringLiteral("--help")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: qor5 "))) << r.out.toStdString();
    for (const char *option : {"--headless", "--write-unit", "--unit-dir DIR", "--version", "+W<n>"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + QLatin1String(option) + u' ')) << option;
    EXPECT_TRUE(leftIn(dir).isEmpty()) << leftIn(dir).join(u' ').toStdString();
}

TEST(ProgramCommandLine, VersionPrintsTheVersionAndEnds)
{
    QTemporaryDir dir;
    const Finished r = runIn(dir, {QStringLiteral("--version")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^qor5 \\d+\\.\\d+\\.\\d+\n$")).match(r.out).hasMatch())
        << r.out.toStdString();
    EXPECT_TRUE(leftIn(dir).isEmpty());
}

TEST(ProgramCommandLine, AnUnknownLongOptionIsAnErrorOfOneLine)
{
    QTemporaryDir dir;
    const Finished r = runIn(dir, {QStringLiteral("--hepl")});
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--hepl"))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    // No first start: no configuration, log or lock was written.
    EXPECT_TRUE(leftIn(dir).isEmpty()) << leftIn(dir).join(u' ').toStdString();
}

TEST(ProgramCommandLine, AHeadlessRunOnAMissingConfigurationIsAnError)
{
    QTemporaryDir dir;
    for (const QString &path : {dir.filePath(QStringLiteral("NoSuch.Xml")), QStringLiteral("Qor5Config.Xml")}) {
        const Finished r = runIn(dir, {QStringLiteral("--headless"), path});
        EXPECT_EQ(r.rc, 1) << path.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("does not exist"))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
    EXPECT_TRUE(leftIn(dir).isEmpty()) << leftIn(dir).join(u' ').toStdString();
}

} // namespace
