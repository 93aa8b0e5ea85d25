// The interface configuration's column values over the demo hotel on both
// backends: the switches its record schemas allow (an interface without
// schemas offers every switch inactive only, and the reduced view hides
// them), the wake-up delays kept selectable, the cashier, user and
// department code read from the PMS, and the primary lock systems.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"

#include "support/Printers.h"

#include "xml/XmlSchemaCache.h"

using namespace qor;
using namespace qor::test;

namespace {

// Runs the column-value tests on the configuration row of interface 1. The base fixture connects
// the editor and opens the ICFG table; this one then makes that row current, because setCell() and
// items() work on the grid's current row. A test first picks its schema state with fullSchemas()
// or noSchemas() where switches matter, then changes cells or tables and asks for the lists again.
// Cell changes stay pending in the grid and are not written to the database.
class DbsIcfgValuesTest : public DbsPickerFixture
{
protected:
    void SetUp() override
    {
        DbsPickerFixture::SetUp();
        // A skip or a failed ASSERT in the base set-up only leaves that function, so it has to be
        // asked for here; otherwise the lines below would use a model that never connected.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GT(model.grid().rows(), 0);
        const int at = model.grid().columnIndex(QStringLiteral("ICFG_ID"));
        ASSERT_GE(at, 0);
        // The row is looked up by its ID instead of taking row 0, so the tests do not depend on
        // the order in which the grid loads its rows.
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, at).toString() == QStringLiteral("1"))
                model.grid().setCurrentRow(r);
    }
    // Has the model check the link schemas again after the stored ones are deleted. Boxes noted
    // meanwhile are dropped, so that prompt.shown holds only what the test itself causes.
    void fullSchemas()
    {
        exec(QStringLiteral("DELETE FROM ISCH"));
        model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
        prompt.shown.clear();
    }
    // Puts a new, empty cache on both the outgoing and the incoming side. Both must go, since a
    // schema on either side can bring a switch back.
    void noSchemas()
    {
        model.xmlOut().SetSchemaCache(std::make_shared<XmlSchemaCache>());
        model.xmlIn().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    }
};

// One column and what it offers without schemas. An empty items text stands for a list without
// entries, not for a missing list: items() still fails the test when pick() returns nothing.
struct SwitchCase
{
    const char *column;
    const char *items; // without schemas, "|"-joined
    bool hidden;       // in the reduced view without schemas
};

} // namespace

TEST_P(DbsIcfgValuesTest, AnInterfaceWithoutSchemasOffersItsSwitchesInactiveOnly)
{
    noSchemas();
    const SwitchCase cases[] = {
        {"ICFG_CMD_CHK", "GuestIn/Out inactive = 0", true},
        {"ICFG_CMD_MSG", "Messages inactive = 0", true},
        {"ICFG_CMD_RM", "", true},
        {"ICFG_DLS_TYP", "", true},
        {"ICFG_CMD_BIL", "BillView inactive = 0", true},
        {"ICFG_CMD_WAK", "WakeUp inactive = 0", true},
        {"ICFG_CMD_VN", "VirtualNumber inactive = 0", true},
        {"ICFG_CMD_CC", "CreditCard inactive = 0", true},
        {"ICFG_CMD_KEY", "KeyCommands inactive = 0", true},
        {"ICFG_ZERO_CRGE", "Post ZeroCharge inactive = 0", true},
        {"ICFG_INT_SPLT", "Internal charge split inactive = 0", true},
        {"ICFG_CMD_NA", "NightAudit inactive = 0|NightAudit active = 1", false},
        {"ICFG_ACTIVE", "Interface inactive = 0|Interface active = 1", false},
        {"ICFG_HOTEL_ID",
         "PathId = 1|PathId = 2|PathId = 3|PathId = 4|PathId = 5|PathId = 6|PathId = 7|PathId = 8|PathId = 9", false},
    };
    // One object serves the whole loop although the view mode changes under it, so setUp() has to
    // read the mode from the model at the call and not at construction.
    DbsColumnValues values(model);
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        EXPECT_EQ(items(column).join(u'|'), QString::fromLatin1(c.items));
        // The bill view is a set of bits even with one item.
        EXPECT_EQ(values.pick(column)->picker, column == QStringLiteral("ICFG_CMD_BIL")
                                                   ? DbsColumnValues::Picker::Multi
                                                   : DbsColumnValues::Picker::Single);
        // The button stays in both views; only the hidden flag follows the mode. ICFG_CMD_CHK is
        // shown in the full view and hidden in the reduced one, while ICFG_ACTIVE is shown in
        // both.
        for (bool reduced : {false, true}) {
            model.setShowMin(reduced);
            const auto setup = values.setUp(column);
            EXPECT_TRUE(setup.button);
            EXPECT_EQ(setup.hidden, reduced && c.hidden);
        }
        // The loop ends in the reduced view, so the full view is restored before the next column
        // is picked.
        model.setShowMin(false);
    }
    // Set-up builds no list of the PMS: those are read on a pick only.
    for (const char *column : {"ICFG_LONGDESC", "ICFG_VERS"}) {
        // Free-text columns have neither a button nor a list. This differs from ICFG_CMD_RM above,
        // which has a button and an empty list.
        EXPECT_FALSE(values.setUp(QString::fromLatin1(column)).button) << column;
        EXPECT_FALSE(values.pick(QString::fromLatin1(column)).has_value()) << column;
    }
}

