// A document's text handed to another document: loading the very text that a
// document wrote (which may copy the writer's tree) ends exactly as parsing
// an equal text does, whatever the tree, the schemas and what became of the
// writer since; and a text kept from one writing to the next is the text the
// document would write anew.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qor;

namespace {

// Requires GuestNum, which LooseGuestIn leaves optional under the same schema name. A text that
// refers to x-schema:GuestInSchema_O therefore meets whichever of the two its document holds, so a
// text without GuestNum can suit the writer and fail the reader.
const QString StrictGuestIn
    = QStringLiteral("<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                     "<ElementType name=\"GuestIn\" model=\"closed\">"
                     "<AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
                     "<AttributeType name=\"GuestNum\" required=\"yes\"/><attribute type=\"GuestNum\"/>"
                     "</ElementType></Schema>");

// The same schema name, without the required guest number.
const QString LooseGuestIn
    = QStringLiteral("<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                     "<ElementType name=\"GuestIn\" model=\"closed\">"
                     "<AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
                     "<AttributeType name=\"GuestNum\"/><attribute type=\"GuestNum\"/>"
                     "</ElementType></Schema>");

// A schema with a default, filled in by the check.
const QString RoomSchema = QStringLiteral("<Schema name=\"RoomSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                          "<ElementType name=\"Room\" model=\"closed\">"
                                          "<AttributeType name=\"RoomNum\" required=\"yes\"/>"
                                          "<attribute type=\"RoomNum\"/>"
                                          "<AttributeType name=\"Lang\" default=\"EA\"/><attribute type=\"Lang\"/>"
                                          "</ElementType></Schema>");

// Note may hold Line elements but no text of its own, and Line holds text only. With minOccurs 0
// an empty Note passes too, so the cases can vary the text inside Line without breaking the
// structure.
const QString NoteSchema = QStringLiteral("<Schema name=\"NoteSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                          "<ElementType name=\"Line\" content=\"textOnly\"/>"
                                          "<ElementType name=\"Note\" content=\"eltOnly\">"
                                          "<AttributeType name=\"t\"/><attribute type=\"t\"/>"
                                          "<element type=\"Line\" minOccurs=\"0\" maxOccurs=\"*\"/>"
                                          "</ElementType></Schema>");

// Strict and Loose differ in the GuestIn schema only; initDoc adds the Note and Room schemas for
// both. None leaves the document without a schema.
enum class Schemas { None, Strict, Loose };

// A schema that is refused is reported with its error text, but the test goes on, since these are
// EXPECT checks. The schemas are added after Init, so each document starts from the same state
// before anything is loaded or built.
void initDoc(XmlDocClass &doc, Schemas schemas, const QString &decl = QStringLiteral("N"))
{
    doc.Init(decl, true);
    QString error;
    if (schemas != Schemas::None) {
        EXPECT_EQ(doc.AddSchemaCache(schemas == Schemas::Strict ? StrictGuestIn : LooseGuestIn, &error), 0)
            << error.toStdString();
        EXPECT_EQ(doc.AddSchemaCache(NoteSchema, &error), 0) << error.toStdString();
        EXPECT_EQ(doc.AddSchemaCache(RoomSchema, &error), 0) << error.toStdString();
    }
}

// All that a load leaves: the error it raised, or the document's texts and
// schema state.
struct LoadOutcome
{
    // Stays without a value when the load raised nothing, which the comparison tells apart from an
    // error with the number 0. The printed form shows 0 for both.
    std::optional<qint32> error;
    QString description;
    QStringList texts;
    QString schemaName;
    QString xmlError;
    QString rootName;

