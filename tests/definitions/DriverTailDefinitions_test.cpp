// The common tail of every driver node: code page, place holders, the
// double-posting check by the driver's schemas, single-thread mode and the
// removal of what the declaration left behind.
#include "DriverOptionsTestKit.h"

#include "xml/XmlConfigModule.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/DriverTailDefinitions.h"

using namespace qor;
using namespace qortest;

namespace {

// What a telephone driver's group sets for the tail.
struct ChainDefaults
{
    qint32 parseCharSet = -1; // -1: left as reset
    // With 0 no SingleThread item is declared; the values 1, 2 and 3 choose the list of modes and
    // which one comes first.
    qint32 singleThread = 0;
    qint16 doublePostingSize = 0;
    QString doublePostingType;
    CharPlaceHolderDefs placeHolders;
};

// Takes its list by value, so sorting leaves the caller's copy alone; used where the order of
// child nodes is not part of the check.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Lets a test play the part of a driver's option group: it fills chain, loads a node with a44()
// and calls declare(), whereupon the declarer put in by SetUp() hands the chain values to the
// tail.
class DriverTailTest : public DriverOptionsTest
{
protected:
    void SetUp() override
    {
        DriverOptionsTest::SetUp();
        DriverFactory &factory = DriverFactory::instance();
        // Registers the stem again with the same creator and another option declarer. The declarer
        // captures this, which holds because the base TearDown() clears the factory while the
        // fixture still exists.
        factory.add(QStringLiteral("ParseA44"), factory.find(QStringLiteral("ParseA44"))->create,
                    [this](DriverNodeRun &) {
                        // A negative kind makes no call at all, so the tail works with the reset
                        // state rather than with a stored -1.
                        if (chain.parseCharSet >= 0)
                            SetParseCharSetDef(chain.parseCharSet);
                        SetSingleThreadDef(chain.singleThread);
                        SetDoublePostingSizeDef(chain.doublePostingSize);
                        // An empty type is not passed on, which leaves the tail's own default in
                        // force.
                        if (!chain.doublePostingType.isEmpty())
                            SetDoublePostingTypeDef(chain.doublePostingType);
                        // Assigned on every run, even when the parts are empty, unlike the guarded
                        // settings above.
                        CharPlaceHolderDefaults() = chain.placeHolders;
                        return qint32(0);
                    });
        // The CSB objects here stand for a driver without options of its own.
        factory.add(QStringLiteral("ParseCSB"), factory.find(QStringLiteral("ParseCSB"))->create,
                    [](DriverNodeRun &) { return qint32(0); });
    }
    // Only loads the configuration; nothing is declared until declare() follows.
    void a44(const QString &typeAttrs = QString(), const QString &parseAttrs = QString(),
             const QString &children = QString())
    {
        object(QStringLiteral("QOR1"), QStringLiteral("A44"), typeAttrs, parseAttrs, children);
    }

    // Read when declare() runs, so a test may change it between two declarations. Each test starts
    // with the defaults, as gtest builds a new fixture object for it.
    ChainDefaults chain;
};

TEST_F(DriverTailTest, CodePageListByTheChainsKind)
{
    // The pages come from the system code pages set by the base fixture, 850 and 1252. Kind 1
    // turns their order round and kind 2 puts 20127 ahead of them.
    const struct
    {
        const char *obj;
        qint32 kind;
        QStringList pages;
    } cases[] = {
        {"QOR1", -1, {"850", "1252"}},
        {"QOR1", 1, {"1252", "850"}},
        {"QOR1", 2, {"20127", "850", "1252"}},
    };
    for (const auto &c : cases) {
        chain.parseCharSet = c.kind;
        // The node is loaded without a ParseCharSet, so the first page of the list becomes its
        // value.
        a44();
        declare();
        EXPECT_EQ(suggestions(parsePath(), QStringLiteral("ParseCharSet")), c.pages) << c.kind;
        EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), c.pages.first()) << c.kind;
    }
    // Any number is taken, a text is not.
    chain.parseCharSet = -1;
    // 65001 is in no list above and still stays, so the list only suggests; the text "utf8" gives
    // way to 850, the first page for kind -1.
    a44(QString(), QStringLiteral("ParseCharSet=\"65001\""));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("65001"));
    a44(QString(), QStringLiteral("ParseCharSet=\"utf8\""));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("850"));
    EXPECT_EQ(ParseCharSetList(1).size(), 2);
}

