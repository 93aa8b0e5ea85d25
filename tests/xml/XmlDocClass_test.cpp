// The document class: creating, loading and writing documents, attribute
// coding, the current item and kept nodes, and the selection left after a
// failed load.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"
#include "xml/XmlBuiltText.h"
#include "xml/XmlDocClass.h"
#include "xml/XmlTextCoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// An initialised document as most callers make it.
struct Doc : XmlDocClass
{
    // The default "N" leaves the XML declaration out, so most expected texts can start at the root
    // element. Tests that need the declaration pass an empty string instead.
    explicit Doc(const QString &decl = QStringLiteral("N")) { Init(decl, true); }
};

// Calls f and hands back the RaisedError it throws, so a test can check number, source and
// description after the call. An exception of another type passes through and ends the test.
template<class F>
RaisedError raised(F &&f)
{
    try {
        f();
    } catch (const RaisedError &e) {
        return e;
    }
    // ADD_FAILURE is used because the fatal gtest macros need a function returning void. The test
    // is marked as failed but goes on with the error returned below, whose number is 0 and whose
    // texts are empty.
    ADD_FAILURE() << "no error raised";
    return RaisedError(0, QString(), QString());
}

} // namespace

TEST(XmlDocClassTest, CreateXmlWritesEmptyRootWithOrWithoutDeclaration)
{
    struct Row
    {
        const char *decl;
        const char *expected;
    } rows[] = {
        {"N", "<GuestIn/>"},
        {"", "<?xml version=\"1.0\"?><GuestIn/>"},
        {"n", "<?xml version=\"1.0\"?><GuestIn/>"},
    };
    // Just the capital "N" suppresses the declaration here: "n" gives the same text as the empty
    // string.
    for (const Row &row : rows) {
        XmlDocClass doc;
        // The plain class is used rather than Doc so that the result of Init can be asserted.
        ASSERT_TRUE(doc.Init(QString::fromLatin1(row.decl), true));
        doc.CreateXml(QStringLiteral("GuestIn"));
        EXPECT_EQ(doc.Xml(false, false), QLatin1String(row.expected)) << row.decl;
        // CreateXml makes the new root the current item and the one entry of the item list, so
        // callers can go on without selecting anything.
        EXPECT_EQ(doc.GetElementName(), QStringLiteral("GuestIn"));
        EXPECT_EQ(doc.GetItemCount(), 1);
    }
}

TEST(XmlDocClassTest, CreateXmlWithEmptyNameKeepsDocument)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    // An empty name is skipped without an error and the earlier root stays. A name that is not
    // empty but invalid behaves differently, as the next test shows.
    doc.CreateXml(QString());
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<GuestIn/>"));
}

TEST(XmlDocClassTest, CreateXmlWithInvalidNameLeavesNoRoot)
{
    Doc doc;
    // The name starts with a digit and holds a space. CreateXml reports a bad name as a missing
    // object, while AddElement and AddAttr raise Xml_Parse for theirs.
    EXPECT_EQ(raised([&] { doc.CreateXml(QStringLiteral("1 bad")); }).number(), System_ObjNothing);
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
}

// CreateXml gives what the parse of the declaration and "<name/>" gives:
// the same document, or no root where that text does not parse.
TEST(XmlDocClassTest, CreateXmlEndsAsParsingTheEmptyRoot)
{
    // The first eight names are valid, the others are not. The literal of the eighth is split
    // before its last "e" because that letter is a hex digit and would otherwise be read as part
    // of the \x9f escape.
    const char *const names[] = {"GuestIn", "a", "_x", ":x", "a:b", "x-1.2", "A_b-c.d:e", "Gr\xc3\xbc\xc3\x9f" "e",
                                 "1bad", "a b", "a>b", "a/", "-a", ".a", "a\"b", "a=\"1\" b", "a?"};
    for (const char *utf8 : names) {
        const QString name = QString::fromUtf8(utf8);
        // "N" is compared with a bare root, the empty string with a root after a declaration.
        for (const QString &decl : {QStringLiteral("N"), QString()}) {
            SCOPED_TRACE(std::string(utf8) + (decl.isEmpty() ? " with declaration" : ""));
            XmlDocClass created, parsed;
            created.Init(decl, true);
            parsed.Init(decl, true);
            bool parsedFails = false;
            try {
                // LoadXml takes the declaration from the text it is given, so the text must carry
                // one whenever CreateXml would add one. For "a" and an empty decl the text is
                // <?xml version="1.0"?><a/>.
                parsed.LoadXml((decl.isEmpty() ? QStringLiteral("<?xml version=\"1.0\"?>") : QString())
                               + QLatin1Char('<') + name + QStringLiteral("/>"));
            } catch (const RaisedError &) {
                parsedFails = true;
            }
            bool createdFails = false;
            try {
                created.CreateXml(name);
            } catch (const RaisedError &e) {
                // Only the fact of failure is compared with the parse. The error number of
                // CreateXml is checked on its own because it is not the one a parse raises.
                EXPECT_EQ(e.number(), System_ObjNothing);
                createdFails = true;
            }
            EXPECT_EQ(createdFails, parsedFails);
            // Without a root in both documents there is nothing to compare. Testing both flags
            // also covers a mismatch, which the non-fatal check above has reported already.
            if (createdFails || parsedFails)
                continue;
            // The format flag has three states: empty writes the document as stored, false writes
            // it compact and true writes it indented.
            for (const Variant &format : {Variant(), Variant(false), Variant(true)})
                for (bool escape : {false, true})
                    EXPECT_EQ(created.Xml(format, escape), parsed.Xml(format, escape));
            EXPECT_EQ(created.GetElementName(), name);
            // Adding an attribute without selecting first shows that the root is the current item
            // in both documents and that the created tree can be changed like a parsed one.
            created.AddAttr(QStringLiteral("x"), Variant(QStringLiteral("1")));
            parsed.AddAttr(QStringLiteral("x"), Variant(QStringLiteral("1")));
            EXPECT_EQ(created.Xml(false), parsed.Xml(false));
        }
    }
}

// Element and attribute names come back as stored whatever was asked
// before: more names than a table of recent names holds, names that differ
// in one character or in length only, long and non-ASCII ones.
TEST(XmlDocClassTest, NamesReadBackAsStoredAmongManyOthers)
{
    QStringList names;
    for (int i = 0; i < 700; ++i)
        names << QStringLiteral("N%1").arg(i);
    // The three GuestNum names differ in length only, as do the runs of "a". A lookup that
    // compared just a common beginning, or a limited number of characters, would return the wrong
    // one.
    names << QStringLiteral("GuestNum") << QStringLiteral("GuestNum1") << QStringLiteral("GuestNu")
          << QStringLiteral("Gr\u00fc\u00dfe") << QStringLiteral("\u20ac") << QString(47, QLatin1Char('a'))
          << QString(48, QLatin1Char('a')) << QString(49, QLatin1Char('a')) << QString(300, QLatin1Char('b'));
    Doc doc;
    // The first round asks for the names in order, the second backwards. At the turn a name comes
    // again at once, and towards the end come those asked for longest ago.
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names.at(round == 0 ? i : names.size() - 1 - i);
            doc.CreateXml(name);
            // The attribute name begins with the whole element name and is one character longer,
            // so the two are near misses of each other. CreateXml has just replaced the root, so
            // this attribute has number 0.
            doc.AddAttr(name + QStringLiteral("x"), Variant(QStringLiteral("1")));
            ASSERT_EQ(doc.GetElementName(), name);
            ASSERT_EQ(doc.GetAttrName(0), name + QStringLiteral("x"));
            // The name is read once more by its position in the item list, where the new root is
            // item 0.
            ASSERT_EQ(doc.GetItemName(0), name);
        }
    }
}

