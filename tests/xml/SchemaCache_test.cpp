// The schema cache: adding and naming schemas, validation while a document
// is loaded (closed models, required attributes, defaults, child elements),
// validation on demand, shared caches and the schema queries and edits.
#include "core/UserPrompt.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/Printers.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qor;

namespace {

// Closed model with three attributes: RoomNum is optional, GuestNum is required and GuestLanguage
// defaults to EA. Other tests depend on the exact text: one compares the start, with its XML
// declaration and line break, and another swaps the RoomNum declaration for a required one by
// literal match.
const QString GuestInSchema = QStringLiteral(
    "<?xml version=\"1.0\"?>\r\n"
    "<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
    "<ElementType name=\"GuestIn\" model=\"closed\">\r\n"
    "<AttributeType name=\"RoomNum\"/>\r\n<attribute type=\"RoomNum\"/>\r\n"
    "<AttributeType name=\"GuestNum\" required=\"yes\"/>\r\n<attribute type=\"GuestNum\"/>\r\n"
    "<AttributeType name=\"GuestLanguage\" default=\"EA\"/>\r\n<attribute type=\"GuestLanguage\"/>\r\n"
    "</ElementType>\r\n"
    "</Schema>");

// PostListItem is declared before PostList, and the test that adds a declaration without naming an
// element relies on that order. With no line breaks or XML declaration, this text can be compared
// whole with what the cache gives back.
const QString PostListSchema = QStringLiteral(
    "<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
    "<ElementType name=\"PostListItem\" model=\"closed\">"
    "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
    "</ElementType>"
    "<ElementType name=\"PostList\" model=\"closed\">"
    "<AttributeType name=\"WSNum\"/><attribute type=\"WSNum\"/>"
    "<element type=\"PostListItem\" maxOccurs=\"*\"/>"
    "</ElementType></Schema>");

// Note names no model and so behaves as open, while Line is closed. The eltOnly content refuses
// text directly inside Note, and the occurrence limits admit one or two Line children.
const QString OpenSchema = QStringLiteral(
    "<Schema name=\"NoteSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
    "<ElementType name=\"Line\" model=\"closed\" content=\"textOnly\"/>"
    "<ElementType name=\"Note\" content=\"eltOnly\">"
    "<element type=\"Line\" minOccurs=\"1\" maxOccurs=\"2\"/>"
    "</ElementType></Schema>");

// Stands in for the real prompt so that a refused schema can report its message without waiting
// for a user. Tests read the recorded messages to see whether, and how often, the user would have
// been asked.
class RecordingPrompt : public UserPrompt
{
public:
    // Text and style are appended together, so the same index in both lists belongs to one
    // message.
    int messageBox(const QString &text, int style, const QString &) override
    {
        texts << text;
        styles << style;
        return Ok;
    }
    QStringList texts;
    QList<int> styles;
};

class SchemaCacheTest : public ::testing::Test
{
protected:
    // Installs the prompt before the first schema is added, so that a message raised while the
    // cache is being filled is recorded too. The order of the list fixes the schema numbers used
    // throughout: GuestInSchema_O is 0, PostListSchema_O is 1 and NoteSchema_I is 2.
    void SetUp() override
    {
        m_previous = UserPrompt::install(&prompt);
        doc.Init(QStringLiteral("N"), true);
        for (const QString &schema : {GuestInSchema, PostListSchema, OpenSchema}) {
            QString error;
            ASSERT_EQ(doc.AddSchemaCache(schema, &error), 0) << error.toStdString();
        }
    }
    // The prompt is a member of the fixture and dies with it, so the earlier one has to be put
    // back before that happens.
    void TearDown() override { UserPrompt::install(m_previous); }

    // Loads text that must be refused and hands back the caught error for closer checks. If the
    // load succeeds, the failure is recorded without stopping the test, and the returned error has
    // number 0 and empty texts, so the caller's own checks fail as well.
    RaisedError loadFails(const QString &xml)
    {
        try {
            doc.LoadXml(xml);
        } catch (const RaisedError &e) {
            return e;
        }
        ADD_FAILURE() << "loaded: " << xml.toStdString();
        return RaisedError(0, QString(), QString());
    }

