// The placeholder transport of indexed TCP connections.
#include "TransportTestKit.h"

#include "transports/CommTcpIdxClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

TEST(CommTcpIdxTest, Builds)
{
    TransportRig rig(QStringLiteral("PMS1"));
    CommTcpIdxClass idx;
    EXPECT_EQ(idx.State(), CommOff);
}
