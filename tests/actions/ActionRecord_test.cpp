/*
 * Checks the record types of the exchange and the records created from them. The first test walks
 * the type table and ties it to the attribute, family and request lookups, so a type added in one
 * place but not in the others fails. The later tests create records by type name and exercise
 * members, array families and item lists, whose setters report a refused name or value by
 * returning false. The last test reads the action name back from records and texts. Each test
 * creates its own records, so none depends on another.
 */
#include "actions/ActionAttributeList.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/ActionRecordTypes.h"
#include "core/RaisedError.h"
#include "actions/ActionTestKit.h"
#include "support/Printers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Works only for types that exist, since makeRecord throws for an unknown one. Tests of unknown
// types therefore call ActionRecord::create themselves.
ActionRecord make(const char *type)
{
    return testkit::makeRecord(type);
}

TEST(ActionRecordTypesTest, SeventyThreeTypesOfTheExchangeTable)
{
    const QList<ActionRecordType> &types = ActionRecordTypes();
    ASSERT_EQ(types.size(), 73);
    int in = 0;
    // Gathers the type names so that a duplicate shows: the list would still have 73 entries, but
    // the set would be smaller.
    QSet<QString> names;
    for (const ActionRecordType &type : types) {
        names.insert(type.typeName);
        in += type.typeName.startsWith(ActionInPrefix);
        QString reply;
        QString request;
        // The two names are needed only for the call; what counts is that the exchange table knows
        // the type and does not answer with the fallback kind.
        EXPECT_NE(GetActionReqType(Variant(type.typeName), reply, request), ReqKind_NoActionType)
            << type.typeName.toStdString();
        // Every member is an attribute that can be reached by name.
        for (const QString &member : type.scalarMembers)
            EXPECT_TRUE(FindActionAttribute(member)) << member.toStdString();
        // Families have a lookup of their own that returns a pointer, null when the name is not a
        // family.
        for (const QString &member : type.familyMembers)
            EXPECT_NE(FindActionFamily(member), nullptr) << member.toStdString();
    }
    EXPECT_EQ(names.size(), 73);
    // 33 of the 73 types carry the incoming prefix, which leaves 40 without it.
    EXPECT_EQ(in, 33);
}

TEST(ActionRecordTest, MembersOfItsType)
{
    ActionRecord record = make("Qor_Out_Action_NightauditStart");
    EXPECT_EQ(record.typeName(), u"Qor_Out_Action_NightauditStart");
    // The schema's members, then those the record has beyond its schema.
    EXPECT_EQ(record.memberNames(), (QStringList{u"Date"_qs, u"Time"_qs, u"PathId"_qs, u"WSNum"_qs}));
    // A member that was never set is present but empty, whereas a name outside the type gives no
    // value at all. Callers have to tell the two apart before they dereference the result.
    EXPECT_TRUE(record.member(QStringLiteral("Date"))->isEmpty());
    EXPECT_FALSE(record.member(QStringLiteral("GuestNum")));
    EXPECT_TRUE(record.setMember(QStringLiteral("Date"), Variant(u"261219")));
    EXPECT_EQ(record.member(QStringLiteral("Date"))->toString(), u"261219");
    EXPECT_FALSE(record.setMember(QStringLiteral("GuestNum"), Variant(u"1")));
    // Member names are compared with their case, so date is not Date.
    EXPECT_FALSE(record.setMember(QStringLiteral("date"), Variant(u"1")));
    EXPECT_TRUE(record.itemListNames().isEmpty());
}

TEST(ActionRecordTest, FamiliesAreWholeArrays)
{
    ActionRecord guestIn = make("Qor_Out_Action_GuestIn");
    const auto defRef = guestIn.member(QStringLiteral("DefRef"));
    // The assert guards the dereference below; without the family the test ends here.
    ASSERT_TRUE(defRef && defRef->isArray());
    EXPECT_EQ(defRef->elements().size(), 64);
    // The elements of a family have no member names of their own: DefRef is reached as one array,
    // not as DefRef0 and so on.
    EXPECT_FALSE(guestIn.hasMember(QStringLiteral("DefRef0")));
    // A family accepts neither a plain value nor an array of another length, here 3 elements
    // instead of 64.
    EXPECT_FALSE(guestIn.setMember(QStringLiteral("DefRef"), Variant(u"x")));
    EXPECT_FALSE(guestIn.setMember(QStringLiteral("DefRef"), Variant::array(QList<Variant>(3))));

    ActionRecord postSimple = make("Qor_In_Action_PostSimple");
    EXPECT_EQ(postSimple.member(QStringLiteral("CrossReference"))->elements().size(), 10);
    EXPECT_TRUE(postSimple.hasMember(QStringLiteral("Subtotal")));
    EXPECT_TRUE(postSimple.hasMember(QStringLiteral("Discount")));
    EXPECT_FALSE(make("Qor_In_Action_PostInquiry").hasMember(QStringLiteral("Tax")));
}

