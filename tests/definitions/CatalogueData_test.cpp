// Reading catalogue text into the builders' slices.
#include "definitions/CatalogueData.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A bracketed line selects the slice for the rows after it, and a row is seven fields parted by
// tabs. Notes, empty lines and a carriage return at the line end leave no trace in the result.
TEST(CatalogueData, RowsGoToTheSliceNamedBeforeThem)
{
    const CatalogueSlices slices = ParseCatalogueData(QStringLiteral(
        "# note\n"
        "[uni-types]\n"
        "UNI_X\tX\tQOR\tParseUNI\tLLC_UNI|DEF\tCOM\tUNI_X - a b\r\n"
        "\n"
        "[base]\n"
        "SERV\t\tPMS\tParseSERV\tLLC_SIM|N\tDBS\tSERV - t\n"
        "[uni-types]\n"
        "UNI_Y\tY\tQOR\tParseUNI\tLLC_UNI|DEF\tCOM|DEF\tUNI_Y - \u00e9\n"));
    ASSERT_EQ(slices[size_t(CatalogueSlice::Base)].size(), 1);
    EXPECT_EQ(slices[size_t(CatalogueSlice::Base)].first(),
              (FktLogoRow{QStringLiteral("SERV"), QString(), QStringLiteral("PMS"), QStringLiteral("ParseSERV"),
                          QStringLiteral("LLC_SIM|N"), QStringLiteral("DBS"), QStringLiteral("SERV - t")}));
    const QList<FktLogoRow> &uni = slices[size_t(CatalogueSlice::UniTypes)];
    // The slice uni-types is named twice with base between; its rows are appended in order and do
    // not replace each other.
    ASSERT_EQ(uni.size(), 2);
    EXPECT_EQ(uni.at(0).FktDescription, QStringLiteral("UNI_X - a b"));
    EXPECT_EQ(uni.at(1).FktDescription, QStringLiteral("UNI_Y - \u00e9"));
    EXPECT_TRUE(slices[size_t(CatalogueSlice::KovaAToJ)].isEmpty());
    // The key joins the first two fields with a bar. SERV has an empty second field, so its key
    // has no bar.
    EXPECT_EQ(FktLogoKey(uni.at(0)), QStringLiteral("UNI_X|X"));
    EXPECT_EQ(FktLogoKey(slices[size_t(CatalogueSlice::Base)].first()), QStringLiteral("SERV"));
}

TEST(CatalogueData, MalformedLinesAreNamed)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"[base]\nA\tA\tQOR\tParseA\tN\tTCP\n", "line 2: 6 fields instead of 7"},
        {"[base]\nA\tA\tQOR\tParseA\tN\tTCP\td\textra\n", "line 2: 8 fields instead of 7"},
        {"A\tA\tQOR\tParseA\tN\tTCP\td\n", "line 1: row before the first slice"},
        {"# ok\n[Base]\n", "line 2: unknown slice [Base]"},
    };
    for (const auto &c : cases) {
        try {
            ParseCatalogueData(QString::fromLatin1(c.text));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Err_Global);
            EXPECT_TRUE(e.description().endsWith(QString::fromLatin1(c.message)))
                << e.description().toStdString();
        }
    }
}

} // namespace
