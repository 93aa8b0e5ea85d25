/*
 * Checks the conversion of action records to XML documents and back, and the building of link
 * documents and of empty or sample-filled action documents. The fixture gives each test one
 * document with the out schemas, one with the in schemas, and a configuration without settings.
 * The functions under test also read state they are not passed: the configuration document, the
 * regional settings and the clock, so a test sets these before the call that depends on them. A
 * document has a current element that selections move, and attribute reads apply to it, so an
 * expectation can depend on the selection made before it.
 */
#include "actions/XmlLogicModule.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionTestKit.h"
#include "core/RegionalSettings.h"
#include "core/Utf8Decoder.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/VirtualTime.h"
#include "support/ZoneScope.h"
#include "actions/BuiltInSchemas.h"
#include "actions/PaymentSchemas.h"
#include "xml/XmlDocClass.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace qor;
using qor::testkit::makeRecord;

namespace {

// Both arguments are raw attribute text, pasted unescaped into an element:
// conf("ParseCharSet=\"850\"", "") gives a PARSE element with that one setting and a SimAttrDef
// element with none. Values that hold markup characters must be escaped by the caller.
QString conf(const QString &parse, const QString &simAttrDef)
{
    return QStringLiteral("<QOR5><QOR1><PARSE ") + parse + QStringLiteral("/></QOR1><PMS1/><GENERAL><SimAttrDef ")
           + simAttrDef + QStringLiteral("/></GENERAL></QOR5>");
}

// Replaces the whole content of the configuration document that GetConfDoc() shares with the code
// under test. Settings of an earlier load do not survive, so a test that needs two settings must
// pass them in one text.
void loadConf(const QString &xml)
{
    XmlDocClass &doc = GetConfDoc();
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(xml);
}

// Fixture for all tests here. Its expected dates rely on the virtual clock standing at 2026-01-01
// 12:00:00 when a test starts, which is why texts such as 260101 and 120000 can be written out as
// constants.
class ActionDocTest : public qortest::VirtualTimeTest
{
protected:
    // Starts with packing documents and an empty configuration, so no sample value or character
    // set from an earlier test is still in force.
    void SetUp() override
    {
        init(true);
        loadConf(conf(QString(), QString()));
    }
    // Can be called again inside a test to change the packing. It sets up both documents anew and
    // refills both schema caches, so anything loaded into them before is not to be relied on
    // afterwards.
    void init(bool pack)
    {
        outDoc.Init(QStringLiteral("N"), pack);
        inDoc.Init(QStringLiteral("N"), pack);
        SetStdSchemaCache(outDoc, inDoc);
    }
    // The names of the current item's attributes in order.
    static QStringList attrNames(const XmlDocClass &doc)
    {
        QStringList names;
        // Counts over the current element, so the caller selects the root or an item first; the
        // result for a list document differs between the two.
        for (qint32 a = 0; a < doc.AttrItemNum(); ++a)
            names.append(doc.GetAttrName(a));
        return names;
    }
    static void set(ActionRecord &record, const char *field, const Variant &value)
    {
        SetRecAttr(record, QString::fromLatin1(field), value);
    }
    static QString get(const ActionRecord &record, const char *field)
    {
        return GetRecAttr(record, QString::fromLatin1(field)).toString();
    }
    // The guest name holds an umlaut, an ampersand and angle brackets, so a round trip through
    // text fails if either the coding or the escaping is wrong. The fields not set here are the
    // ones packing is expected to drop.
    static ActionRecord guestIn()
    {
        ActionRecord record = makeRecord("Qor_Out_Action_GuestIn");
        set(record, "RoomNum", Variant(u"101"));
        set(record, "GuestNum", Variant(u"4711"));
        set(record, "DefRef0", Variant(u"7"));
        set(record, "GuestName", Variant(u"M\u00fcller & <Sons>"));
        set(record, "GuestArrival", Variant(u"260101"));
        return record;
    }
    // Item i gets room 101 + i and guest 500 + i, so postList(3) holds rooms 101 to 103 and guests
    // 500 to 502. With itemCount 0 the list is still set, but empty, which is a case of its own
    // for required fields.
    static ActionRecord postList(int itemCount)
    {
        ActionRecord record = makeRecord("Qor_Out_Action_PostList");
        set(record, "WSNum", Variant(u"3"));
        QList<ActionRecord> items;
        for (int i = 0; i < itemCount; ++i) {
            ActionRecord item = makeRecord("Qor_Out_Action_PostListItem");
            set(item, "RoomNum", Variant(QString::number(101 + i)));
            set(item, "GuestNum", Variant(QString::number(500 + i)));
            // One item with a name and the others without shows that packing decides per item and
            // not for the list as a whole.
            if (i == 0)
                set(item, "GuestName", Variant(u"First"));
            items.append(item);
        }
        record.setItemList(QStringLiteral("PostListItem"), items);
        return record;
    }

