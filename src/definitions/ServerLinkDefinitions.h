// The options of three PMS-database and point-of-sale drivers: the
// interface server of the Y6 PMS database ("ParseSERV": code page and the
// interface's configuration row), the card-payment gateway for
// point-of-sale workstations ("ParseSvrEft": code page and its key), and
// the converter between the VXC point-of-sale protocol and the PMS side
// ("ParseVXCCONV": code page and, on the PMS side, cross-posting and
// revenue-centre routing).
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefSvrOptions(DriverNodeRun &node);
qint32 DefSvrEftOptions(DriverNodeRun &node);
qint32 DefVxcConvOptions(DriverNodeRun &node);

} // namespace qor