    // Declared before the document, so it is destroyed after it.
    RecordingPrompt prompt;
    XmlDocClass doc;

private:
    UserPrompt *m_previous = nullptr;
};

TEST_F(SchemaCacheTest, SchemasAreNumberedAndNamed)
{
    // Numbers start at 0, so three schemas occupy 0 to 2 and the second one added is number 1.
    EXPECT_EQ(doc.SchemaItemNum(), 3);
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("PostListSchema_O")), 1);
    EXPECT_EQ(doc.GetSchemaName(1), QStringLiteral("PostListSchema_O"));
    // Names are matched with regard to case; a name that is not found gives -1, as does an empty
    // one.
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("postlistschema_o")), -1);
    EXPECT_EQ(doc.GetSchemaNum(QString()), -1);
    // An unknown name and a number one past the end both give empty text rather than an error.
    EXPECT_TRUE(doc.GetSchemaNameXml(QStringLiteral("Nothing")).isEmpty());
    EXPECT_TRUE(doc.GetSchemaItemXml(3).isEmpty());
    EXPECT_TRUE(doc.GetSchemaItemXml(0).startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n<Schema name=\"GuestInSchema_O\"")));
    EXPECT_EQ(doc.GetSchemaNameXml(QStringLiteral("PostListSchema_O")), PostListSchema);
}

TEST_F(SchemaCacheTest, AddingTheSameNameReplacesInPlace)
{
    QString changed = PostListSchema;
    // Replaces both places where the name occurs, the AttributeType and the attribute that refers
    // to it. Changing just one would leave a reference to an undeclared type, and the schema would
    // not compile.
    changed.replace(QStringLiteral("WSNum"), QStringLiteral("UserID"));
    EXPECT_EQ(doc.AddSchemaCache(changed), 0);
    // Neither the count nor the number moves, so numbers a caller already holds for other schemas
    // stay valid after a replacement.
    EXPECT_EQ(doc.SchemaItemNum(), 3);
    EXPECT_EQ(doc.GetSchemaNameXml(QStringLiteral("PostListSchema_O")), changed);
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("PostListSchema_O")), 1);
}

TEST_F(SchemaCacheTest, SchemaWithoutNameIsRefusedWithAMessage)
{
    const QString text = QStringLiteral("<Schema xmlns=\"urn:schemas-microsoft-com:xml-data\"/>");
    QString error;
    // The refusal is reported in three ways: the return value, the error text and one message to
    // the user carrying the same text. Nothing is thrown.
    EXPECT_EQ(doc.AddSchemaCache(text, &error), Xml_Parse);
    EXPECT_EQ(error, QStringLiteral("Error: the Schema must include a name-attribute:") + text);
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], error);
    EXPECT_EQ(prompt.styles[0], 48);
    EXPECT_EQ(doc.SchemaItemNum(), 3);
}

TEST_F(SchemaCacheTest, SchemaThatDoesNotCompileIsRefusedWithItsReason)
{
    // The attribute refers to a type that is declared nowhere. The text is well formed and has a
    // name, so it gets past the earlier checks and fails when the schema is compiled.
    const QString text = QStringLiteral("<Schema name=\"BadSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                        "<ElementType name=\"Bad\"><attribute type=\"Nowhere\"/></ElementType></Schema>");
    QString error;
    EXPECT_EQ(doc.AddSchemaCache(text, &error), Xml_Parse);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error:")));
    EXPECT_TRUE(error.contains(QStringLiteral("Nowhere")));
    // The reason comes first and the full schema text last, so the reason can be read without
    // searching through the schema.
    EXPECT_TRUE(error.endsWith(QStringLiteral(" / Schema-Doc:") + text));
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("BadSchema_O")), -1);
    EXPECT_EQ(prompt.texts.size(), 1);
}

TEST_F(SchemaCacheTest, MalformedSchemaTextFailsToTheCaller)
{
    // Text that cannot be parsed at all is thrown to the caller, unlike a missing name or a failed
    // compile, which are returned as a number and shown to the user. Callers of AddSchemaCache
    // must therefore handle both ways of failing.
    EXPECT_THROW(doc.AddSchemaCache(QStringLiteral("<Schema")), RaisedError);
    EXPECT_TRUE(prompt.texts.isEmpty());
}

