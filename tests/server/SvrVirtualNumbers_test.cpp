// The virtual-number lists of records towards the devices, on both
// backends: permanent assignments one profile per call, the free numbers,
// one number and every number of an extension.
#include "SvrGuestSyncRig.h"

using namespace qor;
using namespace qor::test;

namespace {

using Ctx = SvrHandlerContext;

// Checks how records headed for the devices get their virtual-number lists and how a virtual
// number leads back to its extension. SetUp stores two guest profiles and six numbers, then each
// test switches ICFG_CMD_VN on, starts the link and hands hand-built records to FillDidAssignments
// or GetExtByDidNum. Both write their findings into the caller's record, where list() reads them
// back as text.
class SvrVirtualNumbersTest : public GuestSyncTest
{
protected:
    void SetUp() override
    {
        GuestSyncTest::SetUp();
        // A skip or fatal failure in the base only ends the base's own SetUp, so without this
        // check the inserts would still run on a half-prepared rig.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO Y6_QOR_PROFILESEARCH (GUEST_XCMS_ID, GUEST_NAME) VALUES (7, 'Smith')"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_PROFILESEARCH (GUEST_XCMS_ID, GUEST_NAME) VALUES (8, 'Jones')"));
        // Values follow the column list of the INSERT below. 8001 to 8003 share profile 7 and
        // extension 101 across pools 1 and 2, 8004 alone belongs to profile 8, and 8005 and 8006
        // are free, with no profile or extension.
        const char *rows[] = {
            "'8001', 1, 1, 1, NULL, 7, 'WS1', '101'",  "'8002', 2, 1, 1, NULL, 7, 'WS1', '101'",
            "'8003', 1, 1, 1, NULL, 7, 'WS1', '101'",  "'8004', 1, 1, 1, NULL, 8, 'WS2|SWAP', '102'",
            "'8005', 3, 0, 0, NULL, NULL, NULL, NULL", "'8006', 3, 0, 0, NULL, NULL, NULL, NULL",
        };
        for (const char *row : rows)
            exec(QStringLiteral("INSERT INTO Y6_QOR_DID_ASSIGNMENTS (EQUIPMENT_NUMBER, POOLID, INUSE, PERMANENT,"
                                " RESERVATIONNUMBER, XCMS_ID, WSNAME, EXT_NUM, ICFG_ID) VALUES (%1, 1)")
                     .arg(QLatin1String(row)));
    }
    QString list(const ActionValue &record, const char *name)
    {
        return Ctx::attr(record, QString::fromLatin1(name)).toString();
    }
};

TEST_P(SvrVirtualNumbersTest, TheFourCasesFillTheListsInStep)
{
    // The interface works with virtual numbers.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_VN = 1 WHERE ICFG_ID = 1"));
    goAlive();
    SvrVirtualNumbers &numbers = handlers().numbers();
    // Holds the walk's position between calls: 0 before the first, non-zero once a profile was
    // delivered.
    qint32 slot = 0;
    ActionValue permanent = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestdataChange"));
    Ctx::setAttr(permanent, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
    Ctx::setAttr(permanent, QStringLiteral("RequestType"), Variant(qint32(3)));
    ASSERT_TRUE(numbers.FillDidAssignments(permanent, slot));
    EXPECT_NE(slot, 0);
    EXPECT_EQ(list(permanent, "EquipmentNumber"), QStringLiteral("8001|8002|8003"));
    EXPECT_EQ(list(permanent, "EquipmentPoolId"), QStringLiteral("1|2|1"));
    EXPECT_EQ(list(permanent, "EquipmentStatus"), QStringLiteral("1|1|1"));
    EXPECT_EQ(list(permanent, "DefRef0"), QStringLiteral("7"));
    // The record still carries profile 7's lists here. They must be replaced, not appended to, so
    // 8004 stands alone.
    ASSERT_TRUE(numbers.FillDidAssignments(permanent, slot));
    EXPECT_EQ(list(permanent, "EquipmentNumber"), QStringLiteral("8004"));
    EXPECT_EQ(list(permanent, "GuestName"), QStringLiteral("Jones"));
    EXPECT_FALSE(numbers.FillDidAssignments(permanent, slot));
    // A new walk starts from the first profile again.
    ASSERT_TRUE(numbers.FillDidAssignments(permanent, slot));
    EXPECT_EQ(list(permanent, "DefRef0"), QStringLiteral("7"));

    ActionValue free = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestOut"));
    Ctx::setAttr(free, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
    Ctx::setAttr(free, QStringLiteral("RequestType"), Variant(qint32(3)));
    // The slot still stands inside the walk restarted above, yet both free numbers arrive in one
    // call.
    ASSERT_TRUE(numbers.FillDidAssignments(free, slot));
    EXPECT_EQ(list(free, "EquipmentNumber"), QStringLiteral("8005|8006"));
    EXPECT_EQ(list(free, "EquipmentStatus"), QStringLiteral("0|0"));

    ActionValue one = Ctx::newRecord(QStringLiteral("Qor_In_Action_RoomAssignment"));
    Ctx::setAttr(one, QStringLiteral("EquipmentNumber"), Variant(QStringLiteral("8004")));
    Ctx::setAttr(one, QStringLiteral("RoomNum"), Variant(QStringLiteral("999")));
    ASSERT_TRUE(numbers.FillDidAssignments(one, slot));
    // The stored WSNAME "WS2|SWAP" is split: the part before the bar becomes WSNum, and the SWAP
    // mark becomes SwapFlag "Y".
    EXPECT_EQ(list(one, "WSNum"), QStringLiteral("WS2"));
    EXPECT_EQ(list(one, "SwapFlag"), QStringLiteral("Y"));
    EXPECT_EQ(list(one, "RoomNum"), QStringLiteral("999")) << "a value already there stays";

    ActionValue room = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestIn"));
    Ctx::setAttr(room, QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
    // With a room and no EquipmentNumber, the extension selects the numbers, whatever their pool.
    ASSERT_TRUE(numbers.FillDidAssignments(room, slot));
    EXPECT_EQ(list(room, "EquipmentNumber"), QStringLiteral("8001|8002|8003"));

    ActionValue none = Ctx::newRecord(QStringLiteral("Qor_Out_Action_GuestIn"));
    // Neither a number nor a room is given, so there is nothing to look up.
    EXPECT_FALSE(numbers.FillDidAssignments(none, slot));

    // A virtual number stands for its extension.
    ActionValue did = Ctx::newRecord(QStringLiteral("Qor_In_Action_WakeupSet"));
    Ctx::setAttr(did, QStringLiteral("RoomNum"), Variant(QStringLiteral("8004")));
    // Without a RequestType the room number comes back unchanged; with 512, 8004 is resolved to
    // its extension 102.
    EXPECT_EQ(numbers.GetExtByDidNum(did), QStringLiteral("8004"));
    Ctx::setAttr(did, QStringLiteral("RequestType"), Variant(qint32(512)));
    EXPECT_EQ(numbers.GetExtByDidNum(did), QStringLiteral("102"));
}

TEST_P(SvrVirtualNumbersTest, AGuestPoolNumberNamesItsGuestInTheCallersRecord)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_VN = 1 WHERE ICFG_ID = 1"));
    // The fixture leaves RESERVATIONNUMBER NULL, so the 5001 expected in GuestNum can only come
    // from this update.
    exec(QStringLiteral("UPDATE Y6_QOR_DID_ASSIGNMENTS SET POOLTYPE = 'G', RESERVATIONNUMBER = 5001 WHERE "
                        "EQUIPMENT_NUMBER = '8004'"));
    goAlive();
    ActionValue did = Ctx::newRecord(QStringLiteral("Qor_In_Action_RoomEquipment"));
    Ctx::setAttr(did, QStringLiteral("RoomNum"), Variant(QStringLiteral("8004")));
    Ctx::setAttr(did, QStringLiteral("RequestType"), Variant(qint32(512)));
    EXPECT_EQ(handlers().numbers().GetExtByDidNum(did), QStringLiteral("102"));
    EXPECT_EQ(list(did, "GuestNum"), QStringLiteral("5001"));
    EXPECT_EQ(list(did, "DefRef0"), QStringLiteral("8"));
    // The lookup adds the guest's attributes but must leave the request type as the caller set it.
    EXPECT_EQ(list(did, "RequestType"), QStringLiteral("512"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrVirtualNumbersTest, BothBackends(), BackendNamer());

} // namespace
