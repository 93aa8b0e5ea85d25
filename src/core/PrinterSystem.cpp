// Selection of the print service in force.
#include "core/PrinterSystem.h"

namespace qor {

namespace {
PrinterSystem *installedSystem = nullptr;

// Without an installed service there are no printers, as on a machine
// without a print server.
class NoPrinterSystem : public PrinterSystem
{
public:
    QList<PrinterEntry> installedPrinters() override { return {}; }
    std::optional<QList<PaperBin>> paperBins(const PrinterEntry &) override { return std::nullopt; }
};
} // namespace

PrinterSystem &PrinterSystem::current()
{
    if (installedSystem)
        return *installedSystem;
    static NoPrinterSystem none;
    return none;
}

PrinterSystem *PrinterSystem::install(PrinterSystem *system)
{
    PrinterSystem *previous = installedSystem;
    installedSystem = system;
    return previous;
}

} // namespace qor
