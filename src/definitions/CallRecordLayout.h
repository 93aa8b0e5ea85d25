// The record layouts of the two drivers that find the fields of call records
// by configured positions: the field-position driver (single-line charge,
// room-status and minibar records, with default positions by type code) and
// the printer-port driver (call records printed over several lines). Each
// routine is the option group of its driver: it creates the driver and
// declares the layout items from the checked-in layout table.
#pragma once

#include <QString>

namespace qor {

struct DriverNodeRun;

// Creates a field-position driver for the node and declares its layout
// items with the defaults of the node's type code. The type code is read
// from the driver node again (a missing one raises before anything is
// created). Returns the result of the last item; raises Parse_NotSupported
// after the items when the driver cannot be created yet.
qint32 DefUniRecFormat(DriverNodeRun &node);

// Creates a printer-port driver for the node and declares its multi-line
// layout items. Returns the result of the last item; raises
// Parse_NotSupported after the items when the driver cannot be created yet.
qint32 DefPrnRecFormat(DriverNodeRun &node);

// The column of the field-position defaults that a type code takes:
// "generic" for every code without a column of its own.
QString UniDefaultColumn(const QString &fktLogo);

} // namespace qor