TEST_F(DriverTailTest, PlaceHolderSuggestions)
{
    a44();
    declare();
    // Four empty parts joined by three bars give "|||", which leads the list and so becomes the
    // value.
    EXPECT_EQ(suggestions(parsePath(), QStringLiteral("CharPlaceHolder_Def")),
              QStringList({"|||", "|GE_UML||", "63|GE_UML|46|46"}));
    EXPECT_EQ(parseAttr(QStringLiteral("CharPlaceHolder_Def")), QStringLiteral("|||"));
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/CONFIG/CharPlaceHolder_Def"), QStringLiteral("ToolTip")),
              QStringLiteral("Set character place holder defaults --> general place holder\"|\"diacritical "
                             "characters\"|\"control characters 00h-08h\"|\"control characters 09h-1Fh"));

    // The parts join to "|GE_UML|46|46", which moves to the front; "|||" follows as a plain
    // suggestion and "|GE_UML||" is no longer offered.
    chain.placeHolders = {QString(), QStringLiteral("GE_UML"), QStringLiteral("46"), QStringLiteral("46")};
    a44(QString(), QStringLiteral("CharPlaceHolder_Def=\"\""));
    declare();
    EXPECT_EQ(suggestions(parsePath(), QStringLiteral("CharPlaceHolder_Def")),
              QStringList({"|GE_UML|46|46", "|||", "63|GE_UML|46|46"}));
    // An empty value is taken as not set.
    EXPECT_EQ(parseAttr(QStringLiteral("CharPlaceHolder_Def")), QString());

    // Two parts instead of four are kept as they stand: the number of parts is not enforced.
    a44(QString(), QStringLiteral("CharPlaceHolder_Def=\"1|2\""));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("CharPlaceHolder_Def")), QStringLiteral("1|2"));
}

TEST_F(DriverTailTest, DoublePostingByTheDriversSchemas)
{
    // A driver that delivers postings.
    a44();
    declare();
    // The size defaults to 0 here, and with 0 the type and fixed-attribute items are not declared.
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize"}));
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingSize")), QStringLiteral("0"));

    // A driver whose incoming schemas hold neither PostSimple nor PostRequest.
    object(QStringLiteral("QOR1"), QStringLiteral("CSB"));
    declare();
    EXPECT_EQ(typeItems(), QStringList());
    EXPECT_FALSE(has(typePath(), QStringLiteral("DoublePostingSize")));

    // Stale entries stay where the node still holds the attribute.
    object(QStringLiteral("QOR1"), QStringLiteral("CSB"), QStringLiteral("DoublePostingType=\"ParseRec\""));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingType"}));
    EXPECT_FALSE(has(typePath() + QStringLiteral("/CONFIG/DoublePostingType"), QStringLiteral("Image")));

    // Without a driver there are no schemas to ask, and the answer is false.
    EXPECT_FALSE(DriverDeliversPostings(nullptr));
}

TEST_F(DriverTailTest, DoublePostingDefaultsOfTheChain)
{
    chain.doublePostingSize = 1;
    chain.doublePostingType = QStringLiteral("ParseRec");
    a44();
    declare();
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize", "DoublePostingType", "DoublePostingFixAttr"}));
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingSize")), QStringLiteral("1"));
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingType")), QStringLiteral("ParseRec"));
    // A null QString equals an empty one, so this line alone does not prove the item exists; the
    // list of items above does.
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingFixAttr")), QString());
    EXPECT_EQ(typeHelp(QStringLiteral("DoublePostingSize")),
              QStringLiteral("Size of Double Posting Array by PosRef (e.g. WSNum), \"0\" = no double posting check, "
                             "use negative values for exclamation only, use \"1\" to enable double post. check  "
                             "(default), use values > \"1\" to increase array size"));

    // Drops the size 1 and the type ParseRec, so that the sizes below come from the node and the
    // type from the tail's default.
    chain = ChainDefaults();
    const struct
    {
        const char *size;
        bool more;
    } cases[] = {{"0", false}, {"-3", true}, {"5", true}};
    // Any size other than 0 brings the two further items, so -3 does as well as 5.
    for (const auto &c : cases) {
        a44(QStringLiteral("DoublePostingSize=\"%1\"").arg(QLatin1String(c.size)));
        declare();
        EXPECT_EQ(typeItems().contains(QStringLiteral("DoublePostingType")), c.more) << c.size;
        EXPECT_EQ(typeItems().contains(QStringLiteral("DoublePostingFixAttr")), c.more) << c.size;
        // The mark follows the chain's default and not the stored size: it reads the same for 0,
        // -3 and 5. The single space matters, as the text for default 1 has two spaces before
        // "(default)" and would not match.
        EXPECT_EQ(typeHelp(QStringLiteral("DoublePostingSize")).contains(QStringLiteral("check (default)")), true);
    }
    // The node still loaded is the one of the last case, size 5. Its type was neither stored nor
    // set by the chain, and the earlier ParseRec has not carried over.
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingType")), QStringLiteral("ProtRec"));
}