    // Being defaulted, it compares every member, so a new member joins the comparison by itself.
    // It must be added by hand to the output operator below, or a difference in it fails without
    // being visible.
    bool operator==(const LoadOutcome &) const = default;
};

// Found by GoogleTest through the namespace of LoadOutcome, so it has to stay in the same one.
// Without it a failed comparison would print raw bytes. The texts go one to a line so that two
// outcomes can be compared by eye.
std::ostream &operator<<(std::ostream &out, const LoadOutcome &o)
{
    out << "error " << o.error.value_or(0) << " " << o.description.toStdString() << " schema "
        << o.schemaName.toStdString() << " xmlError " << o.xmlError.toStdString() << " root "
        << o.rootName.toStdString();
    for (const QString &text : o.texts)
        out << "\n  " << text.toStdString();
    return out;
}

// A raised error does not end the reading: what a failed load leaves in the document is compared
// as well. XmlError is read last because the cases use it to have a document checked, and a check
// can fill in a default such as Lang, which could alter texts read after it.
LoadOutcome load(XmlDocClass &doc, const QString &text)
{
    LoadOutcome outcome;
    try {
        doc.LoadXml(text);
    } catch (const RaisedError &e) {
        outcome.error = e.number();
        outcome.description = e.description();
    }
    // Gives six texts in a fixed order, the format changing slowest: index 3, for example, is
    // Variant(false) with escape true.
    for (const Variant &format : {Variant(), Variant(false), Variant(true)})
        for (bool escape : {false, true})
            outcome.texts << doc.Xml(format, escape);
    outcome.schemaName = doc.SchemaName();
    // An empty document is not asked for an element name; rootName then stays as constructed.
    if (!doc.IsEmpty())
        outcome.rootName = doc.GetElementName();
    outcome.xmlError = doc.XmlError();
    return outcome;
}

// A text equal to the one given but of its own, so that it is parsed.
QString ownCopy(const QString &text)
{
    // Assigning the QString would share the same character data, and the reader could then take it
    // for the writer's own text. Building from pointer and length allocates new data with equal
    // characters.
    return QString(text.constData(), text.size());
}

// One way to make a writer's tree, with the schemas given to each side. The build function gets a
// writer that initDoc has already prepared, so it must not call Init itself.
struct HandOverCase
{
    const char *name;
    Schemas writerSchemas;
    Schemas readerSchemas;
    std::function<void(XmlDocClass &)> build;
};

// Reads the literal as UTF-8, so the byte escapes in the cases give the same characters whatever
// encoding the compiler assumes. An error raised here is not caught and fails the test, so the
// texts of the cases must load under the writer's schemas.
void loadText(XmlDocClass &doc, const char *text)
{
    doc.LoadXml(QString::fromUtf8(text));
}

// A build through the members can leave a tree that parsing its text would not give, such as raw
// line breaks or blank text. Those cases, and those where the two sides hold different schemas,
// are where copying the writer's tree could end differently from parsing.
const HandOverCase HandOverCases[] = {
    {"attributes only", Schemas::None, Schemas::None,
     [](XmlDocClass &d) { loadText(d, "<GuestIn RoomNum=\"101\" GuestNum=\"4711\"/>"); }},
    {"element text without a schema", Schemas::None, Schemas::None,
     [](XmlDocClass &d) { loadText(d, "<?xml version=\"1.0\"?><A x=\"1\"><B>t</B><B y=\"3\"><C/></B></A>"); }},
    {"blank element text without a schema", Schemas::None, Schemas::None,
     [](XmlDocClass &d) {
         // Built through the members because a parser may drop text made of white space only. If
         // it does, a copied tree must not bring the blank along.
         d.CreateXml(QStringLiteral("A"));
         d.AddElement(QStringLiteral("B"), Variant(QStringLiteral(" ")));
     }},
    {"children without a schema", Schemas::None, Schemas::None,
     [](XmlDocClass &d) { loadText(d, "<?xml version=\"1.0\"?><A x=\"1\"><B y=\"2\"/><B><C/></B></A>"); }},
    {"children valid against their schema", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) { loadText(d, "<Note xmlns=\"x-schema:NoteSchema_O\" t=\"1\"><Line/><Line/></Note>"); }},
    {"valid against its schema", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) { loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>"); }},
    {"declaration with an encoding", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // The declaration names UTF-8 although the text is handed over as a QString, which holds
         // UTF-16, so the name must not lead to a second decoding.
         loadText(d, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>");
     }},
    {"escaped and non-ASCII values", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // The first value decodes to a&b<c>"d', where the bare > and ' are allowed inside double
         // quotes. The second ends in a character outside the basic plane, which takes two UTF-16
         // units and must not be split when escaped.
         loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"a&amp;b&lt;c>&quot;d'\" "
                     "GuestNum=\"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80\"/>");
     }},
    {"control characters set by the members", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // RoomNum is set afterwards, so no parser has touched its tab and line break. XML reads
         // such characters as blanks when they stand raw in an attribute value, so the tree and a
         // parse of its text can differ unless they are written as references.
         loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"2\"/>");
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("a\tb\r\nc")));
         d.XmlError();
     }},
    {"line break and tab in a value as parsed", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // Character references escape the normalising of attribute values, so the parsed value
         // really holds line feed, tab and carriage return.
         loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"a&#10;b&#9;c&#13;\" GuestNum=\"2\"/>");
     }},
    {"element text", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) { loadText(d, "<Note xmlns=\"x-schema:NoteSchema_O\"><Line>text &amp; more</Line></Note>"); }},
    {"tab and line break in element text", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // XML turns a raw carriage return and line feed in element text into one line feed, so
         // this tree holds a character that a parse of its text keeps only if it was written as a
         // reference.
         d.CreateXml(QStringLiteral("Note"));
         d.SetSchemaName(QStringLiteral("NoteSchema_O"));
         d.AddElement(QStringLiteral("Line"), Variant(QStringLiteral("a\tb\r\nc")));
         d.XmlError();
     }},
    {"blank element text", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // The same blank text as above, but now in an element that a schema declares as text
         // only.
         d.CreateXml(QStringLiteral("Note"));
         d.SetSchemaName(QStringLiteral("NoteSchema_O"));
         d.AddElement(QStringLiteral("Line"), Variant(QStringLiteral("  ")));
         d.XmlError();
     }},
    {"comment, instruction and CDATA", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // The CDATA section holds the three characters <x> as text. Written back without the
         // section they need escaping, or the reader would see an element.
         loadText(d, "<Note xmlns=\"x-schema:NoteSchema_O\"><!--c--><?pi x?><Line><![CDATA[<x>]]></Line></Note>");
     }},
    {"built without its required attribute", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // GuestNum is missing although the strict schema requires it, and the build does not ask
         // for a check, so the reader must find the gap itself.
         d.CreateXml(QStringLiteral("GuestIn"));
         d.SetSchemaName(QStringLiteral("GuestInSchema_O"));
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
     }},
    {"built and never checked", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // Complete by its schema, but no XmlError call follows, so the reader cannot count on a
         // check having been made.
         d.CreateXml(QStringLiteral("GuestIn"));
         d.SetSchemaName(QStringLiteral("GuestInSchema_O"));
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
         d.AddAttr(QStringLiteral("GuestNum"), Variant(QStringLiteral("4711")));
     }},
    {"built without a defaulted attribute", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // Lang is left out, and RoomSchema gives it the default EA. A copy of this tree must show
         // Lang exactly where a parse against the schema would.
         d.CreateXml(QStringLiteral("Room"));
         d.SetSchemaName(QStringLiteral("RoomSchema_O"));
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
     }},
    {"built with the defaulted attribute", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // GE differs from the default EA, so a reader that put the default over a given value
         // would be noticed.
         d.CreateXml(QStringLiteral("Room"));
         d.SetSchemaName(QStringLiteral("RoomSchema_O"));
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
         d.AddAttr(QStringLiteral("Lang"), Variant(QStringLiteral("GE")));
     }},
    {"built with a default and checked against the writer's schema", Schemas::Loose, Schemas::Strict,
     [](XmlDocClass &d) {
         // The writer's schema accepts the missing GuestNum and XmlError has checked it there. The
         // reader holds the strict schema under the same name, so the writer's result must not be
         // carried over.
         d.CreateXml(QStringLiteral("GuestIn"));
         d.SetSchemaName(QStringLiteral("GuestInSchema_O"));
         d.AddAttr(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
         d.XmlError();
     }},
    {"passed the writer's looser schema", Schemas::Loose, Schemas::Strict,
     [](XmlDocClass &d) { loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\"/>"); }},
    {"schema the reader lacks", Schemas::Strict, Schemas::None,
     [](XmlDocClass &d) { loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>"); }},
    {"changed after its check", Schemas::Strict, Schemas::Strict,
     [](XmlDocClass &d) {
         // The text is valid when loaded, but the closed GuestIn declares no attribute Unknown, so
         // a result kept from the load no longer holds for the tree.
         loadText(d, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>");
         d.SelectRootElement();
         d.AddAttr(QStringLiteral("Unknown"), Variant(QStringLiteral("x")));
     }},
};

} // namespace

// Each case yields eight loads: two formats, two escape settings and two values of the reader's
// first Init argument. Only equality is asked for, so a case in which both readers raise the same
// error passes.
TEST(WrittenTextLoadTest, LoadingAWrittenTextEndsAsParsingIt)
{
    for (const HandOverCase &c : HandOverCases) {
        SCOPED_TRACE(c.name);
        XmlDocClass writer;
        initDoc(writer, c.writerSchemas);
        // Built once for all eight rounds, so later rounds also hand over texts from a writer that
        // has already written the same form before.
        c.build(writer);
        for (const Variant &format : {Variant(), Variant(false)}) {
            for (bool escape : {true, false}) {
                for (const QString &decl : {QStringLiteral("N"), QString()}) {
                    // The indented texts written before are known as well.
                    writer.Xml(true, true);
                    writer.Xml(true, false);
                    // Written last, so that it is the newest of several known texts. The reader
                    // must be matched with the form it was given and not with one of the indented
                    // ones.
                    const QString text = writer.Xml(format, escape);
                    XmlDocClass handed, parsed;
                    initDoc(handed, c.readerSchemas, decl);
                    initDoc(parsed, c.readerSchemas, decl);
                    // Loaded before anything else is written.
                    const LoadOutcome outcome = load(handed, text);
                    // The copy has its own data, so this reader has to parse, and its outcome is
                    // the measure for the other one.
                    EXPECT_EQ(outcome, load(parsed, ownCopy(text)));
                }
            }
        }
    }
}

// The text is taken first and the writer changed, reloaded or destroyed afterwards. The reader
// must then get the tree as it was when the text was written, not as the writer has it now.
TEST(WrittenTextLoadTest, TextOutlivesWhatBecameOfItsWriter)
{
    // Spelled exactly as Xml(false) writes it, because the last check compares the written text
    // with it character by character.
    const QString base = QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"4711\"/>");
    const std::pair<const char *, std::function<void(std::unique_ptr<XmlDocClass> &)>> afterwards[] = {
        {"attribute changed",
         [](auto &w) { w->SetAttrNameVal(QStringLiteral("RoomNum"), Variant(QStringLiteral("7"))); }},
        {"element added", [](auto &w) { w->AddElement(QStringLiteral("Item")); }},
        {"other text loaded", [](auto &w) { w->LoadXml(QStringLiteral("<Other/>")); }},
        {"emptied", [](auto &w) { w->CreateXml(QStringLiteral("Empty")); }},
        {"destroyed", [](auto &w) { w.reset(); }},
    };
    for (const auto &[name, change] : afterwards) {
        SCOPED_TRACE(name);
        auto writer = std::make_unique<XmlDocClass>();
        initDoc(*writer, Schemas::None);
        writer->LoadXml(base);
        writer->SelectRootElement();
        const QString text = writer->Xml(false);
        // After the last entry the pointer is null, so nothing below may use the writer.
        change(writer);
        XmlDocClass handed, parsed;
        initDoc(handed, Schemas::None);
        initDoc(parsed, Schemas::None);
        const LoadOutcome outcome = load(handed, text);
        EXPECT_EQ(outcome, load(parsed, ownCopy(text)));
        // Equal outcomes would not show which state was loaded. This does: RoomNum must still read
        // 101, not the 7 set afterwards.
        EXPECT_EQ(handed.Xml(false), base);
    }
}