    XmlDocClass outDoc;
    XmlDocClass inDoc;
};

// ---- record to document and back ----

TEST_F(ActionDocTest, RecordToDocumentAndBackIsUnchangedWithPacking)
{
    const ActionRecord record = guestIn();
    ASSERT_TRUE(ActionTypeToXml(record, outDoc, CharSetArg(-1)));
    EXPECT_EQ(outDoc.SchemaName(), u"GuestInSchema_O");
    EXPECT_EQ(outDoc.GetElementName(), u"GuestIn");
    // Empty fields are packed away; the others keep schema order.
    EXPECT_EQ(attrNames(outDoc), (QStringList{QStringLiteral("xmlns"), QStringLiteral("RoomNum"),
                                              QStringLiteral("GuestNum"), QStringLiteral("DefRef0"),
                                              QStringLiteral("GuestName"), QStringLiteral("GuestArrival")}));

    // Through the text, as a document travels.
    XmlDocClass received;
    received.Init(QStringLiteral("N"), true);
    // The receiving document needs the same schemas, since reading a document into a record checks
    // its schema against the record type.
    received.SetSchemaCache(outDoc.SchemaCache());
    received.LoadXml(outDoc.Xml(false, true));
    ASSERT_TRUE(received.XmlError().isEmpty()) << received.XmlError().toStdString();

    ActionRecord back = makeRecord("Qor_Out_Action_GuestIn");
    ASSERT_TRUE(XmlToActionType(received, back, CharSetArg(-1)));
    // Walks the names of the source record, so fields that packing dropped are compared too and
    // must come back equal to what the source record holds for them.
    for (const QString &name : record.memberNames())
        EXPECT_EQ(back.member(name), record.member(name)) << name.toStdString();
}

TEST_F(ActionDocTest, WithoutPackingEveryDeclaredFieldStaysAndComesBackEmpty)
{
    // SetUp has already made packing documents; this second call turns packing off for both before
    // anything is written.
    init(false);
    ASSERT_TRUE(ActionTypeToXml(guestIn(), outDoc, CharSetArg(-1)));
    QString element;
    // Every declared field of the schema, xmlns first.
    EXPECT_EQ(outDoc.AttrItemNum(), 1 + 23);
    EXPECT_TRUE(outDoc.GetAttrNameVal(QStringLiteral("GuestVip")).toString().isEmpty());
    // Empty but not null is how a field that is present without a value differs from one that is
    // missing. The item list test relies on the other half: a packed field reads as null.
    EXPECT_FALSE(outDoc.GetAttrNameVal(QStringLiteral("GuestVip")).isNull());

    ActionRecord back = makeRecord("Qor_Out_Action_GuestIn");
    ASSERT_TRUE(XmlToActionType(outDoc, back, CharSetArg(-1)));
    EXPECT_EQ(get(back, "GuestName"), u"M\u00fcller & <Sons>");
    EXPECT_EQ(back.member(QStringLiteral("GuestVip")), Variant(QString()));
}

TEST_F(ActionDocTest, ItemListGivesOneItemElementPerItem)
{
    ASSERT_TRUE(ActionTypeToXml(postList(3), outDoc, CharSetArg(-1)));
    ASSERT_TRUE(outDoc.SelectItemList(QStringLiteral("/PostList/PostListItem")));
    ASSERT_EQ(outDoc.GetItemCount(), 3);
    for (qint32 k = 0; k < 3; ++k) {
        // Selecting the list again makes each round independent of what the round before left
        // selected.
        outDoc.SelectItemList(QStringLiteral("/PostList/PostListItem"));
        outDoc.SelectItem(k);
        // Reads from item k: for k = 2 the room is 103 and the guest 502. The name is present for
        // k = 0 and null for k = 1 and 2.
        EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("RoomNum")).toString(), QString::number(101 + k));
        EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), QString::number(500 + k));
        // Packing removed the empty GuestName of the others, not the set one.
        EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("GuestName")).isNull(), k != 0) << k;
    }

    ActionRecord back = makeRecord("Qor_Out_Action_PostList");
    ASSERT_TRUE(XmlToActionType(outDoc, back, CharSetArg(-1)));
    EXPECT_EQ(get(back, "WSNum"), u"3");
    const auto items = back.itemList(QStringLiteral("PostListItem"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(get(items->at(k), "RoomNum"), QString::number(101 + k));
    EXPECT_EQ(get(items->at(0), "GuestName"), u"First");
}

TEST_F(ActionDocTest, RequiredFieldsWithoutValueAreRefused)
{
    struct Case
    {
        const char *name;
        ActionRecord record;
        const char *field;
        const char *schema;
    };
    ActionRecord noGuest = guestIn();
    set(noGuest, "GuestNum", Variant(QString()));
    // The first case clears a field that guestIn() had filled. The second has its root field WSNum
    // set, so the refusal can come from the item alone, and it names RoomNum as the missing field.
    const QList<Case> cases = {
        {"empty required root field", noGuest, "GuestNum", "GuestInSchema_O"},
        // An empty list still gives one item element, whose required fields
        // have no value.
        {"empty item list", postList(0), "RoomNum", "PostListSchema_O"},
    };
    for (const Case &c : cases) {
        try {
            ActionTypeToXml(c.record, outDoc, CharSetArg(-1));
            // Reached when no exception came; without it a conversion that accepts the record
            // would pass the test unnoticed.
            ADD_FAILURE() << c.name;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Parse_InvAttrValue) << c.name;
            EXPECT_EQ(error.description(), QStringLiteral("ReqParam:\"") + QLatin1String(c.field)
                                               + QStringLiteral("\" is not set in ActionType:\"")
                                               + QLatin1String(c.schema) + QStringLiteral("\""))
                << c.name;
            EXPECT_EQ(error.source(), u"XmlLogicModule/ActionTypeToXml/Qor5Project") << c.name;
        }
    }
}

TEST_F(ActionDocTest, RecordWithoutSchemaIsRefused)
{
    // The in document's cache has no GuestInSchema_O; a Db_ record has no
    // schema at all.
    for (const char *type : {"Qor_Out_Action_GuestIn", "Db_Out_Action_GuestIn"}) {
        // The Db_ record is given outDoc, whose cache does hold GuestInSchema_O. Its refusal
        // therefore comes from the record type, while the other record is refused because the
        // cache of inDoc lacks its schema.
        XmlDocClass &doc = QString::fromLatin1(type).startsWith(u"Db") ? outDoc : inDoc;
        try {
            ActionTypeToXml(makeRecord(type), doc, CharSetArg(-1));
            ADD_FAILURE() << type;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), Parse_Schema) << type;
            EXPECT_TRUE(error.description().endsWith(u"\" not exist or invalid")) << type;
        }
    }
}

TEST_F(ActionDocTest, DocumentOfAnotherDirectionIsRefused)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.SetSchemaCache(inDoc.SchemaCache());
    doc.LoadXml(QStringLiteral("<KeyRead xmlns=\"x-schema:KeyReadSchema_I\" WSNum=\"1\" AnswerStat=\"OK\" "
                               "RoomNum=\"12\"/>"));
    ASSERT_TRUE(doc.XmlError().isEmpty()) << doc.XmlError().toStdString();

    // Same action name, other direction: the document's schema ends in _I while a Qor_Out_ record
    // expects _O. The message must name both sides, since the action name alone would not show the
    // difference.
    ActionRecord wrong = makeRecord("Qor_Out_Action_KeyRead");
    try {
        XmlToActionType(doc, wrong, CharSetArg(-1));
        ADD_FAILURE();
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_Schema);
        EXPECT_EQ(error.description(), u"Schema:\"KeyReadSchema_I\" not matching with ActionType:"
                                       u"\"Qor_Out_Action_KeyRead\"");
        EXPECT_EQ(error.source(), u"XmlLogicModule/XmlToActionType/Qor5Project");
    }
    ActionRecord right = makeRecord("Qor_In_Action_KeyRead");
    ASSERT_TRUE(XmlToActionType(doc, right, CharSetArg(-1)));
    EXPECT_EQ(get(right, "RoomNum"), u"12");

    // The global record takes the type from the document.
    ActionRecord global = makeRecord("Qor_Gbl_Action");
    // A global record has no schema of its own to compare with, so any direction is accepted.
    // ActionName then becomes the full record type, Qor_In_Action_KeyRead, not just the element
    // name KeyRead.
    ASSERT_TRUE(XmlToActionType(doc, global, CharSetArg(-1)));
    EXPECT_EQ(get(global, "ActionName"), u"Qor_In_Action_KeyRead");
    EXPECT_EQ(get(global, "RoomNum"), u"12");
}

