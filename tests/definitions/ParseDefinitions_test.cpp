// The driver node: type code, common items, creation through the driver
// factory and the stems that still have no driver.
#include "DefinitionTestKit.h"

#include "core/ObjPropertyCol.h"
#include "core/DeclarationDefaults.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/DriverStems.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <iostream>

using namespace qor;
using namespace qortest;

namespace {

// A driver that only tells which stem created it.
class FakeDriver : public ParseMainClass
{
public:
    // Inside the initializer's parentheses the name means the parameter, which hides the member,
    // so the moved text is the caller's copy and the member takes it over.
    explicit FakeDriver(QString stem) : stem(std::move(stem)) {}
    QString stem;
};

// Holds the driver slot and the description that DefParseObject fills. The slot lives through a
// whole test, so a second declaration starts with the driver of the first one still in it.
class ParseDefinitionsTest : public DefinitionTest
{
protected:
    // The factory is emptied and registered anew before the two fakes go in, so that only
    // ParseKOVA and ParseSIM can create a driver here. The tests for missing drivers rest on the
    // other stems having no creator.
    void SetUp() override
    {
        DefinitionTest::SetUp();
        InitFktLogoList();
        DriverFactory::instance().clear();
        RegisterDrivers();
        for (const char *stem : {"ParseKOVA", "ParseSIM"}) {
            const QString name = QString::fromLatin1(stem);
            // The name is captured by value because the factory keeps the creator after this loop
            // pass has ended; a reference would dangle.
            DriverFactory::instance().setCreator(name, [name] { return std::make_unique<FakeDriver>(name); });
        }
    }
    // The factory is one shared instance, so fakes left in it would reach the tests that run
    // afterwards. The base class is torn down last, in reverse order of SetUp.
    void TearDown() override
    {
        DriverFactory::instance().clear();
        RegisterDrivers();
        DefinitionTest::TearDown();
    }
    // Passes the object name only, so the type code has to come from the configuration or from its
    // default. The result is the number DefParseObject returns; with the raise flag the same
    // problem arrives as a RaisedError instead.
    qint32 declare(const QString &objName, bool raise = false)
    {
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        return DefParseObject(driver, objects, &editor, desc, raise);
    }
    // A dynamic_cast of a null pointer gives null, so an empty result means either no driver or
    // one that is not a FakeDriver. Tests that expect no driver therefore compare the pointer
    // itself.
    QString createdStem() const
    {
        const auto *fake = dynamic_cast<const FakeDriver *>(driver.get());
        return fake ? fake->stem : QString();
    }

