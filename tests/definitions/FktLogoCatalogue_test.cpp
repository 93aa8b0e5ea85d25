// The row adder and the lookups of the catalogue on small tables and on the
// absent catalogue.
#include "definitions/DriverStems.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/LayerLists.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Tests the row adder and the lookups on tables of a few rows, and then with no table at all. Each
// fixture test starts from a freshly reset list, fills it through add() or AddFktLogo and reads it
// back directly or through a lookup. The list and the database-mode query are shared state that
// outlives a test, so the fixture clears both afterwards. The tests on the absent catalogue
// release the list themselves and separate the calls that report by return value from those that
// raise an error.
std::string text(const char16_t *s)
{
    return QString::fromUtf16(s).toStdString();
}

class SmallCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { ResetFktLogoList(); }
    void TearDown() override
    {
        ReleaseFktLogoList();
        // Tests here install lambdas that refer to their own local variables. Clearing the query
        // keeps a later call from reaching variables that no longer exist.
        SetDbsModeQuery({});
    }

    // Only key and side vary; the other fields are fillers. The description is made from the whole
    // key, so "A|AA" gives "A|AA - test".
    static void add(const QString &key, const QString &side = QStringLiteral("QOR"))
    {
        AddFktLogo(key, side, QStringLiteral("ParseX"), QStringLiteral("N|DEF"),
                   QStringLiteral("TCP|DEF"), key + QStringLiteral(" - test"));
    }
    static const QList<FktLogoRow> &rows() { return *GetFktLogoRows(); }
};

TEST_F(SmallCatalogue, ResetLeavesOneEmptyRowThatTheFirstAddFills)
{
    ASSERT_EQ(rows().size(), 1);
    // A reset list is not empty: it holds one blank row. The first add must fill that row, so the
    // size stays 1 after A and becomes 2 only with B. Code that counts rows straight after a reset
    // sees this blank one.
    EXPECT_EQ(rows().first(), FktLogoRow{});
    add(QStringLiteral("A|AA"));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).FktLogo, QStringLiteral("A"));
    add(QStringLiteral("B|BB"));
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().at(1).FktLogo, QStringLiteral("B"));
}

TEST_F(SmallCatalogue, AddFillsEveryFieldFromItsArgument)
{
    AddFktLogo(QStringLiteral("XML|XML"), QStringLiteral("QOR|PMS"), QStringLiteral("ParseXML"),
               QStringLiteral("N|DEF"), QStringLiteral("TCP|DEF+HTTP"), QStringLiteral("XML - text"));
    // The adder takes six arguments for seven fields, because the key supplies both the type code
    // and the short code. Distinct texts in the other fields would expose two swapped arguments.
    EXPECT_EQ(rows().at(0),
              (FktLogoRow{QStringLiteral("XML"), QStringLiteral("XML"), QStringLiteral("QOR|PMS"),
                          QStringLiteral("ParseXML"), QStringLiteral("N|DEF"),
                          QStringLiteral("TCP|DEF+HTTP"), QStringLiteral("XML - text")}));
}

TEST_F(SmallCatalogue, KeySplitsIntoTypeCodeAndShortCode)
{
    // The key is cut at each bar and only the first two parts count: "A|B|C" gives A and B, and C
    // is dropped. Without a bar the short code is empty, and a leading bar gives an empty type
    // code, which the adder accepts.
    const struct {
        const char16_t *key, *logo, *shortCode;
    } cases[] = {
        {u"SERV", u"SERV", u""},
        {u"KOVA|MOR", u"KOVA", u"MOR"},
        {u"A|B|C", u"A", u"B"},
        {u"|S", u"", u"S"},
    };
    for (const auto &c : cases) {
        // Resets for every case so that the row under test is always row 0.
        ResetFktLogoList();
        add(QString::fromUtf16(c.key));
        ASSERT_EQ(rows().size(), 1) << text(c.key);
        EXPECT_EQ(rows().at(0).FktLogo, QString::fromUtf16(c.logo)) << text(c.key);
        EXPECT_EQ(rows().at(0).FktShort, QString::fromUtf16(c.shortCode)) << text(c.key);
    }
}