TEST_F(SchemaCacheTest, DefaultIsFilledInOnLoad)
{
    // The namespace after the x-schema: prefix selects the cached schema. GuestLanguage is missing
    // from the text, so the value read below can come only from the schema's default.
    doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\"/>"));
    EXPECT_EQ(doc.SchemaName(), QStringLiteral("GuestInSchema_O"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestLanguage")).toString(), QStringLiteral("EA"));
    EXPECT_TRUE(doc.XmlError().isEmpty());
}

TEST_F(SchemaCacheTest, UndeclaredAttributeOnClosedModelIsRejected)
{
    const RaisedError e =
        loadFails(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\"\nGuestNum=\"7\" Bogus=\"1\"/>"));
    EXPECT_EQ(e.number(), Xml_Parse);
    EXPECT_EQ(e.source(), QStringLiteral("XmlDocClass/LoadXml"));
    EXPECT_TRUE(e.description().contains(QStringLiteral("'Bogus'")));
    EXPECT_TRUE(e.description().endsWith(QStringLiteral("\r\nIn Line:1"))) << e.description().toStdString();
    // A failed load leaves its description readable through XmlError and leaves the document
    // empty, so no rejected content can be used by mistake.
    EXPECT_EQ(doc.XmlError(), e.description());
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
}

TEST_F(SchemaCacheTest, ViolationsTheValidatorCatches)
{
    struct Row
    {
        const char *xml;
        const char *reasonPart;
        int line;
    } rows[] = {
        {"<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1\"/>", "'GuestNum'", 1},
        {"<Guest xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"1\"/>", "'Guest'", 1},
        {"<PostList xmlns=\"x-schema:PostListSchema_O\">\n<PostListItem RoomNum=\"1\"/>\n<Other/></PostList>",
         "'Other'", 3},
        {"<PostList xmlns=\"x-schema:PostListSchema_O\"><PostListItem/></PostList>", "'RoomNum'", 1},
        {"<Note xmlns=\"x-schema:NoteSchema_I\"/>", "at least 1", 1},
        {"<Note xmlns=\"x-schema:NoteSchema_I\"><Line/><Line/><Line/></Note>", "at most 2", 1},
        {"<Note xmlns=\"x-schema:NoteSchema_I\">text<Line/></Note>", "text", 1},
        {"<Note xmlns=\"x-schema:NoteSchema_I\"><Line><b/></Line></Note>", "'b'", 1},
    };
    // The same document object takes all rows in turn, so this also shows that a failed load does
    // not hinder the next one.
    for (const Row &row : rows) {
        const RaisedError e = loadFails(QString::fromUtf8(row.xml));
        EXPECT_EQ(e.number(), Xml_Parse) << row.xml;
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(row.reasonPart))) << e.description().toStdString();
        // The line number must be the last thing in the description.
        EXPECT_TRUE(e.description().endsWith(QStringLiteral("In Line:") + QString::number(row.line)))
            << e.description().toStdString();
    }
}

TEST_F(SchemaCacheTest, ValidDocumentsLoad)
{
    // The first two documents show that PostListItem may be repeated and may also be missing
    // altogether, and that WSNum is optional.
    for (const char *xml : {
             "<PostList xmlns=\"x-schema:PostListSchema_O\" WSNum=\"1\"><PostListItem RoomNum=\"1\"/>"
             "<PostListItem RoomNum=\"2\"/></PostList>",
             "<PostList xmlns=\"x-schema:PostListSchema_O\"/>",
             // an open model admits what it does not declare
             "<Note xmlns=\"x-schema:NoteSchema_I\" extra=\"1\"><Line>a</Line><x:y xmlns:x=\"urn:y\"/></Note>",
             // a document without a schema is only checked for form
             "<GuestIn Bogus=\"1\"/>",
         }) {
        EXPECT_NO_THROW(doc.LoadXml(QString::fromUtf8(xml))) << xml;
    }
}

TEST_F(SchemaCacheTest, DocumentNamingAnUncachedSchemaFails)
{
    // A schema that cannot be found has its own error number, Xml_Schema, distinct from the
    // Xml_Parse of a document that breaks its schema.
    const RaisedError e = loadFails(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\"/>"));
    EXPECT_EQ(e.number(), Xml_Schema);
    EXPECT_TRUE(e.description().contains(QStringLiteral("x-schema:GuestOutSchema_O")));
}

