// The monitor box against a plain model of it (one string and its merged
// runs): whatever is appended, cut and loaded, the box reads the same, and a
// view that follows only its signals holds the same text.
#include "monitor/MonBox.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <optional>

using namespace qor;

namespace {

// The box as one string with the runs merged wherever two neighbours share
// a format.
struct BoxModel
{
    QString text;
    QList<MonRun> runs;

    void append(const QString &added, const MonCharFormat &format)
    {
        if (added.isEmpty())
            return;
        text += added;
        if (!runs.isEmpty() && runs.last().format == format)
            runs.last().length += added.size();
        else
            runs.append(MonRun{added.size(), format});
    }
    void removeFront(qsizetype count)
    {
        count = qBound<qsizetype>(0, count, text.size());
        text.remove(0, count);
        while (count > 0) {
            if (runs.first().length <= count) {
                count -= runs.first().length;
                runs.removeFirst();
            } else {
                runs.first().length -= count;
                count = 0;
            }
        }
    }
};

// What a window holds when it follows the box's signals only.
struct Mirror
{
    explicit Mirror(MonBox &box)
    {
        QObject::connect(&box, &MonBox::appended,
                         [this](const QString &added, const MonCharFormat &) { text += added; });
        QObject::connect(&box, &MonBox::frontRemoved, [this](qsizetype count) { text.remove(0, count); });
        QObject::connect(&box, &MonBox::reloaded, [this, &box] {
            text = box.text();
            ++reloads;
        });
    }
    QString text;
    int reloads = 0;
};

MonCharFormat format(int n)
{
    MonCharFormat f;
    f.color = MonColor{quint8(n * 80), 0, 0};
    f.bold = n % 2;
    f.fontName = n == 3 ? QStringLiteral("Terminal") : QStringLiteral("Arial Unicode MS");
    return f;
}

// Without a mirror: a box that no view follows.
void expectSame(const MonBox &box, const BoxModel &model, const Mirror *mirror, const std::string &step)
{
    ASSERT_EQ(box.length(), model.text.size()) << step;
    ASSERT_EQ(box.text(), model.text) << step;
    if (mirror)
        ASSERT_EQ(mirror->text, model.text) << step;
    ASSERT_EQ(box.runs().size(), model.runs.size()) << step;
    qsizetype start = 0;
    for (qsizetype i = 0; i < model.runs.size(); ++i) {
        ASSERT_EQ(box.runs()[i].length, model.runs[i].length) << step << " run " << i;
        ASSERT_EQ(box.runs()[i].format, model.runs[i].format) << step << " run " << i;
        // The first and the last character of every run.
        ASSERT_EQ(box.formatAt(start), model.runs[i].format) << step << " run " << i;
        start += model.runs[i].length;
        ASSERT_EQ(box.formatAt(start - 1), model.runs[i].format) << step << " run " << i;
    }
    ASSERT_EQ(box.formatAt(start), box.insertFormat()) << step;
}

void expectSame(const MonBox &box, const BoxModel &model, const Mirror &mirror, const std::string &step)
{
    expectSame(box, model, &mirror, step);
}

struct CutCase
{
    const char *name;
    QStringList lines; // appended in turn, each in the next of three formats
    qsizetype cut;
    const char *left;
};

class MonBoxCutTest : public ::testing::TestWithParam<CutCase>
{};

TEST_P(MonBoxCutTest, OldestCharactersGoFirst)
{
    const CutCase &c = GetParam();
    MonBox box;
    BoxModel model;
    Mirror mirror(box);
    int n = 0;
    for (const QString &line : c.lines) {
        box.setInsertColor(format(n % 3).color);
        box.setInsertBold(format(n % 3).bold);
        model.append(MonBoxLineBreaks(line), box.insertFormat());
        box.append(line);
        ++n;
    }
    box.removeFront(c.cut);
    model.removeFront(c.cut);
    EXPECT_EQ(box.text(), QString::fromUtf8(c.left));
    expectSame(box, model, mirror, c.name);
    // The box goes on after the cut.
    box.appendLine(QStringLiteral("next"));
    model.append(QStringLiteral("next\n"), box.insertFormat());
    expectSame(box, model, mirror, std::string(c.name) + " then a line");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonBoxCutTest,
    ::testing::Values(CutCase{"within the oldest line", {"one\r\n", "two\r\n"}, 2, "e\ntwo\n"},
                      CutCase{"the oldest line exactly", {"one\r\n", "two\r\n"}, 4, "two\n"},
                      CutCase{"into the second line", {"one\r\n", "two\r\n", "six\r\n"}, 6, "o\nsix\n"},
                      CutCase{"everything", {"one\r\n", "two\r\n"}, 8, ""},
                      CutCase{"more than there is", {"one\r\n", "two\r\n"}, 100, ""},
                      CutCase{"nothing", {"one\r\n"}, 0, "one\n"},
                      CutCase{"a negative count", {"one\r\n"}, -3, "one\n"},
                      CutCase{"breaks of every form count once", {"a\rb\nc\r\n", "d\r\n"}, 4, "c\nd\n"},
                      CutCase{"an empty box", {}, 5, ""}),
    [](const auto &info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

// Lines appended and cut as a monitor does, far past the ring's first
// size and around it many times, with cuts that end inside a line and
// loads in between: after every step the box reads as the model.
TEST(MonBox, ReadsAsOneStringThroughGrowthWrapsCutsAndLoads)
{
    MonBox box;
    BoxModel model;
    Mirror mirror(box);
    QRandomGenerator random(20261219);
    for (int step = 0; step < 3000; ++step) {
        const int what = random.bounded(100);
        if (what < 70) {
            const int f = random.bounded(4);
            box.setInsertColor(format(f).color);
            box.setInsertBold(format(f).bold);
            box.setInsertFont(format(f).fontName, 8);
            const QString line = QStringLiteral("line %1 ").arg(step) + QString(random.bounded(40), u'x');
            model.append(line + u'\n', box.insertFormat());
            if (what < 35)
                box.appendLine(line);
            else
                box.append(line + QStringLiteral("\r\n"));
        } else if (what < 95) {
            // Cut to a bound with a margin, as the monitor does.
            const qsizetype limit = 2000;
            if (box.length() > limit) {
                const qsizetype count = box.length() - limit + random.bounded(300);
                box.removeFront(count);
                model.removeFront(count);
            }
        } else if (what < 97) {
            // A loaded log: the current text and runs again, one run
            // short so that the rest takes the insertion format.
            QList<MonRun> runs = model.runs;
            if (!runs.isEmpty())
                runs.removeLast();
            const QString text = model.text;
            BoxModel loaded;
            qsizetype at = 0;
            for (const MonRun &run : runs) {
                loaded.append(text.mid(at, run.length), run.format);
                at += run.length;
            }
            loaded.append(text.mid(at), box.insertFormat());
            box.load(text, runs);
            model = loaded;
        } else {
            const qsizetype count = random.bounded(int(box.length()) + 1);
            box.removeFront(count);
            model.removeFront(count);
        }
        expectSame(box, model, mirror, "step " + std::to_string(step));
    }
    EXPECT_GT(mirror.reloads, 0);
}

TEST(MonBox, LoadMendsRunsThatDoNotCoverTheText)
{
    MonBox box;
    Mirror mirror(box);
    box.appendLine(QStringLiteral("gone"));
    // Runs past the text are cut to it; a run of nothing is dropped;
    // neighbours of one format become one run.
    box.load(QStringLiteral("abc\r\ndef"),
             {MonRun{2, format(1)}, MonRun{0, format(2)}, MonRun{2, format(1)}, MonRun{50, format(2)}});
    EXPECT_EQ(box.text(), QStringLiteral("abc\ndef"));
    EXPECT_EQ(mirror.text, box.text());
    ASSERT_EQ(box.runs().size(), 2);
    EXPECT_EQ(box.runs()[0].length, 4);
    EXPECT_EQ(box.runs()[0].format, format(1));
    EXPECT_EQ(box.runs()[1].length, 3);
    EXPECT_EQ(box.runs()[1].format, format(2));
    EXPECT_EQ(box.plainText(), QStringLiteral("abc\r\ndef"));
}

// A line given in parts reads as the same line given whole, wherever its
// line breaks stand, also a CR LF pair split between two parts.
TEST(MonBox, LineInPartsReadsAsTheLineWhole)
{
    const MonLineParts cases[] = {
        {"[05.03/10:00:00]", "#1/0", " -> ", "KR|KT1|"},
        {"[05.03/10:00:00]", "", " <Error>\r\n", "failed\r\nagain"},
        {"[s]", "", "", "ends in CR\r"},
        {"[s]", "", "tag CR\r", "\nLF first"},
        {"[s]\r", "", "", "\n"},
        {"", "", "", ""},
        {"a\n\rb", "\r\r\n", "\n\n", "\rz"},
        {"", "#0/0", "", "\r\n\r\n"},
    };
    for (const bool viewed : {false, true}) {
        MonBox parted;
        MonBox whole;
        BoxModel model;
        std::optional<Mirror> mirror;
        if (viewed)
            mirror.emplace(parted);
        int n = 0;
        for (const MonLineParts &line : cases) {
            parted.setInsertColor(format(n % 3).color);
            whole.setInsertColor(format(n % 3).color);
            const QString joined = line.stamp + line.refNum + line.tag + line.text;
            parted.appendLine(line);
            whole.appendLine(joined);
            model.append(MonBoxLineBreaks(joined) + u'\n', parted.insertFormat());
            const std::string step = (viewed ? "viewed, line " : "line ") + std::to_string(n++);
            expectSame(parted, model, mirror ? &*mirror : nullptr, step);
            ASSERT_EQ(parted.text(), whole.text()) << step;
            ASSERT_EQ(parted.runs().size(), whole.runs().size()) << step;
            for (qsizetype i = 0; i < whole.runs().size(); ++i) {
                ASSERT_EQ(parted.runs()[i].length, whole.runs()[i].length) << step;
                ASSERT_EQ(parted.runs()[i].format, whole.runs()[i].format) << step;
            }
        }
        // Cut through every position of the lines in parts.
        for (qsizetype cut = 1; parted.length() > 0; ++cut) {
            const qsizetype count = qMin<qsizetype>(cut % 5 + 1, parted.length());
            parted.removeFront(count);
            model.removeFront(count);
            expectSame(parted, model, mirror ? &*mirror : nullptr, "cut " + std::to_string(cut));
        }
    }
}

// Lines in parts appended and cut far past the ring's first size, read only
// now and then, as the box of a monitor without a window: the box reads as
// the model.
TEST(MonBox, LinesInPartsThroughGrowthWrapsAndCuts)
{
    MonBox box;
    BoxModel model;
    QRandomGenerator random(20261220);
    const QString pieces[] = {"x", "\r\n", "\r", "\n", "abc", " -> "};
    const auto randomPart = [&] {
        QString part;
        for (int i = random.bounded(4); i > 0; --i)
            part += pieces[random.bounded(6)];
        return part;
    };
    QString pool[6];
    for (QString &text : pool)
        text = randomPart();
    pool[0] = QString::fromLatin1("[10:00:00]\r");
    pool[1] = QString::fromLatin1("\n <Error>\r\n");
    for (int step = 0; step < 3000; ++step) {
        const int f = random.bounded(4);
        box.setInsertColor(format(f).color);
        box.setInsertFont(format(f).fontName, 8);
        if (random.bounded(10) < 8) {
            // The leading parts mostly the same few texts again, as a
            // monitor's stamps and tags are, or new ones.
            const auto leading = [&] { return random.bounded(3) ? pool[random.bounded(6)] : randomPart(); };
            const MonLineParts line{leading(), leading(), leading(), randomPart()};
            box.appendLine(line);
            model.append(MonBoxLineBreaks(line.stamp + line.refNum + line.tag + line.text) + u'\n',
                         box.insertFormat());
        } else {
            const QString text = randomPart();
            box.append(text);
            model.append(MonBoxLineBreaks(text), box.insertFormat());
        }
        if (box.length() > 500) {
            const qsizetype count = box.length() - 400 + random.bounded(50);
            box.removeFront(count);
            model.removeFront(count);
        }
        ASSERT_EQ(box.length(), model.text.size()) << step;
        if (step % 97 == 0)
            expectSame(box, model, nullptr, "step " + std::to_string(step));
    }
    expectSame(box, model, nullptr, "the end");
}

// A view that attaches to a box nobody followed gets every line appended
// from then on, lines handed over (moved) as well as lines copied.
TEST(MonBox, ViewAttachedLaterFollowsTheLinesFromThenOn)
{
    MonBox box;
    box.appendLine(MonLineParts{"[1]", "#1/0", " -> ", "before\r\n  <a/>"});
    box.append(QStringLiteral("text\r\n"));
    Mirror mirror(box);
    mirror.text = box.text();
    MonLineParts moved{"[2]", "", " <- ", "moved\r\n  <b/>"};
    box.appendLine(std::move(moved));
    const MonLineParts copied{"[3]", "#0/1", " -> ", "copied", true};
    box.appendLine(copied);
    box.appendLine(QStringLiteral("whole"));
    EXPECT_EQ(box.text(), QStringLiteral("[1]#1/0 -> before\n  <a/>\ntext\n[2] <- moved\n  <b/>\n"
                                         "[3]#0/1 -> copied\nwhole\n"));
    EXPECT_EQ(mirror.text, box.text());
    EXPECT_EQ(box.length(), box.text().size());
}

// A text its caller has found without line breaks counts as it stands, also
// after parts that end in a CR.
TEST(MonBox, TextKnownWithoutBreaksCountsAsItStands)
{
    MonBox hinted;
    MonBox looked;
    for (const MonLineParts &line : {MonLineParts{"[s]", "#1/0", " -> ", "KR|KT1|", true},
                                     MonLineParts{"[s]", "", " <Error>\r", "went wrong", true},
                                     MonLineParts{"", "", "", "", true}}) {
        hinted.appendLine(line);
        MonLineParts plain = line;
        plain.textPlain = false;
        looked.appendLine(plain);
        ASSERT_EQ(hinted.length(), looked.length()) << qPrintable(line.text);
        ASSERT_EQ(hinted.text(), looked.text()) << qPrintable(line.text);
        ASSERT_EQ(hinted.length(), hinted.text().size()) << qPrintable(line.text);
    }
}

// The plain text is the box's text as it stands, read or not before.
TEST(MonBox, PlainTextOfAFreshBox)
{
    MonBox box;
    box.appendLine(QStringLiteral("one"));
    box.appendLine(MonLineParts{"[s]", "", " -> ", "two"});
    EXPECT_EQ(box.plainText(), QStringLiteral("one\r\n[s] -> two\r\n"));
    box.removeFront(2);
    EXPECT_EQ(box.plainText(), QStringLiteral("e\r\n[s] -> two\r\n"));
}

} // namespace
