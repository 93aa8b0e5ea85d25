// The service's installation and removal from the running program, on a unit
// folder of the test's own with a service manager that only records: the
// unit that is written, what the manager is asked, the installed flag and
// the boxes that tell the outcome.
#include "app/ServiceInstaller.h"
#include "app/StartUp.h"
#include "core/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A test steers the installer through failing and answer and reads back what happened from calls,
// offered and prompt. Each test gets its own folder, so a unit on disk can only come from that
// test.
class ServiceInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(units.isValid());
        // install hands back the prompt that was active. TearDown puts it back, or the process
        // would keep pointing at a prompt that dies with the fixture.
        previous = UserPrompt::install(&prompt);
    }
    void TearDown() override { UserPrompt::install(previous); }

    // The lambdas read the members when they are called, so failing and answer may still change
    // after make(). They hold this, so the installer must not outlive the fixture.
    std::unique_ptr<ServiceInstaller> make()
    {
        auto installer = std::make_unique<ServiceInstaller>(units.path(), program, config);
        installer->SetManager([this](const QStringList &arguments) {
            calls << arguments.join(QLatin1Char(' '));
            // startsWith on a list compares the whole first argument, not a text prefix: with
            // failing "enable" the call "enable unit" is refused and "stop unit" succeeds. The
            // default "-" equals no verb used here. A refused call is still recorded.
            return !arguments.startsWith(failing);
        });
        installer->SetDialog([this](const ServiceInstaller::Choice &proposed) {
            // Keeps the proposal for the test to check; an answer without a value stands for
            // Cancel.
            offered = proposed;
            return answer;
        });
        return installer;
    }
    // A unit that is absent and one that cannot be opened both give an empty text, which the tests
    // read as "no unit".
    QString unitText()
    {
        QFile file(QDir(units.path()).filePath(StartUp::UnitName(config)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir units;
    const QString program = QStringLiteral("/opt/qor5/qor5");
    const QString config = QStringLiteral("/srv/hotel/Qor5Config.Xml");
    HeadlessPrompt prompt;
    UserPrompt *previous = nullptr;
    QStringList calls;
    QString failing = QStringLiteral("-");
    std::optional<ServiceInstaller::Choice> answer;
    ServiceInstaller::Choice offered;
};

TEST_F(ServiceInstallerTest, InstallsTheUnitWithTheChosenCommandLineAndEnablesAnAutomaticStart)
{
    auto installer = make();
    EXPECT_FALSE(installer->Installed());
    answer = ServiceInstaller::Choice{true, QStringLiteral("\"/srv/hotel/Qor5Config.Xml\" -I +W30")};
    // Starts at the opposite of the expected result, so the check fails if SvcInst leaves the flag
    // untouched.
    bool cancelled = true;
    installer->SvcInst(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(installer->Installed());
    EXPECT_TRUE(offered.autoStart);
    // The proposal is the quoted configuration path with -I. The answer adds +W30, so the
    // ExecStart line below shows that the chosen text is written and not the proposed one.
    EXPECT_EQ(offered.commandLine, QStringLiteral("\"/srv/hotel/Qor5Config.Xml\" -I"));
    EXPECT_TRUE(unitText().contains(
        QStringLiteral("ExecStart=\"/opt/qor5/qor5\" \"/srv/hotel/Qor5Config.Xml\" -I +W30\n")))
        << unitText().toStdString();
    // The whole list is compared: installing asks for enable once and nothing else, so the service
    // is not started by it.
    EXPECT_EQ(calls, QStringList{QStringLiteral("enable ") + StartUp::UnitName(config)});
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().last(), QStringLiteral("qor5: Install Service: qor5 service successfully installed."));

    // A new program on the same folder finds it installed.
    EXPECT_TRUE(make()->Installed());
}

TEST_F(ServiceInstallerTest, CancelOrAFailureInstallsNothing)
{
    // cancelled and unitLeft are expected results; the other two fields steer the dialog and the
    // manager. unitLeft is separate because a unit file may remain although the installation
    // failed.
    struct Case
    {
        const char *name;
        std::optional<ServiceInstaller::Choice> answer;
        QString failing;
        bool cancelled;
        bool unitLeft;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, QStringLiteral("-"), true, false},
        {"empty command line", ServiceInstaller::Choice{false, QStringLiteral("  ")}, QStringLiteral("-"), false,
         false},
        // The unit is written but the manager refuses to enable it: the
        // editor removes what is left.
        {"not enabled", ServiceInstaller::Choice{true, QStringLiteral("x.Xml")}, QStringLiteral("enable"), false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, and a new installer takes a unit it finds there as
        // installed. The removal therefore has to come before make().
        QFile::remove(QDir(units.path()).filePath(StartUp::UnitName(config)));
        answer = c.answer;
        failing = c.failing;
        // The prompt gathers the boxes of all cases, so each case counts from where the previous
        // one ended.
        const qsizetype boxes = prompt.shown().size();
        auto installer = make();
        bool cancelled = !c.cancelled;
        installer->SvcInst(cancelled);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_FALSE(installer->Installed());
        // In the last case the file is there while Installed() is false: a failed enable leaves
        // the flag unset whatever is on disk.
        EXPECT_EQ(!unitText().isEmpty(), c.unitLeft);
        // A cancel is silent, while a failure shows exactly one box. Only the start of its text is
        // fixed here.
        if (c.cancelled) {
            EXPECT_EQ(prompt.shown().size(), boxes);
        } else {
            ASSERT_EQ(prompt.shown().size(), boxes + 1);
            EXPECT_TRUE(prompt.shown().last().startsWith(
                QStringLiteral("qor5: Install Service: Installation of \"qor5\" service failed.\r\n"
                               "Please check if Qor5 runs as Admin.")))
                << prompt.shown().last().toStdString();
        }
    }
}

TEST_F(ServiceInstallerTest, OnDemandIsNotEnabledAndRemovalStopsDisablesAndDeletes)
{
    answer = ServiceInstaller::Choice{false, QStringLiteral("a.Xml")};
    auto installer = make();
    bool cancelled = true;
    installer->SvcInst(cancelled);
    ASSERT_TRUE(installer->Installed());
    // Without an automatic start the manager is not asked at all, so the list compared after the
    // removal holds only the removal's own calls.
    EXPECT_TRUE(calls.isEmpty());

    installer->SvcUninst();
    EXPECT_FALSE(installer->Installed());
    EXPECT_TRUE(unitText().isEmpty());
    const QString unit = StartUp::UnitName(config);
    // The order counts: stop comes first, then disable, which is asked even though this unit was
    // never enabled.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop ") + unit, QStringLiteral("disable ") + unit}));
    EXPECT_EQ(prompt.shown().last(),
              QStringLiteral("qor5: UnInstall Service: qor5 service successfully deinstalled."));
}

TEST_F(ServiceInstallerTest, AUnitThatCannotBeRemovedKeepsTheServiceInstalled)
{
    // Something in the unit's place that a file removal cannot take away.
    const QString path = QDir(units.path()).filePath(StartUp::UnitName(config));
    // QFile::remove does not delete a folder, and the inner "held" keeps it from being empty, so
    // removing it as an empty folder would fail too.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/held")));
    auto installer = make();
    // Whatever lies at the unit's path counts as installed, even a folder.
    ASSERT_TRUE(installer->Installed());
    installer->SvcUninst();
    EXPECT_TRUE(installer->Installed());
    EXPECT_TRUE(prompt.shown().last().startsWith(QStringLiteral(
        "qor5: UnInstall Service: Can't uninstall \"qor5\" service.\r\nPlease check if Qor5 runs as Admin.")))
        << prompt.shown().last().toStdString();
}

} // namespace
