// A windowed program whose simulated link pops up its record entry: while
// the entry window waits for the user, a stop signal closes it as its Cancel
// would, so its record is not sent, and the program ends its links and
// exits with 0.
#include "program/ProgramTestKit.h"
#include "program/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace qortest;

namespace {

const QString kEntryTitle = QStringLiteral("Record Edit for SimMode");

class WaitingDialogTest : public ::testing::TestWithParam<int>
{};

TEST_P(WaitingDialogTest, AStopSignalClosesTheRecordEntryAndEndsWithZero)
{
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.why().toStdString();
    if (!VirtualDisplay::CanListWindows())
        GTEST_SKIP() << "xwininfo is not installed (scripts/install-deps)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The simulated PMS's next record is offered for editing first.
    const QString conf = CopyExample(dir, QStringLiteral("examples/simulated/Qor5Config.Xml"),
                                     {{QStringLiteral("<SIM AutoSimMode=\"1500\" EditPopUp=\"N\""),
                                       QStringLiteral("<SIM AutoSimMode=\"1500\" EditPopUp=\"Y\"")}});
    ASSERT_FALSE(conf.isEmpty());
    QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    Qor5Process qor5(display.environment(env));
    ASSERT_TRUE(qor5.start({conf}));

    const QRect entry = display.waitForWindow(kEntryTitle, WaitBound(30000), [&qor5] {
        qor5.waitFor(QRegularExpression(QStringLiteral("(?!)")), 200);
        return qor5.process().state() == QProcess::Running;
    });
    ASSERT_FALSE(entry.isEmpty()) << "no window " << qPrintable(kEntryTitle) << "\n"
                                  << qor5.lines().join(u'\n').toStdString();

    ASSERT_EQ(qor5.process().state(), QProcess::Running);
    qor5.signal(GetParam());
    EXPECT_EQ(qor5.finish(5000), 0) << qor5.lines().join(u'\n').toStdString() << qor5.errorText().toStdString();
    EXPECT_FALSE(qor5.lines().filter(QStringLiteral("Stop signal received")).isEmpty());
    EXPECT_FALSE(qor5.lines().filter(QStringLiteral("Program ended")).isEmpty());
    // The entry ended as its Cancel: the record it offered (the first one
    // the simulated PMS makes) was never sent, nor any after it.
    const QRegularExpression sent(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] -> <"));
    EXPECT_TRUE(qor5.lines().filter(sent).isEmpty()) << qor5.lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, WaitingDialogTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

} // namespace
