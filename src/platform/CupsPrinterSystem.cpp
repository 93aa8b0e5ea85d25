// Printer queries through the CUPS library.
#include "platform/CupsPrinterSystem.h"

#include <cups/cups.h>

namespace qor {

QList<PrinterEntry> CupsPrinterSystem::installedPrinters()
{
    cups_dest_t *dests = nullptr;
    // A count of 0 leaves the loop out and gives an empty list.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QList<PrinterEntry> printers;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        PrinterEntry entry;
        entry.deviceName = QString::fromUtf8(dest.name);
        // Forms names such as "lab/draft", which paperBins takes apart again at the first slash.
        if (dest.instance)
            entry.deviceName += u'/' + QString::fromUtf8(dest.instance);
        // The device address is not set for every destination, so the printer's own address stands
        // in, and an empty text when both are missing.
        const char *port = cupsGetOption("device-uri", dest.num_options, dest.options);
        if (!port)
            port = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
        entry.port = QString::fromUtf8(port ? port : "");
        printers.append(entry);
    }
    cupsFreeDests(count, dests);
    return printers;
}

std::optional<QList<PaperBin>> CupsPrinterSystem::paperBins(const PrinterEntry &printer)
{
    const QByteArray name = printer.deviceName.section(u'/', 0, 0).toUtf8();
    const QByteArray instance = printer.deviceName.section(u'/', 1).toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    // No value means that the printer could not be queried, while an empty list means that it
    // names no sources.
    if (!dest)
        return std::nullopt;
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        cupsFreeDests(1, dest);
        return std::nullopt;
    }
    QList<PaperBin> bins;
    if (ipp_attribute_t *sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
        const int count = ippGetCount(sources);
        // Bin numbers are qint16, so at most 32767 sources are read.
        for (int i = 0; i < count && i < 0x7FFF; ++i) {
            const char *source = ippGetString(sources, i, nullptr);
            // Numbering by list size leaves no gap when a source has no text.
            if (source)
                bins.append(PaperBin{qint16(bins.size() + 1), QString::fromUtf8(source)});
        }
    }
    // The texts are copied into QString by now, so the CUPS data can go.
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return bins;
}

} // namespace qor
