// The call-charge setting, rounding and pool column values over the demo
// hotel on both backends: the columns the interface's level of call
// accounting offers, the tariff group or the setting's own price, the
// prefixes, trunk, grace time and seconds per unit with the current value
// kept selectable, the rounding thresholds, and the DID pools found by
// bound numbers.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DialPrefixList.h"

#include "support/Printers.h"

#include "xml/XmlSchemaCache.h"

using namespace qor;
using namespace qor::test;

namespace {

// Checks how the lists and the set-up of call-charge, rounding and pool columns change with the
// driver's settings and with other cells of the same row. The tests open their table through
// openWithDriver, which stores the settings and expands the driver node first, so that the model
// already holds them when the table is shown. From there setCell changes the current row and
// items() gives a column's texts, which are often joined with a bar and compared as one string.
// Tests that switch on the reduced view switch it off again before they open another table or end.
class DbsChargeValuesTest : public DbsPickerFixture
{
protected:
    void openWithDriver(const QString &table, int casLevel, bool vip)
    {
        // Both settings are written before IDRV is expanded; the two assertions after it confirm
        // that the model has taken them over.
        exec(QStringLiteral("UPDATE IDRV SET IDRV_CAS = %1, IDRV_VIP_CT = %2 WHERE IDRV_ICFG_ID = 1")
                 .arg(casLevel)
                 .arg(vip ? 1 : 0));
        model.Expand(QStringLiteral("IDRV"));
        ASSERT_EQ(model.casMode(), casLevel);
        ASSERT_EQ(model.vipCt(), vip);
        model.Expand(table);
        ASSERT_EQ(model.table(), table);
        // A row is required here, since the lists are worked out from the cells of the current
        // one.
        ASSERT_GT(model.grid().rows(), 0) << table.toStdString();
        model.grid().setCurrentRow(0);
    }
};

// Expectations per column, with the level of call accounting as the index into both arrays.
struct LevelCase
{
    const char *column;
    // hidden in the reduced view, and the button, at levels 0, 1 and 2
    bool hidden[3];
    // Holds for the full and the reduced view alike: ICTS_CAS_DIAL at level 0 is hidden in the
    // reduced view and still expects its button.
    bool button[3];
};

} // namespace

TEST_P(DbsChargeValuesTest, TheLevelOfCallAccountingDecidesWhichColumnsAreOffered)
{
    // The levels do not simply add columns. ICTS_CAS_TIME appears in the reduced view at level 2
    // alone, while ICTS_PCAS_PRICE appears at level 1 alone and is hidden again at level 2.
    const LevelCase cases[] = {
        {"ICTS_CAS_TYPE", {true, false, false}, {false, true, true}},
        {"ICTS_CAS_PRFX", {true, false, false}, {false, true, true}},
        {"ICTS_CAS_DIAL", {true, false, false}, {true, true, true}},
        {"ICTS_CAS_TRUNK", {true, false, false}, {true, true, true}},
        {"ICTS_CAS_GRACE", {true, false, false}, {true, true, true}},
        {"ICTS_CAS_TIME", {true, true, false}, {true, true, true}},
        {"ICTS_PCAS_PRICE", {true, false, true}, {false, false, false}},
        {"ICTS_ICTT_ID", {false, false, false}, {true, true, true}},
        {"ICTS_EXT_TYPE", {false, false, false}, {true, true, true}},
        {"ICTS_LONGDESC", {false, false, false}, {false, false, false}},
    };
    for (int level = 0; level <= 2; ++level) {
        openWithDriver(QStringLiteral("ICTS"), level, false);
        DbsColumnValues values(model);
        for (bool reduced : {false, true}) {
            model.setShowMin(reduced);
            for (const LevelCase &c : cases) {
                SCOPED_TRACE(std::string(c.column) + " level " + std::to_string(level) + (reduced ? " reduced" : ""));
                const auto setup = values.setUp(QString::fromLatin1(c.column));
                // In the full view this is false for each column, whatever the level.
                EXPECT_EQ(setup.hidden, reduced && c.hidden[level]);
                EXPECT_EQ(setup.button, c.button[level]);
            }
        }
        // Back to the full view before the next level is opened.
        model.setShowMin(false);
    }
    // The VIP code only where charges depend on it.
    openWithDriver(QStringLiteral("ICTS"), 2, false);
    DbsColumnValues values(model);
    model.setShowMin(true);
    // Without VIP charges the column is closed in three ways: hidden in the reduced view, without
    // a button, and with a pick that gives no list.
    EXPECT_TRUE(values.setUp(QStringLiteral("ICTS_VIP")).hidden);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICTS_VIP")).button);
    EXPECT_FALSE(values.pick(QStringLiteral("ICTS_VIP")).has_value());
    model.setShowMin(false);
    openWithDriver(QStringLiteral("ICTS"), 2, true);
    const QStringList vip = items(QStringLiteral("ICTS_VIP"));
    // The default with an empty value and ten codes, the last of them 9.
    ASSERT_EQ(vip.size(), 11);
    EXPECT_EQ(vip.first(), QStringLiteral("Default Vip = \"\""));
    EXPECT_EQ(vip.last(), QStringLiteral("Vip = 9"));
}

