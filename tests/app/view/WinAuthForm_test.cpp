// The credential dialog as the program's credential prompt: the entries
// it hands to the check, Enter only in the password box, the retry caption
// after a refusal and the close box as cancel.
#include "app/view/WinAuthForm.h"

#include "core/CredentialCheck.h"
#include "core/Credentials.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class FakeCheck : public CredentialCheck
{
public:
    bool check(const QString &user, const QString &domain, const QString &password) override
    {
        asked << user + u'|' + domain + u'|' + password;
        return password == QStringLiteral("secret");
    }
    QStringList asked;
};

class WinAuthFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetCredentials();
        previousCheck = CredentialCheck::install(&check);
        previousPrompt = CredentialPrompt::install(&prompt);
    }
    void TearDown() override
    {
        CredentialCheck::install(previousCheck);
        CredentialPrompt::install(previousPrompt);
        ForgetCredentials();
    }
    // Runs each step on the next shown dialog, in order.
    void script(std::vector<std::function<void(WinAuthForm &)>> steps)
    {
        m_steps = std::move(steps);
        next();
    }
    void next()
    {
        QTimer::singleShot(0, [this] {
            WinAuthForm *form = prompt.form();
            if (!form || !form->isVisible()) {
                next();
                return;
            }
            captions << form->windowTitle();
            auto step = m_steps.front();
            m_steps.erase(m_steps.begin());
            // The next step waits for the dialog of the next question.
            if (!m_steps.empty())
                next();
            step(*form);
        });
    }

    FakeCheck check;
    WinAuthPrompt prompt;
    CredentialCheck *previousCheck = nullptr;
    CredentialPrompt *previousPrompt = nullptr;
    QStringList captions;
    std::vector<std::function<void(WinAuthForm &)>> m_steps;
};

TEST_F(WinAuthFormTest, EnterInThePasswordBoxLogsIn)
{
    script({[](WinAuthForm &f) {
        EXPECT_EQ(f.txtPwd->echoMode(), QLineEdit::Password);
        f.txtUser->setText(QStringLiteral("hotel"));
        f.txtDomain->setText(QStringLiteral("front"));
        // Enter in the user box does not end the entry.
        QTest::keyClick(f.txtUser, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        QTest::keyClicks(f.txtPwd, QStringLiteral("secret"));
        QTest::keyClick(f.txtPwd, Qt::Key_Return);
    }});
    EXPECT_TRUE(AskWinCredentials());
    EXPECT_EQ(check.asked, QStringList{QStringLiteral("hotel|front|secret")});
    EXPECT_EQ(captions, QStringList{QStringLiteral("Authentication by WinUser")});
    EXPECT_EQ(RememberedCredentialUser(), QStringLiteral("hotel"));
}

TEST_F(WinAuthFormTest, ARefusalAsksAgainAndTheCloseBoxCancels)
{
    script({[](WinAuthForm &f) { QTest::mouseClick(f.btmLogin, Qt::LeftButton); },
            [](WinAuthForm &f) { f.close(); }});
    EXPECT_FALSE(AskWinCredentials());
    ASSERT_EQ(check.asked.size(), 1);
    EXPECT_EQ(captions, QStringList({"Authentication by WinUser", "Credentials invalid, retry"}));
}

} // namespace
