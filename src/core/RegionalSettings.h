// The regional settings that every number, amount and date routine takes its
// separators and formats from. One explicit object for the process: nothing
// reads the C library's locale behind its back, and tests set it outright.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace qor {

class RegionalSettings
{
public:
    QString decimalSeparator = QStringLiteral(".");
    QString groupSeparator = QStringLiteral(",");
    // Qt date-time format texts.
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString timeFormat = QStringLiteral("HH:mm:ss");

    // Settings taken from the system's locale.
    static RegionalSettings fromSystem();

    // The settings in force for the process.
    static const RegionalSettings &current();
    static void setCurrent(const RegionalSettings &settings);

    // Reads a text by these rules: blanks around it, a leading or trailing
    // sign, group separators in the integer part, the decimal separator, an
    // exponent (E or D), and the "&H"/"&O" prefixes of hexadecimal and octal
    // integers. Anything else is not a number.
    std::optional<double> readNumber(QStringView text) const;

    // The shortest text of a double with up to 15 significant digits and the
    // decimal separator of these settings ("12.5", "1E+20").
    QString numberText(double value) const;
};

} // namespace qor