// Attribute values read back as stored whatever was read before: more short
// values than are kept, values of one length or with one end alike, coded
// control characters, and bytes that also stand as a name (a name is never
// decoded, a value always).
TEST(XmlDocClassTest, ValuesReadBackAsStoredAmongManyOthers)
{
    QStringList values;
    // The products run from "0" to "5535381", so the values differ in length as well as in digits.
    for (int i = 0; i < 700; ++i)
        values << QString::number(i * 7919);
    // The pairs differ in the last character, the first, the length, or just in the middle: the
    // two values of twenty characters share their first fifteen and last four. Comparing length
    // and ends alone would confuse them.
    values << QStringLiteral("G#4711") << QStringLiteral("G#4712") << QStringLiteral("H#4711")
           << QStringLiteral("a\u0001") << QStringLiteral("a\t") << QStringLiteral("\u00e9t\u00e9")
           << QString(15, QLatin1Char('v')) << QString(16, QLatin1Char('v')) << QString(17, QLatin1Char('v'))
           << QStringLiteral("0123456789abcdef0123") << QStringLiteral("0123456789abcdeX0123");
    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString &value = values.at(round == 0 ? i : values.size() - 1 - i);
            // The same attribute is overwritten each time, so a value remembered from an earlier
            // pass would show up at once in the reads below.
            doc.SetAttrNameVal(QStringLiteral("v"), Variant(value));
            ASSERT_EQ(doc.GetAttrNameVal(QStringLiteral("v")).toString(), value);
            // Reading by number must give the same decoded text as reading by name.
            ASSERT_EQ(doc.GetAttrNumVal(0).toString(), value);
        }
    }
    // The same bytes as a name and as a value.
    const QString name = QStringLiteral("a\uF8E1");
    // U+0001 is stored as U+F8E1, that is 0xF8E0 plus 1. The value set below therefore has the
    // same stored bytes as the element name.
    Doc named;
    named.CreateXml(name);
    named.SetAttrNameVal(QStringLiteral("v"), Variant(QStringLiteral("a\u0001")));
    // Name and value are read in turn, twice, so each is also read after the other. If the two
    // shared a remembered text, the name would come back decoded or the value coded.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(named.GetElementName(), name);
        EXPECT_EQ(named.GetAttrNameVal(QStringLiteral("v")).toString(), QStringLiteral("a\u0001"));
    }
}

