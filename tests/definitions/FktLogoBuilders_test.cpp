// The built catalogue: its size, order, slices and the rows other parts of
// the program rely on by name.
#include "definitions/CatalogueData.h"
#include "definitions/DriverStems.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Checks the full catalogue of types as the builders leave it: row order, slice boundaries, text
// forms and the answers of the lookups. The fixture builds one shared list before each of its
// tests and releases it afterwards, and the tests read it through rows(), through the slices or
// through the lookup functions. The expected counts depend on one another, so adding or removing a
// row means following the change through the size, the sides, the positions, the slices and the
// groups. The last test maps driver stems to class names and needs no catalogue.
std::string text(const char16_t *s)
{
    return QString::fromUtf16(s).toStdString();
}

// The sum of the six slices: 99 + 481 + 508 + 1 + 167 + 297 = 1553. It has to move together with
// the slice table further down.
constexpr int CatalogueSize = 1553;

// Every test gets a freshly built list, so a test that adds rows, as the rebuild test does, cannot
// disturb the next one.
class BuiltCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { InitFktLogoList(); }
    void TearDown() override { ReleaseFktLogoList(); }

    // Gives a reference to the live list, not a copy. The pointer behind it is null while no
    // catalogue exists, so this may be called only between SetUp and TearDown.
    static const QList<FktLogoRow> &rows() { return *GetFktLogoRows(); }
    // Walks the table from the top and returns the first exact, case-sensitive match, or -1 if
    // there is none. Callers that do arithmetic on the result have to rule out -1 first.
    static int indexOf(const QString &fktLogo)
    {
        for (qsizetype i = 0; i < rows().size(); ++i) {
            if (rows().at(i).FktLogo == fktLogo)
                return int(i);
        }
        return -1;
    }
    // Copies the matching rows in table order. Passing the prefix with its underscore matters:
    // "KOVA_" leaves out the plain KOVA row, and "UNI_" the plain UNI row.
    static QList<FktLogoRow> rowsStartingWith(const QString &prefix)
    {
        QList<FktLogoRow> found;
        for (const FktLogoRow &row : rows()) {
            if (row.FktLogo.startsWith(prefix))
                found.append(row);
        }
        return found;
    }
};

TEST_F(BuiltCatalogue, HoldsEveryTypeOnceWithEveryFieldButTheShortCodeFilled)
{
    ASSERT_EQ(rows().size(), CatalogueSize);
    QSet<QString> codes;
    QHash<QString, int> sides;
    for (const FktLogoRow &row : rows()) {
        // Looked up before the insert, because a set would swallow the repeat silently. Type codes
        // must be unique since lookups answer with the first matching row, which would leave a
        // second one unreachable by its code.
        EXPECT_FALSE(codes.contains(row.FktLogo)) << qPrintable(row.FktLogo);
        codes.insert(row.FktLogo);
        ++sides[row.FktSide];
        // FktShort is left out of this list because eight rows have no short code.
        for (const QString *field : {&row.FktLogo, &row.FktSide, &row.ParseClassName, &row.ProtLayers,
                                     &row.CommLayers, &row.FktDescription})
            EXPECT_FALSE(field->isEmpty()) << qPrintable(row.FktLogo);
        EXPECT_TRUE(row.ParseClassName.startsWith(QStringLiteral("Parse"))) << qPrintable(row.FktLogo);
    }
    // The three counts add up to 1543 + 5 + 5 = 1553. Comparing whole maps also catches a side
    // text that is spelt differently, as it would appear as a fourth key.
    EXPECT_EQ(sides, (QHash<QString, int>{{QStringLiteral("QOR"), 1543},
                                          {QStringLiteral("PMS"), 5},
                                          {QStringLiteral("QOR|PMS"), 5}}));
}