TEST_F(ActionDocTest, CharacterSetOfTheDriverNodeAppliesToEveryValueButTheCryptogram)
{
    // Code page 850: 0x81 is u-umlaut. The record holds device bytes.
    loadConf(conf(QStringLiteral("ParseCharSet=\"850\""), QString()));
    // Holds the path of the driver's settings and not a code page number. The setting is looked up
    // when a conversion runs, which the last step of this test shows by loading another
    // configuration and using the same object again.
    const CharSetArg charSet(GetParsePath(ConfObjRef("QOR1")));
    ActionRecord record = makeRecord("Qor_Out_Action_CcAuthor");
    set(record, "GuestNum", Variant(QStringLiteral("M") + QChar(0x81) + QStringLiteral("ller")));
    // The cryptogram carries the same 0x81 as the guest number above. A conversion applied to it
    // would turn it into u-umlaut and change its content, so it must reach the document as it is.
    ActionRecord global = makeRecord("Qor_Gbl_Action");
    set(global, "ActionName", Variant(u"LinkDescription"));
    set(global, "Cryptogram", Variant(QStringLiteral("K") + QChar(0x81)));

    ASSERT_TRUE(ActionTypeToXml(record, outDoc, charSet));
    EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"M\u00fcller");
    ActionRecord back = makeRecord("Qor_Out_Action_CcAuthor");
    ASSERT_TRUE(XmlToActionType(outDoc, back, charSet));
    // The way back must return the device character 0x81 and not the umlaut found in the document.
    EXPECT_EQ(get(back, "GuestNum"), get(record, "GuestNum"));

    XmlDocClass link;
    // No schema cache is set for this document: link documents are written without a schema.
    link.Init(QStringLiteral("N"), true);
    ASSERT_TRUE(ActionTypeToXml(global, link, charSet));
    EXPECT_EQ(link.GetAttrNameVal(QStringLiteral("Cryptogram")).toString(), get(global, "Cryptogram"));

    // A driver node without ParseCharSet is a configuration error.
    loadConf(conf(QString(), QString()));
    // The record and the character set object are those that worked above, so the exception can
    // come from the changed configuration alone.
    EXPECT_THROW(ActionTypeToXml(record, outDoc, charSet), RaisedError);
}

TEST_F(ActionDocTest, AmountsTakeTheRegionalSeparators)
{
    const RegionalSettings saved = RegionalSettings::current();
    struct Case
    {
        const char *decimal;
        const char *group;
        const char *inDocument;
        const char *inRecord;
    };
    // The first two rows show that with a decimal comma both 12.50 and 12,50 end as 12,50. In the
    // third row the comma is the group separator, so 1,234 stays as it is; taking it for a decimal
    // sign would make it a thousand times smaller.
    const Case cases[] = {
        {",", ".", "12.50", "12,50"},   // the plain form of documents
        {",", ".", "12,50", "12,50"},   // already local
        {".", ",", "1,234", "1,234"},   // grouped, never 1.234
        {".", ",", "-3.5", "-3.5"},
    };
    for (const Case &c : cases) {
        // Starts from the saved settings, so a case changes the two separators and leaves the rest
        // as it was.
        RegionalSettings settings = saved;
        settings.decimalSeparator = QLatin1String(c.decimal);
        settings.groupSeparator = QLatin1String(c.group);
        RegionalSettings::setCurrent(settings);
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.SetSchemaCache(outDoc.SchemaCache());
        doc.LoadXml(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" TotalAmount=\"")
                    + QLatin1String(c.inDocument) + QStringLiteral("\"/>"));
        ActionRecord record = makeRecord("Qor_Out_Action_CcAuthor");
        ASSERT_TRUE(XmlToActionType(doc, record, CharSetArg(-1)));
        EXPECT_EQ(get(record, "TotalAmount"), QLatin1String(c.inRecord)) << c.inDocument;
    }
    RegionalSettings::setCurrent(saved);
}

TEST_F(ActionDocTest, Utf8ValuesAreWholeValues)
{
    // The decoder outlives both conversions below, as one kept for a link would, so bytes left
    // over from one value could reach the next.
    Utf8Decoder linkDecoder;
    const CharSetArg utf8(65001, &linkDecoder);
    ActionRecord record = makeRecord("Qor_Out_Action_CcAuthor");
    // Device bytes of UTF-8: one character per byte.
    set(record, "GuestNum", Variant(QString::fromLatin1("M\xC3\xBCller")));
    // The bytes C3 BC decode to one character: (3 << 6) + 0x3C = 0xFC, the u-umlaut. The document
    // value is therefore one character shorter than the record's.
    ASSERT_TRUE(ActionTypeToXml(record, outDoc, utf8));
    EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"M\u00fcller");

    // A value cut inside a character is an error of that field; nothing of
    // it is left over for the next value.
    set(record, "GuestNum", Variant(QString::fromLatin1("M\xC3")));
    // C3 announces a second byte that does not come. Waiting for it would be right for a stream,
    // but here the end of the value is the end of the data, so the conversion has to fail and name
    // the field.
    try {
        ActionTypeToXml(record, outDoc, utf8);
        ADD_FAILURE();
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_InvAttrValue);
        EXPECT_TRUE(error.description().startsWith(u"Attribute GuestNum: ")) << error.description().toStdString();
    }
    // Must be checked after the failure: a byte still waiting here would be joined to the first
    // byte of the next value.
    EXPECT_FALSE(linkDecoder.hasPending());
}

// ---- link documents ----

