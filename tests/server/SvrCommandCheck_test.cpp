// The command check of workstation schemas and the room-rights source on
// both backends.
#include "CommDbsRig.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrCommandCheck.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

using namespace qor;
using namespace qor::test;

namespace {

using DriverEvents = RecordingDriverEvents;

// Builds the text of an XML-Data schema with one closed element type. The schema name joins the
// action, "Schema_" and the suffix, so PostList with O gives PostListSchema_O. With an empty attrs
// list the element is declared without attributes.
QString Schema(const QString &action, const QString &suffix, const QStringList &attrs = {})
{
    QString text = QStringLiteral("<Schema name=\"%1Schema_%2\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%1\" model=\"closed\">")
                       .arg(action, suffix);
    // An attribute takes two parts here: the AttributeType that declares it and the attribute
    // element that attaches it to the element type.
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

TEST(SvrCommandCheck, TheSwitchesDecideWhichActionsAreOn)
{
    // Three switches are set and the rest keep what a new configuration holds. GuestIn is on
    // because mvCmdChk is not 0, and GuestdataChange because its bit 4 is set. A 1 in mvCmdMsg or
    // mvCmdBil lacks bit 2, so GuestMessText and GuestBillOnline stay off, while GuestBillItem is
    // content with any value other than 0.
    SvrInterfaceConfig c;
    c.mvCmdChk = Variant(qint32(4));
    c.mvCmdMsg = Variant(qint32(1));
    c.mvCmdBil = Variant(qint32(1));
    const struct
    {
        const char *action;
        bool active;
    } cases[] = {{"GuestIn", true},        {"GuestdataChange", true}, {"GuestMessText", false}, {"WakeupSet", false},
                 {"KeyRequest", false},    {"GuestBillOnline", false}, {"GuestBillItem", true}, {"GuestRemoteChko", false},
                 {"RoomStatus", true}};
    for (const auto &k : cases)
        EXPECT_EQ(SvrCommandCheck::IsActionActive(QString::fromLatin1(k.action), c), k.active) << k.action;

    ParseMainClass driver;
    DriverEvents events;
    driver.SetParseEvt(&events);
    // The check takes the action from the schema's own name and drops the word Schema, so
    // GuestInSchema_O appears on the monitor as GuestIn_O. For an active action it returns true
    // and writes one monitor line of type 5.
    EXPECT_TRUE(SvrCommandCheck::CheckSchemaToCmd(Schema(QStringLiteral("GuestIn"), QStringLiteral("O")), c, driver));
    ASSERT_EQ(events.mon.size(), 1u);
    EXPECT_EQ(events.mon[0].type, 5);
    EXPECT_EQ(events.mon[0].value.toString(), QStringLiteral("CheckSchemaToCmd: GuestIn_O / Active=True"));
}

// A switch is tested as the number it holds: one beyond 32 bits, or with a
// fraction, is on (not read as 0), and its bits are its own.
TEST(SvrCommandCheck, ASwitchBeyondThirtyTwoBitsIsTheNumberItHolds)
{
    // The cast comes before the shift: an int shifted by 32 is undefined, and by 31 it would not
    // give a positive 2147483648.
    const qint64 two31 = qint64(1) << 31;
    const qint64 two32 = qint64(1) << 32;
    const struct
    {
        // A pointer to member lets one table drive different switches. GuestMess and
        // GuestBillOnline test bit 2: 2^32 + 2 has it and 2^32 + 1 has not, 1.5 and 2.5 both round
        // to 2 and have it, 0.5 rounds to 0 and has not. GuestBillItem asks just for a number
        // other than 0, so 0.5 turns it on.
        Variant SvrInterfaceConfig::*column;
        Variant value;
        const char *action;
        bool active;
    } cases[] = {
        {&SvrInterfaceConfig::mvCmdRm, Variant(qint32(2147483647)), "GuestdataChange", true},
        {&SvrInterfaceConfig::mvCmdRm, Variant(two31), "GuestdataChange", true},
        {&SvrInterfaceConfig::mvCmdRm, Variant(two32), "GuestdataChange", true},
        {&SvrInterfaceConfig::mvCmdRm, Variant(QStringLiteral("9223372036854775807")), "GuestdataChange", true},
        {&SvrInterfaceConfig::mvCmdRm, Variant(qint32(0)), "GuestdataChange", false},
        {&SvrInterfaceConfig::mvCmdVn, Variant(two32), "RoomAssignment", true},
        {&SvrInterfaceConfig::mvCmdVn, Variant(-two32), "RoomAssignment", true},
        {&SvrInterfaceConfig::mvCmdKey, Variant(two31), "KeyRequest", true},
        {&SvrInterfaceConfig::mvCmdNa, Variant(1e10), "NightauditStart", true},
        {&SvrInterfaceConfig::mvCmdCc, Variant(two32), "CcUsage", true},
        {&SvrInterfaceConfig::mvCmdMsg, Variant(two32 + 2), "GuestMess", true},
        {&SvrInterfaceConfig::mvCmdMsg, Variant(two32 + 1), "GuestMess", false},
        {&SvrInterfaceConfig::mvCmdBil, Variant(two32 + 2), "GuestBillOnline", true},
        {&SvrInterfaceConfig::mvCmdBil, Variant(two32), "GuestBillOnline", false},
        {&SvrInterfaceConfig::mvCmdBil, Variant(two32), "GuestBillItem", true},
        // A fraction is a number other than 0; its bits are those of its
        // whole number, halves to even.
        {&SvrInterfaceConfig::mvCmdRm, Variant(0.5), "GuestdataChange", true},
        {&SvrInterfaceConfig::mvCmdVn, Variant(QStringLiteral("0.4")), "RoomAssignment", true},
        {&SvrInterfaceConfig::mvCmdKey, Variant(-0.5), "KeyRequest", true},
        {&SvrInterfaceConfig::mvCmdBil, Variant(0.5), "GuestBillItem", true},
        {&SvrInterfaceConfig::mvCmdBil, Variant(0.5), "GuestBillOnline", false},
        {&SvrInterfaceConfig::mvCmdBil, Variant(1.5), "GuestBillOnline", true},
        {&SvrInterfaceConfig::mvCmdMsg, Variant(2.5), "GuestMess", true},
        {&SvrInterfaceConfig::mvCmdMsg, Variant(0.5), "GuestMess", false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.action << " " << k.value.toString().toStdString());
        // A new configuration for each case keeps the switch of one case from turning on the
        // action of the next.
        SvrInterfaceConfig c;
        c.*k.column = k.value;
        EXPECT_EQ(SvrCommandCheck::IsActionActive(QString::fromLatin1(k.action), c), k.active);
    }
}

// Adds nothing to the database fixture. It gives these tests a suite name of their own, under
// which they are instantiated for the backends.
class SvrRoomRightsTest : public CommDbsTest
{
};

TEST_P(SvrRoomRightsTest, TheInterfaceWithTheMostFreeRightsSuppliesThem)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(up());
    XmlDocClass busiIn;
    busiIn.Init(QStringLiteral("N"), true);
    // Without a PostList schema in the cache the answer is the interface's own number, 1. The
    // schema that declares MinibarRights is added next, and then interface 2 with a room whose COS
    // and MR rights are 5.
    EXPECT_EQ(SvrCommandCheck::GetRoomRightSource(comm, 1, busiIn), 1);
    busiIn.AddSchemaCache(Schema(QStringLiteral("PostList"), QStringLiteral("O"), {QStringLiteral("MinibarRights")}));
    qint32 result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_ACTIVE) VALUES (2, 1)"), result));
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, "
                                         "IRMS_DEST_TYPE, IRMS_AL_COS, IRMS_AL_MR, IRMS_AL_ML) VALUES (50, 2, '801', 0, "
                                         "101, 0, 5, 5, 1)"),
                          result));
    EXPECT_EQ(SvrCommandCheck::GetRoomRightSource(comm, 1, busiIn), 2);
    // An interface whose number has no place in 32 bits, with more free
    // rights, is no source: the best of the others stays.
    if (GetParam() != SqlBackend::Sqlite)
        return;
    // The number is 2^32 + 2. Its room carries four rights of 5 (COS, MR, ML and TV) against two
    // for interface 2, so by the count alone it would win.
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_ACTIVE) VALUES (4294967298, 1)"), result));
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, "
                                         "IRMS_DEST_TYPE, IRMS_AL_COS, IRMS_AL_MR, IRMS_AL_ML, IRMS_AL_TV) VALUES (51, "
                                         "4294967298, '802', 0, 102, 0, 5, 5, 5, 5)"),
                          result));
    EXPECT_EQ(SvrCommandCheck::GetRoomRightSource(comm, 1, busiIn), 2);
}