TEST_P(DbsChargeValuesTest, ASettingIsPricedByATariffGroupOrByItsOwnPrice)
{
    // The description becomes part of the item, in quotes before the identifier: "Local" - ICTT_ID
    // = 1.
    exec(QStringLiteral("UPDATE ICTT SET ICTT_LONGDESC = 'Local' WHERE ICTT_ID = 1"));
    openWithDriver(QStringLiteral("ICTS"), 1, false);
    EXPECT_TRUE(DbsColumnValues(model).setUp(QStringLiteral("ICTS_ICTT_ID")).locked);
    // The two possible answers. Both begin with the inactive choice; after it comes either the
    // setting's own price, stored as -1, or the tariff groups.
    const QStringList own
        = {QStringLiteral("Inactive (no relation to ICTT) = \"\""), QStringLiteral("Use ICTS_PCAS_PRICE = -1")};
    const QStringList groups
        = {QStringLiteral("Inactive (no relation to ICTT) = \"\""), QStringLiteral("\"Local\" - ICTT_ID = 1")};
    // The own price needs level 1 together with a type other than 0. Type 2 at level 1 gives it,
    // type 0 at level 1 gives the groups, and type 2 at level 2 gives the groups again.
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(qint64(2)));
    EXPECT_EQ(items(QStringLiteral("ICTS_ICTT_ID")), own);
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(qint64(0)));
    EXPECT_EQ(items(QStringLiteral("ICTS_ICTT_ID")), groups);
    openWithDriver(QStringLiteral("ICTS"), 2, false);
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(qint64(2)));
    EXPECT_EQ(items(QStringLiteral("ICTS_ICTT_ID")), groups);
    // No tariff group: its own price still, else nothing opens.
    exec(QStringLiteral("DELETE FROM ICTT"));
    // The row is still open at level 2 with type 2, the case that lists groups. With ICTT empty
    // the pick gives no list at all, not one with just the inactive choice.
    DbsColumnValues values(model);
    EXPECT_FALSE(values.pick(QStringLiteral("ICTS_ICTT_ID")).has_value());
    // At level 1 the same type leads to the own price, whose list does not depend on ICTT having
    // rows.
    openWithDriver(QStringLiteral("ICTS"), 1, false);
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(qint64(2)));
    EXPECT_EQ(items(QStringLiteral("ICTS_ICTT_ID")), own);
}

namespace {

// The row's type and the column's current value together determine the expected list.
struct CurrentCase
{
    const char *column;
    // Null and 0 both mean that the row uses no call accounting.
    Variant casType;
    Variant current;
    // A null pointer marks a trunk case, whose expected text is put together in the loop.
    const char *items; // "|"-joined
};

} // namespace