TEST_P(DbsIcfgValuesTest, TheSwitchesFollowTheRecordsTheInterfaceExchanges)
{
    // Schemas must be in place before the picks, as the same columns offer no active choice
    // without them.
    fullSchemas();
    DbsColumnValues values(model);
    const auto chk = values.pick(QStringLiteral("ICFG_CMD_CHK"));
    ASSERT_TRUE(chk.has_value());
    EXPECT_EQ(chk->picker, DbsColumnValues::Picker::Multi);
    // The values 1, 2 and 4 are separate bits, which is why the picker is a multiple one: guest
    // in/out with the change for sharers is stored as 1 + 4 = 5.
    EXPECT_TRUE(chk->items.contains(QStringLiteral("GuestIn/Out = 1"))) << chk->items.join(u'\n').toStdString();
    EXPECT_TRUE(chk->items.contains(QStringLiteral("Add RoomEquipment upon GuestIn/Out = 2")));
    EXPECT_TRUE(chk->items.contains(QStringLiteral("Add GuestdataChange for sharers = 4")));
    const QStringList bill = items(QStringLiteral("ICFG_CMD_BIL"));
    ASSERT_FALSE(bill.isEmpty());
    // The number of bill view items depends on the schemas found. The grouping is checked only for
    // the list of five; there 17 is the active bit 1 plus 16 for the remote check-out.
    if (bill.size() == 5) {
        // Active and active with the remote check-out are one group.
        EXPECT_EQ(bill[0], QStringLiteral(" BillView: active = 1"));
        EXPECT_EQ(bill[1], QStringLiteral(" BillView: active + RemoteChko = 17"));
    }
    EXPECT_EQ(items(QStringLiteral("ICFG_CMD_KEY")),
              (QStringList{QStringLiteral("KeyCommands inactive = 0"), QStringLiteral("KeyCommands active = 1")}));
    EXPECT_EQ(items(QStringLiteral("ICFG_DLS_TYP")).size(), 3);
    EXPECT_EQ(items(QStringLiteral("ICFG_CMD_CC")).last(), QStringLiteral("CreditCard active = 1"));
    // The counterpart of the test without schemas: a switch that has something to offer stays
    // visible in the reduced view too.
    model.setShowMin(true);
    for (const char *column : {"ICFG_CMD_CHK", "ICFG_CMD_KEY", "ICFG_DLS_TYP", "ICFG_CMD_WAK"})
        EXPECT_FALSE(values.setUp(QString::fromLatin1(column)).hidden) << column;
    model.setShowMin(false);

    // The wake-up delays: a stored one not offered stays selectable.
    struct
    {
        // The value put into the cell, and the item it must add to the six regular ones; nullptr
        // means that nothing is added, because the value is already offered or is NULL. The sign
        // tells the direction: -90 becomes a PreDelay of 90 seconds, 300 a PastDelay of 300.
        Variant stored;
        const char *added;
    } const wakes[] = {
        {Variant(qint64(-90)), "WakeUp internal handling (PreDelay=90sec.) = -90"},
        {Variant(qint64(300)), "WakeUp internal handling (PastDelay=300sec.) = 300"},
        {Variant(qint64(-120)), nullptr},
        {Variant(qint64(2)), nullptr},
        {Variant(qint64(0)), nullptr},
        {Variant(), nullptr},
    };
    for (const auto &w : wakes) {
        SCOPED_TRACE(w.stored.toString().toStdString());
        // Each round overwrites the same pending cell, so additions do not pile up: 300 after -90
        // gives seven items again, not eight.
        setCell(QStringLiteral("ICFG_CMD_WAK"), w.stored);
        const QStringList list = items(QStringLiteral("ICFG_CMD_WAK"));
        ASSERT_EQ(list.size(), w.added ? 7 : 6) << list.join(u'\n').toStdString();
        if (w.added) {
            EXPECT_EQ(list.last(), QString::fromLatin1(w.added));
        }
    }
}

