// The definable references on both backends: the per-interface views built
// from IDRF, the refusals, the pair built in one transaction, and the
// copying of their columns into actions.
#include "CommDbsRig.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrDefRefs.h"

using namespace qor;
using namespace qor::test;

namespace {

using DriverEvents = RecordingDriverEvents;

// Builds a global action with the given name. GuestName is "Smith" while the guest in the database
// is "Miller", so a test can tell a name the action kept from one copied out of the view.
ActionValue Action(const char *name)
{
    ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
    rec.setMember(QStringLiteral("ActionName"), Variant(QString::fromLatin1(name)));
    rec.setMember(QStringLiteral("GuestName"), Variant(QStringLiteral("Smith")));
    return ActionValue(rec);
}

QString Attr(const ActionValue &action, const char *name)
{
    return GetActionAttr(action, Variant(QString::fromLatin1(name))).toString();
}

// Sets up one reservation, 8001, of guest 90 (Miller) in room 101 with the phone number 555-1.
// Tests add definitions with idrf(), let refs build the views from them, and then either look at
// the views or copy the current row into an action.
class SvrDefRefsTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp leaves just that function, so this one has
        // to ask for it and return as well.
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&events);
        // One guest in house with a phone number in the profile search.
        exec(QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_YRMS_ID, YRES_XCMS_ID, YRES_BED, YRES_VACANT, YRES_ACTARRTIME, "
                            "YRES_ACTARRTIMENULL, YRES_ACTDEPTIMENULL, YRES_EXPARRTIME, YRES_EXPDEPTIME, YRES_RESSTATUS) "
                            "VALUES (8001, 101, 90, 0, 0, SYSDATE - 1, 0, 1, SYSDATE - 1, SYSDATE + 2, 0)"));
        exec(QStringLiteral("INSERT INTO YRPL (YRPL_ID, YRPL_YRES_ID, YRPL_XCMS_ID) VALUES (1, 8001, 90)"));
        exec(QStringLiteral("INSERT INTO XCMS (XCMS_ID, XCMS_NAME1) VALUES (90, 'Miller')"));
        exec(QStringLiteral("UPDATE YRMS SET YRMS_SHORTDESC = YRMS_NUMBER"));
        // The phone column is added to the profile search here because the first test's definition
        // names it.
        exec(QStringLiteral("ALTER TABLE Y6_QOR_PROFILESEARCH ADD GUEST_PHONE VARCHAR(40)"));
        exec(QStringLiteral("INSERT INTO Y6_QOR_PROFILESEARCH (GUEST_XCMS_ID, GUEST_PHONE) VALUES (90, '555-1')"));
    }

    // Must return void, since ASSERT_TRUE returns from the function it stands in. A failed
    // statement therefore ends this helper and marks the test as failed, but the caller goes on.
    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    // Adds one definition for interface 1. Single quotes in the condition are doubled so that they
    // stay inside the SQL literal. View and condition are filled in by one arg() call, so a
    // percent sign in the view name is not taken for a placeholder.
    void idrf(int id, const char *view, const char *condition)
    {
        exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (%1, 1, '%2', '%3')")
                 .arg(id)
                 .arg(QLatin1String(view), QString::fromLatin1(condition).replace(u'\'', QStringLiteral("''"))));
    }

    // The condition 1 = 0 fetches no row but still yields the column list. A view that cannot be
    // queried gives false too, so exists() is the one to use when the view itself is in question.
    bool viewHas(const QString &view, const QString &column)
    {
        return comm.Query(QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE 1 = 0"))
               && comm.FieldExist(Variant(column));
    }

    // Looks for the view's columns in COL; one row is enough to prove that the view is there.
    bool exists(const QString &view)
    {
        return comm.Query(QStringLiteral("SELECT CNAME FROM COL WHERE TNAME = '") + view + u'\'') && comm.RecCount(0) > 0;
    }

    ParseMainClass driver;
    DriverEvents events;
    SvrDefRefs refs;
};

