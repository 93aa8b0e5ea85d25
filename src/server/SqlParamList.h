// The bind-parameter list that the database transport's Query takes: three
// arrays (names without their colon, values, type codes) of equal length.
#pragma once

#include "core/Variant.h"

namespace qor {

// The list extended by one parameter; anything but an array starts a new
// list. The type codes go to the data component unchanged (3 whole
// numbers, 5 texts).
Variant AddSqlParam(const QString &name, const Variant &value, qint32 typeCode, const Variant &list = Variant());

} // namespace qor