TEST_F(SchemaCacheTest, XmlErrorValidatesTheDocumentAsItStands)
{
    // The document is built by calls instead of being loaded, so no check has run on it yet.
    // SetSchemaName takes the bare name and writes it into the namespace with the x-schema:
    // prefix.
    doc.CreateXml(QStringLiteral("GuestIn"));
    doc.SetSchemaName(QStringLiteral("GuestInSchema_O"));
    doc.SetAttrNameVal(QStringLiteral("GuestNum"), 7);
    // Has to be read before XmlError is called: the check below fills in GuestLanguage, and the
    // text would then hold one more attribute.
    EXPECT_EQ(doc.Xml(false, false), QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\"/>"));
    EXPECT_TRUE(doc.XmlError().isEmpty());
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestLanguage")).toString(), QStringLiteral("EA"));

    doc.SetAttrNameVal(QStringLiteral("Bogus"), 1);
    // Asking for the error is not a mere query: when the check fails, the document is emptied. The
    // text has to be fetched before the call if it is still needed.
    const QString error = doc.XmlError();
    EXPECT_TRUE(error.contains(QStringLiteral("'Bogus'")));
    EXPECT_TRUE(error.endsWith(QStringLiteral("In Line:1")));
    EXPECT_TRUE(doc.Xml(false, false).isEmpty());
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("GuestNum")).isEmpty()); // nothing left selected
}

// A document that passed its schema and was not changed passes again; any
// change to it, or a schema of that name filed anew, is checked again.
TEST_F(SchemaCacheTest, PassedDocumentIsCheckedAgainAfterAChange)
{
    // Makes RoomNum required. The document in the loop has just a GuestNum, so it passes the
    // original schema and fails this one, which shows which of the two was used. The constant is
    // copied first because replace works in place.
    const QString stricter = QString(GuestInSchema).replace(QStringLiteral("<AttributeType name=\"RoomNum\"/>"),
                                                            QStringLiteral("<AttributeType name=\"RoomNum\" required=\"yes\"/>"));
    const struct
    {
        const char *what;
        // Returns nothing, which the ASSERT macros inside these functions need. A failed ASSERT
        // leaves just the function, and the loop goes on.
        std::function<void(XmlDocClass &)> change;
        const char *named; // what the error names
    } cases[] = {
        {"attribute", [](XmlDocClass &d) { d.SetAttrNameVal(QStringLiteral("Bogus"), 1); }, "Bogus"},
        {"appended attribute", [](XmlDocClass &d) { d.AppendAttr(QStringLiteral("Bogus"), 1); }, "Bogus"},
        {"element", [](XmlDocClass &d) { d.AddElement(QStringLiteral("Extra")); }, "Extra"},
        {"schema", [&stricter](XmlDocClass &d) { ASSERT_EQ(d.AddSchemaCache(stricter), 0); }, "RoomNum"},
        {"schema through a shared cache",
         [&stricter](XmlDocClass &d) {
             // The change is made through a second document that shares the cache, and the first
             // one is not touched. A remembered pass must therefore depend on the state of the
             // cache, not just on calls made to the document itself.
             XmlDocClass other;
             other.Init(QStringLiteral("N"), true);
             other.SetSchemaCache(d.SchemaCache());
             ASSERT_EQ(other.AddSchemaCache(stricter), 0);
         },
         "RoomNum"},
        {"schema removed", [](XmlDocClass &d) { d.ClearSchemaCache(QStringLiteral("x-schema:GuestInSchema_O")); },
         "not in the schema cache"},
        {"cache emptied", [](XmlDocClass &d) { d.ClearSchemaCache(QString()); }, "not in the schema cache"},
        {"other cache",
         [&stricter](XmlDocClass &d) {
             // The new cache starts empty and holds nothing but the stricter schema, under the
             // same name. Remembering the schema name alone would wrongly let the earlier pass
             // stand.
             auto cache = std::make_shared<XmlSchemaCache>();
             d.SetSchemaCache(cache);
             ASSERT_EQ(d.AddSchemaCache(stricter), 0);
         },
         "RoomNum"},
    };
    for (const auto &c : cases) {
        // Puts the original schema back, since earlier cases replace it, remove it or empty the
        // cache.
        doc.AddSchemaCache(GuestInSchema);
        doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\"/>"));
        EXPECT_TRUE(doc.XmlError().isEmpty()) << c.what;
        // The second call asks about an unchanged document that has already passed, the situation
        // in which a remembered result may be used.
        EXPECT_TRUE(doc.XmlError().isEmpty()) << c.what;
        // The attribute and element changes work on the selected element, so the root is selected
        // explicitly before they run.
        doc.SelectRootElement();
        c.change(doc);
        const QString error = doc.XmlError();
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(doc.IsEmpty()) << c.what;
    }
}