TEST_F(ActionDocTest, LinkDocumentsCarryDateTimeAndTheirFields)
{
    struct Case
    {
        const char *action;
        qsizetype fieldCount; // after Date and Time
    };
    for (const Case &c : {Case{"LinkStart", 0}, Case{"LinkEnd", 1}, Case{"LinkAlive", 1},
                          Case{"LinkDescription", 5}, Case{"LinkPmsConf", 4 + 63}}) {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        // Gives the root element with Date and Time from the virtual clock and nothing else. The
        // fields of the action are added later by ActionTypeToXml on the same document.
        CreateLinkXml(doc, QString::fromLatin1(c.action));
        EXPECT_EQ(doc.GetElementName(), QLatin1String(c.action));
        EXPECT_EQ(attrNames(doc), (QStringList{QStringLiteral("Date"), QStringLiteral("Time")})) << c.action;
        EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Date")).toString(), u"260101");
        EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Time")).toString(), u"120000");
        EXPECT_TRUE(doc.SchemaName().isEmpty());

        // From a global record whose fields all hold texts.
        ActionRecord global = makeRecord("Qor_Gbl_Action");
        set(global, "ActionName", Variant(QString::fromLatin1(c.action)));
        // Fills the fields of all link actions at once, whichever action is being tested. The
        // counts below then show that the action picks its own fields and leaves out the others.
        for (const char *field : {"RequestType", "UserID", "FktLogo", "InterfaceFamily", "VerNum", "Cryptogram",
                                  "RoomPayMethod", "PathId"})
            set(global, field, Variant(QLatin1String(field) + QStringLiteral("_v")));
        // The temporary string lives until the end of the statement, and set() has made its own
        // QString from it by then, so passing c_str() is enough.
        for (int i = 1; i <= 63; ++i)
            set(global, ("DefRef" + std::to_string(i)).c_str(), Variant(QString::number(i)));
        ASSERT_TRUE(ActionTypeToXml(global, doc, CharSetArg(-1)));
        const QStringList names = attrNames(doc);
        // Date and Time plus the action's fields: LinkPmsConf gives 2 + 4 + 63 = 69 names, with
        // DefRef1 at index 6 and DefRef63 at index 68.
        EXPECT_EQ(names.size(), 2 + c.fieldCount) << c.action;
        if (QLatin1String(c.action) == u"LinkPmsConf") {
            EXPECT_EQ(names.mid(0, 6), (QStringList{QStringLiteral("Date"), QStringLiteral("Time"),
                                                    QStringLiteral("RoomPayMethod"), QStringLiteral("PathId"),
                                                    QStringLiteral("Cryptogram"), QStringLiteral("UserID")}));
            EXPECT_EQ(names.at(6), u"DefRef1");
            EXPECT_EQ(names.last(), u"DefRef63");
        }
    }
    // Any other name leaves the document as it was.
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(QStringLiteral("<Kept/>"));
    // The names are matched with their case, so linkstart is not LinkStart. The document must not
    // be cleared before the name is known to be valid.
    CreateLinkXml(doc, QStringLiteral("linkstart"));
    EXPECT_EQ(doc.Xml(false, false), u"<Kept/>");
}

TEST_F(ActionDocTest, LinkDescriptionDocumentFillsTheGlobalRecordByName)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(QStringLiteral("<LinkDescription Date=\"260102\" Time=\"101010\" FktLogo=\"KOVA\" "
                               "InterfaceFamily=\"PB\" RequestType=\"2\" VerNum=\"1.1\" Cryptogram=\"C\"/>"));
    ActionRecord global = makeRecord("Qor_Gbl_Action");
    ASSERT_TRUE(XmlToActionType(doc, global, CharSetArg(-1)));
    // The element name supplies ActionName, and the attributes fill the record's fields of the
    // same name. No schema reference is needed for this.
    EXPECT_EQ(get(global, "ActionName"), u"LinkDescription");
    EXPECT_EQ(get(global, "FktLogo"), u"KOVA");
    EXPECT_EQ(get(global, "InterfaceFamily"), u"PB");
    EXPECT_EQ(get(global, "VerNum"), u"1.1");
    EXPECT_EQ(get(global, "Cryptogram"), u"C");
    EXPECT_EQ(get(global, "Date"), u"260102");
    EXPECT_EQ(get(global, "Time"), u"101010");
}

// ---- empty documents of a schema ----

TEST_F(ActionDocTest, CreateActionXmlWithoutSamplesHasEveryDeclaredFieldEmpty)
{
    Variant requestType;
    ASSERT_TRUE(CreateActionXml(QStringLiteral("CancelRequestSchema_O"), outDoc, false, requestType));
    // SetUp made outDoc a packing document, yet the empty attributes stay. An empty action
    // document is meant to show every field, so packing does not apply to it.
    EXPECT_EQ(outDoc.Xml(false, false), u"<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" WSNum=\"\" "
                                        u"PathId=\"\" SequenceNum=\"\" GuestNum=\"\"/>");

    ASSERT_TRUE(CreateActionXml(QStringLiteral("PostListSchema_O"), outDoc, false, requestType));
    ASSERT_TRUE(outDoc.SelectItemList(QStringLiteral("/PostList/*")));
    // The list of a new document holds one item element, to show the item's fields.
    EXPECT_EQ(outDoc.GetItemCount(), 1);
    EXPECT_EQ(outDoc.GetItemName(0), u"PostListItem");
    // Counts the attributes of the item: selecting the list already made its first element
    // current. The root is selected again below before its own names are read.
    EXPECT_EQ(outDoc.AttrItemNum(), 14);
    outDoc.SelectRootElement();
    EXPECT_EQ(attrNames(outDoc), (QStringList{QStringLiteral("xmlns"), QStringLiteral("SalesOutlet"),
                                              QStringLiteral("WSNum"), QStringLiteral("UserID")}));

    // An unknown schema leaves the document untouched.
    const QString before = outDoc.Xml(false, false);
    // Both an unknown and an empty schema name must be rejected before the document is changed,
    // which the comparison with the earlier text proves.
    EXPECT_FALSE(CreateActionXml(QStringLiteral("NoSuchSchema_O"), outDoc, false, requestType));
    EXPECT_FALSE(CreateActionXml(QString(), outDoc, false, requestType));
    EXPECT_EQ(outDoc.Xml(false, false), before);
}

