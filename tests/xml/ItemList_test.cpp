// The item list: queries in the forms that the program writes, the cursor
// that walks repeated elements, reading and writing items, and removal.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"
#include "xml/XmlDocClass.h"
#include "xml/XslPattern.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct Doc : XmlDocClass
{
    explicit Doc(const QString &xml)
    {
        Init(QStringLiteral("N"), true);
        LoadXml(xml);
    }
    // The names of the listed items, joined by blanks.
    QString names()
    {
        QStringList list;
        for (int i = 0; i < GetItemCount(); ++i)
            list << GetItemName(i);
        return list.join(QLatin1Char(' '));
    }
};

template<class F>
qint32 raised_number(F &&f)
{
    try {
        f();
    } catch (const RaisedError &e) {
        return e.number();
    }
    return 0;
}

const char *const Config = "<QOR5>"
                           "<QOR1><PARSE FktLogo=\"SIM\" XmlDecl=\"N\"/><COMM Port=\"1\"/></QOR1>"
                           "<PMS1><PARSE FktLogo=\"KOVA\"/></PMS1>"
                           "<GENERAL><CONFIG><VALUE>a</VALUE><VALUE>b</VALUE></CONFIG></GENERAL>"
                           "</QOR5>";

const char *const Schema =
    "<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
    "<ElementType name=\"PostListItem\" model=\"closed\">"
    "<AttributeType name=\"DefRef0\"/><attribute type=\"DefRef0\"/>"
    "<AttributeType name=\"DefRef1\"/><attribute type=\"DefRef1\"/>"
    "<AttributeType name=\"DefRef10\"/><attribute type=\"DefRef10\"/>"
    "<AttributeType name=\"DefRefX\"/><attribute type=\"DefRefX\"/>"
    "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
    "</ElementType>"
    "<ElementType name=\"PostList\" model=\"closed\">"
    "<element type=\"PostListItem\" maxOccurs=\"*\"/>"
    "</ElementType></Schema>";

struct QueryRow
{
    const char *xml;
    const char *query;
    const char *names; // the selected items' names, or nullptr for none
};

class QueryTest : public ::testing::TestWithParam<QueryRow>
{
};

TEST_P(QueryTest, SelectsTheseItems)
{
    const QueryRow &row = GetParam();
    Doc doc(QString::fromUtf8(row.xml));
    const bool found = doc.SelectItemList(QString::fromUtf8(row.query));
    EXPECT_EQ(found, row.names != nullptr);
    if (row.names) {
        EXPECT_EQ(doc.names(), QString::fromUtf8(row.names));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, QueryTest,
    ::testing::Values(
        QueryRow{Config, "./QOR5/QOR1/PARSE", "PARSE"},
        QueryRow{Config, "/QOR5/*", "QOR1 PMS1 GENERAL"},
        QueryRow{Config, "QOR5/PMS1", "PMS1"},
        QueryRow{Config, "//PARSE", "PARSE PARSE"},
        QueryRow{Config, ".//CONFIG", "CONFIG"},
        QueryRow{Config, "./QOR5/QOR1/@*", nullptr},
        QueryRow{Config, "./QOR5/QOR1/PARSE/@*", "FktLogo XmlDecl"},
        QueryRow{Config, "/*/PARSE/@FktLogo", nullptr},
        QueryRow{Config, "/*/*/PARSE/@FktLogo", "FktLogo FktLogo"},
        QueryRow{Config, ".//@*", "FktLogo XmlDecl Port FktLogo"},
        QueryRow{Config, "./QOR5/*/PARSE[@FktLogo=\"KOVA\"]", "PARSE"},
        QueryRow{Config, "./QOR5/*/PARSE[@FktLogo = \"KOVA\"]/..", "PMS1"},
        QueryRow{Config, "/QOR5/*[PARSE/@FktLogo=\"SIM\"]//*", "PARSE COMM"},
        QueryRow{Config, "./QOR5/*[PARSE][COMM]", "QOR1"},
        QueryRow{Config, "./QOR5/GENERAL/CONFIG/VALUE[.=\"b\"]", "VALUE"},
        QueryRow{Config, "./QOR5/*/PARSE[@FktLogo=\"SIM\" and @XmlDecl=\"N\"]", "PARSE"},
        QueryRow{Config, "./QOR5/*/PARSE[@FktLogo=\"X\" or @XmlDecl=\"N\"]", "PARSE"},
        QueryRow{Config, "./QOR5/*/PARSE[not(@XmlDecl)]", "PARSE"},
        QueryRow{Config, ".//*[@Port=1]", "COMM"},
        QueryRow{Config, ".//*[@XmlDecl=\"\"]", nullptr},
        QueryRow{Config, "./QOR5/QOR9", nullptr},
        QueryRow{Config, "//QOR5//VALUE", "VALUE VALUE"},
        // nested contexts come back once each, in document order
        QueryRow{"<A><A><B n=\"1\"/></A><B n=\"2\"/></A>", "//A/B/@n", "n n"},
        QueryRow{"<A><A><B/></A><C/></A>", "//A/*", "A B C"},
        // names are matched as written, prefix included
        QueryRow{"<cpos:SetAID xmlns:cpos=\"urn:c\"><cpos:AppData/><AppData/></cpos:SetAID>",
                 "/cpos:SetAID/cpos:AppData", "cpos:AppData"},
        QueryRow{"<cpos:SetAID xmlns:cpos=\"urn:c\"><cpos:AppData/></cpos:SetAID>", "/SetAID/AppData", nullptr},
        QueryRow{Schema, "//Schema/ElementType", "ElementType ElementType"},
        QueryRow{Schema, "./Schema/ElementType[@name=\"PostList\"]/*", "element"},
        // text comparison by character code
        QueryRow{Schema, "./Schema/ElementType/AttributeType[@name>\"DefRef#\"][@name<\"DefRefA\"]/@name",
                 "name name name"},
        QueryRow{Schema, "//Schema/ElementType[@name = \"PostListItem\"]/AttributeType[@name = \"RoomNum\"]/@*",
                 "name required"}));

TEST(ItemListTest, ComparisonSelectsDefRefDigitsOnly)
{
    Doc doc(QString::fromUtf8(Schema));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral(
        "./Schema/ElementType/AttributeType[@name>\"DefRef#\"][@name<\"DefRefA\"]")));
    QStringList names;
    for (int i = 0; i < doc.GetItemCount(); ++i) {
        doc.SelectItem(i);
        names << doc.GetAttrNameVal(QStringLiteral("name")).toString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("DefRef0"), QStringLiteral("DefRef1"), QStringLiteral("DefRef10")}));
}

