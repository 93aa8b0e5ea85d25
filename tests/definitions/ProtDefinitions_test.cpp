// The framing node: the framing chosen from the type's allowed framings, its
// common and own items with the type's defaults, creation by name through
// the framing factory, and the removal of stale framing nodes.
#include "DefinitionTestKit.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FramingFactory.h"
#include "definitions/FramingItems.h"
#include "definitions/ProtDefaults.h"
#include "definitions/ProtDefinitions.h"
#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtClass.h"
#include "layers/ProtHDXClass.h"
#include "layers/ProtTCPClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <iostream>

using namespace qor;
using namespace qortest;

namespace {

// Path of the framing node in the XML that object() loads. The names in that XML and in this path
// have to change together.
const QString Prot = QStringLiteral("./QOR5/QOR1/PROT");

// Gives each test a configuration, a factory and an empty framing pointer. The usual course is
// object() to load the XML, declare() or declareItems() to run the definition, then checks on the
// configuration that it left behind.
class ProtDefinitionsTest : public DefinitionTest
{
protected:
    // The factory is one instance for the whole process, so it is emptied and filled anew to give
    // each test the same registered framings, whatever ran before.
    void SetUp() override
    {
        DefinitionTest::SetUp();
        InitFktLogoList();
        FramingFactory::instance().clear();
        RegisterFramings();
    }
    // Repeats the reset, because a test may enter a class of its own, as one does for LLC_SIM.
    // Without it, that entry would reach the tests of other fixtures in the same program.
    void TearDown() override
    {
        FramingFactory::instance().clear();
        RegisterFramings();
        DefinitionTest::TearDown();
    }
    // A device object of the type, with optional framing and transport
    // nodes (their inner XML).
    static void object(const QString &fktLogo, const QString &prot = QString(), const QString &comm = QString(),
                       const QString &parseInner = QString())
    {
        // The prot text is put in raw after the opening of the PROT element. It must therefore
        // hold the attributes, then the closing angle bracket, then any child nodes. The comm text
        // holds attributes alone, since its element is closed here.
        QString xml = QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"") + fktLogo + QStringLiteral("\">") + parseInner
            + QStringLiteral("</PARSE>");
        // Asks for null, not for empty: a default QString() leaves the whole node out, which is
        // how a test gets a configuration without any framing settings.
        if (!prot.isNull())
            xml += QStringLiteral("<PROT ") + prot + QStringLiteral("</PROT>");
        if (!comm.isNull())
            xml += QStringLiteral("<COMM ") + comm + QStringLiteral("/>");
        load(xml + QStringLiteral("</QOR1></QOR5>"));
    }
    // Runs the definition on the loaded configuration. The created object goes to framing and
    // messages go to desc, both kept in the fixture, so a test may call this several times and
    // look at the state after the last call.
    qint32 declare(bool raise = false, const QString &objName = QStringLiteral("QOR1"))
    {
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        return DefProtObject(framing, objects, editor, desc, raise);
    }
    // The same for framings whose class is not built yet: their items are
    // declared all the same.
    void declareItems()
    {
        // Catches just the error raised when a framing has no class. Any other number fails the
        // test, though the loop of the caller goes on. This works because the items are written
        // before the creation is tried.
        try {
            declare();
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Prot_Global) << error.description().toStdString();
        }
    }
    // Path of the node that a framing has for itself below the common one: "LLC_BLK" gives the
    // Prot path followed by "/LLC_BLK".
    QString own(const QString &name) const { return Prot + u'/' + name; }

    // Owns the created framing. It stays null when the definition throws before the creation, and
    // several tests rely on that.
    std::unique_ptr<ProtMainClass> framing;
    QString desc;
};

