// Masking of the values that the workstation library writes to its log. The
// mask types are those of the monitor's MaskField; where the monitor keeps
// the last four characters of a long value, the library keeps a percentage
// of the value at its start and at its end, and its type 5 masks long digit
// runs where the monitor leaves the value alone.
#pragma once

#include <QString>

namespace qor::busi {

// Masks one value by its mask type; the percentages (25 and 33, for type 0
// 25 and 25, when neither is given) and the mask character are written back.
QString MaskField(const QString &value, qint32 maskType, const QString &option, QString &maskChar, qint32 &keepStart,
                  qint32 &keepEnd);
// The part before the first of the separator characters masked by the kept
// percentages, the rest (the separator included) wholly masked.
QString MaskBeforeSep(const QString &value, const QString &separators, const QString &maskChar, qint32 keepStart,
                      qint32 keepEnd);

} // namespace qor::busi
