/*
 * Checks how a monitor's settings are read from an XML configuration file, and how its lines
 * follow that configuration while it changes. The fixture writes a small configuration into the
 * temporary work folder, opens it and makes it the current one. The first tests compare the
 * settings read for QOR1 and PMS1 with the attributes and the defaults. The others show a line,
 * change a node, the object's name or the file, and show a line again without a second Init. No
 * test here advances the clock, so the expected lines share one time prefix.
 */
#include "monitor/MonSettings.h"

#include "core/ConfStoreHost.h"
#include "core/UserPrompt.h"
#include "xml/XmlConfigModule.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonTestKit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// QOR1 carries values while PMS1 has only empty PARSE and MON nodes, so one file serves both the
// reading and the default cases.
const QByteArray kConfig = "<QOR5>"
                           "<QOR1 RefNum=\"40\"><PARSE FktLogo=\"ZVT\" ParseCharSet=\"850\"/>"
                           "<MON LogFileType=\"TXT\" LogLength=\"50000\" LogFileName=\".\\&lt;FktLogo&gt;_&lt;ObjName&gt;.TXT\""
                           " MonDetail=\"4\" MonCharSet=\"255\" MonShowState=\"Y\" MonType=\"HEX\" MonRefNum=\"N\"/></QOR1>"
                           "<PMS1><PARSE/><MON/></PMS1>"
                           "<GENERAL/></QOR5>";

class MonConfTest : public qortest::MonTest
{
protected:
    void SetUp() override
    {
        MonTest::SetUp();
        previousPrompt = UserPrompt::install(&prompt);
        confName = QDir(work.path()).absoluteFilePath(QStringLiteral("Qor5Config.Xml"));
        writeFile(confName, kConfig);
        confHost.setConfigXmlName(false, confName);
        ASSERT_TRUE(OpenConf(confName));
        SetConfFileName(confName);
        SetConfChanged(false);
    }
    void TearDown() override
    {
        // The prompt is a member of this fixture, so the installed pointer must be put back before
        // the fixture is destroyed.
        UserPrompt::install(previousPrompt);
        SetConfFileName(QString());
        SetConfChanged(false);
        MonTest::TearDown();
    }

    QString confName;
    HeadlessConfStoreHost confHost;
    // Declared after confHost and so destroyed before it: the scope ends while its host still
    // exists.
    ScopedConfStoreHost confScope{&confHost};
    HeadlessPrompt prompt;
    UserPrompt *previousPrompt = nullptr;
};

TEST_F(MonConfTest, ItemsOfTheObjectsNodes)
{
    const MonSettings s = ReadMonSettings(col);
    EXPECT_EQ(s.logFileType, QStringLiteral("TXT"));
    EXPECT_EQ(s.logLength, 50000);
    // The file holds &lt; and &gt;, which the XML reader turns back into the angle brackets of the
    // placeholders.
    EXPECT_EQ(s.logFileName, QStringLiteral(".\\<FktLogo>_<ObjName>.TXT"));
    EXPECT_EQ(s.monDetail, QStringLiteral("4"));
    EXPECT_EQ(s.monCharSet, QStringLiteral("255"));
    EXPECT_EQ(s.monShowState, QStringLiteral("Y"));
    EXPECT_EQ(s.monType, QStringLiteral("HEX"));
    EXPECT_EQ(s.parseCharSet, QStringLiteral("850"));
    EXPECT_EQ(s.fktLogo, QStringLiteral("ZVT"));
    EXPECT_EQ(s.qorFktLogo, QStringLiteral("ZVT"));
    EXPECT_EQ(s.refNum, 40);
    EXPECT_EQ(s.confFileName, confName);
    // Declared defaults where the node has nothing.
    EXPECT_EQ(s.monFontSize, QStringLiteral("S"));
    EXPECT_EQ(s.savPeriod, QStringLiteral("60"));
    EXPECT_EQ(s.monTimeFormat, QStringLiteral("hh:nn:ss"));
}

TEST_F(MonConfTest, EmptyMonitorNodeGivesTheDeclaredDefaults)
{
    // A fresh collection with nothing but a name: the node is found from ObjName alone.
    ObjPropertyCol pms;
    pms.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    const MonSettings s = ReadMonSettings(pms);
    const MonSettings defaults;
    EXPECT_EQ(s.logFileType, defaults.logFileType);
    EXPECT_EQ(s.logLength, defaults.logLength);
    EXPECT_EQ(s.logFileName, QStringLiteral(".\\<FktLogo>_<ObjName>_<dd>.RTF"));
    EXPECT_EQ(s.monDetail, defaults.monDetail);
    EXPECT_EQ(s.monDateFormat, defaults.monDateFormat);
    EXPECT_EQ(s.refNum, 20);
    EXPECT_TRUE(s.fktLogo.isEmpty());
    // PMS1 has no logo of its own, yet this item is ZVT, the value at QOR1: it does not follow the
    // object being read.
    EXPECT_EQ(s.qorFktLogo, QStringLiteral("ZVT"));
}

TEST_F(MonConfTest, InitFromTheStoreReadsLineItemsForEveryLine)
{
    ASSERT_TRUE(mon.Init(col));
    EXPECT_EQ(mon.logType(), LogTypeTxt);
    EXPECT_EQ(mon.charMode(), 255);
    EXPECT_EQ(mon.LogFileName(false), QStringLiteral(".\\ZVT_QOR1.TXT"));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    // HEX shows each character as its code in brackets: A is 41 and B is 42.
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> [41][42]"));

    WriteConf(GetMonPath(ConfObjRef(col)), QStringLiteral("MonType"), false, QStringLiteral("CHR"));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> AB"));

    WriteConf(GetMonPath(ConfObjRef(col)), QStringLiteral("MonDetail"), false, QStringLiteral("0"));
    // The length is compared because lastLine would still return the earlier line if nothing was
    // added.
    const qsizetype before = mon.box()->length();
    mon.Display(MonRecSend, QStringLiteral("hidden"));
    EXPECT_EQ(mon.box()->length(), before);
    // Log lines are written in batches, so the monitor is closed before the file is read; a line
    // still waiting would not be found there.
    mon.Closed();
    EXPECT_FALSE(readFile(QStringLiteral("ZVT_QOR1.TXT")).contains("hidden"));
}

TEST_F(MonConfTest, LineItemsFollowTheObjectTheCollectionNames)
{
    // The other object's items are written first: only the name in the
    // collection changes between the two lines.
    WriteConf(GetMonPath(ConfObjRef(QStringLiteral("PMS1"))), QStringLiteral("MonType"), false, QStringLiteral("CHR"));
    ASSERT_TRUE(mon.Init(col));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> [41][42]"));
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> AB"));
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> [41][42]"));
}

TEST_F(MonConfTest, LineItemsOfAConfigurationOpenedAgain)
{
    ASSERT_TRUE(mon.Init(col));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> [41][42]"));
    // The file is rewritten under the same name, so values remembered by name alone would still
    // give the HEX line after the second OpenConf.
    QByteArray changed = kConfig;
    changed.replace("MonType=\"HEX\"", "MonType=\"CHR\"");
    writeFile(confName, changed);
    ASSERT_TRUE(OpenConf(confName));
    mon.Display(MonRecSend, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> AB"));
}

} // namespace
