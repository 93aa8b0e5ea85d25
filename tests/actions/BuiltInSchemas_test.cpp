/*
 * Pins down the set of schema texts that StdSchemaTexts returns, by comparing two texts in full
 * and then checking rules that hold across the set. The tests reach the set through two helpers,
 * one that builds the list once and one that finds a text by name in it. The last eight characters
 * of a name must agree with the direction flag, and what stands before them is the action that
 * names the text's last element type. The final tests follow the texts into the action record
 * lookups and into the two caches. Counts are fixed numbers, so adding or removing a text or an
 * attribute means changing them here.
 */
#include "actions/ActionNames.h"
#include "actions/ActionRecordTypes.h"
#include "support/Printers.h"
#include "actions/BuiltInSchemas.h"
#include "xml/SchemaTestKit.h"

#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;

namespace {

// The list is built on the first call and kept for the whole run, so references and pointers into
// it stay valid across tests.
const QList<SchemaText> &texts()
{
    static const QList<SchemaText> all = StdSchemaTexts();
    return all;
}

// Throws with the requested name when there is no such text. GoogleTest reports the exception as a
// failure of the calling test, and no null pointer is ever dereferenced.
const SchemaText &schema(const char *name)
{
    const SchemaText *t = findSchema(texts(), QString::fromLatin1(name));
    if (!t)
        throw std::runtime_error(name);
    return *t;
}

TEST(BuiltInSchemasTest, WakeupSetOutExactly)
{
    // An attribute takes two lines, its declaration and then the reference to it. Lines are joined
    // by CR LF, and nothing follows the closing Schema tag.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n"
        "<Schema name=\"WakeupSetSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
        "<ElementType name=\"WakeupSet\" model=\"closed\">\r\n"
        "<AttributeType name=\"RoomNum\" required=\"yes\"/>\r\n"
        "<attribute type=\"RoomNum\"/>\r\n"
        "<AttributeType name=\"Date\" required=\"yes\"/>\r\n"
        "<attribute type=\"Date\"/>\r\n"
        "<AttributeType name=\"Time\" required=\"yes\"/>\r\n"
        "<attribute type=\"Time\"/>\r\n"
        "</ElementType>\r\n"
        "</Schema>");
    EXPECT_EQ(schema("WakeupSetSchema_O").text, expected);
    // Checks the literal above rather than the produced text: three opening lines, two for each of
    // the three attributes and two closing tags make 11.
    EXPECT_EQ(expected.split(QStringLiteral("\r\n")).size(), 11);
}

TEST(BuiltInSchemasTest, ChildElementTypeComesFirst)
{
    // The item type has to be complete before the type that contains it. The containing type
    // refers to it by name, after its own attributes, and allows it any number of times.
    const QString &text = schema("GuestMessTextSchema_O").text;
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n"
        "<Schema name=\"GuestMessTextSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
        "<ElementType name=\"GuestMessTextItem\" model=\"closed\">\r\n"
        "<AttributeType name=\"MessageText\"/>\r\n<attribute type=\"MessageText\"/>\r\n"
        "<AttributeType name=\"MessageId\"/>\r\n<attribute type=\"MessageId\"/>\r\n"
        "<AttributeType name=\"Date\"/>\r\n<attribute type=\"Date\"/>\r\n"
        "<AttributeType name=\"Time\"/>\r\n<attribute type=\"Time\"/>\r\n"
        "</ElementType>\r\n"
        "<ElementType name=\"GuestMessText\" model=\"closed\">\r\n"
        "<AttributeType name=\"GuestName\"/>\r\n<attribute type=\"GuestName\"/>\r\n"
        "<AttributeType name=\"GuestFormattedname\"/>\r\n<attribute type=\"GuestFormattedname\"/>\r\n"
        "<AttributeType name=\"RoomNum\"/>\r\n<attribute type=\"RoomNum\"/>\r\n"
        "<AttributeType name=\"GuestNum\"/>\r\n<attribute type=\"GuestNum\"/>\r\n"
        "<element type=\"GuestMessTextItem\" maxOccurs=\"*\"/>\r\n"
        "</ElementType>\r\n"
        "</Schema>");
    EXPECT_EQ(text, expected);

    const QString &postList = schema("PostListSchema_O").text;
    // The closing quote is part of the search text. Without it, the search for PostList would
    // already match PostListItem, and the order could not be compared.
    EXPECT_LT(postList.indexOf(u"<ElementType name=\"PostListItem\""), postList.indexOf(u"<ElementType name=\"PostList\""));
    EXPECT_TRUE(postList.contains(u"<AttributeType name=\"RoomNum\" required=\"yes\"/>"));
    EXPECT_TRUE(postList.endsWith(u"<element type=\"PostListItem\" maxOccurs=\"*\"/>\r\n</ElementType>\r\n</Schema>"));
    EXPECT_TRUE(schema("GuestBillBalanceSchema_O").text.contains(u"<element type=\"GuestBillItem\" maxOccurs=\"*\"/>"));
}

