// The option groups of the door-lock, payment, point-of-sale, energy,
// minibar and messaging drivers, declared on a driver node through the driver factory.
#include "DefinitionTestKit.h"

#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "core/ObjPropertyCol.h"
#include "core/RegionalSettings.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "definitions/PaymentDriverOptions.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Every stem whose option group these families own.
const QStringList FamilyStems = {
    // energy management and room control
    "ParseHON", "ParseKPG", "ParseLNG", "ParseNRG", "ParseORI", "ParsePEG", "ParseRSE", "ParseSAU", "ParseSSE",
    "ParseTEC", "ParseITC",
    // payment
    "ParseBOC", "ParseCCC", "ParseCC9", "ParseDIB", "ParseCAX", "ParseMNS", "ParseNWS", "ParseSRP", "ParseZVT",
    // door locks
    "ParseCKS", "ParseFNT", "ParseHLS", "ParseHT24", "ParseIHV", "ParseILU", "ParseMIA", "ParseMIW", "ParseMLK",
    "ParseMST", "ParseNM9", "ParseSLK", "ParseTES", "ParseTLP", "ParseTLX", "ParseUQY", "ParseVC1", "ParseVC2",
    "ParseVC3", "ParseVCT", "ParseYAL",
    // minibars and vending
    "ParseBUT", "ParseHXQ", "ParseNCS", "ParseROB", "ParseSCB", "ParseSVT", "ParseYAV",
    // messaging
    "ParseHCZ", "ParseMCR", "ParseNRA", "ParseSRS", "ParseIFX", "ParseNHC",
    // point of sale
    "ParseCME", "ParseVXA", "ParseNC1", "ParseRC2", "ParseSQL", "ParseAD9", "ParseFCP", "ParseFDS", "ParsePIT",
    "ParseRIS", "ParseRSM", "ParseSAB", "ParseSH1", "ParseSMS", "ParseRC1", "ParseSQ3", "ParseCTC", "ParseGTF",
    "ParseHPC", "ParsePCT", "ParseVXCPOS",
    // pay TV
    "ParseCBC", "ParseCIS", "ParseGAS", "ParseGSV", "ParseLDG", "ParseMEN", "ParseMNE", "ParseDHS", "ParseMOV",
    "ParseOCV", "ParseTGL", "ParsePPC", "ParseTC2", "ParseTC3", "ParseTOV", "ParseVDE", "ParseWSW",
};

// Declares the options of device drivers on small documents and checks which items appear, on
// which node, with which default and suggestions, and what becomes of stored values. A test builds
// an object with object(), runs declare(), which goes through DefParseObject and the driver
// factory, and reads the document and the repair list afterwards. The paths follow a fixed layout:
// PARSE is the driver node, and the type node below it bears the type code. The factory and the
// module defaults are shared by the whole process, so the fixture refills the factory around each
// test.
const QString Parse = QStringLiteral("./QOR5/QOR1/PARSE");

// Holds the driver and message text across several declarations of one test, while the document is
// replaced whenever object() is called.
class DeviceDriverOptionsTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the type code list and the factory. Clearing before
        // registering removes entries that an earlier test may have left in the shared factory.
        DefinitionTest::SetUp();
        InitFktLogoList();
        DriverFactory::instance().clear();
        RegisterDrivers();
        // The drivers themselves are not built: a stand-in lets the
        // declaration run to its end.
        for (const QString &stem : FamilyStems)
            DriverFactory::instance().setCreator(stem, [] { return std::make_unique<ParseMainClass>(); });
    }
    void TearDown() override
    {
        DriverFactory::instance().clear();
        RegisterDrivers();
        DefinitionTest::TearDown();
    }

    // A device object QOR1 of the type code, its type node holding attrs.
    static void object(const QString &fktLogo, const QString &typeNodeContent = QStringLiteral("/>"),
                       const QString &objectContent = QString())
    {
        // typeNodeContent continues the opened tag of the type node and has to close it: the
        // default makes it an empty node, while a text with child nodes must bring its own end
        // tag. objectContent is placed before the driver node, where a transport node can stand.
        load(QStringLiteral("<QOR5><QOR1>") + objectContent + QStringLiteral("<PARSE FktLogo=\"") + fktLogo
             + QStringLiteral("\"><") + fktLogo + QLatin1Char(' ') + typeNodeContent
             + QStringLiteral("</PARSE></QOR1><GENERAL/></QOR5>"));
    }
    // For "CKS" this gives ./QOR5/QOR1/PARSE/CKS. It fits objects named QOR1 only; a test with
    // another object name has to write its path out.
    static QString type(const QString &fktLogo) { return Parse + QLatin1Char('/') + fktLogo; }
    // Runs the complete declaration for one object. With raise set, the first failing item of the
    // driver's own table is thrown as a RaisedError instead of only being repaired.
    void declare(bool raise = false, const QString &objName = QStringLiteral("QOR1"))
    {
        // Only the object's name is passed, so the type code has to come from the FktLogo
        // attribute on the driver node of the loaded document.
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        DefParseObject(driver, objects, &editor, desc, raise);
    }

    // Filled by DefParseObject; it is empty after a declaration that ended with a raised error.
    std::unique_ptr<ParseMainClass> driver;
    QString desc;
};

TEST_F(DeviceDriverOptionsTest, EveryStemHasAnOptionGroup)
{
    for (const QString &stem : FamilyStems) {
        const DriverEntry *entry = DriverFactory::instance().find(stem);
        // This one must stop the test, since the following lines read through the pointer.
        ASSERT_NE(entry, nullptr) << stem.toStdString();
        EXPECT_TRUE(bool(entry->declareOptions)) << stem.toStdString();
        // The creator set before the registration is kept.
        EXPECT_TRUE(bool(entry->create)) << stem.toStdString();
    }
    // A second registration keeps the creators as well.
    RegisterDrivers();
    // One stem stands for the rest here; RegisterDrivers runs over a filled factory and must leave
    // the creators in place.
    EXPECT_TRUE(DriverFactory::instance().hasCreator(QStringLiteral("ParseZVT")));
}

