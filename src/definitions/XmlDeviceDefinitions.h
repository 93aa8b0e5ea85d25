// The options of the generic XML door-lock driver ("ParseXML_Dls": key
// request time-out, double-posting check, who builds each card track, the
// lock system's keying) and of the generic XML point-of-sale driver
// ("ParseXML_Pos": double-posting check); both declare the code page and the
// data-resync option and run single-threaded by default.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefXmlDlsOptions(DriverNodeRun &node);
qint32 DefXmlPosOptions(DriverNodeRun &node);

} // namespace qor
