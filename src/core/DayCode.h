// The day code with which posting records of two Kova device types prove
// their origin before their extended fields are taken: digits computed from
// the date and a handshake constant that the program and its peers share.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

// The day code of a date text yymmdd (at least six digits, not 0); the empty
// text for any other date.
QString MakeDayCode(const QString &psDate);

// True when the code is that of the date and the date lies within one day of
// today; an empty date stands for today. A date whose code cannot be made
// never passes.
bool CheckDayCode(const Variant &pvCode, const QString &psDate);

} // namespace qor
