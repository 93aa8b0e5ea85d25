// The framing and transport lists that an interface type offers.
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/LayerLists.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Splits on single spaces and drops empty parts, so stray or doubled blanks add no entry, and a
// name that itself contains a blank cannot be written this way. Order and repetition are kept,
// which lets a whole list be compared with one string.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

TEST(LayerNames, KnownNamesInTheirFixedOrder)
{
    // These sizes carry the counts expected further down: 16 + 28 framing names make the 44 behind
    // "N|ALL", and 8 + 11 transport names the 19 behind "TCP|ALL". A name added to either list
    // changes those results too.
    EXPECT_EQ(StdLayerNames(LayerKind::Prot).size(), 16);
    EXPECT_EQ(FurtherLayerNames(LayerKind::Prot).size(), 28);
    EXPECT_EQ(StdLayerNames(LayerKind::Comm),
              words("COM COMEx FILE FTP TCP TCP/S TCP/C TCP2"));
    EXPECT_EQ(FurtherLayerNames(LayerKind::Comm).size(), 11);
    // The order matters beyond this test, because rules expand the lists in this order and the
    // catalogue rows below compare the last offered name, such as ISOA or TCP2.
    EXPECT_EQ(StdLayerNames(LayerKind::Prot).first(), QStringLiteral("LLC_ACOM"));
    EXPECT_EQ(StdLayerNames(LayerKind::Prot).last(), QStringLiteral("ISOA"));
    EXPECT_EQ(FurtherLayerNames(LayerKind::Prot).last(), QStringLiteral("LLC_WSW"));
    EXPECT_EQ(FurtherLayerNames(LayerKind::Comm).last(), QStringLiteral("OCX_SRP"));
}

// One rule and the list it must give. The first word of offered doubles as the expected default,
// and the number of words less one as the expected result, so neither has a field of its own.
struct RuleCase
{
    const char *rule;
    LayerKind kind;
    const char *offered;
};

// A rule has up to three items parted by '|': the default, the additions joined by '+', and the
// removals, each led by '-'. DEF stands for the standard names and ALL for the standard and
// further names together. The default moves to the front and is not repeated where the expansion
// would list it again.
TEST(LayerRule, DefaultAdditionsAndRemovals)
{
    const QStringList stdProt = StdLayerNames(LayerKind::Prot);
    // Take "TCP/C|DEF+HTTP|-TCP": TCP/C comes first, DEF brings the eight standard names without
    // TCP/C (already offered) and TCP (removed), then HTTP follows. That makes eight names and the
    // result 7. In "COM|DEF|-TCP/|-FILE" the removal "TCP/" equals no name, and "-FILE" is a
    // fourth item, so the full standard list remains.
    const RuleCase cases[] = {
        {"COM|DEF|-TCP/C", LayerKind::Comm, "COM COMEx FILE FTP TCP TCP/S TCP2"},
        {"TCP|DEF|-COM-COMEx", LayerKind::Comm, "TCP FILE FTP TCP/S TCP/C TCP2"},
        {"TCP|DEF+WCF+WCF/S+WCF/C+HTTP", LayerKind::Comm,
         "TCP COM COMEx FILE FTP TCP/S TCP/C TCP2 WCF WCF/S WCF/C HTTP"},
        {"TCP/C|DEF|-TCP", LayerKind::Comm, "TCP/C COM COMEx FILE FTP TCP/S TCP2"},
        {"TCP/C|COM", LayerKind::Comm, "TCP/C COM"},
        {"TCP/C|DEF+HTTP|-TCP", LayerKind::Comm, "TCP/C COM COMEx FILE FTP TCP/S TCP2 HTTP"},
        // A removal never removes the default.
        {"COM|DEF|-COM", LayerKind::Comm, "COM COMEx FILE FTP TCP TCP/S TCP/C TCP2"},
        // An addition that is no known name is not offered; a default always is.
        {"TCP|XYZ", LayerKind::Comm, "TCP"},
        {"TCP_IDX", LayerKind::Comm, "TCP_IDX"},
        {"TCP_IDX|DEF", LayerKind::Comm, "TCP_IDX COM COMEx FILE FTP TCP TCP/S TCP/C TCP2"},
        {"TCP|ALL|-OCX_SRP", LayerKind::Comm,
         "TCP COM COMEx FILE FTP TCP/S TCP/C TCP2 TCP/NC WCF WCF/S WCF/C HTTP DBS SIM DLL_SLS DLL_IGL "
         "DLL_FEI"},
        // Removals are whole names; items past the third are ignored.
        {"COM|DEF|-TCP/|-FILE", LayerKind::Comm, "COM COMEx FILE FTP TCP TCP/S TCP/C TCP2"},
        // Names compare with their letter case.
        {"COM|def+http", LayerKind::Comm, "COM"},
        {"LLC_SIM|N", LayerKind::Prot, "LLC_SIM N"},
        {"LLC_MNS", LayerKind::Prot, "LLC_MNS"},
        {"VXCTCP|DEF+VXCV24", LayerKind::Prot,
         "VXCTCP LLC_ACOM LLC_AOM LLC_BLK LLC_BMP LLC_BSC LLC_CAX LLC_FDX LLC_HDX LLC_PRN LLC_RC2 "
         "LLC_S20 LLC_UNI N STD ISO ISOA VXCV24"},
        // A transport name is no framing.
        {"N|COM", LayerKind::Prot, "N"},
    };
    for (const auto &c : cases) {
        // The leftover entry shows that evaluation replaces the caller's list instead of appending
        // to it.
        QStringList list{QStringLiteral("stale")};
        QString def;
        const QStringList expected = words(c.offered);
        // The result counts the names offered besides the default, so a list holding just the
        // default gives 0, not 1.
        EXPECT_EQ(EvalLayerRule(QString::fromLatin1(c.rule), c.kind, list, def), expected.size() - 1) << c.rule;
        EXPECT_EQ(list, expected) << c.rule;
        EXPECT_EQ(def, expected.first()) << c.rule;
    }
}