TEST(XmlDocClassTest, ControlCharactersInAttributesAreCodedAndDecoded)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    // A control character is stored as 0xF8E0 plus its code: carriage return 0x0D becomes U+F8ED
    // and line feed 0x0A becomes U+F8EA. Unlike a raw line break, these survive the white space
    // normalisation that XML applies to attribute values.
    doc.SetAttrNameVal(QStringLiteral("GuestName"), QStringLiteral("Line1\r\nLine2"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestName")).toString(), QStringLiteral("Line1\r\nLine2"));
    // The second argument asks for non-ASCII characters as numeric references, which is how the
    // two coded characters appear here.
    EXPECT_EQ(doc.Xml(false, true), QStringLiteral("<GuestIn GuestName=\"Line1&#xF8ED;&#xF8EA;Line2\"/>"));
    // Stored coded: the uncoded document text carries U+F8ED U+F8EA.
    EXPECT_TRUE(doc.Xml(false, false).contains(QString(QChar(0xF8ED)) + QChar(0xF8EA)));

    Doc back;
    // The references turn back into the coded characters on loading, and the attribute readers
    // then decode them. Both the read by name and the read by number must do so.
    back.LoadXml(doc.Xml(false, true));
    EXPECT_EQ(back.GetAttrNameVal(QStringLiteral("GuestName")).toString(), QStringLiteral("Line1\r\nLine2"));
    EXPECT_EQ(back.GetAttrNumVal(0).toString(), QStringLiteral("Line1\r\nLine2"));
}

TEST(XmlDocClassTest, AllAttributesReadInOnePassAsOneByOne)
{
    Doc doc;
    // The value is given in its coded form, so the pass over the attributes has decoding to do,
    // and the empty attribute shows that an empty value is visited too.
    doc.LoadXml(QStringLiteral("<GuestIn RoomNum=\"1\" GuestName=\"Line1&#xF8ED;&#xF8EA;Line2\" Empty=\"\"/>"));
    doc.SelectRootElement();
    std::vector<std::pair<QString, QString>> attrs;
    // The callback gets the name as UTF-8 bytes but the value as decoded text. Both are copied
    // into the vector, so nothing depends on the name pointer after the call.
    doc.ForEachAttr([&](const char *name, QString value) { attrs.emplace_back(QString::fromUtf8(name), value); });
    // A fatal check, because the loop and the access to attrs[1] below rely on the two counts
    // being equal.
    ASSERT_EQ(attrs.size(), std::size_t(doc.AttrItemNum()));
    for (qint32 i = 0; i < doc.AttrItemNum(); ++i) {
        EXPECT_EQ(attrs[std::size_t(i)].first, doc.GetAttrName(i));
        EXPECT_EQ(attrs[std::size_t(i)].second, doc.GetAttrNumVal(i).toString());
    }
    EXPECT_EQ(attrs[1].second, QStringLiteral("Line1\r\nLine2"));
}

// Appended attributes read and write as added ones: coded control
// characters, no value dropped, bad names refused.
TEST(XmlDocClassTest, AppendedAttributesAreWrittenAsAddedOnes)
{
    Doc added;
    Doc appended;
    for (Doc *doc : {&added, &appended}) {
        doc->CreateXml(QStringLiteral("GuestIn"));
        // An empty string is a value and is written as Empty="". That differs from the empty
        // Variant further down, which writes nothing.
        for (const auto &[name, value] : {std::pair{"RoomNum", "12"}, std::pair{"Empty", ""},
                                          std::pair{"GuestName", "Line1\r\nLine2 <&\"\u00e9>"}}) {
            if (doc == &added)
                doc->AddAttr(QLatin1String(name), QString::fromUtf8(value));
            else
                doc->AppendAttr(QLatin1String(name), QString::fromUtf8(value));
        }
        doc->AddElement(QStringLiteral("Item"));
    }
    // The texts are compared escaped, so a difference in coding, escaping or attribute order would
    // show.
    EXPECT_EQ(appended.Xml(false, true), added.Xml(false, true));
    appended.SelectRootElement();
    // An empty Variant is no value, so the call is skipped without an error and the count stays at
    // three.
    appended.AppendAttr(QStringLiteral("NoValue"), Variant());
    EXPECT_EQ(appended.AttrItemNum(), 3);
    EXPECT_EQ(appended.GetAttrNameVal(QStringLiteral("GuestName")).toString(),
              QString::fromUtf8("Line1\r\nLine2 <&\"\u00e9>"));
    // The name is refused before the tree is changed: the count is still three afterwards.
    const RaisedError error = raised([&] { appended.AppendAttr(QStringLiteral("1bad"), QStringLiteral("x")); });
    EXPECT_EQ(error.number(), Xml_Parse);
    EXPECT_EQ(appended.AttrItemNum(), 3);
}

// A document written as text and parsed once holds what the attribute and
// element members write: every value reads back as given, and the document
// is written out alike, with or without a declaration.
TEST(XmlDocClassTest, BuiltTextLoadsAsTheMembersWriteIt)
{
    // The values take in both ends of the coded control range, a character that already lies in
    // the range used for coding, a character beyond the basic plane, a lone surrogate half, and
    // texts that look like references or the end of a section.
    const QString values[] = {
        QStringLiteral("12"),
        QString::fromUtf8("Line1\r\nLine2 <&\"\u00e9>'"),
        QStringLiteral("tab\there &amp; &#65; ]]>"),
        QString(QChar(0)) + QStringLiteral("nul") + QChar(0x1F) + QChar(0xF8E5),
        QString::fromUtf8("\U0001F600 \u4e2d") + QChar(0xD800) + QStringLiteral("lone"),
        QString(300, QLatin1Char('x')) + QLatin1Char('&'),
        QStringLiteral("a<b&c\"d>e'f ]]> &amp;"),
    };
    for (const QString decl : {QStringLiteral("N"), QStringLiteral("Y")}) {
        Doc members(decl);
        members.CreateXml(QStringLiteral("GuestIn"));
        // An empty prefix sets the plain xmlns declaration. It is written before the other
        // attributes on both sides, because the documents are compared as text and attribute order
        // counts.
        members.SetNameSpace(QString(), QStringLiteral("x-schema:GuestInSchema_O"));
        XmlBuiltText text;
        text.startElement("GuestIn");
        text.attribute("xmlns", u"x-schema:GuestInSchema_O");
        for (int i = 0; i < int(std::size(values)); ++i) {
            const QString name = QStringLiteral("A%1").arg(i);
            // The same name and value go to both sides: the member codes and stores the value in
            // the tree, the builder writes it straight into the text.
            members.AppendAttr(name, values[i]);
            text.attribute(name.toUtf8(), values[i]);
        }
        // Ends the start tag of GuestIn so that child elements can follow. The attributes of the
        // element have to be written before this call.
        text.endStartTag();
        for (int i = 0; i < 2; ++i) {
            // AddElement adds below the current item, so the root is selected first and both items
            // become its children.
            members.SelectRootElement();
            members.AddElement(QStringLiteral("Item"));
            text.startElement("Item");
            text.endEmptyElement();
        }
        // The path matches both items and the first becomes the current one, so RoomNum goes into
        // that item alone.
        members.SelectItemList(QStringLiteral("//Item"));
        members.AppendAttr(QStringLiteral("RoomNum"), values[1]);
        // This text lacks the RoomNum of the first item, so it is not compared as a whole. It is
        // loaded further down just to read one value back.
        text.endElement("GuestIn");
        // The item's attribute goes into the first item.
        XmlBuiltText withItemValue;
        withItemValue.startElement("GuestIn");
        withItemValue.attribute("xmlns", u"x-schema:GuestInSchema_O");
        for (int i = 0; i < int(std::size(values)); ++i)
            withItemValue.attribute(QStringLiteral("A%1").arg(i).toUtf8(), values[i]);
        // The builder writes strictly forward, so the item attribute cannot be added to the
        // finished text above. The whole document is built again with it in place.
        withItemValue.endStartTag();
        withItemValue.startElement("Item");
        withItemValue.attribute("RoomNum", values[1]);
        withItemValue.endEmptyElement();
        withItemValue.startElement("Item");
        withItemValue.endEmptyElement();
        withItemValue.endElement("GuestIn");

        Doc built(decl);
        // After loading, the root is the current item, so its attributes can be read below without
        // selecting it.
        built.LoadBuilt(withItemValue);
        // Each format is compared with and without escaping, which makes six texts for each
        // declaration setting.
        for (const Variant format : {Variant(false), Variant(true), Variant()})
            for (const bool escape : {false, true})
                EXPECT_EQ(built.Xml(format, escape), members.Xml(format, escape));
        // The members document still has its first item selected from above. Without this step the
        // loop below would read the attributes of that item instead of the root's.
        members.SelectRootElement();
        EXPECT_EQ(built.GetElementName(), QStringLiteral("GuestIn"));
        // The schema name is what follows "x-schema:" in the default namespace, here
        // GuestInSchema_O.
        EXPECT_EQ(built.SchemaName(), QStringLiteral("GuestInSchema_O"));
        for (int i = 0; i < int(std::size(values)); ++i)
            EXPECT_EQ(built.GetAttrNameVal(QStringLiteral("A%1").arg(i)).toString(),
                      members.GetAttrNameVal(QStringLiteral("A%1").arg(i)).toString())
                << i;
        Doc plain(decl);
        plain.LoadBuilt(text);
        // Checked against the input itself, not the other document: line break, markup characters,
        // quotes and the accented letter must all come back.
        EXPECT_EQ(plain.GetAttrNameVal(QStringLiteral("A1")).toString(), values[1]);
    }
}

TEST(XmlDocClassTest, NamesAreCheckedAsTheMembersCheckThem)
{
    // A colon is allowed inside a name, and so are letters beyond ASCII; dots, hyphens and digits
    // may follow the first character.
    for (const char *name : {"RoomNum", "a:b", "_x.1-2", "\xc3\xa9t\xc3\xa9"})
        EXPECT_TRUE(XmlDocClass::IsXmlName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", "1bad", "a b", "a<b", "-x"}) {
        EXPECT_FALSE(XmlDocClass::IsXmlName(QString::fromUtf8(name))) << name;
        // The second argument names the member the check speaks for. With "AppendAttr" the error
        // must equal the one that member raises, which the comparisons of source and description
        // below confirm.
        const RaisedError byCheck = raised([&] { XmlDocClass::CheckName(QString::fromUtf8(name), "AppendAttr"); });
        EXPECT_EQ(byCheck.number(), Xml_Parse) << name;
        // CheckName refuses the empty name, but AppendAttr would skip it and raise nothing, so
        // there would be no error to compare.
        if (*name) { // the member skips an empty name
            Doc doc;
            doc.CreateXml(QStringLiteral("Root"));
            const RaisedError byMember = raised([&] { doc.AppendAttr(QString::fromUtf8(name), QStringLiteral("v")); });
            EXPECT_EQ(byCheck.number(), byMember.number()) << name;
            EXPECT_EQ(byCheck.source(), byMember.source()) << name;
            EXPECT_EQ(byCheck.description(), byMember.description()) << name;
        }
    }
}

TEST(XmlDocClassTest, FindNameTellsAttributeFromText)
{
    // An attribute name wins over text when both are present, as in the second case. Text counts
    // when the name is only part of it. Attribute values, longer attribute names such as "Keys",
    // and element names do not count.
    const struct
    {
        const char *xml;
        XmlDocClass::NameUse use;
    } cases[] = {
        {"<A><B Other=\"1\" Key=\"2\"/></A>", XmlDocClass::NameUse::AsAttribute},
        {"<A Key=\"1\">Key</A>", XmlDocClass::NameUse::AsAttribute},
        {"<A><B>the Key</B></A>", XmlDocClass::NameUse::InText},
        {"<A><![CDATA[Key]]></A>", XmlDocClass::NameUse::InText},
        {"<A Other=\"Key\" Keys=\"1\"/>", XmlDocClass::NameUse::Nowhere},
        {"<Key/>", XmlDocClass::NameUse::Nowhere},
    };
    for (const auto &c : cases) {
        Doc doc;
        doc.LoadXml(QLatin1String(c.xml));
        EXPECT_EQ(doc.FindName(QStringLiteral("Key")), c.use) << c.xml;
    }
}

TEST(XmlDocClassTest, CodingRoutinesKeepTheirBounds)
{
    // The coded range runs from U+F8E0 to U+F8FF, one place for each code from 0 to 0x1F. Here
    // 0xF8E0 plus 0x1F gives 0xF8FF, and the tab, code 9, gives 0xF8E9.
    EXPECT_EQ(EncodeCtrlChars(QString(QChar(0x1F))), QString(QChar(0xF8FF)));
    EXPECT_EQ(EncodeCtrlChars(QStringLiteral("\t")), QString(QChar(0xF8E9)));
    // These are the characters just below and just above the coded range. Decoding must leave them
    // alone, or ordinary text would be changed.
    const QString outside = QString(QChar(0xF8DF)) + QChar(0xF900);
    EXPECT_EQ(DecodeCtrlChars(outside), outside);
    // The lower bound belongs to the range: U+F8E0 decodes to the NUL character, which the QString
    // holds as a normal character.
    EXPECT_EQ(DecodeCtrlChars(QString(QChar(0xF8E0))), QString(QChar(0)));
    // References are written in upper case hex without leading zeros, so U+00FC becomes &#xFC; and
    // not &#x00FC;.
    EXPECT_EQ(EscapeNonAscii(QStringLiteral("\u00FC\u20AC")), QStringLiteral("&#xFC;&#x20AC;"));
}

TEST(XmlDocClassTest, CharactersOutsideTheBasicPlaneBecomeOneReference)
{
    // U+1F600 is one character: one reference of its code point keeps the
    // text well-formed (two references of surrogate halves would not be).
    const QString smile = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(EscapeNonAscii(smile), QStringLiteral("&#x1F600;"));

    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    doc.SetAttrNameVal(QStringLiteral("GuestName"), QStringLiteral("M\u00FCller ") + smile);
    const QString text = doc.Xml(false, true);
    // Both kinds of character are mixed in one value: one reference for the u with two dots and
    // one for the pair of units.
    EXPECT_EQ(text, QStringLiteral("<GuestIn GuestName=\"M&#xFC;ller &#x1F600;\"/>"));
    Doc back;
    back.LoadXml(text);
    EXPECT_EQ(back.GetAttrNameVal(QStringLiteral("GuestName")).toString(), QStringLiteral("M\u00FCller ") + smile);
}

TEST(XmlDocClassTest, EmptyAndNullValuesChangeNothing)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    doc.SetAttrNameVal(QStringLiteral("RoomNum"), QStringLiteral("101"));
    // Both the empty Variant and the null one count as no value. The existing RoomNum keeps its
    // 101 and GuestNum is not created.
    for (const Variant &nothing : {Variant(), Variant::null()}) {
        doc.SetAttrNameVal(QStringLiteral("RoomNum"), nothing);
        doc.AddAttr(QStringLiteral("GuestNum"), nothing);
    }
    // An empty attribute name is skipped too, even with a real value, and raises nothing.
    doc.AddAttr(QString(), QStringLiteral("x"));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<GuestIn RoomNum=\"101\"/>"));
    // A missing attribute reads as null, which is what makes the version with a default return
    // "dflt" on the next line.
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("Missing")).isNull());
    EXPECT_EQ(doc.GetAttrNameValueAsString(QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(doc.GetAttrNameValueAsString(QStringLiteral("RoomNum"), QStringLiteral("dflt")), QStringLiteral("101"));
}

TEST(XmlDocClassTest, NoCurrentItemReadsEmpty)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<A><B/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/B")));
    // The list holds one item, so stepping on finds nothing and leaves no current item. The
    // remaining checks depend on that state.
    EXPECT_FALSE(doc.SelectNextItem());
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("x")).isEmpty());
    // With no current item the default is not used and the result is empty. The default stands in
    // just for an attribute missing from an existing item.
    EXPECT_EQ(doc.GetAttrNameValueAsString(QStringLiteral("x"), QStringLiteral("dflt")), QString());
    // Reading without a current item is quiet, but writing raises an error, so a value cannot get
    // lost unnoticed.
    EXPECT_EQ(raised([&] { doc.SetAttrNameVal(QStringLiteral("x"), 1); }).number(), System_ObjNothing);
}

