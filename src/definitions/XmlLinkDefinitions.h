// The options of the XML link ("ParseXML"): on the PMS side the
// authorization key and crypt method it offers, on the device side the PMS
// object's key, the request time-outs, the double-posting check and the
// data-resync option; the code page on both.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefXmlOptions(DriverNodeRun &node);

} // namespace qor