// A fresh object of each family gets its items with their defaults, in
// the type node unless told, and with their suggestions.
TEST_F(DeviceDriverOptionsTest, FreshObjectsGetTheirDefaults)
{
    // One row checks a single item of a fresh object, so a type code appears as often as it has
    // items worth checking.
    struct Case
    {
        const char *fktLogo;
        const char *node; // "" the type node, "PARSE" the driver node, else a folder of the type node
        const char *item;
        const char *value;
        // An empty list means that the suggestions are not checked. A list with one empty text is
        // different: it expects exactly one suggestion, which is empty.
        QStringList suggestions;
    };
    // Item names mostly begin with the type code, not with the driver's stem, and related codes
    // can differ in detail: SLK_SendKeyDelete offers N and Y, while SL6_SendKeyDelete also offers
    // I.
    const QList<Case> cases = {
        {"CKS", "", "CO_Time_Default", "12", {"12"}},
        {"CKS", "", "DLS_RequestTimeout", "80%", {"80%", "90"}},
        {"CKS", "", "CKS_Delay_After_KeyAnswer", "0", {"0", "2000", "4000"}},
        {"HLS", "", "DLS_RequestTimeout", "80%", {"80%", "30"}},
        {"MLK", "", "MLK_RoomMove_Option", "0", {"0", "1", "2"}},
        {"SLK", "", "SLK_SendKeyDelete", "N", {"N", "Y"}},
        {"SL6", "", "SL6_SendKeyDelete", "N", {"N", "Y", "I"}},
        {"SL6", "", "SL6_SuiteHandling", "0", {"0", "1", "2"}},
        {"SLK", "", "SLK_PassNumberOption", "1", {"0", "1"}},
        {"VC3", "", "VC3_RecordFormat", "1", {"0", "1", "2"}},
        // The pool's bound is declared where a driver reads it.
        {"VC3", "", "KeyEncoderPoolSize", "256", {"256"}},
        {"MIA", "", "KeyEncoderPoolSize", "256", {"256"}},
        {"TLP", "", "KeyEncoderPoolSize", "256", {"256"}},
        {"HT24", "", "KeyEncoderPoolSize", "256", {"256"}},
        {"VCT", "", "VCT_RecordFormat", "2", {"0", "1", "2"}},
        {"VCT", "UserGroups", "VCT_UserGroup_0", "GUEST", {"GUEST"}},
        {"VC1", "", "VC1_AccessFlags", "  ", {"  "}},
        {"TLP", "CommonRooms", "TLP_CommonRoom_15", "", {""}},
        {"YAL", "UserNames", "YAL_UserID_UsrTestname", "ZUNDA", {"ZUNDA"}},
        {"IHV", "KeyOptions", "IHV_KeyOptions_0", "", {""}},
        {"BOC", "", "BOC_DebitCards", "", {"1", ""}},
        {"CCC", "PARSE", "ReInit_On_LnkErr", "Y", {"N", "Y"}},
        {"CCC", "", "CCC_TimespanAliveRequest", "180", {"30", "180", "900"}},
        {"CC9", "HotelIDs", "CC9_3C_HotelID_1", "QOR1", {"QOR1"}},
        {"CC9", "HotelIDs", "CC9_3C_HotelID_Default", "QOR1", {"QOR1"}},
        {"CC9", "CardTypes", "CC9_3C_Cardtype_VS", "VI", {"VI", "AX", "DN", "XX"}},
        {"MNS", "PARSE", "ReInit_On_LnkErr", "N", {"N", "Y"}},
        {"MNS", "ReceiptPrinting", "MNS_PrintReceiptOption_403", "YYYYYY", {"NNNNNN", "YYYYYY"}},
        {"MNS", "CardTypes", "MNS_FileID_1", "AX", {"AX", "VS", "DN", "XX"}},
        {"MNC", "CardTypes", "MNC_UsageMethod_Default", "AX", {"AX", "VS", "DN", "XX"}},
        {"MNC", "CardUsages", "MNC_UsageMethod_1", "0", {"0", "1", "2", "7"}},
        {"NWS", "", "NWS_Check_GuestNum", "W", {"N", "W", "Y"}},
        {"SRP", "CardTypes", "SRP_EFT_Cardtype_3", "VI", {"VI", "AX", "DN", "XX"}},
        {"ZVT", "StatusMessages", "ZVT_StatusMessage_0E", "Please wait ...", {"-"}},
        {"ZVT", "CardTypes", "ZVT_Cardtype_08", "AX", {"VI", "AX", "DN", "XX"}},
        {"CME", "", "CME_FromNode", "PMS001", {"PMS001"}},
        {"VXA", "", "VXA_WsNum_Length", "2", {"2", "9"}},
        {"VXA", "", "VXA_UmlauteFlag", "", {"", "_"}},
        {"AD9", "", "AD9_ChargeRecordFormat", "0", {"0", "1", "2"}},
        {"RC2", "", "RC2_Version", "2", {"0", "1", "2", "3"}},
        {"SQL", "", "SQL_NumberOfSubtotals", "8", {"8", "9"}},
        {"NC1", "", "NC1_TotalAmount_Field", "0", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"OMR", "", "OMR_RoomPaymethod", "0", {"0"}},
        {"PCT", "POS_Splitting", "PCT_SplitNumber_1", "Subtotal1", {}},
        {"VXCPOS", "", "VXCPOS_ResQueryLine2", "Arrival        :", {"Arrival        :"}},
        {"VXCPOS", "", "DoublePostingSize", "0", {}},
        // The ANSI code page first, then the OEM one, then the ISO pages of the ANSI one.
        {"VXCPOS", "PARSE", "ParseCharSet", "1252", {"1252", "850", "28591", "28605"}},
        {"PCT", "POS_Splitting", "PCT_SplitNumber_Default", "Subtotal1", {}},
        {"HPC", "PathId_Translation", "HPC_PathId_Translation_Default", "1", {"1"}},
        {"HPC", "", "HPC_Use_PathId_Translation", "Y", {"N", "Y"}},
        {"SQ3", "", "SQ3_RecordFormat", "0", {"0", "1"}},
        {"GAS_LMC", "", "GAS_LMC_AccountNumber_Length", "6", {"6", "9"}},
        {"GAS", "PARSE/TVRights", "TVRights_NoRights", " ", {" "}},
        {"LDG", "PARSE/TVRights", "TVRights_9", " ", {" "}},
        {"MNE", "", "MNE_GroupField_Option", "0", {"0", "1", "2"}},
        {"MEN", "", "BillViewMultiply", "1", {}},
        {"OCV_NSH", "", "OCV_NSH_GuestNum_Alignment", "R", {"R", "L"}},
        {"TGL_OTT", "", "TGL_OTT_Additional_INFO_Fields", "0", {"0", "1"}},
        {"CI2", "", "CI2_Wakeup_Date", "0", {"0", "1"}},
        {"TC2", "", "TC2_Version", "3", {"0", "1", "2", "3"}},
        {"TOV", "PARSE", "ReInit_On_LnkErr", "P", {"N", "P"}},
        {"WSW", "", "WSW_Charge", "925", {"925"}},
        {"CME", "EFT_Card_Types", "CME_Card_Type_Default", "VISA", {"VISA", "Amex", "MC"}},
        {"CME", "POS_Splitting", "CME_BinNumber_1", "Subtotal1", {}},
        {"LNG", "", "LNG_ReplyTimeout", "5000", {"5000"}},
        {"NRG", "PARSE", "ReInit_On_LnkErr", "Y", {"N", "Y", "X"}},
        {"SAU", "", "SAU_DBSwap_Option", "0", {"0", "1"}},
        {"ITC", "", "ITC_SendSharerCheckin", "Y", {"N", "Y"}},
        {"HXQ", "", "HXQ_RoomNum_Length", "4", {"4", "6"}},
        {"ROB", "", "ROB_RoomNum_Length", "4", {"4", "5", "6", "7", "8", "9"}},
        {"SCB", "", "CI_Time_Default", "1200", {"1200"}},
        {"NCS", "", "NCS_KidAccounts", "0", {"0", "1", "2"}},
        {"HCZ", "", "HCZ_CommandTimeout", "25000", {"25000"}},
        {"IFX", "", "IFX_CommandTimeout", "20000", {"20000"}},
        {"NHC", "", "NHC_ACKRecordTimeout", "1000", {"0", "1000", "10000"}},
    };
    for (const Case &c : cases) {
        const QString fktLogo = QString::fromLatin1(c.fktLogo);
        // Loads a new document for the row, so nothing declared for the row before can satisfy its
        // checks.
        object(fktLogo);
        declare();
        const QString node = QString::fromLatin1(c.node);
        // Turns the node column into a path. For "PARSE/TVRights", mid(5) cuts off "PARSE" and
        // leaves "/TVRights", which gives ./QOR5/QOR1/PARSE/TVRights. "CardTypes" in a ZVT row
        // becomes ./QOR5/QOR1/PARSE/ZVT/CardTypes. The plain "PARSE" has to be tested before the
        // prefix, as it has no slash.
        const QString path = node.isEmpty()                         ? type(fktLogo)
                             : node == QStringLiteral("PARSE")          ? Parse
                             : node.startsWith(QStringLiteral("PARSE/")) ? Parse + node.mid(5)
                                                                        : type(fktLogo) + QLatin1Char('/') + node;
        const QString item = QString::fromLatin1(c.item);
        // Names the type code and the item in a failure message, since the line number is the same
        // for the whole table.
        SCOPED_TRACE((fktLogo + QLatin1Char(' ') + item).toStdString());
        EXPECT_NE(driver, nullptr);
        EXPECT_EQ(attr(path, item), QString::fromLatin1(c.value));
        if (!c.suggestions.isEmpty()) {
            EXPECT_EQ(suggestions(path, item), c.suggestions);
        }
    }
}

