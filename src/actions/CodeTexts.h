// Small code texts used around records: the interface families that every
// driver reports, the direction and extension-right values of the PMS
// database's interface room table, the Y/N form of a flag and the default
// guest title.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

// The description of a family code ("PB" "TMS/PBX Gateway"); "Unknown" for
// anything else. Codes are compared with their case.
QString GetFamilyDesc(const Variant &code);
// The family code of the index 0 to 10; the empty text otherwise.
QString GetFamilyCode(qint32 index);

// IRMS_IO: 0 "I/O", 1 "In", 2 "Out", anything else "UnDef".
QString IrmsIoToStr(const Variant &value);
// The number of an exact IrmsIoToStr text; 0 when none matches.
qint32 StrToIrmsIo(const QString &text);
// Extension rights: 5 "Free", 0 "Not", 2 "Off", 1 "On", anything else "UnDef".
QString IrmsCosToStr(const Variant &value);
// The number of an exact IrmsCosToStr text; 5 when none matches.
qint32 StrToIrmsCos(const QString &text);

// "Y" for exactly 1, "N" for every other value.
QString FlagToYN(qint32 value);
// The default guest title "Mr.".
QString GetDefaultTitle();

} // namespace qor
