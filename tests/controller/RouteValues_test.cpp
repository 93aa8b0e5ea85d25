#include "controller/RouteValues.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Record values that become part of an attribute's name: only plain names
// and path numbers of the allowed length pass, nothing with a line end,
// space, sign or character outside ASCII.
TEST(RouteValues, NamesAndPathNumbers)
{
    const struct
    {
        QString value;
        bool name;
        bool pathNumber;
    } cases[] = {
        {QStringLiteral("Outlet_7"), true, false},
        {QStringLiteral("123456"), true, true},
        {QStringLiteral("1234567"), true, false},
        {QStringLiteral("0"), true, true},
        {QString(64, u'a'), true, false},
        {QString(65, u'a'), false, false},
        {QString(), false, false},
        {QStringLiteral("12\n"), false, false},
        {QStringLiteral("Zz\n"), false, false},
        {QStringLiteral("a b"), false, false},
        {QStringLiteral("-1"), false, false},
        {QStringLiteral("PathId\"x"), false, false},
        {QStringLiteral("\u00c4rger"), false, false},
        {QStringLiteral("\u0661"), false, false}, // a digit of another script
        {QStringLiteral("@*"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(IsPlainName(c.value), c.name);
        EXPECT_EQ(IsPathNumber(c.value), c.pathNumber);
    }
}

} // namespace
