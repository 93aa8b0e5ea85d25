// The frame steps a driver's profile chooses, shown across the drivers that
// take them: the result bit of a failed Send and the wording of the
// InLineSchema warning.
#include "drivers/common/DriverRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Fills the factory for both tests, whose tables mix types of several driver families. The rig's
// start clears the factory before it calls this, so each table row registers all three families
// again.
void RegisterProfileDrivers(DriverFactory &factory)
{
    RegisterPbxDrivers(factory);
    RegisterDoorLockDrivers(factory);
    RegisterPayTvDrivers(factory);
}

class DriverProfileTest : public DriverRig
{};

TEST_F(DriverProfileTest, AFailedSendSetsTheFailureBitUnlessTheDriverLeavesTheWordAlone)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"VC3", false}, {"VC2", false}, {"VC1", false}, {"HT24", true}, {"SLK", true}, {"CSB", true},
    };
    for (const auto &[type, bit] : cases) {
        start(QString::fromLatin1(type), RegisterProfileDrivers);
        qint32 result = 0;
        // The text has no closing bracket and cannot be parsed. The sink adds no result bits of
        // its own here, so a set 0x40 comes from the driver's Send; the error is raised in either
        // case.
        send(QStringLiteral("<not a document"), &result);
        EXPECT_EQ(sink.errors.size(), 1u) << type;
        EXPECT_EQ((result & 0x40) != 0, bit) << type;
    }
}

TEST_F(DriverProfileTest, TheInLineSchemaWarningNamesTheClassWhereItsDriverPutsIt)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"TNS", "SetSchemaCache ParseTNSClass-->"}, {"TNA", "SetSchemaCache ParseTNAClass-->"},
        {"TNM", "SetSchemaCache ParseTNMClass-->"}, {"TNO", "SetSchemaCache ParseTNOClass-->"},
        {"DIS", "SetSchemaCache ParseDISClass-->"}, {"VCT", "SetSchemaCache ParseVCTClass-->"},
        {"TOV", "SetSchemaCache ParseTOVClass-->"}, {"WSW", "SetSchemaCache ParseWSWClass-->"},
        {"LDG", "ParseLDGClass SetSchemaCache-->"}, {"CSB", "ParseCSBClass SetSchemaCache-->"},
    };
    for (const auto &[type, head] : cases) {
        start(QString::fromLatin1(type), RegisterProfileDrivers);
        // Has to follow start, which writes a fresh configuration with InLineSchema="N" and clears
        // the sink after its own SetSchemaCache. The call below is therefore the one that meets
        // "Y".
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("Y"));
        XmlDocClass out, in;
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        driver->SetSchemaCache(&out, &in);
        // Guards the back() below, which needs at least one monitor line.
        ASSERT_FALSE(sink.mon.empty()) << type;
        // Only the beginning is compared, as the text goes on after "in ". For LDG it must start
        // with "ParseLDGClass SetSchemaCache-->Error: InLineSchema not allowed".
        EXPECT_TRUE(sink.mon.back().value.toString().startsWith(
            QLatin1String(head) + QStringLiteral("Error: InLineSchema not allowed (set InLineSchema=\"N\" in ")))
            << type << ": " << sink.mon.back().value.toString().toStdString();
    }
}

} // namespace
