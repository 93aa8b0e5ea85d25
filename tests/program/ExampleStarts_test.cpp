// Every shipped example started as a newcomer starts it, with windows on a
// virtual display and headless, without any peer: nothing is asked, no
// error is written in the first ten seconds, each object's link reaches the
// state the example is made for, and the configuration file is the same,
// byte for byte, after the program ended.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace qortest;

namespace {

// The texts an example's copy needs on this machine: the ports it listens
// on or connects to, claimed for the test; the switch's line, one that is
// not there on any machine.
using Replacements = QList<QPair<QString, QString>>;

struct ExampleCase
{
    const char *name;       // folder below examples/
    const char *caption;    // the main window's subtitle
    std::function<Replacements()> local;
    // The link state each object reaches without its partners; empty: its
    // link waits for the partner and enters no state.
    QList<QPair<QString, QString>> states;
};

QString portOf(quint16 port)
{
    return QStringLiteral("Port=\"%1\"").arg(port);
}

const ExampleCase kExamples[] = {
    {"simulated", "Simulated example", [] { return Replacements{}; },
     {{QStringLiteral("QOR1"), QStringLiteral("Alive")}, {QStringLiteral("PMS1"), QStringLiteral("Alive")}}},
    // The PMS listens for the Kova PMS; the device waits for the PMS link.
    {"kova-tcp", "Kova over TCP example",
     [] { return Replacements{{QStringLiteral("Port=\"5010\""), portOf(FreePort())}}; },
     {{QStringLiteral("QOR1"), QString()}, {QStringLiteral("PMS1"), QString()}}},
    {"kova-csb", "Kova and CSB example",
     [] {
         return Replacements{{QStringLiteral("Port=\"5010\""), portOf(FreePort())},
                             {QStringLiteral("Device=\"/dev/ttyUSB0\""), QStringLiteral("Device=\"/dev/qor5-no-switch\"")}};
     },
     {{QStringLiteral("QOR1"), QString()}, {QStringLiteral("PMS1"), QString()}}},
    // The gateway waits in Start for its workstations; the payment service
    // is tried again and again.
    {"payment-gateway", "Payment gateway example",
     [] {
         return Replacements{{QStringLiteral("Port=\"5601\""), portOf(FreePort())},
                             {QStringLiteral("Port=\"5602\""), portOf(FreePort())}};
     },
     {{QStringLiteral("QOR1"), QString()}, {QStringLiteral("PMS1"), QStringLiteral("Start")}}},
    // The server on its demo hotel beside the simulated device.
    {"interface-server", "Interface server",
     [] {
         return Replacements{{QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(FreePort())}};
     },
     {{QStringLiteral("QOR1"), QStringLiteral("Alive")}, {QStringLiteral("PMS1"), QStringLiteral("Alive")}}},
};

// How long a start is watched for errors, and the bound of the waits for
// what the program does next on a busy machine.
constexpr int kWatchMs = 10000;
constexpr int kBusyMachineMs = 30000;

const QRegularExpression kErrorLine(QStringLiteral("^(\\S+ \\S+ \\[[^\\]]+\\] Error |Error in )"));
const QRegularExpression kLinkLine(QStringLiteral("^\\S+ \\S+ \\[(\\w+)\\] Link: (\\w+) \\("));

// The last link state each object wrote; objects without one are missing.
QHash<QString, QString> LastLinkStates(const QStringList &lines)
{
    QHash<QString, QString> states;
    for (const QString &line : lines)
        if (const QRegularExpressionMatch m = kLinkLine.match(line); m.hasMatch())
            states.insert(m.captured(1), m.captured(2));
    return states;
}

bool Reached(const QStringList &lines, const ExampleCase &example)
{
    const QHash<QString, QString> now = LastLinkStates(lines);
    for (const auto &[object, state] : example.states)
        if (!state.isEmpty() && now.value(object) != state)
            return false;
    return true;
}

// The top-level windows a program shows that asks nothing: its main window
// (its caption begins with "["), and Qt's own helper windows.
QStringList AskingWindows(const QStringList &names)
{
    QStringList asking;
    for (const QString &name : names)
        if (!name.startsWith(u'[') && name != QStringLiteral("Qor5") && !name.startsWith(QStringLiteral("Qt ")))
            asking << name;
    return asking;
}

class ExampleStartTest : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P(ExampleStartTest, AsksNothingWritesNoErrorReachesItsStatesAndLeavesTheFile)
{
    const ExampleCase &example = kExamples[std::get<0>(GetParam())];
    const bool windows = std::get<1>(GetParam());
    VirtualDisplay display;
    if (windows && !display.start())
        GTEST_SKIP() << display.why().toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = CopyExample(dir, QStringLiteral("examples/%1/Qor5Config.Xml").arg(QLatin1String(example.name)),
                                     example.local());
    ASSERT_FALSE(conf.isEmpty()) << "the example lacks a text the test replaces";
    const QByteArray before = FileBytes(conf);

    QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    // The windows' places and the host key stay in the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    if (windows)
        env = display.environment(env);
    Qor5Process qor5(env);
    ASSERT_TRUE(qor5.start(windows ? QStringList{conf} : QStringList{QStringLiteral("--headless"), conf}));

    QElapsedTimer clock;
    clock.start();
    QStringList asking;
    bool mainWindowSeen = false;
    // The states come within the watch, or on a busy machine a little later.
    while (clock.elapsed() < kWatchMs || (!Reached(qor5.lines(), example) && clock.elapsed() < WaitBound(kBusyMachineMs))) {
        qor5.waitFor(QRegularExpression(QStringLiteral("(?!)")), 500);
        if (qor5.process().state() == QProcess::NotRunning)
            break;
        if (windows && VirtualDisplay::CanListWindows()) {
            const QStringList names = display.windowNames();
            asking << AskingWindows(names);
            mainWindowSeen = mainWindowSeen || !names.filter(QLatin1String(example.caption)).isEmpty();
        }
    }
    ASSERT_EQ(qor5.process().state(), QProcess::Running) << qor5.lines().join(u'\n').toStdString();
    const QStringList watched = qor5.lines();

    asking.removeDuplicates();
    EXPECT_TRUE(asking.isEmpty()) << asking.join(u'|').toStdString();
    if (windows && VirtualDisplay::CanListWindows()) {
        EXPECT_TRUE(mainWindowSeen);
    }
    QStringList errors;
    for (const QString &line : watched)
        if (kErrorLine.match(line).hasMatch())
            errors << line;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QHash<QString, QString> states = LastLinkStates(watched);
    for (const auto &[object, state] : example.states)
        EXPECT_EQ(states.value(object), state) << object.toStdString();

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0) << qor5.errorText().toStdString();
    EXPECT_TRUE(FileBytes(conf) == before) << "the start changed " << conf.toStdString();
}

TEST(ExampleStartCases, EveryShippedExampleIsStarted)
{
    QStringList names;
    for (const ExampleCase &example : kExamples)
        names << QLatin1String(example.name);
    QStringList shipped = QDir(SourcePath(QStringLiteral("examples"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    shipped.sort();
    EXPECT_EQ(names, shipped);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, bool>> &info)
{
    std::string name = kExamples[std::get<0>(info.param)].name;
    std::erase(name, '-');
    return name + (std::get<1>(info.param) ? "WithWindows" : "Headless");
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleStartTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kExamples))), ::testing::Bool()),
                         CaseName);

} // namespace