TEST_P(DbsIcfgValuesTest, CardPaymentsNeedACardSchemaOfExactlyThatName)
{
    // Starts from empty caches, so that only the schemas added below can switch card payments on.
    noSchemas();
    // A minimal schema with a placeholder for its name. arg() returns a new string and leaves the
    // template as it is, so it can be filled twice.
    const QString schema = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                          "<AttributeType name=\"A\"/><ElementType name=\"X\"><attribute type=\"A\"/>"
                                          "</ElementType></Schema>");
    QString why;
    ASSERT_EQ(model.xmlOut().AddSchemaCache(schema.arg(QStringLiteral("ccUsageSchema_O")), &why), 0)
        << why.toStdString();
    // A card usage schema alone is not enough: the outgoing cache is no longer empty, yet the
    // switch stays inactive only.
    EXPECT_EQ(items(QStringLiteral("ICFG_CMD_CC")), QStringList{QStringLiteral("CreditCard inactive = 0")});
    ASSERT_EQ(model.xmlIn().AddSchemaCache(schema.arg(QStringLiteral("CpAuthorSchema_I")), &why), 0)
        << why.toStdString();
    // The authorisation schema on the incoming side makes the difference, without a new
    // connection.
    EXPECT_EQ(items(QStringLiteral("ICFG_CMD_CC")).last(), QStringLiteral("CreditCard active = 1"));
}

TEST_P(DbsIcfgValuesTest, TheCashierUserAndDepartmentComeFromThePms)
{
    DbsColumnValues values(model);
    // The PMS has no cashier table: nothing opens.
    EXPECT_FALSE(values.pick(QStringLiteral("ICFG_ZCAS_ID")).has_value());
    // The steps build on each other: no table gives no list, an empty table gives one explaining
    // item with the value -1, and a marked cashier gives a data list. The table is noticed at
    // once, so the pick looks into the database anew.
    exec(QStringLiteral("CREATE TABLE ZCAS (ZCAS_ID INTEGER, ZCAS_NUMBER INTEGER, ZCAS_LONGDESCRIPTION VARCHAR(40), "
                        "ZCAS_QOR INTEGER)"));
    EXPECT_EQ(items(QStringLiteral("ICFG_ZCAS_ID")),
              QStringList{QStringLiteral("No valid ZCAS_ID found (add QOR cashier in PMS config) = -1")});
    exec(QStringLiteral("INSERT INTO ZCAS VALUES (3, 77, 'Interface cashier', 1)"));
    auto list = values.pick(QStringLiteral("ICFG_ZCAS_ID"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::DataList);
    EXPECT_EQ(list->keyColumn, QStringLiteral("ZCAS_ID"));

    EXPECT_EQ(items(QStringLiteral("ICFG_XCED_ID")), QStringList{QStringLiteral(" (QORIF) = 1")});
    // With the mark taken from the users, the list falls back to its explaining item instead of
    // closing.
    exec(QStringLiteral("UPDATE XCED SET XCED_QORONLY = 0"));
    EXPECT_EQ(items(QStringLiteral("ICFG_XCED_ID")),
              QStringList{QStringLiteral("No valid XCED_ID found (add QOR user in PMS config) = -1")});

    list = values.pick(QStringLiteral("ICFG_ZDCO_ID"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::DataList);
    // The statement of the data list is run as a subquery to count its rows, so it must be
    // complete in itself. The alias X is there because PostgreSQL has long demanded one for a
    // subquery in FROM.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (") + list->sql + QStringLiteral(") X")).toString(),
              QStringLiteral("2"));
    // Hidden in the reduced view only while a new configuration is made.
    model.setShowMin(true);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICFG_ZCAS_ID")).hidden);
    EXPECT_TRUE(values.setUp(QStringLiteral("ICFG_ID")).hidden);
    model.setShowMin(false);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICFG_ID")).hidden);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICFG_ID")).button);
}

