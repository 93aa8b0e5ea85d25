// The option groups of the telephone-switch and voicemail drivers: their
// items and defaults, the charge-port switch to the field-position driver,
// the pool-type walks, the record configuration, the double-posting items
// and the repair of stored values.
#include "DriverOptionTestKit.h"

#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/PbxDriverOptions.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qor;
using namespace qortest;

namespace {

class PbxDriverOptionsTest : public DriverOptionTest
{
};

// Every driver stem of the telephone-switch and voicemail options, and the
// two call-record layouts.
const QStringList PbxStems = {
    "ParseA15", "ParseA24", "ParseA26", "ParseA44", "ParseA4L", "ParseABC", "ParseAOM", "ParseATD", "ParseATV",
    "ParseAVC", "ParseCBX", "ParseCCI", "ParseCOR", "ParseCSB", "ParseDAS", "ParseDIS", "ParseDP3", "ParseDPS",
    "ParseDTW", "ParseEBP", "ParseER1", "ParseF96", "ParseFCS", "ParseGFX", "ParseH20", "ParseHC3", "ParseHCX",
    "ParseHIS", "ParseINF", "ParseIPX", "ParseIWA", "ParseM18", "ParseM1G", "ParseM2K", "ParseMTX", "ParseLAS",
    "ParseN24", "ParseN2A", "ParseN2S", "ParseN7M", "ParseNK1", "ParseNKT", "ParseO18", "ParseS20", "ParseS25",
    "ParseSAT", "ParseSCV", "ParseSLB", "ParseSLV", "ParseSOP", "ParseTEB", "ParseTIG", "ParseTNA", "ParseTNM",
    "ParseTNO", "ParseTNS", "ParseTNU", "ParseTP2"};

TEST_F(PbxDriverOptionsTest, EveryStemHasAnOptionGroup)
{
    // Lists compare position by position, so both sides are sorted first; the order of the option
    // table is not part of this check.
    QStringList expected = PbxStems;
    expected.sort();
    QStringList table = PbxOptionStems();
    table.sort();
    EXPECT_EQ(table, expected);
    const DriverFactory &factory = DriverFactory::instance();
    for (const QString &stem : PbxStems + QStringList{"ParseUNI", "ParsePRN"}) {
        const DriverEntry *entry = factory.find(stem);
        // This has to be an ASSERT, since the entry is dereferenced on the next line.
        ASSERT_NE(entry, nullptr) << stem.toStdString();
        EXPECT_TRUE(entry->declareOptions) << stem.toStdString();
        EXPECT_TRUE(GetParserNameList().contains(stem)) << stem.toStdString();
    }
    // Registering the groups keeps a creator already entered.
    EXPECT_TRUE(factory.hasCreator(QStringLiteral("ParseA44")));
    // Stems compare with their letter case.
    EXPECT_EQ(factory.find(QStringLiteral("Parsea15")), nullptr);
}

// Every default passes its own check: an object declared once declares
// again without a repair, also with the raise flag, on both ports.
TEST_F(PbxDriverOptionsTest, EveryDefaultPassesItsOwnCheck)
{
    QStringList types;
    GetFktLogoList(QStringLiteral("QOR"), types);
    const QStringList stems = PbxOptionStems() + QStringList{"ParseUNI", "ParsePRN"};
    int checked = 0;
    for (const QString &type : types) {
        // The device list also contains types of other drivers. They are skipped here, and the
        // count at the end makes sure that the filter has not skipped too many.
        if (!stems.contains(GetParserName(type)))
            continue;
        for (const char *port : {"0", "1"}) {
            SCOPED_TRACE((type + QLatin1Char(' ') + QLatin1String(port)).toStdString());
            // The port is stored as an attribute of the type node, for example
            // A24_PortSelection="0", so that both branches of the charge-port switch are walked.
            // The common items are stored as well, so nothing outside the option group can raise
            // in the second call.
            loadType(type, type + QStringLiteral("_PortSelection=\"") + QLatin1String(port) + QLatin1Char('"'),
                     QString(), CommonItems);
            declare();
            // The first declaration writes the missing items and reports them. Those reports are
            // dropped so that the list holds only what the second declaration finds.
            repairs.clear();
            EXPECT_NO_THROW(declare(true));
            // Every remaining repair is reported on its own, which names all the defaults that
            // fail their check and not just the first.
            for (const ConfRepair &repair : repairs)
                ADD_FAILURE() << repair.description.toStdString();
            ++checked;
        }
    }
    // 92 telephone-switch and voicemail types, 168 field-position and two
    // printer-port types.
    EXPECT_EQ(checked, 2 * (92 + 168 + 2));
}

// One expected item value. The pointers refer to string literals, which live as long as the
// program, so copying the struct is harmless.
struct Expected
{
    const char *node; // below ./QOR5/QOR1/
    const char *item;
    const char *value;
};

// One row of the table below: the items to find in the document, and the module defaults that the
// option group must leave behind for the common tail.
struct TypeCase
{
    const char *fktLogo;
    const char *stem;
    QList<Expected> items;
    QStringList absent; // items of the type node that must not be there
    // The code-page kind left in the module default, not the stored text: for kind 2 the test
    // expects ParseCharSet to be 20127.
    qint32 charSet;
    const char *diacritical;
    // Stands for both control ranges, 00 to 08 and 09 to 1F, which have the same default in each
    // of these rows.
    const char *control;
    // The module default, which can differ from the item of the same name: CSB leaves 1 here while
    // its stored DoublePostingSize is 0.
    qint16 doublePostingSize;
};

// A fresh object of each type gets its driver's items with their defaults.
const QList<TypeCase> TypeCases = {
    {"A15", "ParseA15",
     {{"PARSE/A15", "A15_PortSelection", "1"}, {"PARSE/Language", "Lang_Default", "0"},
      {"PARSE/Language", "Lang_JA", "0"}, {"PARSE/VIP", "VIP_Default", "0"}},
     {},
     2, "GE_UML", "46", 0},
    {"CSB", "ParseCSB",
     {{"PARSE/CSB", "CSB_SwapMode", "2"}, {"PARSE/CSB", "CSB_MinibarMode", "0"},
      {"PARSE/CSB/DID_PoolTypes", "CSB_TypeForPool_1", "T"}, {"PARSE/Language", "Lang_Default", "01"},
      {"PARSE/VIP", "VIP_Default", "0"}, {"PARSE/CSB", "DoublePostingSize", "0"}},
     {"DoublePostingType"},
     2, "GE_UML", "46", 1},
    {"DAS", "ParseDAS",
     {{"PARSE/DAS", "DAS_UseExtendedRecordsIDs", "Y"}, {"PARSE/DAS", "DAS_RoomStatusRecordFormat", "0"}},
     {"DoublePostingSize"},
     0, "", "", 0},
    {"M11", "ParseHIS",
     {{"PARSE/M11", "M11_ProcessIncomingRecords", "Y"}, {"PARSE/M11", "M11_UnitPosition", "0"},
      {"PARSE/M11", "M11_RecordFormat", "0"}, {"PARSE/VIP", "VIP_Default", "1"},
      {"PARSE/M11/RecCfg", "M11_RecCfg_Delimiter", "/"}},
     {},
     2, "GE_UML", "", 0},
    {"INF", "ParseINF", {{"PARSE/Language", "Lang_Default", " "}, {"PARSE/VIP", "VIP_Default", " "}}, {}, 2,
     "GE_UML", "46", 1},
    {"S25", "ParseS25",
     {{"PARSE/S25", "S25_PortSelection", "0"}, {"PARSE", "ReInit_On_LnkErr", "Y"},
      {"PARSE/S25", "S25_CommandTimeout", "10000"}, {"PARSE/S25", "S25_COS_Bar", "11"},
      {"PARSE/S25", "S25_COS_Unbar", "9"}},
     {"ReInit_On_LnkErr"},
     0, "GE_UML", "46", 0},
    {"SAT", "ParseSAT",
     {{"PARSE/SAT", "SAT_ProtocolMode", "0"}, {"PARSE/Language", "Lang_Default", "1"},
      {"PARSE/VIP", "VIP_Default", "0"}},
     {},
     2, "GE_UML", "", 0},
    // The wake-up record carries the guest's language from the folder.
    {"HC3", "ParseHC3", {{"PARSE/HC3", "HC3_MinibarMode", "0"}, {"PARSE/Language", "Lang_Default", "0"}}, {}, 2,
     "GE_UML", "", 0},
    {"TNS", "ParseTNS",
     {{"PARSE", "ReInit_On_LnkErr", "P"}, {"PARSE/TNS", "TNS_MandantenNummer", "01"},
      {"PARSE/TNS", "TNS_IntegralKennung", "TN"}, {"PARSE/TNS", "TNS_WakeSource", "0"},
      {"PARSE/Language", "Lang_Default", "0"}},
     {},
     2, "GE_UML", "", 0},
    {"TP2", "ParseTP2",
     {{"PARSE/TP2", "TP2_PortSelection", "1"}, {"PARSE", "ReInit_On_LnkErr", "Y"},
      {"PARSE/TP2", "TP2_CommandTimeout", "60000"}, {"PARSE/TP2", "TP2_PasswordAnswer_TimeOut", "20000"},
      {"PARSE/TP2", "TP2_MinibarAccessCode", "*85"}, {"PARSE/TP2", "TP2_MinibarDataLength", "3"},
      {"PARSE/TP2", "TP2_Checkout_COS", "25"}},
     {},
     0, "GE_UML", "46", 1},
    {"TNU", "ParseTNU",
     {{"PARSE/TNU", "TNU_FixedChargeForLocalCalls", "N"}, {"PARSE/TNU", "TNU_LocalCalls_MaxDigits", "5"},
      {"PARSE/TNU/VM_TimePeriod", "TNU_VM_TimePeriod_Default", ""}, {"PARSE/TNU/VM_TimePeriod", "TNU_VM_TimePeriod_0", ""},
      {"PARSE/TNU", "DoublePostingSize", "0"}},
     {},
     2, "GE_UML", "", 0},
    {"TNA", "ParseTNA",
     {{"PARSE/TNA", "TNA_PortMode", "0"}, {"PARSE/TNA", "TNA_SendLength", "9"}, {"PARSE/TNA", "TNA_ChargeFormat", "0"}},
     {"DoublePostingSize"},
     0, "", "", 0},
};

TEST_F(PbxDriverOptionsTest, FreshObjectGetsItsDriversItems)
{
    for (const TypeCase &type : TypeCases) {
        SCOPED_TRACE(type.fktLogo);
        const QString fktLogo = QString::fromLatin1(type.fktLogo);
        // Each row starts from a newly loaded document, so items of the previous type cannot
        // satisfy the checks of this one.
        loadType(fktLogo);
        EXPECT_NO_THROW(declare());
        EXPECT_EQ(createdStem(), QString::fromLatin1(type.stem));
        for (const Expected &expected : type.items) {
            const QString path = QStringLiteral("./QOR5/QOR1/") + QString::fromLatin1(expected.node);
            const QString item = QString::fromLatin1(expected.item);
            // Presence is checked apart from the value because some expected values are empty,
            // such as the TNU time periods; an empty text alone would not prove that the item is
            // there.
            EXPECT_TRUE(has(path, item)) << expected.item;
            EXPECT_EQ(attr(path, item), QString::fromLatin1(expected.value)) << expected.item;
            EXPECT_FALSE(help(path, item).isEmpty()) << expected.item;
        }
        // Only the type node is searched. S25 can therefore expect ReInit_On_LnkErr below PARSE
        // and still list it as absent here.
        for (const QString &item : type.absent)
            EXPECT_FALSE(has(typePath(fktLogo), item)) << item.toStdString();
        EXPECT_EQ(GetParseCharSetDef(), type.charSet);
        EXPECT_EQ(CharPlaceHolderDefaults().diacritical, QString::fromLatin1(type.diacritical));
        EXPECT_EQ(CharPlaceHolderDefaults().control00To08, QString::fromLatin1(type.control));
        EXPECT_EQ(CharPlaceHolderDefaults().control09To1F, QString::fromLatin1(type.control));
        EXPECT_EQ(GetDoublePostingSizeDef(), type.doublePostingSize);
        // The common tail declares from them.
        const QString control = QString::fromLatin1(type.control);
        // The control text is filled in twice. With GE_UML and 46 the result is |GE_UML|46|46, and
        // with both defaults empty, as for DAS, it is three bare separators.
        EXPECT_EQ(attr(ParsePath, QStringLiteral("CharPlaceHolder_Def")),
                  QStringLiteral("|%1|%2|%2").arg(QString::fromLatin1(type.diacritical), control));
        if (type.charSet == 2) {
            EXPECT_EQ(attr(ParsePath, QStringLiteral("ParseCharSet")), QStringLiteral("20127"));
        }
    }
}

TEST_F(PbxDriverOptionsTest, ItemsKeepTheirTableOrderSheetsAndSuggestions)
{
    loadType(QStringLiteral("TP2"));
    declare();
    const QString tp2 = typePath(QStringLiteral("TP2"));
    // The comparison is by position, so moving an item within the driver's table fails here.
    // ReInit_On_LnkErr is missing from the list because it is declared on the PARSE node.
    EXPECT_EQ(definitions(tp2),
              QStringList({"TP2_PortSelection", "TP2_CommandTimeout", "TP2_PasswordAnswer_TimeOut",
                           "TP2_AliveRequest_TimeOut", "TP2_MinibarAccessCode", "TP2_MinibarDataLength",
                           "TP2_RoomstatusAccessCode", "TP2_WakeupAccessCode", "TP2_Checkin_COS", "TP2_Checkout_COS",
                           "TP2_Password"}));
    EXPECT_EQ(suggestions(tp2, QStringLiteral("TP2_PortSelection")), QStringList({"1", "2"}));
    EXPECT_EQ(sheet(tp2, QStringLiteral("TP2_PortSelection")), QStringLiteral("SheetSpecInit"));
    EXPECT_EQ(sheet(ParsePath, QStringLiteral("ReInit_On_LnkErr")), QStringLiteral("SheetStdInit"));
    EXPECT_EQ(help(tp2, QStringLiteral("TP2_PortSelection")),
              QStringLiteral("Port selection --> \"1\" = PMS port (default),  \"2\" = Charge port"));

    loadType(QStringLiteral("A44"));
    declare();
    const QString a44 = typePath(QStringLiteral("A44"));
    // A44 has items on two different sheets. Checking one of each shows that the sheet is taken
    // from the item and not from a common setting.
    EXPECT_EQ(sheet(a44, QStringLiteral("A44_RoomStatusLength")), QStringLiteral("SheetSpec"));
    EXPECT_EQ(sheet(a44, QStringLiteral("A44_DecimalPlaces")), QStringLiteral("SheetSpecInit"));
    EXPECT_EQ(attr(a44, QStringLiteral("UseUnits")), QStringLiteral("0"));
    EXPECT_EQ(suggestions(a44, QStringLiteral("A44_DND_Enable_Value")), QStringList({"1", "2"}));
}

TEST_F(PbxDriverOptionsTest, CreationOnlyDeclaresNothing)
{
    // The stored port would lead a declaration to the field-position driver. Creation alone still
    // gives ParseA24, since the switch happens while the options are declared.
    loadType(QStringLiteral("A24"), QStringLiteral("A24_PortSelection=\"1\""));
    const QString before = GetConfDoc().Xml();
    // An arbitrary value that the call must leave alone; an option group that ran by mistake would
    // overwrite it.
    SetParseCharSetDef(7);
    ObjPropertyCol objects;
    objects.set(QStringLiteral("FktLogo"), QStringLiteral("A24"));
    DefParseObject(driver, objects, nullptr, desc, true);
    EXPECT_EQ(createdStem(), QStringLiteral("ParseA24"));
    EXPECT_EQ(GetConfDoc().Xml(), before);
    EXPECT_FALSE(GetConfChanged());
    EXPECT_EQ(GetParseCharSetDef(), 7);
}

// One type with a charge port, described by an item that must disappear on that port and by two
// values that must be found there instead.
struct PortCase
{
    const char *fktLogo;
    const char *ownItem;  // an item of the driver after its port selection
    const char *uniValue; // the clone's ExtentionStart
    qint32 charSet;       // code-page kind on the clone's path
};

// Each case runs twice, first on port 1 and then on port 0, and checks that every port gets its
// own items and none of the other's.
TEST_F(PbxDriverOptionsTest, ChargePortHandsTheObjectToTheFieldPositionDriver)
{
    const QList<PortCase> cases = {
        {"A24", "A24_CommandTimeout", "5", 0},   {"ATD", "ATD_CoveragePath", "0", 2},
        {"ATD_PCP", "ATD_PCP_AllowDbSwap", "0", 2}, {"CBX", "CBX_RoomNumLenght", "21", 0},
        {"F96", "F96_Model", "26", 2},           {"HCX_IAT", "HCX_IAT_Model", "17", 0},
        {"LAS", "LAS_RecordFormat", "0", 2},     {"M2K_TRX", "M2K_TRX_SwapMode", "24", 2},
        {"MS2", "MS2_SwapMode", "24", 2},        {"NK1", "NK1_RoomNumLenght", "17", 0},
        {"S25", "S25_CommandTimeout", "5", 0},
    };
    for (const PortCase &port : cases) {
        SCOPED_TRACE(port.fktLogo);
        const QString fktLogo = QString::fromLatin1(port.fktLogo);
        const QString path = typePath(fktLogo);
        // Item names begin with the full type code and not with the stem, so ATD_PCP gives
        // ATD_PCP_PortSelection.
        const QString item = fktLogo + QStringLiteral("_PortSelection");

        loadType(fktLogo, item + QStringLiteral("=\"1\""));
        declare();
        EXPECT_EQ(createdStem(), QStringLiteral("ParseUNI"));
        EXPECT_EQ(attr(path + QStringLiteral("/Posting"), fktLogo + QStringLiteral("_ExtentionStart")),
                  QString::fromLatin1(port.uniValue));
        EXPECT_TRUE(has(path, fktLogo + QStringLiteral("_StopSeqCharList")));
        // The switch's own items after the port selection must be missing in all the places they
        // could go: the type node, the PARSE node and the language folder.
        EXPECT_FALSE(has(path, QString::fromLatin1(port.ownItem)));
        EXPECT_FALSE(has(ParsePath, QStringLiteral("ReInit_On_LnkErr")));
        EXPECT_FALSE(has(LanguagePath, QStringLiteral("Lang_Default")));
        EXPECT_FALSE(has(path, QStringLiteral("DoublePostingSize")));
        // The kind is not the same for all cases: ATD ends with 2 on the charge port, A24 with 0.
        // That is why it is a column of the table.
        EXPECT_EQ(GetParseCharSetDef(), port.charSet);
        // The layout's own double-posting defaults win over the switch's.
        EXPECT_EQ(GetDoublePostingSizeDef(), 0);

        // Loading again removes the items of the charge port. Without it the check for a missing
        // ExtentionStart would find the one written above.
        loadType(fktLogo, item + QStringLiteral("=\"0\""));
        declare();
        // The stem is looked up because it cannot be formed from the type code: ATD_PCP, for
        // example, has no stem of that name in the list above.
        EXPECT_EQ(createdStem(), GetParserName(fktLogo));
        EXPECT_TRUE(has(path, QString::fromLatin1(port.ownItem)));
        EXPECT_FALSE(has(path + QStringLiteral("/Posting"), fktLogo + QStringLiteral("_ExtentionStart")));
    }
}

TEST_F(PbxDriverOptionsTest, ChargePortNeedsOnlyTheFieldPositionDriver)
{
    // The switch's own driver is not built, the field-position driver is: an
    // object on the charge port starts on the latter without an error.
    DriverFactory::instance().setCreator(QStringLiteral("ParseA24"), DriverCreator());
    loadType(QStringLiteral("A24"), QStringLiteral("A24_PortSelection=\"1\""));
    declare();
    ASSERT_EQ(createdStem(), QStringLiteral("ParseUNI"));
    // The first call has stored all the items, so with the raise flag only a complaint about the
    // missing ParseA24 driver could still throw.
    EXPECT_NO_THROW(declare(true));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseUNI"));

    // On its own port the missing driver is reported.
    loadType(QStringLiteral("A24"), QStringLiteral("A24_PortSelection=\"0\""));
    try {
        declare();
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_NotSupported);
    }
}

