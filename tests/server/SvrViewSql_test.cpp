// The interface server's views on both backends: each statement is taken by
// the database, the rooms, discounts and cards read as their codes say, and
// the per-object views carry the optional columns their schemas and
// switches ask for.
#include "CommDbsRig.h"

#include "RecordingDriverEvents.h"
#include "layers/ParseMainClass.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrViewSql.h"
#include "xml/XmlDocClass.h"

using namespace qor;
using namespace qor::test;

namespace {

// The ElementType is named by what stands before the first "Schema" in the name:
// "RoomEquipmentSchema_O" gives "RoomEquipment".
QString Schema(const QString &name, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%2\" model=\"closed\">")
                       .arg(name, name.section(QStringLiteral("Schema"), 0, 0));
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// The tests insert rows with exec() and read the views with column(). The views already exist when
// SetUp is done, so a test sends a view statement itself only when the sending or another variant
// is what it checks.
class SvrViewSqlTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function and control comes
        // back here. Without this check the code below would go on with a database that is not
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        busiOut.Init(QStringLiteral("N"), true);
    }

    // ASSERT leaves only this helper and not the test that called it. After a refused statement
    // the test is marked as failed but runs on, so later failures may just be its consequences.
    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    // The first column of every row, as text.
    QStringList column(const QString &sql)
    {
        QStringList values;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing.
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        // The loop below reads a row before it asks for the next one, so an empty result has to be
        // turned away first.
        if (comm.RecCount(0) == 0)
            return values;
        // After the query the first row is the current one, hence the reading before NextRec. The
        // value is fetched by the name V, so a statement passed in must give its first column that
        // alias.
        do
            values.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
        while (comm.NextRec());
        return values;
    }

    // The optional room columns the view has, in the order asked.
    QStringList columnsOf(const QString &view)
    {
        // The condition is never true: no rows are fetched, but the result still knows its
        // columns, which is all FieldExist needs.
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE 1 = 0")));
        QStringList names;
        // The names come back in the order of this list and not in that of the view, so expected
        // lists must be written in this order too.
        for (const char *name : {"CLASSOFSERVICE", "MESSAGELIGHTSTATUS", "MESSAGELIGHTSTATUSALLOWED", "WAKEUPSETALLOWED",
                                 "ROOMSTATUS", "DONOTDISTURB"})
            if (comm.FieldExist(Variant(QString::fromLatin1(name))))
                names.append(QString::fromLatin1(name));
        return names;
    }

    XmlDocClass busiOut;
};

