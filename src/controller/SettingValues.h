// Whole-number settings of a link controller as its configuration and its
// object's collection give them.
#pragma once

#include <QtGlobal>

namespace qor {

class ObjPropertyCol;

// The value rounded half to even; a value beyond limit is an overflow
// (RaisedError System_Overflow), as a conversion to a whole number of that
// width reports it.
qint32 WholeSetting(double value, double limit);

// The number of PMS objects that the main window put into the object's
// collection ("PmsNum"), rounded half to even; 0 when it holds no number or
// one beyond 32 bits. Every reading of the count goes through here, so that
// a test of "above 1" and a loop over the objects see the same number.
qint32 PmsObjectCount(const ObjPropertyCol &col);

} // namespace qor
