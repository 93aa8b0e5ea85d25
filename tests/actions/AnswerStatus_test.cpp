/*
 * Checks the conversions between answer status numbers, their two-letter codes and their texts,
 * along with the small code tables for families, room values and flags. One list of defined
 * statuses drives both the round trip between number and code and the search for missing texts. A
 * status or code that cannot be read must end as a failure and not as success. The fallbacks
 * differ between the tables, so each is pinned on its own.
 */
#include "actions/AnswerStatus.h"
#include "actions/CodeTexts.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// The 27 defined numbers: 0 to 21, 96 to 99 and 201. A new status has to be added here, or the
// loops below will not cover it.
const qint32 definedStatuses[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 18, 19, 20, 21, 96, 97, 98, 99, 201};

TEST(AnswerStatusTest, CodesOfTheTableAndFallback)
{
    EXPECT_EQ(AnswerStatusToStr(0), u"OK");
    EXPECT_EQ(AnswerStatusToStr(1), u"BM");
    EXPECT_EQ(AnswerStatusToStr(6), u"DN");
    EXPECT_EQ(AnswerStatusToStr(21), u"AA");
    EXPECT_EQ(AnswerStatusToStr(201), u"AL");
    // A number without a row of its own is a failure to the peer, never "OK".
    for (qint32 status : {22, 95, 100, 200, 202, -1})
        EXPECT_EQ(AnswerStatusToStr(status), u"UR") << status;
}

TEST(AnswerStatusTest, EveryCodeReadsBackAsItsNumber)
{
    for (qint32 status : definedStatuses) {
        const QString code = AnswerStatusToStr(status);
        EXPECT_EQ(StrToAnswerStatus(code), status) << code.toStdString();
        // Codes are read without regard to case, although they are written in capitals.
        EXPECT_EQ(StrToAnswerStatus(code.toLower()), status) << code.toStdString();
        EXPECT_TRUE(IsAnswerStatusCode(code));
    }
    EXPECT_EQ(StrToAnswerStatus(QStringLiteral("al")), 201);
    EXPECT_EQ(StrToAnswerStatus(QStringLiteral("bm")), 1);
    // A padded field still reads as its code.
    EXPECT_EQ(StrToAnswerStatus(QStringLiteral(" OK ")), 0);
    EXPECT_EQ(StrToAnswerStatus(QStringLiteral("DN ")), 6);
}

TEST(AnswerStatusTest, UnreadableCodeFromAPeerIsNoSuccess)
{
    // A posting or payment answer whose status cannot be read must not be
    // taken as confirmed.
    for (const char16_t *code : {u"xx", u"", u"  ", u"O", u"OKAY", u"O K"}) {
        const qint32 status = StrToAnswerStatus(QString::fromUtf16(code));
        EXPECT_NE(status, AnswerStatus_OK) << QString::fromUtf16(code).toStdString();
        EXPECT_EQ(status, AnswerStatus_Unprocessible);
        EXPECT_EQ(AnswerStatusToStr(status), u"UR");
        // The status alone does not say that the text was unreadable; this function tells whether
        // it was a code.
        EXPECT_FALSE(IsAnswerStatusCode(QString::fromUtf16(code)));
    }
}

struct TextCase
{
    qint32 status;
    qint32 language;
    const char16_t *text;
};

class AnswerStatusTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(AnswerStatusTextTest, TextInLanguage)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(GetAnswerStatusText(c.status, c.language), QString::fromUtf16(c.text));
}

// Languages outside 0 to 6, here 7, 186 and -1, give the English text. Status 98 also falls back
// to English for languages 1 and 6, which have texts of their own for status 6. Undefined statuses
// get a general error text, in German for language 2.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerStatusTextTest,
    ::testing::Values(TextCase{6, 0, u"Request denied"}, TextCase{6, 7, u"Request denied"},
                      TextCase{6, 1, u"Requete refusee"}, TextCase{6, 6, u"Verzoek geweigerd"},
                      TextCase{98, 2, u"Nicht genug Benutzerrechte"}, TextCase{98, 1, u"Not enough User Rights"},
                      TextCase{98, 6, u"Not enough User Rights"}, TextCase{0, 2, u"Aktion erfolgreich"},
                      TextCase{0, 186, u"Command or request successful"},
                      TextCase{21, 3, u"Numero virtuale gia'' assegnato"},
                      TextCase{16, 5, u"Recomendacao (peca autorizacao)"},
                      TextCase{201, 2, u"Algorithmenfehler im LinkRecord"}, TextCase{201, 4, u"Algorithm error in LinkRecord"},
                      TextCase{22, 0, u"Unknown Error"}, TextCase{100, 2, u"Unbekannter Fehler"},
                      TextCase{-1, 2, u"Unbekannter Fehler"}, TextCase{-1, 1, u"Unknown Error"},
                      TextCase{3, -1, u"Service is busy"}));