TEST_P(DbsChargeValuesTest, TheCallAccountingListsKeepTheCurrentValueSelectable)
{
    const Variant cas(qint64(2));
    const Variant noCas(qint64(0));
    const auto text = [](const char *t) { return Variant(QString::fromLatin1(t)); };
    // Ends with a bar on purpose, because the loop appends exactly one more item.
    const char *trunks = "Don't use Trunk(PostRoute attr.) info = \"\"|Trunk(PostRoute attr.) info = \"0\"|"
                         "Trunk(PostRoute attr.) info = \"1\"|Trunk(PostRoute attr.) info = \"2\"|"
                         "Trunk(PostRoute attr.) info = \"3\"|";
    const QString fixedTrunks = QString::fromLatin1(trunks);
    // A current value outside the fixed list is added at its end: -20 follows the nine grace
    // times, worded as a reduction because it is negative, while 0 gets the plain wording. A value
    // already listed, such as 30 seconds per unit, is not repeated. Without call accounting, grace
    // time and seconds keep the current value after "Don't use CAS", but the trunk list drops its
    // 7.
    const CurrentCase cases[] = {
        {"ICTS_CAS_TRUNK", cas, text("7"), nullptr},
        {"ICTS_CAS_TRUNK", cas, text("2"), nullptr},
        {"ICTS_CAS_TRUNK", cas, Variant(), nullptr},
        {"ICTS_CAS_TRUNK", noCas, text("7"), "Don't use CAS = \"\""},
        {"ICTS_CAS_TRUNK", Variant(), text("7"), "Don't use CAS = \"\""},
        {"ICTS_CAS_GRACE", cas, Variant(qint64(-20)),
         "Don't use GraceTime = \"\"|GraceTime in sec. = 5|GraceTime in sec. = 10|GraceTime in sec. = 30|"
         "GraceTime in sec. = 60|GraceTime(reduce) in sec. = -5|GraceTime(reduce) in sec. = -10|"
         "GraceTime(reduce) in sec. = -30|GraceTime(reduce) in sec. = -60|GraceTime(reduce) in sec. = -20"},
        {"ICTS_CAS_GRACE", cas, Variant(qint64(0)),
         "Don't use GraceTime = \"\"|GraceTime in sec. = 5|GraceTime in sec. = 10|GraceTime in sec. = 30|"
         "GraceTime in sec. = 60|GraceTime(reduce) in sec. = -5|GraceTime(reduce) in sec. = -10|"
         "GraceTime(reduce) in sec. = -30|GraceTime(reduce) in sec. = -60|GraceTime in sec. = 0"},
        {"ICTS_CAS_GRACE", noCas, Variant(qint64(10)), "Don't use CAS = \"\"|GraceTime in sec. = 10"},
        {"ICTS_CAS_TIME", noCas, Variant(qint64(45)), "Don't use CAS = \"\"|Seconds per Unit = 45"},
        {"ICTS_CAS_TIME", cas, Variant(qint64(30)),
         "Seconds per Unit = 60|Seconds per Unit = 30|Seconds per Unit = 10|Seconds per Unit = 5"},
        {"ICTS_CAS_PRFX", cas, Variant(), "PBX has no dial prefix = \"\""},
    };
    openWithDriver(QStringLiteral("ICTS"), 2, false);
    for (const CurrentCase &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.current.toString().toStdString());
        // Set in each case, because all cases share one row and the type of the case before would
        // otherwise still apply.
        setCell(QStringLiteral("ICTS_CAS_TYPE"), c.casType);
        setCell(QString::fromLatin1(c.column), c.current);
        QString expected = c.items ? QString::fromLatin1(c.items) : QString();
        if (!c.items) {
            const QString own = c.current.toString();
            // Trunk 7 is not among the fixed items 0 to 3, so it becomes the last item itself. For
            // 2, which is already there, and for an empty cell, the last item is the placeholder
            // for a free definition.
            expected = fixedTrunks
                       + (own.isEmpty() || own == QStringLiteral("2")
                              ? QStringLiteral("Add a free Trunk(PostRoute attr.) definition = \"...\"")
                              : QStringLiteral("Trunk(PostRoute attr.) info = \"") + own + u'"');
        }
        EXPECT_EQ(items(QString::fromLatin1(c.column)).join(u'|'), expected);
    }
}

