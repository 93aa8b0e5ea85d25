// Where the simulated partner takes its schemas from: the object's inline
// schemas, or the set of the interface type it plays; and its registration.
#include "monitor/MonLineTags.h"
#include "simulator/SimDriverStage.h"

#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FramingFactory.h"
#include "definitions/TransportFactory.h"
#include "layers/CommMainClass.h"
#include "layers/ProtMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/PmsLinkDrivers.h"
#include "simulator/CommSimClass.h"
#include "simulator/ProtSimClass.h"
#include "simulator/SimulatorLayers.h"

using namespace qor;
using namespace qortest;

namespace {

// Builds a schema with one closed element that has a single RoomNum attribute. Both placeholders
// are filled by one arg call, so a name that itself held a percent marker would not be expanded a
// second time.
QString Schema(const QString &name, const QString &element)
{
    return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
                          "name=\"%2\" model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute "
                          "type=\"RoomNum\"/></ElementType></Schema>")
        .arg(name, element);
}

// Turns the standard simulator configuration into one with inline schemas by editing its text.
// QString::replace changes nothing when the pattern is absent, so both patterns must match the
// output of SimConfig character for character; otherwise the object keeps its old setup and the
// tests fail further down.
QString InlineConfig(const QString &schemas)
{
    QString config = SimConfig();
    config.replace(QStringLiteral("InLineSchema=\"N\""), QStringLiteral("InLineSchema=\"Y\""));
    // The schemas go in as a sibling right after PARSE, inside the same QOR1 object.
    config.replace(QStringLiteral("</PARSE></QOR1>"),
                   QStringLiteral("</PARSE><XmlSchemaDef>") + schemas + QStringLiteral("</XmlSchemaDef></QOR1>"));
    return config;
}

class SimInlineTest : public SimDriverTest
{
protected:
    // One schema for each direction, with different names, so a mix-up of the two caches shows in
    // the names even though both counts are 1.
    SimInlineTest()
        : SimDriverTest(InlineConfig(Schema(QStringLiteral("RoomCheckSchema_O"), QStringLiteral("RoomCheck"))
                                     + Schema(QStringLiteral("RoomStateSchema_I"), QStringLiteral("RoomState"))))
    {
    }
};

TEST_F(SimInlineTest, InlineSchemasGoToTheCacheOfTheirDirection)
{
    start(QStringLiteral("QOR1"));
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 1);
    EXPECT_EQ(driver.XmlOut()->GetSchemaName(0), QStringLiteral("RoomCheckSchema_O"));
    EXPECT_EQ(driver.XmlIn()->SchemaItemNum(), 1);
    EXPECT_EQ(driver.XmlIn()->GetSchemaName(0), QStringLiteral("RoomStateSchema_I"));
}

class SimBadInlineTest : public SimDriverTest
{
protected:
    // The valid schema stands before the one without a direction suffix, which lets the test see
    // how far the loading got.
    SimBadInlineTest()
        : SimDriverTest(InlineConfig(Schema(QStringLiteral("RoomCheckSchema_O"), QStringLiteral("RoomCheck"))
                                     + Schema(QStringLiteral("RoomCheck"), QStringLiteral("RoomCheck"))))
    {
    }
};

TEST_F(SimBadInlineTest, AnInlineSchemaWithoutDirectionEndsTheLoading)
{
    // The driver is set up by hand here, so that SetSchemaCache can be called directly inside the
    // try block and its error caught.
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    driver.SetParseEvt(&sink);
    ASSERT_TRUE(driver.Init(col));
    try {
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
        // FAIL returns from the test body, so the checks below the try block run only after the
        // error was caught.
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue);
        EXPECT_TRUE(error.source().startsWith(QStringLiteral("ParseSimClass/SetSchemaCache/")));
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Invalid InlineSchema in ")));
    }
    // What was loaded before the bad schema stays in the cache; the error does not roll it back.
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 1);
    // LinkStart, which loads the schemas, reports the error through Send.
    form.linkState = -3;
    col.set(QStringLiteral("ObjForm"), Variant::object(&form));
    // Send changes this value in place. It starts at 0, so a bit found afterwards was set by the
    // call.
    qint32 result = 0;
    driver.Send(linkRecord(QStringLiteral("LinkStart")), result);
    EXPECT_EQ(result & 0x40, 0x40);
    // The sink was never cleared, so this covers the whole test: LinkDescription is the only
    // document the driver raised.
    EXPECT_EQ(sink.roots(), QStringList{QStringLiteral("LinkDescription")});
}

TEST_F(SimDriverTest, ThePlayedTypeLendsItsDriversSchemas)
{
    // The type list and the real drivers must be in place before the driver resolves KOVA to the
    // ParseKovaClass named in the monitor line below.
    InitFktLogoList();
    RegisterPmsLinkDrivers(DriverFactory::instance());
    set(typePath(QStringLiteral("QOR1")), QStringLiteral("SimFktLogo"), QStringLiteral("KOVA"));
    start(QStringLiteral("QOR1"));
    // Drops the lines recorded during the start, so the monitor line found below comes from the
    // explicit SetSchemaCache call.
    sink.clear();
    // Fresh caches keep the count free of schemas that the start put into the driver's own ones.
    XmlDocClass out;
    XmlDocClass in;
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    driver.SetSchemaCache(&out, &in);
    EXPECT_TRUE(sink.monOf(MonMessLvl3).contains(
        QStringLiteral("SetSchemaCache: get the Schemas via SimFktLogo=\"KOVA\" from \"ParseKovaClass\"")));
    // Only the sum is checked, so the test does not depend on how many schemas the played type has
    // or how they are split.
    EXPECT_GT(out.SchemaItemNum() + in.SchemaItemNum(), 0);
}

TEST(SimulatorRegistration, TheFactoriesCreateTheSimulatedLayers)
{
    RegisterSimulator();
    const auto *driver = DriverFactory::instance().find(QStringLiteral("ParseSIM"));
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(bool(driver->create));
    // The created object belongs to a temporary that lives until the end of this statement, so the
    // cast pointer may be compared with null but not kept.
    EXPECT_NE(dynamic_cast<ParseSimClass *>(driver->create().get()), nullptr);
    const auto *framing = FramingFactory::instance().find(FramingKey(QStringLiteral("LLC_SIM")));
    ASSERT_NE(framing, nullptr);
    EXPECT_NE(dynamic_cast<ProtSimClass *>((*framing)().get()), nullptr);
    const auto *transport = TransportFactory::instance().find(
        TransportClassName(QStringLiteral("SIM"), QStringLiteral("QOR")));
    ASSERT_NE(transport, nullptr);
    EXPECT_NE(dynamic_cast<CommSimClass *>((*transport)().get()), nullptr);
}

} // namespace