// Covers 27 statuses in 7 languages, 189 texts. It asks only that none is empty, so an English
// text standing in for another language passes.
TEST(AnswerStatusTest, EveryDefinedStatusHasTextsInAllSevenLanguages)
{
    for (qint32 status : definedStatuses) {
        for (qint32 language = 0; language <= 6; ++language)
            EXPECT_FALSE(GetAnswerStatusText(status, language).isEmpty()) << status << "/" << language;
    }
}

TEST(FamilyTest, CodesAndDescriptions)
{
    EXPECT_EQ(GetFamilyCode(0), u"CA");
    EXPECT_EQ(GetFamilyCode(6), u"PB");
    EXPECT_EQ(GetFamilyCode(10), u"WW");
    // Family numbers run from 0 to 10; outside that range the code is empty and there is no error.
    EXPECT_EQ(GetFamilyCode(11), u"");
    EXPECT_EQ(GetFamilyCode(-1), u"");
    EXPECT_EQ(GetFamilyDesc(Variant(u"PB")), u"TMS/PBX Gateway");
    EXPECT_EQ(GetFamilyDesc(Variant(u"WW")), u"In-Room Internet Systems");
    // Family codes are compared with their case, unlike the answer status codes.
    EXPECT_EQ(GetFamilyDesc(Variant(u"pb")), u"Unknown");
    EXPECT_EQ(GetFamilyDesc(Variant()), u"Unknown");
    // Ties the two tables together: each code handed out for a number must have a description.
    for (qint32 i = 0; i <= 10; ++i)
        EXPECT_NE(GetFamilyDesc(Variant(GetFamilyCode(i))), u"Unknown") << i;
}

TEST(CodeTextsTest, RoomTableValues)
{
    EXPECT_EQ(IrmsIoToStr(Variant(0)), u"I/O");
    EXPECT_EQ(IrmsIoToStr(Variant(u"2")), u"Out");
    EXPECT_EQ(IrmsIoToStr(Variant(3)), u"UnDef");
    // Null must not be taken for 0, which would give I/O.
    EXPECT_EQ(IrmsIoToStr(Variant::null()), u"UnDef");
    EXPECT_EQ(StrToIrmsIo(QStringLiteral("In")), 1);
    // Codes are read with their case, so OUT is not Out and gives 0, the number of I/O.
    EXPECT_EQ(StrToIrmsIo(QStringLiteral("OUT")), 0);
    EXPECT_EQ(IrmsCosToStr(Variant(5)), u"Free");
    EXPECT_EQ(IrmsCosToStr(Variant(1)), u"On");
    EXPECT_EQ(IrmsCosToStr(Variant(1.5)), u"UnDef");
    // Only a whole number has a text: no fraction, and none beyond 32 bits.
    EXPECT_EQ(IrmsIoToStr(Variant(2.0)), u"Out");
    // Cutting off the fraction would give 0 and the text I/O.
    EXPECT_EQ(IrmsIoToStr(Variant(u"0.5")), u"UnDef");
    // This is 2 to the power of 32 plus 1, which would become 1 if it were cut to 32 bits.
    EXPECT_EQ(IrmsIoToStr(Variant(4294967297.0)), u"UnDef");
    EXPECT_EQ(IrmsCosToStr(Variant(1e30)), u"UnDef");
    EXPECT_EQ(StrToIrmsCos(QStringLiteral("Off")), 2);
    EXPECT_EQ(StrToIrmsCos(QStringLiteral("Not")), 0);
    // Differs from On only in case, yet reads as 5, the number of Free, and not as 1.
    EXPECT_EQ(StrToIrmsCos(QStringLiteral("on")), 5);
}

TEST(CodeTextsTest, FlagAndTitle)
{
    // Only 1 means yes; other non-zero values such as 2 and -1 give N, so this is not a plain test
    // for non-zero.
    EXPECT_EQ(FlagToYN(1), u"Y");
    EXPECT_EQ(FlagToYN(2), u"N");
    EXPECT_EQ(FlagToYN(-1), u"N");
    EXPECT_EQ(FlagToYN(0), u"N");
    EXPECT_EQ(GetDefaultTitle(), u"Mr.");
}

} // namespace