TEST(XmlDocClassTest, AddElementWritesValuesThatAreNotEmpty)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("R"));
    // Whether a value is written depends on its type: the number 0, false and an empty string
    // leave the element without content, while the text "0" is written.
    doc.AddElement(QStringLiteral("Zero"), 0);
    doc.AddElement(QStringLiteral("Blank"), QString());
    doc.AddElement(QStringLiteral("No"), false);
    doc.AddElement(QStringLiteral("Text0"), QStringLiteral("0"));
    // Element text is not coded the way attribute values are. The character is stored as given,
    // and GetElementVal below returns it unchanged.
    doc.AddElement(QStringLiteral("Ctrl"), QString(QChar(0xF8ED)));
    // AddElement does not move the selection, so the five elements become siblings below R.
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("R"));
    EXPECT_EQ(doc.Xml(false, false),
              QStringLiteral("<R><Zero/><Blank/><No/><Text0>0</Text0><Ctrl>\uF8ED</Ctrl></R>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./R/Ctrl")));
    EXPECT_EQ(doc.GetElementVal().toString(), QString(QChar(0xF8ED)));
    // GetElementXml does decode the range, so U+F8ED appears as a carriage return here although
    // GetElementVal returned it as stored.
    EXPECT_EQ(doc.GetElementXml(), QStringLiteral("<Ctrl>\r</Ctrl>"));
}

TEST(XmlDocClassTest, FormattedTextIsIndentedAndCompactTextIsOneLine)
{
    // The document is initialised to have a declaration, but the loaded text has none. The
    // formatted text below starts with one; the compact text shows the tree without it.
    Doc doc{QString()};
    doc.LoadXml(QStringLiteral("<PostList WSNum=\"1\"><PostListItem RoomNum=\"101\"/><Note>a b</Note>"
                               "<PostListItem RoomNum=\"102\"><!--x--></PostListItem></PostList>"));
    // Elements that hold only text stay on one line, children are indented by a tab, and lines end
    // in carriage return and line feed with none after the last. The comment is left out, so the
    // item that held it is written as an empty element.
    EXPECT_EQ(doc.Xml(true, true), QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                                                  "<PostList WSNum=\"1\">\r\n"
                                                  "\t<PostListItem RoomNum=\"101\"/>\r\n"
                                                  "\t<Note>a b</Note>\r\n"
                                                  "\t<PostListItem RoomNum=\"102\"/>\r\n"
                                                  "</PostList>"));
    // The document and the selection are untouched by formatting.
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("PostList"));
    // The compact text still has the comment, so formatting dropped it from the output and not
    // from the tree.
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<PostList WSNum=\"1\"><PostListItem RoomNum=\"101\"/>"
                                                    "<Note>a b</Note><PostListItem RoomNum=\"102\"><!--x-->"
                                                    "</PostListItem></PostList>"));
}