// The pay-TV drivers offer a bill multiplier with the locale's monetary
// separator and declare the language folder last; CIS declares nothing.
TEST_F(DeviceDriverOptionsTest, PayTvGroups)
{
    // The separator is a setting of the whole process, so the old one is kept and put back after
    // the MEN checks. The checks in between do not end the test when they fail, so the restoring
    // line is reached.
    const QString separator = GetCurrSeparator();
    SetCurrSeparator(QStringLiteral(","));
    object(QStringLiteral("MEN"));
    declare();
    // The last entry is the single text "0,1", one tenth written with the comma set above, and not
    // two values.
    EXPECT_EQ(suggestions(type(QStringLiteral("MEN")), QStringLiteral("BillViewMultiply")),
              QStringList({"100", "10", "1", "0,1"}));
    // The language folder belongs to the driver node, not to the type node.
    EXPECT_FALSE(attr(Parse + QStringLiteral("/Language"), QStringLiteral("Lang_Default")).isEmpty());
    SetCurrSeparator(separator);
    object(QStringLiteral("GAS"));
    declare();
    EXPECT_EQ(attr(Parse + QStringLiteral("/TVRights"), QStringLiteral("TVRights_4")), QStringLiteral(" "));
    // GAS has its TVRights folder below PARSE, and its account number length directly on the type
    // node. Looking in the wrong place must find nothing, and the next check finds the item where
    // it belongs.
    EXPECT_TRUE(attr(type(QStringLiteral("GAS")) + QStringLiteral("/TVRights"), QStringLiteral("GAS_AccountNumber_Length"))
                    .isEmpty());
    EXPECT_EQ(attr(type(QStringLiteral("GAS")), QStringLiteral("GAS_AccountNumber_Length")), QStringLiteral("6"));
    object(QStringLiteral("CIS"));
    declare();
    // The type node has no definitions whatever, so the common items are absent here as well.
    EXPECT_TRUE(definitions(type(QStringLiteral("CIS"))).isEmpty());
    // The double-posting items of VXCPOS follow its size: none for 0,
    // "PostNum" offered only for a positive size.
    object(QStringLiteral("VXCPOS"));
    declare();
    // A fresh object gets the size 0, and with it no double-posting type.
    EXPECT_TRUE(attr(type(QStringLiteral("VXCPOS")), QStringLiteral("DoublePostingType")).isEmpty());
    // The size is stored before the declaration, because the items that follow depend on it. Both
    // signs lead to a type of ProtRec; with 2 the list contains "PostNum" besides "-PostNum", with
    // -2 only the latter, each after the empty choice.
    for (const auto &[size, values] : {std::pair{"2", QStringList({"", "-PostNum", "PostNum"})},
                                       std::pair{"-2", QStringList({"", "-PostNum"})}}) {
        object(QStringLiteral("VXCPOS"), QStringLiteral("DoublePostingSize=\"") + QLatin1String(size) + QStringLiteral("\"/>"));
        declare();
        EXPECT_EQ(attr(type(QStringLiteral("VXCPOS")), QStringLiteral("DoublePostingType")), QStringLiteral("ProtRec"));
        EXPECT_EQ(suggestions(type(QStringLiteral("VXCPOS")), QStringLiteral("DoublePostingFixAttr")), values) << size;
    }
    // One TGL type only gets the additional INFO fields.
    object(QStringLiteral("TGL_ITV"));
    declare();
    // TGL_OTT has this item in the table of defaults, TGL_ITV must not. The item checked next
    // shows that the group did run for TGL_ITV.
    EXPECT_TRUE(attr(type(QStringLiteral("TGL_ITV")), QStringLiteral("TGL_ITV_Additional_INFO_Fields")).isEmpty());
    EXPECT_EQ(attr(type(QStringLiteral("TGL_ITV")), QStringLiteral("TGL_ITV_Send_GuestGroupNum")), QStringLiteral("N"));
}