TEST(ActionRecordTest, ItemListsHoldRecordsOfTheItemType)
{
    ActionRecord postList = make("Qor_Out_Action_PostList");
    EXPECT_EQ(postList.itemListNames(), QStringList{u"PostListItem"_qs});
    EXPECT_EQ(postList.itemTypeOf(QStringLiteral("PostListItem")), u"Qor_Out_Action_PostListItem");
    // A new record already has its item list, only without entries, so the pointer-like result can
    // be used directly for a list named by itemListNames.
    EXPECT_TRUE(postList.itemList(QStringLiteral("PostListItem"))->isEmpty());
    EXPECT_TRUE(postList.setItemList(QStringLiteral("PostListItem"), {make("Qor_Out_Action_PostListItem")}));
    EXPECT_EQ(postList.itemList(QStringLiteral("PostListItem"))->size(), 1);
    // The list name is right but the record inside is of another item type. The next line has the
    // opposite case: a list this record does not have is refused even when nothing is to be
    // stored.
    EXPECT_FALSE(postList.setItemList(QStringLiteral("PostListItem"), {make("Qor_Out_Action_GuestBillItem")}));
    EXPECT_FALSE(postList.setItemList(QStringLiteral("GuestBillItem"), {}));
    EXPECT_TRUE(make("Qor_Out_Action_GuestBillOnline").hasItemList(QStringLiteral("GuestBillItem")));
}

TEST(ActionRecordTest, GlobalDatabaseAndUnknownTypes)
{
    ActionRecord global = make("Qor_Gbl_Action");
    EXPECT_EQ(global.memberNames().size(), 123);
    EXPECT_EQ(global.itemListNames().size(), 3);
    EXPECT_TRUE(global.hasMember(QStringLiteral("ActionName")));
    EXPECT_TRUE(global.hasMember(QStringLiteral("Tax")));

    // A database type keeps its own name but takes its members from the exchange type of the same
    // action. The prefix alone is not enough, as Db_Out_Action_Nothing below shows.
    ActionRecord db = make("Db_Out_Action_GuestIn");
    EXPECT_EQ(db.typeName(), u"Db_Out_Action_GuestIn");
    EXPECT_EQ(db.memberNames(), make("Qor_Out_Action_GuestIn").memberNames());

    EXPECT_FALSE(ActionRecord::create(QStringLiteral("Qor_Out_Action_LinkEnd")));
    EXPECT_FALSE(ActionRecord::create(QStringLiteral("Db_Out_Action_Nothing")));
    EXPECT_FALSE(ActionRecord::create(QStringLiteral("qor_gbl_action")));
    // A default-constructed record has no type. Asking it for a member is allowed and answers
    // false.
    EXPECT_FALSE(ActionRecord().isValid());
    EXPECT_FALSE(ActionRecord().hasMember(QStringLiteral("RoomNum")));
}

TEST(ActionRecordTest, CardRecordsCarryTheCardMembers)
{
    // Card data that the card actions carry beyond their document schema.
    for (const char *type : {"Qor_Out_Action_CcAuthor", "Qor_Out_Action_CpAuthor", "Qor_Out_Action_CcUsage",
                             "Qor_Out_Action_CcSettl", "Qor_Out_Action_CcPayOnly", "Qor_Out_Action_CcCurrency"}) {
        const ActionRecord record = make(type);
        // Each of the six types is checked for all seven names, and the message gives type and
        // member because the loops share one expectation.
        for (const char *member : {"CreditcardNum", "ExpyDate", "AvsInfo", "CvvNum", "Track1", "Track2", "Track3"})
            EXPECT_TRUE(record.hasMember(QString::fromLatin1(member))) << type << "." << member;
    }
}

TEST(GetActionNameTest, OfRecordsAndTexts)
{
    // A typed record yields its type name without the prefix, for both directions.
    EXPECT_EQ(GetActionName(make("Qor_In_Action_PostSimple")), u"PostSimple");
    EXPECT_EQ(GetActionName(make("Qor_Out_Action_PostList")), u"PostList");

    ActionRecord global = make("Qor_Gbl_Action");
    // The global type names no action itself, so the name comes from the ActionName member. A
    // prefix is removed from it, and a bare LinkEnd is returned as it stands.
    global.setMember(QStringLiteral("ActionName"), Variant(u"Qor_Out_Action_GuestIn"));
    EXPECT_EQ(GetActionName(global), u"GuestIn");
    global.setMember(QStringLiteral("ActionName"), Variant(u"Qor_In_Action_KeyRead"));
    EXPECT_EQ(GetActionName(global), u"KeyRead");
    global.setMember(QStringLiteral("ActionName"), Variant(u"LinkEnd"));
    EXPECT_EQ(GetActionName(global), u"LinkEnd");

    // XML text gives the full type name with its prefix, unlike a record. Text without a schema
    // gives an empty name and does not throw.
    EXPECT_EQ(GetActionName(Variant(u"<GuestIn xmlns=\"x-schema:GuestInSchema_O\"/>")), u"Qor_Out_Action_GuestIn");
    EXPECT_EQ(GetActionName(Variant(u"<GuestIn/>")), u"");
    // A record of the database side has no ActionName member to fall back on.
    EXPECT_THROW(GetActionName(make("Db_Out_Action_GuestIn")), RaisedError);
    // Neither an empty value nor a number can hold an action, and both raise an error instead of
    // giving an empty name.
    EXPECT_THROW(GetActionName(Variant()), RaisedError);
    EXPECT_THROW(GetActionName(Variant(5)), RaisedError);
}

} // namespace