TEST(XmlDocClassTest, FormattedEmptyRootStaysOnOneLine)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("LinkAlive"));
    doc.SetAttrNameVal(QStringLiteral("Date"), QStringLiteral("251219"));
    // A root without children gets no line breaks even when formatting is asked for, so a short
    // message stays a single line.
    EXPECT_EQ(doc.Xml(true, true), QStringLiteral("<LinkAlive Date=\"251219\"/>"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Date")).toString(), QStringLiteral("251219"));
}

TEST(XmlDocClassTest, MalformedTextFailsWithLineAndLeavesNothingSelected)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<Old a=\"1\"><Child/></Old>"));
    // A child is selected on purpose, so that the failed load below has a current item and an item
    // list to clear.
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./Old/Child")));
    // The end tag of A stands in the third line, where B is still open. Lines are counted from 1,
    // hence the 3 expected below.
    const RaisedError e = raised([&] { doc.LoadXml(QStringLiteral("<A>\n<B>\n</A>")); });
    EXPECT_EQ(e.number(), Xml_Parse);
    EXPECT_EQ(e.source(), QStringLiteral("XmlDocClass/LoadXml"));
    EXPECT_TRUE(e.description().endsWith(QStringLiteral("\r\nIn Line:3"))) << e.description().toStdString();
    // The same message stays available from the document after the error has been caught.
    EXPECT_EQ(doc.XmlError(), e.description());
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
    // The old tree is gone, and so is every handle into it.
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("a")).isEmpty());
    // The item list is emptied along with the tree, so no count or position can lead to a freed
    // node.
    EXPECT_EQ(doc.GetItemCount(), 0);
    EXPECT_EQ(raised([&] { doc.GetElementName(); }).number(), System_ObjNothing);
    // The document can be used again after a failure, and a load that succeeds clears the stored
    // error text.
    doc.LoadXml(QStringLiteral("<New/>"));
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("New"));
    EXPECT_TRUE(doc.XmlError().isEmpty());
}

TEST(XmlDocClassTest, MissingFileFailsAsResourceNotFound)
{
    Doc doc;
    // A file that cannot be found raises Xml_Schema, which lets callers tell it from a file with
    // bad content, for which Xml_Parse is raised.
    const RaisedError e = raised([&] { doc.LoadXmlUrl(QStringLiteral("/nonexistent/Qor5Config.Xml")); });
    EXPECT_EQ(e.number(), Xml_Schema);
    EXPECT_EQ(e.source(), QStringLiteral("XmlDocClass/LoadXmlUrl"));
    // A web address is refused with the same number as a missing file.
    EXPECT_EQ(raised([&] { doc.LoadXmlUrl(QStringLiteral("http://example.com/a.xml")); }).number(), Xml_Schema);
}

TEST(XmlDocClassTest, SavedFileLoadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf.xml"));
    Doc doc{QString()};
    doc.CreateXml(QStringLiteral("QOR5"));
    doc.AddElement(QStringLiteral("QOR1"));
    // AddElement left the root selected, so the attribute lands on QOR5 and not on the new child.
    doc.SetAttrNameVal(QStringLiteral("Name"), QStringLiteral("K\u00F6ln"));
    doc.SaveXmlUrl(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes on disk are checked directly: the umlaut is written as UTF-8 and not as a
    // reference, the text is indented, and the file ends with a line end, which formatted text
    // from Xml does not have.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<QOR5 Name=\"K\u00F6ln\">\r\n\t<QOR1/>\r\n</QOR5>\r\n"));
    Doc back;
    back.LoadXmlUrl(path);
    EXPECT_EQ(back.GetAttrNameVal(QStringLiteral("Name")).toString(), QStringLiteral("K\u00F6ln"));
    // The line breaks and tabs between the elements are not kept on loading, so the compact text
    // has no trace of them. The declaration comes from the file although this document was
    // initialised with "N".
    EXPECT_EQ(back.Xml(false, false), QStringLiteral("<?xml version=\"1.0\"?><QOR5 Name=\"K\u00F6ln\"><QOR1/></QOR5>"));
}

TEST(XmlDocClassTest, KeptNodeIsInsertedOnceThenMoved)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<A><B x=\"1\"><C/></B><D/></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/B")));
    // With false the copy takes the element and its attributes but not its children, so C is
    // missing from the copy in the result.
    doc.NodeClone(false);
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/D")));
    // The first append puts the kept copy into D.
    doc.NodeAppend();
    doc.SelectRootElement();
    // The document holds on to the same node, so a second append moves it instead of making
    // another one. It leaves D and becomes the last child of the root, as the expected text shows.
    doc.NodeAppend();
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<A><B x=\"1\"><C/></B><D/><B x=\"1\"/></A>"));
}

TEST(XmlDocClassTest, NodeFromAnotherDocumentIsTakenIn)
{
    Doc from;
    from.LoadXml(QStringLiteral("<A><B x=\"1\"><C/></B></A>"));
    ASSERT_TRUE(from.SelectItemList(QStringLiteral("./A/B")));
    // With true the children are copied as well, so C comes along.
    const XmlNode node = from.NodeGet(true);
    from.LoadXml(QStringLiteral("<Other/>")); // the copy outlives its source tree
    Doc to;
    to.CreateXml(QStringLiteral("T"));
    // The node goes below the current item of the receiving document, here the root T.
    to.NodeAppend(node);
    EXPECT_EQ(to.Xml(false, false), QStringLiteral("<T><B x=\"1\"><C/></B></T>"));
}

TEST(XmlDocClassTest, NamespaceDeclarationsAndSchemaName)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("GuestIn"));
    doc.SetSchemaName(QStringLiteral("GuestInSchema_O")); // not cached: no change
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<GuestIn/>"));
    // The prefix is given with its colon and read back the same way. The default namespace is a
    // separate declaration and is still unset two lines further down.
    doc.SetNameSpace(QStringLiteral(":cpos"), QStringLiteral("urn:x"));
    EXPECT_EQ(doc.NameSpace(QStringLiteral(":cpos")), QStringLiteral("urn:x"));
    EXPECT_TRUE(doc.NameSpace(QString()).isEmpty());
    // A default namespace that does not begin with "x-schema:" gives no schema name, and no error
    // either.
    doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"urn:other\"/>"));
    EXPECT_TRUE(doc.SchemaName().isEmpty());
}

TEST(XmlDocClassTest, MembersBeforeInitFail)
{
    XmlDocClass doc;
    // Without Init there is nothing to load into, so loading raises an error, whereas selecting
    // just reports that nothing was found.
    EXPECT_EQ(raised([&] { doc.LoadXml(QStringLiteral("<A/>")); }).number(), System_ObjNothing);
    EXPECT_FALSE(doc.SelectItemList(QStringLiteral("./A")));
}

TEST(XmlDocClassTest, NamesThatCannotStandInATagAreRefused)
{
    Doc doc;
    doc.CreateXml(QStringLiteral("QOR5"));
    // Each name would break the tag it is written into: a slash, a leading digit, a space and a
    // quote. Elements and attributes are checked alike.
    for (const char *name : {"PARSE/Sub", "1st", "a b", "x\"y"}) {
        EXPECT_EQ(raised([&] { doc.AddElement(QString::fromUtf8(name)); }).number(), Xml_Parse) << name;
        EXPECT_EQ(raised([&] { doc.AddAttr(QString::fromUtf8(name), 1); }).number(), Xml_Parse) << name;
        EXPECT_EQ(raised([&] { doc.SetAttrNameVal(QString::fromUtf8(name), 1); }).number(), Xml_Parse) << name;
    }
    // None of the twelve refused calls left anything behind in the tree.
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<QOR5/>"));
}