// Items that a type code, a stem or a stored value leaves out.
TEST_F(DeviceDriverOptionsTest, ItemsLeftOut)
{
    // The room payment method of the RC1 driver is declared for OMR only.
    object(QStringLiteral("RC1"));
    declare();
    // Proves that the RC1 group has been declared; otherwise the missing payment method below
    // would say nothing. The counterpart for OMR stands in the table of defaults.
    EXPECT_EQ(attr(type(QStringLiteral("RC1")), QStringLiteral("RC1_TableNumForVoidPostings")), QStringLiteral("-1"));
    EXPECT_TRUE(attr(type(QStringLiteral("RC1")), QStringLiteral("RC1_RoomPaymethod")).isEmpty());
    // A row names an item that must not appear; typeNode is handed to object() and may carry a
    // stored value that decides about it.
    struct Case
    {
        const char *fktLogo;
        const char *typeNode;
        const char *item;
    };
    // Most of these depend on the type code alone: SLK and SL6 have a PassNumberOption, SL4 does
    // not. In the last row it is the stored SingleThread="Y" that removes the item.
    const QList<Case> cases = {
        {"SL4", "/>", "SL4_PassNumberOption"}, {"SL4", "/>", "SL4_SuiteHandling"}, {"SLK", "/>", "Use_Track1"},
        {"VC3", "/>", "VC3_LicenseCode"},      {"ROB", "/>", "CI_Time_Default"},   {"MNC", "/>", "MNC_ProtocolVersion"},
        {"VCT", "SingleThread=\"Y\"/>", "VCT_Blocked_Encoder_Option"},
    };
    for (const Case &c : cases) {
        const QString fktLogo = QString::fromLatin1(c.fktLogo);
        object(fktLogo, QString::fromLatin1(c.typeNode));
        declare();
        SCOPED_TRACE(c.item);
        // Both places are checked, since an item could leave a value without a definition or a
        // definition without a value.
        EXPECT_FALSE(has(type(fktLogo), QString::fromLatin1(c.item)));
        EXPECT_FALSE(definitions(type(fktLogo)).contains(QString::fromLatin1(c.item)));
    }
    // The blocked-encoder option is there while SingleThread is not "Y".
    object(QStringLiteral("VCT"), QStringLiteral("SingleThread=\"N\"/>"));
    declare();
    // The same type code as in the last row of the table, with only the stored SingleThread
    // changed, so the difference comes from that value.
    EXPECT_EQ(attr(type(QStringLiteral("VCT")), QStringLiteral("VCT_Blocked_Encoder_Option")), QStringLiteral("B"));
    // No group declares items of its own for the bare energy drivers.
    object(QStringLiteral("HON"));
    declare();
    // Looks at the attributes rather than the definitions: the declaration must not have written a
    // single value to the type node.
    EXPECT_TRUE(NodeAttributeNames(type(QStringLiteral("HON"))).isEmpty());
    // The MNC folder keeps MNC's own wording.
    object(QStringLiteral("MNC"));
    declare();
    // MNS does get a ReceiptPrinting folder, as the table of defaults shows, so the selection for
    // MNC has to come back empty.
    EXPECT_FALSE(GetConfDoc().SelectItemList(type(QStringLiteral("MNC")) + QStringLiteral("/ReceiptPrinting")));
    // A folder's help text is kept on the CONFIG node inside the folder, while an item's stands on
    // the node named after the item.
    EXPECT_EQ(attr(type(QStringLiteral("MNC")) + QStringLiteral("/CardTypes/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("Link of the Manison UsageMethod to the PMS EFT CardType forMNC"));
}

// A stored value that fails its test is replaced by the default; one that
// passes stays.
TEST_F(DeviceDriverOptionsTest, StoredValuesAreRepairedOrKept)
{
    // Equal texts in stored and after mean that the value is accepted; different ones mean that it
    // is replaced by the default.
    struct Case
    {
        const char *fktLogo;
        const char *item;
        const char *stored;
        const char *after;
    };
    // Pairs of rows mark the borders. For the CKS delay 500 stays although it is not suggested,
    // while 10001 and "x" fall back to 0. The HCZ timeout accepts 65535 and refuses 70000, whereas
    // IFX accepts 70000 and refuses -1, so limits must not be carried over from one driver to
    // another. "01" for the SAU swap option is refused, though as a number it would be the
    // permitted 1.
    const QList<Case> cases = {
        {"CKS", "CKS_Delay_After_KeyAnswer", "500", "500"},
        {"CKS", "CKS_Delay_After_KeyAnswer", "10001", "0"},
        {"CKS", "CKS_Delay_After_KeyAnswer", "x", "0"},
        {"CKS", "DLS_RequestTimeout", "45", "45"},
        {"CKS", "DLS_RequestTimeout", "50%", "50%"},
        {"MST", "MST_KeyOptions_StartPosition", "12", "17"},
        {"MLK", "MLK_Wait_For_Answer", "X", "Y"},
        {"MIW", "MIW_Card_Type", "3", "0"},
        {"YAL", "YAL_WaitForOperatorTimeout", "45", "3"},
        {"YAL", "YAL_WaitForOperatorTimeout", "17", "17"},
        {"CCC", "CCC_TimespanAliveRequest", "4", "180"},
        {"CCC", "CCC_DeviceID_Selector", "2", "0"},
        {"DIB", "DIB_TerminalID_Selector", "2", "2"},
        {"CAX", "ParseCharSet", "850", "-1"},
        {"ZVT", "ZVT_ReceiptLineWidth", "1001", "40"},
        {"LNG", "LNG_ReplyTimeout", "40000", "5000"},
        {"LNG", "LNG_ReplyTimeout", "0", "0"},
        {"SAU", "SAU_DBSwap_Option", "01", "0"},
        {"SAU", "SAU_Checkout_Option", "3", "0"},
        {"ITC", "ITC_ArticleSwapOption", "2", "0"},
        {"HXQ", "HXQ_RoomNum_Length", "5", "4"},
        {"ROB", "ROB_RoomNum_Length", "5", "5"},
        {"ROB", "ROB_RoomNum_Length", "10", "4"},
        {"ROB", "ROB_SalesOutlet_Content", "3", "1"},
        {"NCS", "NCS_KidAccounts", "one", "0"},
        {"HCZ", "HCZ_CommandTimeout", "70000", "25000"},
        {"HCZ", "HCZ_CommandTimeout", "65535", "65535"},
        {"IFX", "IFX_CommandTimeout", "70000", "70000"},
        {"IFX", "IFX_CommandTimeout", "-1", "20000"},
        {"NHC", "NHC_ACKRecordTimeout", "12000", "1000"},
        {"NHC", "NHC_HI_HeartbeatWaitTimeout", "65100", "65100"},
        {"NRG", "ReInit_On_LnkErr", "Z", "Y"},
    };
    for (const Case &c : cases) {
        const QString fktLogo = QString::fromLatin1(c.fktLogo);
        const QString item = QString::fromLatin1(c.item);
        // These two items are declared on PARSE, so both the stored value and the later check have
        // to use that node.
        const bool onDriverNode = item == QStringLiteral("ReInit_On_LnkErr") || item == QStringLiteral("ParseCharSet");
        const QString stored = item + QStringLiteral("=\"") + QString::fromLatin1(c.stored) + QStringLiteral("\"");
        // The driver node's items are attributes of PARSE itself.
        if (onDriverNode) {
            // Written by hand because object() can place attributes on the type node only. The
            // type node is absent here and the declaration has to cope with that.
            load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"") + fktLogo + QStringLiteral("\" ") + stored
                 + QStringLiteral("/></QOR1><GENERAL/></QOR5>"));
        } else {
            object(fktLogo, stored + QStringLiteral("/>"));
        }
        // Reports from the row before would otherwise be taken for reports of this one.
        repairs.clear();
        declare();
        const QString path = onDriverNode ? Parse : type(fktLogo);
        SCOPED_TRACE((item + QStringLiteral("=") + QString::fromLatin1(c.stored)).toStdString());
        EXPECT_EQ(attr(path, item), QString::fromLatin1(c.after));
        // A fresh object also reports its many missing items, so the search asks for this item
        // together with Config_InvValue.
        const bool repaired = std::any_of(repairs.cbegin(), repairs.cend(), [&](const ConfRepair &repair) {
            return repair.item == item && repair.number == Config_InvValue;
        });
        // Works in both directions: a replaced value must have been reported, and a value that was
        // kept must not have been. For the CKS delay, 10001 needs a report and 500 must have none.
        EXPECT_EQ(repaired, QString::fromLatin1(c.stored) != QString::fromLatin1(c.after));
    }
}

// With the raise flag the first missing item ends the declaration; the
// items of folders and walks are only reported.
TEST_F(DeviceDriverOptionsTest, RaiseFlagStopsAtTheFirstFailingItem)
{
    object(QStringLiteral("MST"));
    // The first run fills in the whole object without raising. After that only the two items
    // removed below are missing, so it is known which one the second run must stop at.
    declare();
    const QString mst = type(QStringLiteral("MST"));
    // The path ends in an attribute step, so the attribute goes while the type node and its
    // definitions stay.
    for (const char *name : {"DLS_RequestTimeout", "MST_KeyAnswer"})
        GetConfDoc().RemoveItemSelection(mst + QStringLiteral("/@") + QString::fromLatin1(name));
    try {
        declare(true);
        // Reached only when nothing was thrown; it ends the test at once.
        FAIL() << "no error raised";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_AttrNotFound);
        // The description has to name the first of the two missing items, in the order in which
        // the group declares them.
        EXPECT_TRUE(error.description().contains(QStringLiteral("DLS_RequestTimeout")));
    }
    // The driver from the first run is gone as well: a raised error leaves the caller without one.
    EXPECT_EQ(driver, nullptr);
    // The failing item has already received its default when the error is thrown. MST_KeyAnswer,
    // which comes later, is still missing, and this shows that the declaration stopped in between.
    EXPECT_EQ(attr(mst, QStringLiteral("DLS_RequestTimeout")), QStringLiteral("80%"));
    EXPECT_FALSE(has(mst, QStringLiteral("MST_KeyAnswer")));

    // Every own item valid: the folder entries are repaired without a raise.
    object(QStringLiteral("CME"));
    // A complete first run is needed again, so that no item of the type node itself can cause the
    // raise.
    declare();
    const QString splitting = type(QStringLiteral("CME")) + QStringLiteral("/POS_Splitting");
    // Damages the folder in two ways: an entry with a value outside its list, and a missing
    // closing entry.
    WriteConf(splitting, QStringLiteral("CME_BinNumber_7"), true, QStringLiteral("Gross"));
    GetConfDoc().RemoveItemSelection(splitting + QStringLiteral("/@CME_BinNumber_Default"));
    EXPECT_NO_THROW(declare(true));
    // Both damaged entries are back at the default, so running without a raise does not mean that
    // they were skipped.
    EXPECT_EQ(attr(splitting, QStringLiteral("CME_BinNumber_7")), QStringLiteral("Subtotal1"));
    EXPECT_EQ(attr(splitting, QStringLiteral("CME_BinNumber_Default")), QStringLiteral("Subtotal1"));
}

