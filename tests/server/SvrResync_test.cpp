// The data resynchronisation on the virtual clock, on both backends: a
// device's DataResync replays the in-house guests and the empty rooms
// between DataresyncStart and DataresyncEnd, a second request meanwhile is
// dropped, and a hard resynchronisation purges the guest table only once
// every record went out.
#include "SvrGuestSyncRig.h"

using namespace qor;
using namespace qor::test;

namespace {

class SvrResyncTest : public GuestSyncTest
{
protected:
    void resync(int requestType)
    {
        fromDevice(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" Date=\"261219\" Time=\"060000\" "
                                  "RequestType=\"%1\"/>")
                       .arg(requestType));
        loop.advance(50);
    }
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const QString &xml : devices.up)
            out.push_back(xml.mid(1, xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1) - 1));
        return out;
    }
};

TEST_P(SvrResyncTest, TheGuestsAndEmptyRoomsGoOutBetweenStartAndEnd)
{
    goAliveWithReservations();
    resync(8 + 256);
    const auto sent = names();
    ASSERT_GE(sent.size(), 3u) << devices.dump();
    EXPECT_EQ(sent.front(), QStringLiteral("DataresyncStart"));
    EXPECT_EQ(sent.back(), QStringLiteral("DataresyncEnd"));
    const auto in = devices.of(QStringLiteral("GuestIn"));
    ASSERT_EQ(in.size(), 1u) << devices.dump();
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("RoomNum")), QStringLiteral("101"));
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("GuestNum")), QStringLiteral("5001"));
    // The rights of the room come along: free use gives the room's state,
    // a fixed right its standard value.
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("Tvright")), QStringLiteral("2"));
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("MinibarRights")), QStringLiteral("2"));
    std::vector<QString> out;
    for (const QString &xml : devices.of(QStringLiteral("GuestOut")))
        out.push_back(AttrOf(xml, QStringLiteral("RoomNum")));
    EXPECT_NE(std::find(out.begin(), out.end(), QStringLiteral("103")), out.end()) << devices.dump();
    EXPECT_EQ(std::find(out.begin(), out.end(), QStringLiteral("101")), out.end());
}

// A reservation is in house only with the whole status 1 that the
// checked-in resynchronisation selects by: 1.25 is not, so the full one
// sends no check-in for it either and the room goes out as empty.
TEST_P(SvrResyncTest, AStatusThatIsNoWholeNumberIsNotInHouse)
{
    goAliveWithReservations();
    replaceReservations(QStringLiteral("GUESTRESSTATUS"), QStringLiteral("1.25"));
    resync(8 + 256);
    EXPECT_TRUE(devices.of(QStringLiteral("GuestIn")).empty()) << devices.dump();
    std::vector<QString> out;
    for (const QString &xml : devices.of(QStringLiteral("GuestOut")))
        out.push_back(AttrOf(xml, QStringLiteral("RoomNum")));
    EXPECT_NE(std::find(out.begin(), out.end(), QStringLiteral("101")), out.end()) << devices.dump();
}

// The room's rights in a resynchronisation: a stored right that is no
// whole number is none of the codes (whole, 5 and 1 give 2 and 2).
TEST_P(SvrResyncTest, ARoomRightThatIsNoWholeNumberIsNoneOfTheRightsCodes)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    goAliveWithReservations();
    exec(QStringLiteral("UPDATE IRMS SET IRMS_AL_TV = 4.6, IRMS_AL_MR = 1.4 WHERE IRMS_ID = 1"));
    resync(8 + 256);
    const auto in = devices.of(QStringLiteral("GuestIn"));
    ASSERT_EQ(in.size(), 1u) << devices.dump();
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("Tvright")), QString()) << in.front().toStdString();
    EXPECT_EQ(AttrOf(in.front(), QStringLiteral("MinibarRights")), QString()) << in.front().toStdString();
}