// Names and values go into the tree's UTF-8 on two roads: plain ASCII byte
// by byte, anything else through the full conversion. Both must find the
// same attribute again and store the same text.
TEST(XmlDocClassTest, AttributeNamesAndValuesKeepTheirTextOnEitherRoad)
{
    const struct
    {
        const char *name;
        const char *value; // UTF-8
        const char *written;
    } cases[] = {
        {"Room", "1204", "1204"},
        {"K\xC3\xB6ln", "ja", "ja"},                           // name beyond ASCII
        {"Name", "M\xC3\xBCller", "M&#xFC;ller"},              // value beyond ASCII
        {"Text", "a\tb", "a&#xF8E9;b"},                         // control character coded
        {"Mixed", "\xE2\x82\xAC\x01", "&#x20AC;&#xF8E1;"},   // both at once
        {"Empty", "", ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString value = QString::fromUtf8(c.value);
        Doc doc;
        doc.CreateXml(QStringLiteral("A"));
        // Attributes before and after the one under test show that it is found by its own name and
        // keeps its place.
        doc.AddAttr(QStringLiteral("First"), QStringLiteral("1"));
        doc.AddAttr(name, value);
        doc.AddAttr(QStringLiteral("Last"), QStringLiteral("2"));
        EXPECT_EQ(doc.GetAttrNameVal(name).toString(), value) << c.name;
        // The name stays as characters even when escaping is asked for, because XML does not allow
        // references inside a name. Just the value is written with them.
        EXPECT_EQ(doc.Xml(false, true), QStringLiteral("<A First=\"1\" %1=\"%2\" Last=\"2\"/>")
                                            .arg(name, QLatin1String(c.written)))
            << c.name;
        // Written again, the attribute is replaced where it stands.
        doc.AddAttr(name, QStringLiteral("again"));
        // Replacing must not append a second attribute of the same name, so there are still three
        // and the replaced one is still number 1.
        EXPECT_EQ(doc.AttrItemNum(), 3) << c.name;
        EXPECT_EQ(doc.GetAttrName(1), name) << c.name;
        EXPECT_EQ(doc.GetAttrNumVal(1).toString(), QStringLiteral("again")) << c.name;
    }
    // A name that holds a NUL matches no attribute, not even the one its
    // first part names, and cannot be written.
    Doc doc;
    doc.CreateXml(QStringLiteral("A"));
    doc.AddAttr(QStringLiteral("Ab"), QStringLiteral("1"));
    const QString withNul = QStringLiteral("Ab") + QChar(0) + QStringLiteral("c");
    // Taken as a C string, the name would end at the NUL and match "Ab". It has to read like a
    // missing attribute instead.
    EXPECT_TRUE(doc.GetAttrNameVal(withNul).isNull());
    EXPECT_EQ(raised([&] { doc.AddAttr(withNul, 2); }).number(), Xml_Parse);
    EXPECT_EQ(doc.Xml(false, true), QStringLiteral("<A Ab=\"1\"/>"));
}

// A document that keeps the results of plain paths must select what a
// document that keeps nothing selects, however elements are added below
// selected nodes (the kept results of other nodes stay, those a new element
// changes are dropped) and removed.
TEST(XmlDocClassTest, KeptSelectionsMatchAFreshQueryThroughEveryChange)
{
    // The paths reach the same nodes in different ways: absolute, relative, at any depth, with a
    // parent or self step, with a wildcard and with a slash at the end. Some, such as ./R/A/B/C/A,
    // match only after elements have been added.
    const char *const paths[] = {"./R/A",     "./R/A/B",   "R/A/B/C", "/R/X",    "./R/X/A", "//B",
                                 ".//A/B",    "./R/A/..",  "./R/A/.", "./R",     "R/A/B/",  "./R/A/B/C/A",
                                 "//A/B/C",   "./R/X/A/B", "./R/*",   "./R/A/X", "R"};
    const char *const names[] = {"A", "B", "C", "X"};
    const QString start = QStringLiteral("<R><A><B/></A><A/><X/></R>");
    Doc kept;
    Doc plain;
    // The two documents differ in this setting alone. The plain one gives the expected answer at
    // each step.
    kept.setKeepsSelections(true);
    kept.LoadXml(start);
    plain.LoadXml(start);
    // Returns the paths of the selected items in list order, or an empty list when nothing
    // matches. Selecting also sets the current item, which the changes below act on.
    const auto selection = [](XmlDocClass &doc, const QString &path) {
        QStringList items;
        if (doc.SelectItemList(path))
            for (qint32 i = 0; i < doc.GetItemCount(); ++i)
                items << doc.GetItemPath(i);
        return items;
    };
    // The numbers come from a fixed seed, so each run takes the same steps and a reported step can
    // be reached again.
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        // The unsigned multiplication wraps around by design. The upper bits are used because the
        // low bits of such a generator repeat after a short period.
        return (seed >> 16) % bound;
    };
    const quint32 pathCount = quint32(std::size(paths));
    for (int step = 0; step < 3000; ++step) {
        const QString path = QLatin1String(paths[next(pathCount)]);
        // The path is selected in both documents, plain first, so both have the same current item
        // before either is changed.
        const QStringList expected = selection(plain, path);
        ASSERT_EQ(selection(kept, path), expected) << "step " << step << " " << qPrintable(path);
        // Nothing is selected in either document, so there is no item to add an element to.
        if (expected.isEmpty())
            continue;
        // Numbers from 12 to 19 change nothing, so the next selection can meet results kept from
        // before. Lower ones add an element, except that 0 removes the selection when the step is
        // a multiple of 7.
        const quint32 action = next(20);
        if (action == 0 && step % 7 == 0) {
            kept.RemoveItemSelection(path);
            plain.RemoveItemSelection(path);
            // Paths such as ./R take the whole tree away, and both documents then start again. The
            // query here moves the selection of the plain document only, which does no harm
            // because the next step selects anew in both.
            if (plain.Xml(false, false).isEmpty() || !plain.SelectItemList(QStringLiteral("./R"))) {
                kept.LoadXml(start);
                plain.LoadXml(start);
            }
        } else if (action < 12) {
            const QString name = QLatin1String(names[next(4)]);
            kept.AddElement(name);
            plain.AddElement(name);
        }
        // The whole text is compared after the change, so a wrong current item would show at the
        // step where it happens and not in some later selection.
        ASSERT_EQ(kept.Xml(false, false), plain.Xml(false, false)) << "step " << step;
    }
}

TEST(XmlDocClassTest, NestingBeyondTheLimitIsRefused)
{
    // For a depth of 2 this gives <a><a></a></a>.
    const auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    };
    Doc doc;
    EXPECT_NO_THROW(doc.LoadXml(nested(256)));
    // Too deep a text is an ordinary parse error, and the document loaded just before is gone
    // afterwards.
    EXPECT_EQ(raised([&] { doc.LoadXml(nested(100000)); }).number(), Xml_Parse);
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
}

TEST(XmlDocClassTest, EmptyFormatFlagWritesTheDocumentAsStored)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!--c-->\n<A>\n\t<B>x\ty</B>\n</A>"));
    // Top-level nodes on lines of their own, the encoding dropped (the text
    // is characters now), white space between elements not kept.
    EXPECT_EQ(doc.Xml(Variant(), false), QStringLiteral("<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<A><B>x\ty</B></A>"));
    // With the flag false the tab inside the text of B is dropped as well, so "x" and "y" stand
    // together. The empty flag above keeps it.
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<?xml version=\"1.0\"?><!--c--><A><B>xy</B></A>"));
}

TEST(XmlDocClassTest, FileDeclaredLatin1IsReadAsLatin1)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The single byte F6 is the umlaut in Latin-1 but not valid UTF-8, so the value reads
    // correctly only if the declaration is followed.
    file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A Name=\"K\xF6ln\"/>");
    // Closing the file writes out what is buffered, so the load below sees all of it.
    file.close();
    Doc doc;
    doc.LoadXmlUrl(path);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Name")).toString(), QStringLiteral("K\u00F6ln"));
}

