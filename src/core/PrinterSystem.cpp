// Selection of the print service in force.
#include "core/PrinterSystem.h"

#include "core/CupsPrinterSystem.h"

namespace qor {

namespace {
PrinterSystem *installedSystem = nullptr;
} // namespace

PrinterSystem &PrinterSystem::current()
{
    if (installedSystem)
        return *installedSystem;
    static CupsPrinterSystem cups;
    return cups;
}

PrinterSystem *PrinterSystem::install(PrinterSystem *system)
{
    PrinterSystem *previous = installedSystem;
    installedSystem = system;
    return previous;
}

} // namespace qor