// The walks over a folder's attributes: by prefix, with a start entry for
// an empty folder or for one without a match.
TEST_F(DeviceDriverOptionsTest, FolderWalks)
{
    object(QStringLiteral("IHV"),
           QStringLiteral("><KeyOptions IHV_KeyOptions_A=\"1\" IHV_KeyOptionsB=\"2\" Other=\"x\"/></IHV>"));
    declare();
    const QString keyOptions = type(QStringLiteral("IHV")) + QStringLiteral("/KeyOptions");
    // The prefix is IHV_KeyOptions without a trailing underscore, so IHV_KeyOptionsB counts as
    // well. Other does not match and gets no definition, but its value is left alone.
    EXPECT_EQ(definitions(keyOptions), QStringList({"IHV_KeyOptions_A", "IHV_KeyOptionsB"}));
    // The start entry seen on a fresh object is left out, because the folder already has matching
    // attributes.
    EXPECT_FALSE(has(keyOptions, QStringLiteral("IHV_KeyOptions_0")));
    EXPECT_EQ(attr(keyOptions, QStringLiteral("Other")), QStringLiteral("x"));

    // A folder with an unprefixed attribute only: the start entry of a
    // mapping folder is left out, its closing entry is declared.
    object(QStringLiteral("ZVT"), QStringLiteral("><CardTypes Manual=\"VI\"/><StatusMessages "
                                                 "ZVT_StatusMessage_04=\"Insert card\"/></ZVT>"));
    declare();
    const QString cardTypes = type(QStringLiteral("ZVT")) + QStringLiteral("/CardTypes");
    // Manual does not carry the prefix and still prevents the start entry: here any attribute
    // counts as content of the folder. The closing entry ZVT_Cardtype_Default is declared
    // regardless.
    EXPECT_FALSE(has(cardTypes, QStringLiteral("ZVT_Cardtype_08")));
    EXPECT_EQ(attr(cardTypes, QStringLiteral("ZVT_Cardtype_Default")), QStringLiteral("XX"));
    const QString status = type(QStringLiteral("ZVT")) + QStringLiteral("/StatusMessages");
    // A stored status message with the prefix keeps its text and also takes the place of the start
    // entry 0E.
    EXPECT_EQ(attr(status, QStringLiteral("ZVT_StatusMessage_04")), QStringLiteral("Insert card"));
    EXPECT_FALSE(has(status, QStringLiteral("ZVT_StatusMessage_0E")));

    // YAL: no sample once a user name exists.
    object(QStringLiteral("YAL"), QStringLiteral("><UserNames YAL_UserID_Anna=\"ANNA\"/></YAL>"));
    declare();
    const QString userNames = type(QStringLiteral("YAL")) + QStringLiteral("/UserNames");
    EXPECT_FALSE(has(userNames, QStringLiteral("YAL_UserID_UsrTestname")));
    // The suggestion is the sample name, not the stored "ANNA"; an existing entry does not add its
    // own value to the list.
    EXPECT_EQ(suggestions(userNames, QStringLiteral("YAL_UserID_Anna")), QStringList({"ZUNDA"}));

    // A POS splitting folder holding any attribute gets no start entry.
    object(QStringLiteral("CME"), QStringLiteral("><POS_Splitting Note=\"x\"/></CME>"));
    declare();
    const QString splitting = type(QStringLiteral("CME")) + QStringLiteral("/POS_Splitting");
    // Note lacks the CME_BinNumber prefix, yet it is enough to leave out the start entry, as with
    // the ZVT card types.
    EXPECT_FALSE(has(splitting, QStringLiteral("CME_BinNumber_1")));
    EXPECT_EQ(attr(splitting, QStringLiteral("CME_BinNumber_Default")), QStringLiteral("Subtotal1"));

    // TLP gets all fifteen common rooms.
    object(QStringLiteral("TLP"));
    declare();
    const QString rooms = type(QStringLiteral("TLP")) + QStringLiteral("/CommonRooms");
    // Unlike the walks above, this folder has a fixed range: numbers 1 to 15 are present from the
    // start and 16 is not.
    for (int i = 1; i <= 15; ++i)
        EXPECT_TRUE(has(rooms, QStringLiteral("TLP_CommonRoom_%1").arg(i))) << i;
    EXPECT_FALSE(has(rooms, QStringLiteral("TLP_CommonRoom_16")));
}