// Builds the expected list from StdLayerNames instead of spelling it out, so what is tested here
// is the order: default, remaining standard names, then the addition.
TEST(LayerRule, StandardSetWithTheDefaultFirst)
{
    QStringList list;
    QString def;
    // LLC_BMP is itself a standard name, so 15 others remain, and LLC_SLVCDR makes 16 besides the
    // default. The check is fatal because def steers the loop below.
    ASSERT_EQ(EvalLayerRule(QStringLiteral("LLC_BMP|DEF+LLC_SLVCDR"), LayerKind::Prot, list, def), 16);
    EXPECT_EQ(def, QStringLiteral("LLC_BMP"));
    QStringList expected{QStringLiteral("LLC_BMP")};
    for (const QString &name : StdLayerNames(LayerKind::Prot)) {
        // Skipping the default here mirrors the rule that it is moved to the front, not listed
        // twice.
        if (name != def)
            expected.append(name);
    }
    expected.append(QStringLiteral("LLC_SLVCDR"));
    EXPECT_EQ(list, expected);

    // ALL covers 16 + 28 = 44 names. N is one of them and serves as the default, so 43 others are
    // counted. The list still holds the previous result, which must not survive.
    ASSERT_EQ(EvalLayerRule(QStringLiteral("N|ALL"), LayerKind::Prot, list, def), 43);
    EXPECT_EQ(list.first(), QStringLiteral("N"));
    EXPECT_EQ(list.count(QStringLiteral("N")), 1);
}

// An empty rule still yields one element, the empty default, so the result 0 keeps to "size less
// one". Callers therefore cannot take a result of 0 to mean that a usable name was offered.
TEST(LayerRule, AnEmptyRuleOffersNothingButAnEmptyDefault)
{
    QStringList list{QStringLiteral("stale")};
    QString def = QStringLiteral("stale");
    EXPECT_EQ(EvalLayerRule(QString(), LayerKind::Comm, list, def), 0);
    EXPECT_EQ(list, QStringList{QString()});
    EXPECT_EQ(def, QString());
    // The first offered name takes the element the empty default left.
    EXPECT_EQ(EvalLayerRule(QStringLiteral("|COM+FTP"), LayerKind::Comm, list, def), 1);
    // Two names and the result 1 fit the same count. Had the empty element stayed in front, there
    // would be three entries and the result would be 2.
    EXPECT_EQ(list, words("COM FTP"));
}

