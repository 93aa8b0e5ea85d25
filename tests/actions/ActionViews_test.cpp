/*
 * Checks the displayable views of action documents, in which card data is replaced by masked
 * values. The fixture prepares an outgoing and an incoming document with the standard schemas, and
 * load() gives further documents the outgoing schema cache. Most expected views are computed with
 * the masking functions themselves, so separate checks that the plain card number is gone keep
 * them from agreeing on unmasked text. Further tests cover reading one attribute from text,
 * finding which schema sets can carry card data, and the text naming where an action came from.
 */
#include "actions/ActionViews.h"

#include "actions/ActionTestKit.h"
#include "monitor/ActionTextMasking.h"
#include "core/RaisedError.h"
#include "actions/BuiltInSchemas.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString CardNum = QStringLiteral("4111111111111111");
// Starts with the digits of CardNum, so a search for CardNum in a view also finds an unmasked
// track.
const QString Track2 = QStringLiteral("4111111111111111=27121010000012300000");

// Takes the expected value from the masking function, so the tests pin which field rule is applied
// and not what a masked value looks like.
QString masked(const char *field, const QString &value)
{
    return MaskCardFieldValue(QLatin1String(field), value);
}

class ActionViewsTest : public ::testing::Test
{
protected:
    // Runs before each test, so no test sees documents changed by another. Both documents are
    // initialised before the schemas are put into them.
    void SetUp() override
    {
        outDoc.Init(QStringLiteral("N"), true);
        inDoc.Init(QStringLiteral("N"), true);
        SetStdSchemaCache(outDoc, inDoc);
    }
    // Reuses the schema cache of outDoc, so SetUp must have filled it. The assert leaves only this
    // helper when the text does not parse; the calling test goes on with a document that failed to
    // load.
    void load(XmlDocClass &doc, const QString &xml)
    {
        doc.Init(QStringLiteral("N"), true);
        doc.SetSchemaCache(outDoc.SchemaCache());
        doc.LoadXml(xml);
        ASSERT_TRUE(doc.XmlError().isEmpty()) << doc.XmlError().toStdString();
    }

    XmlDocClass outDoc;
    XmlDocClass inDoc;
};

TEST_F(ActionViewsTest, CardActionDocumentHasItsCardFieldsMasked)
{
    XmlDocClass doc;
    load(doc, QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" CreditcardNum=\"") + CardNum
                  + QStringLiteral("\" ExpyDate=\"1227\" Track2=\"") + Track2
                  + QStringLiteral("\" GuestNum=\"4711\" TotalAmount=\"12.50\"/>"));
    const QString view = GetMaskedXml(doc);
    EXPECT_FALSE(view.contains(CardNum)) << view.toStdString();
    // The view is a document of its own with the masked values.
    XmlDocClass shown;
    // Loading the view again proves that it is still well-formed XML after the values were
    // replaced.
    load(shown, view);
    shown.SelectRootElement();
    const auto attr = [&](const char *name) { return shown.GetAttrNameVal(QLatin1String(name)).toString(); };
    EXPECT_EQ(attr("CreditcardNum"), masked("CreditcardNum", CardNum));
    EXPECT_EQ(attr("ExpyDate"), masked("ExpyDate", QStringLiteral("1227")));
    EXPECT_EQ(attr("Track2"), masked("Track2", Track2));
    // The check above compares with the output of the same masking function; this one makes sure
    // that the function changed the value at all.
    EXPECT_NE(attr("Track2"), Track2);
    EXPECT_EQ(attr("GuestNum"), u"4711");
    EXPECT_EQ(attr("TotalAmount"), u"12.50");

    // A document that writes an XML declaration is masked all the same.
    XmlDocClass declared;
    // Initialised with an empty text in place of N, the document keeps its XML declaration.
    declared.Init(QString(), true);
    declared.SetSchemaCache(outDoc.SchemaCache());
    declared.LoadXml(QStringLiteral("<?xml version=\"1.0\"?>") + doc.Xml(false, false));
    // Without this the check below could pass on text that had lost its declaration and would only
    // repeat the plain case.
    ASSERT_TRUE(declared.Xml().startsWith(u"<?xml"));
    EXPECT_FALSE(GetMaskedXml(declared).contains(CardNum));

    // A document that is no card action comes back as its text.
    XmlDocClass guest;
    // The value of GuestName looks like a card field, but neither it nor a numbered attribute
    // makes GuestIn a card action.
    load(guest, QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\" DefRef0=\"1\" "
                               "GuestName=\"Track2=\"/>"));
    EXPECT_EQ(GetMaskedXml(guest), guest.Xml());
}

