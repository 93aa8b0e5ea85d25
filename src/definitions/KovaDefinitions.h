// The options of the Kova record link ("ParseKOVA"): the PMS side of a Kova
// link and the device side of every Kova-speaking device type. Both sides
// get the code page and the charge multiplier; the device side its request
// time-outs, double-posting check, record fixes, the VIP and guest-language
// translation folders and the PMS object's key; the PMS side the
// authorization key and crypt method it offers.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefKovaOptions(DriverNodeRun &node);

} // namespace qor
