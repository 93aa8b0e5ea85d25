// The workstation library's document: pure ASCII output, coded control
// characters, and failures that are reported instead of raised.
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/XmlDocClass.h"
#include "support/TempSettings.h"
#include "core/Registry.h"
#include "actions/ActionRecord.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

using namespace qor::busi;
using qor::Variant;
using qor::Xml_Parse;

namespace {

class BusiXmlDocTest : public ::testing::Test
{
protected:
    // The document reports its failures to this error object, so the tests read the outcome of a
    // call from error. The object is declared before the document and outlives it.
    void SetUp() override { doc.Init(QStringLiteral("N"), &error); }
    BusiErrorClass error;
    XmlDocClass doc;
};

TEST_F(BusiXmlDocTest, CreateXmlGivesTheEmptyElement)
{
    doc.CreateXml(QStringLiteral("GuestIn"));
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<GuestIn/>"));
    EXPECT_EQ(error.Number(), 0);
}

TEST_F(BusiXmlDocTest, ControlCharactersTravelCodedAndComeBack)
{
    doc.CreateXml(QStringLiteral("GuestIn"));
    // A control character is moved up by 0xF8E0: carriage return 0x0D becomes F8ED and line feed
    // 0x0A becomes F8EA. Written plainly, an XML parser would turn both into blanks when it reads
    // the attribute.
    doc.AddAttr(QStringLiteral("Text"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<GuestIn Text=\"a&#xF8ED;&#xF8EA;b\"/>"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Text")).toString(), QStringLiteral("a\r\nb"));

    // A second document knows nothing but the text, so this shows that the coding is undone after
    // loading too.
    XmlDocClass back;
    back.Init(QStringLiteral("N"), &error);
    back.LoadXml(doc.Xml(false));
    EXPECT_EQ(back.GetAttrNameVal(QStringLiteral("Text")).toString(), QStringLiteral("a\r\nb"));
}

TEST_F(BusiXmlDocTest, EveryCharacterAbove127IsAReference)
{
    doc.CreateXml(QStringLiteral("GuestIn"));
    // One character below 256 and one far above it: both are written in hexadecimal, with capital
    // letters and no leading zeros.
    doc.AddAttr(QStringLiteral("Name"), QString(QChar(0x00E9)) + QChar(0x9000));
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<GuestIn Name=\"&#xE9;&#x9000;\"/>"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Name")).toString(), QString(QChar(0x00E9)) + QChar(0x9000));
}

TEST_F(BusiXmlDocTest, ItemListsAndTheirEdges)
{
    doc.LoadXml(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"Ann\"/>"));
    // A selection that finds nothing returns false and does not leave an empty list.
    EXPECT_FALSE(doc.SelectItemList(QStringLiteral(".//Nothing")));
    EXPECT_EQ(doc.GetItemCount(), 1) << "the list keeps the root";
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral(".//@*")));
    EXPECT_EQ(doc.GetItemCount(), 2);
    EXPECT_EQ(doc.GetElementName().toString(), QStringLiteral("GuestIn")) << "attributes do not become current";
    // The name is looked up among the selected attributes, and the change is seen through the list
    // index as well: indexes start at 0, so 1 is GuestName.
    EXPECT_TRUE(doc.SetItemNameVal(QStringLiteral("GuestName"), QStringLiteral("Bob")));
    EXPECT_EQ(doc.GetItemNumVal(1).toString(), QStringLiteral("Bob"));
    EXPECT_TRUE(doc.GetItemNameVal(QStringLiteral("Missing")).isNull());
    // One past the end gives an empty name without an error, while a negative index is reported.
    // The error number is checked in between, because the later call sets it.
    EXPECT_EQ(doc.GetItemName(2), QString());
    EXPECT_EQ(error.Number(), 0);
    EXPECT_EQ(doc.GetItemName(-1), QString());
    EXPECT_EQ(error.Number(), Xml_Parse);
    EXPECT_EQ(error.Sorce(), QStringLiteral("XmlDoc/GetItemName"));
    EXPECT_TRUE(error.Description().startsWith(QStringLiteral("(SystemErrNum:")));
}

TEST_F(BusiXmlDocTest, SchemaMembers)
{
    // With no schema cached, the search gives -1 and clearing is no failure.
    EXPECT_EQ(doc.GetSchemaNum(QString()), -1);
    doc.ClearSchemaCache(QString());
    EXPECT_EQ(error.Number(), 0);
    doc.CreateXml(QStringLiteral("GuestIn"));
    doc.SetSchemaName(QStringLiteral("GuestInSchema_O"));
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<GuestIn/>")) << "an uncached schema adds nothing";
    doc.AddSchemaCache(qorbusitest::GuestInSchemaO());
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("GuestInSchema_O")), 0);
    EXPECT_EQ(doc.GetSchemaName(0), QStringLiteral("GuestInSchema_O"));
    // The name may carry the x-schema: prefix that documents use in their xmlns, although the
    // cache lists it without.
    doc.ClearSchemaCache(QStringLiteral("x-schema:GuestInSchema_O"));
    EXPECT_EQ(doc.SchemaItemNum(), 0);
}