TEST_F(SchemaCacheTest, SharedCacheServesEveryDocument)
{
    XmlDocClass other;
    other.Init(QStringLiteral("N"), true);
    // The cache is shared, not copied: what one document adds or removes is seen at once by the
    // other.
    other.SetSchemaCache(doc.SchemaCache());
    EXPECT_EQ(other.SchemaItemNum(), 3);
    ASSERT_EQ(other.AddSchemaCache(QStringLiteral("<Schema name=\"LinkAliveSchema_I\" "
                                                  "xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                                  "<ElementType name=\"LinkAlive\" model=\"closed\"/></Schema>")),
              0);
    // New names go to the end, so the fourth schema gets number 3.
    EXPECT_EQ(doc.GetSchemaNum(QStringLiteral("LinkAliveSchema_I")), 3);
    // LinkAlive is closed and declares no attributes, so the x attribute is refused. The schema
    // filed through one document is thus really applied by the other.
    EXPECT_THROW(doc.LoadXml(QStringLiteral("<LinkAlive xmlns=\"x-schema:LinkAliveSchema_I\" x=\"1\"/>")),
                 RaisedError);
    // Removing an unknown name does nothing. The next call takes the fourth schema out, which
    // brings the count back to 3.
    other.ClearSchemaCache(QStringLiteral("x-schema:Nothing"));
    other.ClearSchemaCache(QStringLiteral("x-schema:LinkAliveSchema_I"));
    EXPECT_EQ(doc.SchemaItemNum(), 3);
    // Without a name, the whole cache is emptied, for both documents.
    other.ClearSchemaCache(QString());
    EXPECT_EQ(doc.SchemaItemNum(), 0);
}

TEST_F(SchemaCacheTest, DeclarationPropertiesAreRead)
{
    // Empty on entry, so the search is not tied to one element; the call writes back the name of
    // the element type in which the attribute was found.
    QString element;
    EXPECT_EQ(doc.GetSchemaNameAttrModel(QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestNum"), element,
                                         QStringLiteral("required")),
              Variant(QStringLiteral("yes")));
    EXPECT_EQ(element, QStringLiteral("GuestIn"));
    // Two kinds of absence are told apart: a declared attribute without the property gives null,
    // while an unknown schema name or number gives false.
    EXPECT_TRUE(doc.GetSchemaNameAttrModel(QStringLiteral("GuestInSchema_O"), QStringLiteral("RoomNum"), element,
                                           QStringLiteral("required"))
                    .isNull());
    EXPECT_EQ(doc.GetSchemaNameAttrModel(QStringLiteral("NoSchema_O"), QStringLiteral("RoomNum"), element,
                                         QStringLiteral("required")),
              Variant(false));
    EXPECT_EQ(doc.GetSchemaItemAttrModel(9, QStringLiteral("RoomNum"), element, QStringLiteral("required")),
              Variant(false));
    QString item = QStringLiteral("PostListItem");
    EXPECT_EQ(doc.GetSchemaItemElementModel(1, item, QStringLiteral("model")), Variant(QStringLiteral("closed")));
    // The element query answers differently from the attribute query: a property that is not set
    // gives an empty string here, not null.
    EXPECT_EQ(doc.GetSchemaItemElementModel(1, item, QStringLiteral("content")), Variant(QString()));
}

TEST_F(SchemaCacheTest, DefaultSetAtRunTimeAppliesToLaterLoads)
{
    // Edits the cached schema directly. The next load, whose text has no RoomNum, fills in 999
    // without the schema being added again.
    EXPECT_TRUE(doc.SetSchemaNameAttrModel(QStringLiteral("GuestInSchema_O"), QStringLiteral("RoomNum"),
                                           QStringLiteral("999"), Variant::null()));
    // Setting a default does not create a declaration; an attribute the schema does not declare
    // gives false.
    EXPECT_FALSE(doc.SetSchemaNameAttrModel(QStringLiteral("GuestInSchema_O"), QStringLiteral("Nothing"),
                                            QStringLiteral("1"), Variant::null()));
    doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\"/>"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("RoomNum")).toString(), QStringLiteral("999"));

    // Once the model is open, the undeclared attribute New is admitted, though GuestIn was closed
    // when the schema was added.
    EXPECT_TRUE(doc.SetSchemaNameElementModel(QStringLiteral("GuestInSchema_O"), QStringLiteral("open"), QString()));
    EXPECT_NO_THROW(doc.LoadXml(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"7\" New=\"1\"/>")));
}