TEST_F(PbxDriverOptionsTest, PortSelectionOutsideItsValuesIsRepairedFirst)
{
    // The stored 7 is neither of the two ports. It becomes 0 before the switch is decided, so the
    // object stays with ParseF96 and gets that driver's items.
    loadType(QStringLiteral("F96"), QStringLiteral("F96_PortSelection=\"7\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("F96")), QStringLiteral("F96_PortSelection")), QStringLiteral("0"));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseF96"));
    EXPECT_EQ(attr(typePath(QStringLiteral("F96")), QStringLiteral("F96_AllowDbSwap")), QStringLiteral("M"));
    EXPECT_EQ(attr(ParsePath, QStringLiteral("ReInit_On_LnkErr")), QStringLiteral("N"));

    // With the common items in place the port selection is the first thing that can fail, so the
    // error is the one for an invalid value and not for a missing attribute.
    loadType(QStringLiteral("F96"), QStringLiteral("F96_PortSelection=\"7\""), QString(), CommonItems);
    try {
        declare(true);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue);
    }
    // The raise ends the call at the port selection, before the items that follow it are declared.
    EXPECT_FALSE(has(ParsePath, QStringLiteral("ReInit_On_LnkErr")));

    // A port selection without the charge-port switch keeps its own values.
    loadType(QStringLiteral("A15"), QStringLiteral("A15_PortSelection=\"3\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("A15")), QStringLiteral("A15_PortSelection")), QStringLiteral("3"));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseA15"));
}

