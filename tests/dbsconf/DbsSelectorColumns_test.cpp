// The department-code selectors: WHERE texts of tree nodes, the values and
// descriptions a node gives a new row, the children of a node and the kinds
// of itemizer codes.
#include "dbsconf/DbsSelectorColumns.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

using S = DbsSelectorColumns;

// A tree key is IDCO followed by segments: _P=C is a value node, a bare _O a selector node. The
// second argument lists the letters of the selectors in use. For this key the P value gives an
// equality, the open O demands a filled column, and the remaining selector columns must be NULL,
// so rows that belong deeper in the tree or to other branches stay out.
TEST(DbsSelectorColumns, WhereOfASelectorNodeBelowAValue)
{
    EXPECT_EQ(S::NodeWhere(QStringLiteral("IDCO_P=C_O"), QStringLiteral("PO")),
              QStringLiteral("NOT IDCO_POST_TYPE LIKE 'A%' AND IDCO_POST_TYPE='C' AND NOT IDCO_SAL_OUTL IS NULL"
                             " AND IDCO_EXT_TYPE IS NULL AND IDCO_ROUTE IS NULL AND IDCO_CALL_TYPE IS NULL"
                             " AND IDCO_WS_NUM IS NULL AND IDCO_SERV_TIME IS NULL AND IDCO_VIP IS NULL"
                             " AND IDCO_USER_ID IS NULL AND IDCO_DIAL_NUM IS NULL AND IDCO_SUB_TTL IS NULL"));
}

TEST(DbsSelectorColumns, WhereTable)
{
    // Each case names a fragment the WHERE text must contain and one it must not, so a case pins a
    // single rule without repeating the whole text.
    struct Case
    {
        const char *key;
        const char *select;
        const char *contains;
        const char *lacks;
    };
    // In the first case the key carries O=5 but the interface uses P alone, so the outlet column
    // is required to be NULL and the 5 is dropped. For the root, the absence of NOT also shows
    // that the exclusion of post types starting with A is left out.
    const Case cases[] = {
        // A selector the interface does not use is always empty.
        {"IDCO_P=C_O=5", "P", "IDCO_SAL_OUTL IS NULL", "IDCO_SAL_OUTL='5'"},
        // A quote in a value stays inside its literal.
        {"IDCO_P=C_O=it's", "PO", "IDCO_SAL_OUTL='it''s'", "IDCO_SAL_OUTL='it's'"},
        // The root: the default rows, every selector empty.
        {"IDCO", "POE", "IDCO_POST_TYPE IS NULL AND IDCO_SAL_OUTL IS NULL AND IDCO_EXT_TYPE IS NULL", "NOT"},
        {"IDCO_P", "P", "NOT IDCO_POST_TYPE LIKE 'A%' AND NOT IDCO_POST_TYPE IS NULL", "IDCO_POST_TYPE='"},
    };
    for (const Case &c : cases) {
        const QString where = S::NodeWhere(QLatin1String(c.key), QLatin1String(c.select));
        EXPECT_TRUE(where.contains(QLatin1String(c.contains))) << c.key << ": " << where.toStdString();
        EXPECT_FALSE(where.contains(QLatin1String(c.lacks))) << c.key << ": " << where.toStdString();
    }
}

// A new row must land in the node where it was created, so its selector columns are filled from
// the key. A segment with a value gives that value, and a bare one gives a default for its column.
TEST(DbsSelectorColumns, ValuesANewRowTakesFromTheKey)
{
    // The open O segment has no value, so the default 1 is used; with O=12 in the last check
    // below, 12 wins.
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P=C_O"), QStringLiteral("IDCO_SAL_OUTL")), QStringLiteral("1"));
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P=C_O"), QStringLiteral("IDCO_POST_TYPE")), QStringLiteral("C"));
    // E does not occur in the key, so the column gets no value.
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P=C_O"), QStringLiteral("IDCO_EXT_TYPE")), QString());
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P"), QStringLiteral("IDCO_POST_TYPE")), QStringLiteral("C"));
    // The default belongs to the selector: 030 for the dialled number, against 1 for the outlet
    // and C for the post type.
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P=C_D"), QStringLiteral("IDCO_DIAL_NUM")), QStringLiteral("030"));
    EXPECT_EQ(S::KeyColumnValue(QStringLiteral("IDCO_P=C_O=12"), QStringLiteral("IDCO_SAL_OUTL")), QStringLiteral("12"));
}