TEST_F(BuiltCatalogue, RowsStandAtTheirPositions)
{
    // Most of these rows sit on either side of a slice boundary: 98 and 99, 579 and 580, 1087 to
    // 1089, 1255 and 1256, and the last row, 1552. A row inserted anywhere shifts every position
    // after it, so the first failing case shows roughly where the table changed.
    const struct {
        int position;
        const char16_t *fktLogo, *fktShort;
    } cases[] = {
        {0, u"SERV", u""},          {1, u"XML", u"XML"},           {98, u"KOVA", u"MOR"},
        {99, u"KOVA_BMS", u"MOR"},  {579, u"KOVA_JZS", u"JZS"},    {580, u"KOVA_KAB", u"KAB"},
        {1087, u"KOVA_ZY1", u"ZY1"}, {1088, u"UNI", u"UNI"},        {1089, u"UNI_A4U", u"A4U"},
        {1113, u"UNI_CTP", u"CTP"}, {1135, u"UNI_GNN", u"GNN"},    {1255, u"UNI_UM1", u"UM1"},
        {1256, u"PRN_TST", u"PRN"}, {1494, u"VXCCONV", u"VXC"},    {1552, u"TGL_SPD", u"SPD"},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.position, rows().size());
        EXPECT_EQ(rows().at(c.position).FktLogo, QString::fromUtf16(c.fktLogo)) << c.position;
        EXPECT_EQ(rows().at(c.position).FktShort, QString::fromUtf16(c.fktShort)) << c.position;
    }
}

TEST_F(BuiltCatalogue, BuildersAddTheirSlicesInTheFixedOrder)
{
    // Each start is the previous start plus the previous count: 0 + 99 = 99, 99 + 481 = 580, 580 +
    // 508 = 1088, 1088 + 1 = 1089, 1089 + 167 = 1256. The last slice ends at 1256 + 297 = 1553, so
    // the slices cover the table without gap or overlap.
    const struct {
        CatalogueSlice slice;
        int first, count;
    } slices[] = {
        {CatalogueSlice::Base, 0, 99},          {CatalogueSlice::KovaAToJ, 99, 481},
        {CatalogueSlice::KovaKToZ, 580, 508},   {CatalogueSlice::UniGeneric, 1088, 1},
        {CatalogueSlice::UniTypes, 1089, 167},  {CatalogueSlice::OwnDrivers, 1256, 297},
    };
    for (const auto &s : slices) {
        const QList<FktLogoRow> &slice = GetCatalogueSlice(s.slice);
        ASSERT_EQ(slice.size(), s.count) << s.first;
        // Compares complete rows, so the built table must hold the slice data unchanged in every
        // field, not just the same codes.
        EXPECT_EQ(rows().mid(s.first, s.count), slice) << s.first;
    }
}

TEST_F(BuiltCatalogue, BuildingAgainStartsFromNothing)
{
    // Has to be a copy. rows() refers to the live list, and a reference kept here would compare
    // the rebuilt list with itself.
    const QList<FktLogoRow> first = rows();
    InitFktLogoList();
    EXPECT_EQ(rows(), first);
    // Puts a 1554th row into the table, so the next build passes only if it discards what was
    // there instead of adding to it.
    AddFktLogo(QStringLiteral("EXTRA"), QStringLiteral("QOR"), {}, {}, {}, {});
    InitFktLogoList();
    EXPECT_EQ(rows(), first);
}