TEST_P(SvrDefRefsTest, DefinitionsBecomeColumnsAndGoIntoActions)
{
    // The condition ties the profile row to the reservation: GUESTNUMBER 90 finds GUEST_XCMS_ID
    // 90, and its phone number 555-1 becomes DefRef8.
    idrf(1, "Y6_QOR_PROFILESEARCH", "GUEST_PHONE DefRef8 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER");
    idrf(2, "Y6_QOR_RESERVATIONSEARCH", "ROOMNUMBER DefRef5");
    // A definition with an action name in front applies to that action and there wins over the
    // general one: a KeyRequest gets the last name in DefRef5, a GuestIn the room number.
    idrf(3, "Y6_QOR_RESERVATIONSEARCH", "LASTNAME KeyRequest_DefRef5");
    idrf(4, "Y6_QOR_RESERVATIONSEARCH", "LASTNAME KeyRequest_GuestFormattedname");
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    ASSERT_TRUE(events.errors.empty()) << events.errors.front().descr.toStdString();
    // GetDefRef takes its values from the row the connection stands on, so the view is queried
    // first and must yield exactly this one reservation.
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_RES_1 WHERE RESERVATIONNUMBER = 8001")));
    ASSERT_EQ(comm.RecCount(0), 1);

    ActionValue guestIn = Action("GuestIn");
    EXPECT_TRUE(refs.GetDefRef(guestIn, comm, 0, Variant(), driver));
    // DefRef0 has no definition here and still arrives as 90, the guest number. It is filled by
    // the server itself, which fits the refusal of definitions for it.
    EXPECT_EQ(Attr(guestIn, "DefRef0"), QStringLiteral("90"));
    EXPECT_EQ(Attr(guestIn, "DefRef8"), QStringLiteral("555-1"));
    EXPECT_EQ(Attr(guestIn, "DefRef5"), QStringLiteral("101"));
    ActionValue key = Action("KeyRequest");
    refs.GetDefRef(key, comm, 0, Variant(), driver);
    EXPECT_EQ(Attr(key, "DefRef5"), QStringLiteral("Miller"));
    EXPECT_TRUE(refs.GetGuestFormattedname(key, comm, 0, driver));
    EXPECT_EQ(Attr(key, "GuestFormattedname"), QStringLiteral("Miller"));
    // Without a column of its own the action keeps its guest name.
    EXPECT_TRUE(refs.GetGuestFormattedname(guestIn, comm, 0, driver));
    EXPECT_EQ(Attr(guestIn, "GuestFormattedname"), QStringLiteral("Smith"));

    // A KeyDelete piles up the values of every row.
    ActionValue del = Action("KeyDelete");
    // Two calls on the same row stand for two rows. The second value is appended after a bar,
    // giving "101|101", where another action would hold one value.
    refs.GetDefRef(del, comm, 0, Variant(), driver);
    refs.GetDefRef(del, comm, 0, Variant(), driver);
    EXPECT_EQ(Attr(del, "DefRef5"), QStringLiteral("101|101"));
}

TEST_P(SvrDefRefsTest, DefRefZeroInADefinitionStopsTheBuild)
{
    idrf(7, "Y6_QOR_RESERVATIONSEARCH", "GUESTNUMBER DefRef0");
    // The flag asks for the account view as well. The faulty definition is found before either
    // view is made, so neither exists afterwards, and the one report names the row by its IDRF_ID.
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, true, driver);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].number, DataBase_InvValue);
    EXPECT_EQ(events.errors[0].msgBox, 50);
    EXPECT_EQ(events.errors[0].descr,
              QStringLiteral("Invalid IDRF configuration (IDRF_ID=7 \"DefRef0\" definition not allowed in IDRF_CONDITION)"));
    EXPECT_FALSE(exists(QStringLiteral("Y6_QOR_RES_1")));
    EXPECT_FALSE(exists(QStringLiteral("Y6_QOR_ACC_1")));
}

TEST_P(SvrDefRefsTest, TheAccountViewFollowsTheReceivablesAndThePairChangesTogether)
{
    idrf(2, "Y6_QOR_RESERVATIONSEARCH", "ROOMNUMBER DefRef5");
    // With the flag set, the account view is built too and takes over the column defined for the
    // reservation search. The next call, with the flag off, removes the account view again.
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, true, driver);
    ASSERT_TRUE(events.errors.empty());
    EXPECT_TRUE(viewHas(QStringLiteral("Y6_QOR_ACC_1"), QStringLiteral("DEFREF5")));
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    EXPECT_FALSE(exists(QStringLiteral("Y6_QOR_ACC_1")));

    // The account search is gone: the new pair cannot be built, and the
    // reservation view keeps its older columns.
    exec(QStringLiteral("DROP VIEW Y6_QOR_ACCOUNTSEARCH"));
    idrf(3, "Y6_QOR_RESERVATIONSEARCH", "LASTNAME DefRef9");
    // DefRef9 would be a new column of the reservation view. That it is absent afterwards while
    // DefRef5 is still there shows that the reservation view's change was undone together with the
    // failed account view.
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, true, driver);
    ASSERT_FALSE(events.errors.empty());
    EXPECT_EQ(events.errors.back().source, QStringLiteral("GetIDRF"));
    EXPECT_TRUE(viewHas(QStringLiteral("Y6_QOR_RES_1"), QStringLiteral("DEFREF5")));
    EXPECT_FALSE(viewHas(QStringLiteral("Y6_QOR_RES_1"), QStringLiteral("DEFREF9")));
}

TEST_P(SvrDefRefsTest, ADefRefBeyondSixtyThreeIsReportedAndSkipped)
{
    idrf(2, "Y6_QOR_RESERVATIONSEARCH", "ROOMNUMBER DefRef5");
    idrf(3, "Y6_QOR_RESERVATIONSEARCH", "LASTNAME DefRef64");
    // The build accepts DefRef64 without a report. The limit takes effect when the row is copied
    // into an action: GetDefRef then reports one error and still delivers DefRef5.
    refs.GetIDRF(comm, 1, Variant(qint32(1)), 0, false, driver);
    ASSERT_TRUE(events.errors.empty());
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_RES_1 WHERE RESERVATIONNUMBER = 8001")));
    ActionValue guestIn = Action("GuestIn");
    refs.GetDefRef(guestIn, comm, 0, Variant(), driver);
    EXPECT_EQ(Attr(guestIn, "DefRef5"), QStringLiteral("101"));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].source, QStringLiteral("GetDefRef"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrDefRefsTest, BothBackends(), BackendNamer());

} // namespace
