// The texts a PMS may give a flag (ClassofService, MessageLightstatus,
// DoNotdisturb, a TV level) that a driver reads as a number, each with the
// number it reads as by the regional settings, and the texts that are no
// number. A driver's table maps these numbers to its records by its own
// rule ("0 gives ..., any other number ..."), so a fraction, a number beyond
// 32 bits or a decimal comma shows whether the number itself is compared.
#pragma once

#include "core/RegionalSettings.h"

#include <QString>
#include <vector>

namespace qortest {

struct FlagText
{
    const char *text;
    double number;
    // The decimal separator in force while the text is read.
    const char *decimalSeparator = ".";
};

inline const std::vector<FlagText> &FlagTexts()
{
    static const std::vector<FlagText> texts = {
        {"0", 0},       {"00", 0},       {"0.5", 0.5},       {"0.6", 0.6},  {"1", 1},   {"01", 1},
        {"1.5", 1.5},   {"2", 2},        {"2.5", 2.5},       {"-1", -1},    {"1e10", 1e10},
        {"-1e10", -1e10}, {"1,5", 1.5, ","}, {"0,5", 0.5, ","}, {"1.0", 1},
        {"0.0", 0},       {"1e0", 1},        {"1,0", 1, ","},   {" 1 ", 1},
    };
    return texts;
}

// Texts that no regional setting reads as a number.
inline const std::vector<const char *> &NoNumberTexts()
{
    static const std::vector<const char *> texts = {"x", "nan", "1..2"};
    return texts;
}

// The pattern with its "%1" replaced by the text.
inline QString WithFlag(const char *pattern, const char *text)
{
    return QString::fromUtf8(pattern).arg(QLatin1String(text));
}

// The regional settings with another decimal separator for the scope.
class DecimalSeparatorScope
{
public:
    explicit DecimalSeparatorScope(const char *separator) : m_saved(qor::RegionalSettings::current())
    {
        qor::RegionalSettings settings = m_saved;
        settings.decimalSeparator = QString::fromLatin1(separator);
        if (settings.groupSeparator == settings.decimalSeparator)
            settings.groupSeparator = settings.decimalSeparator == QStringLiteral(",") ? QStringLiteral(".")
                                                                                      : QStringLiteral(",");
        qor::RegionalSettings::setCurrent(settings);
    }
    ~DecimalSeparatorScope() { qor::RegionalSettings::setCurrent(m_saved); }
    DecimalSeparatorScope(const DecimalSeparatorScope &) = delete;
    DecimalSeparatorScope &operator=(const DecimalSeparatorScope &) = delete;

private:
    const qor::RegionalSettings m_saved;
};

} // namespace qortest