TEST_F(BuiltCatalogue, SideListsOfTheBuiltCatalogue)
{
    // Starts with one null entry to show that a successful call replaces the list: with that entry
    // kept there would be 11 strings, not 10.
    QStringList list{QString()};
    // The side is matched as a substring, so the answer holds the 5 rows marked PMS and the 5
    // marked QOR|PMS.
    ASSERT_EQ(GetFktLogoList(QStringLiteral("PMS"), list), 10);
    EXPECT_EQ(list, (QStringList{QStringLiteral("SERV"),
                                 QStringLiteral("XML"), QStringLiteral("XML_ZMPOS_EFT"),
                                 QStringLiteral("PROTEL"), QStringLiteral("XML_QOR4"),
                                 QStringLiteral("LUDRA"), QStringLiteral("SIM"),
                                 QStringLiteral("SIM_EFT"), QStringLiteral("KOVA"),
                                 QStringLiteral("VXCCONV")}));

    // 1543 rows marked QOR plus 5 marked QOR|PMS. The list still holds the PMS answer at this
    // point, so SERV, which is a PMS row only, must have gone from it afterwards.
    ASSERT_EQ(GetFktLogoList(QStringLiteral("QOR"), list), 1548);
    EXPECT_EQ(list.first(), QStringLiteral("XML"));
    EXPECT_EQ(list.last(), QStringLiteral("TGL_SPD"));
    EXPECT_FALSE(list.contains(QStringLiteral("SERV")));
    EXPECT_TRUE(list.contains(QStringLiteral("VXCCONV")));
    // Every Kova-speaking and call-accounting type, in table order.
    QStringList kovaAndUni;
    for (const FktLogoRow &row : rows()) {
        if (row.FktLogo.startsWith(QStringLiteral("KOVA_")) || row.FktLogo.startsWith(QStringLiteral("UNI_")))
            kovaAndUni.append(row.FktLogo);
    }
    ASSERT_EQ(kovaAndUni.size(), 481 + 508 + 167);
    QStringList listed;
    for (const QString &code : std::as_const(list)) {
        if (code.startsWith(QStringLiteral("KOVA_")) || code.startsWith(QStringLiteral("UNI_")))
            listed.append(code);
    }
    // Equal lists prove both that no such row is left out of the QOR side and that the side list
    // keeps the order of the table.
    EXPECT_EQ(listed, kovaAndUni);

    // An empty side is contained in every side text, so it selects the whole table.
    EXPECT_EQ(GetFktLogoList(QString(), list), CatalogueSize);
    list = QStringList{QStringLiteral("kept")};
    // The side test is case-sensitive. With no match the count is 0 and the caller's list stays as
    // it was, so a caller must look at the count before using the list.
    EXPECT_EQ(GetFktLogoList(QStringLiteral("pms"), list), 0);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
}

TEST_F(BuiltCatalogue, ShortCodesRepeatOnlyWhereTheTableSaysSo)
{
    QHash<QString, int> uses;
    int without = 0;
    for (const FktLogoRow &row : rows()) {
        if (row.FktShort.isEmpty())
            ++without;
        else
            ++uses[row.FktShort];
    }
    EXPECT_EQ(without, 8);
    QHash<QString, int> repeated;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        if (it.value() > 1)
            repeated.insert(it.key(), it.value());
    }
    // Of the 1553 rows, 1545 have a short code. MOR accounts for 14 of them and the eight pairs
    // for 16, which leaves 1515 codes used once. A new row that reuses a short code must be
    // entered here, because converting that code back gives only the first row that has it.
    EXPECT_EQ(repeated, (QHash<QString, int>{{QStringLiteral("MOR"), 14}, {QStringLiteral("XML"), 2},
                                             {QStringLiteral("SIM"), 2},  {QStringLiteral("IHS"), 2},
                                             {QStringLiteral("OPC"), 2},  {QStringLiteral("XEN"), 2},
                                             {QStringLiteral("M18"), 2},  {QStringLiteral("VXA"), 2},
                                             {QStringLiteral("VXC"), 2}}));
}

