#include "core/TextLayout.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList l;
    for (const char *t : texts)
        l.append(QString::fromLatin1(t));
    return l;
}

struct WrapCase
{
    const char *label;
    const char *text;
    qint16 width;
    qint16 alignment;
    bool pad;
    bool leftTrim;
    QStringList expected;
};

TEST(TextLayout, WrapText)
{
    const WrapCase cases[] = {
        {"breaks after blanks", "Hello world foo", 8, 0, false, false, list({"Hello ", "world ", "foo"})},
        {"hard cut without break characters", "abcdefghijklmnopqrst", 8, 0, false, false,
         list({"abcdefgh", "ijklmnop", "qrst"})},
        {"break at the width cuts as hard", "abcdefg-hij", 8, 0, false, false, list({"abcdefg-", "hij"})},
        {"last break within the width", "ab,cd.ef gh", 8, 0, false, false, list({"ab,cd.", "ef gh"})},
        {"first break beyond the width", "abcdefghij-k", 8, 0, false, false, list({"abcdefgh", "ij-k"})},
        {"blanks of a continued rest stay", "abc   defghijk", 5, 0, false, false, list({"abc  ", " ", "defgh", "ijk"})},
        {"CR LF ends a line", "ab\r\n", 8, 0, false, false, list({"ab", ""})},
        {"CR LF ends a padded line", "ab\r\n", 4, 0, true, false, list({"ab  ", "    "})},
        {"lone CR and LF stay", "a\rb\nc", 8, 0, false, false, list({"a\rb\nc"})},
        {"left trim per source line", "  ab\r\n  cd", 8, 0, false, true, list({"ab", "cd"})},
        {"right aligned pieces", "Hello world", 8, 1, false, false, list({"   Hello", "   world"})},
        {"centred and padded", "abc", 8, 2, true, false, list({"   abc  "})},
        {"empty text", "", 8, 0, true, false, {}},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WrapText(QString::fromLatin1(c.text), c.width, c.alignment, c.pad, c.leftTrim), c.expected);
    }
}

TEST(TextLayout, WrapTextRefusesAWidthBelowOne)
{
    try {
        WrapText(QStringLiteral("ab"), 0, 0, false, false);
        ADD_FAILURE() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Config_InvValue);
    }
}

TEST(TextLayout, FindBreakChar)
{
    const QString t = QStringLiteral("ab(cd/e");
    EXPECT_EQ(FindBreakChar(t, 1), 3);
    EXPECT_EQ(FindBreakChar(t, 3), 3);
    EXPECT_EQ(FindBreakChar(t, 4), 6);
    EXPECT_EQ(FindBreakChar(t, 7), 0);
    EXPECT_EQ(FindBreakChar(t, 0), 3);
    EXPECT_EQ(FindBreakChar(QStringLiteral("abc"), 1), 0);
    for (QChar c : QStringLiteral(" .,;:-_!?(/+"))
        EXPECT_EQ(FindBreakChar(QStringLiteral("x") + c, 1), 2) << QString(c).toStdString();
    EXPECT_EQ(FindBreakChar(QStringLiteral("x)*&"), 1), 0);
}

TEST(TextLayout, AlignLine)
{
    const struct
    {
        const char *line;
        qint16 width;
        qint16 alignment;
        bool pad;
        const char *expected;
    } cases[] = {
        {"ab  ", 5, 1, false, "   ab"}, {"ab  ", 5, 1, true, "   ab"},  {"abc", 8, 2, true, "   abc  "},
        {"abc", 8, 2, false, "   abc"}, {"abcd", 8, 2, true, "  abcd  "}, {"ab", 4, 0, true, "ab  "},
        {"ab", 4, 7, false, "ab"},      {"abcdef", 4, 1, true, "abcdef"}, {"abcdef", 4, 2, true, "abcdef"},
        {"abcdef", 4, 0, true, "abcdef"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.alignment));
        EXPECT_EQ(AlignLine(QString::fromLatin1(c.line), c.width, c.alignment, c.pad), QString::fromLatin1(c.expected));
    }
}

TEST(TextLayout, PackLinesSideBySide)
{
    QStringList lines;
    EXPECT_EQ(PackLines(list({"A", "B"}), lines, 6, 3, false), 2);
    EXPECT_EQ(lines, list({"A  B  ", ""}));

    lines.clear();
    EXPECT_EQ(PackLines(list({"A", "B"}), lines, 4, 3, false), 2);
    EXPECT_EQ(lines, list({"A  B", "  "}));

    lines.clear();
    EXPECT_EQ(PackLines(list({" A ", "BCDE"}), lines, 10, 3, true), 1);
    EXPECT_EQ(lines, list({"A  BCD"}));

    lines.clear();
    EXPECT_EQ(PackLines(list({"ABCDEFGH"}), lines, 3, 8, false), 3);
    EXPECT_EQ(lines, list({"ABC", "DEF", "GH"}));

    lines.clear();
    EXPECT_EQ(PackLines({}, lines, 3, 3, false), 1);
    EXPECT_EQ(lines, list({""}));
}

TEST(TextLayout, PackLinesWritesOverLinesItFinds)
{
    QStringList lines = list({"xxxxxxxx", "keep"});
    EXPECT_EQ(PackLines(list({"A"}), lines, 8, 2, false), 1);
    EXPECT_EQ(lines, list({"A ", "keep"}));
}

TEST(TextLayout, PackLinesRefusesBadWidths)
{
    QStringList lines;
    EXPECT_EQ(PackLines(list({"A"}), lines, 0, 3, false), -1);
    EXPECT_EQ(PackLines(list({"A"}), lines, 4, -1, false), -1);
}

} // namespace
