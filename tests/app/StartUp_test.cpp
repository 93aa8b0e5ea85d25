// The start-up's own options, the service names derived from the
// configuration path and the unit text.
#include "app/StartUp.h"
#include "app/UnitFile.h"
#include "core/CommandLine.h"
#include "support/LayerTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(StartUpOptions, OwnOptionsAreTakenOffAndNeverReachTheSwitchTest)
{
    // The paths hold switch texts on purpose: "-i" in the configuration path, "+c" and "-i" in the
    // unit folder. A search through the raw arguments could take them for switches.
    const StartOptions o = StartUp::ParseOptions({QStringLiteral("/srv/x-id/Qor5Config.Xml"), QStringLiteral("--headless"),
                                                  QStringLiteral("--service"), QStringLiteral("--write-unit"),
                                                  QStringLiteral("--unit-dir"), QStringLiteral("/tmp/+c-i"),
                                                  QStringLiteral("+H")});
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.service);
    EXPECT_TRUE(o.writeUnit);
    EXPECT_FALSE(o.removeUnit);
    // The argument after --unit-dir is its value and is taken off with it, so it does not turn up
    // in rest.
    EXPECT_EQ(o.unitDir, QStringLiteral("/tmp/+c-i"));
    EXPECT_EQ(o.rest, QStringList({QStringLiteral("/srv/x-id/Qor5Config.Xml"), QStringLiteral("+H")}));

    // The switch test works on a text kept for the whole process, so it is set from rest here and
    // cleared below; otherwise later tests would still see +H.
    SetCommandLineText(JoinCommandLineArgs(o.rest));
    EXPECT_TRUE(CheckCmdSwitch(CmdSwitch_HideObjects));
    // The path with "-i" is still part of the joined text, yet it must not count as the unattended
    // switch.
    EXPECT_FALSE(CheckCmdSwitch(CmdSwitch_Unattended));
    EXPECT_FALSE(CheckCmdSwitch(CmdSwitch_ConfigMode));
    ClearCommandLineText();

    // None of the long options holds a switch text once upper-cased.
    for (const char *option : {"--headless", "--service", "--write-unit", "--remove-unit", "--unit-dir"}) {
        const QString upper = QString::fromLatin1(option).toUpper();
        // The sign matters as much as the letter. "--UNIT-DIR" holds "-U" and "-D" but no "-I",
        // and "--WRITE-UNIT" holds "-W" while only "+W" is a switch here.
        for (const char *sw : {"+I", "-I", "+M", "+H", "+V", "+L", "+C", "+B", "+W"})
            EXPECT_FALSE(upper.contains(QString::fromLatin1(sw))) << option << " holds " << sw;
    }
    // A --unit-dir at the end has no value to take, which is an error and not an empty folder.
    EXPECT_FALSE(StartUp::ParseOptions({QStringLiteral("--unit-dir")}).error.isEmpty());
    EXPECT_EQ(StartUp::ParseOptions({QStringLiteral("--unit-dir=/u")}).unitDir, QStringLiteral("/u"));
}