TEST(ItemListTest, UnknownFormsAreRefusedWithANumberedError)
{
    for (const char *query : {"./A[", "./A[0]", "./A | ./B", "./A/text()", "./A[@x $eq$ \"1\"]", "./A]",
                              "./A[@x=\"1]", "", "./", "//..", "./A[count(B)=1]"}) {
        try {
            XslPattern pattern{QString::fromUtf8(query)};
            ADD_FAILURE() << "accepted: " << query;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Xml_Parse) << query;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(query))) << query;
        }
        Doc doc(QStringLiteral("<A x=\"1\"><B/></A>"));
        EXPECT_FALSE(doc.SelectItemList(QString::fromUtf8(query))) << query;
        EXPECT_EQ(doc.names(), QStringLiteral("A")) << query;
    }
}

TEST(ItemListTest, WalkingRepeatedElements)
{
    Doc doc(QStringLiteral("<A><B1><C/></B1><B2><C/></B2></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/*")));
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("B1"));
    EXPECT_EQ(doc.GetItemCount(), 2);
    EXPECT_TRUE(doc.SelectNextItem());
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("B2"));
    EXPECT_FALSE(doc.SelectNextItem());
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("x")).isEmpty()); // no current item
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral(".//C")));
    EXPECT_EQ(doc.GetItemPath(0), QStringLiteral("A/B1"));
    EXPECT_EQ(doc.GetItemPath(1), QStringLiteral("A/B2"));
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetItemPath(0), QString());
    doc.SelectLastItem();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("A"));
}

TEST(ItemListTest, QueryThatFindsNothingKeepsThePreviousList)
{
    Doc doc(QStringLiteral("<A><B/><B/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/B")));
    EXPECT_FALSE(doc.SelectItemList(QStringLiteral("./A/X")));
    EXPECT_EQ(doc.names(), QStringLiteral("B B"));
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("B"));
}

TEST(ItemListTest, AttributeItemsAreReadAndWrittenNotMadeCurrent)
{
    Doc doc(QStringLiteral("<A x=\"1\"><B y=\"2\"/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral(".//@*")));
    EXPECT_EQ(doc.GetItemType(0), XmlDocClass::AttributeNode);
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("A")); // unchanged
    EXPECT_EQ(doc.GetItemName(1), QStringLiteral("y"));
    EXPECT_TRUE(doc.SetItemNumVal(1, QStringLiteral("a\tb")));
    EXPECT_EQ(doc.GetItemNumVal(1).toString(), QStringLiteral("a\tb"));
    EXPECT_EQ(doc.GetItemNameVal(QStringLiteral("y")).toString(), QStringLiteral("a\tb"));
    EXPECT_EQ(doc.Xml(false, true), QStringLiteral("<A x=\"1\"><B y=\"a&#xF8E9;b\"/></A>"));
    EXPECT_EQ(raised_number([&] { doc.SelectItem(0); }), System_IncompatibleType);
    EXPECT_EQ(raised_number([&] { doc.GetItemPath(0); }), System_ObjNothing);
}

TEST(ItemListTest, ReadingAndWritingItemsByName)
{
    Doc doc(QStringLiteral("<A><B>old</B></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/*")));
    EXPECT_TRUE(doc.GetItemNameVal(QStringLiteral("Missing")).isNull());
    EXPECT_FALSE(doc.SetItemNameVal(QStringLiteral("Missing"), QStringLiteral("v")));
    EXPECT_FALSE(doc.SetItemNameVal(QStringLiteral("B"), Variant()));
    EXPECT_FALSE(doc.SetItemNameVal(QStringLiteral("B"), Variant::null()));
    EXPECT_EQ(doc.GetItemNumVal(0).toString(), QStringLiteral("old"));
    EXPECT_TRUE(doc.SetItemNameVal(QStringLiteral("B"), QStringLiteral("new")));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<A><B>new</B></A>"));
}