TEST(DbsSelectorColumns, Descriptions)
{
    const std::optional<QString> none;
    const QString node = QStringLiteral("IDCO_P=C_O=12");
    // The short form joins the segments of the key with a slash, while the attribute form below
    // names just the last one.
    EXPECT_EQ(S::ShortDescription(node, QStringLiteral("PO"), none), QStringLiteral("PT=C/SO=12"));
    // With POE in use the node leaves E open, so its rows are the default for outlet 12 and the
    // text says so. With PO nothing is open and the suffix is missing.
    EXPECT_EQ(S::ShortDescription(node, QStringLiteral("POE"), none), QStringLiteral("PT=C/SO=12 default"));
    EXPECT_EQ(S::AttributeDescription(node, QStringLiteral("PO"), none), QStringLiteral("SalesOutlet=12"));
    EXPECT_EQ(S::AttributeDescription(node, QStringLiteral("POE"), none), QStringLiteral("SalesOutlet=12 default"));
    // A selector node describes the current row's value, or the default.
    const QString items = QStringLiteral("IDCO_P=C_I");
    // S2 is shown as its kind plus its number, and a bare S as the default of that kind. Q7
    // belongs to no known kind and falls back to the attribute name with the raw code.
    EXPECT_EQ(S::AttributeDescription(items, QStringLiteral("PI"), QStringLiteral("S2")), QStringLiteral("Subtotal2"));
    EXPECT_EQ(S::AttributeDescription(items, QStringLiteral("PI"), QStringLiteral("S")),
              QStringLiteral("Subtotal default"));
    EXPECT_EQ(S::AttributeDescription(items, QStringLiteral("PI"), QStringLiteral("DF")), QStringLiteral("Differences"));
    EXPECT_EQ(S::AttributeDescription(items, QStringLiteral("PI"), QStringLiteral("Q7")), QStringLiteral("SalesItemizer=Q7"));
    // Without a current row the code DF is assumed, but written in the raw form, unlike a row that
    // really holds DF and reads Differences.
    EXPECT_EQ(S::AttributeDescription(items, QStringLiteral("PI"), none), QStringLiteral("SalesItemizer=DF"));
    EXPECT_EQ(S::ShortDescription(items, QStringLiteral("PI"), QStringLiteral("S")), QStringLiteral("PT=C/SI=S default"));
    EXPECT_EQ(S::ShortDescription(items, QStringLiteral("PI"), none), QStringLiteral("PT=C/SI=DF"));
    // The root has no segments to describe, so it gets a fixed text in both forms.
    EXPECT_EQ(S::ShortDescription(QStringLiteral("IDCO"), QStringLiteral("PI"), none), QStringLiteral("Default all"));
    EXPECT_EQ(S::AttributeDescription(QStringLiteral("IDCO"), QStringLiteral("PI"), none), QStringLiteral("Default all"));
    // Cut to 30 characters, or 28 inside the brackets.
    const QString longValue = QStringLiteral("IDCO_P=C_O=ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // PT=C/SO= takes 8 characters and the value 26, which makes 34; the cut at 30 keeps the value
    // up to V.
    EXPECT_EQ(S::ShortDescription(longValue, QStringLiteral("PO"), none).size(), 30);
    EXPECT_EQ(S::DepartmentDescription(node, QStringLiteral("Room charges for the whole stay and more")),
              QStringLiteral("[Room charges for the whole s]"));
    // The root puts Default in front of the text inside the brackets.
    EXPECT_EQ(S::DepartmentDescription(QStringLiteral("IDCO"), QStringLiteral("Room")), QStringLiteral("[Default - Room]"));
    // A missing description still gives the brackets, so the result keeps the form that
    // IsBracketText looks for.
    EXPECT_EQ(S::DepartmentDescription(node, std::nullopt), QStringLiteral("[]"));
}

// The letters are case-sensitive and the number counts: S63 is a subtotal but S90 is not, and X1
// is a tip while X2 has no kind. An unknown or empty code gives an empty text.
TEST(DbsSelectorColumns, ItemizerKinds)
{
    const struct
    {
        const char *code;
        const char *kind;
    } cases[] = {{"S63", "Subtotal"}, {"S", "Subtotal"}, {"S90", ""},          {"s1", ""},
                 {"DF", "Differences"}, {"D2", "Discount"}, {"X1", "Tip"},    {"C1", "ServiceCharge"},
                 {"T7", "Tax"},         {"X2", ""},         {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(S::ItemizerKind(QLatin1String(c.code)), QLatin1String(c.kind)) << c.code;
    // Tax 7% is accepted and PT=A Room is not, so description texts can be told apart by their
    // form.
    EXPECT_TRUE(S::IsItemizerText(QStringLiteral("Tax 7%")));
    EXPECT_FALSE(S::IsItemizerText(QStringLiteral("PT=A Room")));
    EXPECT_TRUE(S::IsBracketText(QStringLiteral("[Room charge]")));
    // An opening bracket alone is not enough; the closing one is required too.
    EXPECT_FALSE(S::IsBracketText(QStringLiteral("[Room charge")));
}

// The tree alternates between two kinds of node: below the root or a value comes the next
// selector, below a selector come its values. The last argument holds the values found for a
// selector node and stays empty for the others.
TEST(DbsSelectorColumns, ChildrenOfTheTree)
{
    // The root and a value node get the next selector the interface uses.
    QList<S::Node> c = S::Children(QStringLiteral("IDCO"), QStringLiteral("IDCO"), QStringLiteral("PO"), {});
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].key, QStringLiteral("IDCO_P"));
    EXPECT_EQ(c[0].text, QStringLiteral("PostType"));
    // P is taken by the key, so the next letter of PO is O and the child is the bare segment _O.
    c = S::Children(QStringLiteral("IDCO_P=C"), QStringLiteral("IDCO_P=C"), QStringLiteral("PO"), {});
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].key, QStringLiteral("IDCO_P=C_O"));
    // The child brings its own filter, the same text NodeWhere builds for its key, so both ways of
    // reaching a node select the same rows.
    EXPECT_EQ(c[0].where, S::NodeWhere(QStringLiteral("IDCO_P=C_O"), QStringLiteral("PO")));
    // Without PostType the first selector hangs below the root's key.
    c = S::Children(QStringLiteral("IDCO"), QStringLiteral("IDCO"), QStringLiteral("O"), {});
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].key, QStringLiteral("IDCO_O"));
    // A selector node gets one value node per distinct value.
    c = S::Children(QStringLiteral("IDCO_P=C_O"), QStringLiteral("IDCO_P=C_O"), QStringLiteral("PO"),
                    {QStringLiteral("12"), QStringLiteral("5"), QStringLiteral("12")});
    // Three values give two nodes because 12 occurs twice. 12 stands before 5, so the order is not
    // numeric.
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].key, QStringLiteral("IDCO_P=C_O=12"));
    EXPECT_EQ(c[0].text, QStringLiteral("SalesOutlet 12"));
    EXPECT_EQ(c[1].key, QStringLiteral("IDCO_P=C_O=5"));
    // All selectors of the interface taken: no value nodes.
    EXPECT_TRUE(S::Children(QStringLiteral("IDCO_P=C_O=1"), QStringLiteral("IDCO_P=C_O"), QStringLiteral("PO"),
                            {QStringLiteral("1")})
                    .isEmpty());
    // The last value node has no next selector.
    EXPECT_TRUE(
        S::Children(QStringLiteral("IDCO_P=C_O=1"), QStringLiteral("IDCO_P=C_O=1"), QStringLiteral("PO"), {}).isEmpty());
}