TEST_F(BusiXmlDocTest, SetAttrNumValSetsEmptyButNotNull)
{
    doc.LoadXml(QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    // An empty Variant is written as an empty text; a null one is an error, reported with the name
    // of the method as its source.
    doc.SetAttrNumVal(0, Variant());
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<GuestIn RoomNum=\"\"/>"));
    doc.SetAttrNumVal(0, Variant::null());
    EXPECT_EQ(error.Sorce(), QStringLiteral("XmlDoc/SetAttrNumVal"));
}

TEST_F(BusiXmlDocTest, CreateActionXmlFromOneAndFromThreeElementTypes)
{
    doc.AddSchemaCache(qorbusitest::GuestInSchemaO());
    // All declared attributes are written with empty values in the order of the schema, whether
    // required or not.
    ASSERT_TRUE(CreateActionXml(QStringLiteral("GuestInSchema_O"), doc, &error));
    EXPECT_EQ(doc.Xml(false),
              QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"\" GuestName=\"\" Hidden=\"\"/>"));
    EXPECT_EQ(doc.GetElementName().toString(), QStringLiteral("GuestIn"));

    doc.AddSchemaCache(qorbusitest::ThreeElementSchema());
    // The last element type, C, becomes the root and A its child, since C refers to it; B is left
    // out. The current element is then the inner A, not the root.
    ASSERT_TRUE(CreateActionXml(QStringLiteral("TripleSchema_O"), doc, &error));
    EXPECT_EQ(doc.Xml(false), QStringLiteral("<C xmlns=\"x-schema:TripleSchema_O\" c1=\"\" c2=\"\"><A a1=\"\"/></C>"));
    EXPECT_EQ(doc.GetElementName().toString(), QStringLiteral("A"));

    // The failed call returns false and leaves the current element of the earlier document in
    // place.
    EXPECT_FALSE(CreateActionXml(QStringLiteral("NotCachedSchema_O"), doc, &error));
    EXPECT_EQ(doc.GetElementName().toString(), QStringLiteral("A"));
}

TEST_F(BusiXmlDocTest, CreateLinkXmlBuildsOnlyTheLinkRecords)
{
    CreateLinkXml(doc, QStringLiteral("LinkAlive"));
    EXPECT_TRUE(doc.Xml(false).startsWith(QStringLiteral("<LinkAlive Date=\"")));
    // Neither of these two names builds a record, so the document still holds the LinkAlive made
    // before them.
    CreateLinkXml(doc, QStringLiteral("LinkPmsConf"));
    CreateLinkXml(doc, QStringLiteral("GuestIn"));
    EXPECT_TRUE(doc.Xml(false).startsWith(QStringLiteral("<LinkAlive ")));
}

} // namespace

