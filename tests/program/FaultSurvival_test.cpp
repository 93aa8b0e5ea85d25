// The program survives faults while records flow: a PMS that vanishes in
// the middle of a record, a device that goes quiet and answers late, records
// cut into TCP segments at every byte, a link that flaps a hundred times and
// the program killed in a burst of postings and started again. Each seeded
// run puts the faults in its own order and at its own places and then checks
// the books: nothing acknowledged is lost, nothing arrives twice.
#include "program/FaultHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qortest;

namespace {

class MixedFaultScript : public ::testing::TestWithParam<int>
{};

TEST_P(MixedFaultScript, NothingAcknowledgedIsLostOrDoubled)
{
    const quint32 seed = 1000u + quint32(GetParam());
    FaultRig rig(seed);
    ASSERT_TRUE(rig.valid());
    ASSERT_TRUE(rig.startProgram());
    ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();

    // A healthy start in both directions.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.passGuest(rig.nextId())) << rig.tail(40).toStdString();
        ASSERT_TRUE(rig.passPosting(rig.nextId())) << rig.tail(40).toStdString();
    }

    // Each fault ends with both links alive again and what was left open
    // sent again.
    auto comeBack = [&] {
        if (!rig.running())
            return ::testing::AssertionFailure() << "the program ended";
        if (!rig.waitRebuilt())
            return ::testing::AssertionFailure() << rig.tail(60).toStdString();
        if (!rig.bringUp())
            return ::testing::AssertionFailure() << rig.tail(60).toStdString();
        rig.repostUnanswered();
        return ::testing::AssertionSuccess();
    };
    std::vector<std::pair<const char *, std::function<void()>>> faults = {
        {"records cut at every byte boundary",
         [&] {
             rig.splitAtEveryBoundary(40);
             rig.sendByteByByte();
         }},
        {"the PMS closes in the middle of a record",
         [&] {
             rig.pmsClosesMidRecord();
             EXPECT_TRUE(comeBack());
         }},
        {"the device goes quiet and answers late",
         [&] {
             rig.deviceQuiet(2000 + int(rig.random.bounded(4000)), 5);
             rig.pump(2000);
             if (!rig.device.connected() || !rig.pms.connected())
                 EXPECT_TRUE(comeBack());
             else
                 rig.repostUnanswered();
         }},
        {"the PMS link flaps 100 times",
         [&] {
             rig.flapPmsLink(100);
             EXPECT_TRUE(comeBack());
         }},
        {"the program is killed in a burst of postings",
         [&] {
             rig.killInPostingBurst(20 + int(rig.random.bounded(20)));
             ASSERT_TRUE(rig.startProgram());
             ASSERT_TRUE(rig.bringUp()) << rig.tail(60).toStdString();
             rig.repostUnanswered();
         }},
    };
    std::shuffle(faults.begin(), faults.end(), rig.random);
    for (const auto &[name, fault] : faults) {
        SCOPED_TRACE(name);
        fault();
        if (HasFatalFailure())
            return;
        // Healthy again afterwards.
        const QString g = rig.nextId();
        EXPECT_TRUE(rig.passGuest(g)) << name << "\n" << rig.tail(40).toStdString();
        const QString p = rig.nextId();
        EXPECT_TRUE(rig.passPosting(p)) << name << "\n" << rig.tail(40).toStdString();
    }

    EXPECT_EQ(rig.stopProgram(), 0) << rig.tail(30).toStdString();
    std::printf("seed %u\n%s", seed, qPrintable(rig.table()));
    rig.checkBooks();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixedFaultScript, ::testing::Range(0, 10));

} // namespace