TEST(BuiltInSchemasTest, SetCountsAndOrder)
{
    // An assertion, because the positions read below exist only if the list has its full length.
    ASSERT_EQ(texts().size(), 65);
    EXPECT_EQ(texts().first().name, u"CancelRequestSchema_O");
    EXPECT_EQ(texts().at(14).name, u"WakeupSetSchema_O");
    EXPECT_EQ(texts().last().name, u"CcBatchEnteredSchema_I");

    int out = 0;
    int withRequired = 0;
    QSet<QString> names;
    QSet<QString> attributes;
    QSet<QString> outActions;
    QSet<QString> inActions;
    for (const SchemaText &t : texts()) {
        EXPECT_FALSE(names.contains(t.name)) << t.name.toStdString();
        names.insert(t.name);
        // These two checks belong together: the flag is set exactly for names ending in Schema_O,
        // and the remaining names must end in Schema_I. Both endings have eight characters, which
        // is what makes the cut by eight below yield the bare action name.
        EXPECT_EQ(t.out, t.name.endsWith(u"Schema_O")) << t.name.toStdString();
        EXPECT_TRUE(t.out || t.name.endsWith(u"Schema_I")) << t.name.toStdString();
        out += t.out;
        (t.out ? outActions : inActions).insert(t.name.chopped(8));
        bool required = false;
        for (const DeclaredAttribute &a : declaredAttributes(t.text)) {
            attributes.insert(a.name);
            required = required || a.required;
        }
        // Adds one for a text with at least one required attribute, however many it has. It does
        // not count the required attributes themselves.
        withRequired += required;
    }
    EXPECT_EQ(out, 34);
    EXPECT_EQ(withRequired, 30);
    // Counts distinct names over the whole set, so an attribute such as Date counts once although
    // many texts declare it.
    EXPECT_EQ(attributes.size(), 103);
    // The three counts fit the totals: 17 shared and 17 outgoing only give the 34 outgoing texts,
    // 17 shared and 14 incoming only give 31 incoming ones, together 65.
    EXPECT_EQ((outActions & inActions).size(), 17);
    EXPECT_EQ((outActions - inActions).size(), 17);
    EXPECT_EQ((inActions - outActions).size(), 14);
}

