// The start-up's own options, the service names derived from the
// configuration path and the unit text.
#include "app/StartUp.h"
#include "app/UnitFile.h"
#include "core/CommandLine.h"
#include "support/LayerTestKit.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(StartUpOptions, OwnOptionsAreTakenOffAndNeverReachTheSwitchTest)
{
    const StartOptions o = StartUp::ParseOptions({QStringLiteral("/srv/x-id/Qor5Config.Xml"), QStringLiteral("--headless"),
                                                  QStringLiteral("--service"), QStringLiteral("--write-unit"),
                                                  QStringLiteral("--unit-dir"), QStringLiteral("/tmp/+c-i"),
                                                  QStringLiteral("+H")});
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.service);
    EXPECT_TRUE(o.writeUnit);
    EXPECT_FALSE(o.removeUnit);
    EXPECT_EQ(o.unitDir, QStringLiteral("/tmp/+c-i"));
    EXPECT_EQ(o.rest, QStringList({QStringLiteral("/srv/x-id/Qor5Config.Xml"), QStringLiteral("+H")}));

    SetCommandLineText(JoinCommandLineArgs(o.rest));
    EXPECT_TRUE(CheckCmdSwitch(CmdSwitch_HideObjects));
    EXPECT_FALSE(CheckCmdSwitch(CmdSwitch_Unattended));
    EXPECT_FALSE(CheckCmdSwitch(CmdSwitch_ConfigMode));
    ClearCommandLineText();

    // None of the long options holds a switch text once upper-cased.
    for (const char *option : {"--headless", "--service", "--write-unit", "--remove-unit", "--unit-dir"}) {
        const QString upper = QString::fromLatin1(option).toUpper();
        for (const char *sw : {"+I", "-I", "+M", "+H", "+V", "+L", "+C", "+B", "+W"})
            EXPECT_FALSE(upper.contains(QString::fromLatin1(sw))) << option << " holds " << sw;
    }
    EXPECT_FALSE(StartUp::ParseOptions({QStringLiteral("--unit-dir")}).error.isEmpty());
    EXPECT_EQ(StartUp::ParseOptions({QStringLiteral("--unit-dir=/u")}).unitDir, QStringLiteral("/u"));
}

TEST(StartUpOptions, HelpAndVersionAreOptionsAndAnUnknownLongOptionIsAnError)
{
    const StartOptions asked = StartUp::ParseOptions({QStringLiteral("--help"), QStringLiteral("--version")});
    EXPECT_TRUE(asked.help);
    EXPECT_TRUE(asked.version);
    EXPECT_TRUE(asked.rest.isEmpty());
    EXPECT_TRUE(asked.error.isEmpty());

    // A mistyped option is never taken for the configuration path; switches
    // of one sign stay the configuration's.
    const StartOptions wrong = StartUp::ParseOptions({QStringLiteral("--hepl"), QStringLiteral("-I")});
    EXPECT_TRUE(wrong.error.contains(QStringLiteral("--hepl"))) << wrong.error.toStdString();
    EXPECT_FALSE(wrong.error.contains(u'\n'));
    EXPECT_EQ(wrong.rest, QStringList({QStringLiteral("-I")}));

    // Every long option the parser takes is in the usage, one line each.
    const QStringList usage = StartUp::UsageText().split(u'\n', Qt::SkipEmptyParts);
    for (const char *option : {"--headless", "--service", "--write-unit", "--remove-unit", "--unit-dir", "--help",
                               "--version", "-I", "+W"}) {
        EXPECT_EQ(usage.filter(QStringLiteral("  ") + QLatin1String(option)).size(), 1) << option;
        if (QByteArray(option).startsWith("--"))
            EXPECT_TRUE(StartUp::ParseOptions({QLatin1String(option), QStringLiteral("x")}).error.isEmpty()) << option;
    }
}

TEST(StartUpService, NamesComeFromTheConfigurationPath)
{
    struct Case
    {
        QString path;
        QString name;
    };
    const QString fifty = QStringLiteral("/") + QString(49, u'a');
    const Case cases[] = {
        {QStringLiteral("/etc/qor5/Qor5Config.Xml"), QStringLiteral("Qor5 _etc_qor5_Qor5Config.Xml")},
        {fifty, QStringLiteral("Qor5 _") + QString(49, u'a')},
        {QStringLiteral("/b") + fifty, QStringLiteral("Qor5 ..._") + QString(49, u'a')},
        {QStringLiteral("C:\\Q\\Cfg.xml"), QStringLiteral("Qor5 C:_Q_Cfg.xml")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartUp::ServiceName(c.path), c.name) << c.path.toStdString();
    EXPECT_EQ(StartUp::ServiceDisplayName(QStringLiteral("/etc/qor5/Qor5Config.Xml")),
              QStringLiteral("Qor5Service (Qor5Config.Xml)"));
    EXPECT_EQ(StartUp::UnitName(QStringLiteral("/etc/q 5/C.Xml")),
              QStringLiteral("Qor5\\x20_etc_q\\x205_C.Xml.service"));
}

TEST(StartUpService, TheUnitStartsTheProgramUnattendedOnItsConfiguration)
{
    const QString text = UnitFile::Text(QStringLiteral("/opt/qor5/qor5"), QStringLiteral("/etc/qor5/100%.Xml"));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=notify\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"/opt/qor5/qor5\" \"/etc/qor5/100%%.Xml\" -I\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Description=Starts Qor5 as service via /etc/qor5/100%%.Xml\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
}

} // namespace

namespace {

TEST(StartUpCheck, LinesNameWhatTheProgramUsesAndCountTheDatabaseOnlyInDatabaseMode)
{
    qortest::ConfFile plain(QStringLiteral("<QOR5><GENERAL/><QOR1/><PMS1/></QOR5>"));
    StartUp::CheckResult r = StartUp::CheckComponents();
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("Get VersionInfo from DLL/TLB:\r\n")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("\r\nQtSql drivers=")));
    EXPECT_TRUE(r.passed) << r.text.toStdString();
    // The database is reached through QtSql's SQLite driver at least.
    EXPECT_TRUE(r.dbsModeDone) << r.text.toStdString();

    qortest::ConfFile dbs(
        QStringLiteral("<QOR5><GENERAL><GlobalDbsConnect0 User=\"u\"/></GENERAL><QOR1/><PMS1/></QOR5>"));
    r = StartUp::CheckComponents();
    EXPECT_TRUE(r.passed) << r.text.toStdString();
    EXPECT_FALSE(r.text.contains(QStringLiteral("not registered\r\nQ"))) << r.text.toStdString();
}

TEST(StartUpCheck, UnattendedSkipsTheCheck)
{
    SetCommandLineText(QStringLiteral("Qor5Config.Xml -I"));
    bool dbsModeDone = false;
    QStringList shown;
    EXPECT_TRUE(StartUp::RunComponentCheck(dbsModeDone, [&](const QString &t) { shown << t; }));
    EXPECT_TRUE(dbsModeDone);
    EXPECT_TRUE(shown.isEmpty());
    ClearCommandLineText();
}

} // namespace
