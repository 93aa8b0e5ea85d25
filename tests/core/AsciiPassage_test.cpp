#include "core/AsciiPassage.h"
#include "core/CodePage.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "DeviceBytes.h"
#include "SystemCodePagesTest.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;
using qortest::S;

namespace {

class AsciiPassageTest : public qortest::SystemCodePagesTest
{
};

struct Conversion
{
    qint32 source;
    qint32 target;
    const char *replacement;
};

// Both ways for the pages a link is configured with, with and without
// replacements that touch ASCII.
const Conversion Conversions[] = {
    {850, -1, ""},     {-1, 850, ""},         {1252, -1, ""},   {-1, 1252, ""},   {437, -1, "63||32|32"},
    {-1, 437, "63||32|32"}, {-1, 850, "|GE_UML"}, {65001, -1, ""}, {-1, 65001, ""}, {20127, -1, ""},
    {932, -1, ""},     {-1, 932, ""},         {936, -1, ""},    {-1, 949, "42"},  {49998, -1, ""},
    {-1, 49998, "42"}, {-1, 1251, "|x|<low>|<ctl>"}, {49985, -1, ""},
};

// The claim the passage stands on: a text of characters that pass one by one
// passes whole, and the conversion gives exactly that text back; a text with
// one character that does not pass is not passed.
TEST_F(AsciiPassageTest, TextsOfPassingCharactersComeBackUnchanged)
{
    for (const Conversion &c : Conversions) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target << " " << c.replacement);
        const CharReplacement replacement = CharReplacement::parse(S(c.replacement));
        const AsciiPassage passage = AsciiPassage::of(c.source, c.target, replacement);
        QString passing;
        QString stopped;
        for (char16_t u = 0; u < 128; ++u)
            (passage.passes(QString(QChar(u))) ? passing : stopped).append(QChar(u));
        ASSERT_GE(passing.size(), 52) << "letters at least";
        EXPECT_TRUE(passage.passes(passing));
        EXPECT_EQ(ConvCharSet(passing, c.source, c.target, replacement), passing);
        // Pairs and runs in another order, as values hold them.
        QString shuffled;
        for (qsizetype k = 0; k < 3 * passing.size(); ++k)
            shuffled.append(passing.at((k * 37 + 11) % passing.size()));
        EXPECT_TRUE(passage.passes(shuffled));
        EXPECT_EQ(ConvCharSet(shuffled, c.source, c.target, replacement), shuffled);
        for (const QChar u : stopped) {
            const QString text = S("ab") + u + S("cd");
            EXPECT_FALSE(passage.passes(text)) << int(u.unicode());
        }
        EXPECT_FALSE(passage.passes(S("ab") + QChar(0xE4))) << "no character above ASCII";
        EXPECT_FALSE(passage.passes(S("ab") + QChar(0x81)));
    }
}

TEST_F(AsciiPassageTest, WhatDoesNotPassIsWhatTheConversionChanges)
{
    // The control characters that the definition replaces.
    const AsciiPassage blanks = AsciiPassage::of(-1, 1252, CharReplacement::parse(S("63||32|32")));
    EXPECT_FALSE(blanks.passes(QString(QChar(9))));
    EXPECT_FALSE(blanks.passes(QString(QChar(0))));
    EXPECT_TRUE(blanks.passes(S("Room 101, #4711")));
    // The ASCII places a national variant gives its letters.
    const AsciiPassage german = AsciiPassage::of(49998, -1, CharReplacement());
    EXPECT_FALSE(german.passes(S("[")));
    EXPECT_FALSE(german.passes(S("~")));
    EXPECT_TRUE(german.passes(S("Mueller")));
    // A byte that US-ASCII does not define stops, as the conversion raises for it.
    EXPECT_TRUE(AsciiPassage::of(20127, -1, CharReplacement()).passes(S("abc")));
}

TEST_F(AsciiPassageTest, ConversionsThatReadSeveralCharactersPassNothing)
{
    for (const qint32 display : {qint32(CP_RtfText), qint32(CP_RtfText2), qint32(CP_RtfAnsiTags),
                                 qint32(CP_PlainAnsiTags), qint32(CP_RtfOem)}) {
        SCOPED_TRACE(display);
        EXPECT_FALSE(AsciiPassage::of(-1, display, CharReplacement()).passes(S("abc")));
    }
    // "&#65;" is one character to a rich-text window.
    EXPECT_EQ(ConvCharSet(S("&#65;"), -1, CP_RtfText), S("A"));
    EXPECT_FALSE(AsciiPassage::of(1252, 850, CharReplacement()).passes(S("abc"))) << "between two pages";
    EXPECT_FALSE(AsciiPassage().passes(S("abc")));
    EXPECT_FALSE(AsciiPassage().passes(QString()));
}

TEST_F(AsciiPassageTest, UnknownPagePassesNothingSoTheConversionStillRaises)
{
    const AsciiPassage unknown = AsciiPassage::of(12345, -1, CharReplacement());
    EXPECT_FALSE(unknown.passes(S("abc")));
    EXPECT_FALSE(unknown.passes(QString()));
    EXPECT_THROW(ConvCharSet(QString(), 12345, -1), RaisedError);
    EXPECT_TRUE(prompt.shown().isEmpty()) << "working the passage out shows nothing";
}

TEST_F(AsciiPassageTest, OtherSystemCodePagesPassNothingUntilWorkedOutAgain)
{
    const AsciiPassage locale = AsciiPassage::of(49985, -1, CharReplacement());
    EXPECT_TRUE(locale.passes(S("abc")));
    SystemCodePages polish;
    polish.ansiCodePage = 1250;
    polish.lcid = 1045;
    ASSERT_NO_THROW(SystemCodePages::setCurrent(polish));
    EXPECT_FALSE(locale.passes(S("abc")));
    EXPECT_TRUE(AsciiPassage::of(49985, -1, CharReplacement()).passes(S("abc")));
}

} // namespace
