// When the program opens its windows: only with a reachable display and
// neither headless nor as a service. With its windows the main window's
// errors that ask for a box are asked in one and the answer is the button
// pressed, unless "-I" was given; without windows nothing is asked.
#include "app/view/GuiSession.h"

#include "app/MainController.h"
#include "core/CommandLine.h"
#include "core/QorErrorModule.h"
#include "core/UserPrompt.h"
#include "monitor/QorErrorClass.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(GuiSessionTest, WindowsOnlyWithADisplayAndAsAnApplication)
{
    struct Case
    {
        const char *platform;
        const char *display;
        bool headless;
        bool service;
        bool windows;
    };
    const Case cases[] = {
        {nullptr, ":0", false, false, true},      {nullptr, ":0", true, false, false},
        {nullptr, ":0", false, true, false},      {nullptr, nullptr, false, false, false},
        {"offscreen", ":0", false, false, false}, {"minimal", ":0", false, false, false},
        {"xcb", ":0", false, false, true},        {"xcb", nullptr, false, false, false},
        {"vnc", nullptr, false, false, true},
    };
    for (const Case &c : cases) {
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(GuiSession::WantsWindows(c.headless, c.service), c.windows)
            << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " " << c.headless << " "
            << c.service;
    }
}

class GuiSessionPromptTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearCommandLineText(); }

    // A box-asking error of the main window; the style comes back as the
    // answer.
    qint32 askedError(MainController &controller)
    {
        qint32 box = 5 + 48;
        controller.Error()->SetError(Config_InvValue, QStringLiteral("Qor5MDIForm/Test"),
                                     QStringLiteral("Invalid value"), QStringLiteral("Init unsuccessful!"), box);
        return box;
    }
};

TEST_F(GuiSessionPromptTest, WithWindowsTheBoxIsAskedAndItsButtonIsTheAnswer)
{
    MainController controller;
    UserPrompt *before = &UserPrompt::current();
    {
        GuiSession gui(controller);
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                shown = box->windowTitle() + QStringLiteral("|") + box->text();
                poll->stop();
                poll->deleteLater();
                QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
            });
            poll->start(10);
        });
        EXPECT_EQ(askedError(controller), UserPrompt::Retry);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Error in [QOR5MDI]|"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Invalid value"))) << shown.toStdString();
    }
    // The session leaves the prompt it found.
    EXPECT_EQ(&UserPrompt::current(), before);
}

TEST_F(GuiSessionPromptTest, WithTheUnattendedSwitchOrWithoutWindowsNothingIsAsked)
{
    MainController controller;
    // Without windows the headless prompt answers.
    EXPECT_EQ(askedError(controller), UserPrompt::NoBox);
    SetCommandLineText(QStringLiteral("Qor5Config.Xml -I"));
    GuiSession gui(controller);
    EXPECT_EQ(askedError(controller), UserPrompt::NoBox);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
