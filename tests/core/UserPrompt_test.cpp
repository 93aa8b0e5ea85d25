// The headless prompt never blocks and keeps only its last boxes.
#include "core/UserPrompt.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(HeadlessPromptTest, AnswersNoBoxAndKeepsOnlyTheLastBoxes)
{
    HeadlessPrompt prompt;
    const qsizetype asked = HeadlessPrompt::KeptBoxes * 3 + 7;
    for (qsizetype i = 0; i < asked; ++i)
        EXPECT_EQ(prompt.messageBox(QString::number(i), 0, QStringLiteral("T")), UserPrompt::NoBox);
    // Numbering starts at 0, so the oldest box kept is number asked - KeptBoxes and the newest
    // asked - 1. Each entry joins title and text, as in "T: 7".
    ASSERT_EQ(prompt.shown().size(), HeadlessPrompt::KeptBoxes);
    EXPECT_EQ(prompt.shown().first(), QStringLiteral("T: %1").arg(asked - HeadlessPrompt::KeptBoxes));
    EXPECT_EQ(prompt.shown().last(), QStringLiteral("T: %1").arg(asked - 1));
}
