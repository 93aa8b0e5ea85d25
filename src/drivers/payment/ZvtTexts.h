// The built-in texts of a ZVT terminal's codes: the intermediate status of
// 04 FF and the result codes of BMP 27, 06 1E and 84 xx. A configuration may
// replace any of them per code; the driver asks that first.
#pragma once

#include <QString>

namespace qor {

class ZvtTexts
{
public:
    // The text of the status code (its first two characters).
    static QString status(const QString &code);
    // The text of the result code, as given (it is not cut).
    static QString result(const QString &code);
};

} // namespace qor
