// The options of the link simulator ("ParseSIM", the types SIM and
// SIM_EFT on both sides): automatic simulation, on the device side the
// family, type and request type it announces in its link description and
// its card-swipe input, and on both sides the record-entry dialog.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefSimOptions(DriverNodeRun &node);

} // namespace qor