namespace {

TEST_F(BusiXmlDocTest, XmlToActionTypeFillsFieldsAndItemLists)
{
    doc.AddSchemaCache(qorbusitest::SchemaNamed(QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestIn")));
    doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Ann\"/>"));
    auto record = qor::ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
    ASSERT_TRUE(record);
    // The schema name and the record type have to agree in direction and action: GuestInSchema_O
    // goes with Qor_Out_Action_GuestIn. The attributes are then copied into the members of the
    // same name.
    ASSERT_TRUE(XmlToActionType(doc, *record));
    EXPECT_EQ(record->member(QStringLiteral("RoomNum"))->toString(), QStringLiteral("101"));
    EXPECT_EQ(record->member(QStringLiteral("GuestName"))->toString(), QStringLiteral("Ann"));

    auto other = qor::ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
    // A mismatch is raised as an exception and not put into the error object of the fixture. FAIL
    // is reached only when nothing was raised.
    try {
        XmlToActionType(doc, *other);
        FAIL() << "a record of the other direction is refused";
    } catch (const qor::RaisedError &error) {
        EXPECT_EQ(error.number(), qor::Parse_Schema);
        EXPECT_EQ(error.description(),
                  QStringLiteral("Schema:\"GuestInSchema_O\" not matching with ActionType:\"Qor_Out_Action_PostList\""));
        EXPECT_EQ(error.source(), QStringLiteral("XmlLogicModule/XmlToActionType/"));
    }
}

TEST_F(BusiXmlDocTest, XmlToActionTypeTakesChildElementsAsItems)
{
    doc.AddSchemaCache(QStringLiteral(
        "<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
        "<AttributeType name=\"RoomNum\"/><AttributeType name=\"GuestNum\"/>"
        "<ElementType name=\"PostListItem\" content=\"empty\"><attribute type=\"RoomNum\"/><attribute type=\"GuestNum\"/>"
        "</ElementType><ElementType name=\"PostList\" content=\"eltOnly\"><element type=\"PostListItem\" maxOccurs=\"*\"/>"
        "</ElementType></Schema>"));
    doc.LoadXml(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\"><PostListItem RoomNum=\"1\" GuestNum=\"11\"/>"
                               "<PostListItem RoomNum=\"2\" GuestNum=\"12\"/></PostList>"));
    auto record = qor::ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
    ASSERT_TRUE(record);
    ASSERT_TRUE(XmlToActionType(doc, *record));
    // The list has the name of the child element, and its entries keep the document order: index 1
    // is the second item, with guest number 12.
    const auto items = record->itemList(QStringLiteral("PostListItem"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(1).member(QStringLiteral("GuestNum"))->toString(), QStringLiteral("12"));
}

TEST_F(BusiXmlDocTest, TheLinkCardDataMaskJoinsTheDirectionsOfBothDocuments)
{
    XmlDocClass out;
    out.Init(QStringLiteral("N"), &error);
    // OutgoingSchema always ends its schema name in Schema_O. The replacement puts the wanted name
    // there, so an incoming schema can be had too: CcUsageSchema_O becomes CcUsageSchema_I.
    const auto schema = [](const char *name, const char *element, const QStringList &attributes) {
        return qorbusitest::OutgoingSchema(QString::fromLatin1(element), attributes)
            .replace(QString::fromLatin1(element) + QStringLiteral("Schema_O"), QString::fromLatin1(name));
    };
    EXPECT_EQ(GetLinkCardDataMask(doc, out), 0);
    doc.AddSchemaCache(schema("RoomEquipmentSchema_I", "RoomEquipment", {"ClearText", "PrinterPort"}));
    EXPECT_EQ(GetLinkCardDataMask(doc, out), 0) << "a receipt without card schemas is no card data";
    out.AddSchemaCache(schema("CcAuthorSchema_O", "CcAuthor", {"Track2"}));
    // The outgoing document adds 2 to the mask. The receipt schema in the other document still
    // adds nothing.
    EXPECT_EQ(GetLinkCardDataMask(doc, out), 2);
    // A card schema without card fields beside the room receipt.
    doc.AddSchemaCache(schema("CcUsageSchema_I", "CcUsage", {"RoomNum"}));
    // CcUsage has only RoomNum, but together with the receipt schema cached earlier it gives the
    // incoming bit 1. Joined with the outgoing bit the link has 1 + 2 = 3.
    EXPECT_EQ(GetCardDataMask(doc), 1);
    EXPECT_EQ(GetLinkCardDataMask(doc, out), 3);
}

class BusiRegistryTest : public qortest::TempSettingsTest
{};

TEST_F(BusiRegistryTest, OneKeyIsOpenAtATimeByItsRootHandle)
{
    // The value is written only so that its key exists and can be opened.
    ASSERT_TRUE(qor::WriteRegValue(QStringLiteral("HKLM\\SOFTWARE\\Qor\\Busi\\Level"), QStringLiteral("2"),
                                   QStringLiteral("REG_SZ")));
    // 0x80000002 is the predefined handle of HKEY_LOCAL_MACHINE, the HKLM of the path above. It is
    // cast because the value does not fit a signed 32-bit number. Backslashes at both ends of the
    // path are accepted.
    EXPECT_TRUE(OpenRegKey(qint32(0x80000002u), QStringLiteral("\\SOFTWARE\\Qor\\Busi\\"), qor::RegReadAccess));
    EXPECT_FALSE(OpenRegKey(qint32(0x80000001u), QStringLiteral("SOFTWARE\\Qor\\Busi"), qor::RegReadAccess));
    EXPECT_FALSE(OpenRegKey(qint32(0x80000009u), QStringLiteral("SOFTWARE\\Qor\\Busi"), qor::RegReadAccess));
    // Here the root is the right one and only the subkey is absent; a missing key is not created
    // by the call.
    EXPECT_FALSE(OpenRegKey(qint32(0x80000002u), QStringLiteral("SOFTWARE\\Qor\\Missing"), qor::RegReadAccess));
    CloseRegKey();
}

} // namespace