TEST_F(ActionDocTest, CreateActionXmlTakesTheMostSpecificSampleKey)
{
    // For a field the keys are tried from the most to the least specific: name_action_type,
    // name_action, name_type, name. With type 4, GuestName finds the first of them, RoomNum the
    // second, GuestNum the third and GuestArrival the last, whose placeholder is then replaced by
    // the date.
    loadConf(conf(QString(), QStringLiteral("RequestType=\"4\" GuestName_GuestIn_4=\"Key1\" GuestName_GuestIn=\"Key2\" "
                                            "GuestName_4=\"Key3\" GuestName=\"Key4\" RoomNum_GuestIn=\"R2\" "
                                            "RoomNum=\"R4\" GuestNum_4=\"G3\" GuestArrival=\"(Date)\" "
                                            "GuestLanguage_PostList=\"Named\" GuestLanguage=\"EN\"")));
    Variant requestType;
    // The request type is both input and output: empty on entry, it is filled from the
    // configuration and comes back as 4.
    ASSERT_TRUE(CreateActionXml(QStringLiteral("GuestInSchema_O"), outDoc, true, requestType));
    EXPECT_EQ(requestType, Variant(u"4"));
    const auto attr = [&](const char *name) { return outDoc.GetAttrNameVal(QLatin1String(name)).toString(); };
    EXPECT_EQ(attr("GuestName"), u"Key1");
    EXPECT_EQ(attr("RoomNum"), u"R2");
    EXPECT_EQ(attr("GuestNum"), u"G3");
    EXPECT_EQ(attr("GuestArrival"), u"260101");
    EXPECT_EQ(attr("GuestVip"), u"");

    // A given request type wins over the configured one.
    requestType = Variant(u"9");
    ASSERT_TRUE(CreateActionXml(QStringLiteral("GuestInSchema_O"), outDoc, true, requestType));
    EXPECT_EQ(requestType, Variant(u"9"));
    // There is no GuestName_GuestIn_9, so the search goes on to GuestName_GuestIn. Key3 belongs to
    // type 4 and is not considered.
    EXPECT_EQ(attr("GuestName"), u"Key2");

    // With an item list the keys that name the action are not used.
    requestType = Variant(u"4");
    ASSERT_TRUE(CreateActionXml(QStringLiteral("PostListSchema_O"), outDoc, true, requestType));
    outDoc.SelectItemList(QStringLiteral("/PostList/PostListItem"));
    // Without the action keys the order is name_type, then name: GuestName_4 gives Key3, RoomNum
    // gives R4, and GuestLanguage_PostList is passed over in favour of EN.
    EXPECT_EQ(attr("GuestName"), u"Key3");
    EXPECT_EQ(attr("RoomNum"), u"R4");
    EXPECT_EQ(attr("GuestLanguage"), u"EN");
}

// The sample values and the configured request type are kept between
// documents: a change of the configuration must show in the next one.
TEST_F(ActionDocTest, CreateActionXmlFollowsChangesOfTheSampleValues)
{
    const QString schema = QStringLiteral("GuestInSchema_O");
    const auto attr = [&](const char *name) { return outDoc.GetAttrNameVal(QLatin1String(name)).toString(); };
    struct Step
    {
        const char *simAttrDef;
        const char *requestType;  // as CreateActionXml gives it; nullptr: the schema's own
        const char *guestName;
        const char *roomNum;
    };
    // From the third step on, values that the earlier text supplied are gone. With type 5 the key
    // GuestName_4 no longer fits, so the name falls back to B, and RoomNum must become empty and
    // not keep R.
    const Step steps[] = {
        {"RequestType=\"4\" GuestName_4=\"A4\" GuestName=\"A\" RoomNum=\"R\"", "4", "A4", "R"},
        // The same text once more: nothing changes.
        {"RequestType=\"4\" GuestName_4=\"A4\" GuestName=\"A\" RoomNum=\"R\"", "4", "A4", "R"},
        {"RequestType=\"5\" GuestName_4=\"A4\" GuestName=\"B\"", "5", "B", ""},
        {"GuestName_GuestIn=\"C\"", nullptr, "C", ""},
        {"", nullptr, "", ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.simAttrDef);
        loadConf(conf(QString(), QString::fromLatin1(step.simAttrDef)));
        // A new variable in each step: a type left from the step before would count as given and
        // win over the configured one.
        Variant requestType;
        ASSERT_TRUE(CreateActionXml(schema, outDoc, true, requestType));
        if (step.requestType)
            EXPECT_EQ(requestType, Variant(QString::fromLatin1(step.requestType)));
        EXPECT_EQ(attr("GuestName"), QLatin1String(step.guestName));
        EXPECT_EQ(attr("RoomNum"), QLatin1String(step.roomNum));
    }

    // A single setting written into the loaded configuration counts too.
    WriteConf(GetSimAttrPath(), QStringLiteral("RoomNum"), false, QStringLiteral("W"));
    Variant requestType;
    ASSERT_TRUE(CreateActionXml(schema, outDoc, true, requestType));
    EXPECT_EQ(attr("RoomNum"), u"W");
    WriteConf(GetSimAttrPath(), QStringLiteral("RequestType"), false, QStringLiteral("7"));
    WriteConf(GetSimAttrPath(), QStringLiteral("RoomNum_7"), false, QStringLiteral("W7"));
    // Cleared so that the configured type 7 is read. RoomNum_7 then beats the plain RoomNum, which
    // still holds W.
    requestType = Variant();
    ASSERT_TRUE(CreateActionXml(schema, outDoc, true, requestType));
    EXPECT_EQ(requestType, Variant(u"7"));
    EXPECT_EQ(attr("RoomNum"), u"W7");
}

// What a schema declares is kept by its text: another text under the same
// name, in another cache or in place of the first, gives its own document.
TEST_F(ActionDocTest, CreateActionXmlFollowsTheSchemaTextOfTheDocument)
{
    const QString schema = QStringLiteral("CancelRequestSchema_O");
    const QString full = outDoc.GetSchemaNameXml(schema);
    const QString withoutPathId =
        QString(full).remove(QRegularExpression(QStringLiteral("<attribute\\s+type=\"PathId\"\\s*/>")));
    // Makes sure the expression removed something; with an unchanged text the two documents below
    // could not differ and the test would prove nothing.
    ASSERT_NE(withoutPathId, full);

    XmlDocClass other;
    other.Init(QStringLiteral("N"), false);
    QString errorText;
    ASSERT_EQ(other.AddSchemaCache(withoutPathId, &errorText), 0) << errorText.toStdString();

    const QString fullDoc = QStringLiteral("<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" WSNum=\"\" "
                                           "PathId=\"\" SequenceNum=\"\" GuestNum=\"\"/>");
    const QString shortDoc = QStringLiteral("<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" WSNum=\"\" "
                                            "SequenceNum=\"\" GuestNum=\"\"/>");
    Variant requestType;
    // The two documents take turns over one schema name. In the second round, anything kept by
    // name alone would hand one of them the fields of the other.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(CreateActionXml(schema, outDoc, false, requestType));
        EXPECT_EQ(outDoc.Xml(false, false), fullDoc);
        ASSERT_TRUE(CreateActionXml(schema, other, false, requestType));
        EXPECT_EQ(other.Xml(false, false), shortDoc);
    }

    // The shorter text in place of the first in the same cache.
    ASSERT_EQ(outDoc.AddSchemaCache(withoutPathId, &errorText), 0) << errorText.toStdString();
    // The cache object and the name are the same as before and only the text differs, so a kept
    // result must be given up when the text changes.
    ASSERT_TRUE(CreateActionXml(schema, outDoc, false, requestType));
    EXPECT_EQ(outDoc.Xml(false, false), shortDoc);
}