TEST_F(SchemaCacheTest, AttributeDeclarationIsAddedOnce)
{
    // Here the schema is loaded as an ordinary document, and the edits below change that document,
    // not the copy in the cache.
    doc.LoadXml(PostListSchema);
    QString element = QStringLiteral("PostList");
    // WSNum is already declared in PostList, so nothing is added and the answer is false; a
    // repeated call cannot produce a double declaration.
    EXPECT_FALSE(doc.AddAttrDefInSchemaXml(QStringLiteral("WSNum"), element, Variant::null(), Variant::null()));
    EXPECT_TRUE(doc.AddAttrDefInSchemaXml(QStringLiteral("UserID"), element, QStringLiteral("0"),
                                          QStringLiteral("yes")));
    // With no element named, the first element type in the document is used and its name is
    // written back.
    QString first;
    EXPECT_TRUE(doc.AddAttrDefInSchemaXml(QStringLiteral("PathId"), first, Variant::null(), Variant::null()));
    EXPECT_EQ(first, QStringLiteral("PostListItem"));
    // Each addition appends a pair, the AttributeType and the attribute that refers to it, at the
    // end of its element type. For PostList that is after the element line. Values passed as null
    // leave no default or required attribute behind.
    EXPECT_EQ(doc.Xml(false, false),
              QStringLiteral("<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                             "<ElementType name=\"PostListItem\" model=\"closed\">"
                             "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
                             "<AttributeType name=\"PathId\"/><attribute type=\"PathId\"/>"
                             "</ElementType>"
                             "<ElementType name=\"PostList\" model=\"closed\">"
                             "<AttributeType name=\"WSNum\"/><attribute type=\"WSNum\"/>"
                             "<element type=\"PostListItem\" maxOccurs=\"*\"/>"
                             "<AttributeType name=\"UserID\" default=\"0\" required=\"yes\"/>"
                             "<attribute type=\"UserID\"/>"
                             "</ElementType></Schema>"));
    // The edited text must still compile as a schema. It keeps its name, so it replaces the cached
    // one.
    EXPECT_EQ(doc.AddSchemaCache(doc.Xml(true, true)), 0);
}

} // namespace

// Covers input that must end in an ordinary error: nesting 100000 levels deep, which could exhaust
// the stack of a recursive walk, and a NUL character inside the text, which could be taken for its
// end.
TEST_F(SchemaCacheTest, DeepOrNulSchemasAreRefusedWithANumberedError)
{
    const QString deep = QStringLiteral("<Schema name=\"DeepSchema\" xmlns=\"urn:schemas-microsoft-com:xml-data\">")
                         + QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000)
                         + QStringLiteral("</Schema>");
    QString withNul = OpenSchema;
    // A new name keeps the lookup at the end from finding the NoteSchema_I already in the cache.
    withNul.replace(QStringLiteral("NoteSchema_I"), QStringLiteral("NulSchema_I"));
    withNul.insert(withNul.indexOf(QStringLiteral("<ElementType")), QChar(0));
    for (const QString &schema : {deep, withNul}) {
        try {
            doc.AddSchemaCache(schema);
            ADD_FAILURE() << "added";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Xml_Parse);
        }
    }
    // Neither attempt may leave a partly added entry behind.
    EXPECT_EQ(doc.SchemaItemNum(), 3);
    EXPECT_TRUE(doc.GetSchemaNameXml(QStringLiteral("NulSchema_I")).isEmpty());
}