    std::unique_ptr<ParseMainClass> driver;
    QString desc;
};

const QString PmsParse = QStringLiteral("./QOR5/PMS1/PARSE");
const QString QorParse = QStringLiteral("./QOR5/QOR1/PARSE");
// The nodes have no PARSE child, so whatever a test finds below one was written by the
// declaration.
const QString Fresh = QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>");

TEST_F(ParseDefinitionsTest, FreshPmsNodeBecomesAKovaLink)
{
    load(Fresh);
    declare(QStringLiteral("PMS1"));
    EXPECT_EQ(attr(PmsParse, QStringLiteral("FktLogo")), QStringLiteral("KOVA"));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseKOVA"));
    EXPECT_EQ(GetParseCharSetDef(), 1);
    // The PMS side has exactly the four common items, then the Kova group's.
    EXPECT_EQ(definitions(PmsParse),
              QStringList({"FktLogo", "Simulation", "XmlPackEmptyAttr", "XmlDecl", "InLineSchema", "ParseCharSet"}));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
             {"Simulation", "Y"}, {"XmlPackEmptyAttr", "Y"}, {"XmlDecl", "N"}, {"InLineSchema", "N"}})
        EXPECT_EQ(attr(PmsParse, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    // These two items belong to the device side only; the test of the fresh device node expects
    // both of them.
    EXPECT_FALSE(has(PmsParse, QStringLiteral("LA_TimeOut")));
    EXPECT_FALSE(has(PmsParse, QStringLiteral("GetParseConfig")));
    EXPECT_EQ(attr(PmsParse + QStringLiteral("/KOVA/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("The Application layer setup for KOVA"));
    EXPECT_EQ(attr(PmsParse + QStringLiteral("/CONFIG/FktLogo"), QStringLiteral("Image")),
              QStringLiteral("SheetMainInit"));

    // In database mode the PMS side defaults to the interface server.
    platform.dbs = true;
    // The document is loaded again because the first half has stored KOVA, and a stored type would
    // hide the new default. SERV has no creator in this fixture, so the call throws even without
    // the raise flag, but only after the type code was written.
    load(Fresh);
    EXPECT_THROW(declare(QStringLiteral("PMS1")), RaisedError);
    EXPECT_EQ(attr(PmsParse, QStringLiteral("FktLogo")), QStringLiteral("SERV"));
}

TEST_F(ParseDefinitionsTest, FreshDeviceNodeBecomesTheSimulator)
{
    load(Fresh);
    // The three defaults are set to values that differ from their reset values, so the checks
    // below can pass only if the declaration itself resets them.
    SetDoublePostingTypeDef(QStringLiteral("ParseRec"));
    SetSingleThreadDef(5);
    SetDoublePostingSizeDef(3);
    // The simulator has no option group yet: the result is the last item's.
    EXPECT_EQ(declare(QStringLiteral("QOR1")), Config_AttrNotFound);
    EXPECT_EQ(attr(QorParse, QStringLiteral("FktLogo")), QStringLiteral("SIM"));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseSIM"));
    // The module defaults of the tail start from their reset values.
    EXPECT_EQ(GetDoublePostingTypeDef(), QStringLiteral("ProtRec"));
    EXPECT_EQ(GetSingleThreadDef(), 0);
    EXPECT_EQ(GetDoublePostingSizeDef(), 0);
    EXPECT_EQ(GetParseCharSetDef(), 0);
    EXPECT_EQ(attr(QorParse, QStringLiteral("GetParseConfig")), QStringLiteral("GetParseConfig"));
    EXPECT_EQ(attr(QorParse, QStringLiteral("LA_TimeOut")), QStringLiteral("3000"));
    // The simulator's own options fill the type node; a driver without posting
    // schemas gets no double-posting entries.
    const QStringList simItems = definitions(QorParse + QStringLiteral("/SIM"));
    // Only the first three names are compared, so further items of the simulator may follow them.
    EXPECT_EQ(simItems.mid(0, 3), QStringList({"AutoSimMode", "InterfaceFamily", "SimFktLogo"}));
    EXPECT_FALSE(simItems.contains(QStringLiteral("DoublePostingType")));
    QStringList deviceTypes;
    GetFktLogoList(QStringLiteral("QOR"), deviceTypes);
    EXPECT_EQ(suggestions(QorParse, QStringLiteral("FktLogo")), deviceTypes);
}

TEST_F(ParseDefinitionsTest, RaiseFlagEndsWithAnEmptyDriver)
{
    load(Fresh);
    // A driver from an earlier call is put in place so that the null check at the end proves that
    // the failing call empties the slot.
    driver = std::make_unique<FakeDriver>(QStringLiteral("old"));
    try {
        declare(QStringLiteral("QOR1"), true);
        // Without this line the test would also pass when declare returns normally and the catch
        // block never runs.
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_AttrNotFound);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
        EXPECT_EQ(error.description(),
                  QStringLiteral("Attribute not found in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/PARSE/FktLogo>"));
    }
    EXPECT_EQ(driver, nullptr);
    // FktLogo is the first missing item: its default is written, then the error is raised.
    // Simulation, a later item, is therefore never reached.
    EXPECT_EQ(attr(QorParse, QStringLiteral("FktLogo")), QStringLiteral("SIM"));
    EXPECT_FALSE(has(QorParse, QStringLiteral("Simulation")));
}

TEST_F(ParseDefinitionsTest, CommonItemsRepairTheirValues)
{
    // Three nodes hold three kinds of stored timeout: 2500 is accepted and stays, while 500 and
    // the text abc are both replaced by the default 3000. The unknown XmlDecl value falls back to
    // N.
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"SIM\" LA_TimeOut=\"2500\" XmlDecl=\"maybe\"/></QOR1><QOR2><PARSE "
                        "FktLogo=\"SIM\" LA_TimeOut=\"500\"/></QOR2><QOR3><PARSE FktLogo=\"SIM\" "
                        "LA_TimeOut=\"abc\"/></QOR3><PMS1/><GENERAL/></QOR5>"));
    declare(QStringLiteral("QOR1"));
    declare(QStringLiteral("QOR2"));
    declare(QStringLiteral("QOR3"));
    EXPECT_EQ(attr(QorParse, QStringLiteral("LA_TimeOut")), QStringLiteral("2500"));
    EXPECT_EQ(attr(QorParse, QStringLiteral("XmlDecl")), QStringLiteral("N"));
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR2/PARSE"), QStringLiteral("LA_TimeOut")), QStringLiteral("3000"));
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR3/PARSE"), QStringLiteral("LA_TimeOut")), QStringLiteral("3000"));
}

TEST_F(ParseDefinitionsTest, TypeWithoutADriverYetIsANumberedError)
{
    // CSB is a known type code, but this fixture gives its stem no creator. The error comes from
    // the creation step, which runs after the items are declared, so Simulation is present
    // although the call fails.
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"CSB\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    try {
        declare(QStringLiteral("QOR1"));
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_NotSupported);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
        EXPECT_TRUE(error.description().contains(QStringLiteral("ParseCSBClass"))) << error.description().toStdString();
    }
    // The node is declared all the same.
    EXPECT_EQ(attr(QorParse, QStringLiteral("Simulation")), QStringLiteral("Y"));
    EXPECT_EQ(driver, nullptr);
}