// The view of a document is the masked text of the document written
// indented, whatever its shape: a root alone, with content, a comment or a
// declaration, with values that hold line breaks, tabs and markup.
TEST_F(ActionViewsTest, DocumentViewIsTheMaskedIndentedText)
{
    struct Case
    {
        const char *name;
        bool declared;
        QString text;       // loaded; empty: the document is left empty
        const char *raw;    // a value set afterwards with its control characters
    };
    // Control characters arrive in two ways: as references in loaded text, and raw through
    // SetAttrNameVal. The card rows put the number in the root, in a child item and behind a
    // declaration, and one combines it with a line break set afterwards.
    const Case cases[] = {
        {"root alone", false, QStringLiteral("<GuestIn GuestNum=\"7\" RoomNum=\"\"/>"), nullptr},
        {"references and markup", false,
         QStringLiteral("<GuestIn GuestName=\"a&#9;b&#13;&#10;c &amp; &lt;d&gt; &quot;e&quot; \u00fc\u20ac\"/>"), nullptr},
        {"values set in the program", false, QStringLiteral("<GuestIn GuestNum=\"7\"/>"), "x\ty\r\nz"},
        {"card action", false,
         QStringLiteral("<CcAuthor CreditcardNum=\"") + CardNum + QStringLiteral("\" GuestNum=\"1\"/>"), nullptr},
        {"card action with a line break", false,
         QStringLiteral("<CcAuthor CreditcardNum=\"") + CardNum + QStringLiteral("\" GuestNum=\"1\"/>"), "1\r\n2"},
        {"item", false,
         QStringLiteral("<PostList WSNum=\"1\"><PostListItem RoomNum=\"2\"/></PostList>"), nullptr},
        {"card item", false,
         QStringLiteral("<CcPayOnly WSNum=\"1\"><Item Track2=\"") + Track2 + QStringLiteral("\"/></CcPayOnly>"), nullptr},
        {"text content", false, QStringLiteral("<Note>a\tb</Note>"), nullptr},
        {"comment inside", false, QStringLiteral("<GuestIn GuestNum=\"7\"><!-- c --></GuestIn>"), nullptr},
        {"comment before", false, QStringLiteral("<!-- c --><GuestIn GuestNum=\"7\"/>"), nullptr},
        {"declared", true, QStringLiteral("<GuestIn GuestNum=\"7\"/>"), nullptr},
        {"declared card action", true,
         QStringLiteral("<CcAuthor CreditcardNum=\"") + CardNum + QStringLiteral("\"/>"), nullptr},
        {"empty", false, QString(), nullptr},
    };
    for (const Case &c : cases) {
        // Adds the row's name to each failure in this pass, as the expectations are the same for
        // all rows.
        SCOPED_TRACE(c.name);
        XmlDocClass doc;
        doc.Init(c.declared ? QString() : QStringLiteral("N"), true);
        // The row named empty skips loading, so the view of a document without a root is compared
        // too.
        if (!c.text.isEmpty())
            doc.LoadXml(c.text);
        // The value goes into GuestName on the root, also for the card action, where it stands
        // beside the masked number.
        if (c.raw) {
            doc.SelectRootElement();
            doc.SetAttrNameVal(QStringLiteral("GuestName"), QString::fromLatin1(c.raw));
        }
        // Written first, so that the view cannot take it from the document.
        const QString expected = MaskCardActionText(doc.Xml(true, true));
        EXPECT_EQ(GetMaskedXml(doc), expected);
        // The second call shows that making a view leaves nothing in the document that changes the
        // next one.
        EXPECT_EQ(GetMaskedXml(doc), expected);
        // The expected text comes from the masking code, so for card actions it is itself checked
        // for plain card data; otherwise both sides could agree on an unmasked view.
        if (!c.text.isEmpty() && c.text.startsWith(u"<Cc"))
            EXPECT_FALSE(expected.contains(CardNum) || expected.contains(Track2));
    }
}

