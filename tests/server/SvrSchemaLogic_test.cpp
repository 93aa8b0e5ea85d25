// The workstation schema sets: what the check completes, marks unused and
// adds, the default selection of the data resynchronisation and the
// warnings about combinations that cannot work.
#include "RecordingDriverEvents.h"

#include "core/QorErrorModule.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrSchemaLogic.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The ElementType name is the schema name without its last eight characters, the length of
// "Schema_O" and "Schema_I": "GuestInSchema_O" gives "GuestIn". A name without such an ending
// would be cut in the wrong place.
QString Schema(const QString &name, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%2\" model=\"closed\">")
                       .arg(name, name.left(name.size() - 8));
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// A test fills the link's own sets with out() and in(), sets switches in config and calls run(),
// which leaves the completed sets in busiOut and busiIn. The results are read back with attrs()
// and names(), the complaints with warnings().
class SvrSchemaLogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (XmlDocClass *doc : {&xmlOut, &xmlIn, &busiOut, &busiIn})
            doc->Init(QStringLiteral("N"), true);
        driver.SetParseEvt(&events);
    }
    // events is declared after driver and so is destroyed before it. Taking the pointer back first
    // keeps driver from holding one to an object that is gone.
    void TearDown() override { driver.SetParseEvt(nullptr); }

    // In these tests the names ending in _I go into xmlOut through out() and those ending in _O
    // into xmlIn through in(). Additions are then looked for in busiOut and busiIn in the same
    // way.
    void out(const QString &name, const QStringList &attrs) { xmlOut.AddSchemaCache(Schema(name, attrs)); }
    void in(const QString &name, const QStringList &attrs) { xmlIn.AddSchemaCache(Schema(name, attrs)); }

    // resync is both input and result: the check reads the selection a test has put there and may
    // replace it.
    void run() { SvrSchemaLogic::CheckSchemaToLogic(xmlOut, xmlIn, busiOut, busiIn, config, resync, driver); }

    // The declared attributes in order; unused ones end in "-".
    static QStringList attrs(const XmlDocClass &set, const QString &name)
    {
        // The pattern is case-sensitive, so the lower-case attribute elements that refer to a
        // declaration are not counted a second time. The captured part may end in the slash of the
        // tag, which does not disturb the two searches made in it.
        static const QRegularExpression decl(QStringLiteral("<AttributeType\\b([^>]*)/?>"));
        static const QRegularExpression nameOf(QStringLiteral("\\bname=\"([^\"]*)\""));
        QStringList names;
        for (const auto &m : decl.globalMatch(set.GetSchemaNameXml(name))) {
            QString attr = nameOf.match(m.captured(1)).captured(1);
            // An empty default is how an unused attribute is marked. RoomOldNum with it is
            // returned as "RoomOldNum-", while a default with text, such as "OK", leaves the name
            // as it is.
            if (m.captured(1).contains(QStringLiteral("default=\"\"")))
                attr += u'-';
            names.append(attr);
        }
        return names;
    }

    // Lists the schema names in the order of the set, so comparing the list also checks where an
    // added schema was placed.
    static QStringList names(const XmlDocClass &set)
    {
        QStringList list;
        for (qint32 i = 0; i < set.SchemaItemNum(); ++i)
            list.append(set.GetSchemaName(i));
        return list;
    }

    // Returns the descriptions in the order reported and checks on the way that each error has the
    // same number, source and msgBox value. Calling it is therefore a check in itself, even if the
    // list is not used.
    QStringList warnings() const
    {
        QStringList list;
        for (const ErrorLine &e : events.errors) {
            EXPECT_EQ(e.number, Parse_Schema);
            EXPECT_EQ(e.source, QStringLiteral("ParseSvrClass/CheckSchemaToLogic"));
            EXPECT_EQ(e.msgBox, 50);
            list.append(e.descr);
        }
        return list;
    }

    XmlDocClass xmlOut, xmlIn, busiOut, busiIn;
    SvrInterfaceConfig config;
    qint32 resync = 0;
    ParseMainClass driver;
    RecordingDriverEvents events;
};

