/*
 * Checks the conversions between language codes, numbers and names, first with chosen cases and
 * then row by row against the embedded table. The table has 187 rows numbered from 0, so 187
 * serves as the number of an unknown language.
 */
#include "actions/DataTable.h"
#include "embedded/GuestLanguageTable.h"
#include "actions/GuestLanguages.h"
#include "support/Printers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qor;

namespace {

struct CodeCase
{
    const char16_t *code;
    qint32 number;
    const char16_t *name;
};

class LangCodeTest : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(LangCodeTest, NumberAndName)
{
    const CodeCase &c = GetParam();
    const QString code = QString::fromUtf16(c.code);
    EXPECT_EQ(LangCodeToNum(code), c.number);
    // The two lookups differ for an unknown code: LangCodeToNum gives 187, while GetLangNum falls
    // back to 0, the number of English.
    EXPECT_EQ(GetLangNum(code), c.number == UnknownLanguageNum ? 0 : c.number);
    EXPECT_EQ(LangCodeToName(code), QString::fromUtf16(c.name));
}

// Several codes may lead to one language, as DE, DEU and GER do to 2. Case matters, so "de" is
// unknown, as are an empty code and a single letter.
INSTANTIATE_TEST_SUITE_P(
    Table, LangCodeTest,
    ::testing::Values(CodeCase{u"DE", 2, u"German"}, CodeCase{u"DEU", 2, u"German"}, CodeCase{u"GER", 2, u"German"},
                      CodeCase{u"de", 187, u""}, CodeCase{u"EN", 0, u"English"}, CodeCase{u"JA", 10, u"Japanese"},
                      CodeCase{u"AA", 11, u"Afar"}, CodeCase{u"ZU", 184, u"Zulu"},
                      CodeCase{u"Z1", 185, u"Chinese Trad.-Cantonese"}, CodeCase{u"Z2", 186, u"Chinese Trad.-Mandarin"},
                      CodeCase{u"SCC", 151, u"Serbian"}, CodeCase{u"SCR", 65, u"Croatian"},
                      CodeCase{u"MOL", 110, u"Moldavian"}, CodeCase{u"BIH", 26, u"Bihari"},
                      CodeCase{u"NB", 116, u"Norwegian-Bokmål"}, CodeCase{u"VOL", 176, u"Volapük"},
                      CodeCase{u"XX", 187, u""}, CodeCase{u"", 187, u""}, CodeCase{u"E", 187, u""}));

TEST(GuestLanguagesTest, NumberToCode)
{
    EXPECT_EQ(LangNumToCode(0), u"EN");
    EXPECT_EQ(LangNumToCode(9), u"EL");
    EXPECT_EQ(LangNumToCode(186), u"Z2");
    // Numbers just outside 0 to 186 give an empty code on both sides.
    EXPECT_EQ(LangNumToCode(187), u"");
    EXPECT_EQ(LangNumToCode(-1), u"");
}

// The order check at the end compares neighbours from 11, AA, up to 184, ZU. Z1 and Z2 at 185 and
// 186 stay out of it, because digits sort before letters.
TEST(GuestLanguagesTest, TableIsOneToOne)
{
    // Every code of the table names one language, and every three-letter
    // code leads back to the two-letter code of its row.
    const auto rows = ReadDataTable(data::GuestLanguageTable, data::GuestLanguageTableSize);
    ASSERT_EQ(rows.size(), 187);
    QSet<QString> seen;
    for (qint32 number = 0; number < rows.size(); ++number) {
        const QStringList &row = rows.at(number);
        EXPECT_EQ(row.value(0).toInt(), number);
        EXPECT_EQ(LangNumToCode(number), row.value(1));
        EXPECT_EQ(LangCodeToNum(row.value(1)), number);
        QStringList codes{row.value(1)};
        // A dash means that the row has no three-letter code. Otherwise the column may list
        // several, separated by commas.
        if (row.value(2) != u"-")
            codes += row.value(2).split(u',');
        for (const QString &code : codes) {
            // The set spans all rows, so a code used by two languages is found as well.
            EXPECT_FALSE(seen.contains(code)) << code.toStdString();
            seen.insert(code);
            EXPECT_EQ(LangNumToCode(LangCodeToNum(code)), row.value(1)) << code.toStdString();
        }
    }
    // The two-letter codes after the first eleven run in alphabetical order.
    for (qint32 number = 12; number <= 184; ++number)
        EXPECT_LT(LangNumToCode(number - 1), LangNumToCode(number)) << number;
}

} // namespace
