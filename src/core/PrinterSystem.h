// The machine's print service as the program sees it: the installed printers
// and the paper bins of each. The program installs the CUPS service
// (platform/); tests install a scripted answer.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qor {

struct PrinterEntry
{
    QString deviceName;
    QString port;
};

struct PaperBin
{
    qint16 number = 0;
    QString name;
};

class PrinterSystem
{
public:
    virtual ~PrinterSystem() = default;

    // The installed printers; empty when there are none or no print service
    // answers.
    virtual QList<PrinterEntry> installedPrinters() = 0;
    // The paper bins of a printer; empty when it has none, nothing when the
    // printer cannot be asked.
    virtual std::optional<QList<PaperBin>> paperBins(const PrinterEntry &printer) = 0;

    // The print service in force: the installed one, else one without
    // printers.
    static PrinterSystem &current();
    // Installs a print service (nullptr removes it); returns the previous.
    static PrinterSystem *install(PrinterSystem *system);
};

} // namespace qor
