// The monitor node: defaults, the raise flag, repairs and the log file name.
#include "DefinitionTestKit.h"

#include "core/ObjPropertyCol.h"
#include "definitions/MonitorDefinitions.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Node under test; the help texts are read from its CONFIG child by appending to this path.
const QString Mon = QStringLiteral("./QOR5/QOR1/MON");

// Runs DefMonObject for QOR1 on whatever configuration a test has loaded. The object properties
// and the description live in the fixture, so a test can run the definition repeatedly and read
// the text the last run left in desc.
class MonitorDefinitionsTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        // The override hides the base version, so the shared setup has to be called explicitly
        // before this class adds its own property.
        DefinitionTest::SetUp();
        objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    }
    // Without the raise flag a run fills in what is missing and carries on to the end; with it,
    // the first default written ends the run with an exception.
    qint32 run(bool raise = false) { return DefMonObject(objects, editor, desc, raise); }

    ObjPropertyCol objects;
    QString desc;
};

// QOR1 has no MON child at all, so the run must create the node as well as its items. The nonzero
// return value reports that something was missing, although everything has been put in place by
// then.
TEST_F(MonitorDefinitionsTest, FreshNodeGetsEveryDefault)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    EXPECT_EQ(run(), Config_AttrNotFound);
    const QList<QPair<const char *, const char *>> expected = {
        {"LogFileType", "RTF"},   {"MonShowState", "N"},   {"MonType", "CHR"},
        {"MonDetail", "3"},       {"MonCharSet", "256"},   {"MonFontSize", "S"},
        {"LogLength", "2000000"}, {"MonTimeFormat", "hh:nn:ss"}, {"MonDateFormat", "mm.dd"},
        {"MonRefNum", "Y"},       {"SavPeriod", "60"},     {"LogFileName", ".\\<FktLogo>_<ObjName>_<dd>.RTF"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(attr(Mon, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    // Catches an item that is declared but not listed above, which the loop over the expected
    // values would not notice.
    EXPECT_EQ(definitions(Mon).size(), expected.size());
    EXPECT_EQ(attr(Mon + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")), QStringLiteral("The Monitoring setup"));
    EXPECT_EQ(attr(Mon + QStringLiteral("/CONFIG/LogFileType"), QStringLiteral("ToolTip")),
              QStringLiteral("The used LogFile type --> set this to \"RTF\"(default) or \"TXT\""));
    // Silent repairs reach the monitor, one line each (the node itself and
    // twelve items).
    EXPECT_EQ(repairs.size(), 13);
    // Index 0 is the repair of the node itself, so the first item stands at index 1.
    EXPECT_EQ(repairs.at(1).item, QStringLiteral("LogFileType"));
    EXPECT_EQ(repairs.at(1).objName, QStringLiteral("QOR1"));
    // The line joins the description of the problem and the value written. The item name is
    // appended to the node's path as if it were an element, although it is an attribute.
    EXPECT_EQ(ConfRepairLine(repairs.at(1)),
              QStringLiteral("Attribute not found in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/MON/LogFileType> --> set "
                             "to \"RTF\""));
    // A second run finds everything in place.
    repairs.clear();
    // With the raise flag a single missing item would throw, so returning 0 shows that the first
    // run left nothing to add. The collected repairs are cleared beforehand, as they would
    // otherwise still hold the 13 lines.
    EXPECT_EQ(run(true), 0);
    EXPECT_TRUE(repairs.isEmpty());
}

TEST_F(MonitorDefinitionsTest, RaiseFlagStopsAfterTheFirstDefault)
{
    // MON is already there, so the first thing missing is an attribute and not the node.
    load(QStringLiteral("<QOR5><QOR1><MON/></QOR1><PMS1/><GENERAL/></QOR5>"));
    // Follows the order in which the items are declared. The last name serves just as the "not yet
    // written" check of the third round, which is why the loop stops one short.
    const QStringList order = {"LogFileType", "MonShowState", "MonType", "MonDetail"};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        try {
            run(true);
            // Leaves the test at once, since later rounds rely on this one having written its
            // default.
            FAIL() << "no error";
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Config_AttrNotFound);
            EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefMonObject"));
            EXPECT_EQ(error.description(), QStringLiteral("Attribute not found in \"Qor5Config.Xml\" XmlPath:<")
                                               + Mon + QLatin1Char('/') + order.at(i) + QLatin1Char('>'));
            // The caller's description holds the same text as the exception.
            EXPECT_EQ(error.description(), desc);
        }
        // Each run writes one more default, and stops before the next.
        EXPECT_TRUE(has(Mon, order.at(i))) << i;
        EXPECT_FALSE(has(Mon, order.at(i + 1))) << i;
    }
    EXPECT_EQ(attr(Mon, QStringLiteral("LogFileType")), QStringLiteral("RTF"));
    // A raised error takes the place of the silent repair report, so the monitor hears nothing,
    // even though three defaults were written.
    EXPECT_TRUE(repairs.isEmpty());
}

TEST_F(MonitorDefinitionsTest, LibraryPolicyNamesNoFile)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    // A separate declarer is used because the policy is fixed when it is constructed, and the
    // fixture's editor reports with the file name. The policy changes the wording: "ConfigXml"
    // stands where the other tests expect the quoted file name. The defaults written are the same.
    ConfDeclarer library(DeclarePolicy::Library);
    DefMonObject(objects, library, desc, false);
    ASSERT_FALSE(repairs.isEmpty());
    EXPECT_EQ(repairs.first().description, QStringLiteral("Element not found in ConfigXml - XmlPath:<./QOR5/QOR1/MON>"));
    EXPECT_EQ(attr(Mon, QStringLiteral("MonDetail")), QStringLiteral("3"));
}

// Three stored values with different outcomes: 9 lies outside 0 to 4 and falls back to 3, "0256"
// is rewritten as "256", and the font size 12 stays although the default is the letter S.
TEST_F(MonitorDefinitionsTest, InvalidDetailIsRepairedWithItsMessage)
{
    load(QStringLiteral("<QOR5><QOR1><MON MonDetail=\"9\" MonCharSet=\"0256\" MonFontSize=\"12\"/></QOR1><PMS1/>"
                        "<GENERAL/></QOR5>"));
    run();
    EXPECT_EQ(attr(Mon, QStringLiteral("MonDetail")), QStringLiteral("3"));
    EXPECT_EQ(attr(Mon, QStringLiteral("MonCharSet")), QStringLiteral("256"));
    EXPECT_EQ(attr(Mon, QStringLiteral("MonFontSize")), QStringLiteral("12"));
    // Searched by item name, because the repairs of the attributes missing from this node are in
    // the same list and would shift a fixed index.
    const auto detail = std::find_if(repairs.begin(), repairs.end(),
                                     [](const ConfRepair &r) { return r.item == QStringLiteral("MonDetail"); });
    // Fatal, as the iterator is dereferenced next.
    ASSERT_NE(detail, repairs.end());
    EXPECT_EQ(detail->number, Config_InvValue);
    EXPECT_EQ(detail->description,
              QStringLiteral("Invalid value in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/MON/MonDetail>=\"9\" (valid "
                             "value is Numeric=\"0\", \"1\", \"2\", \"3\", \"4\")"));

    // "03" counts as the number 3, so it is valid and stays exactly as typed.
    load(QStringLiteral("<QOR5><QOR1><MON MonDetail=\"03\" LogFileType=\"RTF\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    run();
    EXPECT_EQ(attr(Mon, QStringLiteral("MonDetail")), QStringLiteral("03"));
}

// The stored name ends in .RTF while the type is TXT, so it is replaced by the TXT default. The
// escaped &lt;dd&gt; in the XML is read as <dd>.
TEST_F(MonitorDefinitionsTest, LogFileNameFollowsTheLogType)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"CSB\"/><MON LogFileType=\"TXT\" "
                        "LogFileName=\".\\x_QOR1_&lt;dd&gt;.RTF\" LogLength=\"-1\" SavPeriod=\"0\"/></QOR1><PMS1/>"
                        "<GENERAL/></QOR5>"));
    run();
    // The TXT name is resolved with the current folder and the type.
    EXPECT_EQ(attr(Mon, QStringLiteral("LogFileName")), QStringLiteral("C:\\Qor5\\CSB_QOR1.TXT"));
    // Two locations, each offered resolved and with its placeholders: "." becomes C:\Qor5,
    // <FktLogo> becomes CSB from the PARSE node and <ObjName> becomes QOR1. The first entry is
    // also the value that was written.
    EXPECT_EQ(suggestions(Mon, QStringLiteral("LogFileName")),
              QStringList({"C:\\Qor5\\CSB_QOR1.TXT", ".\\<FktLogo>_<ObjName>.TXT", "C:\\Qor5\\CSB.LOG\\CSB_QOR1.TXT",
                           ".\\<QOR_FktLogo>.LOG\\<FktLogo>_<ObjName>.TXT"}));
    // -1 is valid with TXT, and then no save period is declared.
    EXPECT_EQ(attr(Mon, QStringLiteral("LogLength")), QStringLiteral("-1"));
    EXPECT_EQ(attr(Mon, QStringLiteral("SavPeriod")), QStringLiteral("0"));
    // The stored attribute stays in the node; what is absent is its definition. Checking the value
    // alone would not show the difference.
    EXPECT_FALSE(definitions(Mon).contains(QStringLiteral("SavPeriod")));
    EXPECT_EQ(repairs.last().item, QStringLiteral("LogFileName"));
    // Replacing the name is reported as a repair, but with the number 0 instead of an error
    // number.
    EXPECT_EQ(repairs.last().number, 0);

    // A lower-case ending does not match the type RTF; -1 is too short a
    // length for RTF and 0 a valid save period.
    load(QStringLiteral("<QOR5><QOR1><MON LogFileName=\"a.rtf\" LogLength=\"-1\" SavPeriod=\"0\"/></QOR1><PMS1/>"
                        "<GENERAL/></QOR5>"));
    run();
    // LogFileType is missing here and defaults to RTF. Unlike the TXT name above, the RTF default
    // is stored with its placeholders unresolved and contains <dd>.
    EXPECT_EQ(attr(Mon, QStringLiteral("LogFileName")), QStringLiteral(".\\<FktLogo>_<ObjName>_<dd>.RTF"));
    EXPECT_EQ(attr(Mon, QStringLiteral("LogLength")), QStringLiteral("2000000"));
    EXPECT_EQ(attr(Mon, QStringLiteral("SavPeriod")), QStringLiteral("0"));
}

} // namespace
