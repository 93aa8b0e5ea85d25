// The peers a listening transport lets in: addresses, nets, IPv6, IPv4 seen
// as mapped IPv6, the open empty list and entries that are no address.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/PeerFilter.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(PeerFilter, LetsInTheListedAddressesAndNets)
{
    const PeerFilter filter = PeerFilter::parse(QStringLiteral(" 10.1.0.0/16; 192.168.7.3,::1  fd00::/8"));
    const struct
    {
        const char *peer;
        bool allowed;
    } cases[] = {
        {"10.1.200.9", true},        {"10.2.0.1", false},       {"192.168.7.3", true},
        {"192.168.7.4", false},      {"::1", true},             {"fd12::5", true},
        {"fe80::1", false},          {"::ffff:10.1.2.3", true}, {"::ffff:192.168.7.4", false},
        {"127.0.0.1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filter.allows(QHostAddress(QString::fromLatin1(c.peer))), c.allowed) << c.peer;
    EXPECT_FALSE(filter.isOpen());
}

TEST(PeerFilter, AnEmptyListLetsEveryoneIn)
{
    const PeerFilter filter = PeerFilter::parse(QStringLiteral("  "));
    EXPECT_TRUE(filter.isOpen());
    EXPECT_TRUE(filter.allows(QHostAddress(QStringLiteral("203.0.113.9"))));
}

TEST(PeerFilter, AnEntryThatIsNoAddressIsAnError)
{
    for (const char *list : {"hotel", "10.0.0.0/33", "10.0.0.1,300.1.1.1", "10.0.0.0/x"}) {
        try {
            PeerFilter::parse(QString::fromLatin1(list));
            ADD_FAILURE() << list;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Config_InvValue) << list;
        }
    }
}

} // namespace