TEST_F(SchemaCacheTest, AFullCacheRefusesNewNamesAndStillReplacesKnownOnes)
{
    // Three schemas are already present, so a limit of 4 leaves room for one: S1 fits, S2 is
    // refused and S1 can still be replaced, because that adds no entry.
    doc.SchemaCache()->setLimit(4);
    const auto named = [](int i) {
        // A single arg call fills both markers, so schema S1 declares element E1.
        return QStringLiteral("<Schema name=\"S%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                              "<ElementType name=\"E%1\"/></Schema>")
            .arg(i);
    };
    QString error;
    EXPECT_EQ(doc.AddSchemaCache(named(1), &error), 0);
    EXPECT_EQ(doc.AddSchemaCache(named(2), &error), Xml_Parse);
    EXPECT_TRUE(error.contains(QStringLiteral("full"))) << error.toStdString();
    EXPECT_EQ(doc.AddSchemaCache(named(1), &error), 0);
    EXPECT_EQ(doc.SchemaItemNum(), 4);
    // Found by name in their places, also after one before them went.
    doc.ClearSchemaCache(QStringLiteral("x-schema:PostListSchema_O"));
    EXPECT_EQ(doc.SchemaItemNum(), 3);
    // The removal moves the later entries down one place: NoteSchema_I from 2 to 1 and S1 from 3
    // to 2. A lookup that kept the old places would miss them or return the wrong text.
    EXPECT_FALSE(doc.GetSchemaNameXml(QStringLiteral("S1")).isEmpty());
    EXPECT_FALSE(doc.GetSchemaNameXml(QStringLiteral("NoteSchema_I")).isEmpty());
    EXPECT_TRUE(doc.GetSchemaNameXml(QStringLiteral("PostListSchema_O")).isEmpty());
    EXPECT_NO_THROW(doc.LoadXml(QStringLiteral("<E1 xmlns=\"x-schema:S1\"/>")));
}

// Schema numbers found by name follow every change of the cache, and only a
// namespace name of the schema form is found by a schema name.
TEST_F(SchemaCacheTest, SchemaNumbersFollowTheCache)
{
    const QString names[] = {QStringLiteral("GuestInSchema_O"), QStringLiteral("PostListSchema_O"),
                             QStringLiteral("NoteSchema_I")};
    // Works out the expected number by walking the cache and comparing names, then checks that the
    // lookup by name agrees. A name that is not there leaves the value at -1, so the same check
    // serves after a removal and for an empty cache.
    const auto expectNumbers = [&](const char *when) {
        for (const QString &name : names) {
            qint32 at = -1;
            for (qint32 i = 0; i < doc.SchemaItemNum(); ++i)
                if (doc.GetSchemaName(i) == name)
                    at = i;
            EXPECT_EQ(doc.GetSchemaNum(name), at) << when << " " << name.toStdString();
        }
    };
    expectNumbers("added");
    // Removing number 0 moves the others down, so NoteSchema_I goes from 2 to 1. Added again,
    // GuestInSchema_O does not get its old place back but goes to the end as number 2.
    doc.ClearSchemaCache(QStringLiteral("x-schema:GuestInSchema_O"));
    EXPECT_EQ(doc.GetSchemaNum(names[0]), -1);
    EXPECT_EQ(doc.GetSchemaNum(names[2]), 1);
    expectNumbers("first removed");
    ASSERT_EQ(doc.AddSchemaCache(GuestInSchema), 0);
    EXPECT_EQ(doc.GetSchemaNum(names[0]), 2);
    expectNumbers("added again");
    doc.ClearSchemaCache(QString());
    expectNumbers("emptied");

    // A namespace of another form, nine characters before what looks like
    // a schema name.
    XmlSchemaCache &cache = *doc.SchemaCache();
    // Goes to the cache directly, because the namespace used below is not of the form that
    // SetSchemaName writes.
    pugi::xml_document schemaDoc;
    ASSERT_TRUE(schemaDoc.load_string("<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                      "<ElementType name=\"GuestIn\"/></Schema>"));
    // Both "urn:abcd:" and "x-schema:" are nine characters long. A lookup that skipped nine
    // characters without comparing them would take this entry for GuestInSchema_O.
    cache.add(QStringLiteral("urn:abcd:GuestInSchema_O"), schemaDoc.document_element(), QString());
    // Found under its full namespace at 0, as the cache was empty, while the search by schema name
    // must still give -1.
    EXPECT_EQ(cache.indexOf(QStringLiteral("urn:abcd:GuestInSchema_O")), 0);
    EXPECT_EQ(doc.GetSchemaNum(names[0]), -1);
    cache.remove(QStringLiteral("urn:abcd:GuestInSchema_O"));
    EXPECT_EQ(cache.count(), 0);
}
