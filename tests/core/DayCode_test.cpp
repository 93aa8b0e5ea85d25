#include "core/DayCode.h"

#include "support/VirtualTime.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class DayCodes : public qortest::VirtualTimeTest
{
protected:
    void SetUp() override { loop.setWallClock(QDateTime(QDate(2026, 3, 14), QTime(8, 30))); }
    static QString yymmdd(int daysFromToday)
    {
        return QDate(2026, 3, 14).addDays(daysFromToday).toString(QStringLiteral("yyMMdd"));
    }
};

TEST_F(DayCodes, CodeIsDigitsOfTwoOrThreeDigitNumbersOrEmpty)
{
    for (const char *bad : {"000000", "", "26031", "26O314", "-26031"})
        EXPECT_EQ(MakeDayCode(QString::fromUtf8(bad)), QString()) << bad;

    for (const char *date : {"260314", "991231", "000101", "20260314"}) {
        const QString code = MakeDayCode(QString::fromUtf8(date));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(9[6-9]|1[01][0-9])+$")).match(code).hasMatch())
            << date << " " << code.toStdString();
        EXPECT_LE(code.size(), 18);
        EXPECT_EQ(MakeDayCode(QString::fromUtf8(date)), code); // one constant throughout
    }
    EXPECT_NE(MakeDayCode("260314"), MakeDayCode("260315"));
}

TEST_F(DayCodes, CheckAcceptsTheCodeOfADateWithinOneDay)
{
    const struct
    {
        int codeDay;
        int dateDay;
        bool passes;
    } cases[] = {{0, 0, true}, {-1, -1, true}, {1, 1, true}, {-3, -3, false}, {-1, 0, false}, {2, 2, false}};
    for (const auto &c : cases)
        EXPECT_EQ(CheckDayCode(MakeDayCode(yymmdd(c.codeDay)), yymmdd(c.dateDay)), c.passes)
            << c.codeDay << " " << c.dateDay;

    // An empty date is today.
    EXPECT_TRUE(CheckDayCode(MakeDayCode(yymmdd(0)), QString()));
    EXPECT_FALSE(CheckDayCode(Variant(), yymmdd(0)));
    EXPECT_FALSE(CheckDayCode(QString(), yymmdd(0)));
    // A date without a code never passes, not even with an empty code.
    EXPECT_FALSE(CheckDayCode(QString(), QStringLiteral("ABCDEF")));
}

} // namespace
