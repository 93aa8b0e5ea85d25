// The installed printers as the configuration offers them and printing
// selects them: the list of printer names, the current printer that
// printing goes to, and the paper bins of a printer.
#pragma once

#include "core/PrinterSystem.h"

#include <QStringList>

namespace qor {

// Appends one entry per installed printer to list and returns the number of
// printers. With a prefix, an entry is the prefix, each "#" replaced by the
// entry's index in list, followed by the printer's name.
qint16 GetPrinterList(QStringList &list, const QString &prefix = QString());
// The number of installed printers.
qint16 GetPrinterList();

// Makes the installed printer of exactly that name (letter case counts) the
// current printer; false, with the current printer unchanged, when there is
// none.
bool SelectPrinter(const QString &deviceName);
// The current printer; nothing before a printer was selected.
std::optional<PrinterEntry> CurrentPrinter();

// Fills numbers and names with the printer's paper bins and returns their
// number; with none, or a printer that cannot be asked, returns 0 or -1 and
// leaves both lists untouched.
qint16 GetPrinterBins(const PrinterEntry &printer, QList<qint16> &numbers, QStringList &names);

} // namespace qor