TEST_F(PbxDriverOptionsTest, A24SetsItsPlaceHoldersOnlyOnItsOwnPath)
{
    loadType(QStringLiteral("A24"), QStringLiteral("A24_PortSelection=\"1\""));
    declare();
    // The charge-port path leaves the placeholder empty although the same type sets it on its own
    // port, so the assignment has to stay behind the switch.
    EXPECT_EQ(CharPlaceHolderDefaults().diacritical, QString());
    // No port is stored this time, so the selection takes its default and the declaration follows
    // the switch's own path.
    loadType(QStringLiteral("A24"));
    declare();
    EXPECT_EQ(CharPlaceHolderDefaults().diacritical, QStringLiteral("GE_UML"));
    EXPECT_EQ(CharPlaceHolderDefaults().control09To1F, QStringLiteral("46"));
    EXPECT_EQ(attr(LanguagePath, QStringLiteral("Lang_Default")), QStringLiteral("0"));
}

TEST_F(PbxDriverOptionsTest, EmptyPoolFolderGetsTheFirstPool)
{
    loadType(QStringLiteral("A44"), QString(), QStringLiteral("<DID_PoolTypes/>"));
    declare();
    const QString pools = typePath(QStringLiteral("A44")) + QStringLiteral("/DID_PoolTypes");
    // All attributes of the folder are listed here, not just the declared ones, so the check also
    // proves that nothing besides the first pool was written.
    EXPECT_EQ(NodeAttributeNames(pools), QStringList({"A44_TypeForPool_1"}));
    EXPECT_EQ(attr(pools, QStringLiteral("A44_TypeForPool_1")), QStringLiteral("0"));
    EXPECT_TRUE(help(pools, QStringLiteral("A44_TypeForPool_1")).startsWith(QStringLiteral("PMS PoolId=\"1\" to A44")));
    // The value 4 is not among the suggestions. The next test stores exactly that value to show
    // that A44 does not insist on them.
    EXPECT_EQ(suggestions(pools, QStringLiteral("A44_TypeForPool_1")), QStringList({"0", "1", "2", "3", "5", "6", "7"}));
    EXPECT_EQ(attr(pools + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("The DID pool types for A44"));

    // A folder that did not exist is created and filled the same way.
    loadType(QStringLiteral("CSB"));
    declare(false);
    EXPECT_EQ(attr(typePath(QStringLiteral("CSB")) + QStringLiteral("/DID_PoolTypes"),
                   QStringLiteral("CSB_TypeForPool_1")),
              QStringLiteral("T"));
}

TEST_F(PbxDriverOptionsTest, StoredPoolsAreDeclaredByTheirOwnNames)
{
    // The first placeholder is the type code, the second the value of pool 3 and the third the
    // value of pool 12. The attribute Other stands between the two pools to show that the walk
    // passes over foreign names.
    const QString content = QStringLiteral("<DID_PoolTypes %1_TypeForPool_3=\"%2\" Other=\"x\" %1_TypeForPool_12=\"%3\"/>");
    loadType(QStringLiteral("A44"), QString(), content.arg(QStringLiteral("A44"), QStringLiteral("4"), QStringLiteral("2")));
    declare();
    QString pools = typePath(QStringLiteral("A44")) + QStringLiteral("/DID_PoolTypes");
    // The pools keep the order and the numbers in which they are stored; they are neither sorted
    // nor renumbered.
    EXPECT_EQ(definitions(pools), QStringList({"A44_TypeForPool_3", "A44_TypeForPool_12"}));
    EXPECT_TRUE(help(pools, QStringLiteral("A44_TypeForPool_3")).startsWith(QStringLiteral("PMS PoolId=\"3\"")));
    EXPECT_TRUE(help(pools, QStringLiteral("A44_TypeForPool_12")).startsWith(QStringLiteral("PMS PoolId=\"2\"")));
    // The A44 suggestions are not binding; the other attribute is left alone.
    EXPECT_EQ(attr(pools, QStringLiteral("A44_TypeForPool_3")), QStringLiteral("4"));
    EXPECT_EQ(attr(pools, QStringLiteral("Other")), QStringLiteral("x"));
    // The first pool is added only to a folder without pools. Here two exist, so none is invented.
    EXPECT_FALSE(has(pools, QStringLiteral("A44_TypeForPool_1")));

    // CSB pools must be "T" or "F"; with the raise flag a bad one ends the call.
    loadType(QStringLiteral("CSB"), QStringLiteral("CSB_SwapMode=\"2\" CSB_MinibarMode=\"0\""),
             content.arg(QStringLiteral("CSB"), QStringLiteral("F"), QStringLiteral("X")), CommonItems);
    pools = typePath(QStringLiteral("CSB")) + QStringLiteral("/DID_PoolTypes");
    EXPECT_THROW(declare(true), RaisedError);
    // Pool 3 holds a valid F and passes. Pool 12 holds X, is set to T and then raises, so the
    // language folder, which comes later, gets no default.
    EXPECT_EQ(attr(pools, QStringLiteral("CSB_TypeForPool_3")), QStringLiteral("F"));
    EXPECT_EQ(attr(pools, QStringLiteral("CSB_TypeForPool_12")), QStringLiteral("T"));
    EXPECT_FALSE(has(LanguagePath, QStringLiteral("Lang_Default")));

    // A44 pool failures are never raised.
    loadType(QStringLiteral("A44"), QString(), QStringLiteral("<DID_PoolTypes/>"));
    // This call stores every item. Removing the one pool afterwards makes it the only thing
    // missing, so the call with the raise flag tests the pool walk alone.
    declare();
    GetConfDoc().RemoveItemSelection(typePath(QStringLiteral("A44")) + QStringLiteral("/DID_PoolTypes/@A44_TypeForPool_1"));
    EXPECT_NO_THROW(declare(true));
}

TEST_F(PbxDriverOptionsTest, NumericPoolsOfScvAndTextPoolsOfTig)
{
    // SCV pools are checked as numbers: abc is not one and becomes 0, while 7 is accepted.
    loadType(QStringLiteral("SCV"), QString(), QStringLiteral("<DID_PoolTypes SCV_TypeForPool_1=\"abc\" SCV_TypeForPool_2=\"7\"/>"));
    declare();
    const QString scv = typePath(QStringLiteral("SCV")) + QStringLiteral("/DID_PoolTypes");
    EXPECT_EQ(attr(scv, QStringLiteral("SCV_TypeForPool_1")), QStringLiteral("0"));
    EXPECT_EQ(attr(scv, QStringLiteral("SCV_TypeForPool_2")), QStringLiteral("7"));

    // The same 7 is refused for TIG, whose pools are checked as text against their suggestions,
    // and the default 1 takes its place.
    loadType(QStringLiteral("TIG"), QString(), QStringLiteral("<DID_PoolTypes TIG_TypeForPool_1=\"7\"/>"));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("TIG")) + QStringLiteral("/DID_PoolTypes"), QStringLiteral("TIG_TypeForPool_1")),
              QStringLiteral("1"));
}