TEST(XmlDocClassTest, AttributesByNumberFollowTheirOrder)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<A z=\"1\" a=\"2\"/>"));
    EXPECT_EQ(doc.AttrItemNum(), 2);
    // Numbers follow the order in the text and not the alphabet, so z is number 0.
    EXPECT_EQ(doc.GetAttrName(0), QStringLiteral("z"));
    EXPECT_EQ(doc.GetAttrNumVal(1).toString(), QStringLiteral("2"));
    // Writing by number codes control characters as writing by name does, and an empty Variant
    // leaves the old value in place.
    doc.SetAttrNumVal(0, QStringLiteral("x\ny"));
    doc.SetAttrNumVal(1, Variant());
    EXPECT_EQ(doc.Xml(false, true), QStringLiteral("<A z=\"x&#xF8EA;y\" a=\"2\"/>"));
    doc.AddAttr(QStringLiteral("z"), 3); // replaces in place
    EXPECT_EQ(doc.GetAttrName(0), QStringLiteral("z"));
    EXPECT_EQ(doc.GetAttrNumVal(0).toString(), QStringLiteral("3"));
    // With two attributes the valid numbers are 0 and 1, so these are the nearest ones outside.
    // Unlike a missing name, a number out of range raises an error.
    for (qint32 outside : {2, -1}) {
        EXPECT_EQ(raised([&] { doc.GetAttrNumVal(outside); }).number(), System_ObjNothing);
        EXPECT_EQ(raised([&] { doc.GetAttrName(outside); }).number(), System_ObjNothing);
        EXPECT_EQ(raised([&] { doc.SetAttrNumVal(outside, 1); }).number(), System_ObjNothing);
    }
}

TEST(XmlDocClassTest, SetElementValReplacesTheContent)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<A><B><C/></B></A>"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/B/C")));
    doc.NodeClone(false);
    doc.NodeAppend(); // the kept node is now inside C, inside B
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("./A/B")));
    // Setting a value removes all that was below B, including C and the kept node inside it. The
    // text is stored as characters and escaped only on writing.
    doc.SetElementVal(QStringLiteral("a<b"));
    EXPECT_EQ(doc.GetElementVal().toString(), QStringLiteral("a<b"));
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<A><B>a&lt;b</B></A>"));
    EXPECT_EQ(raised([&] { doc.NodeAppend(); }).number(), System_ObjNothing); // it went with the content
}

TEST(XmlDocClassTest, CarriageReturnInTextReadsBackAsWritten)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<a/>"));
    doc.SetElementVal(Variant(QStringLiteral("one\r\ntwo\rthree")));
    const QString text = doc.Xml(false, false);
    // An XML parser turns a carriage return, alone or before a line feed, into a line feed. It is
    // therefore written as a reference, while the line feed can stand as it is.
    EXPECT_TRUE(text.contains(QStringLiteral("one&#xD;\ntwo&#xD;three"))) << text.toStdString();
    Doc again;
    again.LoadXml(text);
    EXPECT_EQ(again.GetElementVal().toString(), QStringLiteral("one\r\ntwo\rthree"));
}

TEST(XmlDocClassTest, NulInsideTheTextIsRefused)
{
    Doc doc;
    doc.LoadXml(QStringLiteral("<kept/>"));
    // What follows the NUL would otherwise be dropped without a word.
    QString text = QStringLiteral("<a x=\"1\">b</a><c/>");
    // The part before the NUL is a complete document by itself, so a parser that stopped there
    // would report success.
    text.insert(text.indexOf(QStringLiteral("<c/>")), QChar(0));
    const RaisedError error = raised([&] { doc.LoadXml(text); });
    EXPECT_EQ(error.number(), Xml_Parse);
    EXPECT_TRUE(error.description().contains(QStringLiteral("NUL"))) << error.description().toStdString();
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
    // These references name no usable character: zero in several spellings, a surrogate half, a
    // code beyond U+10FFFF, and numbers too large for 32 or even 64 bits, which must not wrap
    // round into a valid code.
    for (const char *reference : {"<a>x&#0;y</a>", "<a b=\"&#x000;\"/>", "<a>&#X0;</a>", "<a b=\"&#xD800;\"/>",
                                  "<a>&#x110000;</a>", "<a>&#xD99999999;</a>", "<a>&#99999999999999999999;</a>"})
        EXPECT_EQ(raised([&] { doc.LoadXml(QLatin1String(reference)); }).number(), Xml_Parse) << reference;
    // Leading zeros do not make a reference zero: &#0010; is a line feed. The highest code point
    // U+10FFFF and the control character 1 are accepted.
    EXPECT_NO_THROW(doc.LoadXml(QStringLiteral("<a b=\"&#x10;&#0010;&#x1;\">&#32;&#x10FFFF;&#xFFFD;</a>")));
}

// A document read from a file passes what one read from a text passes,
// with the same error, and the file is left as it was.
TEST(XmlDocClassTest, FileAndTextAreCheckedAlike)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    // The row with a real NUL byte states its length, since QByteArray would otherwise end the
    // text at that byte.
    const QByteArray refused[] = {
        QByteArray("<a x=\"a&#0;b\"/>"),
        QByteArray("<a><b/></a>\n\0<c/>", 18),
        QByteArray("<a>&#xD800;</a>"),
        QByteArray("<?xml version=\"1&#0;\"?><a/>"),
        // Markup inside a value opens no comment or section.
        QByteArray("<a x=\"<!--\">&#0;</a><!-- -->"),
        QByteArray("<a x='\"<![CDATA['>&#0;</a>]]>"),
        QByteArray("<!DOCTYPE a [<!ENTITY e \"<!--\">]><a>&#0;</a><!-- -->"),
        QByteArray("<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a x=\">&#0;\"/>"),
    };
    for (const QByteArray &bytes : refused) {
        SCOPED_TRACE(bytes.toStdString());
        Doc fromText, fromFile;
        // Both start with a loaded document, so the later check for an empty text shows that the
        // failed load cleared it.
        fromText.LoadXml(QStringLiteral("<kept/>"));
        fromFile.LoadXml(QStringLiteral("<kept/>"));
        const RaisedError textError = raised([&] { fromText.LoadXml(QString::fromUtf8(bytes)); });
        QFile file(path);
        // The same path serves each row, so the content of the row before must be cut off.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const RaisedError fileError = raised([&] { fromFile.LoadXmlUrl(path); });
        EXPECT_EQ(textError.number(), Xml_Parse);
        EXPECT_EQ(fileError.number(), Xml_Parse);
        // The source names the member that was called. Only the number and the description have to
        // agree between the two ways of loading.
        EXPECT_EQ(fileError.source(), QStringLiteral("XmlDocClass/LoadXmlUrl"));
        EXPECT_EQ(fileError.description(), textError.description());
        EXPECT_TRUE(fromFile.Xml(false, false).isEmpty());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Loading only reads the file: its bytes are the same even after a refused load.
        EXPECT_EQ(file.readAll(), bytes);
        file.close();
    }
}

