// The workstation's own printing of receipts: one text laid out on the page
// by its format bits (16 ends the page and the job, 32 centres the lines,
// 64 centres the block), on the printer that the interface's printer row
// names, with that row's paper bin and paper size. A job that is not ended
// stays open, and the next receipt on the same printer goes on below.
//
// Where the workstation keeps receipts as files (a folder set by its
// configuration), each printer becomes a PDF file of that folder named after
// the printer; the printer's name never becomes a path of its own.
#pragma once

#include "core/Variant.h"

#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace qor::busi {

class BusiReceiptPrinter
{
public:
    enum FormatBits : qint32 { FormatOwn = 8, FormatEndJob = 16, FormatCentreX = 32, FormatCentreY = 64 };

    struct Settings
    {
        QString printerName;
        qint32 format = 0; // the format bits in force
        Variant paperBin;  // IPRN_TRAY
        Variant paperSize; // IPRN_SIZE: the system's paper-size number
    };

    BusiReceiptPrinter();
    ~BusiReceiptPrinter();
    BusiReceiptPrinter(const BusiReceiptPrinter &) = delete;
    BusiReceiptPrinter &operator=(const BusiReceiptPrinter &) = delete;

    // Receipts become PDF files of this folder; empty prints on the
    // installed printers.
    void setPdfFolder(const QString &folder) { m_pdfFolder = folder; }
    // Makes the printer of that name the current one (an open job of
    // another printer ends); false when there is none of that name.
    bool SelectPrinter(const QString &deviceName);
    // Prints the text on the current printer; false (with the reason) when
    // it cannot.
    bool Print(const QString &text, const Settings &settings, QString &failure);
    // Ends an open job.
    void EndDoc();
    // The file of the current printer while receipts go to files.
    QString outputFile() const;

private:
    QString m_pdfFolder;
    QString m_deviceName;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    qreal m_currentY = 0;
};

} // namespace qor::busi