// The module defaults that a group sets for the common items.
TEST_F(DeviceDriverOptionsTest, ModuleDefaults)
{
    // The expected values are not read from the document but from the defaults that the group
    // leaves behind for the common items.
    struct Case
    {
        const char *fktLogo;
        const char *comm; // Layer1 of the object's transport node
        qint32 singleThread;
        qint32 charSet;
        const char *diacritical;
        const char *control;
    };
    // The order of rows matters a little: HLS expects a character set of 0 and empty placeholders
    // right after VCT has set 2 and GE_UML, so a group that kept the values of its predecessor
    // would be noticed. For CC9 the transport decides: HTTP gives a single-thread default of 1,
    // TCP or no transport node gives 3.
    const QList<Case> cases = {
        {"CKS", "", 1, 2, "GE_UML", ""}, {"VCT", "", 2, 2, "GE_UML", ""}, {"HLS", "", 2, 0, "", ""},
        {"FNT", "", 3, 0, "", ""},       {"TLX", "", 0, 0, "", ""},       {"CC9", "HTTP", 1, 0, "", ""},
        {"CC9", "TCP", 3, 0, "", ""},    {"CC9", "", 3, 0, "", ""},       {"ZVT", "", 1, 0, "", ""},
        {"CME", "", 1, 2, "GE_UML", ""}, {"ITC", "", 0, 2, "GE_UML", "46"}, {"TEC", "", 0, 0, "GE_UML", ""},
        {"SCB", "", 0, 2, "GE_UML", "46"}, {"ROB", "", 0, 0, "", ""},     {"NHC", "", 0, 2, "GE_UML", ""},
    };
    for (const Case &c : cases) {
        const QString comm = QString::fromLatin1(c.comm);
        // With an empty comm no COMM node is written at all, so those rows cover an object without
        // a transport node and not one with an empty Layer1.
        object(QString::fromLatin1(c.fktLogo), QStringLiteral("/>"),
               comm.isEmpty() ? QString() : QStringLiteral("<COMM Layer1=\"") + comm + QStringLiteral("\"/>"));
        declare();
        SCOPED_TRACE((QString::fromLatin1(c.fktLogo) + QLatin1Char(' ') + comm).toStdString());
        // These defaults belong to the process and are overwritten by the next declaration, so
        // they have to be read directly after declare().
        EXPECT_EQ(GetSingleThreadDef(), c.singleThread);
        EXPECT_EQ(GetParseCharSetDef(), c.charSet);
        EXPECT_EQ(CharPlaceHolderDefaults().diacritical, QString::fromLatin1(c.diacritical));
        EXPECT_EQ(CharPlaceHolderDefaults().control00To08, QString::fromLatin1(c.control));
        // Both ranges of control characters are expected to have the same placeholder, which is
        // why the table has one column for them.
        EXPECT_EQ(CharPlaceHolderDefaults().control09To1F, QString::fromLatin1(c.control));
    }
}

