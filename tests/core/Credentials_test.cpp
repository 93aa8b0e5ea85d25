/*
 * Tests the question-and-check loop for Windows credentials with both collaborators replaced.
 * AskWinCredentials shows the installed prompt, hands the answer to the installed check and asks
 * again on refusal, up to MaxCredentialTries. The scripted prompt and the fake check record their
 * calls, so the tests can assert the order of events as well as the result. Prompt, check and
 * remembered entries are global, so the fixture sets them up and puts them back around each test.
 */
#include "core/Credentials.h"

#include "core/CredentialCheck.h"
#include "core/CredentialPrompt.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>
#include <deque>

using namespace qor;

namespace {

// A prompt that answers from a script and records what it was shown.
class ScriptedPrompt : public CredentialPrompt
{
public:
    std::optional<Credentials> ask(const Credentials &prefill, const QString &caption) override
    {
        // The busy flag is stored with each showing, so a test can tell whether the hourglass was
        // still on when the prompt opened.
        shown.push_back({prefill, caption, busy});
        // Past the script the prompt is closed.
        if (answers.empty())
            return std::nullopt;
        Credentials answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setBusy(bool on) override
    {
        busy = on;
        busyChanges.push_back(on);
    }

    struct Shown
    {
        Credentials prefill;
        QString caption;
        bool busy;
    };
    std::deque<Credentials> answers;
    std::vector<Shown> shown;
    std::vector<bool> busyChanges;
    bool busy = false;
};

// Accepts one user's password; records the questions.
class FakeCheck : public CredentialCheck
{
public:
    bool check(const QString &user, const QString &domain, const QString &password) override
    {
        // Recorded before the failure, so a check that throws still counts as asked.
        asked.push_back({user, domain, password});
        if (fail)
            throw RaisedError(0x800400BB, "FakeCheck/check", "no check possible");
        return user == QStringLiteral("clerk") && password == QStringLiteral("s3cret");
    }
    std::vector<Credentials> asked;
    bool fail = false;
};

class CredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetCredentials();
        previousPrompt = CredentialPrompt::install(&prompt);
        previousCheck = CredentialCheck::install(&check);
    }
    // The doubles are members of the fixture and installed by address, so the earlier ones must be
    // back before the fixture is destroyed.
    void TearDown() override
    {
        CredentialPrompt::install(previousPrompt);
        CredentialCheck::install(previousCheck);
        ForgetCredentials();
    }

    ScriptedPrompt prompt;
    FakeCheck check;
    CredentialPrompt *previousPrompt = nullptr;
    CredentialCheck *previousCheck = nullptr;
};

TEST_F(CredentialsTest, AcceptedAfterARetryRemembersUserButNotPassword)
{
    prompt.answers = {Credentials{"clerk", "HOTEL", "wrong"}, Credentials{"clerk", "HOTEL", "s3cret"}};

    EXPECT_TRUE(AskWinCredentials());

    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].caption, QString());
    EXPECT_EQ(prompt.shown[1].caption, QStringLiteral("Credentials invalid, retry"));
    EXPECT_EQ(prompt.shown[1].prefill.user, QStringLiteral("clerk"));
    EXPECT_EQ(prompt.shown[1].prefill.domain, QStringLiteral("HOTEL"));
    EXPECT_EQ(prompt.shown[1].prefill.password, QString());
    ASSERT_EQ(check.asked.size(), 2u);
    EXPECT_EQ(check.asked[1].password, QStringLiteral("s3cret"));
    // Busy goes on and off once for each check, so it is off again before the second prompt.
    EXPECT_EQ(prompt.busyChanges, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(prompt.shown[1].busy);

    // The next question starts with the remembered entries.
    EXPECT_FALSE(AskWinCredentials());
    // The used-up script closes this prompt, which makes the result false, but it was still shown
    // the remembered user and domain.
    EXPECT_EQ(prompt.shown.back().prefill.user, QStringLiteral("clerk"));
    EXPECT_EQ(prompt.shown.back().prefill.domain, QStringLiteral("HOTEL"));
    EXPECT_EQ(prompt.shown.back().prefill.password, QString());
    EXPECT_EQ(prompt.shown.back().caption, QString());
}

TEST_F(CredentialsTest, ClosedPromptIsFalseWithoutACheck)
{
    EXPECT_FALSE(AskWinCredentials());
    EXPECT_TRUE(check.asked.empty());
    EXPECT_EQ(RememberedCredentialUser(), QString());
}

TEST_F(CredentialsTest, RetriesAreLimited)
{
    // Ten answers are queued so that the limit, not an empty script, ends the loop. The user is
    // remembered even though no password was accepted.
    for (int i = 0; i < 10; ++i)
        prompt.answers.push_back(Credentials{"guest", "", QString::number(i)});

    EXPECT_FALSE(AskWinCredentials());

    EXPECT_EQ(check.asked.size(), std::size_t(MaxCredentialTries));
    EXPECT_EQ(prompt.shown.size(), std::size_t(MaxCredentialTries));
    EXPECT_EQ(RememberedCredentialUser(), QStringLiteral("guest"));
}

TEST_F(CredentialsTest, CheckThatCannotRunGoesToTheCallerAndClearsTheHourglass)
{
    check.fail = true;
    // These entries would be accepted, so only the thrown error can end the question, and busy
    // must be off although the check never returned.
    prompt.answers = {Credentials{"clerk", "", "s3cret"}};
    EXPECT_THROW(AskWinCredentials(), RaisedError);
    EXPECT_FALSE(prompt.busy);
}

TEST_F(CredentialsTest, HeadlessPromptCountsAsClosed)
{
    CredentialPrompt::install(nullptr);
    EXPECT_FALSE(AskWinCredentials());
    EXPECT_TRUE(check.asked.empty());
}

} // namespace