TEST(ItemListTest, PastTheEndGivesNothing)
{
    Doc doc(QStringLiteral("<A><B/><C/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/*")));
    doc.SelectItem(2);
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("B"));
    EXPECT_EQ(doc.GetItemName(2), QString());
    EXPECT_TRUE(doc.GetItemNumVal(2).isEmpty());
    EXPECT_EQ(doc.GetItemType(2), 0);
    doc.SelectItem(-1);
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("x")).isEmpty());
}

TEST(ItemListTest, RemovalTakesNodesAndLeavesNoHandleBehind)
{
    Doc doc(QStringLiteral("<LinkStart Cryptogram=\"k\"><Item Cryptogram=\"k\"><Sub/></Item><Keep/></LinkStart>"));
    EXPECT_TRUE(doc.RemoveItemSelection(QStringLiteral(".//@Cryptogram")));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<LinkStart><Item><Sub/></Item><Keep/></LinkStart>"));
    EXPECT_FALSE(doc.RemoveItemSelection(QStringLiteral(".//@Cryptogram")));

    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./LinkStart/Item/Sub")));
    doc.NodeClone(true);
    doc.NodeAppend(); // the kept node now lives inside Item
    // Item and everything in it goes: the current item and the kept node
    // (both inside) must not point into the removed nodes afterwards.
    EXPECT_TRUE(doc.RemoveItemSelection(QStringLiteral(".//*[Sub]")));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<LinkStart><Keep/></LinkStart>"));
    EXPECT_EQ(doc.GetItemCount(), 0);
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("x")).isEmpty());
    EXPECT_EQ(raised_number([&] { doc.NodeAppend(); }), System_ObjNothing);
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("LinkStart"));
}

TEST(ItemListTest, ReplacingContentDropsItemsInside)
{
    Doc doc(QStringLiteral("<A><B/><C/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("//*")));
    EXPECT_EQ(doc.names(), QStringLiteral("A B C"));
    EXPECT_TRUE(doc.SetItemNumVal(0, QStringLiteral("text")));
    EXPECT_EQ(doc.names(), QStringLiteral("A"));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<A>text</A>"));
}

} // namespace

TEST(ItemListTest, FiltersNestedTooDeeplyAreRefused)
{
    const int n = 100000;
    const QString brackets = QStringLiteral("./A[") + QStringLiteral("(").repeated(n) + QStringLiteral("@x")
                             + QStringLiteral(")").repeated(n) + QStringLiteral("]");
    const QString predicates = QStringLiteral("./A") + QStringLiteral("[B").repeated(n) + QStringLiteral("]").repeated(n);
    const QString chain = QStringLiteral("./A[@x") + QStringLiteral(" and @x").repeated(n) + QStringLiteral("]");
    const QString negations = QStringLiteral("./A[") + QStringLiteral("not(").repeated(n) + QStringLiteral("@x")
                              + QStringLiteral(")").repeated(n) + QStringLiteral("]");
    for (const QString &query : {brackets, predicates, chain, negations}) {
        try {
            XslPattern pattern{query};
            ADD_FAILURE() << "accepted: " << query.left(20).toStdString();
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Xml_Parse);
            EXPECT_TRUE(e.description().contains(QStringLiteral("nested too deeply")));
        }
    }
    Doc doc(QStringLiteral("<A x=\"1\"><B/></A>"));
    EXPECT_TRUE(doc.SelectItemList(QStringLiteral("./A[((@x)) and not(B[C or D]) or @y]")));
}

// The walk of every element lists what the query "//*" lists, in the same
// order, whatever other nodes stand between the elements.
TEST(ItemListTest, ElementListIsWhatEveryElementQuerySelects)
{
    const char *const documents[] = {
        "<a/>",
        "<?xml version=\"1.0\"?><!--c--><a x=\"1\"><b>t<c/><!--d--></b><?pi x?><d><e><f/></e></d>tail</a><!--e-->",
        "<PostList xmlns=\"x\"><PostListItem RoomNum=\"1\"/><PostListItem/><PostListItem RoomNum=\"3\"/></PostList>",
        "<a><b><c><d/></c></b><b2/></a>",
    };
    for (const char *xml : documents) {
        Doc query{QLatin1String(xml)};
        ASSERT_TRUE(query.SelectItemList(QStringLiteral("//*")));
        Doc walked{QLatin1String(xml)};
        ASSERT_TRUE(walked.SelectElementList());
        EXPECT_EQ(walked.names(), query.names()) << xml;
        EXPECT_EQ(walked.GetElementName(), query.GetElementName()) << xml;
        for (int i = 0; i < query.GetItemCount(); ++i)
            EXPECT_EQ(walked.GetItemPath(i), query.GetItemPath(i)) << xml;
    }
}