// With nothing configured the night audit pair is still added, to busiIn only. An addition is no
// error; it shows as one monitor line per schema, and the selection stays 0 because no DataResync
// schema exists.
TEST_F(SvrSchemaLogicTest, EmptySetsGainOnlyTheNightAudit)
{
    run();
    EXPECT_TRUE(names(busiOut).isEmpty());
    EXPECT_EQ(names(busiIn),
              (QStringList{QStringLiteral("NightauditStartSchema_O"), QStringLiteral("NightauditEndSchema_O")}));
    EXPECT_EQ(attrs(busiIn, QStringLiteral("NightauditEndSchema_O")), (QStringList{"Date", "Time"}));
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(resync, 0);
    ASSERT_EQ(events.mon.size(), 2u);
    EXPECT_EQ(events.mon[0].type, 5);
    // The message leaves the word Schema out of the name: NightauditStartSchema_O is reported as
    // NightauditStart_O.
    EXPECT_EQ(events.mon[0].value.toString(),
              QStringLiteral("CheckSchemaToLogic: Schema \"NightauditStart_O\" added in poXmlBusiIn."));
}

TEST_F(SvrSchemaLogicTest, TheResyncDefaultFollowsTheSchemasAndTheCheckSwitch)
{
    // In the first row 5 is replaced by 296, which keeps none of its bits (4+1 against 256+32+8).
    // The third and fourth rows differ only in the value before, 0 or 32, and both end at 32. In
    // the last row there is no DataResync schema, so 7 stays 7.
    const struct
    {
        int cmdChk;
        bool resyncSchema;
        bool guestOut;
        qint32 before;
        qint32 after;
    } cases[] = {
        {3, true, true, 5, 296}, {1, true, false, 0, 12}, {2, true, true, 0, 32},
        {2, true, true, 32, 32}, {3, false, true, 7, 7},
    };
    for (const auto &k : cases) {
        // The sets are shared by all the cases. Without emptying them, a DataResync or GuestOut
        // schema of an earlier case would still count in a later one that is meant to lack it.
        xmlOut.ClearSchemaCache(QString());
        xmlIn.ClearSchemaCache(QString());
        if (k.resyncSchema)
            out(QStringLiteral("DataResyncSchema_I"), {QStringLiteral("Date")});
        in(QStringLiteral("GuestInSchema_O"), {QStringLiteral("RoomNum")});
        if (k.guestOut)
            in(QStringLiteral("GuestOutSchema_O"), {QStringLiteral("RoomNum")});
        in(QStringLiteral("RoomEquipmentSchema_O"), {QStringLiteral("RoomNum")});
        config.mvCmdChk = Variant(qint32(k.cmdChk));
        resync = k.before;
        run();
        EXPECT_EQ(resync, k.after) << k.cmdChk << " " << k.resyncSchema;
        // The same condition decides on SwapFlag: GuestIn gains it when the DataResync schema is
        // present and not otherwise.
        if (k.resyncSchema)
            EXPECT_TRUE(attrs(busiIn, QStringLiteral("GuestInSchema_O")).contains(QStringLiteral("SwapFlag")));
        else
            EXPECT_FALSE(attrs(busiIn, QStringLiteral("GuestInSchema_O")).contains(QStringLiteral("SwapFlag")));
    }
}

// Three names that contain a shorter attribute name are tried. NoPostFlag does not stand for
// NoPost, which is still added, whereas GuestShareflagOld stops GuestShareflag from being added
// and ArrivalDate stops Date.
TEST_F(SvrSchemaLogicTest, CompletionsRespectLongerNamesAndDeclareOnce)
{
    in(QStringLiteral("GuestInSchema_O"), {QStringLiteral("RoomNum"), QStringLiteral("NoPostFlag")});
    in(QStringLiteral("GuestdataChangeSchema_O"), {QStringLiteral("RoomOldNum"), QStringLiteral("GuestShareflagOld")});
    in(QStringLiteral("KeyRequestSchema_O"), {QStringLiteral("ArrivalDate")});
    // These two switches drive the expectations below: miNoPost brings the NoPost attribute, and
    // mvCmdRm at 0 turns the room-change attributes into unused ones.
    config.miNoPost = 1;
    config.mvCmdRm = Variant(qint32(0));
    run();
    EXPECT_EQ(attrs(busiIn, QStringLiteral("GuestInSchema_O")),
              (QStringList{"RoomNum", "NoPostFlag", "GuestShareflag", "NoPost"}));
    // GuestShareflagOld holds GuestShareflag; with the room switch off the
    // room-change attributes are marked unused.
    EXPECT_EQ(attrs(busiIn, QStringLiteral("GuestdataChangeSchema_O")),
              (QStringList{"RoomOldNum-", "GuestShareflagOld-"}));
    // ArrivalDate already contains Date, so Date is not added; no declared name contains Time, so
    // Time is.
    const QStringList key = attrs(busiIn, QStringLiteral("KeyRequestSchema_O"));
    EXPECT_FALSE(key.contains(QStringLiteral("Date")));
    EXPECT_TRUE(key.contains(QStringLiteral("Time")));

    // A second run on the same inputs gives the same sets; NoPost stays single.
    const QString first = busiIn.GetSchemaNameXml(QStringLiteral("GuestInSchema_O"));
    // busiIn still holds the completed sets of the first run here. Comparing the whole schema text
    // would also show a changed order or a changed default.
    run();
    EXPECT_EQ(busiIn.GetSchemaNameXml(QStringLiteral("GuestInSchema_O")), first);
    EXPECT_EQ(attrs(busiIn, QStringLiteral("GuestInSchema_O")).count(QStringLiteral("NoPost")), 1);
}

