// Card data of Kova records masked for the monitor.
#include "monitor/Masking.h"
#include "pmslink/KovaRecordMasking.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Checks how MaskKovaRecord hides card data before a record reaches the monitor. The helper passes
// the record as a one-element array and gives back the masked text; one test adds the surrounding
// line as a first element. Expected values are built with MaskField, so the tests tie record
// masking to the monitor's own rule instead of spelling out mask characters.
QString mask(const QString &record)
{
    return MaskKovaRecord(Variant::array({Variant(record)}));
}

TEST(KovaRecordMasking, LinkAndOrdinaryRecordsPassUnchanged)
{
    // The record type decides first: a GI record keeps even a $# value. An RE record passes too
    // while PP is absent or empty; the last check of the next test gives PP the value 1, and the
    // same number is then masked.
    for (const char *rec : {"LS|DA240101|", "LR|RI$A|FL$#$D|", "GI|RN101|$#4111111111111111|",
                            "RE|RN101|$#4111111111111111|", "RE|RN101|PP|$#4111111111111111|"})
        EXPECT_EQ(mask(QLatin1String(rec)), QLatin1String(rec)) << rec;
}

TEST(KovaRecordMasking, CardFieldsAreMaskedEverywhereTheyOccur)
{
    const QString rec = QStringLiteral("$A|$#4111111111111111|TA5|X#4111111111111111|$D1225|$M123|");
    const QString masked = mask(rec);
    EXPECT_FALSE(masked.contains(QStringLiteral("$#4111111111111111")));
    EXPECT_FALSE(masked.contains(QStringLiteral("$M123")));
    EXPECT_TRUE(masked.contains(QStringLiteral("TA5|")));
    // The plain number is masked as the monitor's own masking does it.
    QString maskChar;
    qint32 keepStart = 0;
    qint32 keepEnd = 0;
    const QString number = MaskField(QStringLiteral("4111111111111111"), 0, QStringLiteral("D="), maskChar, keepStart,
                                     keepEnd);
    // Only the value is replaced; the field id before it and the closing "|" stay, so the record
    // still splits into the same fields.
    EXPECT_TRUE(masked.startsWith(QStringLiteral("$A|$#") + number + QLatin1Char('|')));
    const QString twice = mask(QStringLiteral("$A|$#4111111111111111|$#4111111111111111|"));
    EXPECT_EQ(twice.count(number), 2);
    // An empty card field stays empty instead of gaining mask characters.
    EXPECT_EQ(mask(QStringLiteral("$A|$#|TA5|")), QStringLiteral("$A|$#|TA5|"));
    EXPECT_NE(mask(QStringLiteral("RE|RN1|PP1|$#4111111111111111|")), QStringLiteral("RE|RN1|PP1|$#4111111111111111|"));
}

TEST(KovaRecordMasking, EncipheredValuesAndCryptogramsKeepOnlyTheirEnds)
{
    // The tag counts as part of the value: 47 characters with it, 36 for the untagged cryptogram
    // below, both longer than the 30 that the two keep counts add up to.
    const QString tagged = QStringLiteral("MorCrypt42;ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString maskChar;
    qint32 keepStart = 20;
    qint32 keepEnd = 10;
    const QString expected = MaskField(tagged, 0, QStringLiteral("D="), maskChar, keepStart, keepEnd);
    EXPECT_EQ(mask(QStringLiteral("$A|$2") + tagged + QLatin1Char('|')), QStringLiteral("$A|$2") + expected + QLatin1Char('|'));
    // The arguments are set again so that nothing from the first MaskField call carries over.
    maskChar.clear();
    keepStart = 20;
    keepEnd = 10;
    const QString plainCryptogram = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(mask(QStringLiteral("$A|CG") + plainCryptogram + QLatin1Char('|')),
              QStringLiteral("$A|CG") + MaskField(plainCryptogram, 0, QStringLiteral("D="), maskChar, keepStart, keepEnd)
                  + QLatin1Char('|'));
}

TEST(KovaRecordMasking, TheLineAroundTheRecordIsKept)
{
    const QString rec = QStringLiteral("$A|$M123|");
    // The line holds the record twice. Since "123" may not appear anywhere in the result, both
    // copies must be masked, not just the first.
    const QString line = QStringLiteral("<STX>") + rec + QStringLiteral("<ETX> ") + rec;
    const QString masked = MaskKovaRecord(Variant::array({Variant(line), Variant(rec)}));
    EXPECT_TRUE(masked.startsWith(QStringLiteral("<STX>$A|$M")));
    EXPECT_FALSE(masked.contains(QStringLiteral("123")));
}

TEST(KovaRecordMasking, AnythingUnreadableIsHiddenWhole)
{
    // The four inputs are an unknown record type, an empty record, a value that is not an array,
    // and a last field without its closing "|". Each gives the fixed text instead of a partly
    // masked record.
    for (const Variant &value : {Variant::array({Variant(QStringLiteral("ZZ|$#4111|"))}), Variant::array({Variant(QString())}),
                                 Variant(QStringLiteral("$A|$#4111|")), Variant::array({Variant(QStringLiteral("$A|$#4111"))})})
        EXPECT_EQ(MaskKovaRecord(value), QStringLiteral("<MASKED-DATA>"));
}

} // namespace
