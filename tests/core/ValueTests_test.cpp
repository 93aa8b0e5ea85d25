/*
 * Checks how variants of each kind count as value, text or number, how arrays of them are searched
 * and summed, and how flag bits are set, cleared and tested. The single-value rules are held in a
 * table run by a parameterised test, and the flag cases in a second one. Reading numbers from text
 * depends on the current regional settings, which are shared by the whole program, so a test that
 * changes them has to put them back.
 */
#include "core/ValueTests.h"
#include "core/RegionalSettings.h"
#include "core/RaisedError.h"
#include "support/Printers.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace qor;

namespace {

struct TruthRow
{
    // Becomes part of the test name, so GoogleTest needs it unique and made of letters, digits and
    // underscores only.
    const char *label;
    Variant value;
    bool hasValue;
    bool hasText;
    bool hasNumber;       // zero not allowed
    bool hasNumberZeroOk; // zero allowed
};

class TruthTableTest : public ::testing::TestWithParam<TruthRow>
{
};

TEST_P(TruthTableTest, MatchesTable)
{
    const TruthRow &row = GetParam();
    EXPECT_EQ(HasValue(row.value), row.hasValue);
    EXPECT_EQ(HasText(row.value), row.hasText);
    EXPECT_EQ(HasNumber(row.value, false), row.hasNumber);
    EXPECT_EQ(HasNumber(row.value, true), row.hasNumberZeroOk);
}

// Lives at namespace scope so that the pointer stored in the table below stays valid while the
// parameterised tests run.
QObject someObject;

// The columns are value, text, number without zero and number with zero. Blanks count as a value
// but not as text, while a tab counts as both. A date has text but is no number. False acts as
// zero, so it is a number only where zero is allowed. Currency takes ten-thousandths, so 15000 is
// 1.5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TruthTableTest,
    ::testing::Values(
        TruthRow{"empty", Variant(), false, false, false, false},
        TruthRow{"null", Variant::null(), false, false, false, false},
        TruthRow{"zero_length_text", Variant(u""), false, false, false, false},
        TruthRow{"blanks", Variant(u"   "), true, false, false, false},
        TruthRow{"abc", Variant(u"abc"), true, true, false, false},
        TruthRow{"blank_12_blank", Variant(u" 12 "), true, true, true, true},
        TruthRow{"text_0", Variant(u"0"), true, true, false, true},
        TruthRow{"number_0", Variant(0), true, true, false, true},
        TruthRow{"number_12_5", Variant(12.5), true, true, true, true},
        TruthRow{"true", Variant(true), true, true, true, true},
        TruthRow{"false", Variant(false), true, true, false, true},
        TruthRow{"date", Variant::fromDateTime(QDateTime(QDate(2026, 5, 1), QTime(10, 0))), true, true, false,
                 false},
        TruthRow{"error", Variant::error(), false, false, false, false},
        TruthRow{"array", Variant::array({Variant(1)}), false, false, false, false},
        TruthRow{"no_object", Variant::object(nullptr), false, false, false, false},
        TruthRow{"object_without_default", Variant::object(&someObject), false, false, false, false},
        // Beyond the table: other numeric kinds and forms of numeric text.
        TruthRow{"currency_0", Variant::currency(0), true, true, false, true},
        TruthRow{"currency_1_5", Variant::currency(15000), true, true, true, true},
        TruthRow{"decimal_0", Variant(Decimal()), true, true, false, true},
        TruthRow{"text_minus_3", Variant(u"-3"), true, true, true, true},
        TruthRow{"text_trailing_sign", Variant(u"3-"), true, true, true, true},
        TruthRow{"text_grouped", Variant(u"1,234.5"), true, true, true, true},
        TruthRow{"text_exponent", Variant(u"1E3"), true, true, true, true},
        TruthRow{"text_hex", Variant(u"&H1F"), true, true, true, true},
        TruthRow{"text_two_points", Variant(u"1.2.3"), true, true, false, false},
        TruthRow{"text_sign_only", Variant(u"-"), true, true, false, false},
        TruthRow{"tab_only", Variant(u"\t"), true, true, false, false}),
    [](const ::testing::TestParamInfo<TruthRow> &info) { return std::string(info.param.label); });