// CDATA sections, comments and processing instructions take "&#0;" as
// text; what loads is written into a text that loads again.
TEST(XmlDocClassTest, ReferencesInLiteralTextAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    // A parser does not resolve references in these places, so the check for bad references must
    // pass over them. The entity in the last text is declared but not used.
    for (const char *text : {"<a><![CDATA[&#0;]]></a>", "<a><!-- &#0; --></a>", "<?pi &#0;?><a/>",
                             "<a><?pi &#xD800;?></a>", "<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a/>"}) {
        SCOPED_TRACE(text);
        Doc fromText;
        ASSERT_NO_THROW(fromText.LoadXml(QLatin1String(text)));
        // The written text has to load again, so the literal parts must come out in a form that
        // passes the same check.
        const QString written = fromText.Xml(false, true);
        Doc again;
        EXPECT_NO_THROW(again.LoadXml(written)) << written.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        Doc fromFile;
        ASSERT_NO_THROW(fromFile.LoadXmlUrl(path));
        EXPECT_EQ(fromFile.Xml(false, true), written);
    }
    Doc doc;
    doc.LoadXml(QStringLiteral("<a><![CDATA[&#0;]]></a>"));
    // The value is the four characters as they stand in the section, not a NUL.
    EXPECT_EQ(doc.GetElementVal().toString(), QStringLiteral("&#0;"));
}

// The encoding of a file is the one that its XML declaration names in its
// encoding pseudo-attribute, or that of its byte-order mark; UTF-8 without.
TEST(XmlDocClassTest, FileIsReadInTheEncodingItsDeclarationNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    struct Case
    {
        QByteArray bytes;
        QString value;
    };
    // The euro sign and the S with caron are the bytes 80 and 8A in windows-1252, where ISO-8859-1
    // has control codes. This tells the two code pages apart.
    const QString euroScaron = QStringLiteral("\u20AC\u0160\u00E9");
    // The last two rows are UTF-16 and give their length because they contain NUL bytes. The first
    // begins with a byte-order mark and has the low byte first; the second has no mark, the high
    // byte first, and a declaration without an encoding.
    const Case cases[] = {
        {QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a v=\"\x80\x8A\xE9\"/>"), euroScaron},
        {QByteArray("<?xml version='1.0' encoding='CP1252' standalone='yes'?><a v=\"\x80\x8A\xE9\"/>"), euroScaron},
        {QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9\"/>"), QStringLiteral("\u00E9")},
        {QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-15\"?><a v=\"\xA4\"/>"), QStringLiteral("\u20AC")},
        // A Latin code page named anywhere but in the declaration's encoding.
        {QByteArray("<?xml-stylesheet href=\"latin1.xsl\"?><a v=\"\xC3\xA9\"/>"), QStringLiteral("\u00E9")},
        {QByteArray("<?xml version=\"1.0\"?><!-- windows-1252 --><a v=\"\xC3\xA9\"/>"), QStringLiteral("\u00E9")},
        {QByteArray("<a v=\"\xE2\x82\xAC\"/>"), QStringLiteral("\u20AC")},
        {QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a v=\"\xC3\xA9\"/>"),
         QStringLiteral("\u00E9")},
        {QByteArray("\xFF\xFE<\0a\0 \0v\0=\0\"\0\xAC\x20\"\0/\0>\0", 22), QStringLiteral("\u20AC")},
        {QByteArray("\0<\0?\0x\0m\0l\0?\0>\0<\0a\0 \0v\0=\0\"\0\xE9\0\"\0/\0>", 35), QStringLiteral("\u00E9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        Doc doc;
        ASSERT_NO_THROW(doc.LoadXmlUrl(path));
        EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("v")).toString(), c.value);
        // Saved, the file reopens into the same document.
        doc.SaveXmlUrl(path);
        // Saving has replaced the test file, whatever its encoding was. Reopening it shows that
        // the declaration and the bytes written agree with each other.
        Doc again;
        ASSERT_NO_THROW(again.LoadXmlUrl(path));
        EXPECT_EQ(again.Xml(false, true), doc.Xml(false, true));
    }
}

TEST(XmlDocClassTest, FileThatIsNotInItsEncodingIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    // In the first row the byte E9 is followed by a quote, where UTF-8 needs continuation bytes.
    // The other rows have a declaration that the bytes do not fit or that names no known encoding.
    const char *const refused[] = {
        "<a v=\"\xE9\"/>",                                                 // Latin-1 in a file without a declaration
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a v=\"\xC0\xAF\"/>", // an overlong form
        "<?xml version=\"1.0\" encoding=\"x-unknown\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",              // declared wide, written in bytes
        "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a v=\"\xAA\"/>", // a byte the page lacks
    };
    for (const char *bytes : refused) {
        SCOPED_TRACE(bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Doc doc;
        doc.LoadXml(QStringLiteral("<kept/>"));
        const RaisedError error = raised([&] { doc.LoadXmlUrl(path); });
        EXPECT_EQ(error.number(), Xml_Parse);
        // A failure to decode is kept as the error text just like a failure to parse.
        EXPECT_EQ(doc.XmlError(), error.description());
        EXPECT_TRUE(doc.Xml(false, false).isEmpty());
    }
    // A document that has loaded nothing yet has no error text.
    EXPECT_TRUE(Doc().XmlError().isEmpty());
}

TEST(XmlDocClassTest, CharacterDataOutsideTheRootIsRefused)
{
    Doc doc;
    // The section is tried after and before the root, since a well-formed document may have
    // character data only inside its root element.
    for (const char *text : {"<a/><![CDATA[x]]>", "<![CDATA[x]]><a/>"})
        EXPECT_EQ(raised([&] { doc.LoadXml(QLatin1String(text)); }).number(), Xml_Parse) << text;
    // Comments and white space are allowed outside the root, and a section is fine inside it.
    EXPECT_NO_THROW(doc.LoadXml(QStringLiteral("<!-- c -->\r\n<a><![CDATA[x]]></a>\r\n")));
}

// A document that keeps its selections still sees every added and removed
// element, and paths with predicates always look at the values.
TEST(XmlDocClassTest, KeptSelectionsFollowAddedAndRemovedElements)
{
    Doc doc;
    doc.setKeepsSelections(true);
    doc.LoadXml(QStringLiteral("<R><A N=\"1\"/><A N=\"2\"/></R>"));
    // This first query gives the document a result to keep, with two items. The later checks would
    // see it unchanged if a change to the tree did not drop it.
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("/R/A")));
    EXPECT_EQ(doc.GetItemCount(), 2);

    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("/R")));
    // The new element goes below R, the node the kept result was found under, so that result no
    // longer holds and the count below must be 3.
    doc.AddElement(QStringLiteral("A"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("/R/A")));
    EXPECT_EQ(doc.GetItemCount(), 3);

    // This removes the element with N equal to 1. What remains is the one with 2 and the one added
    // without N, in that order, so the current item below has the value 2.
    doc.RemoveItemSelection(QStringLiteral("/R/A[@N='1']"));
    ASSERT_TRUE(doc.SelectItemList(QStringLiteral("/R/A")));
    EXPECT_EQ(doc.GetItemCount(), 2);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("N")).toString(), QStringLiteral("2"));

    // Changing a value adds or removes no element, yet the answers to both queries below change. A
    // kept result for a path with a predicate would be out of date here.
    doc.SetAttrNameVal(QStringLiteral("N"), QStringLiteral("7"));
    EXPECT_TRUE(doc.SelectItemList(QStringLiteral("/R/A[@N='7']")));
    EXPECT_FALSE(doc.SelectItemList(QStringLiteral("/R/A[@N='2']")));

    // Loading replaces the tree, so results kept from the old one must go too: /R/A no longer
    // matches anything.
    doc.LoadXml(QStringLiteral("<R><B/></R>"));
    EXPECT_FALSE(doc.SelectItemList(QStringLiteral("/R/A")));
    EXPECT_TRUE(doc.SelectItemList(QStringLiteral("/R/B")));
}
