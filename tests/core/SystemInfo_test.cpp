#include "core/SystemInfo.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qor;

namespace {

TEST(SystemInfo, ProcessIdIsThisProcess)
{
    EXPECT_EQ(GetCurrProcessId(), qint32(getpid()));
}

TEST(SystemInfo, OsVersionNameFromTheReleaseDescriptionAndKernel)
{
    struct Case
    {
        const char *osRelease;
        const char *expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"},
        {"NAME='Alpine Linux'\nVERSION='3.19'\n", "Alpine Linux 3.19, Linux 6.1.0-18-amd64"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\", Linux 6.1.0-18-amd64"},
        {"ID=custom\n", "Linux 6.1.0-18-amd64"},
        {"", "Linux 6.1.0-18-amd64"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OsVersionName(c.osRelease, "Linux", "6.1.0-18-amd64"), c.expected) << c.osRelease;
    EXPECT_EQ(OsVersionName("PRETTY_NAME=Plain\n", "", ""), "Plain");
}

TEST(SystemInfo, OsVersionIsCachedWithItsFlags)
{
    bool supported = false;
    bool version6 = true;
    const QString name = GetOsVersion(supported, version6);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(supported);
    EXPECT_FALSE(version6);
    EXPECT_EQ(GetOsVersion(supported, version6), name);
    EXPECT_FALSE(IsVistaOrLater());
}

TEST(SystemInfo, SessionNumberIsThisProcessesSessionWhateverIsPassed)
{
    for (qint32 passed : {-1, 0, 77}) {
        qint32 session = passed;
        qint32 version6 = -5;
        EXPECT_EQ(GetSessionInfo(SessionNumberInfo, session, version6), QString::number(getsid(0))) << passed;
        EXPECT_EQ(session, qint32(getsid(0)));
        EXPECT_EQ(version6, 0);
    }
}

TEST(SystemInfo, SessionUserAndDomain)
{
    qint32 session = -1;
    qint32 version6 = 0;
    EXPECT_FALSE(GetSessionInfo(SessionUserInfo, session, version6).isEmpty());
    EXPECT_EQ(session, qint32(getsid(0)));
    session = -1;
    EXPECT_EQ(GetSessionInfo(SessionDomainInfo, session, version6), GetMachineName());
}

TEST(SystemInfo, OtherSessionsAndClassesCannotBeQueried)
{
    const std::pair<qint32, qint32> cases[] = {{SessionUserInfo, qint32(getsid(0)) + 1}, {3, -1}, {99, -1}};
    for (const auto &[infoClass, passed] : cases) {
        qint32 session = passed;
        qint32 version6 = 0;
        EXPECT_EQ(GetSessionInfo(infoClass, session, version6), "") << infoClass;
        EXPECT_EQ(session, -1) << infoClass;
    }
}

TEST(SystemInfo, ClientNameOfARemoteLoginElseOwnNameWhenAsked)
{
    const QByteArray savedConnection = qgetenv("SSH_CONNECTION");
    const QByteArray savedClient = qgetenv("SSH_CLIENT");
    const auto restore = qScopeGuard([&] {
        for (const auto &[name, value] : {std::pair{"SSH_CONNECTION", savedConnection}, {"SSH_CLIENT", savedClient}}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    });

    qunsetenv("SSH_CONNECTION");
    qunsetenv("SSH_CLIENT");
    EXPECT_EQ(GetClientName(false), "");
    EXPECT_EQ(GetClientName(true), GetMachineName());

    qputenv("SSH_CLIENT", "10.1.2.3 50022 22");
    EXPECT_EQ(GetClientName(true), "10.1.2.3");
    qputenv("SSH_CONNECTION", "10.9.8.7 50022 10.0.0.1 22");
    EXPECT_EQ(GetClientName(false), "10.9.8.7");
}

TEST(SystemInfo, MachineNameIsTheShortHostName)
{
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    const QString machine = GetMachineName();
    EXPECT_FALSE(machine.isEmpty());
    EXPECT_FALSE(machine.contains(u'.'));
    EXPECT_TRUE(QString::fromLocal8Bit(name).startsWith(machine));
}

} // namespace
