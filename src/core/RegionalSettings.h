// The regional settings that every number, amount and date routine takes its
// separators and formats from. One explicit object for the process: nothing
// reads the C library's locale behind its back, and tests set it outright.
// It starts from the system's locale and the configuration may change it at
// start, so that a service account whose settings nobody keeps still formats
// amounts as the hotel expects.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace qor {

class RegionalSettings
{
public:
    QString decimalSeparator = QStringLiteral(".");
    QString groupSeparator = QStringLiteral(",");
    // Fraction digits of numbers, as text ("2").
    QString numberDigits = QStringLiteral("2");
    QString currencySymbol = QStringLiteral("$");
    // Monetary decimal separator.
    QString currencySeparator = QStringLiteral(".");
    // Fraction digits of amounts, as text ("2").
    QString currencyDigits = QStringLiteral("2");
    // ISO 4217 letter code of the currency.
    QString currencyCode = QStringLiteral("USD");
    // Three-letter language abbreviation ("ENU", "DEU").
    QString languageAbbrev = QStringLiteral("ENU");
    // Qt date-time format texts.
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString timeFormat = QStringLiteral("HH:mm:ss");
    QString timeSeparator = QStringLiteral(":");

    // Settings taken from the system's locale, or from a given one.
    static RegionalSettings fromSystem();
    static RegionalSettings fromLocale(const QLocale &locale);

    // The settings in force for the process.
    static const RegionalSettings &current();
    static void setCurrent(const RegionalSettings &settings);

    // Reads a text by these rules: blanks around it, a leading or trailing
    // sign, group separators in the integer part, the decimal separator
    // (which wins where the configuration made the two equal), an exponent
    // (E or D), and the "&H"/"&O" prefixes of hexadecimal and octal integers.
    // Anything else is not a number. The number is the double nearest to
    // the text (core/NumberText.h); a text other than zero that a double
    // cannot hold ("1e400", "-1e-400") is none either.
    std::optional<double> readNumber(QStringView text) const;
    // The same reading, giving the number in plain C form instead: optional
    // "-", digits, optional "." and digits, optional "e", sign and digits
    // ("-1234.5e3"). Exact where a double would round.
    std::optional<QString> plainNumber(QStringView text) const;

    // The shortest text of a double with up to 15 significant digits and the
    // decimal separator of these settings ("12.5", "1E+20").
    QString numberText(double value) const;
};

// The regional items as the rest of the program reads and changes them, all
// on the settings in force. A reader gives "" for a value of more than nine
// characters, as the system's own item buffer does. A writer ignores a value
// the system would refuse: an empty one, a separator of more than three
// characters or holding a digit, a symbol of more than twelve characters, a
// digit count other than one digit. Changes last for the run; nothing is
// written back to the system's locale.
QString GetCurrencyCode();
QString GetCurrSymbol();
void SetCurrSymbol(const QString &value);
QString GetCurrSeparator();
void SetCurrSeparator(const QString &value);
QString GetCurrDigits();
void SetCurrDigits(const QString &value);
QString GetNumSeparator();
void SetNumSeparator(const QString &value);
QString GetNumDigits();
void SetNumDigits(const QString &value);
QString GetLangAbbrev();

// The ISO 4217 number of a letter code from the built-in table, matched
// exactly; 0 for a code the table does not hold.
qint16 CurrencyCodeToNum(const QString &code);
// The number of the currency in force (GetCurrencyCode), 0 when unknown.
qint16 GetCurrencyNum();

// Applies the general configuration items Regio_CurrSymbol,
// Regio_CurrSeparator, Regio_CurrDigits, Regio_NumSeparator and
// Regio_NumDigits, in this order: readItem gives an item's value by name (""
// when absent); each item with a value that differs from the setting in
// force (exact comparison) is written with its setter.
void ApplyRegionalItems(const std::function<QString(const QString &itemName)> &readItem);

} // namespace qor