TEST_F(SmallCatalogue, DuplicatesAreKeptAndTheFirstAnswers)
{
    // The adder does not look for repeats. Both rows stay, and all three lookups stop at the
    // first, so the second can be seen only by walking the rows.
    AddFktLogo(QStringLiteral("D|ONE"), QStringLiteral("QOR"), QStringLiteral("ParseOne"), {}, {},
               QStringLiteral("first"));
    AddFktLogo(QStringLiteral("D|TWO"), QStringLiteral("QOR"), QStringLiteral("ParseTwo"), {}, {},
               QStringLiteral("second"));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(GetParserName(QStringLiteral("D")), QStringLiteral("ParseOne"));
    EXPECT_EQ(GetFktLogoDesc(QStringLiteral("D")), QStringLiteral("first"));
    EXPECT_EQ(ConvFktLogo(QStringLiteral("D"), FktLogoFormShort, FktLogoFormCode), QStringLiteral("ONE"));
}

TEST_F(SmallCatalogue, RowsBeyondTheLimitOverflowAndEarlierRowsStay)
{
    // The first add uses the blank row, so the limit is reached after exactly FktLogoMaxRows adds,
    // with rows T0 to T32767.
    for (int i = 0; i < FktLogoMaxRows; ++i)
        add(QStringLiteral("T%1").arg(i));
    ASSERT_EQ(rows().size(), FktLogoMaxRows);
    // Caught by hand, since both the number and the source of the error are checked.
    try {
        add(QStringLiteral("ONE_TOO_MANY"));
        FAIL() << "no overflow";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), System_Overflow);
        EXPECT_EQ(e.source(), QStringLiteral("QorDefinitionModule/AddFktLogo/"));
    }
    // The refused add must leave nothing behind, neither an extra blank row nor a changed last
    // one.
    EXPECT_EQ(rows().size(), FktLogoMaxRows);
    EXPECT_EQ(rows().last().FktLogo, QStringLiteral("T32767"));
}

TEST_F(SmallCatalogue, SideListIsASubstringTestInTableOrder)
{
    add(QStringLiteral("P1"), QStringLiteral("PMS"));
    add(QStringLiteral("Q1"), QStringLiteral("QOR"));
    add(QStringLiteral("B1"), QStringLiteral("QOR|PMS"));
    add(QStringLiteral("P2"), QStringLiteral("PMS"));

    // The side is searched for as plain text inside the row's side. "R|P" therefore finds only B1,
    // whose side QOR|PMS contains those three characters across the bar, and the empty side finds
    // every row.
    const struct {
        const char16_t *side;
        QStringList expected;
    } cases[] = {
        {u"PMS", {QStringLiteral("P1"), QStringLiteral("B1"), QStringLiteral("P2")}},
        {u"QOR", {QStringLiteral("Q1"), QStringLiteral("B1")}},
        {u"", {QStringLiteral("P1"), QStringLiteral("Q1"), QStringLiteral("B1"), QStringLiteral("P2")}},
        {u"R|P", {QStringLiteral("B1")}},
    };
    for (const auto &c : cases) {
        // Five old entries are more than any expected answer, so an entry left over from the old
        // list would show.
        QStringList list{QStringLiteral("old1"), QStringLiteral("old2"), QStringLiteral("old3"),
                         QStringLiteral("old4"), QStringLiteral("old5")};
        EXPECT_EQ(GetFktLogoList(QString::fromUtf16(c.side), list), c.expected.size()) << text(c.side);
        EXPECT_EQ(list, c.expected) << text(c.side);
    }
}

TEST_F(SmallCatalogue, SideListWithNoMatchLeavesTheListAsPassed)
{
    add(QStringLiteral("P1"), QStringLiteral("PMS"));
    QStringList list{QStringLiteral("kept")};
    // Lower case matches nothing, and then the list is not cleared: old content together with a
    // count of 0 means no match.
    EXPECT_EQ(GetFktLogoList(QStringLiteral("pms"), list), 0);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
}

TEST_F(SmallCatalogue, ConvertingAskedForAnUnknownFormFindsNothing)
{
    add(QStringLiteral("A|AA"));
    // In these two calls the code exists and the wanted form is valid, but the given form, 3 or
    // -1, names no field to search.
    EXPECT_EQ(ConvFktLogo(QStringLiteral("A"), FktLogoFormShort, 3), QString());
    EXPECT_EQ(ConvFktLogo(QStringLiteral("AA"), FktLogoFormCode, -1), QString());
    // A given form of 2 is the short code when the code is wanted, else the code.
    EXPECT_EQ(ConvFktLogo(QStringLiteral("AA"), FktLogoFormCode, FktLogoFormOther), QStringLiteral("A"));
    EXPECT_EQ(ConvFktLogo(QStringLiteral("A"), FktLogoFormShort, FktLogoFormOther), QStringLiteral("AA"));
    // Here the search for A would succeed, yet 7 names no form to return, so the result is empty.
    EXPECT_EQ(ConvFktLogo(QStringLiteral("A"), 7, FktLogoFormOther), QString());
}