// The empty document of a schema as adding its attributes one by one makes
// it: the root named after the last element type with its schema reference
// and fields, then one item element of the first type with its fields.
QString documentAddedFieldByField(XmlDocClass &doc, const QString &schemaName,
                                  const std::function<QString(const QString &)> &valueOf)
{
    // Builds the expected document without CreateActionXml, from the schema text itself, to have
    // an independent result to compare with. The schema has to exist in the document's cache and
    // declare at least one element type, since the last one is taken without a check. The document
    // is left filled, and the caller reads it again in another form.
    XmlDocClass schema;
    schema.Init(QStringLiteral("N"), true);
    schema.LoadXml(doc.GetSchemaNameXml(schemaName));
    QStringList elements;
    QList<QStringList> fields;
    schema.SelectRootElement();
    schema.SelectItemList(QStringLiteral("./Schema/ElementType"));
    const qint32 count = schema.GetItemCount();
    for (qint32 i = 0; i < count; ++i) {
        // The query for attributes further down replaces the selection, so the list of element
        // types must be selected anew before item i is taken.
        schema.SelectItemList(QStringLiteral("./Schema/ElementType"));
        schema.SelectItem(i);
        elements.append(schema.GetAttrNameVal(QStringLiteral("name")).toString());
        QStringList names;
        if (schema.SelectItemList(QStringLiteral("./Schema/ElementType[@name=\"") + elements.last()
                                  + QStringLiteral("\"]/attribute"))) {
            for (qint32 k = 0; k < schema.GetItemCount(); ++k) {
                schema.SelectItem(k);
                names.append(schema.GetAttrNameVal(QStringLiteral("type")).toString());
            }
        }
        // Appended even when the element type has no fields, so that elements and fields keep the
        // same index.
        fields.append(names);
    }
    doc.CreateXml(elements.last());
    // AddAttr writes to the current element, so the root has to be current before the schema
    // reference and the fields are added.
    doc.SelectRootElement();
    doc.AddAttr(QStringLiteral("xmlns"), QStringLiteral("x-schema:") + schemaName);
    for (const QString &field : fields.last())
        doc.AddAttr(field, valueOf(field));
    // With a single element type the first is also the last, that is, the root. The check keeps
    // the root from being added inside itself. For PostList the first type is PostListItem and the
    // path becomes /PostList/PostListItem.
    if (elements.size() > 1) {
        doc.AddElement(elements.first());
        doc.SelectItemList(QLatin1Char('/') + elements.last() + QLatin1Char('/') + elements.first());
        for (const QString &field : fields.first())
            doc.AddAttr(field, valueOf(field));
    }
    return doc.Xml(true, true);
}

// Every schema of both built-in sets, with sample values that need escaping
// and coding, gives exactly the document of adding its fields one by one.
TEST_F(ActionDocTest, CreateActionXmlGivesTheDocumentOfAddingItsFieldsOneByOne)
{
    // Each value covers a way to go wrong: markup characters and quotes, a tab, a character
    // outside Latin-1, and a text that already looks escaped. The last must stay a&amp;b as a
    // value and not shrink to a&b.
    const QHash<QString, QString> samples = {
        {QStringLiteral("GuestName"), QStringLiteral("M\u00fcller & \"Sons\" <Ltd> 'x'")},
        {QStringLiteral("RoomNum"), QStringLiteral("1\t01")},
        {QStringLiteral("WSNum"), QStringLiteral("\u20ac7")},
        {QStringLiteral("GuestNum"), QStringLiteral("4711")},
        {QStringLiteral("TotalAmount"), QStringLiteral("12.50")},
        {QStringLiteral("MessageText"), QStringLiteral("a&amp;b")},
    };
    QString simAttrDef;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        QString value = it.value();
        // The ampersand has to be replaced first, or the ampersands of the entities made
        // afterwards would be escaped again. The tab is written as a character reference because
        // an XML parser turns a plain tab in an attribute into a space.
        value.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;"))
            .replace(u'<', QStringLiteral("&lt;")).replace(u'\t', QStringLiteral("&#9;"));
        simAttrDef += it.key() + QStringLiteral("=\"") + value + QStringLiteral("\" ");
    }
    loadConf(conf(QString(), simAttrDef));
    // If the configuration text did not parse, the sample values would not be there, and the
    // comparisons below would fail for a reason hard to see.
    ASSERT_EQ(GetConfDoc().XmlError(), QString());
    const auto sample = [&](const QString &field) { return samples.value(field); };
    const auto none = [](const QString &) { return QString(); };

    for (const bool pack : {true, false}) {
        for (const bool eft : {false, true}) {
            // The packed documents write a declaration, the others none.
            const QString declaration = pack ? QString() : QStringLiteral("N");
            XmlDocClass out;
            XmlDocClass in;
            out.Init(declaration, pack);
            in.Init(declaration, pack);
            if (eft)
                SetEftSchemaCache(out, in);
            else
                SetStdSchemaCache(out, in);
            // Has the same declaration and packing as the documents under test, so a difference in
            // the text comes from how the document was built.
            XmlDocClass reference;
            reference.Init(declaration, pack);
            for (XmlDocClass *doc : {&out, &in}) {
                // Switched for each direction, because the expected document is derived from the
                // schema text found in this cache.
                reference.SetSchemaCache(doc->SchemaCache());
                ASSERT_GT(doc->SchemaItemNum(), 0);
                for (qint32 i = 0; i < doc->SchemaItemNum(); ++i) {
                    const QString name = doc->GetSchemaName(i);
                    SCOPED_TRACE(name.toStdString() + (pack ? " packed, declared" : " unpacked"));
                    for (const bool simValues : {false, true}) {
                        Variant requestType;
                        ASSERT_TRUE(CreateActionXml(name, *doc, simValues, requestType));
                        const QString expected =
                            simValues ? documentAddedFieldByField(reference, name, sample)
                                      : documentAddedFieldByField(reference, name, none);
                        EXPECT_EQ(doc->Xml(true, true), expected);
                        // Guards the comparison itself: it shows that the texts differ between the
                        // two settings in the declaration as intended.
                        EXPECT_EQ(expected.startsWith(u"<?xml"), pack);
                        EXPECT_EQ(doc->Xml(false, false), reference.Xml(false, false));
                        EXPECT_EQ(doc->XmlError(), reference.XmlError());
                    }
                }
            }
        }
    }
}