TEST_F(PbxDriverOptionsTest, HisRecordConfiguration)
{
    loadType(QStringLiteral("M11"), QStringLiteral("M11_RecordFormat=\"0\""));
    declare();
    const QString recCfg = typePath(QStringLiteral("M11")) + QStringLiteral("/RecCfg");
    const QStringList items = definitions(recCfg);
    // This has to be an ASSERT, because first() and last() below must not be called on an empty
    // list.
    ASSERT_EQ(items.size(), 23);
    EXPECT_EQ(items.first(), QStringLiteral("M11_RecCfg_Delimiter"));
    EXPECT_EQ(items.last(), QStringLiteral("M11_RecCfg_Option"));
    // A sample of the 23 items, chosen to include two-digit codes, a letter code, a flag and items
    // that are empty by default.
    const QList<QPair<const char *, const char *>> defaults = {
        {"M11_RecCfg_CheckIn_1", "10"},  {"M11_RecCfg_CheckOut_3", "CO"}, {"M11_RecCfg_Unbar_2_All", "03"},
        {"M11_RecCfg_MessageOn_2", ""},  {"M11_RecCfg_DND", ""},          {"M11_RecCfg_CompressedFormat", "N"},
        {"M11_RecCfg_NameChange", "50"}, {"M11_RecCfg_Option", "0"}};
    for (const auto &[item, value] : defaults)
        EXPECT_EQ(attr(recCfg, QString::fromLatin1(item)), QString::fromLatin1(value)) << item;
    EXPECT_EQ(attr(recCfg + QStringLiteral("/CONFIG"), QStringLiteral("Name")), QStringLiteral("Record Configuration"));
    EXPECT_EQ(attr(recCfg + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("The record configuration for M11"));
    // Several items share one help text. Both Unbar variants must show the same, and the option
    // item repeats the text of the record format in the type node.
    EXPECT_EQ(help(recCfg, QStringLiteral("M11_RecCfg_Unbar_2_Local")), help(recCfg, QStringLiteral("M11_RecCfg_Unbar_2_All")));
    EXPECT_EQ(help(recCfg, QStringLiteral("M11_RecCfg_Option")),
              help(typePath(QStringLiteral("M11")), QStringLiteral("M11_RecordFormat")));
    // The record format stays as stored; a unit position outside its one
    // suggestion is kept.
    WriteConf(typePath(QStringLiteral("M11")), QStringLiteral("M11_UnitPosition"), false, QStringLiteral("1"));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("M11")), QStringLiteral("M11_UnitPosition")), QStringLiteral("1"));
}