// A password is stored enciphered, offered only in that form and shown
// masked in the repair report.
TEST_F(DeviceDriverOptionsTest, PasswordsAreStoredEncipheredAndShownMasked)
{
    for (const char *fktLogo : {"ZVT", "SLK"}) {
        const QString code = QString::fromLatin1(fktLogo);
        const QString item = code + QStringLiteral("_Password");
        object(code);
        // Each type code gets its own list of reports, since the check below must find a report
        // from this run.
        repairs.clear();
        declare();
        SCOPED_TRACE(fktLogo);
        // Reads the raw attribute. ReadConfProtected, used further down, returns the deciphered
        // text, so the two together prove that the password is enciphered and can still be
        // recovered.
        const QString stored = attr(type(code), item);
        EXPECT_TRUE(IsCrypted(stored));
        EXPECT_FALSE(stored.contains(QStringLiteral("Jsuzo")));
        EXPECT_EQ(ReadConfProtected(type(code), item), QStringLiteral("[Jsuzo Lmitxepe]"));
        // Exactly one suggestion, identical to the stored text, so the list does not give the
        // clear password away either.
        EXPECT_EQ(suggestions(type(code), item), QStringList({stored}));
        // The loop would also succeed if there were no report for the password; the flag makes a
        // missing report a failure.
        bool reported = false;
        for (const ConfRepair &repair : repairs) {
            if (repair.item != item)
                continue;
            reported = true;
            // Value and description are separate ways for the clear text to get out, so both are
            // examined.
            EXPECT_EQ(repair.value, ConfDeclarer::MaskedValue());
            EXPECT_FALSE(repair.description.contains(QStringLiteral("Jsuzo")));
        }
        EXPECT_TRUE(reported);
    }

    // A password typed in clear is enciphered at the next declaration and
    // is never offered in clear.
    object(QStringLiteral("ZVT"), QStringLiteral("ZVT_Password=\"246810\"/>"));
    repairs.clear();
    declare();
    // The monitor hears of the correction, masked.
    const auto correction = std::find_if(repairs.cbegin(), repairs.cend(), [](const ConfRepair &repair) {
        return repair.item == QStringLiteral("ZVT_Password");
    });
    // Must stop the test when nothing was found, because the iterator is read next.
    ASSERT_NE(correction, repairs.cend());
    // The number 0 sets this report apart from those for missing or invalid items: the value was
    // acceptable and only its form has been changed.
    EXPECT_EQ(correction->number, 0);
    EXPECT_EQ(correction->value, ConfDeclarer::MaskedValue());
    const QString plain = QStringLiteral("246810");
    // Goes through the reports of all items, not just that of the password, since the clear text
    // must not turn up in another item's message.
    for (const ConfRepair &repair : repairs)
        EXPECT_FALSE(repair.value.contains(plain) || repair.description.contains(plain));
    const QString zvt = type(QStringLiteral("ZVT"));
    EXPECT_TRUE(IsCrypted(attr(zvt, QStringLiteral("ZVT_Password"))));
    // Deciphering gives back what was typed, so enciphering has not altered the password.
    EXPECT_EQ(ReadConfProtected(zvt, QStringLiteral("ZVT_Password")), QStringLiteral("246810"));
    EXPECT_FALSE(suggestions(zvt, QStringLiteral("ZVT_Password")).contains(QStringLiteral("246810")));
    // An enciphered one stays as it is.
    const QString enciphered = attr(zvt, QStringLiteral("ZVT_Password"));
    declare();
    // An enciphered value must be recognised as such. If it were enciphered a second time, the
    // stored text would change and one deciphering would no longer give the password.
    EXPECT_EQ(attr(zvt, QStringLiteral("ZVT_Password")), enciphered);
}