// Two faults in one configuration: GuestOut without GuestIn, and a GuestNum that GuestdataChange
// does not declare. Each gives its own warning, and the list compare fixes their order.
TEST_F(SvrSchemaLogicTest, GuestNumberWarningsNameWhatIsMissing)
{
    in(QStringLiteral("GuestOutSchema_O"), {QStringLiteral("GuestNum")});
    in(QStringLiteral("GuestdataChangeSchema_O"), {QStringLiteral("RoomNum")});
    run();
    EXPECT_EQ(warnings(),
              (QStringList{QStringLiteral("\"GuestOutSchema_O\" exist but \"GuestInSchema_O\" does not exist."),
                           QStringLiteral("Attribute \"GuestNum\" exist in \"GuestOutSchema_O\" but is not defined in "
                                          "\"GuestdataChangeSchema_O\".")}));
    // One action text is recorded per warning, in the same order; both warnings have the same
    // consequence.
    EXPECT_EQ(events.actions, (QStringList{QStringLiteral("IGST handling might not be possible."),
                                           QStringLiteral("IGST handling might not be possible.")}));
}

// The schemas stay the same in both runs and only the switch changes: at 2 the wake-up result
// brings one warning, at 1 none.
TEST_F(SvrSchemaLogicTest, WakeupResultWarningDependsOnTheWakeupSwitch)
{
    out(QStringLiteral("WakeupResultSchema_I"),
        {QStringLiteral("RoomNum"), QStringLiteral("AnswerStat"), QStringLiteral("Time")});
    config.mvCmdWak = Variant(qint32(2));
    run();
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.actions.first(), QStringLiteral("You need to change ICFG_CMD_WAKE to internal Wake-up handling."));
    // The recorder keeps adding to its lists, so the warning of the first run has to go before the
    // second can be shown to give none.
    events.errors.clear();
    events.actions.clear();
    config.mvCmdWak = Variant(qint32(1));
    run();
    EXPECT_TRUE(events.errors.empty());
}

// A single KeyDelete schema is enough to bring in two more: KeyRequest in busiIn as its pair and
// KeyAnswer in busiOut as the answer. Both attribute lists are compared in order.
TEST_F(SvrSchemaLogicTest, KeyCardsGetTheirPairAndAnswer)
{
    in(QStringLiteral("KeyDeleteSchema_O"), {QStringLiteral("RoomNum")});
    run();
    EXPECT_EQ(attrs(busiIn, QStringLiteral("KeyRequestSchema_O")),
              (QStringList{"RoomNum", "GuestNum", "KeyCoder", "WSNum", "UserID", "Date", "Time", "DefRef0",
                           "GuestShareflag"}));
    EXPECT_EQ(attrs(busiOut, QStringLiteral("KeyAnswerSchema_I")),
              (QStringList{"AnswerStat", "ClearText", "RoomNum", "KeyCoder", "WSNum"}));
    EXPECT_TRUE(
        busiOut.GetSchemaNameXml(QStringLiteral("KeyAnswerSchema_I")).contains(QStringLiteral("default=\"OK\"")));
}

