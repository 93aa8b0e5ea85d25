// Whole-number settings of a link controller as its configuration gives them.
#pragma once

#include <QtGlobal>

namespace qor {

// The value rounded half to even; a value beyond limit is an overflow
// (RaisedError System_Overflow), as a conversion to a whole number of that
// width reports it.
qint32 WholeSetting(double value, double limit);

} // namespace qor