// A caller's root values replace the samples of the root's fields, in the
// order of the schema; the item element keeps its own.
TEST_F(ActionDocTest, CreateActionXmlOffersEachRootFieldToTheCaller)
{
    // RoomNum is a field of the list item and WSNum one of the root, so the two show which fields
    // the caller can change.
    loadConf(conf(QString(), QStringLiteral("WSNum=\"9\" RoomNum=\"R\" UserID=\"U\"")));
    struct Case
    {
        const char *schema;
        QStringList offered;  // "field=sample" as the caller sees them
        const char *rootWs;   // WSNum of the root afterwards
        const char *itemRoom; // RoomNum of the item; nullptr: no item
    };
    const Case cases[] = {
        {"PostListSchema_O",
         {QStringLiteral("SalesOutlet="), QStringLiteral("WSNum=9"), QStringLiteral("UserID=U")},
         "W&\"1\"",
         "R"},
        {"CancelRequestSchema_O",
         {QStringLiteral("WSNum=9"), QStringLiteral("PathId="), QStringLiteral("SequenceNum="),
          QStringLiteral("GuestNum=")},
         "W&\"1\"",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        QStringList offered;
        // Called during the building for each field of the root, with the sample already in value;
        // what the callback leaves there is written. The xmlns attribute is not offered. The value
        // is plain text, so W&"1" must be escaped by the writer and read back unchanged.
        const ActionRootValue rootValue = [&](const QString &field, QString &value) {
            offered.append(field + QLatin1Char('=') + value);
            if (field == u"WSNum")
                value = QStringLiteral("W&\"1\"");
            if (field == u"RoomNum")
                value = QStringLiteral("not for the item");
        };
        Variant requestType;
        ASSERT_TRUE(CreateActionXml(QString::fromLatin1(c.schema), outDoc, true, requestType, rootValue));
        EXPECT_EQ(offered, c.offered);
        // Read without a selection, so the root has to be the current element when CreateActionXml
        // returns.
        EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("WSNum")).toString(), QString::fromUtf8(c.rootWs));
        if (c.itemRoom) {
            // The callback would have put its own text in RoomNum had it been asked for the item;
            // the sample R shows that it was not.
            ASSERT_TRUE(outDoc.SelectItemList(QStringLiteral("/PostList/PostListItem")));
            EXPECT_EQ(outDoc.GetAttrNameVal(QStringLiteral("RoomNum")).toString(), QString::fromUtf8(c.itemRoom));
        }
        EXPECT_EQ(outDoc.XmlError(), QString());
    }
}

// A schema that declares a field twice gives one attribute, in its first
// place, with the value it was given last.
TEST_F(ActionDocTest, CreateActionXmlWritesARepeatedFieldOnce)
{
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n"
        "<Schema name=\"TwiceSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
        "<ElementType name=\"Twice\" model=\"closed\">\r\n"
        "<AttributeType name=\"RoomNum\"/>\r\n<attribute type=\"RoomNum\"/>\r\n"
        "<AttributeType name=\"GuestNum\"/>\r\n<attribute type=\"GuestNum\"/>\r\n"
        "<attribute type=\"RoomNum\"/>\r\n"
        "</ElementType>\r\n"
        "</Schema>");
    QString errorText;
    ASSERT_EQ(outDoc.AddSchemaCache(text, &errorText), 0) << errorText.toStdString();
    // Counts how often RoomNum is offered: 1 at its first place and 2 at the repeated one. The
    // attribute keeps the first place but the value 2, since a second attribute of the same name
    // would not be well-formed XML.
    int offers = 0;
    const ActionRootValue rootValue = [&](const QString &field, QString &value) {
        if (field == u"RoomNum")
            value = QString::number(++offers);
    };
    Variant requestType;
    ASSERT_TRUE(CreateActionXml(QStringLiteral("TwiceSchema_O"), outDoc, false, requestType, rootValue));
    EXPECT_EQ(outDoc.Xml(false, false), u"<Twice xmlns=\"x-schema:TwiceSchema_O\" RoomNum=\"2\" GuestNum=\"\"/>");
}

TEST_F(ActionDocTest, ExpandSimValueReplacesTheFirstKindOfPlaceholder)
{
    // Once one kind of placeholder is found the others are left as text, so (Time) stays here
    // although it is replaced when it stands alone.
    EXPECT_EQ(ExpandSimValue(Variant(u"(Date)-(Time)")), Variant(u"260101-(Time)"));
    EXPECT_EQ(ExpandSimValue(Variant(u"T(Time)")), Variant(u"T120000"));
    EXPECT_EQ(ExpandSimValue(Variant(u"plain")), Variant(u"plain"));
    // The counter goes on from call to call, so its first value is not assumed; the test works
    // from whatever number n comes back.
    const QString first = ExpandSimValue(Variant(u"A(SequenceNum)")).toString();
    ASSERT_TRUE(first.startsWith(u'A'));
    const int n = first.mid(1).toInt();
    ASSERT_GE(n, 1);
    // The counter runs to 9999 and starts at 1 again.
    QString last;
    // A full cycle of 9999 calls leads back to n. If n is 1, the calls give 2 to 9999 and then 1.
    for (int i = 0; i < 9999; ++i)
        last = ExpandSimValue(Variant(u"(SequenceNum)")).toString();
    EXPECT_EQ(last, QString::number(n));
}

// ---- small helpers ----

