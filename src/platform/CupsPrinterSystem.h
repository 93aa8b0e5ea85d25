// The printers and paper bins that the CUPS print service offers. Without a
// running CUPS server there are no printers, and that is no error.
#pragma once

#include "core/PrinterSystem.h"

namespace qor {

class CupsPrinterSystem : public PrinterSystem
{
public:
    // Printer names are the destination names ("name/instance" for an
    // instance); the port is the device address when the service tells it,
    // else the printer's address.
    QList<PrinterEntry> installedPrinters() override;
    // The printer's media sources, numbered from 1 in the order CUPS gives.
    std::optional<QList<PaperBin>> paperBins(const PrinterEntry &printer) override;
};

} // namespace qor