// Each document passes on a text it received from another one, so a tree may be a copy of a copy.
// The text must come through two such steps unchanged.
TEST(WrittenTextLoadTest, HandedOnThroughSeveralDocumentsAndBack)
{
    XmlDocClass first, second, third;
    for (XmlDocClass *doc : {&first, &second, &third})
        initDoc(*doc, Schemas::Strict);
    const QString original
        = QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>");
    first.LoadXml(original);
    second.LoadXml(first.Xml(false));
    // Asks for the escaped form on this hop; with plain ASCII values the result must still equal
    // the original.
    third.LoadXml(second.Xml(false, true));
    EXPECT_EQ(third.Xml(false), original);
    EXPECT_TRUE(third.XmlError().isEmpty());
    // Back into the first one, changed on the way.
    third.SelectRootElement();
    // The third document has just written its text with RoomNum 1, so a kept text that outlived
    // this change would hand the old value back to the first.
    third.SetAttrNameVal(QStringLiteral("RoomNum"), Variant(QStringLiteral("9")));
    first.LoadXml(third.Xml(false));
    EXPECT_EQ(first.Xml(false),
              QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"9\" GuestNum=\"2\"/>"));
    // A document loading its own text parses it.
    first.LoadXml(first.Xml(false));
    // The text was made from the very tree that the load replaces, so the value 9 also shows that
    // nothing was lost on the way.
    EXPECT_EQ(first.GetAttrNameVal(QStringLiteral("RoomNum")).toString(), QStringLiteral("9"));
}