TEST_F(ActionDocTest, XmlToDateTimeCompletesAndCarries)
{
    struct Case
    {
        const char *date;
        const char *time;
        QDateTime expected;
    };
    // Missing or zero date parts come from the clock, while zeros in a time are midnight. Parts
    // that are too large carry on: in 261399 month 13 is January 2027, and day 99 from there is
    // April 9, as 90 days end with March. A date text of seven digits is not used, so today
    // stands, and 23:60:61 then runs to 00:01:01 of the next day.
    const QList<Case> cases = {
        {"5", "", QDateTime(QDate(2026, 1, 5), QTime(12, 0))},
        {"261399", "1230", QDateTime(QDate(2027, 4, 9), QTime(12, 30))},
        {"000000", "000000", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {"1234567", "236061", QDateTime(QDate(2026, 1, 2), QTime(0, 1, 1))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlToDateTime(QLatin1String(c.date), QLatin1String(c.time)), c.expected) << c.date;

    // A record's two-digit year is this decade's, not a century back, in
    // the year 2030 and after it.
    loop.setWallClock(QDateTime(QDate(2030, 6, 15), QTime(9, 0)));
    EXPECT_EQ(XmlToDateTime(QStringLiteral("300615"), QStringLiteral("101500")),
              QDateTime(QDate(2030, 6, 15), QTime(10, 15)));
    // An empty time takes the clock's 9:00, while the date comes from the text.
    EXPECT_EQ(XmlToDateTime(QStringLiteral("291231"), QString()), QDateTime(QDate(2029, 12, 31), QTime(9, 0)));
}

TEST_F(ActionDocTest, XmlToDateTimeReadsTwoDigitYearsFromNineteenFiftyOneToTwentyFifty)
{
    struct Case
    {
        QDate clock;
        const char *date;
        QDate expected;
    };
    // The last two: a year that is not the text's is today's, not read again.
    const Case cases[]
        = {{QDate(2026, 12, 29), "360101", QDate(2036, 1, 1)},  {QDate(2026, 12, 29), "500615", QDate(2050, 6, 15)},
           {QDate(2026, 12, 29), "510615", QDate(1951, 6, 15)}, {QDate(2026, 12, 29), "990101", QDate(1999, 1, 1)},
           {QDate(2026, 12, 29), "010101", QDate(2001, 1, 1)},  {QDate(2051, 3, 1), "510615", QDate(1951, 6, 15)},
           {QDate(2051, 3, 1), "0615", QDate(2051, 6, 15)},     {QDate(2051, 3, 1), "000615", QDate(2051, 6, 15)}};
    for (const Case &c : cases) {
        loop.setWallClock(QDateTime(c.clock, QTime(9, 0)));
        EXPECT_EQ(XmlToDateTime(QLatin1String(c.date), QStringLiteral("101500")), QDateTime(c.expected, QTime(10, 15)))
            << c.date << " on " << c.clock.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ActionDocTest, XmlToDateTimeKeepsTheClockReadingOnADayWithAClockChange)
{
    // Local time in a zone that moves its clocks: 10:15:00 on the morning
    // summer time began is 10:15 on the clock, not an hour later.
    qortest::ZoneScope zone("Europe/Berlin");
    // Set after the zone, since the date-time given here is local time and is understood in the
    // zone then in force.
    loop.setWallClock(QDateTime(QDate(2027, 3, 28), QTime(9, 0)));
    // Clocks jump from 2:00 to 3:00 that night, so adding 10 hours and 15 minutes to midnight as
    // elapsed time would give 11:15.
    EXPECT_EQ(XmlToDateTime(QStringLiteral("270328"), QStringLiteral("101500")).time(), QTime(10, 15));
    // The opposite case: this day has 25 hours, and elapsed time added to midnight would give
    // 22:30.
    EXPECT_EQ(XmlToDateTime(QStringLiteral("271031"), QStringLiteral("233000")).time(), QTime(23, 30));
    // Past midnight carries into the next day at that reading.
    EXPECT_EQ(XmlToDateTime(QStringLiteral("270327"), QStringLiteral("253000")),
              QDateTime(QDate(2027, 3, 28), QTime(1, 30)));
}

TEST_F(ActionDocTest, DateAndTimeTextsOfValues)
{
    const Variant when = Variant::fromDateTime(QDateTime(QDate(2025, 7, 9), QTime(8, 5, 3)));
    EXPECT_EQ(DateToXml(when), Variant(u"250709"));
    EXPECT_EQ(TimeToXml(when), Variant(u"080503"));
    // A value that is not a date gives an empty result and no error, be it a text or a number.
    EXPECT_TRUE(DateToXml(Variant(u"no date")).isEmpty());
    EXPECT_TRUE(TimeToXml(Variant(12)).isEmpty());
}

TEST_F(ActionDocTest, StarsAndRealValues)
{
    // Leading blanks go together with the star, and one star at most is removed: **1 keeps its
    // second.
    EXPECT_EQ(StripStar(Variant(u"  *12")), Variant(u"12"));
    EXPECT_EQ(StripStar(Variant(u"**1")), Variant(u"*1"));
    EXPECT_TRUE(StripStar(Variant()).isEmpty());
    // A value marked with a star does not count as real, even with digits behind it, whereas
    // blanks alone do count. Callers that want blanks treated as empty must trim them first.
    EXPECT_FALSE(HasRealValue(Variant(u"  *12")));
    EXPECT_TRUE(HasRealValue(Variant(u"   ")));
    EXPECT_FALSE(HasRealValue(Variant(QString())));
    EXPECT_TRUE(SchemaHasAttr(outDoc, QStringLiteral("GuestInSchema_O"), QStringLiteral("Guest")));
    EXPECT_FALSE(SchemaHasAttr(outDoc, QStringLiteral("GuestInSchema_O"), QString()));
}

TEST_F(ActionDocTest, SchemaNamesOfRecords)
{
    ActionRecord global = makeRecord("Qor_Gbl_Action");
    // For a global record ActionName decides: a full record type gives the schema of its
    // direction, a link action gives its own name, and a bare action name gives nothing because
    // its direction is not known.
    const struct
    {
        const char *actionName;
        const char *schema;
    } globals[] = {{"Qor_In_Action_KeyRead", "KeyReadSchema_I"},
                   {"Qor_Out_Action_KeyRead", "KeyReadSchema_O"},
                   {"LinkAlive", "LinkAlive"},
                   {"KeyRead", ""}};
    for (const auto &c : globals) {
        set(global, "ActionName", Variant(QLatin1String(c.actionName)));
        EXPECT_EQ(GetRecSchemaName(global), QLatin1String(c.schema)) << c.actionName;
    }
    EXPECT_EQ(GetRecSchemaName(makeRecord("Qor_In_Action_WakeupSet")), u"WakeupSetSchema_I");
    EXPECT_EQ(GetRecSchemaName(makeRecord("Db_Out_Action_GuestIn")), u"");
}

} // namespace