TEST_F(ProtDefinitionsTest, NewConfigurationGetsEveryDefaultAndTheTypesFraming)
{
    // Loaded without a PROT node, so each value checked below has to come from the defaults.
    object(QStringLiteral("HON"));
    // Not 0, because nothing was stored. A configuration whose last item already fits gives 0, as
    // ResultIsThatOfTheLastItem shows.
    EXPECT_NE(declare(), 0);
    EXPECT_EQ(attr(Prot, QStringLiteral("Layer2")), QStringLiteral("LLC_BLK"));
    // The name in the attribute alone would not prove that the matching class was created.
    EXPECT_NE(dynamic_cast<ProtBLKClass *>(framing.get()), nullptr);
    EXPECT_EQ(attr(Prot, QStringLiteral("CheckSum")), QStringLiteral("CKS_NONE"));
    EXPECT_EQ(attr(Prot, QStringLiteral("RecMaxLength")), QStringLiteral("64000"));
    EXPECT_EQ(attr(Prot, QStringLiteral("RecBuffTimeOut")), QStringLiteral("500"));
    EXPECT_EQ(attr(Prot, QStringLiteral("MaxStackCount")), QStringLiteral("32"));
    EXPECT_EQ(attr(Prot, QStringLiteral("ReInit_On_ExpEnq")), QStringLiteral("N"));
    // The framing's own node, with its items in their order.
    EXPECT_EQ(definitions(own(QStringLiteral("LLC_BLK"))).first(), QStringLiteral("BLK_CheckSumPos"));
    // A fixed count: adding an item to or removing one from LLC_BLK has to be followed here.
    EXPECT_EQ(definitions(own(QStringLiteral("LLC_BLK"))).size(), 11);
    EXPECT_EQ(attr(own(QStringLiteral("LLC_BLK")), QStringLiteral("BLK_IgnoreChecksum")), QStringLiteral("N"));
    EXPECT_EQ(attr(own(QStringLiteral("LLC_BLK")), QStringLiteral("BLK_InitialDelay")), QStringLiteral("0"));
    // The help texts end with the type's default.
    XmlDocClass &doc = GetConfDoc();
    // SelectItemList moves the selection of the shared document, and GetAttrNameVal then reads
    // from the selected node. The assertion keeps a failed selection from being read as a tooltip.
    ASSERT_TRUE(doc.SelectItemList(Prot + QStringLiteral("/CONFIG/Layer2")));
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("ToolTip")).toString().endsWith(
        QStringLiteral(" (default for HON is \"LLC_BLK\")")));
    ASSERT_TRUE(doc.SelectItemList(own(QStringLiteral("LLC_BLK")) + QStringLiteral("/CONFIG/BLK_IgnoreChecksum")));
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("ToolTip")).toString().endsWith(
        QStringLiteral(" (default for HON is \"N\")")));
}

TEST_F(ProtDefinitionsTest, RaiseFlagEndsAtTheMissingFramingName)
{
    object(QStringLiteral("HON"));
    try {
        // With the raise flag, the first item that does not fit ends the definition. Layer2 is the
        // first one and is missing, so the error comes from there.
        declare(true);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_AttrNotFound);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefProtObject"));
    }
    // The default for Layer2 is written before the error is thrown, but CheckSum, which comes
    // after it, is never reached and no object is created. A second run would therefore get past
    // Layer2.
    EXPECT_EQ(framing, nullptr);
    EXPECT_EQ(attr(Prot, QStringLiteral("Layer2")), QStringLiteral("LLC_BLK"));
    EXPECT_FALSE(has(Prot, QStringLiteral("CheckSum")));
}

TEST_F(ProtDefinitionsTest, FramingTheTypeDoesNotAllowIsReplacedByItsDefault)
{
    // KOVA allows the common framings, not the TCP framing of another type.
    object(QStringLiteral("KOVA"), QStringLiteral("Layer2=\"LLC_VCT\">"));
    // The raise flag is off, so the stored LLC_VCT is replaced without an exception and the
    // framing is created from the replacement.
    declare();
    EXPECT_EQ(attr(Prot, QStringLiteral("Layer2")), QStringLiteral("N"));
    EXPECT_NE(dynamic_cast<ProtClass *>(framing.get()), nullptr);
    // The suggestions carry the allowed framings of the type: LLC_BMP is offered to KOVA, while
    // the refused LLC_VCT must not be.
    EXPECT_TRUE(suggestions(Prot, QStringLiteral("Layer2")).contains(QStringLiteral("LLC_BMP")));
    EXPECT_FALSE(suggestions(Prot, QStringLiteral("Layer2")).contains(QStringLiteral("LLC_VCT")));
}

struct CreatedCase
{
    const char *fktLogo;
    const char *layer2;
    bool ownNode; // whether the framing declares a node of its own
    // A function, because the target of a dynamic_cast has to be a type known at compile time and
    // cannot be stored in a row as a value.
    std::function<bool(ProtMainClass *)> isClass;
};