TEST_P(DbsChargeValuesTest, TheAccessCodeIsALeadingPartOfTheDialledPrefix)
{
    openWithDriver(QStringLiteral("ICTS"), 2, false);
    // An access code has to leave something to dial, so 0049 offers 0, 00 and 004 but not itself,
    // and 00 offers just 0. The single digit 0 is the exception and is offered whole. An empty
    // prefix leaves the item for no access code.
    struct
    {
        const char *dial;
        const char *items;
    } const cases[] = {
        {"0049",
         "PBX has no dial prefix = \"\"|PBX dial prefix = \"0\"|PBX dial prefix = \"00\"|PBX dial prefix = \"004\""},
        {"0", "PBX has no dial prefix = \"\"|PBX dial prefix = \"0\""},
        {"00", "PBX has no dial prefix = \"\"|PBX dial prefix = \"0\""},
        {"", "PBX has no dial prefix = \"\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dial);
        setCell(QStringLiteral("ICTS_CAS_DIAL"), Variant(QString::fromLatin1(c.dial)));
        EXPECT_EQ(items(QStringLiteral("ICTS_CAS_PRFX")).join(u'|'), QString::fromLatin1(c.items));
    }
    // The prefixes of the country list, the access code in front.
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(qint64(2)));
    setCell(QStringLiteral("ICTS_CAS_PRFX"), Variant(QStringLiteral("0")));
    // The first argument is 2 for a row that uses call accounting at this level and 0 for one that
    // does not; the second is the access code just set.
    EXPECT_EQ(items(QStringLiteral("ICTS_CAS_DIAL")), DialPrefixItems(2, QStringLiteral("0")));
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant());
    EXPECT_EQ(items(QStringLiteral("ICTS_CAS_DIAL")), DialPrefixItems(0, QStringLiteral("0")));
    // A type beyond 32 bits is still a type other than 0.
    setCell(QStringLiteral("ICTS_CAS_TYPE"), Variant(QStringLiteral("4294967296")));
    // 4294967296 is 2 to the power of 32, so its lower 32 bits are all zero. Narrowed to a 32-bit
    // integer it would turn into 0 and bring the list for a row without call accounting.
    EXPECT_EQ(items(QStringLiteral("ICTS_CAS_DIAL")), DialPrefixItems(2, QStringLiteral("0")));
    // The types: the interface's input rows, other than the house.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(20, 1, '201', 'B2', 2)"));
    // The B2 row has IRMS_IO 2 and does not count as input, so it is missing. The default item
    // comes first, as a setting may apply without a type.
    EXPECT_EQ(items(QStringLiteral("ICTS_EXT_TYPE")),
              (QStringList{QStringLiteral("Default ExtType = \"\""), QStringLiteral("ExtType = \"H\""),
                           QStringLiteral("ExtType = \"R\"")}));
}

TEST_P(DbsChargeValuesTest, RoundingOffersThresholdsOfItsBaseAndPostTypesWhereTheRecordsHaveThem)
{
    // Three digits make the base 10^3 = 1000 cents. The thresholds are multiples of it, so the
    // factor 1.5 reads 1500 cents while the stored value stays "1.5".
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_DIGITS) VALUES (3, 1, 3)"));
    openWithDriver(QStringLiteral("IRND"), 2, false);
    EXPECT_EQ(items(QStringLiteral("IRND_PRECISION")).join(u'|'),
              QStringLiteral("Rounding threshold 1000 cents = \"1\"|Rounding threshold 1500 cents = \"1.5\"|"
                             "Rounding threshold 2000 cents = \"2\"|Rounding threshold 2500 cents = \"2.5\"|"
                             "Rounding threshold 5000 cents = \"5\""));
    // Without digits there is no base to multiply, so the item shows the formula in place of an
    // amount.
    setCell(QStringLiteral("IRND_DIGITS"), Variant());
    const QStringList generic = items(QStringLiteral("IRND_PRECISION"));
    ASSERT_EQ(generic.size(), 5);
    // The factor in the text follows the locale and may read 1,5, while the value in quotes keeps
    // the point.
    EXPECT_EQ(generic[1], QStringLiteral("Rounding threshold on 10^IRND_DIGITS*") + QLocale().toString(1.5)
                              + QStringLiteral(" cents = \"1.5\""));
    EXPECT_EQ(items(QStringLiteral("IRND_DIGITS")).last(), QStringLiteral("Rounding based on 1000 cents = 3"));

    // The demo interface posts with a PostType.
    DbsColumnValues values(model);
    model.setShowMin(true);
    // Three items mean that the records carry a post type, and then the reduced view must not hide
    // the column. With any other count the check below passes without saying anything.
    const bool typed = items(QStringLiteral("IRND_POST_TYPE")).size() == 3;
    EXPECT_FALSE(typed && values.setUp(QStringLiteral("IRND_POST_TYPE")).hidden);
    // Records without it: one item, and the column goes in the reduced view.
    model.xmlIn().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    EXPECT_EQ(items(QStringLiteral("IRND_POST_TYPE")), QStringList{QStringLiteral("No selectable feature = \"\"")});
    EXPECT_TRUE(values.setUp(QStringLiteral("IRND_POST_TYPE")).hidden);
    model.setShowMin(false);
    // The full view shows the column even though it has nothing to select.
    EXPECT_FALSE(values.setUp(QStringLiteral("IRND_POST_TYPE")).hidden);
}