TEST_F(ParseDefinitionsTest, CreationOnlyLeavesTheConfigurationAlone)
{
    load(Fresh);
    const QString before = GetConfDoc().Xml();
    ObjPropertyCol objects;
    // The type code and the stem differ: KOVA_PBX is served by ParseKOVA, so the expected stem
    // also proves that the code was looked up.
    objects.set(QStringLiteral("FktLogo"), QStringLiteral("KOVA_PBX"));
    desc = QStringLiteral("kept");
    // The null editor selects creation without declaration. The raise flag is set, yet the missing
    // items of the fresh document raise nothing because none of them is looked at.
    DefParseObject(driver, objects, nullptr, desc, true);
    EXPECT_EQ(createdStem(), QStringLiteral("ParseKOVA"));
    EXPECT_EQ(GetConfDoc().Xml(), before);
    EXPECT_EQ(desc, QStringLiteral("kept"));
    EXPECT_FALSE(GetConfChanged());

    // An unknown type creates nothing and is no error.
    objects.set(QStringLiteral("FktLogo"), QStringLiteral("NO_SUCH_TYPE"));
    // The slot still holds the driver of the previous call, so the null check shows that an
    // unknown type clears it. CSB below is known but has no creator, and that case does raise.
    DefParseObject(driver, objects, nullptr, desc, true);
    EXPECT_EQ(driver, nullptr);
    objects.set(QStringLiteral("FktLogo"), QStringLiteral("CSB"));
    EXPECT_THROW(DefParseObject(driver, objects, nullptr, desc, true), RaisedError);
}

TEST_F(ParseDefinitionsTest, CoreStemsAreRegistered)
{
    // A factory of its own is used, because the shared one already holds the other registered
    // stems and the fakes, which would spoil the count.
    DriverFactory factory;
    RegisterCoreDrivers(factory);
    EXPECT_EQ(factory.stems(), CoreDriverStems());
    EXPECT_EQ(factory.stems().size(), 12);
    for (const QString &stem : CoreDriverStems())
        EXPECT_TRUE(GetParserNameList().contains(stem)) << stem.toStdString();
}

} // namespace

namespace {

// Every type code names its type node, so each must make an element name.
TEST_F(ParseDefinitionsTest, EveryTypeCodeMakesATypeNode)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE/></QOR1><PMS1/><GENERAL/></QOR5>"));
    QStringList codes;
    QStringList pmsCodes;
    GetFktLogoList(QStringLiteral("QOR"), codes);
    GetFktLogoList(QStringLiteral("PMS"), pmsCodes);
    codes += pmsCodes;
    // A code listed on both sides would make only one node, so duplicates have to go before the
    // number of codes is compared with the number of children.
    codes.removeDuplicates();
    DefinitionRun run(editor, desc, false, QStringLiteral("QOR1"));
    QStringList refused;
    for (const QString &code : codes) {
        try {
            run.folder(code, QorParse + QLatin1Char('/') + code, QString());
        } catch (const RaisedError &) {
            // Refused codes are collected instead of ending the test at the first one, so a single
            // run names them all.
            refused.append(code);
        }
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u' ').toStdString();
    // PARSE starts without children, so equal counts mean that each code has made a node of its
    // own.
    EXPECT_EQ(NodeChildNames(QorParse).size(), codes.size());
}

} // namespace