// The lookups by type code read the catalogue, so it is built before each test body and released
// after it. A test that calls them needs this fixture, while the rule tests above work on plain
// strings without it.
class TypeLayers : public ::testing::Test
{
protected:
    void SetUp() override { InitFktLogoList(); }
    void TearDown() override { ReleaseFktLogoList(); }
};

TEST_F(TypeLayers, WorkedRowsOfTheCatalogue)
{
    // The result is again the list size less one, which explains the rows with 0, where default
    // and last name are the same. For XML, the default TCP, seven more standard names and four
    // additions up to HTTP make 12 names and the result 11.
    const struct {
        const char *fktLogo;
        LayerKind kind;
        int result;
        const char *defaultLayer, *last;
    } cases[] = {
        {"A44", LayerKind::Comm, 6, "COM", "TCP2"},
        {"KOVA_IHS", LayerKind::Comm, 5, "TCP", "TCP2"},
        {"XML", LayerKind::Comm, 11, "TCP", "HTTP"},
        {"VCT", LayerKind::Comm, 6, "TCP/C", "TCP2"},
        {"MIA", LayerKind::Comm, 1, "TCP/C", "COM"},
        {"SLV", LayerKind::Prot, 16, "LLC_BMP", "LLC_SLVCDR"},
        {"UNI_A4U", LayerKind::Prot, 15, "LLC_UNI", "ISOA"},
        {"SERV", LayerKind::Prot, 1, "LLC_SIM", "N"},
        {"MNS", LayerKind::Prot, 0, "LLC_MNS", "LLC_MNS"},
        {"XML_ZMPOS_EFT", LayerKind::Comm, 0, "TCP_IDX", "TCP_IDX"},
        {"XML_ZMPOS_EFT", LayerKind::Prot, 0, "LLC_SIM", "LLC_SIM"},
        {"SERV", LayerKind::Comm, 0, "DBS", "DBS"},
        {"UNI_CTP", LayerKind::Comm, 0, "COM", "COM"},
        {"UNI_GNN", LayerKind::Comm, 0, "COM", "COM"},
        {"UNI_CYU", LayerKind::Comm, 7, "COM", "TCP2"},
        {"KOVA_PstInqOff_IHS", LayerKind::Comm, 0, "COM", "COM"},
        {"KOVA_PstInqOff_IHS", LayerKind::Prot, 15, "STD", "ISOA"},
        {"KOVA_AWM", LayerKind::Comm, 7, "COM", "TCP2"},
        {"KOVA_3CJ", LayerKind::Prot, 15, "N", "ISOA"},
        {"SRP", LayerKind::Comm, 0, "OCX_SRP", "OCX_SRP"},
        {"PCT", LayerKind::Comm, 0, "TCP/S", "TCP/S"},
        {"VC1", LayerKind::Comm, 1, "COM", "COMEx"},
        {"VC8", LayerKind::Comm, 7, "COM", "TCP2"},
        {"CC9", LayerKind::Comm, 7, "TCP/C", "HTTP"},
    };
    for (const auto &c : cases) {
        QStringList list;
        QString def;
        const QString code = QString::fromLatin1(c.fktLogo);
        const int result = c.kind == LayerKind::Prot ? GetProtLayerList(code, list, def)
                                                     : GetCommLayerList(code, list, def);
        EXPECT_EQ(result, c.result) << c.fktLogo;
        EXPECT_EQ(def, QString::fromLatin1(c.defaultLayer)) << c.fktLogo;
        // Fatal, because first() and last() below must not be called on an empty list.
        ASSERT_FALSE(list.isEmpty()) << c.fktLogo;
        EXPECT_EQ(list.first(), def) << c.fktLogo;
        EXPECT_EQ(list.last(), QString::fromLatin1(c.last)) << c.fktLogo;
    }
    // Size, first and last name do not tell which names in the middle were left out, so the
    // removals of two rows are checked by name.
    QStringList list;
    QString def;
    GetCommLayerList(QStringLiteral("KOVA_IHS"), list, def);
    EXPECT_FALSE(list.contains(QStringLiteral("COM")));
    EXPECT_FALSE(list.contains(QStringLiteral("COMEx")));
    GetCommLayerList(QStringLiteral("A44"), list, def);
    EXPECT_FALSE(list.contains(QStringLiteral("TCP/C")));
}