// EquipmentStatus in GuestIn together with the virtual-number switch brings the RoomAssignment
// schema into busiOut. GuestIn itself keeps its two attributes in front and gains four behind
// them.
TEST_F(SvrSchemaLogicTest, RoomAssignmentIsAddedAndCompletedForEquipment)
{
    in(QStringLiteral("GuestInSchema_O"), {QStringLiteral("RoomNum"), QStringLiteral("EquipmentStatus")});
    config.mvCmdVn = Variant(qint32(1));
    run();
    const QStringList ra = attrs(busiOut, QStringLiteral("RoomAssignmentSchema_I"));
    EXPECT_EQ(ra, (QStringList{"AnswerStat", "ClearText", "GuestNum", "RoomNum", "DefRef0", "EquipmentNumber",
                               "EquipmentPoolId", "EquipmentStatus", "GuestFormattedname"}));
    EXPECT_EQ(attrs(busiIn, QStringLiteral("GuestInSchema_O")),
              (QStringList{"RoomNum", "EquipmentStatus", "GuestShareflag", "EquipmentPoolId", "RequestType", "WSNum"}));
    EXPECT_TRUE(events.errors.empty());
    // Added by the logic: no ElementType of the link's own set has it.
    EXPECT_EQ(xmlOut.GetSchemaNum(QStringLiteral("RoomAssignmentSchema_I")), -1);
}

// The virtual-number switch is the number it holds: one beyond 32 bits is
// on, as every other reader of the switch takes it.
TEST_F(SvrSchemaLogicTest, AVirtualNumberSwitchBeyondThirtyTwoBitsIsOn)
{
    in(QStringLiteral("GuestInSchema_O"), {QStringLiteral("RoomNum"), QStringLiteral("EquipmentStatus")});
    // The low 32 bits of this number are all zero, so a reader that cuts it to 32 bits would see 0
    // and take the switch as off. The conversion to qint64 must come before the shift, as shifting
    // a plain int by 32 is undefined.
    config.mvCmdVn = Variant(qint64(1) << 32);
    run();
    EXPECT_FALSE(attrs(busiOut, QStringLiteral("RoomAssignmentSchema_I")).isEmpty());
    // The bare name also shows that the attribute was not marked unused; it would then read
    // "EquipmentStatus-".
    EXPECT_TRUE(attrs(busiIn, QStringLiteral("GuestInSchema_O")).contains(QStringLiteral("EquipmentStatus")));
}

// CcAuthor keeps its AnswerStat and gains five more, CpUsage and CcSettl start empty and gain two.
// ccOther gains nothing because its first letters are in lower case, so the comparison with Cc
// respects case.
TEST_F(SvrSchemaLogicTest, PaymentSchemasGainTheirAttributesInOrder)
{
    out(QStringLiteral("CcAuthorSchema_I"), {QStringLiteral("AnswerStat")});
    out(QStringLiteral("CpUsageSchema_I"), {});
    out(QStringLiteral("ccOtherSchema_I"), {});
    in(QStringLiteral("CcSettlSchema_O"), {});
    run();
    EXPECT_EQ(attrs(busiOut, QStringLiteral("CcAuthorSchema_I")),
              (QStringList{"AnswerStat", "ClearText", "WSNum", "SequenceNum", "CreditcardNum", "TotalAmount"}));
    EXPECT_EQ(attrs(busiOut, QStringLiteral("CpUsageSchema_I")), (QStringList{"WSNum", "SequenceNum"}));
    EXPECT_TRUE(attrs(busiOut, QStringLiteral("ccOtherSchema_I")).isEmpty());
    EXPECT_EQ(attrs(busiIn, QStringLiteral("CcSettlSchema_O")), (QStringList{"WSNum", "SequenceNum"}));
    // Counts one monitor line for each attribute added to CcAuthor: ClearText, WSNum, SequenceNum,
    // CreditcardNum and TotalAmount make the 5. AnswerStat was there before and gives no line.
    int lines = 0;
    for (const MonLine &line : events.mon)
        lines += line.value.toString().contains(QStringLiteral("added in BusiSchema \"CcAuthor_I\"")) ? 1 : 0;
    EXPECT_EQ(lines, 5);
}

TEST_F(SvrSchemaLogicTest, TheCommandCheckRunsOverEverySchema)
{
    out(QStringLiteral("KeyAnswerSchema_I"), {QStringLiteral("RoomNum")});
    run();
    // run() leaves lines about added schemas, and only those of the command check are to be
    // counted. Three remain: KeyAnswer from busiOut first, then the night audit pair that run()
    // put into busiIn.
    events.mon.clear();
    SvrSchemaLogic::CheckBusiSchemasToCmd(busiOut, busiIn, config, driver);
    ASSERT_EQ(events.mon.size(), 3u);
    EXPECT_EQ(events.mon[0].value.toString(), QStringLiteral("CheckSchemaToCmd: KeyAnswer_I / Active=True"));
    EXPECT_EQ(events.mon[1].value.toString(), QStringLiteral("CheckSchemaToCmd: NightauditStart_O / Active=False"));
}

} // namespace
