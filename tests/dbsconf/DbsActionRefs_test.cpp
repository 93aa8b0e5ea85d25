// The reference fields a view definition can fill, and the attribute items
// built from the record schemas: on the built-in schema set, so the lists
// follow what the records really carry.
#include "dbsconf/DbsActionRefs.h"

#include "actions/BuiltInSchemas.h"
#include "xml/XmlDocClass.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct FieldCase
{
    const char *key;
    const char *fields;
};

class DbsActionRefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        in.Init(QStringLiteral("N"), true);
        out.Init(QStringLiteral("N"), true);
        SetStdSchemaCache(out, in);
        ASSERT_GT(out.SchemaItemNum(), 0);
        ASSERT_GT(in.SchemaItemNum(), 0);
    }
    QStringList refItems(const QString &action, const QString &direction)
    {
        QStringList items;
        DbsActionRefs::AddRefAttrItems(in, out, action, direction, items);
        return items;
    }
    XmlDocClass in;
    XmlDocClass out;
};

QString item(const char *name)
{
    return DbsActionRefs::AttributeItem(QString::fromLatin1(name));
}

} // namespace

TEST(DbsActionRefFields, FollowTheActionsBeginningAndItsDirection)
{
    const FieldCase cases[] = {
        {"KeyRequest_O", "DefRef;GuestFormattedname;Track2;Track1"},
        {"KeyRequestSchema_O", "DefRef;GuestFormattedname;Track2;Track1"},
        {"PostListItem_O", "DefRef;GuestFormattedname;Track2"},
        {"GuestIn_O", "DefRef;GuestFormattedname"},
        {"GuestOut_O", "GuestFormattedname"},
        // "GuestMess" is a beginning: the text items match it too.
        {"GuestMessText_O", "GuestFormattedname"},
        {"GuestMessTextItem_O", "DefRef;GuestFormattedname"},
        {"CcUsage_O", "DefRef"},
        {"PostInquiry_I", "Track2"},
        {"PostRequestSchema_I", "Track2"},
        // The other direction, or no rule at all.
        {"PostSimple_O", ""},
        {"KeyRequest_I", ""},
        {"GuestIn_X", ""},
        {"RoomEquipment_O", ""},
        {"", ""},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DbsActionRefs::RefFields(QString::fromLatin1(c.key)), QString::fromLatin1(c.fields));
    }
}

TEST_F(DbsActionRefsTest, AnActionOffersTheReferenceFieldsItsRecordCarries)
{
    // The empty record holds the required attributes: the optional Track1
    // and DefRef of a key request are not among them.
    EXPECT_EQ(refItems(QStringLiteral("KeyRequest"), QStringLiteral("O")),
              (QStringList{item("GuestFormattedname"), item("Track2")}));
    // The numbered references, never the first one, in record order.
    EXPECT_EQ(
        refItems(QStringLiteral("GuestIn"), QStringLiteral("O")),
        (QStringList{item("DefRef1"), item("DefRef2"), item("DefRef3"), item("DefRef4"), item("GuestFormattedname")}));
    // The incoming direction has no key request to fill.
    EXPECT_TRUE(refItems(QStringLiteral("KeyRequest"), QStringLiteral("I")).isEmpty());
}

TEST_F(DbsActionRefsTest, AListItemIsFoundInTheSchemaOfItsList)
{
    const QStringList items = refItems(QStringLiteral("PostListItem"), QStringLiteral("O"));
    EXPECT_TRUE(items.contains(item("DefRef1"))) << items.join(u'\n').toStdString();
    EXPECT_TRUE(items.contains(item("GuestFormattedname")));
    EXPECT_FALSE(items.contains(item("DefRef0")));
    // The list itself carries no reference field.
    EXPECT_TRUE(refItems(QStringLiteral("PostList"), QStringLiteral("O")).isEmpty());
}

TEST_F(DbsActionRefsTest, APostingInquirysInformationStandsForItsTrack)
{
    const QStringList items = refItems(QStringLiteral("PostInquiry"), QStringLiteral("I"));
    EXPECT_EQ(items.count(item("Track2")), 1) << items.join(u'\n').toStdString();
    EXPECT_FALSE(items.contains(item("PostInformation")));
    // Added twice, listed once.
    QStringList twice = items;
    DbsActionRefs::AddRefAttrItems(in, out, QStringLiteral("PostInquiry"), QStringLiteral("I"), twice);
    EXPECT_EQ(twice, items);
}

TEST_F(DbsActionRefsTest, AnActionWithoutSchemaOrFieldsAddsNothing)
{
    EXPECT_TRUE(refItems(QStringLiteral("NoSuchAction"), QStringLiteral("O")).isEmpty());
    EXPECT_TRUE(refItems(QStringLiteral("RoomEquipment"), QStringLiteral("O")).isEmpty());
    EXPECT_TRUE(refItems(QString(), QStringLiteral("I")).isEmpty());
}

TEST_F(DbsActionRefsTest, SchemaAttributesAreListedOnceAndKnownNamesEachTime)
{
    QStringList items;
    DbsActionRefs::AddSchemaAttrItems(out, QStringLiteral("GuestInSchema_O"), items);
    const qsizetype once = items.size();
    ASSERT_GT(once, 3);
    EXPECT_TRUE(items.contains(item("RoomNum")));
    EXPECT_FALSE(items.contains(item("xmlns")));
    DbsActionRefs::AddSchemaAttrItems(out, QStringLiteral("GuestInSchema_O"), items);
    EXPECT_EQ(items.size(), once);
    DbsActionRefs::AddSchemaAttrItems(out, QStringLiteral("NoSuchSchema_O"), items);
    EXPECT_EQ(items.size(), once);

    QStringList known;
    DbsActionRefs::AddKnownAttrItem(in, out, QStringLiteral("RoomNum"), known);
    DbsActionRefs::AddKnownAttrItem(in, out, QStringLiteral("RoomNum"), known);
    DbsActionRefs::AddKnownAttrItem(in, out, QStringLiteral("NotAnAttributeOfAnySchema"), known);
    DbsActionRefs::AddKnownAttrItem(in, out, QString(), known);
    EXPECT_EQ(known, (QStringList{item("RoomNum"), item("RoomNum")}));
}

TEST_F(DbsActionRefsTest, DeclaredElementsComeSchemaBySchemaInEitherOrder)
{
    const QStringList forward = DbsActionRefs::DeclaredElements(out, false);
    const QStringList backward = DbsActionRefs::DeclaredElements(out, true);
    ASSERT_GE(forward.size(), out.SchemaItemNum()) << forward.join(u' ').toStdString();
    EXPECT_TRUE(forward.contains(QStringLiteral("GuestIn")));
    EXPECT_TRUE(forward.contains(QStringLiteral("PostListItem")));
    EXPECT_EQ(QSet<QString>(forward.begin(), forward.end()), QSet<QString>(backward.begin(), backward.end()));
    // The list schema declares its item and itself: reversed within it.
    const qsizetype item = forward.indexOf(QStringLiteral("PostListItem"));
    const qsizetype list = forward.indexOf(QStringLiteral("PostList"));
    ASSERT_GE(item, 0);
    ASSERT_GE(list, 0);
    EXPECT_EQ(
        item<list, backward.indexOf(QStringLiteral("PostListItem"))> backward.indexOf(QStringLiteral("PostList")));
}