TEST_F(DriverTailTest, SingleThreadByTheChainsKind)
{
    // A stored value outside the list is replaced by the first mode: kind 1 offers only Y, so N
    // turns into Y, while kind 2 lists N and keeps it. The lower-case y of the last case does not
    // count as Y and becomes N. Kind 7 gives the same list as kind 3.
    const struct
    {
        qint32 kind;
        const char *stored;
        QStringList modes;
        const char *after;
    } cases[] = {
        {1, "N", {"Y"}, "Y"},
        {2, "N", {"Y", "N"}, "N"},
        {3, "", {"N", "Y"}, "N"},
        {7, "y", {"N", "Y"}, "N"},
    };
    for (const auto &c : cases) {
        chain.singleThread = c.kind;
        a44(QStringLiteral("SingleThread=\"%1\"").arg(QLatin1String(c.stored)));
        declare();
        EXPECT_EQ(typeValues(QStringLiteral("SingleThread")), c.modes) << c.kind;
        EXPECT_EQ(typeAttr(QStringLiteral("SingleThread")), QString::fromLatin1(c.after)) << c.kind;
    }
    chain.singleThread = 0;
    a44();
    declare();
    EXPECT_FALSE(has(typePath(), QStringLiteral("SingleThread")));
}

TEST_F(DriverTailTest, StaleSubNodesAreRemoved)
{
    // An earlier type node before and after the current one, a folder that
    // holds definitions, and the Kova link's own folders.
    object(QStringLiteral("QOR1"), QStringLiteral("KOVA_PBX"), QString(), QString(),
           QStringLiteral("<A44 PathId=\"1\"/><Language Lang_DE=\"D\"/><Old><Deep/></Old><Kept><CONFIG/></Kept>"));
    // object() writes the type node ahead of the extra children, so it is taken out and added
    // again to let stale nodes stand before it. The driver node is selected anew before the
    // addition, because AddElement works on the current selection.
    GetConfDoc().SelectItemList(parsePath());
    GetConfDoc().RemoveItemSelection(parsePath() + QStringLiteral("/KOVA_PBX"));
    GetConfDoc().SelectItemList(parsePath());
    GetConfDoc().AddElement(QStringLiteral("KOVA_PBX"));
    declare();
    // A44 and Old are gone, Old in spite of its child, since that child is no CONFIG. Kept stays
    // for its CONFIG. VIP was not loaded; the declaration made it.
    EXPECT_EQ(sorted(NodeChildNames(parsePath())), QStringList({"CONFIG", "KOVA_PBX", "Kept", "Language", "VIP"}));
    // The attribute shows that the loaded Language node survived and was not removed and made
    // afresh.
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/Language"), QStringLiteral("Lang_DE")), QStringLiteral("D"));

    // A PMS-side node loses its stale nodes as well.
    object(QStringLiteral("PMS1"), QStringLiteral("KOVA"), QString(), QString(), QStringLiteral("<SERV QorNum=\"1\"/>"));
    declare();
    EXPECT_EQ(sorted(NodeChildNames(parsePath())), QStringList({"CONFIG", "KOVA"}));
}

TEST_F(DriverTailTest, RaiseFlagStopsTheTail)
{
    a44();
    // A first run without the flag fills the node, so that the attribute deleted next is the one
    // thing left to raise an error.
    declare();
    DeleteConf(parsePath(), QStringLiteral("CharPlaceHolder_Def"));
    GetConfDoc().SelectItemList(parsePath());
    // A stale node that the removal step would take away; its presence afterwards tells whether
    // that step was reached.
    GetConfDoc().AddElement(QStringLiteral("OLD"));
    const RaisedError error = raised();
    EXPECT_EQ(error.number(), Config_AttrNotFound);
    EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
    // The later steps did not run.
    EXPECT_TRUE(NodeChildNames(parsePath()).contains(QStringLiteral("OLD")));
    // Nothing is mended between the two calls, so the run that raised had itself already restored
    // the attribute. This run gets through to the end and removes OLD.
    EXPECT_EQ(raised().number(), 0);
    EXPECT_FALSE(NodeChildNames(parsePath()).contains(QStringLiteral("OLD")));
}

} // namespace
