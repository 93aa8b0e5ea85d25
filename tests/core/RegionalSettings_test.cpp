#include "core/RegionalSettings.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;

namespace {

// Every test starts from and leaves behind the settings of the test program.
class Regional : public ::testing::Test
{
protected:
    void TearDown() override { RegionalSettings::setCurrent(saved); }
    void useCurrency(const QString &code)
    {
        RegionalSettings s = RegionalSettings::current();
        s.currencyCode = code;
        RegionalSettings::setCurrent(s);
    }

    const RegionalSettings saved = RegionalSettings::current();
};

TEST_F(Regional, CurrencyNumberByExactLetterCode)
{
    const struct
    {
        const char *code;
        qint16 number;
    } cases[] = {
        {"EUR", 978}, {"USD", 840}, {"CHF", 756}, {"XXX", 999}, {"XTS", 963}, {"ALL", 8},
        // Withdrawn codes stay, later ones are unknown.
        {"CYP", 196}, {"ROL", 642}, {"ZWD", 716}, {"USS", 998},
        {"RSD", 0}, {"GHS", 0}, {"SDG", 0}, {"VEF", 0}, {"CUC", 0},
        {"", 0}, {"eur", 0}, {"EUR ", 0}, {"#", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        useCurrency(QString::fromLatin1(c.code));
        EXPECT_EQ(GetCurrencyNum(), c.number);
        EXPECT_EQ(CurrencyCodeToNum(QString::fromLatin1(c.code)), c.number);
    }
}

TEST_F(Regional, ReadersGiveNothingForValuesBeyondNineCharacters)
{
    RegionalSettings s;
    s.currencySymbol = QStringLiteral("123456789");
    s.languageAbbrev = QStringLiteral("ABCDEFGHIJ");
    RegionalSettings::setCurrent(s);
    EXPECT_EQ(GetCurrSymbol(), u"123456789");
    EXPECT_EQ(GetLangAbbrev(), QString());
}

TEST_F(Regional, WritersChangeTheSettingsInForce)
{
    SetCurrSymbol(QStringLiteral("CHF"));
    SetCurrSeparator(QStringLiteral(","));
    SetCurrDigits(QStringLiteral("3"));
    SetNumSeparator(QStringLiteral(","));
    SetNumDigits(QStringLiteral("0"));
    EXPECT_EQ(GetCurrSymbol(), u"CHF");
    EXPECT_EQ(GetCurrSeparator(), u",");
    EXPECT_EQ(GetCurrDigits(), u"3");
    EXPECT_EQ(GetNumSeparator(), u",");
    EXPECT_EQ(GetNumDigits(), u"0");
    // The number routines follow at once.
    EXPECT_EQ(RegionalSettings::current().numberText(12.5), u"12,5");
    EXPECT_EQ(RegionalSettings::current().readNumber(u"1,25"), 1.25);
}

TEST_F(Regional, WritersIgnoreValuesTheSystemWouldRefuse)
{
    const RegionalSettings before = RegionalSettings::current();
    SetCurrSymbol(QString());
    SetCurrSymbol(QString(13, u'X'));
    SetCurrSeparator(QStringLiteral("1"));
    SetCurrDigits(QStringLiteral("10"));
    SetCurrDigits(QStringLiteral("x"));
    SetNumSeparator(QStringLiteral("...."));
    SetNumSeparator(QString());
    SetNumDigits(QStringLiteral("-1"));
    EXPECT_EQ(GetCurrSymbol(), before.currencySymbol);
    EXPECT_EQ(GetCurrSeparator(), before.currencySeparator);
    EXPECT_EQ(GetCurrDigits(), before.currencyDigits);
    EXPECT_EQ(GetNumSeparator(), before.decimalSeparator);
    EXPECT_EQ(GetNumDigits(), before.numberDigits);
}

TEST_F(Regional, ConfigurationItemsApplyInOrderAndOnlyWhenSetAndDifferent)
{
    SetCurrSymbol(QStringLiteral("EUR"));
    QStringList asked;
    const QHash<QString, QString> items{
        {QStringLiteral("Regio_CurrSymbol"), QStringLiteral("EUR")}, // unchanged
        {QStringLiteral("Regio_CurrSeparator"), QStringLiteral(",")},
        {QStringLiteral("Regio_CurrDigits"), QString()},             // left alone
        {QStringLiteral("Regio_NumSeparator"), QStringLiteral(",")},
        {QStringLiteral("Regio_NumDigits"), QStringLiteral("4")},
    };
    ApplyRegionalItems([&](const QString &name) {
        asked.append(name);
        return items.value(name);
    });
    EXPECT_EQ(asked, QStringList({QStringLiteral("Regio_CurrSymbol"), QStringLiteral("Regio_CurrSeparator"),
                                  QStringLiteral("Regio_CurrDigits"), QStringLiteral("Regio_NumSeparator"),
                                  QStringLiteral("Regio_NumDigits")}));
    EXPECT_EQ(GetCurrSymbol(), u"EUR");
    EXPECT_EQ(GetCurrSeparator(), u",");
    EXPECT_EQ(GetCurrDigits(), saved.currencyDigits);
    EXPECT_EQ(GetNumSeparator(), u",");
    EXPECT_EQ(GetNumDigits(), u"4");
}

TEST_F(Regional, SettingsFromALocale)
{
    const RegionalSettings de = RegionalSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.decimalSeparator, u",");
    EXPECT_EQ(de.groupSeparator, u".");
    EXPECT_EQ(de.currencySeparator, u",");
    EXPECT_EQ(de.currencyCode, u"EUR");
    EXPECT_EQ(de.currencySymbol, u"€");
    EXPECT_EQ(de.currencyDigits, u"2");
    EXPECT_EQ(de.languageAbbrev, u"DEU");

    const RegionalSettings us = RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, u".");
    EXPECT_EQ(us.currencyCode, u"USD");
    EXPECT_EQ(us.languageAbbrev, u"ENU");

    const RegionalSettings jp = RegionalSettings::fromLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(jp.currencyCode, u"JPY");
    EXPECT_EQ(jp.currencyDigits, u"0");
}

} // namespace

namespace {

// Plain digits are read exactly, also with separators that would stand in
// the way of the general rules; whatever else a text holds is read by them.
TEST_F(Regional, NumbersOfDigitsAloneAndBeside)
{
    RegionalSettings s = RegionalSettings::current();
    s.decimalSeparator = QStringLiteral(",");
    s.groupSeparator = QStringLiteral(".");
    RegionalSettings::setCurrent(s);
    const struct
    {
        const char16_t *text;
        std::optional<double> number;
    } cases[] = {
        {u"100", 100.0},
        {u"0", 0.0},
        {u"007", 7.0},
        {u"999999999999999", 999999999999999.0},
        {u"1234567890123456", 1234567890123456.0},
        {u"12345678901234567890", 12345678901234567890.0},
        {u"1.250", 1250.0},
        {u"0,1", 0.1},
        {u" 12", 12.0},
        {u"12-", -12.0},
        {u"-0", -0.0},
        {u"1e3", 1000.0},
        {u"&H1F", 31.0},
        {u"", std::nullopt},
        {u"1 2", std::nullopt},
        {u"12a", std::nullopt},
        {u"\u0661", std::nullopt}, // a digit of another script
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<double> number = RegionalSettings::current().readNumber(text);
        EXPECT_EQ(number, c.number) << text.toStdString();
        if (number && c.number)
            EXPECT_EQ(std::signbit(*number), std::signbit(*c.number)) << text.toStdString();
    }
}

} // namespace