// The lookups differ in what they accept, and an input they do not know gives an empty text
// instead of an error.
TEST(DbsSelectorColumns, LookupsByLetterAndColumn)
{
    // Column accepts a whole segment and goes by its letter, so O=12 and O mean the same column.
    EXPECT_EQ(S::Column(QStringLiteral("O=12")), QStringLiteral("IDCO_SAL_OUTL"));
    EXPECT_EQ(S::Attribute(QStringLiteral("V")), QStringLiteral("GuestVip"));
    EXPECT_EQ(S::Column(QStringLiteral("Z")), QString());
    EXPECT_EQ(S::FieldId(QStringLiteral("R")), QStringLiteral("PX"));
    // FieldId wants the bare letter: R gives PX, but R=1 gives nothing.
    EXPECT_EQ(S::FieldId(QStringLiteral("R=1")), QString());
    EXPECT_EQ(S::Letter(QStringLiteral("IDCO_SUB_TTL")), QStringLiteral("I"));
    // A letter passed to Letter comes back unchanged, so a caller may hand over either a column
    // name or a letter.
    EXPECT_EQ(S::Letter(QStringLiteral("K")), QStringLiteral("K"));
    // A column that is not a selector has no letter.
    EXPECT_EQ(S::Letter(QStringLiteral("IDCO_LONGDESC")), QString());
    // The segment is returned with its value, ready for a lookup such as Column; a letter missing
    // from the key gives an empty text.
    EXPECT_EQ(S::SegmentOf(QStringLiteral("IDCO_P=C_O=12"), u'O'), QStringLiteral("O=12"));
    EXPECT_EQ(S::SegmentOf(QStringLiteral("IDCO_P=C_O=12"), u'E'), QString());
}

} // namespace
