// Registration of the device families' option tables: a checked-in table
// file lists groups of driver stems, each with the steps of its option group
// (the step form of PbxOptionTable.h), and every stem of a group is given
// the group's declaration.
#pragma once

#include "definitions/PbxOptionTable.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

namespace qor {

class DriverFactory;

// Registers an option group for every stem of a table file, keeping the
// creator a stem has already. Returns the stems in the table's order. A
// table that does not parse, or names a routine that is not given, is a
// fault of the program and stops it. The declaration returns the last
// nonzero result of its steps, else 0.
QStringList RegisterDriverOptionTable(DriverFactory &factory, const QByteArray &tableText,
                                      const QMap<QString, DriverOptionRoutine> &routines = {});

} // namespace qor
