// Printer lists, the current printer and paper bins.
#include "core/PrinterInfo.h"

namespace qor {

namespace {

// Holds the one selection shared by SelectPrinter and CurrentPrinter, empty until the first
// successful selection. It is returned by reference so that SelectPrinter can assign to it.
std::optional<PrinterEntry> &currentPrinter()
{
    static std::optional<PrinterEntry> printer;
    return printer;
}

} // namespace

qint16 GetPrinterList(QStringList &list, const QString &prefix)
{
    const QList<PrinterEntry> printers = PrinterSystem::current().installedPrinters();
    for (const PrinterEntry &printer : printers) {
        QString entry = printer.deviceName;
        // list.size() is read before the append, so numbering goes on from entries already
        // present: with two in the list, prefix "# " gives "2 " and the name. The name is joined
        // after the replacement, so a "#" in it stays.
        if (!prefix.isEmpty())
            entry = QString(prefix).replace(u'#', QString::number(list.size())) + entry;
        list.append(entry);
    }
    // Counts the printers found, not the length of list, and stops at 32767, the largest qint16.
    return qint16(qMin<qsizetype>(printers.size(), 0x7FFF));
}

qint16 GetPrinterList()
{
    QStringList list;
    return GetPrinterList(list);
}

bool SelectPrinter(const QString &deviceName)
{
    for (const PrinterEntry &printer : PrinterSystem::current().installedPrinters()) {
        if (printer.deviceName == deviceName) {
            currentPrinter() = printer;
            return true;
        }
    }
    return false;
}

std::optional<PrinterEntry> CurrentPrinter()
{
    return currentPrinter();
}

qint16 GetPrinterBins(const PrinterEntry &printer, QList<qint16> &numbers, QStringList &names)
{
    const std::optional<QList<PaperBin>> bins = PrinterSystem::current().paperBins(printer);
    // Both early returns come before the lists are cleared, which keeps the caller's contents for
    // -1 and 0.
    if (!bins)
        return -1;
    if (bins->isEmpty())
        return 0;
    numbers.clear();
    names.clear();
    for (const PaperBin &bin : *bins) {
        numbers.append(bin.number);
        names.append(bin.name);
    }
    return qint16(numbers.size());
}

} // namespace qor