TEST(ValueTests, NumberTextFollowsRegionalSettings)
{
    RegionalSettings german;
    german.decimalSeparator = QStringLiteral(",");
    german.groupSeparator = QStringLiteral(".");
    // Replaces the settings for the whole program. The checks below are EXPECT and not ASSERT, so
    // a failed one still reaches the reset at the end; otherwise later tests would read "1.5" by
    // German rules.
    RegionalSettings::setCurrent(german);
    EXPECT_TRUE(HasNumber(Variant(u"12,5")));
    EXPECT_TRUE(HasNumber(Variant(u"1.234,5")));
    EXPECT_FALSE(HasNumber(Variant(u"0,0")));
    EXPECT_EQ(Variant(12.5).toString(), QStringLiteral("12,5"));
    RegionalSettings::setCurrent(RegionalSettings());
}

TEST(ValueTests, AryHasValueOpensOneLevelOnly)
{
    // The text sits in an array that is itself an element, which is the one level that gets
    // opened. In twoDown it sits one array deeper and is not found.
    const Variant oneDown = Variant::array({Variant(), Variant::array({Variant(), Variant(u"x")})});
    EXPECT_TRUE(AryHasValue(oneDown));
    const Variant twoDown = Variant::array({Variant(), Variant::array({Variant::array({Variant(u"x")})})});
    EXPECT_FALSE(AryHasValue(twoDown));
    EXPECT_FALSE(AryHasValue(Variant::array({Variant(), Variant::null(), Variant(u"")})));
    EXPECT_TRUE(AryHasValue(Variant::array({Variant(), Variant(0)})));
}

TEST(ValueTests, ArrayFunctionsPassArrayFailuresToCaller)
{
    // An array without dimensions is an error for these three functions and not an empty result,
    // so callers must be ready for RaisedError. A value that is no array raises as well.
    EXPECT_THROW(AryHasValue(Variant::undimensionedArray()), RaisedError);
    EXPECT_THROW(AryHasNumber(Variant::undimensionedArray()), RaisedError);
    EXPECT_THROW(AryNumSum(Variant::undimensionedArray()), RaisedError);
    EXPECT_THROW(AryHasValue(Variant(u"no array")), RaisedError);
}

TEST(ValueTests, AryHasNumberDoesNotOpenNestedArrays)
{
    // The 5 is inside a nested array and is passed over, and 0 does not count unless the second
    // argument allows it, so nothing is left.
    EXPECT_FALSE(AryHasNumber(Variant::array({Variant(0), Variant::array({Variant(5)})})));
    EXPECT_TRUE(AryHasNumber(Variant::array({Variant(0), Variant(u"abc")}), true));
    EXPECT_TRUE(AryHasNumber(Variant::array({Variant(u"abc"), Variant(u" 7")})));
}

TEST(ValueTests, AryNumSumIsExactOrEmpty)
{
    // With no number other than zero among the elements the result is Empty and not 0.
    EXPECT_TRUE(AryNumSum(Variant::array({Variant(0), Variant(u""), Variant(u"abc")})).isEmpty());
    // Text and integer are added as decimals, so the sum has kind Decimal although neither input
    // has.
    const Variant sum = AryNumSum(Variant::array({Variant(u"1.5"), Variant(2)}));
    ASSERT_EQ(sum.kind(), Variant::Kind::Decimal);
    EXPECT_EQ(sum.decimalValue(), *Decimal::fromPlainText(u"3.5"));
    EXPECT_EQ(sum.toString(), QStringLiteral("3.5"));
    // Binary doubles would leave 0.30000000000000004.
    const Variant tenths = AryNumSum(Variant::array({Variant(0.1), Variant(0.2)}));
    EXPECT_EQ(tenths.toString(), QStringLiteral("0.3"));
    // 12345 ten-thousandths are 1.2345, true counts as -1 and "abc" is skipped: 1.2345 - 1 =
    // 0.2345.
    const Variant mixed = AryNumSum(Variant::array({Variant::currency(12345), Variant(true), Variant(u"abc")}));
    EXPECT_EQ(mixed.toString(), QStringLiteral("0.2345"));
}

TEST(ValueTests, GetAryUBound)
{
    EXPECT_EQ(GetAryUBound(Variant::array({Variant()})), 0);
    // Five elements give 4, one less than their count, with the extra argument 1 as well.
    EXPECT_EQ(GetAryUBound(Variant::array({Variant(), Variant(), Variant(), Variant(), Variant()}, 1)), 4);
    EXPECT_EQ(GetAryUBound(Variant::array({})), -1);
    // Neither plain text nor an undimensioned array raises here, unlike in AryHasValue; both give
    // -1, the same as an array without elements.
    EXPECT_EQ(GetAryUBound(Variant(u"x")), -1);
    EXPECT_EQ(GetAryUBound(Variant::undimensionedArray()), -1);
}