TEST_F(ProtDefinitionsTest, FramingIsCreatedByName)
{
    // Several names may share a class: STD and ISOA both give a ProtClass, yet each has a node
    // under its own name. LLC_VCT shows the opposite, a class without a node.
    const CreatedCase cases[] = {
        {"SLV", "LLC_BMP", true, [](ProtMainClass *p) { return dynamic_cast<ProtBMPClass *>(p); }},
        {"SAT", "LLC_HDX", true, [](ProtMainClass *p) { return dynamic_cast<ProtHDXClass *>(p); }},
        {"VCT", "LLC_VCT", false, [](ProtMainClass *p) { return dynamic_cast<ProtTCPClass *>(p); }},
        {"KOVA", "STD", true, [](ProtMainClass *p) { return dynamic_cast<ProtClass *>(p); }},
        {"KOVA", "ISOA", true, [](ProtMainClass *p) { return dynamic_cast<ProtClass *>(p); }},
    };
    for (const CreatedCase &c : cases) {
        const QString layer2 = QString::fromLatin1(c.layer2);
        // Loads a fresh configuration in each round, so nodes of the previous framing cannot
        // influence the check of child names.
        object(QString::fromLatin1(c.fktLogo), QStringLiteral("Layer2=\"") + layer2 + QStringLiteral("\">"));
        declare();
        EXPECT_EQ(attr(Prot, QStringLiteral("Layer2")), layer2) << c.layer2;
        // A dynamic_cast also accepts derived classes, so this proves the family of the object and
        // not its exact type.
        EXPECT_TRUE(c.isClass(framing.get())) << c.layer2;
        EXPECT_EQ(NodeChildNames(Prot).contains(layer2), c.ownNode) << c.layer2;
    }
}

TEST_F(ProtDefinitionsTest, OnlyAFramingThatWaitsForAFreeLineDeclaresItsBound)
{
    struct Case
    {
        const char *fktLogo;
        const char *layer2;
        bool declared;
    };
    // The third column is the expectation for both the item's definition and its stored value.
    const Case cases[] = {
        {"SLV", "LLC_BMP", true}, {"SAT", "LLC_HDX", true},  {"KOVA", "STD", false},
        {"VCT", "LLC_VCT", false}, {"HON", "LLC_BLK", true},
    };
    for (const Case &c : cases) {
        object(QString::fromLatin1(c.fktLogo), QStringLiteral("Layer2=\"") + QString::fromLatin1(c.layer2)
                                                   + QStringLiteral("\">"));
        declare();
        // The definition and the stored attribute are checked separately, since an item that does
        // not belong to the framing must leave neither of them behind.
        EXPECT_EQ(definitions(Prot).contains(QStringLiteral("LineBusyTimeOut")), c.declared) << c.layer2;
        EXPECT_EQ(has(Prot, QStringLiteral("LineBusyTimeOut")), c.declared) << c.layer2;
        if (c.declared)
            EXPECT_EQ(attr(Prot, QStringLiteral("LineBusyTimeOut")), QStringLiteral("30000")) << c.layer2;
    }
    // Asks the predicate directly, without a configuration. The empty name stands for no framing
    // and must give false as well.
    for (const char *own : {"LLC_HSK", "LLC_BGT", "LLC_ERI", "LLC_VCT", "STD", ""})
        EXPECT_FALSE(FramingWaitsForFreeLine(QString::fromLatin1(own))) << own;
    EXPECT_TRUE(FramingWaitsForFreeLine(QStringLiteral("LLC_BSC")));
}

TEST_F(ProtDefinitionsTest, DefaultFramingDeclaresItsItemsByName)
{
    struct Case
    {
        const char *layer2;
        QStringList items;
    };
    // The three names share most of their items but not all: EnqAckHandling belongs to "N" alone,
    // and "ISO" keeps just ReplyTimeOut.
    const Case cases[] = {
        {"N", {"ReplyTimeOut", "StxChar", "EtxChar", "EnqAckHandling"}},
        {"STD", {"ReplyTimeOut", "StxChar", "EtxChar"}},
        {"ISO", {"ReplyTimeOut"}},
    };
    for (const Case &c : cases) {
        // Stores a SohId in the framing's own node in each round, so that the last check can tell
        // a dropped attribute from one that was left alone.
        object(QStringLiteral("KOVA"), QStringLiteral("Layer2=\"") + QString::fromLatin1(c.layer2)
                                           + QStringLiteral("\"><") + QString::fromLatin1(c.layer2)
                                           + QStringLiteral(" SohId=\"X\"/>"));
        declare();
        const QString path = own(QString::fromLatin1(c.layer2));
        // Compares whole lists, so a changed order of the items fails as well as a missing one.
        EXPECT_EQ(definitions(path), c.items) << c.layer2;
        // "N" drops a stored SohId outside the XML client of a device; the
        // others leave it.
        EXPECT_EQ(has(path, QStringLiteral("SohId")), QString::fromLatin1(c.layer2) != QStringLiteral("N"))
            << c.layer2;
    }
}

