// A windowed start that has to ask something, as a person at the screen
// sees it: the box is on the X server's picture of the screen (a screenshot
// taken by xwd, not the program's own copy of its window) with dark text on
// a light ground within a second, and a stop signal while it waits answers
// it and ends the program with 0.
#include "program/ProgramTestKit.h"
#include "program/VirtualDisplay.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace qortest;

namespace {

const QString kBoxTitle = QStringLiteral("Error in [QOR5MDI]");

struct AskingStart
{
    const char *name;
    // Writes what the start is made on into dir; the configuration's path.
    QString (*prepare)(const QTemporaryDir &dir);
};

const AskingStart kStarts[] = {
    // No configuration yet: the first start asks whether the database
    // connection is to be prepared.
    {"FirstStart", [](const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("Qor5Config.Xml")); }},
    // The general node lacks an item: the builder asks before any object
    // is made.
    {"MissingItem",
     [](const QTemporaryDir &dir) {
         return CopyExample(dir, QStringLiteral("examples/simulated/Qor5Config.Xml"),
                            {{QStringLiteral(" ConfAllowed=\"Y\""), QString()}});
     }},
};

struct Signal
{
    const char *name;
    int number;
};

const Signal kSignals[] = {{"Term", SIGTERM}, {"Int", SIGINT}};

// How the box's text area looks on the picture: the share of its pixels
// in the ground's brightness, and the share of dark ones (the text).
struct TextArea
{
    int ground = 0;
    double darkShare = 0;
    bool drawn() const { return ground >= 160 && darkShare > 0.005 && darkShare < 0.4; }
};

// The text stands right of the icon, above the buttons.
TextArea LookAtText(const ScreenPicture &picture, const QRect &box)
{
    const QRect text = QRect(box.x() + box.width() * 15 / 100, box.y() + box.height() * 5 / 100, box.width() * 80 / 100,
                             box.height() * 55 / 100)
                           .intersected(QRect(0, 0, picture.width, picture.height));
    TextArea area;
    if (text.isEmpty())
        return area;
    int histogram[256] = {};
    qint64 dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            const int l = picture.lightness(x, y);
            ++histogram[l];
            dark += l < 100;
        }
    area.ground = int(std::max_element(std::begin(histogram), std::end(histogram)) - std::begin(histogram));
    area.darkShare = double(dark) / (qint64(text.width()) * text.height());
    return area;
}

class AskedBoxTest : public ::testing::TestWithParam<std::tuple<int, int>>
{};

TEST_P(AskedBoxTest, IsDrawnOnTheScreenAndAStopSignalAnswersItAndEndsWithZero)
{
    const AskingStart &start = kStarts[std::get<0>(GetParam())];
    const Signal &stop = kSignals[std::get<1>(GetParam())];
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.why().toStdString();
    if (!VirtualDisplay::CanListWindows() || !VirtualDisplay::CanTakePictures())
        GTEST_SKIP() << "xwininfo or xwd is not installed (scripts/install-deps)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = start.prepare(dir);
    ASSERT_FALSE(conf.isEmpty());
    QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    // The windows' places and the host key stay in the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    Qor5Process qor5(display.environment(env));
    ASSERT_TRUE(qor5.start({conf}));

    // The box comes while the program starts, on a busy machine later.
    QRect box = display.waitForWindow(kBoxTitle, WaitBound(30000), [&qor5] {
        qor5.waitFor(QRegularExpression(QStringLiteral("(?!)")), 200);
        return qor5.process().state() == QProcess::Running;
    });
    ASSERT_FALSE(box.isEmpty()) << "no box " << qPrintable(kBoxTitle) << "\n" << qor5.lines().join(u'\n').toStdString();

    // Soon after its window the screen shows what it asks. The bound is
    // generous: at the start of a loaded test run the X server may take
    // seconds to draw it, and the wait ends as soon as it is drawn.
    TextArea text;
    QByteArray dump;
    QElapsedTimer shown;
    shown.start();
    do {
        // Where the box stands as the picture is taken.
        box = display.windowRect(kBoxTitle);
        dump = display.screenDump();
        const ScreenPicture picture = ScreenPicture::FromXwd(dump);
        ASSERT_FALSE(picture.isNull()) << "xwd gave no picture";
        text = LookAtText(picture, box);
    } while (!text.drawn() && shown.elapsed() < WaitBound(10000));
    if (!text.drawn()) {
        const QString note = QStringLiteral("box %1x%2%3%4%5%6, ground %7, dark share %8")
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(box.x() < 0 ? "" : "+")
                                 .arg(box.x())
                                 .arg(box.y() < 0 ? "" : "+")
                                 .arg(box.y())
                                 .arg(text.ground)
                                 .arg(text.darkShare);
        ADD_FAILURE() << "the box's text area on the screen: " << note.toStdString() << "; the screen is kept in "
                      << display.keep(QStringLiteral("asked-box"), dump, note).toStdString();
    }

    ASSERT_EQ(qor5.process().state(), QProcess::Running);
    qor5.signal(stop.number);
    EXPECT_EQ(qor5.finish(5000), 0) << qor5.lines().join(u'\n').toStdString() << qor5.errorText().toStdString();
    EXPECT_FALSE(qor5.lines().filter(QStringLiteral("Stop signal received")).isEmpty());
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>> &info)
{
    return std::string(kStarts[std::get<0>(info.param)].name) + "Sig" + kSignals[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Starts, AskedBoxTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kStarts))),
                                            ::testing::Range(0, int(std::size(kSignals)))),
                         CaseName);

} // namespace