TEST_F(PbxDriverOptionsTest, StoredValuesAreRepaired)
{
    // Three stored numbers with different outcomes: the command timeout 70000 is refused and
    // becomes 60000, the data length 1 becomes 3, and the alive timeout 65535 is accepted. The Z
    // goes to the PARSE node, where ReInit_On_LnkErr falls back to Y.
    loadType(QStringLiteral("TP2"),
             QStringLiteral("TP2_CommandTimeout=\"70000\" TP2_MinibarDataLength=\"1\" TP2_AliveRequest_TimeOut=\"65535\""),
             QString(), QStringLiteral("ReInit_On_LnkErr=\"Z\""));
    declare();
    const QString tp2 = typePath(QStringLiteral("TP2"));
    EXPECT_EQ(attr(ParsePath, QStringLiteral("ReInit_On_LnkErr")), QStringLiteral("Y"));
    EXPECT_EQ(attr(tp2, QStringLiteral("TP2_CommandTimeout")), QStringLiteral("60000"));
    EXPECT_EQ(attr(tp2, QStringLiteral("TP2_MinibarDataLength")), QStringLiteral("3"));
    EXPECT_EQ(attr(tp2, QStringLiteral("TP2_AliveRequest_TimeOut")), QStringLiteral("65535"));
    // The same run repairs several items, so the whole list is searched for the one entry instead
    // of relying on its position.
    bool reported = false;
    for (const ConfRepair &repair : repairs)
        reported |= repair.item == QStringLiteral("TP2_CommandTimeout") && repair.number == Config_InvValue;
    EXPECT_TRUE(reported);

    // Send length 11 and charge format 8 are replaced by 9 and 0, while port mode 2 is valid and
    // stays, which shows that a repair touches only the failing items.
    loadType(QStringLiteral("TNA"), QStringLiteral("TNA_SendLength=\"11\" TNA_ChargeFormat=\"8\" TNA_PortMode=\"2\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("TNA")), QStringLiteral("TNA_SendLength")), QStringLiteral("9"));
    EXPECT_EQ(attr(typePath(QStringLiteral("TNA")), QStringLiteral("TNA_ChargeFormat")), QStringLiteral("0"));
    EXPECT_EQ(attr(typePath(QStringLiteral("TNA")), QStringLiteral("TNA_PortMode")), QStringLiteral("2"));

    // A number between its limits stays even when it is not suggested.
    loadType(QStringLiteral("LAS"), QStringLiteral("LAS_IgnoreSwapRequest=\"1200\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("LAS")), QStringLiteral("LAS_IgnoreSwapRequest")), QStringLiteral("1200"));
    loadType(QStringLiteral("LAS"), QStringLiteral("LAS_IgnoreSwapRequest=\"7200\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("LAS")), QStringLiteral("LAS_IgnoreSwapRequest")), QStringLiteral("0"));
}

// A raising call writes the default of the missing item before it throws, so each further call
// gets one item further. TNA has three items, which makes three failing calls before the fourth
// one succeeds.
TEST_F(PbxDriverOptionsTest, RaiseFlagStopsAtTheFirstMissingItem)
{
    loadType(QStringLiteral("TNA"), QString(), QString(), CommonItems);
    const QString tna = typePath(QStringLiteral("TNA"));
    try {
        declare(true);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_AttrNotFound);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
        EXPECT_EQ(error.description(), QStringLiteral("Attribute not found in \"Qor5Config.Xml\" "
                                                      "XmlPath:<./QOR5/QOR1/PARSE/TNA/TNA_PortMode>"));
    }
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(attr(tna, QStringLiteral("TNA_PortMode")), QStringLiteral("0"));
    EXPECT_FALSE(has(tna, QStringLiteral("TNA_SendLength")));
    // The second call finds the port mode stored and stops at the send length; the third stops at
    // the charge format.
    EXPECT_THROW(declare(true), RaisedError);
    EXPECT_THROW(declare(true), RaisedError);
    EXPECT_EQ(attr(tna, QStringLiteral("TNA_ChargeFormat")), QStringLiteral("0"));
    // All three items are now stored, so nothing is left to raise and the driver is finally
    // created.
    EXPECT_NO_THROW(declare(true));
    EXPECT_EQ(createdStem(), QStringLiteral("ParseTNA"));
}

TEST_F(PbxDriverOptionsTest, UnraisedItemsNeverEndTheCall)
{
    // The C/O option of ATD is repaired without raising.
    loadType(QStringLiteral("ATD"),
             QStringLiteral("ATD_PortSelection=\"0\" ATD_CoveragePath=\"00?0\" ATD_TransparentMode=\"N\" "
                            "ATD_SendSwapOnOff=\"N\" ATD_AllowDbSwap=\"N\""),
             QString(), CommonItems);
    EXPECT_NO_THROW(declare(true));
    EXPECT_EQ(attr(typePath(QStringLiteral("ATD")), QStringLiteral("ATD_CheckoutBeforeNameChange")), QStringLiteral("N"));
}

// The two types share many items but differ in defaults and in scope. MS2 has no stem of its own
// in the list above, so the differences have to come from the type code.
TEST_F(PbxDriverOptionsTest, M2kAndMs2)
{
    loadType(QStringLiteral("M2K_PST"));
    declare();
    const QString m2k = typePath(QStringLiteral("M2K_PST"));
    // The default of the alive record is 1 here and 0 for MS2, and the help text has to mark the
    // matching value as the default in each case.
    EXPECT_EQ(attr(m2k, QStringLiteral("M2K_PST_AliveRecord")), QStringLiteral("1"));
    EXPECT_EQ(help(m2k, QStringLiteral("M2K_PST_AliveRecord")),
              QStringLiteral("Send Alive Record every 10 secs --> \"0\" = no,  \"1\" = yes (default)"));
    EXPECT_EQ(attr(m2k, QStringLiteral("M2K_PST_NameFormatting")), QStringLiteral("1"));
    EXPECT_EQ(attr(VipPath, QStringLiteral("VIP_Default")), QStringLiteral("0"));

    loadType(QStringLiteral("MS2"));
    declare();
    const QString ms2 = typePath(QStringLiteral("MS2"));
    EXPECT_EQ(attr(ms2, QStringLiteral("MS2_AliveRecord")), QStringLiteral("0"));
    EXPECT_EQ(help(ms2, QStringLiteral("MS2_AliveRecord")),
              QStringLiteral("Send Alive Record every 10 secs --> \"0\" = no (default),  \"1\" = yes"));
    EXPECT_EQ(attr(ms2, QStringLiteral("MS2_COS_National")), QStringLiteral("3"));
    // MS2 goes without these records, and for the same reason it must not fill the language and
    // VIP folders either.
    for (const char *item : {"MS2_NameFormatting", "MS2_SendDndRecord", "MS2_SendLanguageRecord", "MS2_SendVipRecord"})
        EXPECT_FALSE(has(ms2, QString::fromLatin1(item))) << item;
    EXPECT_FALSE(has(LanguagePath, QStringLiteral("Lang_Default")));
    EXPECT_FALSE(has(VipPath, QStringLiteral("VIP_Default")));
}

// For each type the size is declared three times: fresh, with the lowest suggested value, and with
// one that is refused.
TEST_F(PbxDriverOptionsTest, DoublePostingItemsOfTheDriversThatOfferTypes)
{
    for (const char *type : {"CBX", "CSB", "O18", "TNM", "TNU"}) {
        SCOPED_TRACE(type);
        const QString fktLogo = QString::fromLatin1(type);
        const QString path = typePath(fktLogo);
        loadType(fktLogo);
        declare();
        EXPECT_EQ(attr(path, QStringLiteral("DoublePostingSize")), QStringLiteral("0"));
        EXPECT_EQ(suggestions(path, QStringLiteral("DoublePostingSize")),
                  QStringList({"0", "1", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10"}));
        // As long as the size is 0 there is no double posting, so the item for its type is not
        // declared.
        EXPECT_FALSE(has(path, QStringLiteral("DoublePostingType")));

        // A size other than 0 brings in the type and the fixed attributes on the next declaration.
        // The value -10 is the lowest of the suggestions and must survive.
        WriteConf(path, QStringLiteral("DoublePostingSize"), false, QStringLiteral("-10"));
        declare();
        EXPECT_EQ(attr(path, QStringLiteral("DoublePostingSize")), QStringLiteral("-10"));
        EXPECT_EQ(attr(path, QStringLiteral("DoublePostingType")), QStringLiteral("ParseRec"));
        EXPECT_EQ(suggestions(path, QStringLiteral("DoublePostingType")), QStringList({"ProtRec", "ParseRec"}));
        EXPECT_EQ(attr(path, QStringLiteral("DoublePostingFixAttr")), QString());
        EXPECT_EQ(suggestions(path, QStringLiteral("DoublePostingFixAttr")).size(), 7);

        // The value 11 is not accepted and falls back to 0.
        WriteConf(path, QStringLiteral("DoublePostingSize"), false, QStringLiteral("11"));
        declare();
        EXPECT_EQ(attr(path, QStringLiteral("DoublePostingSize")), QStringLiteral("0"));
    }
    // A driver that posts: the common tail leaves the size declared here
    // alone, with its wider limits.
    DriverFactory::instance().setCreator(QStringLiteral("ParseCSB"), [] { return std::make_unique<PostingDriver>(); });
    loadType(QStringLiteral("CSB"), QStringLiteral("DoublePostingSize=\"-8\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("CSB")), QStringLiteral("DoublePostingSize")), QStringLiteral("-8"));
    EXPECT_EQ(suggestions(typePath(QStringLiteral("CSB")), QStringLiteral("DoublePostingSize")).size(), 12);

    // The types are the branch's own: a later driver without them gets none.
    loadType(QStringLiteral("DAS"));
    declare();
    EXPECT_FALSE(has(typePath(QStringLiteral("DAS")), QStringLiteral("DoublePostingSize")));
    ObjPropertyCol objects;
    // The node is built by hand so that the helper can be called directly, with the same paths a
    // declaration of DAS would have. An empty second argument must give 0 and declare nothing.
    DriverNodeRun node{driver,           objects,          editor, desc, false, QStringLiteral("QOR"),
                       QStringLiteral("QOR1"), ParsePath, QStringLiteral("DAS"), QStringLiteral("ParseDAS"),
                       typePath(QStringLiteral("DAS"))};
    EXPECT_EQ(DefPbxDoublePostingItems(node, {}), 0);
    EXPECT_FALSE(has(typePath(QStringLiteral("DAS")), QStringLiteral("DoublePostingSize")));
}

TEST_F(PbxDriverOptionsTest, TnuWalksItsTimePeriods)
{
    // Two periods are stored, but neither the default nor period 0. The Note attribute is no
    // period and must not be declared.
    loadType(QStringLiteral("TNU"), QString(),
             QStringLiteral("<VM_TimePeriod TNU_VM_TimePeriod_1=\"T08002000\" TNU_VM_TimePeriod_2=\"N\" Note=\"x\"/>"));
    declare();
    const QString periods = typePath(QStringLiteral("TNU")) + QStringLiteral("/VM_TimePeriod");
    // The default and period 0 are always declared and come first, even though the stored document
    // lacks them; the stored periods follow in their own order.
    EXPECT_EQ(definitions(periods), QStringList({"TNU_VM_TimePeriod_Default", "TNU_VM_TimePeriod_0",
                                                 "TNU_VM_TimePeriod_1", "TNU_VM_TimePeriod_2"}));
    EXPECT_EQ(attr(periods, QStringLiteral("TNU_VM_TimePeriod_1")), QStringLiteral("T08002000"));
    EXPECT_EQ(suggestions(periods, QStringLiteral("TNU_VM_TimePeriod_2")), QStringList({"", "N", "T09002200"}));
    EXPECT_EQ(help(periods, QStringLiteral("TNU_VM_TimePeriod_2")), help(periods, QStringLiteral("TNU_VM_TimePeriod_0")));
    EXPECT_EQ(attr(periods + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("The voicemail time periods for TNU"));
}

TEST_F(PbxDriverOptionsTest, PasswordsAreStoredEnciphered)
{
    // The item names do not follow one pattern: A24 has a login password, the other two a plain
    // one, so the key is given for each type.
    for (const auto &[type, key] : QList<QPair<const char *, const char *>>{
             {"TP2", "_Password"}, {"NK1", "_Password"}, {"A24", "_Login_Password"}}) {
        SCOPED_TRACE(type);
        const QString item = QString::fromLatin1(type) + QString::fromLatin1(key);
        const QString path = typePath(QString::fromLatin1(type));
        loadType(QString::fromLatin1(type));
        declare();
        const QString stored = attr(path, item);
        EXPECT_TRUE(IsCrypted(stored)) << stored.toStdString();
        EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), QStringLiteral("[Jsuzo Lmitxepe]"));
        // The only suggestion is the stored enciphered text, so the editor does not show the clear
        // default.
        EXPECT_EQ(suggestions(path, item), QStringList({stored}));
        // A value that is already enciphered must come through unchanged; enciphering it once more
        // on every start would make it unreadable.
        declare();
        EXPECT_EQ(attr(path, item), stored);

        // A password typed in clear is enciphered at once.
        WriteConf(path, item, false, QStringLiteral("s3cret"));
        // The reports of the earlier calls are dropped, so the loop below looks only at the run
        // that met the clear text. Whatever that run reports must not repeat the password.
        repairs.clear();
        declare();
        EXPECT_EQ(DecryptText(attr(path, item), GetDefCryptParam()), QStringLiteral("s3cret"));
        for (const ConfRepair &repair : repairs)
            EXPECT_FALSE(repair.value.contains(QStringLiteral("s3cret")));
    }
}

TEST_F(PbxDriverOptionsTest, BillViewMultiplyOffersTheCurrencySeparator)
{
    for (const char *type : {"CCI", "FCS"}) {
        loadType(QString::fromLatin1(type));
        declare();
        // The last suggestion is built with the currency separator of the regional settings, which
        // is a comma until the test changes it.
        EXPECT_EQ(suggestions(typePath(QString::fromLatin1(type)), QStringLiteral("BillViewMultiply")),
                  QStringList({"100", "10", "1", "0,1"}))
            << type;
    }
    // With a point as separator the last suggestion has to become 0.1. The default 1 contains no
    // separator and stays the same.
    platform.regional[RegionalItem::CurrSeparator] = QStringLiteral(".");
    loadType(QStringLiteral("CCI"));
    declare();
    EXPECT_EQ(suggestions(typePath(QStringLiteral("CCI")), QStringLiteral("BillViewMultiply")).last(), QStringLiteral("0.1"));
    EXPECT_EQ(attr(typePath(QStringLiteral("CCI")), QStringLiteral("BillViewMultiply")), QStringLiteral("1"));
}

// Both drivers have a unit start, but in different places and with different values: SLB keeps 106
// in its type node, SLV keeps 6 in a ChargeRecord folder below it.
TEST_F(PbxDriverOptionsTest, SlbAndSlvKeepTheirChargeLayoutsApart)
{
    loadType(QStringLiteral("SLB"));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("SLB")), QStringLiteral("SLB_UnitStart")), QStringLiteral("106"));
    EXPECT_EQ(attr(typePath(QStringLiteral("SLB")), QStringLiteral("SLB_NameFieldLength")), QStringLiteral("17"));
    EXPECT_EQ(attr(VipPath + QStringLiteral("/CONFIG/VIP_Default"), QStringLiteral("ToolTip")),
              QStringLiteral("VIP Codes - possible values: \"0\" = no VIP,  \"1\" = VIP guest"));

    loadType(QStringLiteral("SLV_TIR"));
    declare();
    const QString slv = typePath(QStringLiteral("SLV_TIR"));
    const QString charge = slv + QStringLiteral("/ChargeRecord");
    // The layout must not appear in the type node as well, or the same setting would exist twice.
    EXPECT_FALSE(has(slv, QStringLiteral("SLV_TIR_UnitStart")));
    EXPECT_EQ(attr(charge, QStringLiteral("SLV_TIR_UnitStart")), QStringLiteral("6"));
    EXPECT_EQ(attr(charge, QStringLiteral("SLV_TIR_TrunkLength")), QStringLiteral("3"));
    EXPECT_EQ(attr(charge, QStringLiteral("SLV_TIR_InternalCall_Mode")), QStringLiteral("0"));
    EXPECT_EQ(attr(slv, QStringLiteral("SLV_TIR_NameFieldLength")), QStringLiteral("23"));
    EXPECT_EQ(attr(slv, QStringLiteral("SLV_TIR_PMSI_or_CDR_port")), QStringLiteral("1"));
    EXPECT_EQ(definitions(slv).mid(0, 2), QStringList({"SLV_TIR_PMSI_or_CDR_port", "SLV_TIR_NameFieldLength"}));
}

TEST_F(PbxDriverOptionsTest, TextSuggestionsCheckAsText)
{
    // Integer defaults with text suggestions are written as text and a
    // value outside the suggestions is replaced.
    loadType(QStringLiteral("N24"), QStringLiteral("N24_Model=\"6\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("N24")), QStringLiteral("N24_Model")), QStringLiteral("2"));
    EXPECT_EQ(suggestions(VipPath, QStringLiteral("VIP_Default")), QStringList({"0", "1", "2"}));
    EXPECT_EQ(attr(LanguagePath, QStringLiteral("Lang_Default")), QStringLiteral("2"));

    loadType(QStringLiteral("GFX"), QStringLiteral("GFX_Namedisplay_Mode=\"4\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("GFX")), QStringLiteral("GFX_Namedisplay_Mode")), QStringLiteral("0"));
    EXPECT_EQ(attr(LanguagePath, QStringLiteral("Lang_Default")), QStringLiteral("E"));

    // A stored 12 is kept, and the message default 07 keeps its leading zero, which it would lose
    // if it were written as a number.
    loadType(QStringLiteral("DIS"), QStringLiteral("DIS_S_ADDR=\"12\""));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("DIS")), QStringLiteral("DIS_S_ADDR")), QStringLiteral("12"));
    EXPECT_EQ(attr(typePath(QStringLiteral("DIS")) + QStringLiteral("/Message_Selection"),
                   QStringLiteral("DIS_MSG_WUP_SET_Default")),
              QStringLiteral("07"));
}

// These option groups declare nothing in the type node. TEB still has an effect, since it changes
// the two double-posting defaults for the steps that follow.
TEST_F(PbxDriverOptionsTest, DriversWithoutItemsOnlySetTheirDefaults)
{
    loadType(QStringLiteral("TEB"));
    declare();
    EXPECT_EQ(GetDoublePostingSizeDef(), 1);
    EXPECT_EQ(GetDoublePostingTypeDef(), QStringLiteral("ParseRec"));
    EXPECT_TRUE(definitions(typePath(QStringLiteral("TEB"))).isEmpty());
    for (const char *type : {"ER9", "M18_MUL", "MTX"}) {
        loadType(QString::fromLatin1(type));
        declare();
        EXPECT_TRUE(definitions(typePath(QString::fromLatin1(type))).isEmpty()) << type;
        EXPECT_FALSE(has(LanguagePath, QStringLiteral("Lang_Default"))) << type;
    }
}

} // namespace

namespace {

// A configuration file opened through the store: the declaration repairs it
// in memory, and the saved file keeps the repaired values without the item
// definitions, so that the next start finds nothing to repair.
TEST_F(PbxDriverOptionsTest, RepairedFileIsSavedWithoutDefinitions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        // The inner block closes the file at its end, so the contents are on disk before the store
        // opens it.
        QFile config(file);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The file mixes one value to be repaired, the record format 5, with two to be kept, the
        // unit position and the delimiter. Most of the record configuration is missing and has to
        // be filled in.
        config.write("<QOR5><QOR1><PARSE FktLogo=\"M11\"><M11 M11_RecordFormat=\"5\" M11_UnitPosition=\"1\">"
                     "<RecCfg M11_RecCfg_Delimiter=\";\"/></M11></PARSE></QOR1><PMS1/><GENERAL/></QOR5>");
    }
    ASSERT_TRUE(OpenConf(file));
    declare();
    EXPECT_TRUE(GetConfChanged());
    ASSERT_TRUE(SaveConf(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The search respects letter case, so the RecCfg folder does not match; only a definition
    // element left in the file would.
    EXPECT_FALSE(text.contains("CONFIG"));
    EXPECT_TRUE(text.contains("M11_RecordFormat=\"0\""));
    EXPECT_TRUE(text.contains("M11_UnitPosition=\"1\""));
    EXPECT_TRUE(text.contains("M11_RecCfg_Delimiter=\";\""));
    // This item was not in the original text, so its presence shows that filled-in defaults are
    // saved too and not only corrected values.
    EXPECT_TRUE(text.contains("M11_RecCfg_Wakeup=\"40\""));

    // Reading the file back replaces the document in memory, so the second declaration works on
    // what was really saved. No repair and no change mark may result from it.
    ASSERT_TRUE(OpenConf(file));
    repairs.clear();
    declare();
    EXPECT_TRUE(repairs.isEmpty());
    EXPECT_FALSE(GetConfChanged());
}

} // namespace
