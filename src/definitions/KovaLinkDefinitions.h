// The options of the Kova record link (the PMS side of a Kova link and the
// device side of every Kova-speaking device type): code page, authorization
// key, payment and door-lock request time-outs, double-posting check,
// record corrections, the VIP and language folders, data resync, key count
// and the charge multiplier.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

// The option group of the stem "ParseKOVA"; returns the result of its last
// declaration.
qint32 DefParseKovaItems(DriverNodeRun &node);

} // namespace qor