TEST_P(SvrResyncTest, ARequestWhileOneRunsIsDropped)
{
    goAliveWithReservations();
    int requests = 0;
    devices.onRecord = [&](const QString &xml) {
        if (xml.startsWith(QStringLiteral("<GuestIn")) && requests++ == 0) {
            EXPECT_FALSE(handlers().resync().DataResync_I(ActionValue()));
        }
    };
    resync(8 + 256);
    EXPECT_EQ(devices.of(QStringLiteral("DataresyncStart")).size(), 1u);
    loop.advance(50);
    EXPECT_EQ(devices.of(QStringLiteral("DataresyncStart")).size(), 1u);
    EXPECT_EQ(requests, 1);
}

TEST_P(SvrResyncTest, AHardResyncPurgesTheTableOnlyWhenEveryRecordWentOut)
{
    struct Case
    {
        bool drop;
        const char *staleRows;
    };
    for (const Case &c : {Case{true, "1"}, Case{false, "0"}}) {
        SCOPED_TRACE(c.drop ? "device drops" : "complete");
        // A guest of room 103 the PMS no longer has in house.
        exec(QStringLiteral("DELETE FROM IGST WHERE IGST_ID = 2"));
        exec(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_GN, IGST_SHARE,"
                            " IGST_CHKIN) VALUES (2, 1, 4, 6000, 'Gone', 'N', 1)"));
        goAliveWithReservations();
        devices.onRecord = [&](const QString &xml) {
            if (c.drop && xml.startsWith(QStringLiteral("<GuestIn")))
                host.setProperty("LinkState", LinkStartReq);
        };
        resync(4 + 8 + 256);
        devices.onRecord = nullptr;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_ID = 2")), QLatin1String(c.staleRows))
            << devices.dump();
        // The guest in house keeps a row either way.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_IRMS_ID = 1 AND IGST_YRES_ID = 5001")),
                  QStringLiteral("1"));
        EXPECT_EQ(devices.of(QStringLiteral("DataresyncEnd")).size(), c.drop ? 0u : 1u);
    }
}

// The purge of a hard resynchronisation names the highest old id as it was
// read, also one beyond the 53 bits of a double: the stale row goes, the
// guest's new row, which takes the next id, stays; with the table update as
// with the records to the devices.
TEST_P(SvrResyncTest, AHardResyncPurgesUpToTheHighestOldIdAsRead)
{
    const struct
    {
        const char *staleId;
        bool within32Bits;
    } ids[] = {{"2", true}, {"1000000", true}, {"9007199254740993", false}};
    for (const auto &id : ids) {
        if (GetParam() != SqlBackend::Sqlite && !id.within32Bits)
            continue;
        for (const int requestType : {4 + 8 + 256, 1024 + 4 + 8 + 256}) {
            SCOPED_TRACE(testing::Message() << id.staleId << ", request " << requestType);
            exec(QStringLiteral("DELETE FROM IGST"));
            exec(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_GN,"
                                " IGST_SHARE, IGST_CHKIN) VALUES (%1, 1, 4, 6000, 'Gone', 'N', 1)")
                     .arg(QLatin1String(id.staleId)));
            goAliveWithReservations();
            resync(requestType);
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_YRES_ID = 6000")),
                      QStringLiteral("0"))
                << devices.dump();
            EXPECT_EQ(
                value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_IRMS_ID = 1 AND IGST_YRES_ID = 5001")),
                QStringLiteral("1"))
                << devices.dump();
        }
    }
}

TEST_P(SvrResyncTest, ATableUpdateRebuildsTheGuestTableWithoutSendingAnything)
{
    goAliveWithReservations();
    exec(QStringLiteral("DELETE FROM IGST"));
    resync(1024 + 8 + 256);
    EXPECT_TRUE(devices.up.empty()) << devices.dump();
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_GN V FROM IGST WHERE IGST_IRMS_ID = 1 AND IGST_YRES_ID = 5001")),
              QStringLiteral("Smith"));
    EXPECT_EQ(value(QStringLiteral("SELECT IGST_CHKIN V FROM IGST WHERE IGST_IRMS_ID = 1")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrResyncTest, BothBackends(), BackendNamer());

} // namespace
