// Check-in, room move and check-out from a workstation on their way to the
// devices, on both database backends: the guest table, the room states and
// the wake-up calls follow, the devices get the completed records, and a
// failure half-way leaves the tables as they were.
#include "SvrGuestSyncRig.h"

#include "core/QorErrorModule.h"

using namespace qor;
using namespace qor::test;

namespace {

class SvrGuestChangesTest : public GuestSyncTest
{
protected:
    static QString checkIn(const QString &attrs)
    {
        return QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" %1/>").arg(attrs);
    }
    QString igst(const QString &column, const QString &where)
    {
        return value(QStringLiteral("SELECT %1 V FROM IGST WHERE IGST_ICFG_ID = 1 AND %2").arg(column, where));
    }
};

TEST_P(SvrGuestChangesTest, CheckInMoveAndCheckOutReachTheDevicesAndKeepTheTablesInStep)
{
    goAlive();
    fromWorkstation(checkIn(QStringLiteral("RoomNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"O'Brien\" "
                                           "GuestShareflag=\"N\" GuestLanguage=\"D\" VideoRight=\"*1\"")));
    ASSERT_EQ(devices.of(QStringLiteral("GuestIn")).size(), 1u) << sink.monText().toStdString();
    const QString in = devices.of(QStringLiteral("GuestIn")).front();
    EXPECT_EQ(AttrOf(in, QStringLiteral("RoomNum")), QStringLiteral("101"));
    EXPECT_EQ(AttrOf(in, QStringLiteral("GuestLanguage")), QStringLiteral("DE"));
    // The rights the workstation left out come from the room.
    EXPECT_EQ(AttrOf(in, QStringLiteral("Tvright")), QStringLiteral("2")) << in.toStdString();
    EXPECT_EQ(AttrOf(in, QStringLiteral("MinibarRights")), QStringLiteral("2")) << in.toStdString();
    // The guest's row replaces the room's earlier one; the state is stored
    // without its pending mark.
    EXPECT_EQ(igst(QStringLiteral("COUNT(*)"), QStringLiteral("IGST_IRMS_ID = 1")), QStringLiteral("1"));
    EXPECT_EQ(igst(QStringLiteral("IGST_GN"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("O'Brien"));
    EXPECT_EQ(igst(QStringLiteral("IGST_GL"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("DE"));
    EXPECT_EQ(igst(QStringLiteral("IGST_CHKIN"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT IRMS_ST_VR V FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("1"));

    // The room move takes the guest's row and the pending wake-up call
    // along; the old room keeps its states without the mark.
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY) VALUES"
                        " (50, 1, 1, TO_Date('19.12.2026 07:00:00', 'DD.MM.YYYY HH24:MI:SS'), 0)"));
    fromWorkstation(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"103\" "
                                   "RoomOldNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"O'Brien\" "
                                   "GuestShareflag=\"N\"/>"));
    ASSERT_EQ(devices.of(QStringLiteral("GuestdataChange")).size(), 1u) << sink.monText().toStdString();
    EXPECT_EQ(AttrOf(devices.of(QStringLiteral("GuestdataChange")).front(), QStringLiteral("RoomNum")),
              QStringLiteral("103"));
    // Room 103 is the demo hotel's line 3.
    EXPECT_EQ(igst(QStringLiteral("IGST_IRMS_ID"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("SELECT IWKC_IRMS_ID V FROM IWKC WHERE IWKC_ID = 50")), QStringLiteral("3"));

    // The check-out closes the row and the room's calls, which the devices
    // are told to clear after the check-out's writes are in.
    exec(QStringLiteral("UPDATE IWKC SET IWKC_RESULT = 'SV' WHERE IWKC_ID = 50"));
    fromWorkstation(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"103\" GuestNum=\"5001\" "
                                   "GuestShareflag=\"N\"/>"));
    ASSERT_EQ(devices.of(QStringLiteral("GuestOut")).size(), 1u) << sink.monText().toStdString();
    EXPECT_EQ(igst(QStringLiteral("IGST_CHKIN"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT IWKC_RESULT V FROM IWKC WHERE IWKC_ID = 50")), QStringLiteral("DE"));
    EXPECT_EQ(value(QStringLiteral("SELECT IWKC_RETRY V FROM IWKC WHERE IWKC_ID = 50")), QStringLiteral("-1"));
    ASSERT_EQ(devices.of(QStringLiteral("WakeupClear")).size(), 1u);
    EXPECT_EQ(AttrOf(devices.of(QStringLiteral("WakeupClear")).front(), QStringLiteral("Time")),
              QStringLiteral("070000"));
}

// A room swap's check-in counts on from the guest's previous row; at the
// largest counter the row keeps it, never one wrapped round to a negative
// number.
TEST_P(SvrGuestChangesTest, ASwapCheckInCountsOnAndStopsAtTheLargestCounter)
{
    goAlive();
    const struct
    {
        const char *stored;
        const char *counted;
    } cases[] = {{"4", "5"}, {"2147483646", "2147483647"}, {"2147483647", "2147483647"}};
    const QString in = checkIn(QStringLiteral("RoomNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Smith\" "
                                              "GuestShareflag=\"N\" SwapFlag=\"Y\""));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        fromWorkstation(in);
        exec(QStringLiteral("UPDATE IGST SET IGST_SWAP_NUM = '%1' WHERE IGST_YRES_ID = 5001")
                 .arg(QLatin1String(c.stored)));
        fromWorkstation(in);
        EXPECT_EQ(igst(QStringLiteral("IGST_SWAP_NUM"), QStringLiteral("IGST_YRES_ID = 5001")),
                  QLatin1String(c.counted))
            << devices.dump();
        EXPECT_EQ(igst(QStringLiteral("COUNT(*)"), QStringLiteral("IGST_IRMS_ID = 1")), QStringLiteral("1"));
    }
}

TEST_P(SvrGuestChangesTest, AnUnknownRoomOrAFailureHalfWayChangesNothing)
{
    goAlive();
    const QString before = value(QStringLiteral("SELECT IRMS_ST_VR V FROM IRMS WHERE IRMS_ID = 1"));
    struct Case
    {
        const char *attrs;
        const char *error;
    };
    for (const Case &c : {Case{"RoomNum=\"555\" GuestNum=\"5001\" DefRef0=\"77\" GuestShareflag=\"N\"", nullptr},
                          // The room states are written before the profile
                          // number is found unusable: both roll back.
                          Case{"RoomNum=\"101\" GuestNum=\"5001\" DefRef0=\"x1\" GuestShareflag=\"Y\" VideoRight=\"3\"",
                               "\"x1\" is no number for IGST_XCMS_ID"}}) {
        SCOPED_TRACE(c.attrs);
        msq->sent.clear();
        devices.up.clear();
        fromWorkstation(checkIn(QLatin1String(c.attrs)));
        EXPECT_TRUE(devices.of(QStringLiteral("GuestIn")).empty());
        EXPECT_EQ(value(QStringLiteral("SELECT IRMS_ST_VR V FROM IRMS WHERE IRMS_ID = 1")), before);
        EXPECT_EQ(igst(QStringLiteral("COUNT(*)"), QStringLiteral("IGST_IRMS_ID = 1")), QStringLiteral("1"));
        // A check-in has no answer to the workstation; the error is reported.
        if (c.error) {
            EXPECT_TRUE(devices.errorHas(QLatin1String(c.error))) << devices.dump();
        }
    }
}

TEST_P(SvrGuestChangesTest, RoomEquipmentWritesOnlyRealStatesAndGoesOnOnlyWithOne)
{
    goAlive();
    fromWorkstation(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_O\" RoomNum=\"101\" "
                                   "ClassofService=\"*\"/>"));
    EXPECT_TRUE(devices.of(QStringLiteral("RoomEquipment")).empty());
    fromWorkstation(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_O\" RoomNum=\"101\" "
                                   "ClassofService=\"*1\"/>"));
    EXPECT_EQ(devices.of(QStringLiteral("RoomEquipment")).size(), 1u) << devices.dump();
    EXPECT_EQ(value(QStringLiteral("SELECT IRMS_ST_COS V FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("1"));
}

// A room's right is one of its codes only as a whole number, as the
// statements that look for rooms with a right of 5 compare it: a stored
// 4.6 or 5.4 is no free use, 1.4 no granted right, so the check-in takes
// none of them from the room (whole, they give 2 and 2).
TEST_P(SvrGuestChangesTest, ARoomRightThatIsNoWholeNumberIsNoneOfTheRightsCodes)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    goAlive();
    for (const char *tv : {"4.6", "5.4"}) {
        SCOPED_TRACE(tv);
        exec(QStringLiteral("UPDATE IRMS SET IRMS_AL_TV = %1, IRMS_AL_MR = 1.4 WHERE IRMS_ID = 1")
                 .arg(QLatin1String(tv)));
        devices.up.clear();
        fromWorkstation(checkIn(QStringLiteral("RoomNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Kay\" "
                                               "GuestShareflag=\"N\"")));
        ASSERT_EQ(devices.of(QStringLiteral("GuestIn")).size(), 1u) << devices.dump();
        const QString in = devices.of(QStringLiteral("GuestIn")).front();
        EXPECT_EQ(AttrOf(in, QStringLiteral("Tvright")), QString()) << in.toStdString();
        EXPECT_EQ(AttrOf(in, QStringLiteral("MinibarRights")), QString()) << in.toStdString();
    }
}

// Room 101's id not a whole number, or a whole one beyond the 53 bits of a
// double: the guest's move into the room and the check-out from it write
// the rows of that id, the room's states, the guest's row and the call that
// moves along, and no row gets an id no room has.
TEST_P(SvrGuestChangesTest, AMoveAndACheckOutWriteTheRowsOfTheRoomIdAsRead)
{
    for (const char *id : {"1", "9007199254740993", "1.1234567", "-9223372036854775808"}) {
        SCOPED_TRACE(id);
        const QString room = QLatin1String(id);
        if (!renumberRoom101(room))
            continue;
        goAlive();
        exec(QStringLiteral("DELETE FROM IGST"));
        exec(QStringLiteral("DELETE FROM IWKC"));
        exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_VR = NULL"));
        const QString guest = QStringLiteral("GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Kay\" GuestShareflag=\"N\"");
        fromWorkstation(checkIn(QStringLiteral("RoomNum=\"103\" ") + guest));
        exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY) VALUES"
                            " (50, 1, 3, TO_Date('19.12.2026 07:00:00', 'DD.MM.YYYY HH24:MI:SS'), 0)"));
        fromWorkstation(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"101\" "
                                       "RoomOldNum=\"103\" VideoRight=\"*1\" ")
                        + guest + QStringLiteral("/>"));
        ASSERT_EQ(devices.of(QStringLiteral("GuestdataChange")).size(), 1u) << devices.dump();
        const QString inRoom = QStringLiteral(" = ") + room;
        EXPECT_EQ(value(QStringLiteral("SELECT IRMS_ST_VR V FROM IRMS WHERE IRMS_ID") + inRoom), QStringLiteral("1"));
        EXPECT_EQ(igst(QStringLiteral("COUNT(*)"), QStringLiteral("IGST_YRES_ID = 5001 AND IGST_IRMS_ID") + inRoom),
                  QStringLiteral("1"))
            << devices.dump();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_ID = 50 AND IWKC_IRMS_ID") + inRoom),
                  QStringLiteral("1"));

        exec(QStringLiteral("UPDATE IWKC SET IWKC_RESULT = 'SV' WHERE IWKC_ID = 50"));
        fromWorkstation(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\" "
                                       "GuestNum=\"5001\" DefRef0=\"77\" GuestShareflag=\"N\"/>"));
        ASSERT_EQ(devices.of(QStringLiteral("GuestOut")).size(), 1u) << devices.dump();
        EXPECT_EQ(igst(QStringLiteral("IGST_CHKIN"), QStringLiteral("IGST_YRES_ID = 5001")), QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT IWKC_RESULT V FROM IWKC WHERE IWKC_ID = 50")), QStringLiteral("DE"));
        EXPECT_EQ(devices.of(QStringLiteral("WakeupClear")).size(), 1u) << devices.dump();
        EXPECT_EQ(igst(QStringLiteral("COUNT(*)"), QStringLiteral("1 = 1")), QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
        exec(QStringLiteral("UPDATE IRMS SET IRMS_ID = 1 WHERE IRMS_ID") + inRoom);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrGuestChangesTest, BothBackends(), BackendNamer());

} // namespace