TEST_F(ProtDefinitionsTest, SohIdBelongsToTheXmlClientOfADevice)
{
    // The counterpart to the previous test: the same framing "N", but with type XML over TCP/C,
    // where SohId is declared and not dropped.
    object(QStringLiteral("XML"), QStringLiteral("Layer2=\"N\">"), QStringLiteral("Layer1=\"TCP/C\""));
    declare();
    EXPECT_TRUE(has(own(QStringLiteral("N")), QStringLiteral("SohId")));
    // The default is an empty text, so the line before checks that the attribute exists at all.
    EXPECT_EQ(attr(own(QStringLiteral("N")), QStringLiteral("SohId")), QString());
    // The bracketed names are offered as they stand; no values are put in at this point.
    EXPECT_EQ(suggestions(own(QStringLiteral("N")), QStringLiteral("SohId")),
              QStringList({QString(), QStringLiteral("[HotelId]_[ICFG_ID]")}));
}

TEST_F(ProtDefinitionsTest, StoredValuesAreCheckedAgainstTheirItems)
{
    struct Case
    {
        const char *fktLogo;
        const char *layer2;
        const char *path; // "" for the framing node, else the own node
        const char *item;
        // The value in the configuration before the definition runs; the next field is what must
        // be there afterwards. Equal texts mean that the value was accepted.
        const char *stored;
        const char *after;
    };
    // Many rows sit on a limit. For LLC_NCS, -10000 stays and -10001 becomes the default -1; for
    // UNI_PollingTimeout, 65535000 stays and 65535001 becomes 5000. Not every item is checked:
    // "abc" survives as LLC_ENQTimeOut of LLC_BMP but not as BLK_InitialDelay. The same item name
    // can also differ by framing: LLC_SendRetries of 0 is replaced under LLC_MTX and kept under
    // LLC_M1G.
    const Case cases[] = {
        {"HON", "LLC_BLK", "", "MaxStackCount", "20", "32"},
        {"HON", "LLC_BLK", "", "MaxStackCount", "64", "64"},
        {"HON", "LLC_BLK", "", "RecBuffTimeOut", "99999", "500"},
        {"HON", "LLC_BLK", "LLC_BLK", "BLK_IgnoreChecksum", "y", "N"},
        {"HON", "LLC_BLK", "LLC_BLK", "BLK_SendStopCharacter", "*13,10", "*13,10"},
        {"HON", "LLC_BLK", "LLC_BLK", "BLK_InitialDelay", "abc", "0"},
        {"HON", "LLC_BLK", "LLC_BLK", "BLK_InitialDelay", "-5", "-5"},
        {"SLV", "LLC_BMP", "LLC_BMP", "BMP_SendLeadingZero", "01", "01"},
        {"SLV", "LLC_BMP", "LLC_BMP", "BMP_UseETXforChecksum", "y", "Y"},
        {"SLV", "LLC_BMP", "LLC_BMP", "LLC_DataTimeOut", "40000", "8000"},
        {"SLV", "LLC_BMP", "LLC_BMP", "LLC_SendRetries", "1000", "1000"},
        {"SLV", "LLC_BMP", "LLC_BMP", "LLC_ENQTimeOut", "abc", "abc"},
        {"SAT", "LLC_HDX", "LLC_HDX", "HDX_IgnoreChecksum", "1", "N"},
        {"SAT", "LLC_HDX", "LLC_HDX", "LLC_ENQRetries", "-1", "-1"},
        {"SIM", "LLC_SIM", "LLC_SIM", "LLC_IgnoreChecksum", "n", "Y"},
        {"KOVA", "N", "N", "ReplyTimeOut", "12000", "0"},
        {"KOVA", "N", "N", "StxChar", "2,2", "2,2"},
        {"CME", "LLC_CME", "LLC_CME", "CME_ENQPollingTime", "-1", "-1"},
        {"CME", "LLC_CME", "LLC_CME", "CME_ENQPollingTime", "30001", "30"},
        {"CME", "LLC_CME", "LLC_CME", "LLC_ENQRetries", "x", "2"},
        {"CME", "LLC_CME", "LLC_CME", "LLC_ENQRetries", "-5", "-5"},
        {"DIS", "LLC_ACOM", "LLC_ACOM", "ACOM_StartupMode", "3", "2"},
        {"ER1", "LLC_ERI", "LLC_ERI", "ERI_PollingTimeout", "70000", "5000"},
        {"MTX", "LLC_MTX", "LLC_MTX", "LLC_SendRetries", "0", "3"},
        {"M1G", "LLC_M1G", "LLC_M1G", "LLC_SendRetries", "0", "0"},
        {"N2A", "LLC_JIS", "LLC_JIS", "JIS_IncomingRecord_RemoveHeader", "3", "1"},
        {"N2I", "LLC_N2I", "LLC_N2I", "N2I_PollingTimeout", "0", "0"},
        {"HCZ", "LLC_HCZ", "LLC_HCZ", "LLC_SendRetries", "-5", "-5"},
        {"HCZ", "LLC_HCZ", "LLC_HCZ", "LLC_ACKTimeOut", "0", "5000"},
        {"MNC", "LLC_MNS", "LLC_MNS", "MNS_POS_Interface_ID", "12345", "20501"},
        {"NCS", "LLC_NCS", "LLC_NCS", "LLC_ENQRetries", "-10000", "-10000"},
        {"NCS", "LLC_NCS", "LLC_NCS", "LLC_ENQRetries", "-10001", "-1"},
        {"NKT", "LLC_NKT", "LLC_NKT", "LLC_SendRetries", "1001", "3"},
        {"SAE", "LLC_SAE", "LLC_SAE", "LLC_SendRetries", "100000", "100000"},
        {"UNI", "LLC_UNI", "LLC_UNI", "UNI_PollingTimeout", "65535000", "65535000"},
        {"UNI", "LLC_UNI", "LLC_UNI", "UNI_PollingTimeout", "65535001", "5000"},
        {"UNI", "LLC_UNI", "LLC_UNI", "UNI_Remove_STX_ETX", "4", "0"},
        {"UNI", "LLC_UNI", "LLC_UNI", "UNI_CheckSumPos", "2", "0"},
        {"UNI", "LLC_UNI", "LLC_UNI", "UNI_StartCharacter", "-7", "-7"},
        {"PRN_TST", "LLC_PRN", "LLC_PRN", "PRN_PollingTimeout", "65536", "5000"},
        {"PRN_TST", "LLC_PRN", "LLC_PRN", "PRN_LineCount", "0", "0"},
    };
    for (const Case &c : cases) {
        const QString layer2 = QString::fromLatin1(c.layer2);
        const QString inner = QString::fromLatin1(c.item) + QStringLiteral("=\"") + QString::fromLatin1(c.stored)
            + u'"';
        // True when the path is not the empty string, that is, when the item lives in the
        // framing's own node.
        const bool onOwn = *c.path != 0;
        // Puts the one stored attribute in the right place. MaxStackCount goes next to Layer2 on
        // the PROT element, while BLK_InitialDelay goes on a child element named LLC_BLK. In the
        // wrong place it would not be seen, and the test would merely read the default.
        object(QString::fromLatin1(c.fktLogo), QStringLiteral("Layer2=\"") + layer2 + u'"'
                                                   + (onOwn ? QString() : u' ' + inner) + u'>'
                                                   + (onOwn ? u'<' + layer2 + u' ' + inner + QStringLiteral("/>")
                                                            : QString()));
        // Some framings in the table, such as LLC_SIM, have no class, and their error must not end
        // the loop.
        declareItems();
        EXPECT_EQ(attr(onOwn ? own(layer2) : Prot, QString::fromLatin1(c.item)), QString::fromLatin1(c.after))
            << c.layer2 << " " << c.item << " " << c.stored;
    }
}