TEST_F(ActionViewsTest, CardActionRules)
{
    struct Case
    {
        const char *name;
        const char *xml;
        bool masked;
    };
    // Names starting with Cc or Cp count as card actions, with their case. RoomEquipment counts
    // only when it has a PrinterPort. A CancelRequest is judged by the action it cancels, and
    // without ActionNameReq it is masked, so that doubt leads to hiding. The item row has its card
    // data only in child elements.
    const Case cases[] = {
        {"Cc action", "<CcUsage CreditcardNum=\"4111111111111111\"/>", true},
        {"Cp action", "<CpAuthor CreditcardNum=\"4111111111111111\"/>", true},
        {"lower-case cc", "<ccAuthor CreditcardNum=\"4111111111111111\"/>", false},
        {"RoomEquipment without PrinterPort", "<RoomEquipment ClearText=\"Card 4111111111111111\"/>", false},
        {"RoomEquipment with PrinterPort",
         "<RoomEquipment PrinterPort=\"1\" ClearText=\"Card 4111111111111111\"/>", true},
        {"cancel of a card action",
         "<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" ActionNameReq=\"CcAuthor\" "
         "CreditcardNum=\"4111111111111111\"/>",
         true},
        {"cancel of any action",
         "<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" CreditcardNum=\"4111111111111111\"/>", true},
        {"cancel of a guest action",
         "<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" ActionNameReq=\"GuestIn\" "
         "CreditcardNum=\"4111111111111111\"/>",
         false},
        // A declaration in front changes nothing.
        {"text with a declaration", "<?xml version=\"1.0\"?><CcAuthor CreditcardNum=\"4111111111111111\"/>", true},
        {"item elements",
         "<CcBatchEntered><Item CreditcardNum=\"4111111111111111\"/><Item Track2=\"4111111111111111=2712\"/>"
         "</CcBatchEntered>",
         true},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.xml);
        const QString view = GetMaskedXml(text);
        // Looks only for the plain number, which is enough for the track row as well, because that
        // track starts with the same digits.
        EXPECT_EQ(!view.contains(u"4111111111111111"), c.masked) << c.name << ": " << view.toStdString();
        // The Variant overload must give the same view as the text overload.
        EXPECT_EQ(GetMaskedXml(Variant(text)), view) << c.name;
    }
}

TEST_F(ActionViewsTest, EncipheredValuesAreMaskedAsCryptograms)
{
    // The tag in front marks the value as enciphered. The mask for Cryptogram then applies,
    // although the attribute is CreditcardNum, and the rest of the text stays as it was.
    const QString tagged = QStringLiteral("MorCryptAB|QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=");
    const QString view = GetMaskedXml(QStringLiteral("<CcAuthor CreditcardNum=\"") + tagged + QStringLiteral("\"/>"));
    EXPECT_EQ(view, QStringLiteral("<CcAuthor CreditcardNum=\"") + masked("Cryptogram", tagged)
                        + QStringLiteral("\"/>"));
}

TEST_F(ActionViewsTest, ListGivesTheLongerTextWithTheActionPartMasked)
{
    const QString action = QStringLiteral("<CcAuthor CreditcardNum=\"") + CardNum + QStringLiteral("\"/>");
    // The longer text holds the action between other words. Only the part equal to the second
    // entry is replaced, so the last four digits at the end must survive.
    const QString line = QStringLiteral("Sent: ") + action + QStringLiteral(" to PMS1, card ") + CardNum.right(4);
    const QString view = GetMaskedXml(QStringList{line, action});
    EXPECT_EQ(view, QStringLiteral("Sent: ") + GetMaskedXml(action) + QStringLiteral(" to PMS1, card ")
                        + CardNum.right(4));
    // An action that is no card action leaves the longer text as it is.
    const QString guest = QStringLiteral("<GuestIn GuestNum=\"1\"/>");
    EXPECT_EQ(GetMaskedXml(QStringList{QStringLiteral("x ") + guest, guest}), QStringLiteral("x ") + guest);
}

TEST_F(ActionViewsTest, WhatCannotBeMaskedIsNotShown)
{
    // The attribute value is never closed, so its extent cannot be determined. The view is then a
    // fixed placeholder and not the raw text, and the same holds for a number, an empty list and a
    // list whose entries are both cut off.
    EXPECT_EQ(GetMaskedXml(QStringLiteral("<CcAuthor CreditcardNum=\"4111111111111111/>")), u"<MASKED-DATA>");
    EXPECT_EQ(GetMaskedXml(Variant(12)), u"<MASKED-DATA>");
    EXPECT_EQ(GetMaskedXml(QStringList{}), u"<MASKED-DATA>");
    EXPECT_EQ(GetMaskedXml(QStringList{QStringLiteral("long <CcAuthor Track2=\"4111"), QStringLiteral("<CcAuthor "
                                                                                                     "Track2=\"4111")}),
              u"<MASKED-DATA>");
}