// Two documents go through the same steps, but only one of them writes before the change. A kept
// text that a member fails to drop makes the two differ, so a new member that alters the tree
// needs an entry in this list.
TEST(WrittenTextLoadTest, KeptTextFollowsEveryChange)
{
    // Holds an attribute on the root, a child with text and an empty child, so that each change
    // below finds something to act on.
    const QString base = QStringLiteral("<?xml version=\"1.0\"?><A a=\"1\"><B b=\"2\">t</B><C/></A>");
    const std::pair<const char *, std::function<void(XmlDocClass &)>> changes[] = {
        {"nothing", [](XmlDocClass &) {}},
        {"SetAttrNameVal", [](XmlDocClass &d) { d.SetAttrNameVal(QStringLiteral("a"), Variant(QStringLiteral("9"))); }},
        {"AddAttr", [](XmlDocClass &d) { d.AddAttr(QStringLiteral("n"), Variant(QStringLiteral("x"))); }},
        {"AppendAttr", [](XmlDocClass &d) { d.AppendAttr(QStringLiteral("m"), Variant(QStringLiteral("y"))); }},
        {"SetAttrNumVal", [](XmlDocClass &d) { d.SetAttrNumVal(0, Variant(QStringLiteral("8"))); }},
        {"AddElement", [](XmlDocClass &d) { d.AddElement(QStringLiteral("D"), Variant(QStringLiteral("v"))); }},
        {"SetElementVal",
         [](XmlDocClass &d) {
             // The selection decides which element gets the value: here the t inside B is
             // replaced, not the root.
             d.SelectItemList(QStringLiteral("//B"));
             d.SetElementVal(Variant(QStringLiteral("new")));
         }},
        {"SetItemNameVal",
         [](XmlDocClass &d) {
             d.SelectItemList(QStringLiteral("//B"));
             d.SetItemNameVal(QStringLiteral("B"), Variant(QStringLiteral("w")));
         }},
        {"RemoveItemSelection", [](XmlDocClass &d) { d.RemoveItemSelection(QStringLiteral("//C")); }},
        {"NodeAppend",
         [](XmlDocClass &d) {
             // The clone is kept in the document between the two calls. It has to be taken while C
             // is selected, and the root selected again before it is appended.
             d.SelectItemList(QStringLiteral("//C"));
             d.NodeClone(true);
             d.SelectRootElement();
             d.NodeAppend();
         }},
        {"SetNameSpace", [](XmlDocClass &d) { d.SetNameSpace(QStringLiteral(":p"), QStringLiteral("urn:p")); }},
        {"CreateXml", [](XmlDocClass &d) { d.CreateXml(QStringLiteral("Z")); }},
        {"LoadXml", [](XmlDocClass &d) { d.LoadXml(QStringLiteral("<Y y=\"1\"/>")); }},
        {"bad LoadXml",
         [](XmlDocClass &d) {
             // The error itself is not the point; whatever state the failed load leaves, both
             // documents must write it alike.
             try {
                 d.LoadXml(QStringLiteral("<Y"));
             } catch (const RaisedError &) {
             }
         }},
        {"Init", [](XmlDocClass &d) { d.Init(QString(), true); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        XmlDocClass written, fresh;
        for (XmlDocClass *doc : {&written, &fresh}) {
            initDoc(*doc, Schemas::None, QString());
            doc->LoadXml(base);
            doc->SelectRootElement();
        }
        // Every form written once before the change, then again after it;
        // the other document writes only after it.
        QStringList before;
        // These texts are never compared. Writing them gives the document something to keep in
        // every form before the change.
        for (const Variant &format : {Variant(), Variant(false), Variant(true)})
            for (bool escape : {false, true})
                before << written.Xml(format, escape);
        change(written);
        change(fresh);
        QStringList after, expected;
        for (const Variant &format : {Variant(), Variant(false), Variant(true)})
            for (bool escape : {false, true})
                after << written.Xml(format, escape);
        for (const Variant &format : {Variant(), Variant(false), Variant(true)})
            for (bool escape : {false, true})
                expected << fresh.Xml(format, escape);
        EXPECT_EQ(after, expected);
    }
}

// A text kept for one form of writing stands for the other forms it is the
// text of, and only for those: whatever form was written first, every form
// reads as a document that writes it alone writes it.
TEST(WrittenTextLoadTest, EveryFormReadsAsWrittenAloneWhateverCameFirst)
{
    // The non-ASCII characters stand in attribute values and text, where a character reference can
    // replace them, and also in CDATA, a comment and an element name, where XML recognises none.
    // The other documents vary the declaration, entities, children and a tab.
    const char *const documents[] = {
        "<A a=\"1\" b=\"x&amp;y\"/>",
        "<?xml version=\"1.0\"?><A a=\"1\"/>",
        "<A a=\"M\xc3\xbcller\"/>",
        "<A a=\"1\"><B b=\"2\"/></A>",
        "<A><B>t\xc3\xa9xt</B></A>",
        "<A><B>tab\there</B></A>",
        "<A><![CDATA[\xc3\xa9]]></A>",
        "<A><!--\xc3\xa9--><B/></A>",
        "<\xc3\x84 a=\"1\"/>",
    };
    // A form number picks the format by form / 2 and the escape setting by form % 2, so form 3 is
    // Variant(false) with escape.
    const Variant formats[] = {Variant(), Variant(false), Variant(true)};
    for (const char *document : documents) {
        for (const QString &decl : {QStringLiteral("N"), QString()}) {
            for (int first = 0; first < 6; ++first) {
                SCOPED_TRACE(std::string(document) + " first " + std::to_string(first) + (decl.isEmpty() ? " decl" : ""));
                XmlDocClass doc;
                initDoc(doc, Schemas::None, decl);
                loadText(doc, document);
                // The text is thrown away; the call only settles which form is written first.
                doc.Xml(formats[first / 2], first % 2 == 1);
                // The document under test goes on through all six forms, so later ones meet
                // several texts written before. The one it is compared with is new for each form,
                // because a single earlier writing would spoil it as a measure.
                for (int form = 0; form < 6; ++form) {
                    XmlDocClass alone;
                    initDoc(alone, Schemas::None, decl);
                    loadText(alone, document);
                    EXPECT_EQ(doc.Xml(formats[form / 2], form % 2 == 1), alone.Xml(formats[form / 2], form % 2 == 1))
                        << "form " << form;
                }
            }
        }
    }
}
