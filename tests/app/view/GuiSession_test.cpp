// When the program opens its windows: only with a reachable display and
// neither headless nor as a service.
#include "app/view/GuiSession.h"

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

} // namespace
