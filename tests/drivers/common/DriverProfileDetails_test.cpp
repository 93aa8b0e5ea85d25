// The frame steps a driver's profile chooses, shown across the drivers that
// take them: the result bit of a failed Send.
#include "drivers/common/DriverRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

void RegisterProfileDrivers(DriverFactory &factory)
{
    RegisterPbxDrivers(factory);
    RegisterDoorLockDrivers(factory);
}

class DriverProfileTest : public DriverRig
{};

TEST_F(DriverProfileTest, AFailedSendSetsTheFailureBitUnlessTheDriverLeavesTheWordAlone)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"VC3", false}, {"VC2", false}, {"HT24", true}, {"SLK", true}, {"CSB", true},
    };
    for (const auto &[type, bit] : cases) {
        start(QString::fromLatin1(type), RegisterProfileDrivers);
        qint32 result = 0;
        send(QStringLiteral("<not a document"), &result);
        EXPECT_EQ(sink.errors.size(), 1u) << type;
        EXPECT_EQ((result & 0x40) != 0, bit) << type;
    }
}

} // namespace