TEST_F(ProtDefinitionsTest, NewFramingNodeGetsTheTypesDefaults)
{
    struct Case
    {
        const char *fktLogo;
        const char *layer2;
        const char *item;
        const char *expected;
        const char *tipEnd; // nullptr: no default ending
    };
    // Defaults follow the type and not just the framing: NKT_SendENQ is 1 for SRS and 0 for NKT,
    // though both use LLC_NKT. The TEC row checks that an empty default still appears in the help
    // text, as a pair of quotes.
    const Case cases[] = {
        {"VC1", "LLC_UNI", "UNI_EnablePolling", "L", " (default for VC1 is \"L\")"},
        {"VC1", "LLC_UNI", "UNI_PollingSequence", "5", " (default for VC1 is \"5\")"},
        {"VC1", "LLC_UNI", "UNI_PollingTimeout", "2000", " (default for VC1 is \"2000\")"},
        {"UNI", "LLC_UNI", "UNI_StartCharacter", "-1", " (default for UNI is \"-1\")"},
        {"SRS", "LLC_NKT", "NKT_SendENQ", "1", " (default for SRS is \"1\")"},
        {"NKT", "LLC_NKT", "NKT_SendENQ", "0", " (default for NKT is \"0\")"},
        {"N2A", "LLC_JIS", "JIS_CheckForTrailingENQs", "Y", " (default for N2A is \"Y\")"},
        {"MNC", "LLC_MNS", "MNS_POS_Interface_ID", "20501", nullptr},
        {"PRN_TST", "LLC_PRN", "PRN_RecordLength", "-1", " (default for PRN_TST is \"-1\")"},
        {"TEC", "LLC_BSC", "BSC_SyncCharacterList", "", " (default for TEC is \"\")"},
    };
    for (const Case &c : cases) {
        const QString layer2 = QString::fromLatin1(c.layer2);
        // Names the framing but gives it no node, so each item of that node is new and takes its
        // default.
        object(QString::fromLatin1(c.fktLogo), QStringLiteral("Layer2=\"") + layer2 + QStringLiteral("\">"));
        declareItems();
        const QString path = own(layer2);
        EXPECT_EQ(attr(path, QString::fromLatin1(c.item)), QString::fromLatin1(c.expected)) << c.fktLogo << c.item;
        XmlDocClass &doc = GetConfDoc();
        // The help text belongs to the definition under CONFIG, not to the stored attribute, which
        // is why a second path is selected.
        ASSERT_TRUE(doc.SelectItemList(path + QStringLiteral("/CONFIG/") + QString::fromLatin1(c.item)));
        const QString tip = doc.GetAttrNameVal(QStringLiteral("ToolTip")).toString();
        // The MNC row wants no ending at all, so the tip is searched for the phrase anywhere and
        // not just at its end.
        if (c.tipEnd)
            EXPECT_TRUE(tip.endsWith(QString::fromLatin1(c.tipEnd))) << tip.toStdString();
        else
            EXPECT_FALSE(tip.contains(QStringLiteral("(default for"))) << tip.toStdString();
    }
}

