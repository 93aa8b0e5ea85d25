// The literal of a number that a statement compares as it stands: exact for
// every 64-bit whole number and every double, nothing for what is no number.
#include "server/SqlNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qor;

namespace {

TEST(SqlNumberText, ANumberIsWrittenSoThatItReadsBackAsItStands)
{
    const struct
    {
        Variant value;
        const char *literal; // nullptr: none
    } cases[] = {
        {Variant(qint64(5001)), "5001"},
        {Variant(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {Variant(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        // Digits beyond a double's are kept, never rounded through one.
        {Variant(QStringLiteral("9007199254740993")), "9007199254740993"},
        {Variant(QStringLiteral(" 42 ")), "42"},
        {Variant(QStringLiteral("1.0")), "1"},
        {Variant(QStringLiteral("5001.4")), "5001.4"},
        {Variant(5001.4), "5001.4"},
        {Variant(0.1), "0.1"},
        {Variant(-0.5), "-0.5"},
        {Variant(9007199254740993.0), "9007199254740992"},
        {Variant(1e300), "1e+300"},
        {Variant(1.5e-7), "1.5e-07"},
        {Variant(QStringLiteral("abc")), nullptr},
        {Variant(QString()), nullptr},
        {Variant(), nullptr},
        {Variant::null(), nullptr},
        {Variant(std::nan("")), nullptr},
        {Variant(std::numeric_limits<double>::infinity()), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const std::optional<QString> literal = SqlNumberText(c.value);
        if (!c.literal) {
            EXPECT_FALSE(literal.has_value()) << literal.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(literal.has_value());
        EXPECT_EQ(*literal, QString::fromLatin1(c.literal));
        // Read back, a literal that is not whole is the same double.
        if (c.value.kind() == Variant::Kind::Double)
            EXPECT_EQ(literal->toDouble(), c.value.doubleValue());
    }
}

} // namespace
