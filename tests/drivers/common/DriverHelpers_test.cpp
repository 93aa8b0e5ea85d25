// The helpers that drivers plug into the frame: the requests that wait for
// the device's answer and the paced send slot, both on the virtual clock.
#include "support/VirtualTime.h"

#include "drivers/common/OutstandingRequests.h"
#include "drivers/common/PacedSendQueue.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Drives both helpers by moving the virtual clock with loop.pump, so a time limit is hit to the
// millisecond without real waiting. The request store reports each request it gives up through its
// callback, which writes key and reason into one list; the tests read order and cause from there.
class HelperTest : public VirtualTimeTest
{
protected:
    // Declared before requests, so it outlives the store whose callback appends to it.
    QStringList ended;
    OutstandingRequests requests{3, [this](const OutstandingRequests::Request &r, OutstandingRequests::End why) {
                                     ended.append(r.key + (why == OutstandingRequests::End::Expired
                                                              ? QStringLiteral(" expired")
                                                              : QStringLiteral(" superseded")));
                                 }};
};

TEST_F(HelperTest, AnAnswerTakesItsRequestByKey)
{
    ASSERT_TRUE(requests.add(QStringLiteral("ws1"), QStringLiteral("A"), 5000));
    ASSERT_TRUE(requests.add(QStringLiteral("ws2"), QStringLiteral("B"), 5000));
    EXPECT_EQ(requests.take(QStringLiteral("ws2"))->record, QStringLiteral("B"));
    // take removes what it returns, so the same key finds nothing the second time.
    EXPECT_FALSE(requests.take(QStringLiteral("ws2")));
    EXPECT_EQ(requests.takeOldest()->key, QStringLiteral("ws1"));
    loop.pump(10000);
    EXPECT_TRUE(ended.isEmpty()) << "answered requests do not expire";
}

TEST_F(HelperTest, UnansweredRequestsExpireInTheirOrderAndTheStoreIsBounded)
{
    requests.add(QStringLiteral("a"), QString(), 3000);
    loop.pump(1000);
    requests.add(QStringLiteral("b"), QString(), 1000);
    requests.add(QStringLiteral("c"), QString(), 5000);
    EXPECT_FALSE(requests.add(QStringLiteral("d"), QString(), 1000)) << "the fourth is refused";
    // b was added at 1000 with 1000 ms and is due at 2000, ahead of the older a (0 + 3000). This
    // step stops at 1999.
    loop.pump(999);
    EXPECT_TRUE(ended.isEmpty());
    loop.pump(1);
    EXPECT_EQ(ended, QStringList{QStringLiteral("b expired")});
    loop.pump(1000);
    EXPECT_EQ(ended, QStringList({QStringLiteral("b expired"), QStringLiteral("a expired")}));
    // A new request under a waiting key replaces the old one.
    requests.add(QStringLiteral("c"), QStringLiteral("again"), 5000);
    // The clock stands at 3000 and the old c was due at 6000, so it ends here by replacement, not
    // by time.
    EXPECT_EQ(ended.last(), QStringLiteral("c superseded"));
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(HelperTest, APacedSlotReleasesWaitingRecordsInOrder)
{
    QStringList released;
    PacedSendQueue slot(1000, 2, [&](const PacedSendQueue::Entry &e) { released.append(e.record); });
    EXPECT_EQ(slot.offer({QStringLiteral("1"), QString()}), PacedSendQueue::Outcome::SendNow);
    EXPECT_EQ(slot.offer({QStringLiteral("2"), QString()}), PacedSendQueue::Outcome::Queued);
    EXPECT_EQ(slot.offer({QStringLiteral("3"), QString()}), PacedSendQueue::Outcome::Queued);
    EXPECT_EQ(slot.offer({QStringLiteral("4"), QString()}), PacedSendQueue::Outcome::Refused);
    loop.pump(1000);
    // Record 1 was answered with SendNow and never passes through the callback, so the list starts
    // with 2.
    EXPECT_EQ(released, QStringList{QStringLiteral("2")});
    slot.confirm();
    // Confirming 2 lets 3 out at once; the clock has not moved.
    EXPECT_EQ(released, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    loop.pump(1000);
    EXPECT_FALSE(slot.busy());
    EXPECT_EQ(slot.offer({QStringLiteral("5"), QString()}), PacedSendQueue::Outcome::SendNow);
}

} // namespace