TEST(StartUpOptions, HelpAndVersionAreOptionsAndAnUnknownLongOptionIsAnError)
{
    // Both may be given together, and neither ends up in rest, where the configuration path is
    // looked for.
    const StartOptions asked = StartUp::ParseOptions({QStringLiteral("--help"), QStringLiteral("--version")});
    EXPECT_TRUE(asked.help);
    EXPECT_TRUE(asked.version);
    EXPECT_TRUE(asked.rest.isEmpty());
    EXPECT_TRUE(asked.error.isEmpty());

    // A mistyped option is never taken for the configuration path; switches
    // of one sign stay the configuration's.
    const StartOptions wrong = StartUp::ParseOptions({QStringLiteral("--hepl"), QStringLiteral("-I")});
    EXPECT_TRUE(wrong.error.contains(QStringLiteral("--hepl"))) << wrong.error.toStdString();
    // The error has to fit on one line.
    EXPECT_FALSE(wrong.error.contains(u'\n'));
    // Parsing goes on after the error, so the switch behind the mistyped option is still passed
    // on.
    EXPECT_EQ(wrong.rest, QStringList({QStringLiteral("-I")}));

    // Every long option the parser takes is in the usage, one line each.
    const QStringList usage = StartUp::UsageText().split(u'\n', Qt::SkipEmptyParts);
    for (const char *option : {"--headless", "--service", "--write-unit", "--remove-unit", "--unit-dir", "--help",
                               "--version", "-I", "+W"}) {
        // The two leading spaces tie the match to the start of an option's entry, so a mention of
        // the option inside another line's text is less likely to be counted.
        EXPECT_EQ(usage.filter(QStringLiteral("  ") + QLatin1String(option)).size(), 1) << option;
        // The extra "x" is the value that --unit-dir needs; to the other long options it is an
        // ordinary argument and causes no error.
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
    // A slash and 49 letters make exactly 50 characters, the longest path that is kept whole. With
    // "/b" in front it has 52, so only the last 50 stay, behind "...". Slashes and backslashes
    // become "_", while the colon of a drive stays.
    const QString fifty = QStringLiteral("/") + QString(49, u'a');
    const Case cases[] = {
        {QStringLiteral("/etc/qor5/Qor5Config.Xml"), QStringLiteral("Qor5 _etc_qor5_Qor5Config.Xml")},
        {fifty, QStringLiteral("Qor5 _") + QString(49, u'a')},
        {QStringLiteral("/b") + fifty, QStringLiteral("Qor5 ..._") + QString(49, u'a')},
        {QStringLiteral("C:\\Q\\Cfg.xml"), QStringLiteral("Qor5 C:_Q_Cfg.xml")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartUp::ServiceName(c.path), c.name) << c.path.toStdString();
    // The display name uses the file name alone, so configurations in different folders can share
    // it.
    EXPECT_EQ(StartUp::ServiceDisplayName(QStringLiteral("/etc/qor5/Qor5Config.Xml")),
              QStringLiteral("Qor5Service (Qor5Config.Xml)"));
}

TEST(StartUpService, TheUnitNameIsOneAPersonCanType)
{
    // A file called Qor5Config.Xml, in upper or lower case, is named after its folder, and in the
    // root it becomes "default". Any other file gives its own name without the last extension, so
    // "Cfg.v2.xml" keeps ".v2". Runs of other characters become one hyphen and none stays at the
    // end: "Front desk (2)" gives "Front-desk-2".
    const std::pair<const char *, const char *> names[] = {
        {"/etc/qor5/hotel/Qor5Config.Xml", "qor5-hotel.service"},
        {"/etc/qor5/hotel/qor5config.xml", "qor5-hotel.service"},
        {"/etc/q 5/C.Xml", "qor5-C.service"},
        {"/srv/Grand Hotel/Qor5Config.Xml", "qor5-Grand-Hotel.service"},
        {"/srv/x/Front desk (2).Xml", "qor5-Front-desk-2.service"},
        {"C:\\Q\\Cfg.v2.xml", "qor5-Cfg.v2.service"},
        {"/Qor5Config.Xml", "qor5-default.service"},
    };
    for (const auto &[path, unit] : names)
        EXPECT_EQ(StartUp::UnitName(QString::fromUtf8(path)), QLatin1String(unit)) << path;
}

TEST(StartUpService, TheUnitStartsTheProgramUnattendedOnItsConfiguration)
{
    // The path holds a percent sign because systemd reads "%" in a unit as the start of a
    // specifier. It has to be doubled both in ExecStart and in the description.
    const QString text = UnitFile::Text(QStringLiteral("/opt/qor5/qor5"), QStringLiteral("/etc/qor5/100%.Xml"));
    // With notify systemd counts the service as started only once the program has reported itself
    // ready.
    EXPECT_TRUE(text.contains(QStringLiteral("Type=notify\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"/opt/qor5/qor5\" \"/etc/qor5/100%%.Xml\" -I\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Description=Starts Qor5 as service via /etc/qor5/100%%.Xml\n")));
    // Only a failure brings a restart; a program that ends normally stays ended.
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
    // A system user of its own in systemd's sandbox, writing only to the
    // configuration's folder.
    for (const char *line : {"User=qor5\n", "SupplementaryGroups=dialout\n", "NoNewPrivileges=yes\n",
                             "ProtectSystem=strict\n", "PrivateTmp=yes\n", "ReadWritePaths=/etc/qor5\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << text.toStdString();
    // No marker of this form may be left in the finished text.
    EXPECT_FALSE(text.contains(QStringLiteral("@QOR_"))) << text.toStdString();
}

TEST(StartUpService, TheServiceMayWriteTheLogFoldersTheConfigurationNames)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The cases are a folder relative to the configuration, one above it with a placeholder in a
    // later folder's name, and two files in the same absolute folder. The placeholders' angle
    // brackets are escaped for the XML.
    file.write("<QOR5><GENERAL/>"
               "<QOR1><MON LogFileName=\".\\&lt;FktLogo&gt;_&lt;ObjName&gt;.RTF\"/></QOR1>"
               "<QOR2><MON LogFileName=\"..\\logs\\&lt;FktLogo&gt;.LOG\\x.TXT\"/></QOR2>"
               "<PMS1><MON LogFileName=\"/var/log/qor 5/&lt;ObjName&gt;.TXT\"/></PMS1>"
               "<PMS2><MON LogFileName=\"/var/log/qor 5/b.TXT\"/></PMS2></QOR5>");
    // Closing flushes the buffered text to disk before the configuration is read by its path.
    file.close();
    const QString parent = QFileInfo(dir.path()).absolutePath();
    // ".\" leads to the configuration's own folder. "..\logs\<FktLogo>.LOG\x.TXT" is cut before
    // the first part with a placeholder, which leaves "logs" beside it. The two PMS files share a
    // folder, which is listed once.
    EXPECT_EQ(UnitFile::WrittenFolders(conf),
              QStringList({dir.path(), parent + QStringLiteral("/logs"), QStringLiteral("/var/log/qor 5")}));
    const QString text = UnitFile::Text(QStringLiteral("/usr/bin/qor5"), conf);
    EXPECT_TRUE(text.contains(QStringLiteral("\nReadWritePaths=") + dir.path() + u'\n')) << text.toStdString();
    // The "-" tells systemd to ignore the folder if it does not exist, so a missing log folder
    // does not keep the service from starting. The configuration's own folder above has no such
    // mark.
    EXPECT_TRUE(text.contains(QStringLiteral("\nReadWritePaths=-") + parent + QStringLiteral("/logs\n")));
    // The space makes quotes necessary, and the "-" belongs inside them.
    EXPECT_TRUE(text.contains(QStringLiteral("\nReadWritePaths=\"-/var/log/qor 5\"\n")));
}

TEST(StartUpService, TheUnitFolderIsMadeAndAnotherConfigurationsUnitIsLeftAlone)
{
    QTemporaryDir dir;
    // None of these nested folders exists yet, so the first Write has to create them all.
    const QString units = dir.filePath(QStringLiteral("a/b/units"));
    const QString program = QStringLiteral("/usr/bin/qor5");
    // Both configurations lie in a folder called hotel and so share the name qor5-hotel.service.
    // Neither file is created, so Write has to manage with the paths alone.
    const QString first = dir.filePath(QStringLiteral("one/hotel/Qor5Config.Xml"));
    const QString second = dir.filePath(QStringLiteral("two/hotel/Qor5Config.Xml"));
    QString message;
    ASSERT_TRUE(UnitFile::Write(units, program, first, message)) << message.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(units).filePath(QStringLiteral("qor5-hotel.service"))));
    // Written again for the same configuration it is replaced.
    EXPECT_TRUE(UnitFile::Write(units, program, first, message)) << message.toStdString();
    EXPECT_FALSE(UnitFile::Write(units, program, second, message));
    EXPECT_TRUE(message.contains(QStringLiteral("another configuration"))) << message.toStdString();
    QFile unit(QDir(units).filePath(QStringLiteral("qor5-hotel.service")));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    // The refused Write must leave the unit as it was, still naming the first configuration.
    EXPECT_TRUE(unit.readAll().contains(first.toUtf8()));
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

    // The only difference from the first configuration is the GlobalDbsConnect0 element.
    qortest::ConfFile dbs(
        QStringLiteral("<QOR5><GENERAL><GlobalDbsConnect0 User=\"u\"/></GENERAL><QOR1/><PMS1/></QOR5>"));
    r = StartUp::CheckComponents();
    EXPECT_TRUE(r.passed) << r.text.toStdString();
    // Fails if a line ending in "not registered" is followed by one that begins with Q, as the
    // QtSql drivers line does.
    EXPECT_FALSE(r.text.contains(QStringLiteral("not registered\r\nQ"))) << r.text.toStdString();
}

TEST(StartUpCheck, UnattendedSkipsTheCheck)
{
    SetCommandLineText(QStringLiteral("Qor5Config.Xml -I"));
    // Starts as false, so the check below shows that the skipped check sets it as well. Skipping
    // also returns true, and the callback gets no text.
    bool dbsModeDone = false;
    QStringList shown;
    EXPECT_TRUE(StartUp::RunComponentCheck(dbsModeDone, [&](const QString &t) { shown << t; }));
    EXPECT_TRUE(dbsModeDone);
    EXPECT_TRUE(shown.isEmpty());
    ClearCommandLineText();
}

} // namespace
