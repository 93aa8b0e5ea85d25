// Readable test output for the program's own value types.
#pragma once

#include "core/Variant.h"

#include <ostream>

namespace qor {

inline void PrintTo(const Variant &v, std::ostream *os)
{
    // The integer value of kind() picks the name, so the entries must keep the enumeration's
    // order.
    static const char *const kinds[] = {"Empty", "Null",  "Boolean", "Integer", "Double", "Currency",
                                        "Decimal", "Date", "Text",   "Error",   "Array",  "Object"};
    *os << kinds[int(v.kind())] << "(" << v.toString().toStdString() << ")";
}

} // namespace qor

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to stand in
// QString's own namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