TEST_F(BuiltCatalogue, ConvertsBetweenTypeCodeAndShortCode)
{
    // The wanted form comes before the given form: 0 is the type code, 1 the short code, and 2 as
    // the given form means the opposite of what is wanted. A repeated short code answers with its
    // first row, so MOR gives KOVA at position 98 and not KOVA_BMS at 99. An empty result stands
    // equally for an unknown code, an unknown form and a row without a short code.
    const struct {
        const char16_t *code;
        int wanted, given;
        const char16_t *expected;
    } cases[] = {
        {u"MOR", 0, 1, u"KOVA"},
        {u"MOR", 0, 2, u"KOVA"},
        {u"KOVA", 1, 2, u"MOR"},
        {u"KOVA", 1, 0, u"MOR"},
        {u"KOVA", 5, 0, u""},
        {u"SERV", 1, 0, u""},
        {u"XML_ZMPOS_EFT", 1, 0, u""},
        {u"PROTEL", 1, 2, u""},
        {u"LUDRA", 1, 0, u""},
        {u"CAX", 1, 0, u""},
        {u"HPC", 1, 0, u""},
        {u"XML", 0, 1, u"XML"},
        {u"SIM", 0, 1, u"SIM"},
        {u"SIM_EFT", 1, 0, u"SIM"},
        {u"OPC", 0, 1, u"KOVA_OPC"},
        {u"XEN", 0, 1, u"KOVA_PstInqOff_XEN"},
        {u"IHS", 0, 1, u"KOVA_IHS"},
        {u"KOVA_RGB", 1, 0, u"OPC"},
        {u"KOVA_ZMPOS", 1, 0, u"ZMP"},
        {u"KOVA_PstInqOff_MAFIS", 1, 0, u"MAF"},
        {u"KOVA_RsOut", 1, 0, u"MOR"},
        {u"KOVA_BMS", 1, 0, u"MOR"},
        {u"M18", 0, 1, u"M18"},
        {u"VXA", 0, 1, u"VXA"},
        {u"VXC", 0, 1, u"VXCCONV"},
        {u"CAR", 0, 1, u"SRL"},
        {u"T24", 0, 1, u"HT24"},
        {u"CYU", 0, 1, u"UNI_CYU"},
        {u"UNI_CYU", 1, 0, u"CYU"},
        {u"kova", 1, 0, u""},
        {u"NOPE", 0, 1, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvFktLogo(QString::fromUtf16(c.code), c.wanted, c.given), QString::fromUtf16(c.expected))
            << text(c.code) << " " << c.wanted << " " << c.given;
}

TEST_F(BuiltCatalogue, CallAccountingTypesConvertOneToOne)
{
    const QList<FktLogoRow> uni = rowsStartingWith(QStringLiteral("UNI_"));
    ASSERT_EQ(uni.size(), 167);
    for (const FktLogoRow &row : uni) {
        EXPECT_EQ(row.FktLogo, QStringLiteral("UNI_") + row.FktShort);
        // Holds only while no earlier row in the whole table uses the same short code, since the
        // first match answers. A short code added to another slice can therefore break this test.
        EXPECT_EQ(ConvFktLogo(row.FktShort, FktLogoFormCode, FktLogoFormShort), row.FktLogo);
        EXPECT_EQ(ConvFktLogo(row.FktLogo, FktLogoFormShort, FktLogoFormCode), row.FktShort);
    }
}

TEST_F(BuiltCatalogue, DriverStemsByTypeCode)
{
    EXPECT_EQ(GetParserName(QStringLiteral("KOVA")), QStringLiteral("ParseKOVA"));
    // Stem lookup is case-sensitive. QString compares null and empty as equal, so these checks do
    // not tell the two apart.
    EXPECT_EQ(GetParserName(QStringLiteral("kova")), QString());
    EXPECT_EQ(GetParserName(QStringLiteral("SERV")), QStringLiteral("ParseSERV"));
    EXPECT_EQ(GetParserName(QStringLiteral("VXCCONV")), QStringLiteral("ParseVXCCONV"));
    // A stem need not resemble the type code: M11 is served by the HIS driver. The stem has to be
    // looked up, not put together from the code.
    EXPECT_EQ(GetParserName(QStringLiteral("M11")), QStringLiteral("ParseHIS"));
    EXPECT_EQ(GetParserName(QString()), QString());
    for (const FktLogoRow &row : rowsStartingWith(QStringLiteral("KOVA_")))
        EXPECT_EQ(GetParserName(row.FktLogo), QStringLiteral("ParseKOVA")) << qPrintable(row.FktLogo);
    for (const FktLogoRow &row : rowsStartingWith(QStringLiteral("UNI_")))
        EXPECT_EQ(GetParserName(row.FktLogo), QStringLiteral("ParseUNI")) << qPrintable(row.FktLogo);
}

TEST_F(BuiltCatalogue, DescriptionsThatLeaveTheUsualForm)
{
    // These texts are compared character for character, down to the two spaces in KOVA_BRF. Some
    // begin with a code other than that of their row, as SL6 begins with SLK, so a description
    // cannot be generated from the type code. An unknown code gives an empty text while the
    // catalogue exists.
    const struct {
        const char16_t *fktLogo, *description;
    } cases[] = {
        {u"SERV", u"SERV - Tarvel Terpa6 PMS"},
        {u"XML_ZMPOS_EFT", u"ZM-POS Connect for EFT"},
        {u"SIM_EFT", u"SIM - Internal EFT-QOR Simulation"},
        {u"KOVA", u"KOVA - Tarvel Property Interface based on KOVA"},
        {u"UNI_A4U", u"UNI_A4U - Alcatel 4100"},
        {u"SL6", u"SLK - Saflok 6000 Doorlocking System"},
        {u"VXA_MFC", u"VXA_MFO - Kascom"},
        {u"KOVA_DGP", u"KOVA_DGB - DIGIPOWER Television Digital Display System - Interface based on KOVA"},
        {u"KOVA_KSI", u"KOVA_KSG - Kasenna DVOD Interface System - Kasenna Inc. - Interface based on KOVA"},
        {u"KOVA_BRF", u"KOVA_BRF - Blueprint RF  PMS Interface - Interface based on KOVA"},
        {u"KOVA_RGB", u"KOVA_RGB - Robinson Geldb\u00f6rse - Interface based on KOVA"},
        {u"KOVA_RsOut", u"KOVA_RsOut - KOVA Outgoing RoomStatus"},
        {u"KOVA_WCS", u"KOVA_WCS - Well Contact Suite - Vimar SpA"},
        {u"TGL_SPD", u"TGL_SPD - Spectradyne System"},
        {u"NO_SUCH_TYPE", u""},
        {u"serv", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetFktLogoDesc(QString::fromUtf16(c.fktLogo)), QString::fromUtf16(c.description)) << text(c.fktLogo);
    EXPECT_TRUE(GetFktLogoDesc(QStringLiteral("KOVA_TOU")).contains(QStringLiteral("Touch\u00e9")));
}

// Kova descriptions are "<code> - <system> - Interface based on KOVA" except
// for the few rows whose text is given otherwise.
TEST_F(BuiltCatalogue, KovaDescriptionsKeepTheirForm)
{
    // 475 of 481 and 497 of 508 rows follow the form, so 6 and 11 rows have a text of their own.
    // Rewording a description into or out of the form changes these counts.
    const struct {
        CatalogueSlice slice;
        int inForm;
    } slices[] = {{CatalogueSlice::KovaAToJ, 475}, {CatalogueSlice::KovaKToZ, 497}};
    for (const auto &s : slices) {
        int inForm = 0;
        for (const FktLogoRow &row : GetCatalogueSlice(s.slice)) {
            const QString head = row.FktLogo + QStringLiteral(" - ");
            const QString tail = QStringLiteral(" - Interface based on KOVA");
            // The length test demands some system text in the middle, because head and tail can
            // share one " - ". "KOVA_BMS - Interface based on KOVA" starts and ends correctly, but
            // its 34 characters fall short of 11 + 26 = 37, so it is not counted.
            if (row.FktDescription.startsWith(head) && row.FktDescription.endsWith(tail)
                && row.FktDescription.size() > head.size() + tail.size())
                ++inForm;
        }
        EXPECT_EQ(inForm, s.inForm);
    }
}

TEST_F(BuiltCatalogue, LayerRuleGroupsOfTheKovaAndCallAccountingTypes)
{
    // The groups of each case add up to its slice: 473 + 7 + 1 = 481, 486 + 21 + 1 = 508 and 165 +
    // 2 = 167. Each key is the protocol rule, one space and the communication rule, exactly as
    // joined in the loop below.
    const struct {
        CatalogueSlice slice;
        QHash<QString, int> groups;
    } cases[] = {
        {CatalogueSlice::KovaAToJ,
         {{QStringLiteral("N|DEF TCP|DEF"), 473},
          {QStringLiteral("STD|DEF COM|DEF"), 7},
          {QStringLiteral("N|DEF TCP|DEF|-COM-COMEx"), 1}}},
        {CatalogueSlice::KovaKToZ,
         {{QStringLiteral("N|DEF TCP|DEF"), 486},
          {QStringLiteral("STD|DEF COM|DEF"), 21},
          {QStringLiteral("STD|DEF COM"), 1}}},
        {CatalogueSlice::UniTypes,
         {{QStringLiteral("LLC_UNI|DEF COM|DEF"), 165}, {QStringLiteral("LLC_UNI|DEF COM"), 2}}},
    };
    for (const auto &c : cases) {
        QHash<QString, int> groups;
        for (const FktLogoRow &row : GetCatalogueSlice(c.slice)) {
            ++groups[row.ProtLayers + u' ' + row.CommLayers];
            EXPECT_EQ(row.FktSide, QStringLiteral("QOR"));
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(BuiltCatalogue, OrderIsTheListedOrderNotAlphabetical)
{
    // Each pair must be direct neighbours. Sorting the table, or slipping a row between two of
    // these, breaks the positions that the other tests rely on.
    const struct {
        const char16_t *before, *after;
    } pairs[] = {
        {u"KOVA_AEO", u"KOVA_AEE"},           {u"KOVA_ITI", u"KOVA_ITG"},
        {u"KOVA_L98", u"KOVA_L21"},           {u"KOVA_PstInqOff_MAFIS", u"KOVA_PstInqOff_IHS"},
        {u"KOVA_SPU", u"KOVA_SPR"},           {u"UNI_ECL", u"UNI_EBN"},
        {u"UNI_YWA", u"UNI_BTC"},             {u"XML_POS_RTL", u"XML_POS_TRV"},
        {u"XML_POS_SVP", u"XML_POS_RTL"},
    };
    for (const auto &p : pairs) {
        const int before = indexOf(QString::fromUtf16(p.before));
        // Without this stop, an unknown first code would give -1 and the next line would look for
        // its partner at position 0.
        ASSERT_GE(before, 0) << text(p.before);
        EXPECT_EQ(indexOf(QString::fromUtf16(p.after)), before + 1) << text(p.before);
    }
    // KOVA_KBC stands between two codes beginning with S, so a new row cannot be placed by
    // alphabet alone.
    EXPECT_EQ(indexOf(QStringLiteral("KOVA_KBC")), indexOf(QStringLiteral("KOVA_SJB")) + 1);
    EXPECT_EQ(indexOf(QStringLiteral("KOVA_SKC")), indexOf(QStringLiteral("KOVA_KBC")) + 1);
}

// The stems the factory chain serves, link by link, and the core stems that
// the driver-node definition creates itself: together they must be exactly
// the stems the catalogue names.
TEST_F(BuiltCatalogue, EveryDriverStemHasOneFactory)
{
    const QStringList core = QStringLiteral(
        "SERV XML SvrEft SvrVXC XML_Ludra XML_Dls XML_Pos SIM KOVA UNI PRN VXCCONV").split(u' ');
    // The literals are joined before the split, so each line but the last needs its closing space;
    // without it MST and NCS would become one stem, MSTNCS.
    const QStringList misc = QStringLiteral(
        "BOC BUT CAX CC9 CCC CKS DIB FNT HCZ HLS HON HT24 HXQ IHV ILU KPG LNG MCR MIA MIW MLK MNS MST "
        "NCS NM9 NRA NRG NWS ORI PEG ROB RSE SAU SCB SLK SRP SRS SSE SVT TEC TES TLP TLX UQY VC1 VC2 "
        "VC3 VCT YAL YAV ZVT").split(u' ');
    const QStringList pbx = QStringLiteral(
        "A15 A24 A26 A44 A4L ABC AOM ATD ATV AVC CBX CCI CME COR CSB DAS DIS DP3 DPS DTW EBP ER1 F96 "
        "FCS GFX H20 HC3 HCX HIS IFX INF IPX ITC IWA LAS M18 M1G M2K MTX N24 N2A N2S N7M NHC NK1 NKT "
        "O18 S20 S25").split(u' ');
    const QStringList pbx2 = QStringLiteral("SAT SCV SLB SLV SOP TEB TIG TNA TNM TNO TNS TNU TP2").split(u' ');
    const QStringList pos = QStringLiteral(
        "AD9 CTC FCP FDS GTF HPC VXA VXCPOS NC1 PCT PIT RC1 RC2 RIS RSM SAB SH1 SMS SQ3 SQL").split(u' ');
    const QStringList vod = QStringLiteral(
        "CBC CIS DHS GAS GSV LDG MEN MNE MOV OCV PPC TC2 TC3 TGL TOV VDE WSW").split(u' ');
    // 12 + 51 + 49 + 13 + 20 + 17 = 162. The lists are written out here and no factory is called,
    // so a new driver has to be entered in the list of its link as well as in the catalogue.
    ASSERT_EQ(core.size() + misc.size() + pbx.size() + pbx2.size() + pos.size() + vod.size(), 162);

    QSet<QString> served;
    for (const QStringList *link : {&core, &misc, &pbx, &pbx2, &pos, &vod}) {
        for (const QString &code : *link) {
            // Tested before the insert, since a stem named by two links would otherwise vanish in
            // the set.
            EXPECT_FALSE(served.contains(QStringLiteral("Parse") + code)) << qPrintable(code);
            served.insert(QStringLiteral("Parse") + code);
        }
    }
    const QStringList named = GetParserNameList();
    EXPECT_EQ(named.size(), 162);
    // Together with the size of 162 this also rules out repeats in the named list: a repeated stem
    // would leave the set one short.
    EXPECT_EQ(QSet<QString>(named.cbegin(), named.cend()), served);
}

TEST_F(BuiltCatalogue, StemsListedInOrderOfFirstUse)
{
    const QStringList named = GetParserNameList();
    // Stops here on a short list, because last() below must not be called on an empty one.
    ASSERT_GE(named.size(), 4);
    EXPECT_EQ(named.mid(0, 4), (QStringList{QStringLiteral("ParseSERV"), QStringLiteral("ParseXML"),
                                           QStringLiteral("ParseSvrEft"), QStringLiteral("ParseSvrVXC")}));
    // A stem is listed where it first occurs, so the last entry is the last new stem met, which
    // need not belong to the last row.
    EXPECT_EQ(named.last(), QStringLiteral("ParseTGL"));
    QHash<QString, int> rowsPerStem;
    for (const FktLogoRow &row : GetCatalogueSlice(CatalogueSlice::OwnDrivers))
        ++rowsPerStem[row.ParseClassName];
    // The other 10 of the 162 stems occur only in the slices before this one.
    EXPECT_EQ(rowsPerStem.size(), 152);
    EXPECT_EQ(rowsPerStem.value(QStringLiteral("ParseVXA")), 63);
    EXPECT_EQ(rowsPerStem.value(QStringLiteral("ParseAVC")), 11);
    EXPECT_EQ(rowsPerStem.value(QStringLiteral("ParseHON")), 11);
    EXPECT_EQ(rowsPerStem.value(QStringLiteral("ParseLDG")), 6);
    EXPECT_EQ(rowsPerStem.value(QStringLiteral("ParseA44")), 5);
}

TEST(DriverClassNames, StemNamesItsClass)
{
    // The usual rule is the stem plus "Class", as in the first four cases. The other eleven depart
    // from it, some only in letter case, such as ParseXML and ParseXmlClass, so the class name
    // cannot be had by appending alone.
    const struct {
        const char16_t *stem, *className;
    } cases[] = {
        {u"ParseAVC", u"ParseAVCClass"},
        {u"ParseUNI", u"ParseUNIClass"},
        {u"ParseXML_Ludra", u"ParseXML_LudraClass"},
        {u"ParseSvrEft", u"ParseSvrEftClass"},
        {u"ParseSERV", u"ParseSvrClass"},
        {u"ParseSvrVXC", u"ParseSvrVXAClass"},
        {u"ParseVXCCONV", u"ParseVXCClass"},
        {u"ParseSQL", u"ParseSquirrelClass"},
        {u"ParseRC2", u"ParseRemancoVisionClass"},
        {u"ParsePPC", u"ParseProdacClass"},
        {u"ParseKOVA", u"ParseKovaClass"},
        {u"ParseSIM", u"ParseSimClass"},
        {u"ParseXML", u"ParseXmlClass"},
        {u"ParseXML_Dls", u"ParseXML_DLSClass"},
        {u"ParseXML_Pos", u"ParseXML_POSClass"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetDriverClassName(QString::fromUtf16(c.stem)), QString::fromUtf16(c.className)) << text(c.stem);
}

} // namespace
