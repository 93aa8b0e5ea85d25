// Declaring configuration items: value tests, repairs, definition nodes and
// the two policies.
#include "DefinitionTestKit.h"

#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qor;
using namespace qortest;

namespace {

// Exercises ConfDeclarer against the configuration document held in memory: an item is declared,
// then its value, its definition under CONFIG and its VALUE suggestions are read back. The
// returned number tells what was found before the repair, so a non-zero result can go with a
// corrected document. Declarations build on one another within a test, because the document keeps
// the values and definitions written by earlier calls. The fixture loads a fresh document before
// each test, which keeps the tests independent of their order.
const QString Node = QStringLiteral("./QOR5/QOR1");

// The message text is a member, so it survives from one declaration to the next; a test that
// expects no message has to clear it first.
class ConfDeclarerTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        // The base class installs the host, platform and repair sink before the document is
        // loaded. Its load also resets the changed flag, so a flag found set later comes from the
        // test itself.
        DefinitionTest::SetUp();
        // Num holds no number, Three holds a number with a leading zero, and neither ConfAllowed
        // nor the nodes MON and PRN exist. The tests rely on exactly these gaps.
        load(QStringLiteral("<QOR5><QOR1 Num=\"abc\" Three=\"03\" Text=\"x\"/><PMS1/><GENERAL/></QOR5>"));
    }
    // Defaults describe the plain case: kind 4, no limits, and values outside the suggestions
    // allowed.
    qint32 declare(const QList<Variant> &values, const QString &name, const Variant &def, bool onlyThese = false,
                   const Variant &min = Variant(), const Variant &max = Variant(), qint32 kind = 4)
    {
        // onlyThese goes last here, while the helper takes it before the limits so that tests can
        // leave the limits out.
        return editor.AddConfNode(values, name, Node, kind, desc, QStringLiteral("help"), def, min, max, onlyThese);
    }
    QString desc;
};

TEST_F(ConfDeclarerTest, MissingAttributeGetsDefaultAndDefinition)
{
    // The first call reports the missing attribute although it also repairs it; the same call
    // further down returns 0 because it now finds the stored "Y".
    EXPECT_EQ(declare(TextValues({"N", "Y"}), QStringLiteral("ConfAllowed"), QStringLiteral("Y"), true),
              Config_AttrNotFound);
    EXPECT_EQ(desc, QStringLiteral("Attribute not found in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/ConfAllowed>"));
    EXPECT_EQ(attr(Node, QStringLiteral("ConfAllowed")), QStringLiteral("Y"));
    EXPECT_TRUE(GetConfChanged());
    // An item's definition is a node of the item's name below CONFIG of the node that holds the
    // attribute. Kind 4 appears there as the image SheetStd and as the stored number.
    EXPECT_EQ(attr(Node + QStringLiteral("/CONFIG/ConfAllowed"), QStringLiteral("Image")), QStringLiteral("SheetStd"));
    EXPECT_EQ(attr(Node + QStringLiteral("/CONFIG/ConfAllowed"), QStringLiteral("XmlConfAttrType")),
              QStringLiteral("4"));
    EXPECT_EQ(suggestions(Node, QStringLiteral("ConfAllowed")), QStringList({"N", "Y"}));

    // Without this the message of the first call would still be there and the check for an empty
    // text would fail.
    desc.clear();
    EXPECT_EQ(declare(TextValues({"N", "Y"}), QStringLiteral("ConfAllowed"), QStringLiteral("Y"), true), 0);
    EXPECT_TRUE(desc.isEmpty());
}

TEST_F(ConfDeclarerTest, NumericTestFollowsTheSuggestedValues)
{
    // Numbers without limits still ask for a number.
    EXPECT_EQ(declare(NumberValues({1, 2, 3}), QStringLiteral("Num"), 3), Config_InvValue);
    // "abc" fails the numeric test even though values outside 1, 2, 3 are allowed here, and the
    // default 3 takes its place.
    EXPECT_EQ(attr(Node, QStringLiteral("Num")), QStringLiteral("3"));
    // "03" is the number 3.
    EXPECT_EQ(declare(NumberValues({1, 2, 3}), QStringLiteral("Three"), 1, true), 0);
    // A text among the values makes it a text comparison.
    EXPECT_EQ(declare({Variant(1), Variant(QStringLiteral("Y"))}, QStringLiteral("Three"), 1, true), Config_InvValue);
    // As texts, "03" and "1" differ, so the value that passed as a number a moment ago is refused.
    // The message quotes the stored value as it was before the repair.
    EXPECT_EQ(desc, QStringLiteral("Invalid value in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/Three>=\"03\" (valid "
                                   "value is String=\"1\", \"Y\")"));
}

