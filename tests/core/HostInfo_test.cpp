#include "core/HostInfo.h"
#include "core/SystemInfo.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qor;

namespace {

bool isIpv4(const QString &address)
{
    in_addr parsed{};
    return inet_pton(AF_INET, address.toLatin1().constData(), &parsed) == 1;
}

bool isLoopback(const QString &address)
{
    return (isIpv4(address) && address.startsWith("127.")) || address == "::1";
}

TEST(HostInfo, LoopbackAddressGivesItsShortRegisteredName)
{
    const QString name = GetHostName("127.0.0.1");
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.contains(u'.'));
    QString host = "127.0.0.1";
    EXPECT_TRUE(GetHostInfo(host).officialName.startsWith(name));
    EXPECT_EQ(host, "127.0.0.1");
}

TEST(HostInfo, TextsThatAreNoDottedNumberGiveThisComputersName)
{
    for (const char *address : {"", "server1", "localhost", "::1", "10.0.0.1a"})
        EXPECT_EQ(GetHostName(address), GetMachineName()) << address;
}

TEST(HostInfo, LooksUpLoopbackByName)
{
    QString host = "localhost";
    const HostEntry entry = GetHostInfo(host);
    EXPECT_FALSE(entry.officialName.isEmpty());
    ASSERT_FALSE(entry.addresses.isEmpty());
    for (const QString &address : entry.addresses)
        EXPECT_TRUE(isLoopback(address)) << address.toStdString();
}

TEST(HostInfo, EmptyHostBecomesThisComputersHostName)
{
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    QString host;
    const HostEntry entry = GetHostInfo(host);
    EXPECT_EQ(host, QString::fromLocal8Bit(name));
    EXPECT_FALSE(entry.addresses.isEmpty());
}

TEST(HostInfo, UnknownHostRaisesTheTransportError)
{
    QString host = "no-such-host.invalid";
    try {
        GetHostInfo(host);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Comm_Global);
        EXPECT_EQ(e.source(), "ApiCallsModule/GetHostInfo/wsock32.dll");
        EXPECT_EQ(e.description(), "Can't find Host for Name=\"no-such-host.invalid\"");
    }
    EXPECT_THROW(GetHostName("999.1.1.1"), RaisedError);
}

TEST(HostInfo, LocalAddressesInAStableOrderEndingInEmptyText)
{
    QStringList addresses;
    for (qint16 i = 0; i < 64; ++i) {
        const QString address = GetLocalIpAddr(i);
        if (address.isEmpty())
            break;
        EXPECT_TRUE(isIpv4(address)) << address.toStdString();
        addresses.append(address);
    }
    ASSERT_FALSE(addresses.isEmpty());
    ASSERT_LT(addresses.size(), 64);
    EXPECT_TRUE(addresses.contains("127.0.0.1"));
    EXPECT_TRUE(isLoopback(addresses.last())) << "loopback last";
    EXPECT_EQ(GetLocalIpAddr(0), addresses.first());
    EXPECT_EQ(GetLocalIpAddr(qint16(addresses.size())), "");
    EXPECT_EQ(GetLocalIpAddr(-1), "");
}

} // namespace