// ICFG_CMD_CHK as the configuration row holds it: the switches are the one
// whole number it rounds to, halves to the even neighbour, and a value beyond
// 32 bits is refused when the row is read.
TEST_P(SvrRoomRightsTest, TheCheckInSwitchIsTheRowsValueRoundedHalfToEven)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(up());
    // The row is to be read without building views. The switch is static, so it outlives this
    // test.
    SvrInterfaceConfig::SetBuildViews(false);
    // 2.5 becomes 2: not 0, so GuestIn is on, but bit 4 is clear and GuestdataChange is off. 3.5
    // becomes 4, which has bit 4; cut down to 3 it would not.
    const struct
    {
        const char *stored;
        bool guestIn;
        bool sharerChange;
    } cases[] = {{"2.5", true, false}, {"3.5", true, true}, {"4", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        qint32 result = 0;
        // ICFG_CMD_RM turns GuestdataChange on by itself, so it is set to 0 to leave the decision
        // to ICFG_CMD_CHK.
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CHK = %1, ICFG_CMD_RM = 0, ICFG_CMD_VN = 0 "
                                             "WHERE ICFG_ID = 1")
                                  .arg(QLatin1String(c.stored)),
                              result));
        SvrInterfaceConfig config;
        qint32 qorNum = 1;
        ASSERT_TRUE(config.GetICFG(comm, qorNum));
        EXPECT_EQ(SvrCommandCheck::IsActionActive(QStringLiteral("GuestIn"), config), c.guestIn);
        EXPECT_EQ(SvrCommandCheck::IsActionActive(QStringLiteral("GuestdataChange"), config), c.sharerChange);
    }
    // Only the embedded database's INTEGER column keeps a value beyond 32 bits.
    if (GetParam() != SqlBackend::Sqlite)
        return;
    qint32 result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CHK = 1e10 WHERE ICFG_ID = 1"), result));
    // Turns the exception into a pair of number and text, so that one comparison covers both. When
    // nothing is raised the pair says "no error" and the comparison shows that plainly. The
    // expected message quotes the stored 1e10 in full digits.
    const auto refusal = [this]() -> std::pair<qint32, QString> {
        SvrInterfaceConfig config;
        qint32 qorNum = 1;
        try {
            config.GetICFG(comm, qorNum);
        } catch (const RaisedError &e) {
            return {e.number(), e.description()};
        }
        return {0, QStringLiteral("no error")};
    };
    EXPECT_EQ(refusal(), std::make_pair(qint32(DataBase_InvValue),
                                        QStringLiteral("Invalid value of ICFG_CMD_CHK: \"10000000000\"")));
}

// Runs the fixture's tests once for each backend, with the backend in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, SvrRoomRightsTest, BothBackends(), BackendNamer());

} // namespace