TEST_F(ConfDeclarerTest, PoliciesDifferInTheNumericTestAndTheMissingNodeText)
{
    // One number and one text: the editor policy treats such a list as text, the library policy as
    // numeric. Digits held as text, as in the list "1", do not make the library policy numeric.
    const QList<Variant> mixed = {Variant(1), Variant(QStringLiteral("Y"))};
    EXPECT_FALSE(ConfDeclarer::NumericTest(mixed, DeclarePolicy::Editor));
    EXPECT_TRUE(ConfDeclarer::NumericTest(mixed, DeclarePolicy::Library));
    EXPECT_FALSE(ConfDeclarer::NumericTest(TextValues({"1"}), DeclarePolicy::Library));

    ConfDeclarer library(DeclarePolicy::Library);
    QString libraryDesc;
    EXPECT_EQ(library.AddConfNode(mixed, QStringLiteral("Text"), QStringLiteral("./QOR5/QOR1/MON"), 4, libraryDesc,
                                  QString(), 1, Variant(), Variant(), false),
              Config_ElementNotFound);
    EXPECT_EQ(libraryDesc, QStringLiteral("Element not found in ConfigXml - XmlPath:<./QOR5/QOR1/MON>"));
    // PRN is used instead of MON so that a node left behind by the library call cannot change the
    // result of this one.
    EXPECT_EQ(editor.AddConfNode(mixed, QStringLiteral("Text"), QStringLiteral("./QOR5/QOR1/PRN"), 4, desc, QString(),
                                 1, Variant(), Variant(), false),
              Config_ElementNotFound);
    EXPECT_EQ(desc, QStringLiteral("Element not found in \"Qor5Config.Xml\" XmlPath:<./QOR5/QOR1/PRN>"));
    // The node is created, the item not declared.
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR1/PRN")));
    EXPECT_FALSE(has(QStringLiteral("./QOR5/QOR1/PRN"), QStringLiteral("Text")));
    // A missing node ends the declaration of an item early: neither the attribute nor a definition
    // is written, unlike the case of a missing attribute.
    EXPECT_TRUE(definitions(QStringLiteral("./QOR5/QOR1/PRN")).isEmpty());
}