TEST(BuiltInSchemasTest, LayoutOfEveryText)
{
    for (const SchemaText &t : texts()) {
        SCOPED_TRACE(t.name.toStdString());
        const bool declaration = t.text.startsWith(u"<?xml version=\"1.0\"?>\r\n");
        // Comparing the two truth values checks both directions: the two cancel texts must lack
        // the XML declaration, and the others must have it.
        EXPECT_EQ(declaration, t.name != u"CancelRequestSchema_O" && t.name != u"CancelReplySchema_I");
        EXPECT_TRUE(t.text.endsWith(u"</ElementType>\r\n</Schema>"));
        // A line feed without a carriage return would raise the first count but not the second.
        EXPECT_EQ(t.text.count(u"\n"), t.text.count(u"\r\n"));
        // The action's own element type is the last one.
        const QString own = ElementTypeStartTag(t.name.chopped(8));
        // For PostListSchema_O the own type is PostList, and its tag must be the last one that
        // opens an element type. If the tag were absent, indexOf would give -1 and the comparison
        // would fail.
        EXPECT_EQ(t.text.lastIndexOf(u"<ElementType "), t.text.indexOf(own));

        // Well-formed; every declaration directly followed by its reference.
        QXmlStreamReader reader(t.text);
        // Holds the attribute name declared by the start element just before, and is empty after
        // any other element. A reference that follows something else is therefore compared with an
        // empty name and fails.
        QString pending;
        while (!reader.atEnd()) {
            // End tags and line breaks are passed over, so they do not clear the pending name
            // between a declaration and its reference.
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString element = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (element == u"Schema") {
                EXPECT_EQ(attributes.value(QStringLiteral("name")).toString(), t.name);
            }
            if (element == u"attribute") {
                EXPECT_EQ(attributes.value(QStringLiteral("type")).toString(), pending);
            }
            pending = element == u"AttributeType" ? attributes.value(QStringLiteral("name")).toString() : QString();
        }
        // The loop also ends when the reader meets a parse error, so only this check tells a
        // complete read from a broken one.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
}

struct RowCase
{
    const char *schema;
    const char16_t *attributes;  // in order; "!" marks a required one
};

class BuiltInSchemaRowTest : public ::testing::TestWithParam<RowCase>
{
};

// Joining the names into one string lets a single comparison cover number, order and required
// marks. WakeupSetSchema_I, for instance, gives "RoomNum! Date Time!", with Date optional, while
// the outgoing text of the same action requires all three.
TEST_P(BuiltInSchemaRowTest, DeclaresTheRowInOrder)
{
    QStringList got;
    for (const DeclaredAttribute &a : declaredAttributes(schema(GetParam().schema).text))
        got.append(a.required ? a.name + u'!' : a.name);
    EXPECT_EQ(got.join(u' '), QString::fromUtf16(GetParam().attributes));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BuiltInSchemaRowTest,
    ::testing::Values(
        RowCase{"CancelRequestSchema_O", u"WSNum! PathId! SequenceNum GuestNum"},
        RowCase{"WakeupSetSchema_I", u"RoomNum! Date Time!"},
        RowCase{"WakeupClearSchema_I", u"RoomNum! Date! Time!"},
        RowCase{"RoomAssignmentSchema_I",
                u"GuestNum! RoomNum! EquipmentNumber EquipmentPoolId EquipmentStatus AnswerStat! ClearText!"},
        RowCase{"GuestInSchema_O",
                u"RoomNum GuestNum! DefRef0! DefRef1 DefRef2 DefRef3 DefRef4 GuestName GuestFormattedname NoPost "
                u"GuestArrival GuestDeparture GuestLanguage GuestShareflag GuestVip VideoRight Tvright MinibarRights "
                u"SwapFlag RequestType EquipmentNumber EquipmentPoolId EquipmentStatus"},
        RowCase{"PostInquirySchema_I",
                u"PaymentMethod RequestType SalesOutlet WSNum UserID MaximumGuestsNum PostInformation TotalAmount "
                u"Subtotal1 Subtotal2 Subtotal3 Subtotal4 Discount1"},
        RowCase{"GuestBillBalanceSchema_O",
                u"DepartmentCode Date Time FolioNum ItemAmount ItemDescription ItemdisplayFlag AnswerStat "
                u"BalanceAmount RoomNum GuestNum DefRef1 DefRef10"},
        RowCase{"CcBatchEnteredSchema_I", u"Date Time ClearText AnswerStat! BatchNum WSNum"}));

// The lookup compares names with their case. Making it ignore case, or tidying Guestdata into
// GuestData, would break these checks.
TEST(BuiltInSchemasTest, NamesKeepTheirCase)
{
    EXPECT_NE(findSchema(texts(), QStringLiteral("GuestdataChangeSchema_O")), nullptr);
    EXPECT_NE(findSchema(texts(), QStringLiteral("DataresyncStartSchema_O")), nullptr);
    EXPECT_EQ(findSchema(texts(), QStringLiteral("GuestDataChangeSchema_O")), nullptr);
    EXPECT_EQ(findSchema(texts(), QStringLiteral("DataResyncStartSchema_O")), nullptr);
    EXPECT_TRUE(schema("NightauditStartSchema_O").text.contains(u"<ElementType name=\"NightauditStart\""));
}

TEST(BuiltInSchemasTest, EverySchemaBelongsToAnActionRecordType)
{
    for (const SchemaText &t : texts()) {
        // Rebuilds the record type name from the direction and the action, so WakeupSetSchema_O
        // becomes the outgoing prefix followed by WakeupSet.
        const QString type = (t.out ? ActionOutPrefix : ActionInPrefix) + t.name.chopped(8);
        EXPECT_NE(FindActionRecordType(type), nullptr) << type.toStdString();
        QString reply;
        QString request;
        // The request lookup is separate from the record type lookup and must know the type too.
        // Reply and request are only filled here, not compared.
        EXPECT_NE(GetActionReqType(Variant(type), reply, request), ReqKind_NoActionType) << type.toStdString();
    }
    // These six names must stay out of the set. They are looked up with findSchema because a null
    // result is expected, where schema() would throw.
    for (const char *name : {"GuestRemoteChkoSchema_O", "GuestRemoteChkoSchema_I", "DataThroughSchema_O",
                             "DataThroughSchema_I", "GuestBillOnlineSchema_O", "LinkEndSchema_O"})
        EXPECT_EQ(findSchema(texts(), QString::fromLatin1(name)), nullptr) << name;
}

TEST(BuiltInSchemasTest, LoadsEachTextIntoItsCacheInOrder)
{
    FakeSchemaDoc outDoc;
    FakeSchemaDoc inDoc;
    // A text that one cache rejects does not stop the ones after it.
    inDoc.reject = {QStringLiteral("CancelReplySchema_I")};
    SetStdSchemaCache(outDoc, inDoc);
    // The added lists hold what was handed over, rejected texts included: 34 and 31 make up the
    // full 65.
    ASSERT_EQ(outDoc.added.size(), 34);
    ASSERT_EQ(inDoc.added.size(), 31);
    EXPECT_EQ(outDoc.added.first(), u"CancelRequestSchema_O");
    EXPECT_EQ(inDoc.added.first(), u"CancelReplySchema_I");
    EXPECT_EQ(inDoc.added.at(1), u"PostInquirySchema_I");
    EXPECT_EQ(inDoc.added.last(), u"CcBatchEnteredSchema_I");
    for (const QString &name : outDoc.added)
        EXPECT_TRUE(name.endsWith(u"Schema_O")) << name.toStdString();
    for (const QString &name : inDoc.added)
        EXPECT_TRUE(name.endsWith(u"Schema_I")) << name.toStdString();
    // A second call hands the same texts again.
    SetStdSchemaCache(outDoc, inDoc);
    // Twice 34, so the loader keeps no note of an earlier call.
    EXPECT_EQ(outDoc.added.size(), 68);
}

} // namespace