TEST_F(ProtDefinitionsTest, ResultIsThatOfTheLastItem)
{
    // A single value is wrong, RecBuffTimeOut with 99999, and it lies in the middle. The items
    // after it, including the last one, ReplyTimeOut, already fit.
    object(QStringLiteral("KOVA"),
           QStringLiteral("Layer2=\"ISO\" CheckSum=\"N\" RecMaxLength=\"64000\" RecBuffTimeOut=\"99999\" "
                          "MaxStackCount=\"32\" ReInit_On_ExpEnq=\"X\"><ISO ReplyTimeOut=\"0\"/>"));
    // The result is 0 in spite of the replaced value, because a later item that fits overwrites
    // the earlier result. A caller that wants to know of such a replacement has to look at desc.
    EXPECT_EQ(declare(), 0);
    EXPECT_TRUE(desc.contains(QStringLiteral("RecBuffTimeOut"))) << desc.toStdString();
}

TEST_F(ProtDefinitionsTest, RaiseFlagStopsAtTheFirstFailingOwnItem)
{
    // Everything up to EtxChar fits, so the definition gets through the common items and into the
    // framing's own node before it meets the refused "X".
    object(QStringLiteral("KOVA"),
           QStringLiteral("Layer2=\"N\" CheckSum=\"N\" RecMaxLength=\"64000\" RecBuffTimeOut=\"500\" "
                          "MaxStackCount=\"32\" ReInit_On_ExpEnq=\"X\"><N ReplyTimeOut=\"0\" StxChar=\"2\" "
                          "EtxChar=\"3\" EnqAckHandling=\"X\"/>"));
    EXPECT_THROW(declare(true), RaisedError);
    // The refused value is replaced first and the error is thrown afterwards, so the configuration
    // is already corrected when the exception arrives.
    EXPECT_EQ(attr(own(QStringLiteral("N")), QStringLiteral("EnqAckHandling")), QStringLiteral("N"));
    EXPECT_EQ(framing, nullptr);
}

TEST_F(ProtDefinitionsTest, PortSelectionAndTransportChooseTheDefault)
{
    struct Case
    {
        const char *fktLogo;
        const char *portSelection; // nullptr: no driver option
        const char *layer1;
        const char *expected;
    };
    // Either input can decide. S25 gets LLC_UNI with port selection 1 and LLC_BGT with 0, on the
    // same transport. M1G has no port selection and goes by the transport: LLC_BMP on COM, LLC_M1G
    // on TCP/C.
    const Case cases[] = {
        {"S25", "1", "COM", "LLC_UNI"},
        {"S25", "0", "COM", "LLC_BGT"},
        {"A26", "1", "COM", "LLC_BLK"},
        {"M1G", nullptr, "COM", "LLC_BMP"},
        {"M1G", nullptr, "TCP/C", "LLC_M1G"},
    };
    for (const Case &c : cases) {
        const QString fkt = QString::fromLatin1(c.fktLogo);
        // The driver option sits in a node named after the type, in an attribute with the type as
        // prefix: S25 gives a node S25 with S25_PortSelection. Without a selection the text is
        // empty and no node is added.
        const QString option = c.portSelection ? u'<' + fkt + u' ' + fkt + QStringLiteral("_PortSelection=\"")
                + QString::fromLatin1(c.portSelection) + QStringLiteral("\"/>")
                                               : QString();
        // The null second argument leaves the PROT node out, so Layer2 has to be chosen by default
        // and cannot come from a stored value.
        object(fkt, QString(), QStringLiteral("Layer1=\"") + QString::fromLatin1(c.layer1) + u'"', option);
        declareItems();
        EXPECT_EQ(attr(Prot, QStringLiteral("Layer2")), QString::fromLatin1(c.expected)) << c.fktLogo;
    }
}