TEST_F(ActionViewsTest, TextAttributeValueByWholeName)
{
    // Track10 stands before Track1 on purpose: a search for the bare letters Track1 would stop
    // there and return ten instead of one.
    const QString text = QStringLiteral("<CcAuthor Track10=\"ten\" Track1=\"one\" ClearText=\"a Track3=x\"/>");
    EXPECT_EQ(GetTextAttrVal(text, QStringLiteral("Track1")), QStringLiteral("one"));
    EXPECT_EQ(GetTextAttrVal(text, QStringLiteral("Track10")), QStringLiteral("ten"));
    EXPECT_EQ(GetTextAttrVal(text, QStringLiteral("Track2")), std::nullopt);
    EXPECT_EQ(GetTextAttrVal(text, QStringLiteral("Track")), std::nullopt);
    // Blanks around the equals sign are accepted. An attribute with an empty value returns an
    // empty text, whereas a missing one returns nullopt, so callers can tell them apart.
    EXPECT_EQ(GetTextAttrVal(QStringLiteral("<A B = \"\"/>"), QStringLiteral("B")), QString());
    // An unclosed value raises an error, because nullopt would wrongly say that the attribute is
    // absent.
    EXPECT_THROW(GetTextAttrVal(QStringLiteral("<A B=\"open/>"), QStringLiteral("B")), RaisedError);
}

TEST_F(ActionViewsTest, CardDataBitsOfTheSchemaSet)
{
    // Builds a small schema in which each field is both declared and used by the element. The
    // single arg() call fills both places of %1.
    const auto schema = [](const char *name, const char *element, std::initializer_list<const char *> fields) {
        QString text = SchemaStartTag(QLatin1String(name)) + ElementTypeStartTag(QLatin1String(element));
        for (const char *field : fields)
            text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(QLatin1String(field));
        return text + QStringLiteral("</ElementType></Schema>");
    };
    struct Case
    {
        const char *name;
        QStringList schemas;
        qint32 bits;
    };
    const QString ccOut = schema("CcAuthorSchema_O", "CcAuthor", {"CreditcardNum", "GuestNum"});
    const QString ccIn = schema("CcAuthorSchema_I", "CcAuthor", {"Track2"});
    const QString ccPlain = schema("CcSettlSchema_O", "CcSettl", {"GuestNum"});
    const QString receipts = schema("RoomEquipmentSchema_I", "RoomEquipment", {"ClearText", "PrinterPort"});
    // The direction follows the schema's ending, and the bits of several schemas are combined.
    // RoomEquipment fields count only beside a card schema: ccPlain has no card field of its own,
    // yet with receipts the result is CardData_Incoming, while receipts alone give CardData_None.
    const Case cases[] = {
        {"outgoing card numbers", {ccOut}, CardData_Outgoing},
        {"both directions", {ccOut, ccIn}, CardData_Incoming | CardData_Outgoing},
        {"receipts through room equipment", {ccPlain, receipts}, CardData_Incoming},
        {"receipts without card schemas", {receipts}, CardData_None},
        {"no card fields", {ccPlain}, CardData_None},
    };
    for (const Case &c : cases) {
        // A new document per row, so that schemas of an earlier row cannot add their bits.
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        for (const QString &text : c.schemas) {
            QString error;
            // A return of 0 means the schema was accepted. Going on after a refusal would report
            // wrong bits instead of the real cause.
            ASSERT_EQ(doc.AddSchemaCache(text, &error), 0) << error.toStdString();
        }
        EXPECT_EQ(GetCardDataMask(doc), c.bits) << c.name;
    }
    // The standard sets filled by SetUp must each show card data in their own direction only.
    EXPECT_EQ(GetCardDataMask(outDoc), CardData_Outgoing);
    EXPECT_EQ(GetCardDataMask(inDoc), CardData_Incoming);
}

TEST_F(ActionViewsTest, OriginAttributeText)
{
    ActionRecord record = testkit::makeRecord("Qor_Out_Action_PostList");
    // WSNum is set but empty and is passed over. SalesOutlet then wins over UserID, although both
    // have a value, and just one attribute is given. A record with none of them set gives an empty
    // text.
    SetRecAttr(record, QStringLiteral("WSNum"), Variant(QString()));
    SetRecAttr(record, QStringLiteral("SalesOutlet"), Variant(u"12"));
    SetRecAttr(record, QStringLiteral("UserID"), Variant(u"7"));
    EXPECT_EQ(GetWsAttrText(record), u"SalesOutlet=\"12\"");
    EXPECT_EQ(GetWsAttrText(testkit::makeRecord("Qor_Out_Action_PostList")), u"");

    XmlDocClass doc;
    load(doc, QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" UserID=\"Waiter_1\"/>"));
    EXPECT_EQ(GetWsAttrText(doc), u"UserID=\"Waiter_1\"");
}

} // namespace
