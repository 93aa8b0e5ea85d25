/*
 * Checks the conversions between amount texts, numbers, currency values and fixed-width digit
 * fields. Currency values are 64-bit integers counting ten-thousandths, so 12.5 is 125000.
 * Rounding differs by function: text to number rounds half to even, pictures and cents round half
 * away from zero, and AmountToDigits cuts. The separators come from the current RegionalSettings,
 * which are shared by the whole program; the fixture saves and restores them around each test.
 * Tests that do not call useSeparators rely on the program's settings having a decimal point, a
 * grouping comma and two currency digits.
 */
#include "core/AmountFormat.h"
#include "core/RegionalSettings.h"
#include "core/RaisedError.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace qor;

namespace {

// Runs each test on settings it chooses and restores those of the program.
class Amounts : public ::testing::Test
{
protected:
    void TearDown() override { RegionalSettings::setCurrent(saved); }
    // Replaces the whole settings object: fields not named here take the defaults of
    // RegionalSettings, not the values that were current before.
    static void useSeparators(const char16_t *decimal, const char16_t *group, const char16_t *currencyDigits = u"2")
    {
        RegionalSettings s;
        s.decimalSeparator = QString::fromUtf16(decimal);
        s.groupSeparator = QString::fromUtf16(group);
        s.currencyDigits = QString::fromUtf16(currencyDigits);
        RegionalSettings::setCurrent(s);
    }