TEST_F(ProtDefinitionsTest, MissingPortSelectionIsAnError)
{
    // S25 needs its port selection to choose a framing, and here the option node is absent. M1G in
    // the test above does without one.
    object(QStringLiteral("S25"));
    try {
        // Thrown although the raise flag is off: that flag governs items that do not fit, while
        // here there is nothing from which to choose a default.
        declare();
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Xml_Parse);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefProtObject"));
    }
}

TEST_F(ProtDefinitionsTest, FramingWithoutClassIsANumberedErrorAfterItsItems)
{
    // Also holds an LLC_BMP node that SIM does not use, to show how far the definition gets before
    // the creation fails.
    object(QStringLiteral("SIM"), QStringLiteral("Layer2=\"LLC_SIM\"><LLC_BMP/>"));
    try {
        declare();
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Prot_Global);
        EXPECT_TRUE(error.description().contains(QStringLiteral("\"LLC_SIM\""))) << error.description().toStdString();
    }
    // No object, but finished work on the configuration: the items of LLC_SIM are written and the
    // unused LLC_BMP node is gone. This order is what declareItems() builds on.
    EXPECT_EQ(framing, nullptr);
    EXPECT_EQ(attr(own(QStringLiteral("LLC_SIM")), QStringLiteral("LLC_IgnoreChecksum")), QStringLiteral("Y"));
    EXPECT_FALSE(NodeChildNames(Prot).contains(QStringLiteral("LLC_BMP")));

    // Once the class is entered, the same node creates it.
    FramingFactory::instance().add(QStringLiteral("LLC_SIM"), [] { return std::make_unique<ProtClass>(); });
    // Runs on the configuration left by the failed call, without loading it again. The ProtClass
    // entered above just serves as some class that can be created; TearDown takes the entry out
    // again.
    declare();
    EXPECT_NE(framing, nullptr);
}

TEST_F(ProtDefinitionsTest, StaleFramingNodesAreRemoved)
{
    // Two framing nodes besides the chosen LLC_BMP: an empty LLC_BSC and an LLC_FDX that has a
    // CONFIG child.
    object(QStringLiteral("SLV"),
           QStringLiteral("Layer2=\"LLC_BMP\"><LLC_BMP/><LLC_BSC/><LLC_FDX><CONFIG/></LLC_FDX>"));
    declare();
    const QStringList children = NodeChildNames(Prot);
    EXPECT_TRUE(children.contains(QStringLiteral("LLC_BMP")));
    // LLC_FDX stays although it is not the chosen framing, so the removal must not simply clear
    // everything but LLC_BMP. CONFIG is no framing node and has to stay too, since it holds the
    // definitions of the common items.
    EXPECT_TRUE(children.contains(QStringLiteral("LLC_FDX")));
    EXPECT_TRUE(children.contains(QStringLiteral("CONFIG")));
    EXPECT_FALSE(children.contains(QStringLiteral("LLC_BSC")));

    // A framing without a node of its own leaves only the common items.
    object(QStringLiteral("DTW"), QStringLiteral("Layer2=\"LLC_DTW\"><LLC_BMP/>"));
    declareItems();
    // An exact list: even the node of a known framing such as LLC_BMP goes when the chosen framing
    // has none of its own.
    EXPECT_EQ(NodeChildNames(Prot), QStringList({QStringLiteral("CONFIG")}));
}

TEST_F(ProtDefinitionsTest, LibraryDeclaresWithoutCreating)
{
    // SIM is chosen because its framing has no class: with declare() the same configuration ends
    // in a Prot_Global error, so a creation attempt would be noticed.
    object(QStringLiteral("SIM"));
    ObjPropertyCol objects;
    objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    ConfDeclarer library(DeclarePolicy::Library);
    // Takes no pointer for a framing, just a declarer with the library policy. The items must
    // still be written as they are by declare().
    EXPECT_NO_THROW(DeclareProtObject(objects, library, desc, false));
    EXPECT_EQ(attr(own(QStringLiteral("LLC_SIM")), QStringLiteral("LLC_IgnoreChecksum")), QStringLiteral("Y"));
}