TEST_P(DbsIcfgValuesTest, ASlaveEncoderChoosesAnotherActivePrimaryLockSystem)
{
    DbsColumnValues values(model);
    // With type 0 the full view still opens a list, holding only the -1 item; the reduced view
    // below hides the column and refuses the pick. Type 1 brings the column back.
    setCell(QStringLiteral("ICFG_DLS_TYP"), Variant(qint64(0)));
    EXPECT_EQ(items(QStringLiteral("ICFG_DLS_ICFG_ID")),
              QStringList{QStringLiteral("No other active Primary DLS found = -1")});
    model.setShowMin(true);
    EXPECT_TRUE(values.setUp(QStringLiteral("ICFG_DLS_ICFG_ID")).hidden);
    EXPECT_FALSE(values.pick(QStringLiteral("ICFG_DLS_ICFG_ID")).has_value());
    setCell(QStringLiteral("ICFG_DLS_TYP"), Variant(qint64(1)));
    EXPECT_FALSE(values.setUp(QStringLiteral("ICFG_DLS_ICFG_ID")).hidden);
    model.setShowMin(false);
    // The values are ID, description, active, key command and lock type. Only 5 and 9 qualify: 6
    // has type 2, 7 is inactive and 8 has no key commands. Row 9 shows that a NULL type counts
    // like 0 and that a key command of 2 is accepted as well as 1.
    for (const char *row : {"5, 'Main locks', 1, 1, 0", "6, 'Other slave', 1, 1, 2", "7, 'Off', 0, 1, 0",
                            "8, 'No keys', 1, 0, NULL", "9, 'Second', 1, 2, NULL"})
        exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_CMD_KEY, ICFG_DLS_TYP) "
                            "VALUES (%1)")
                 .arg(QLatin1String(row)));
    QStringList list = items(QStringLiteral("ICFG_DLS_ICFG_ID"));
    // Sorted here because the order of the offered systems is not part of what is tested.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (QStringList{QStringLiteral("\"Main locks\" as PrimaryDls = 5"),
                                 QStringLiteral("\"Second\" as PrimaryDls = 9")}));
}

TEST_P(DbsIcfgValuesTest, TypeAndFamilyListsComeFromTheCatalogue)
{
    const QStringList types = items(QStringLiteral("ICFG_FKT_LOGO"));
    EXPECT_TRUE(types.contains(QStringLiteral("FktLogo = \"CSB\""))) << types.size();
    EXPECT_FALSE(types.contains(QStringLiteral("FktLogo = \"SERV\"")));
    const QStringList families = items(QStringLiteral("ICFG_TYPE"));
    // Stops the test on a wrong count, so that first() and last() are never called on an empty
    // list.
    ASSERT_EQ(families.size(), 11);
    EXPECT_EQ(families.first(), QStringLiteral("Call Accounting = \"CA\""));
    EXPECT_EQ(families.last(), QStringLiteral("In-Room Internet Systems = \"WW\""));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsIcfgValuesTest, BothBackends(), BackendNamer());