// The CAX card-application (AID) items, its POS id and its currency code.
TEST_F(DeviceDriverOptionsTest, CardApplicationItems)
{
    // The object is QOR3 here, so the paths are written out; type() and Parse point to QOR1.
    load(QStringLiteral("<QOR5><QOR3><PARSE FktLogo=\"CAX\"/></QOR3><GENERAL/></QOR5>"));
    declare(false, QStringLiteral("QOR3"));
    const QString cax = QStringLiteral("./QOR5/QOR3/PARSE/CAX");
    EXPECT_EQ(attr(cax, QStringLiteral("CAX_PosId")), QStringLiteral("1003"));
    EXPECT_EQ(suggestions(cax, QStringLiteral("CAX_PosId")).size(), 9);
    // Compared with the currency number in force at run time, so the expectation does not depend
    // on a fixed currency.
    EXPECT_EQ(attr(cax, QStringLiteral("CurrencyCode")), QString::number(GetCurrencyNum()));
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR3/PARSE"), QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    EXPECT_EQ(attr(cax, QStringLiteral("AID_A0000000031010")), QStringLiteral("??"));
    // With nothing stored, the suggestions are exactly the common list of card types. The stored
    // "ZZ" further down is added to that list at its end.
    EXPECT_EQ(suggestions(cax, QStringLiteral("AID_A0000000031010")), CaxAidCardTypes());
    EXPECT_EQ(attr(cax + QStringLiteral("/CONFIG/AID_A0000000031010"), QStringLiteral("ToolTip")),
              QStringLiteral("Define the Davez-AID(Chip&Pin/VISA) --> CardType(FrontOffice) translation"));

    // A stored AID with a card type outside the list: it keeps its value,
    // becomes the tenth suggestion, and the missing fixed items take it.
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"CAX\"><CAX AID_A0000000041010=\"MC\" AID_B1=\"ZZ\" "
                        "aid_C2=\"QQ\"/></PARSE></QOR1><GENERAL/></QOR5>"));
    // Three stored attributes play different parts: a fixed AID with a listed card type, an
    // additional AID with an unlisted one, and a name whose prefix is in lower case.
    declare();
    const QString node = type(QStringLiteral("CAX"));
    EXPECT_EQ(attr(node, QStringLiteral("AID_B1")), QStringLiteral("ZZ"));
    EXPECT_EQ(suggestions(node, QStringLiteral("AID_B1")).last(), QStringLiteral("ZZ"));
    // An AID outside the fixed ones is described by the part of its name after the prefix, so
    // AID_B1 appears as "B1".
    EXPECT_EQ(attr(node + QStringLiteral("/CONFIG/AID_B1"), QStringLiteral("ToolTip")),
              QStringLiteral("Define the Davez-AID=\"B1\" --> CardType(FrontOffice) translation"));
    EXPECT_EQ(attr(node, QStringLiteral("AID_A0000000031010")), QStringLiteral("ZZ"));
    EXPECT_EQ(attr(node, QStringLiteral("AID_A0000000041010")), QStringLiteral("MC"));
    // The prefix is compared exactly.
    EXPECT_FALSE(definitions(node).contains(QStringLiteral("aid_C2")));
}

} // namespace

namespace {

// The items stand in the order of their table, after the double-posting
// items that the common items put first.
TEST_F(DeviceDriverOptionsTest, ItemsKeepTheirTableOrder)
{
    object(QStringLiteral("SL6"));
    declare();
    QStringList own = definitions(type(QStringLiteral("SL6")));
    // The double-posting items come from the common part, so they are taken out before the group's
    // own order is compared.
    own.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("DoublePosting")); });
    // The comparison covers the order as well as the names, so moving an entry in the group's
    // table makes this fail. SingleThread closes the list because the common tail runs after the
    // group.
    EXPECT_EQ(
        own, QStringList({"CO_Time_Default", "DLS_RequestTimeout", "SL6_SendKeyDelete", "SL6_Password", "SL6_PwdOption",
                          "SL6_Keylevel", "SL6_KeyOptions_Default", "SL6_PassNumberOption", "SL6_SuiteHandling",
                          "Use_Track1", "Use_Track2", "SL6_RoomNum_LeadingZeros", "KeyEncoderPoolSize",
                          // the common tail's, from the group's single-thread default
                          "SingleThread"}));
    EXPECT_EQ(suggestions(type(QStringLiteral("SL6")), QStringLiteral("SingleThread")), QStringList({"N", "Y"}));
    object(QStringLiteral("ZVT"));
    declare();
    // The ZVT group sets the single-thread default to 1, and then only "Y" is offered, whereas SL6
    // leaves the choice between N and Y.
    EXPECT_EQ(suggestions(type(QStringLiteral("ZVT")), QStringLiteral("SingleThread")), QStringList({"Y"}));
}

// Without a declarer the driver is created and nothing else happens.
TEST_F(DeviceDriverOptionsTest, CreationOnlyDeclaresNothing)
{
    object(QStringLiteral("CKS"));
    // The element text is taken from the current selection, so the root has to be selected first
    // to get the whole document both times.
    const auto documentText = [] {
        GetConfDoc().SelectRootElement();
        return GetConfDoc().GetElementXml();
    };
    const QString before = documentText();
    // The CKS group would set this default to 1; starting from 0 makes it visible if the group
    // runs after all.
    SetSingleThreadDef(0);
    ObjPropertyCol objects;
    objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    // Here the type code is handed over together with the object's name, unlike in declare().
    objects.set(QStringLiteral("FktLogo"), QStringLiteral("CKS"));
    // The raise flag is set on purpose: the object lacks its items, and without a declarer that
    // must not lead to an error.
    DefParseObject(driver, objects, nullptr, desc, true);
    EXPECT_NE(driver, nullptr);
    EXPECT_EQ(documentText(), before);
    // object() has reset the flag through load, so a set flag could only come from this call.
    EXPECT_FALSE(GetConfChanged());
    EXPECT_EQ(GetSingleThreadDef(), 0);
}

} // namespace
