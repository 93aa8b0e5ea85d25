// The event-driven dialogue engine on a small login of its own: which row
// what arrives sets off, the answers and the time-outs they arm on the
// virtual clock, the rows for every step after the step's own row, and a
// check that stops a row.
#include "drivers/pbx/PromptDialogue.h"

#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

enum Step : qint32 { Idle = 0, WaitLogin = 1, WaitPassword = 2, Ready = 3, Sending = 4 };

TEST(PromptMatchTest, WhatSetsARowOff)
{
    struct Case
    {
        const char *name;
        PromptMatch match;
        PromptMatch::Kind event;
        QString text;
        bool matches;
    };
    const PromptMatch request = prompt::parts({{0, QStringLiteral("P")}, {13, QStringLiteral("PASSWORD")}});
    const Case cases[] = {
        {"anywhere", prompt::contains(QStringLiteral("NIVEAU")), PromptMatch::Text, QStringLiteral("xx NIVEAU 3"),
         true},
        {"anywhere, absent", prompt::contains(QStringLiteral("NIVEAU")), PromptMatch::Text, QStringLiteral("NIVEA"),
         false},
        {"empty text", prompt::contains(QStringLiteral(">")), PromptMatch::Text, QString(), false},
        {"at the start", prompt::startsWith(QStringLiteral(">")), PromptMatch::Text, QStringLiteral(">ok"), true},
        {"not at the start", prompt::startsWith(QStringLiteral(">")), PromptMatch::Text, QStringLiteral("ok>"), false},
        {"every part in place", request, PromptMatch::Text, QStringLiteral("P            PASSWORD:>"), true},
        {"one part out of place", request, PromptMatch::Text, QStringLiteral("P           PASSWORD:>"), false},
        {"one part missing", request, PromptMatch::Text, QStringLiteral("X            PASSWORD:>"), false},
        {"text cut short", request, PromptMatch::Text, QStringLiteral("P            PASS"), false},
        {"any text, empty", prompt::anyText(), PromptMatch::Text, QString(), true},
        {"a text is no turn", prompt::turn(), PromptMatch::Text, QStringLiteral(">"), false},
        {"a turn", prompt::turn(), PromptMatch::Turn, QString(), true},
        {"a turn is no time-out", prompt::timedOut(), PromptMatch::Turn, QString(), false},
        {"a time-out is no text", prompt::anyText(), PromptMatch::TimedOut, QString(), false},
        {"a time-out", prompt::timedOut(), PromptMatch::TimedOut, QString(), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.match.matches(c.event, c.text), c.matches) << c.name;
}

class PromptDialogueTest : public VirtualTimeTest
{
protected:
    PromptDialogueTest()
    {
        dialogue.setTimer(&timer);
        QObject::connect(&timer, &TimerControl::tick, [this] { dialogue.timedOut(); });
        dialogue.setTable({
            {.step = WaitLogin,
             .on = prompt::contains(QStringLiteral("login:")),
             .answers = {QStringLiteral("operator")},
             .timeout = 1000,
             .nextLine = QStringLiteral("-> WaitPassword"),
             .next = WaitPassword},
            {.step = WaitPassword,
             .on = prompt::contains(QStringLiteral("Password:")),
             .answers = {QStringLiteral("secret")},
             .monText = QStringLiteral("******"),
             .timeout = PromptRow::StopTimer,
             .next = Ready},
            {.step = WaitPassword,
             .on = prompt::timedOut(),
             .line = QStringLiteral("no password prompt"),
             .next = WaitLogin},
            {.step = Ready, .on = prompt::contains(QStringLiteral(">")), .timeout = PromptRow::KeepInterval},
            {.step = Sending,
             .on = prompt::turn(),
             .answers = {QStringLiteral("first"), QStringLiteral("second")},
             .timeout = 500,
             .next = Ready},
            // Rows for every step, after the step's own row.
            {.on = prompt::contains(QStringLiteral("BYE")),
             .line = QStringLiteral("bye"),
             .check = [this](qint32 &) { return allowBye; },
             .timeout = PromptRow::StopTimer,
             .next = Idle},
            {.on = prompt::contains(QStringLiteral("login:")), .answers = {QStringLiteral("again")}},
        });
        dialogue.setStep(WaitLogin);
    }

    TimerControl timer{QStringLiteral("timTest")};
    QStringList sent;
    QStringList shown;
    bool allowBye = true;
    PromptDialogue dialogue{[this](const QString &answer, const QString &monText, qint32 &piResult) {
                                sent << answer + (monText.isEmpty() ? QString() : u'|' + monText);
                                piResult |= 0x100;
                            },
                            [this](const QString &line) { shown << line; }};
};

TEST_F(PromptDialogueTest, APromptOfTheCurrentStepIsAnsweredAndArmsItsTimeOut)
{
    EXPECT_FALSE(dialogue.feed(QStringLiteral("Password:"))) << "not the prompt of this step";
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(timer.isEnabled());

    EXPECT_TRUE(dialogue.feed(QStringLiteral("system login: ")));
    // The step's own row, then the row for every step: both answer.
    EXPECT_EQ(sent, QStringList({QStringLiteral("operator"), QStringLiteral("again")}));
    EXPECT_EQ(shown, QStringList{QStringLiteral("-> WaitPassword")});
    EXPECT_EQ(dialogue.step(), WaitPassword);
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_EQ(timer.interval(), 1000);

    sent.clear();
    EXPECT_TRUE(dialogue.feed(QStringLiteral("Password:")));
    EXPECT_EQ(sent, QStringList{QStringLiteral("secret|******")}) << "the monitor text goes with the answer";
    EXPECT_EQ(dialogue.step(), Ready);
    EXPECT_FALSE(timer.isEnabled());
}

TEST_F(PromptDialogueTest, TheTimeOutOfTheStepFiresOnTheClock)
{
    dialogue.feed(QStringLiteral("login:"));
    loop.advance(999);
    EXPECT_EQ(dialogue.step(), WaitPassword);
    EXPECT_FALSE(shown.contains(QStringLiteral("no password prompt")));
    loop.advance(1);
    EXPECT_EQ(dialogue.step(), WaitLogin);
    EXPECT_TRUE(shown.contains(QStringLiteral("no password prompt")));
    // A row that leaves the timer leaves it running at its interval: the
    // next tick finds no time-out row of that step and changes nothing.
    EXPECT_TRUE(timer.isEnabled());
    loop.advance(1000);
    EXPECT_EQ(dialogue.step(), WaitLogin);
    EXPECT_EQ(shown.count(QStringLiteral("no password prompt")), 1);
}

TEST_F(PromptDialogueTest, KeepIntervalStartsARunningTimerAgainAndLeavesAStoppedOne)
{
    dialogue.setStep(Ready);
    dialogue.feed(QStringLiteral(">"));
    EXPECT_FALSE(timer.isEnabled()) << "a stopped timer stays stopped";

    RestartFramingTimer(&timer, 700);
    loop.advance(600);
    dialogue.feed(QStringLiteral(">"));
    int ticks = 0;
    QObject::connect(&timer, &TimerControl::tick, [&ticks] { ++ticks; });
    loop.advance(699);
    EXPECT_EQ(ticks, 0) << "the interval started again at the prompt";
    loop.advance(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(PromptDialogueTest, ATurnSendsItsAnswersInOrderWithTheResultWordAndArmsTheTimeOut)
{
    dialogue.setStep(Sending);
    qint32 word = 0;
    EXPECT_TRUE(dialogue.turn(word));
    EXPECT_EQ(sent, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(word, 0x100) << "the answers write into the turn's result word";
    EXPECT_EQ(timer.interval(), 500);
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_EQ(dialogue.step(), Ready);
    EXPECT_FALSE(dialogue.turn(word)) << "a step without a turn row waits";
}

TEST_F(PromptDialogueTest, ACheckThatFailsStopsTheRowAfterItsLine)
{
    dialogue.feed(QStringLiteral("login:"));
    ASSERT_TRUE(timer.isEnabled());
    allowBye = false;
    EXPECT_TRUE(dialogue.feed(QStringLiteral("BYE")));
    EXPECT_TRUE(shown.contains(QStringLiteral("bye")));
    EXPECT_EQ(dialogue.step(), WaitPassword) << "the step stays";
    EXPECT_TRUE(timer.isEnabled()) << "the timer stays";

    allowBye = true;
    dialogue.feed(QStringLiteral("BYE"));
    EXPECT_EQ(dialogue.step(), Idle);
    EXPECT_FALSE(timer.isEnabled());
}

} // namespace