struct FlagCase
{
    Variant value;
    qint32 bits;
    bool on;
    qint32 expected;
};

// GoogleTest finds this overload through the namespace of FlagCase, so it must stay in the same
// namespace as the struct. A failing case then prints as the call it stands for.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << "SetFlag(";
    PrintTo(c.value, os);
    *os << ", " << c.bits << ", " << c.on << ") = " << c.expected;
}

void PrintTo(const TruthRow &r, std::ostream *os)
{
    *os << r.label;
}

class SetFlagTest : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(SetFlagTest, Word)
{
    EXPECT_EQ(SetFlag(GetParam().value, GetParam().bits, GetParam().on), GetParam().expected);
}

// Halves round to the even neighbour: 2.5 becomes 2 and with bit 1 gives 3, while 3.5 becomes 4,
// where bit 1 is already off. True is -1, and taking 4 away leaves -5. Plain text, Empty, Null and
// a date start from 0. 1555 is 1024 + 512 + 16 + 2 + 1, so setting 16 changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SetFlagTest,
                         ::testing::Values(FlagCase{Variant(u"abc"), 4, true, 4}, FlagCase{Variant(12), 4, false, 8},
                                           FlagCase{Variant(2.5), 1, true, 3}, FlagCase{Variant(3.5), 1, false, 4},
                                           FlagCase{Variant(), 2, true, 2}, FlagCase{Variant::null(), 2, true, 2},
                                           FlagCase{Variant(u" 6 "), 2, false, 4}, FlagCase{Variant(true), 4, false, -5},
                                           FlagCase{Variant::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime())), 1,
                                                    true, 1},
                                           FlagCase{Variant(1555), 16, true, 1555}));

TEST(ValueTests, SetFlagOverflowReachesCaller)
{
    // 4294967296 is 2 to the power of 32 and does not fit the 32-bit word; the failure is raised
    // and not cut down to 0.
    EXPECT_THROW(SetFlag(Variant(4294967296.0), 1, true), RaisedError);
}

TEST(ValueTests, SetFlagAsBitTest)
{
    // A value equals SetFlag of itself with bit b on exactly when b is set.
    EXPECT_EQ(SetFlag(Variant(1555), 2, true), 1555);
    // Bit 4 is missing in 1555, so switching it on gives 1559 and the comparison fails as it
    // should.
    EXPECT_NE(SetFlag(Variant(1555), 4, true), 1555);
    // Switching a bit off shows whether other bits remain: 3 leaves 2, while 1 leaves 0.
    EXPECT_NE(SetFlag(Variant(3), 1, false), 0);
    EXPECT_EQ(SetFlag(Variant(1), 1, false), 0);
}

TEST(ValueTests, ClearAndTestMask)
{
    // 12 is 8 + 4, so 4 and 8 are found in it and 2 is not.
    EXPECT_TRUE(IsFlagSet(4, 12));
    EXPECT_TRUE(IsFlagSet(8, 12));
    EXPECT_FALSE(IsFlagSet(2, 12));
    // All bits of the mask go at once: 14 is 8 + 4 + 2 and keeps 2. With every bit set, as in -1,
    // clearing 12 leaves -13.
    EXPECT_EQ(ClearFlag(14, 12), 2);
    EXPECT_EQ(ClearFlag(-1, 12), -13);
}

} // namespace

namespace {
TEST(VariantKinds, StringLiteralIsText)
{
    // A char pointer converts to bool ahead of any conversion to a string class, so without a
    // constructor of its own for it a literal could end up as a truth value.
    const Variant v("abc");
    EXPECT_EQ(v.kind(), Variant::Kind::Text);
    EXPECT_EQ(v.toString(), QStringLiteral("abc"));
}
TEST(ValueTests, LeadingNumberReadsUpToTheSecondPoint)
{
    // Reading stops at the first character that does not fit, and text without leading digits
    // gives 0. An exponent is not read, so "2e3" gives 2, although HasNumber accepts "1E3" as a
    // whole.
    const std::pair<const char *, double> cases[]
        = {{"1.2.3", 1.2}, {" 12 s", 12}, {"\t-3.5x", -3.5}, {"+.5", 0.5}, {"5.", 5},
           {"", 0},        {"-", 0},      {"abc", 0},        {"2e3", 2},   {"007", 7}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(text)), value) << text;
}

} // namespace