TEST_F(ConfDeclarerTest, ValuesAreOnlyAppendedAndAFolderClearsItsDefinitions)
{
    declare(TextValues({"a", "b"}), QStringLiteral("Text"), QStringLiteral("a"));
    declare(TextValues({"c", "a"}), QStringLiteral("Text"), QStringLiteral("a"));
    // The second list starts with "c" and repeats "a", yet the result is a, b, c: known values
    // keep their place, new ones go to the end, and "b" is not dropped for being absent.
    EXPECT_EQ(suggestions(Node, QStringLiteral("Text")), QStringList({"a", "b", "c"}));
    declare(TextValues({"x"}), QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(definitions(Node), QStringList({"Text", "Other"}));

    // For a folder the two values are its images, and the second one ends up as ExpandedImage on
    // the CONFIG node itself.
    EXPECT_EQ(editor.AddConfNode(TextValues({"FolderClosed", "FolderOpen"}), QStringLiteral("QOR1"), Node, ConfFolder,
                                 desc, QStringLiteral("tip"), QString(), Variant(), Variant(), false),
              0);
    // Declaring the folder drops the definitions of Text and Other, so a folder has to be declared
    // before its items.
    EXPECT_TRUE(definitions(Node).isEmpty());
    EXPECT_EQ(attr(Node + QStringLiteral("/CONFIG"), QStringLiteral("ExpandedImage")), QStringLiteral("FolderOpen"));
    declare(TextValues({"x"}), QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(definitions(Node), QStringList({"Other"}));
}

TEST_F(ConfDeclarerTest, FolderOfAMissingNodeCreatesIt)
{
    // Although the result is Config_ElementNotFound, the folder's definition is written in the
    // same call. An item declared on a missing node gets none.
    EXPECT_EQ(editor.AddConfNode(TextValues({"FolderClosed", "FolderOpen"}), QStringLiteral("Monitor"),
                                 QStringLiteral("./QOR5/QOR1/MON"), ConfFolder, desc, QString(), QString(), Variant(),
                                 Variant(), false),
              Config_ElementNotFound);
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR1/MON/CONFIG"), QStringLiteral("Name")), QStringLiteral("Monitor"));
}

TEST_F(ConfDeclarerTest, SheetImages)
{
    struct Case { qint32 kind; const char *image; };
    // In these rows the bit 0x10 adds "Init": 4 gives SheetStd and 20, which is 16 + 4, gives
    // SheetStdInit. Where several bits meet, one wins: 10 is 8 + 2 and gives SheetSpec, 0x22 is 32
    // + 2 and gives SheetDbs.
    const Case cases[] = {{20, "SheetStdInit"}, {24, "SheetMainInit"}, {18, "SheetSpecInit"}, {48, "SheetDbsInit"},
                          {0x22, "SheetDbs"},   {10, "SheetSpec"},     {0x10, "Init"},          {0, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(ConfDeclarer::SheetImage(c.kind), QString::fromLatin1(c.image)) << c.kind;
}

TEST_F(ConfDeclarerTest, RangeLimits)
{
    WriteConf(Node, QStringLiteral("Size"), false, QStringLiteral("0"));
    // The stored 0 lies below the lower limit 1 and is replaced. The default 5 is not among the
    // suggestions, which is allowed because onlyThese is false.
    EXPECT_EQ(declare(NumberValues({1}), QStringLiteral("Size"), 5, false, 1, 99), Config_InvValue);
    EXPECT_EQ(attr(Node, QStringLiteral("Size")), QStringLiteral("5"));
    // Text limits compare by character code.
    WriteConf(Node, QStringLiteral("Font"), false, QStringLiteral("12"));
    // "12" sorts after "1" and before "S", so it lies within the limits and passes without being
    // one of the suggestions.
    EXPECT_EQ(declare(TextValues({"S", "10"}), QStringLiteral("Font"), QStringLiteral("S"), false,
                      QStringLiteral("1"), QStringLiteral("S")),
              0);
}

TEST_F(ConfDeclarerTest, SecretDefaultIsStoredEncipheredAndNeverSuggestedInClear)
{
    const QString plain = QStringLiteral("built-in");
    EXPECT_EQ(editor.AddConfNode({Variant(plain)}, QStringLiteral("Pwd"), Node, 20, desc, QString(), plain, Variant(),
                                 Variant(), false, ConfValueKind::Secret),
              Config_AttrNotFound);
    // Read without deciphering, so the checks see the text that really stands in the document.
    const QString stored = attr(Node, QStringLiteral("Pwd"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("MorCryptPB|"))) << stored.toStdString();
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), plain);
    // The suggestion is the very same enciphered text as the value, so the two can be compared
    // without deciphering.
    EXPECT_EQ(suggestions(Node, QStringLiteral("Pwd")), QStringList({stored}));
    // The editor learns from the definition to mask and encipher it.
    EXPECT_EQ(attr(Node + QStringLiteral("/CONFIG/Pwd"), QStringLiteral("ValueKind")), QStringLiteral("Secret"));
    // A second run keeps the stored value and its single suggestion.
    EXPECT_EQ(editor.AddConfNode({Variant(plain)}, QStringLiteral("Pwd"), Node, 20, desc, QString(), plain, Variant(),
                                 Variant(), false, ConfValueKind::Secret),
              0);
    // The second call passes the plain text again. It must neither replace the stored text nor add
    // another suggestion beside it.
    EXPECT_EQ(attr(Node, QStringLiteral("Pwd")), stored);
    EXPECT_EQ(suggestions(Node, QStringLiteral("Pwd")), QStringList({stored}));
}

TEST_F(ConfDeclarerTest, SavedFileHoldsNoDefinitions)
{
    declare(TextValues({"N", "Y"}), QStringLiteral("ConfAllowed"), QStringLiteral("Y"), true);
    // The folder is removed when dir is destroyed; saved is declared later and therefore closed
    // before that.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Saved.Xml"));
    ASSERT_TRUE(SaveConf(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("ConfAllowed=\"Y\""));
    // The search is case-sensitive, so the attribute name ConfAllowed does not count as a match.
    EXPECT_FALSE(text.contains("CONFIG"));
    // The document in memory keeps them.
    EXPECT_FALSE(definitions(Node).isEmpty());
}

TEST_F(ConfDeclarerTest, LongValueListIsCompletedInOnePass)
{
    QStringList many;
    for (int i = 0; i < 1500; ++i)
        many.append(QStringLiteral("T%1").arg(i));
    declare(TextValues(many), QStringLiteral("Type"), QStringLiteral("T0"), true);
    // The second list repeats T0 to T1499 and adds one value, so 1500 + 1 suggestions are
    // expected, with the new one at the end.
    many.append(QStringLiteral("T1500"));
    declare(TextValues(many), QStringLiteral("Type"), QStringLiteral("T0"), true);
    const QStringList listed = suggestions(Node, QStringLiteral("Type"));
    EXPECT_EQ(listed.size(), 1501);
    EXPECT_EQ(listed.last(), QStringLiteral("T1500"));
}

} // namespace