    // Copied when the fixture is constructed, before the test body can change anything; TearDown
    // writes it back.
    const RegionalSettings saved = RegionalSettings::current();
};

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

TEST_F(Amounts, TextToNumbersWithFallback)
{
    // StrToInt has the range of a 16-bit integer: 40000 gives the fallback, while -32768 is just
    // inside.
    EXPECT_EQ(StrToInt(q("40000"), 7), 7);
    EXPECT_EQ(StrToInt(q("-32768"), 7), -32768);
    EXPECT_EQ(StrToInt(q(" 12 "), 7), 12);
    EXPECT_EQ(StrToInt(q("2.5"), 7), 2);
    EXPECT_EQ(StrToLong(q("abc"), -1), -1);
    EXPECT_EQ(StrToLong(q(""), -1), -1);
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(StrToLong(q("2.5"), 0), 2);
    EXPECT_EQ(StrToLong(q("3.5"), 0), 4);
    EXPECT_EQ(StrToLong(q("-2.5"), 0), -2);
    EXPECT_EQ(StrToLong(q("1,234"), 0), 1234);
    // One above the largest 32-bit integer, so the fallback is returned instead of a wrapped
    // number.
    EXPECT_EQ(StrToLong(q("2147483648"), 9), 9);
    // 12.34565 is 123456.5 ten-thousandths and goes down to the even 123456; 12.34575 is 123457.5
    // and goes up to 123458. In 12.345651 the rest is more than a half, so it rounds up.
    EXPECT_EQ(StrToCur(q("12.34565"), -1), 123456); // half to even at four decimals
    EXPECT_EQ(StrToCur(q("12.34575"), -1), 123458);
    EXPECT_EQ(StrToCur(q("12.345651"), -1), 123457);
    EXPECT_EQ(StrToCur(q("x"), -1), -1);
    // Both ends of the 64-bit range are still read exactly; one ten-thousandth more gives the
    // fallback.
    EXPECT_EQ(StrToCur(q("922337203685477.5807"), -1), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToCur(q("-922337203685477.5808"), -1), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToCur(q("922337203685477.5808"), -1), -1);
    EXPECT_EQ(SngToLong(2.5f, 0), 2);
    EXPECT_EQ(SngToLong(-3.5f, 0), -4);
    // Values beyond 32 bits and NaN give the fallback, as unreadable texts do.
    EXPECT_EQ(SngToLong(3e10f, -1), -1);
    EXPECT_EQ(SngToLong(NAN, -1), -1);
}

// An amount text with an exponent is read by its digits at any exponent:
// a zero stays zero however far its exponent, and a number beyond every
// amount is none, read at once.
TEST_F(Amounts, AnAmountTextIsReadExactlyAtAnyExponent)
{
    // nullopt means that the text is no amount, which differs from a readable zero. 12.5e-1 is
    // 1.25, hence 12500; 1e-5 is a tenth of a ten-thousandth and rounds to 0.
    // 9.223372036854775808e14 lies one ten-thousandth above the largest amount and gives none, as
    // does an exponent mark without digits.
    const struct
    {
        const char *text;
        std::optional<qint64> tenThousandths;
    } cases[] = {
        {"1.5e2", 1500000},
        {"12.5e-1", 12500},
        {"-0.000125e4", -12500},
        {"922337203685477.5807e0", std::numeric_limits<qint64>::max()},
        {"9.223372036854775808e14", std::nullopt},
        {"0e9223372036854775807", 0},
        {"0e99999999999", 0},
        {"1e-5", 0},
        {"1e9223372036854775807", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToCurrency(QString::fromLatin1(c.text)), c.tenThousandths);
    }
}

TEST_F(Amounts, TextToNumbersFollowTheLocalSeparator)
{
    useSeparators(u",", u".");
    // The comma is now the decimal sign, so this is 2.5, rounded to the even 2; in the next text
    // the point only groups, which makes it 1234.5.
    EXPECT_EQ(StrToLong(q("2,5"), 0), 2);
    EXPECT_EQ(StrToCur(q("1.234,5"), 0), 12345000);
}

TEST_F(Amounts, PicturesRoundHalfAwayFromZero)
{
    // Sections divided by semicolons serve positive, negative and zero values: -5 under "#0;(#0)"
    // becomes (5). A percent sign multiplies by 100 first, so 0.256 gives 25.6 and then 26%. A
    // backslash makes the next character literal. A text that is no number comes back unchanged,
    // and an empty Variant gives an empty text.
    const struct
    {
        Variant value;
        const char *picture;
        const char *expected;
    } cases[] = {
        {Variant(2.5), "#0", "3"},
        {Variant(-2.5), "#0", "-3"},
        {Variant(0.125), "#0.00", "0.13"},
        {Variant(1.005), "#0.00", "1.01"}, // by its decimal digits, not its binary value
        {Variant(q("123456.789")), "#0.00", "123456.79"},
        {Variant(q("12")), "#0.00##", "12.00"},
        {Variant(q("12.34567")), "#0.00##", "12.3457"},
        {Variant(q("12.5")), "#0.####", "12.5"},
        {Variant(q("12")), "#0.####", "12."}, // the point stays
        {Variant(q("0.5")), "#.####", ".5"},
        {Variant(0), "000000.00", "000000.00"},
        {Variant(7), "0", "7"},
        {Variant(q("-0.001")), "#0.00", "0.00"}, // no sign on a rounded zero
        {Variant(1234567), "#,##0", "1,234,567"},
        {Variant(q("1234.5")), "#,##0.00", "1,234.50"},
        {Variant(-5), "#0;(#0)", "(5)"},
        {Variant(0), "#0;(#0);\"nil\"", "nil"},
        {Variant(q("0.256")), "0%", "26%"},
        {Variant(42), "\\#0", "#42"},
        {Variant::currency(125000), "#0.0", "12.5"},
        {Variant(q("1E3")), "#0", "1000"},
        {Variant(q("abc")), "#0.00", "abc"},
        {Variant(), "#0", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.value.toString().toStdString());
        EXPECT_EQ(FormatByPicture(c.value, q(c.picture)), q(c.expected));
    }
}

TEST_F(Amounts, PicturesWriteTheLocalSeparators)
{
    useSeparators(u",", u".");
    // The picture itself is always written with a point for decimals and a comma for groups; only
    // the value read and the text produced use the local signs.
    EXPECT_EQ(FormatByPicture(Variant(q("1234,5")), q("#,##0.00")), q("1.234,50"));
    EXPECT_EQ(FormatByPicture(Variant(0.05), q("0.00")), q("0,05"));
}

TEST_F(Amounts, AmountToDigitsCutsToImpliedDecimals)
{
    // Surplus decimals are cut, not rounded: 12.345 gives 1234. The comma in 12,5 counts as a
    // decimal sign although the local one is a point. Leading zeros vanish from 0.05, which gives
    // 5, but stay behind a minus sign, as in -050. A negative number of decimals gives 0.
    const struct
    {
        const char *amount;
        qint16 decimals;
        const char *expected;
    } cases[] = {
        {"12,5", 2, "1250"}, {"12.345", 2, "1234"}, {"0.00", 2, "0"}, {"", 2, "0"},
        {"   ", 2, "0"},     {"0.05", 2, "5"},      {"-0.5", 2, "-050"}, {"7", 3, "7000"},
        {" 3.1 ", 0, "3"},   {"12.5", -1, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(AmountToDigits(q(c.amount), c.decimals), q(c.expected));
    }
}

TEST_F(Amounts, FormatAmountScalesUntilTheDigitsFit)
{
    // 123456.79 has eight digits. With six allowed the result is a hundredth of the amount,
    // 1234.57, so callers get a scaled value and no error; with eight it stays whole.
    EXPECT_EQ(FormatAmount(q("123456.789"), q("#0.00"), 6, q(".")), q("1234.57"));
    EXPECT_EQ(FormatAmount(q("123456.789"), q("#0.00"), 8, q(".")), q("123456.79"));
    EXPECT_EQ(FormatAmount(q("123456.789"), q("#0.00"), 8), q("123456.79"));
    EXPECT_EQ(FormatAmount(q("123456.789"), q("#0.00"), 8, q(",")), q("123456,79"));
    // A negative amount counts its sign as a digit.
    EXPECT_EQ(FormatAmount(q("-1234.5"), q("#0.00"), 6, q(".")), q("-1234.50"));
    // One digit fewer than above and the amount shrinks to -12.345, which the picture rounds away
    // from zero.
    EXPECT_EQ(FormatAmount(q("-1234.5"), q("#0.00"), 5, q(".")), q("-12.35"));
    // Only significant digits count, not the picture's leading zeros.
    EXPECT_EQ(FormatAmount(q("5"), q("000.00"), 2, q(".")), q("005.00"));
}

TEST_F(Amounts, FormatAmountOfNothingFormatsZero)
{
    // Zero, empty, unreadable and blank texts all give a zero written in the full picture, leading
    // zeros included.
    for (const char *amount : {"0", "", "abc", " "}) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(FormatAmount(q(amount), q("#0.00"), 6), q("0.00"));
        EXPECT_EQ(FormatAmount(q(amount), q("000000.00"), 9), q("000000.00"));
    }
}

TEST_F(Amounts, FormatAmountWithImpliedDecimals)
{
    // An empty separator leaves the decimals implied: 12.5 is filled to two places, and 12.345
    // below keeps its three, although the picture has none.
    EXPECT_EQ(FormatAmount(q("12.5"), q("#0"), 7, q("")), q("1250"));
    EXPECT_EQ(FormatAmount(q("12.345"), q("#0"), 7, q("")), q("12345"));
}

TEST_F(Amounts, FormatAmountThatCanNeverFitGivesZero)
{
    // Scaling ends at zero, which still does not fit: no endless loop.
    EXPECT_EQ(FormatAmount(q("5"), q("#0"), -1, q(".")), q("0"));
    // With no digits allowed the amount is scaled away to nothing.
    EXPECT_EQ(FormatAmount(q("5"), q("#0.00"), 0, q(".")), q("0.00"));
}

TEST_F(Amounts, FormatAmountReadsTheLocalSeparator)
{
    useSeparators(u",", u".");
    // The separator argument affects only the output; the amount is still read with the local
    // comma.
    EXPECT_EQ(FormatAmount(q("123456,789"), q("#0.00"), 6, q(".")), q("1234.57"));
    EXPECT_EQ(FormatAmount(q("123456,789"), q("#0.00"), 6), q("1234,57"));
}

TEST_F(Amounts, AmountToFieldFillsFixedWidthDigits)
{
    QString digits;
    // Rounds where AmountToDigits cuts: 12.345 becomes 1235, then zeros fill it to the width of
    // six.
    EXPECT_TRUE(AmountToField(q("12.345"), digits, 6, 2, true));
    EXPECT_EQ(digits, q("001235"));
    EXPECT_TRUE(AmountToField(q("12.345"), digits, 6, 2, false));
    EXPECT_EQ(digits, q("1235"));
    // Four digits do not fit a width of three. The call returns false but still leaves the digits
    // in the output, so callers must check the result before using them.
    EXPECT_FALSE(AmountToField(q("12.345"), digits, 3, 2, true));
    EXPECT_EQ(digits, q("1235"));
    // Zero also returns false, and its 0 is not filled to the width even though filling is asked
    // for.
    EXPECT_FALSE(AmountToField(q("0"), digits, 6, 2, true));
    EXPECT_EQ(digits, q("0"));
    EXPECT_FALSE(AmountToField(q("abc"), digits, 6, 2, true));
    EXPECT_EQ(digits, q("0"));
    EXPECT_TRUE(AmountToField(q("-1.5"), digits, 4, 2, false));
    EXPECT_EQ(digits, q("-150"));
    // The amount itself is below the currency limit and its digits would fit a width of 30;
    // shifting it by four decimals is what exceeds the range.
    EXPECT_FALSE(AmountToField(q("900000000000000"), digits, 30, 4, false)); // out of range
}

TEST_F(Amounts, MinorUnitsFollowTheCurrencyDigits)
{
    EXPECT_DOUBLE_EQ(AmountToMinor(Variant(q("12.5"))), 1250.0);
    EXPECT_DOUBLE_EQ(AmountToMinor(Variant(q("0"))), 0.0);
    EXPECT_DOUBLE_EQ(AmountToMinor(Variant(2.25)), 225.0);
    EXPECT_EQ(MinorToAmount(Variant(5)), q("0.05"));
    EXPECT_EQ(MinorToAmount(Variant(q("1250"))), q("12.50"));
    EXPECT_EQ(MinorToAmount(Variant(q("x"))), q("0.00"));

    useSeparators(u",", u".", u"0");
    EXPECT_EQ(MinorToAmount(Variant(1250)), q("1250"));
    // With no currency digits the factor is 1 and the fraction survives: the result is a double
    // and is not rounded to whole units.
    EXPECT_DOUBLE_EQ(AmountToMinor(Variant(q("12,5"))), 12.5);

    useSeparators(u",", u".", u"3");
    EXPECT_EQ(MinorToAmount(Variant(5)), q("0,005"));
}

TEST_F(Amounts, UnreadableCurrencyDigitsReachTheCaller)
{
    RegionalSettings s;
    // Not a number. Unlike an unreadable amount, which counts as zero, unreadable settings raise
    // an error in both directions.
    s.currencyDigits = q("x");
    RegionalSettings::setCurrent(s);
    EXPECT_THROW(AmountToMinor(Variant(1)), RaisedError);
    EXPECT_THROW(MinorToAmount(Variant(1)), RaisedError);
}

TEST_F(Amounts, DigitsToAmountPlacesTheSeparator)
{
    EXPECT_EQ(DigitsToAmount(q("1250"), 2, q(".")), q("12.50"));
    // Missing places are filled with zeros after the sign: 5 with two decimals is 0.05, and -5
    // with three is -0,005. A zero stays a bare 0, and an empty separator or no decimals leaves
    // the digits as they are.
    EXPECT_EQ(DigitsToAmount(q("5"), 2, q(".")), q("0.05"));
    EXPECT_EQ(DigitsToAmount(q("0"), 2, q(".")), q("0"));
    EXPECT_EQ(DigitsToAmount(q("-5"), 3, q(",")), q("-0,005"));
    EXPECT_EQ(DigitsToAmount(q("1250"), 2, q("")), q("1250"));
    EXPECT_EQ(DigitsToAmount(q("1250"), 0, q(".")), q("1250"));
    EXPECT_EQ(DigitsToAmount(q(" 1250 "), 2), q("12.50"));
    EXPECT_EQ(DigitsToAmount(q("abc"), 2), q("0"));
    useSeparators(u",", u".");
    EXPECT_EQ(DigitsToAmount(q("1250"), 2), q("12,50"));
}

TEST_F(Amounts, CurToCentsRoundsHundredthsAwayFromZero)
{
    // 123450 ten-thousandths are 1234.5 cents, rounded away from zero to 1235.
    EXPECT_EQ(CurToCents(123450), q("1235"));
    EXPECT_EQ(CurToCents(0), q("0"));
    EXPECT_EQ(CurToCents(-123450), q("-1235"));
    // The largest value gives an empty text instead of a number. QString() compares equal to any
    // empty string, so null and empty are not told apart here.
    EXPECT_EQ(CurToCents(std::numeric_limits<qint64>::max()), QString());
}

TEST_F(Amounts, ParseAmountTakesEitherSeparator)
{
    for (const char16_t *local : {u".", u","}) {
        // The group sign is always the other one of the two, so each pass swaps their roles while
        // the expected values stay the same.
        useSeparators(local, local == QStringView(u".") ? u"," : u".");
        EXPECT_EQ(ParseAmount(q("12,50")), 125000);
        EXPECT_EQ(ParseAmount(q("12.50")), 125000);
        // A single separator of either kind marks the decimals; a text that holds both is not read
        // and gives 0.
        EXPECT_EQ(ParseAmount(q("1,234.56")), 0);
        EXPECT_EQ(ParseAmount(q("abc")), 0);
        EXPECT_EQ(ParseAmount(q("-0.00005")), 0); // half to even
        EXPECT_EQ(ParseAmount(q("0.00015")), 2);
    }
}

TEST_F(Amounts, ScaleNumAndLogBase)
{
    EXPECT_EQ(ScaleNum(q("  12 "), 2.5f, q("d")), q("30"));
    EXPECT_EQ(ScaleNum(q(""), 2.5f, q("d")), q("d"));
    // The product is rounded half to even, so 2.5 gives 2; 4000000000 in the next check exceeds 32
    // bits and gives the default.
    EXPECT_EQ(ScaleNum(q("2.5"), 1.0f, q("d")), q("2"));
    EXPECT_EQ(ScaleNum(q("2000000000"), 2.0f, q("d")), q("d"));
    EXPECT_DOUBLE_EQ(LogBase(1000, 10), 3.0);
    EXPECT_DOUBLE_EQ(LogBase(8, 2), 3.0);
    // The logarithm of zero is infinite and is returned as such, so callers have to exclude zero
    // themselves.
    EXPECT_TRUE(std::isinf(LogBase(0, 10)));
}

} // namespace