TEST_P(DbsChargeValuesTest, APoolRowOffersThePoolsOfItsInterfaceAndTheirNames)
{
    // The name column is added first, because the rows below fill it and the items take their text
    // from it.
    exec(QStringLiteral("ALTER TABLE Y6_QOR_DID_POOLS ADD POOL_NAME VARCHAR(40)"));
    exec(QStringLiteral("DELETE FROM Y6_QOR_DID_POOLS"));
    // Pools 3 and 5 are offered by name, and 7 by its number because its name is null. Pool 8 is
    // inactive and pool 9 belongs to interface 2, so both stay out.
    for (const char *row :
         {"3, 1, 0, 'Pool A'", "5, 1, 0, 'Pool B'", "7, 1, 0, NULL", "8, 1, 1, 'Gone'", "9, 2, 0, 'Other'"})
        exec(QStringLiteral("INSERT INTO Y6_QOR_DID_POOLS (POOL_ID, ICFG_ID, INACTIVE, POOL_NAME) VALUES (%1)")
                 .arg(QLatin1String(row)));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(20, 1, '201', 'B2', 2)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(21, 1, '202', 'H2', 0)"));
    exec(QStringLiteral("DELETE FROM IPOL"));
    // The x between the two numbers names no pool: the description below is made from 3 and 5
    // alone.
    exec(QStringLiteral("INSERT INTO IPOL (IPOL_ID, IPOL_ICFG_ID, IPOL_EXT_TYPE, IPOL_POOL_INFO) VALUES "
                        "(4, 1, 'R2', '3|x|5')"));
    openWithDriver(QStringLiteral("IPOL"), 2, false);
    QStringList pools = items(QStringLiteral("IPOL_POOL_INFO"));
    // Sorted before the comparison, as the order of the pools is not part of the expectation.
    std::sort(pools.begin(), pools.end());
    EXPECT_EQ(pools, (QStringList{QStringLiteral("Pool A = \"3\""), QStringLiteral("Pool B = \"5\""),
                                  QStringLiteral("PoolId = \"7\"")}));
    QStringList types = items(QStringLiteral("IPOL_EXT_TYPE"));
    std::sort(types.begin(), types.end());
    // The output rows, no type of the house.
    EXPECT_EQ(types, (QStringList{QStringLiteral("ExtType = \"B2\""), QStringLiteral("ExtType = \"R\"")}));

    const QStringList desc = items(QStringLiteral("IPOL_LONGDESC"));
    ASSERT_EQ(desc.size(), 2);
    // The letter of the type is spelled out and the rest kept, so R2 becomes Room2.
    EXPECT_EQ(desc[0], QStringLiteral("Descr = \"ExtType=Room2\""));
    // The names are joined with a plus sign, and either order is accepted.
    EXPECT_TRUE(desc[1] == QStringLiteral("Descr = \"Pool A+Pool B\"")
                || desc[1] == QStringLiteral("Descr = \"Pool B+Pool A\""))
        << desc[1].toStdString();
    // The type gives the first item and the pools the second. B and H are spelled out, while X4
    // stays as it is. An empty type or an empty pool list drops its item. Pools that yield no
    // name, such as x or the unnamed 7, leave an empty description. In "5 OR 1=1|5" the first part
    // is not a number and is dropped, so just the second finds Pool B.
    struct
    {
        const char *type;
        const char *pools;
        const char *items;
    } const cases[] = {
        {"B3", "x", "Descr = \"ExtType=Booth3\"|Descr = \"\""},
        {"X4", "", "Descr = \"ExtType=X4\""},
        {"H", "7", "Descr = \"ExtType=House\"|Descr = \"\""},
        {"", "5 OR 1=1|5", "Descr = \"Pool B\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        setCell(QStringLiteral("IPOL_EXT_TYPE"), Variant(QString::fromLatin1(c.type)));
        setCell(QStringLiteral("IPOL_POOL_INFO"), Variant(QString::fromLatin1(c.pools)));
        EXPECT_EQ(items(QStringLiteral("IPOL_LONGDESC")).join(u'|'), QString::fromLatin1(c.items));
    }
}

// All tests of this suite are TEST_P cases, so without this instantiation none of them would run.
INSTANTIATE_TEST_SUITE_P(Backends, DbsChargeValuesTest, BothBackends(), BackendNamer());