TEST(FramingItemsTable, EveryFramingOfTheTableHasAName)
{
    // Catches a key in the items table that matches no framing name, whose items could not be
    // reached by a framing. DEFAULT is the one key that is allowed without being such a name.
    for (const QString &key : FramingItemTableKeys())
        EXPECT_TRUE(key == QStringLiteral("DEFAULT") || SpecialFramingNames().contains(key)) << key.toStdString();
    // A fixed count that has to follow when items of LLC_BMP are added or removed.
    EXPECT_EQ(FramingItemsOf(QStringLiteral("LLC_BMP")).size(), 25);
    // Having a folder and having items are separate facts: LLC_BGT has a node with nothing in it,
    // LLC_DTW has no node. An empty item list must therefore not be taken as a sign that there is
    // no folder.
    EXPECT_TRUE(FramingHasFolder(QStringLiteral("LLC_BGT")));
    EXPECT_TRUE(FramingItemsOf(QStringLiteral("LLC_BGT")).isEmpty());
    EXPECT_FALSE(FramingHasFolder(QStringLiteral("LLC_DTW")));
}

TEST(FramingFactory, FramingsOfTheCatalogueWithoutClass)
{
    // A factory of its own, so the shared instance is neither changed nor able to bring in entries
    // from other tests.
    FramingFactory factory;
    RegisterFramings(factory);
    const QStringList missing = FramingNamesWithoutCreator(factory);
    // Printed for the reader of the test log; the checks below cover just some of the names.
    std::cout << "Framings without a class yet: " << missing.join(u' ').toStdString() << '\n';
    for (const char *built : {"N", "STD", "VXCTCP", "LLC_BMP", "LLC_BSC", "LLC_FDX", "LLC_HDX", "LLC_BLK", "LLC_VCT",
                              "LLC_CAX", "LLC_HPC", "LLC_UNI"})
        EXPECT_FALSE(missing.contains(QString::fromLatin1(built))) << built;
    // These two expect a class to be missing. Once one is registered for LLC_SIM, this line has to
    // change, and so does the test that expects the Prot_Global error for that framing.
    EXPECT_TRUE(missing.contains(QStringLiteral("LLC_SIM")));
    EXPECT_TRUE(missing.contains(QStringLiteral("LLC_PRN")));
}

} // namespace

namespace {

// A default that its own item refuses would be written again at every
// definition: every value the defaults table can give an item that is
// compared with its suggestions must be among them.
TEST(FramingItemsTable, EveryDefaultPassesItsOwnItem)
{
    for (const QString &key : FramingItemTableKeys()) {
        for (const FramingItem &item : FramingItemsOf(key)) {
            // Skips items that are not compared with their suggestions, since they cannot refuse a
            // default on that ground, and items whose default does not come from the table.
            if (!item.compare || !item.fromDefaults)
                continue;
            QStringList offered;
            for (qsizetype i = 0; i < item.suggested.size(); ++i) {
                // The two lists run in parallel: a true flag marks an entry that stands for the
                // type's default, so its text is not collected as a fixed suggestion.
                if (!item.suggestedIsDefault.at(i))
                    offered.append(item.suggested.at(i).toString());
            }
            // Fewer collected texts than suggestions means that at least one entry stood for the
            // default. Whatever the table gives is then among the suggestions, and there is
            // nothing to compare.
            if (offered.size() < item.suggested.size())
                continue; // the default itself is offered
            // Goes through the values that the table can give for this item, not just those of the
            // type set last, so no SetProtDefaults call is needed.
            for (const Variant &value : ProtDefaultValues(key, item.name))
                EXPECT_TRUE(offered.contains(value.toString()))
                    << key.toStdString() << "/" << item.name.toStdString() << " " << value.toString().toStdString();
        }
    }
    // The common items are not among the keys walked above, so the two with a closed set of values
    // are checked by hand, CheckSum against the list of known checksums.
    const QStringList checksums = GetChecksumList();
    for (const Variant &value : ProtDefaultValues(QStringLiteral("COMMON"), QStringLiteral("CheckSum")))
        EXPECT_TRUE(checksums.contains(value.toString())) << value.toString().toStdString();
    // ReInit_On_ExpEnq knows two values, "N" and "X". A new one in the defaults table has to be
    // added here as well as to the item itself.
    for (const Variant &value : ProtDefaultValues(QStringLiteral("COMMON"), QStringLiteral("ReInit_On_ExpEnq")))
        EXPECT_TRUE(value.toString() == QStringLiteral("N") || value.toString() == QStringLiteral("X"));
}

} // namespace