// Both variants of the link start views and the link alive views are sent as one list, and
// SendViews returns how many were refused. The text checks at the end matter because an SQL
// comment opened with -- runs to the end of its line: without the line break it would swallow the
// code after it.
TEST_P(SvrViewSqlTest, EveryViewIsTakenByTheDatabaseAndReadable)
{
    ASSERT_EQ(SvrViewSql::SendViews(comm, SvrViewSql::LinkStartViews(true) + SvrViewSql::LinkStartViews(false) + SvrViewSql::LinkAliveViews()), 0);
    for (const char *view : {"Y6_QOR_RESERVATIONSEARCH", "Y6_QOR_ACCOUNTSEARCH", "Y6_QOR_ZDCO_ID", "Y6_QOR_ZFAC_ID", "Y6_QOR_ROOM", "Y6_QOR_GUEST", "Y6_QOR_POOL",
                             "Y6_QOR_HIST", "Y6_QOR_DISC", "Y6_QOR_WAKE", "Y6_QOR_IDCO", "Y6_QOR_CARD",
                             "Y6_QOR_PRINTER"})
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT * FROM ") + QLatin1String(view))) << view;
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();
    // The line statements keep their comment lines apart.
    EXPECT_TRUE(SvrViewSql::GetZfacViewSql().contains(QStringLiteral("-- from ZFAC all ChkIn & all Expected\r\n")));
    EXPECT_TRUE(SvrViewSql::GetZdcoViewSql().startsWith(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ZDCO_ID\r\nAS\r\n")));
}

TEST_P(SvrViewSqlTest, RoomsTakeTheirTextByDestinationAndDepartmentCodesTheirActiveFlag)
{
    // Three kinds of line are added. Type -1 shows its short text, Lobby and not 700. Type 2 shows
    // its destination, 9002 and not 701. Type 0 points to room 999, which does not exist.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE, "
                        "IRMS_SHORTDESC) VALUES (10, 1, '700', 0, NULL, -1, 'Lobby')"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE) "
                        "VALUES (11, 1, '701', 0, 9002, 2)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE) "
                        "VALUES (12, 1, '999', 0, 999, 0)"));
    EXPECT_EQ(column(QStringLiteral("SELECT ROOMNUM V FROM Y6_QOR_ROOM WHERE ICFG_ID = 1 ORDER BY IRMS_ID")),
              (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("Lobby"),
                           QStringLiteral("9002")}));
    // A guest-room line whose room is not in the PMS is in no branch.
    EXPECT_TRUE(column(QStringLiteral("SELECT IRMS_ID V FROM Y6_QOR_ROOM WHERE IRMS_ID = 12")).isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT CHKIN V FROM Y6_QOR_GUEST WHERE IRMS_ID = 1")), QStringList{QStringLiteral("1")});
    // Inactive codes stay in the view and are told apart by the flag, as the 0 of the third one
    // shows.
    EXPECT_EQ(column(QStringLiteral("SELECT ZDCO_ACTIVE V FROM Y6_QOR_ZDCO_ID ORDER BY ZDCO_ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
}

TEST_P(SvrViewSqlTest, DiscountWindowsAreDecoded)
{
    // This row gives no window at all. The view then supplies the widest one: 1 January to 31
    // December, start day 1 with a difference of 6, and 0000 to 2359.
    exec(QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC) VALUES (1, 1, 1, 50)"));
    // Here all three parts are set. "1201-/0131" runs over the year end and "2200-/0600" over
    // midnight. "3--3" starts and ends on the same day and comes out as day 3 with a difference of
    // 7, not 0.
    exec(QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC, ICTD_DATE, ICTD_DAY, ICTD_TIME) "
                        "VALUES (2, 1, 1, 80, '1201-/0131', '3--3', '2200-/0600')"));
    // The dates are compared without their year, so the expected text holds in any year. The years
    // are checked further down.
    EXPECT_EQ(column(QStringLiteral("SELECT TO_CHAR(DATE_START, 'MMDD') || '-' || TO_CHAR(DATE_STOP, 'MMDD') || '/' || "
                                    "DAY_START || '/' || DAY_DIFF || '/' || TIME_START || '-' || TIME_STOP V "
                                    "FROM Y6_QOR_DISC ORDER BY ICTT_ID, ICTD_DISC")),
              (QStringList{QStringLiteral("0101-1231/1/6/0000-2359"), QStringLiteral("1201-0131/3/7/2200-0600")}));
    // A window across the year end stops twelve months after its stop date.
    EXPECT_EQ(column(QStringLiteral("SELECT DECODE(SIGN(DATE_STOP - DATE_START), 1, 'after', 'before') V FROM "
                                    "Y6_QOR_DISC WHERE ICTD_DISC = 80")),
              QStringList{QStringLiteral("after")});
    // Both bounds are dates of the database's current year, the stop of a
    // window across the year end one in the next.
    const int year = column(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YYYY') V FROM Y6_QOR_DISC WHERE ICTD_DISC = 50"))
                         .value(0)
                         .toInt();
    // The year comes from the database's own clock, the one the view calculates with, so a test
    // machine set to another time or zone does not matter.
    const QString y = QString::number(year);
    // The row with 50 gives 0101 and 1231 of the same year; the row with 80 starts on 1201 of that
    // year and stops on 0131 of the next.
    EXPECT_EQ(column(QStringLiteral("SELECT TO_CHAR(DATE_START, 'YYYYMMDD') || '-' || TO_CHAR(DATE_STOP, 'YYYYMMDD') V "
                                    "FROM Y6_QOR_DISC ORDER BY ICTD_DISC")),
              (QStringList{y + QStringLiteral("0101-") + y + QStringLiteral("1231"),
                           y + QStringLiteral("1201-") + QString::number(year + 1) + QStringLiteral("0131")}));
}

TEST_P(SvrViewSqlTest, CardsKnowTheMainGuestOfTheirReservation)
{
    // Makes 77 the main guest of reservation 5001. Card 1 belongs to 77 and gets 1, card 2 belongs
    // to 78 and gets 0. Card 3 has no reservation and counts as a main guest too.
    exec(QStringLiteral("UPDATE YRES SET YRES_XCMS_ID = 77 WHERE YRES_ID = 5001"));
    exec(QStringLiteral("INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_DEST_TYPE, ICRD_YRES_ID, ICRD_XCMS_ID) VALUES "
                        "(1, 1, 0, 5001, 77)"));
    exec(QStringLiteral("INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_DEST_TYPE, ICRD_YRES_ID, ICRD_XCMS_ID) VALUES "
                        "(2, 1, 0, 5001, 78)"));
    exec(QStringLiteral("INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_DEST_TYPE, ICRD_YRES_ID, ICRD_XCMS_ID) VALUES "
                        "(3, 1, 1, NULL, NULL)"));
    // Sorted by profile number: 77, then 78, then the card without one, since an empty value sorts
    // last.
    EXPECT_EQ(column(QStringLiteral("SELECT PRIMARY_GUEST V FROM Y6_QOR_CARD ORDER BY XCMS_ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
}

TEST_P(SvrViewSqlTest, PerObjectViewsCarryTheColumnsTheSwitchesAndSchemasAskFor)
{
    // MessageLightstatus and RoomStatus are declared here, ClassOfService and DoNotDisturb are
    // not, so CLASSOFSERVICE and DONOTDISTURB are expected in none of the cases.
    busiOut.AddSchemaCache(Schema(QStringLiteral("RoomEquipmentSchema_O"),
                                  {QStringLiteral("RoomNum"), QStringLiteral("MessageLightstatus"),
                                   QStringLiteral("RoomStatus")}));
    // The wake-up column needs this schema and the switch together. The schema is present in all
    // the cases, so there the switch alone decides.
    busiOut.AddSchemaCache(Schema(QStringLiteral("WakeupSetSchema_O"), {QStringLiteral("RoomNum")}));
    // 3 and 2 differ in the lowest bit, and only with that bit set do the two message light
    // columns appear. ROOMSTATUS hangs on no switch and is in all four rows. The large values
    // would also reveal a detour through a double: near 2 to the 60th it cannot hold a difference
    // of 3, and the low bits would be lost.
    const struct
    {
        qint64 msg;
        qint32 wak;
        QStringList columns;
    } cases[] = {
        {3, 0, {QStringLiteral("MESSAGELIGHTSTATUS"), QStringLiteral("MESSAGELIGHTSTATUSALLOWED"), QStringLiteral("ROOMSTATUS")}},
        {2, 1, {QStringLiteral("WAKEUPSETALLOWED"), QStringLiteral("ROOMSTATUS")}},
        // A switch far beyond 32 bits keeps its low bits.
        {(qint64(1) << 60) + 3, 0,
         {QStringLiteral("MESSAGELIGHTSTATUS"), QStringLiteral("MESSAGELIGHTSTATUSALLOWED"), QStringLiteral("ROOMSTATUS")}},
        {(qint64(1) << 60) + 2, 1, {QStringLiteral("WAKEUPSETALLOWED"), QStringLiteral("ROOMSTATUS")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        // The interface number is part of the view names. Each round replaces the same pair for
        // 12, so no columns of the case before are left.
        ASSERT_EQ(SvrViewSql::BuildReViews(comm, 12, Variant(c.msg), Variant(c.wak), busiOut), 0);
        EXPECT_EQ(columnsOf(QStringLiteral("Y6_QOR_RE_ROOM_12")), c.columns);
        EXPECT_EQ(columnsOf(QStringLiteral("Y6_QOR_RE_GUEST_12")), c.columns);
    }
    // Interface 12 has no rooms of its own; interface 1's rooms are in its views.
    EXPECT_TRUE(column(QStringLiteral("SELECT ROOMNUM V FROM Y6_QOR_RE_ROOM_12")).isEmpty());
    // With 1 the statements create a second pair and leave the one for 12 as it is.
    ASSERT_EQ(SvrViewSql::BuildReViews(comm, 1, Variant(3), Variant(0), busiOut), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT ROOMNUM V FROM Y6_QOR_RE_ROOM_1 ORDER BY ROOMNUM")),
              (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
    EXPECT_EQ(column(QStringLiteral("SELECT GUESTNAME V FROM Y6_QOR_RE_GUEST_1")), QStringList{QStringLiteral("Smith")});
}

// Looks only at the statement text and needs no database. The switches are on, but the empty set
// asks for nothing, so no optional column is added and no comma may be left before FROM.
TEST(SvrViewSqlText, WithoutOptionalColumnsTheListEndsAtItsLastFixedColumn)
{
    XmlDocClass none;
    none.Init(QStringLiteral("N"), true);
    const QStringList sql = SvrViewSql::GetReViewsSql(12, Variant(3), Variant(1), none);
    ASSERT_EQ(sql.size(), 2);
    EXPECT_TRUE(sql[0].startsWith(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_RE_ROOM_12 AS SELECT DISTINCT")));
    EXPECT_TRUE(sql[0].contains(QStringLiteral("IGST.IGST_XCMS_ID XCMS_ID\r\nFROM")));
    EXPECT_TRUE(sql[0].contains(QStringLiteral("IRMS.IRMS_ICFG_ID = 12")));
    // The (+) makes this condition part of the outer join, so a room without a guest stays in the
    // room view. As a plain condition it would drop that room, because its guest columns are null.
    EXPECT_TRUE(sql[0].contains(QStringLiteral("IGST.IGST_ICFG_ID(+) = 12")));
    EXPECT_TRUE(sql[1].startsWith(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_RE_GUEST_12 AS SELECT")));
    EXPECT_TRUE(sql[1].contains(QStringLiteral("IGST.IGST_CHKIN ChkIn\r\nFROM")));
    // No (+) here: the guest view lists guests, and one of another interface has to fall out.
    EXPECT_TRUE(sql[1].endsWith(QStringLiteral("IGST.IGST_ICFG_ID = 12")));
}

// Five reservations differ just in their dates and status, so each one missing from the result has
// a single reason. The same rows are then read through both variants of the view, which number a
// guest differently.
TEST_P(SvrViewSqlTest, TheReservationSearchListsCurrentGuestsAndOpenAccounts)
{
    // In house; departed before the business date; departed on it; arriving
    // in five days; cancelled (status 3).
    const struct
    {
        int id;
        const char *arrival;   // actual arrival, or NULL
        const char *departure; // actual departure, or NULL
        const char *expectedArrival;
        int status;
    } reservations[] = {{7001, "SYSDATE - 2", "NULL", "SYSDATE - 2", 0},
                        {7002, "SYSDATE - 9", "TRUNC(SYSDATE) - 3", "SYSDATE - 9", 0},
                        {7003, "SYSDATE - 3", "TRUNC(SYSDATE) + 0.5", "SYSDATE - 3", 0},
                        {7004, "NULL", "NULL", "SYSDATE + 5", 0},
                        {7005, "NULL", "NULL", "SYSDATE + 1", 3}};
    for (const auto &r : reservations) {
        // Qt fills the lowest placeholders first: the id takes %1, the five texts take %2 to %6
        // and the status is left for %7. The order of the arg calls therefore has to follow the
        // columns. The two NULL flags are derived from the texts so that they agree with the
        // dates.
        exec(QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, "
                            "YRES_ACTARRTIME, YRES_ACTDEPTIME, YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, "
                            "YRES_EXPDEPTIME, YRES_RESSTATUS) VALUES (%1, 101, 90, 0, 0, %2, %3, %4, %5, %6, SYSDATE + 4, %7)")
                 .arg(r.id)
                 .arg(QLatin1String(r.arrival), QLatin1String(r.departure),
                      QLatin1String(QByteArray(r.arrival) == "NULL" ? "1" : "0"),
                      QLatin1String(QByteArray(r.departure) == "NULL" ? "1" : "0"), QLatin1String(r.expectedArrival))
                 .arg(r.status));
        // Both %1 take the reservation number, so the row has the same id as its reservation.
        exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (%1, %1, 90)").arg(r.id));
        // The guest row gets an id 100 higher than its reservation, 7101 for 7001. With equal ids
        // the two variants of the view would give the same numbers and could not be told apart.
        exec(QStringLiteral("INSERT INTO YSGI (YSGI_ID, YSGI_YRES_ID, YSGI_XCMS_ID) VALUES (%1, %2, 90)").arg(r.id + 100).arg(r.id));
    }
    // All five reservations and the account below point to this one profile, which supplies the
    // last name in the results.
    exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1, XCMS_NAME3) VALUES (90, 'Miller', 'Ann')"));
    // An open account without number row and without credit-limit rule.
    exec(QStringLiteral("INSERT INTO ZFAC (ZFAC_ID, ZFAC_ZFAN_ID, ZFAC_ZFAG_ID, ZFAC_AUTONUMBER, ZFAC_ACTVALIDFROMNULL, "
                        "ZFAC_ACTVALIDUNTILNULL, ZFAC_EXPVALIDFROM, ZFAC_XCMS_ID) VALUES (20, NULL, NULL, 777, 0, 1, "
                        "SYSDATE - 1, 90)"));

    const QString guests = QStringLiteral("SELECT TO_CHAR(RESERVATIONNUMBER) || ':' || TO_CHAR(GUESTRESSTATUS) || ':' || "
                                          "LASTNAME V FROM Y6_QOR_RESERVATIONSEARCH WHERE DEST_TYPE = 0 ORDER BY 1");
    // 7001 is in house and has status 1; 7003 leaves at noon of the current day and is still
    // listed, with status 0. 7002 left three days ago, 7004 arrives only in five days and 7005 is
    // cancelled although it would arrive tomorrow.
    EXPECT_EQ(column(guests), (QStringList{QStringLiteral("7001:1:Miller"), QStringLiteral("7003:0:Miller")}));
    // Shows what takes the place of absent data: with no number row the automatic number 777
    // serves as the room number, and with no rule the credit limit is 999999.
    EXPECT_EQ(column(QStringLiteral("SELECT ROOMNUMBER || '/' || TO_CHAR(CREDITLIMIT) || '/' || TO_CHAR(GUESTRESSTATUS) V "
                                    "FROM Y6_QOR_RESERVATIONSEARCH WHERE DEST_TYPE = 1 AND DEST_ID = 20")),
              QStringList{QStringLiteral("777/999999/4")});

    // Replaces the view by the other variant. The same two guests are listed, but now under the id
    // of their guest row: 7101 and 7103 in place of 7001 and 7003.
    ASSERT_EQ(SvrViewSql::SendViews(comm, {SvrViewSql::GetResSearchViewSql(true)}), 0);
    EXPECT_EQ(column(guests), (QStringList{QStringLiteral("7101:1:Miller"), QStringLiteral("7103:0:Miller")}));
    // The two variants order the arrival and departure times differently.
    EXPECT_TRUE(SvrViewSql::GetResSearchViewSql(true).contains(QStringLiteral("\"DEPARTUREDATE\", \"ARRIVALTIME\"")));
    EXPECT_TRUE(SvrViewSql::GetResSearchViewSql(false).contains(QStringLiteral("\"ARRIVALTIME\", \"DEPARTUREDATE\"")));
}

TEST_P(SvrViewSqlTest, TheAccountSearchListsTheReceivablesStillInUse)
{
    // Account 1 has a number and shows it. Account 2 has none and shows its id 2 instead. Account
    // 3 is marked obsolete and is not listed, although it has a number. None of them has a
    // profile, which does not keep the first two out.
    exec(QStringLiteral("INSERT INTO AACC (AACC_ID, AACC_NUMBER, AACC_OBSOLETE, AACC_CREDITLIMIT) VALUES (1, 'AR-1', 0, 500)"));
    exec(QStringLiteral("INSERT INTO AACC (AACC_ID, AACC_NUMBER, AACC_OBSOLETE) VALUES (2, NULL, 0)"));
    exec(QStringLiteral("INSERT INTO AACC (AACC_ID, AACC_NUMBER, AACC_OBSOLETE) VALUES (3, 'AR-3', 1)"));
    EXPECT_EQ(column(QStringLiteral("SELECT ROOMNUMBER || '/' || TO_CHAR(DEST_TYPE) V FROM Y6_QOR_ACCOUNTSEARCH ORDER BY DEST_ID")),
              (QStringList{QStringLiteral("AR-1/3"), QStringLiteral("2/3")}));
}

TEST_P(SvrViewSqlTest, AProfileWithTwoVipRowsGivesOneRowWithTheLargestCode)
{
    // Profile 90 has the VIP codes V1 (its first row) and V2, and a larger
    // code of another kind that is no VIP code.
    exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (90, 'Miller')"));
    exec(QStringLiteral("INSERT INTO XPDA (XPDA_ID, XPDA_SHORTDESC) VALUES (1, 'V1')"));
    exec(QStringLiteral("INSERT INTO XPDA (XPDA_ID, XPDA_SHORTDESC) VALUES (2, 'V2')"));
    exec(QStringLiteral("INSERT INTO XPDA (XPDA_ID, XPDA_SHORTDESC) VALUES (3, 'ZZ')"));
    // The second value is the kind of code: 11 for V1 and V2, 12 for ZZ. Taking the largest code
    // without looking at the kind would give ZZ, and joining the rows without reducing them would
    // list each object twice.
    exec(QStringLiteral("INSERT INTO XPAL (XPAL_ID, XPAL_XPAC_ID, XPAL_XCMS_ID, XPAL_XPDA_ID) VALUES (1, 11, 90, 1)"));
    exec(QStringLiteral("INSERT INTO XPAL (XPAL_ID, XPAL_XPAC_ID, XPAL_XCMS_ID, XPAL_XPDA_ID) VALUES (2, 11, 90, 2)"));
    exec(QStringLiteral("INSERT INTO XPAL (XPAL_ID, XPAL_XPAC_ID, XPAL_XCMS_ID, XPAL_XPDA_ID) VALUES (3, 12, 90, 3)"));
    // A guest in house, an open financial account and a receivable, all of
    // that profile.
    exec(QStringLiteral(
        "INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, YRES_ACTARRTIME, "
        "YRES_ACTDEPTIME, YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, YRES_EXPDEPTIME, "
        "YRES_RESSTATUS) VALUES (7001, 101, 90, 0, 0, SYSDATE - 2, NULL, 0, 1, SYSDATE - 2, SYSDATE + 4, 0)"));
    exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (7001, 7001, 90)"));
    exec(QStringLiteral("INSERT INTO YSGI (YSGI_ID, YSGI_YRES_ID, YSGI_XCMS_ID) VALUES (7101, 7001, 90)"));
    exec(
        QStringLiteral("INSERT INTO ZFAC (ZFAC_ID, ZFAC_ZFAN_ID, ZFAC_ZFAG_ID, ZFAC_AUTONUMBER, ZFAC_ACTVALIDFROMNULL, "
                       "ZFAC_ACTVALIDUNTILNULL, ZFAC_EXPVALIDFROM, ZFAC_XCMS_ID) VALUES (20, NULL, NULL, 777, 0, 1, "
                       "SYSDATE - 1, 90)"));
    exec(QStringLiteral(
        "INSERT INTO AACC (AACC_ID, AACC_XCMS_ID, AACC_NUMBER, AACC_OBSOLETE) VALUES (1, 90, 'AR-1', 0)"));

    // One row for the guest and one for the account, both with V2. For the guest DEST_ID is the
    // room 101, for the account its own id 20.
    EXPECT_EQ(column(QStringLiteral("SELECT TO_CHAR(DEST_TYPE) || ':' || TO_CHAR(DEST_ID) || ':' || VIP V "
                                    "FROM Y6_QOR_RESERVATIONSEARCH ORDER BY DEST_TYPE")),
              (QStringList{QStringLiteral("0:101:V2"), QStringLiteral("1:20:V2")}));
    // The account search has to follow the same rule as the reservation search, so it is tried
    // with the same profile.
    EXPECT_EQ(column(QStringLiteral("SELECT TO_CHAR(DEST_TYPE) || ':' || TO_CHAR(DEST_ID) || ':' || VIP V "
                                    "FROM Y6_QOR_ACCOUNTSEARCH")),
              QStringList{QStringLiteral("3:1:V2")});
}

TEST_P(SvrViewSqlTest, ARefusedViewDoesNotStopTheOnesAfterIt)
{
    // Building up the database may already have left errors, so only the increase is compared.
    const size_t before = sink.errors.size();
    // The first statement selects from a table that does not exist. The result 1 counts that one,
    // and the printer view after it is still created.
    EXPECT_EQ(SvrViewSql::SendViews(comm, {QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ROOM AS SELECT X FROM NOWHERE"),
                                           SvrViewSql::GetPrinterViewSql()}),
              1);
    EXPECT_EQ(sink.errors.size(), before + 1);
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("CommDbs/Send/")));
    EXPECT_TRUE(comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_PRINTER")));
    // The older room view stays in place.
    EXPECT_TRUE(comm.Query(QStringLiteral("SELECT ROOMNUM FROM Y6_QOR_ROOM")));
}

TEST_P(SvrViewSqlTest, LinkStartAndAliveBuildTheirViewsOnlyWhenAskedTo)
{
    ParseMainClass driver;
    RecordingDriverEvents mon;
    driver.SetParseEvt(&mon);
    // The setting is static and outlives this test, so its value is kept to be put back.
    const bool before = SvrInterfaceConfig::BuildViews();

    SvrInterfaceConfig::SetBuildViews(false);
    // Statements were already sent before this point; the counts below are taken from here.
    const size_t sent = sink.sent.size();
    // With the switch off the result is also 0, so 0 means that nothing was refused and not that
    // views were built. That nothing was sent is shown by the unchanged count and the empty
    // monitor.
    EXPECT_EQ(SvrViewSql::BuildLinkStartViews(comm, driver, true), 0);
    EXPECT_EQ(SvrViewSql::BuildLinkAliveViews(comm, driver), 0);
    EXPECT_EQ(sink.sent.size(), sent);
    EXPECT_TRUE(mon.mon.empty());

    SvrInterfaceConfig::SetBuildViews(true);
    EXPECT_EQ(SvrViewSql::BuildLinkStartViews(comm, driver, true), 0);
    EXPECT_EQ(SvrViewSql::BuildLinkAliveViews(comm, driver), 0);
    // Put back before the first ASSERT. An ASSERT that fails leaves the test at once, and the
    // changed setting would then carry over to the tests after it.
    SvrInterfaceConfig::SetBuildViews(before);
    // Four statements from the link start and nine from the link alive. The positions checked
    // below are the first and last of each group, so the order in which the views are sent is
    // fixed as well.
    ASSERT_EQ(sink.sent.size(), sent + 4 + 9);
    EXPECT_TRUE(sink.sent[sent].first.contains(QStringLiteral("Y6_QOR_RESERVATIONSEARCH")));
    EXPECT_TRUE(sink.sent[sent + 3].first.contains(QStringLiteral("Y6_QOR_ZDCO_ID")));
    EXPECT_TRUE(sink.sent[sent + 4].first.contains(QStringLiteral("VIEW Y6_QOR_ROOM")));
    EXPECT_TRUE(sink.sent.back().first.contains(QStringLiteral("Y6_QOR_PRINTER")));
    // One line of type 6 per builder, whatever the number of views. The first names YSGI_ID
    // because true was passed to the link start.
    ASSERT_EQ(mon.mon.size(), 2u);
    EXPECT_EQ(mon.mon[0].type, 6);
    EXPECT_EQ(mon.mon[0].value.toString(), QStringLiteral("Updating some relevant PMS views (based on YSGI_ID)"));
    EXPECT_EQ(mon.mon[1].value.toString(), QStringLiteral("Building static QOR5 views and packing IHST/IWKC/ICRD"));
    // mon is destroyed before driver, being declared after it, so the pointer is taken back first.
    driver.SetParseEvt(nullptr);
}

// Runs the TEST_P cases on both backends. The one test of the pure statement text is a plain TEST
// in a suite of its own and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, SvrViewSqlTest, BothBackends(), BackendNamer());

} // namespace
