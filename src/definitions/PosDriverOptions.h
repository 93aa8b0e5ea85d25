// The options of the point-of-sale drivers that a table cannot hold: the
// code pages that the VXCPOS driver offers for its device, which depend on
// the system's ANSI code page. The rest of the point-of-sale options are
// steps of their table.
#pragma once

#include "definitions/DriverOptionTables.h"

namespace qor {

// The routines that the point-of-sale table names, by name.
QMap<QString, DriverOptionRoutine> PosDriverOptionRoutines();

} // namespace qor