// An unknown code gives -1, which differs from 0 for a type that offers just its default. Both
// calls get the same variables before these are compared, so neither may clear or change them. The
// lower-case spelling and the empty code count as unknown as well.
TEST_F(TypeLayers, UnknownTypeLeavesListAndDefault)
{
    for (const char *code : {"NO_SUCH", "kova", ""}) {
        QStringList list{QStringLiteral("kept")};
        QString def = QStringLiteral("old");
        EXPECT_EQ(GetProtLayerList(QString::fromLatin1(code), list, def), -1) << code;
        EXPECT_EQ(GetCommLayerList(QString::fromLatin1(code), list, def), -1) << code;
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
        EXPECT_EQ(def, QStringLiteral("old"));
    }
}

// Every row offers its default first, each name once, and only names it may.
TEST_F(TypeLayers, EveryRowOffersADistinctListWithItsDefaultFirst)
{
    for (const FktLogoRow &row : *GetFktLogoRows()) {
        for (LayerKind kind : {LayerKind::Prot, LayerKind::Comm}) {
            QStringList list;
            QString def;
            const int result = kind == LayerKind::Prot ? GetProtLayerList(row.FktLogo, list, def)
                                                       : GetCommLayerList(row.FktLogo, list, def);
            ASSERT_EQ(result, list.size() - 1) << qPrintable(row.FktLogo);
            EXPECT_FALSE(def.isEmpty()) << qPrintable(row.FktLogo);
            EXPECT_EQ(list.first(), def) << qPrintable(row.FktLogo);
            // A set drops duplicates, so equal sizes mean that no name occurs twice.
            EXPECT_EQ(QSet<QString>(list.cbegin(), list.cend()).size(), list.size()) << qPrintable(row.FktLogo);
            QStringList known = StdLayerNames(kind) + FurtherLayerNames(kind);
            // The first entry is left out because a default may lie outside the known names, as
            // TCP_IDX does. Additions have no such freedom.
            for (const QString &name : list.mid(1))
                EXPECT_TRUE(known.contains(name)) << qPrintable(row.FktLogo) << " " << qPrintable(name);
        }
    }
}

} // namespace

#include "core/ConfStoreHost.h"
#include "support/LayerTestKit.h"

namespace {

// Uses the overloads that take the object's properties: ObjName leads to the driver node, and the
// FktLogo on its PARSE child to the catalogue row. The fixture is visible here because unnamed
// namespaces in one source file are the same namespace.
TEST_F(TypeLayers, ObjectListsComeFromItsDriverNode)
{
    // Declaration order matters: locals are destroyed in reverse, so the configuration goes first,
    // then the scope, and the host that the scope points to goes last.
    qor::HeadlessConfStoreHost host;
    qor::ScopedConfStoreHost scope(&host);
    qortest::ConfFile conf(QStringLiteral(
        "<QOR5><QOR1><PARSE FktLogo=\"A44\"/></QOR1><QOR2><PARSE/></QOR2><PMS1/><GENERAL/></QOR5>"));
    qor::ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), qor::Variant(u"QOR1"));
    QStringList list;
    QString def;
    // The same result as the A44 row in the table above, this time reached through the node.
    EXPECT_EQ(GetCommLayerList(col, list, def), 6);
    EXPECT_EQ(def, QStringLiteral("COM"));

    // No FktLogo on the node: -1, and the caller's list stays as it was.
    col.set(QStringLiteral("ObjName"), qor::Variant(u"QOR2"));
    QStringList kept{QStringLiteral("kept")};
    QString keptDef = QStringLiteral("kept");
    EXPECT_EQ(GetProtLayerList(col, kept, keptDef), -1);
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(keptDef, QStringLiteral("kept"));
}

} // namespace
