// The options of the Ludra PMS XML link ("ParseXML_Ludra", the PMS-side
// type LUDRA): code page, the Ludra PMS's number for this interface, the
// authorization key and crypt method, the card-currency separator and
// merchant, the track-2 length of key answers and full UTF-8 support.
#pragma once

#include <QtGlobal>

namespace qor {

struct DriverNodeRun;

qint32 DefLudraOptions(DriverNodeRun &node);

} // namespace qor
