// The credit-limit cases both posting roads are checked with (by
// destination and by post-list item): 100.00 of the PMS's limit is left, the
// device's amount is in minor units of a currency of 0, 2 or 3 digits, and
// one minor unit more is refused. The regional settings are put back at the
// end of the test, also after a failed assertion.
#pragma once

#include "core/RegionalSettings.h"

#include <QString>

namespace qor::test {

struct CreditLimitCase
{
    const char *digits;
    const char *amount;
    const char *status;
};

inline constexpr CreditLimitCase CreditLimitCases[] = {{"0", "1000", "OK"},   {"0", "1001", "FX"},
                                                       {"2", "100000", "OK"}, {"2", "100001", "FX"},
                                                       {"3", "1000000", "OK"}, {"3", "1000001", "FX"}};

class CurrencyDigitsScope
{
public:
    CurrencyDigitsScope() : m_saved(RegionalSettings::current()) {}
    ~CurrencyDigitsScope() { RegionalSettings::setCurrent(m_saved); }
    CurrencyDigitsScope(const CurrencyDigitsScope &) = delete;
    CurrencyDigitsScope &operator=(const CurrencyDigitsScope &) = delete;

    void use(const char *digits)
    {
        RegionalSettings s = m_saved;
        s.currencyDigits = QString::fromLatin1(digits);
        RegionalSettings::setCurrent(s);
    }

private:
    RegionalSettings m_saved;
};

} // namespace qor::test
