// The stand-in workstation program, run as a process on a script: the
// library behind it through its C interface, one line per result and event.
#include "support/Printers.h"
#include "support/TestWaits.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList runScript(const QStringList &lines,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8());
    file.close();
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QORBUSI_CLI_PATH), {path});
    EXPECT_TRUE(cli.waitForFinished(qortest::WaitBound(60000)));
    EXPECT_EQ(cli.exitCode(), 0);
    return QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

const QString Schema = QStringLiteral(
    "<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><AttributeType name=\"RoomNum\" "
    "required=\"yes\"/><AttributeType name=\"GuestName\"/><ElementType name=\"GuestIn\" content=\"empty\" "
    "model=\"closed\"><attribute type=\"RoomNum\"/><attribute type=\"GuestName\"/></ElementType></Schema>");

TEST(QorBusiCli, RunsAnActionAndPrintsEventsAndRecords)
{
    const QStringList out = runScript({
        QStringLiteral("receive <LinkDescription FktLogo=\"XML_SERV\"/>"),
        QStringLiteral("channel-state 0"),
        QStringLiteral("Connect 7"),
        QStringLiteral("receive <LinkDescription FktLogo=\"XML_SERV\"/>"),
        QStringLiteral("receive ") + Schema,
        // The server has not yet said the link is alive.
        QStringLiteral("ActionGetNames"),
        QStringLiteral("receive <LinkAlive/>"),
        QStringLiteral("ActionGetNames"),
        QStringLiteral("ActionSet GuestIn"),
        QStringLiteral("ParamWalk"),
        QStringLiteral("ParamSet RoomNum 101"),
        QStringLiteral("ActionSend GuestIn"),
        QStringLiteral("Closed"),
    });
    EXPECT_TRUE(out.contains(QStringLiteral("event QorError 0x80040065 ParseXmlClass/ReadRec undef. state "
                                            "LinkAllow=\"-2\"/LinkState=\"-2\"  for \"LinkDescription\" ")))
        << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Connect True")));
    EXPECT_TRUE(out.contains(QStringLiteral("event ChangeLinkState -1")));
    EXPECT_TRUE(out.contains(QStringLiteral("ActionGetNames False")));
    EXPECT_TRUE(out.contains(QStringLiteral("event QorError 0x80040065 QorBusi/ActionGetCount Parser not connect, "
                                            "LinkState=\"LinkStart\"")))
        << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ActionGetNames GuestIn")));
    EXPECT_TRUE(out.contains(QStringLiteral("ParamWalk RoomNum* GuestName")));
    EXPECT_TRUE(
        out.contains(QStringLiteral("send sync=0 <GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>")));
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Closed True")));
}

TEST(QorBusiCli, ThePasswordComesFromTheEnvironmentNeverTheScript)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORBUSI_DB_PASSWORD"), QStringLiteral("s3cret"));
    const QStringList out = runScript(
        {QStringLiteral("open-database QSQLITE ") + dir.path() + QStringLiteral("/t.db"), QStringLiteral("Connect 3")},
        environment);
    EXPECT_TRUE(out.contains(QStringLiteral("open-database True"))) << out.join(u'\n').toStdString();
    EXPECT_FALSE(out.join(u'\n').contains(QStringLiteral("s3cret")));
    // A database without the interface tables: the schema rows are not found.
    EXPECT_TRUE(out.contains(QStringLiteral("Connect False")));
}

} // namespace
