// The options of the PMS link over the VXA posting protocol ("ParseSvrVXC",
// the PMS-side type PROTEL): its routing path, the itemizer and posting
// information sizes, the inquiry's message for a guest not found, the format
// of outgoing amounts, the ping timer, the posting-list format, and the
// payment methods and sales outlets of multi-PMS routing.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

struct DriverNodeRun;

qint32 DefSvrVxaOptions(DriverNodeRun &node);

// The default path id of an object: its number ("PMS3" gives 3) when that
// lies between 1 and 9, else 1.
int VxaDefaultPathId(const QString &objName);
// The amount formats offered for the currency digits of the regional
// settings; the first is the default ("#0.00", "#0.00#", "#0", "#0.0",
// "#0.000" for two digits).
QStringList VxaChargeFormats(const QString &currDigits);

} // namespace qor