TEST_F(SmallCatalogue, DefaultTypeOfASide)
{
    // Only an exact PMS or QOR has a default, and only PMS depends on the mode. The answers are
    // fixed codes: no row has been added to the table in this test.
    const struct {
        const char16_t *side;
        bool dbsMode;
        const char16_t *expected;
    } cases[] = {
        {u"PMS", true, u"SERV"}, {u"PMS", false, u"KOVA"}, {u"QOR", true, u"SIM"},
        {u"QOR", false, u"SIM"}, {u"QOR|PMS", true, u""},  {u"pms", false, u""},
        {u"", false, u""},
    };
    for (const auto &c : cases) {
        const QString side = QString::fromUtf16(c.side);
        EXPECT_EQ(GetDefFktLogo(side, c.dbsMode), QString::fromUtf16(c.expected)) << text(c.side);
        // The second overload gets the mode from this query and must agree with the explicit one.
        // The lambda refers to the current case, so it is replaced on each pass and removed after
        // the loop.
        SetDbsModeQuery([&c] { return c.dbsMode; });
        EXPECT_EQ(GetDefFktLogo(side), QString::fromUtf16(c.expected)) << text(c.side);
    }
    SetDbsModeQuery({});
    // With no query installed the mode counts as off, which gives KOVA and not SERV.
    EXPECT_EQ(GetDefFktLogo(QStringLiteral("PMS")), QStringLiteral("KOVA"));
}

TEST_F(SmallCatalogue, DatabaseModeIsAskedFirstAndItsErrorPasses)
{
    int asked = 0;
    SetDbsModeQuery([&asked]() -> bool {
        ++asked;
        throw RaisedError(Err_Global, QStringLiteral("QOR5MDIForm/DbsMode/"), QStringLiteral("down"));
    });
    // The answer for QOR does not depend on the mode, and "other" has no default, yet both calls
    // ask and let the error through. The count of 2 shows one question per call.
    EXPECT_THROW(GetDefFktLogo(QStringLiteral("QOR")), RaisedError);
    EXPECT_THROW(GetDefFktLogo(QStringLiteral("other")), RaisedError);
    EXPECT_EQ(asked, 2);
}

TEST(AbsentCatalogue, LookupsTakeTheirErrorPaths)
{
    // There is no fixture here, so the test itself makes sure that no list is left from before.
    ReleaseFktLogoList();
    ASSERT_FALSE(FktLogoListExists());
    EXPECT_EQ(GetFktLogoRows(), nullptr);
    EXPECT_EQ(FindFktLogoRow(QStringLiteral("KOVA")), nullptr);
    EXPECT_EQ(GetParserName(QStringLiteral("KOVA")), QString());
    // This text appears only when there is no catalogue; with one, an unknown type gives an empty
    // description.
    EXPECT_EQ(GetFktLogoDesc(QStringLiteral("KOVA")), QStringLiteral("Unknown interface"));
    EXPECT_TRUE(GetParserNameList().isEmpty());

    QStringList list{QStringLiteral("kept")};
    // -1 reports that there is no catalogue, as against 0 for no match. In both cases the caller's
    // list is left alone, and the layer lists below treat their default in the same way.
    EXPECT_EQ(GetFktLogoList(QStringLiteral("QOR"), list), -1);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});

    QString def = QStringLiteral("old");
    EXPECT_EQ(GetProtLayerList(QStringLiteral("KOVA"), list, def), -1);
    EXPECT_EQ(GetCommLayerList(QStringLiteral("KOVA"), list, def), -1);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(def, QStringLiteral("old"));

    // Works without a catalogue, because the default of a side is not looked up in the table.
    EXPECT_EQ(GetDefFktLogo(QStringLiteral("QOR")), QStringLiteral("SIM"));
}

TEST(AbsentCatalogue, AddingAndConvertingRaiseASubscriptError)
{
    ReleaseFktLogoList();
    // The explicit std::function gives both lambdas one common type, which the braced list needs
    // for the loop.
    for (const auto &call : {std::function<void()>([] {
                                 AddFktLogo(QStringLiteral("A"), {}, {}, {}, {}, {});
                             }),
                             std::function<void()>([] {
                                 ConvFktLogo(QStringLiteral("MOR"), FktLogoFormCode, FktLogoFormShort);
                             })}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), System_SubscriptOutOfRange);
        }
    }
    // The failed add must not create a list as a side effect.
    EXPECT_FALSE(FktLogoListExists());
}

} // namespace
