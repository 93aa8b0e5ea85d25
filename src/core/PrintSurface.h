// The document that print-outs are written to: the current printer (an
// installed printer by its device name, or a PDF file when the name is a
// file path), its paper, its printable area and the text position, and the
// calls of line, page and document. The program installs one on Qt Print
// Support; without one nothing can be printed and every call throws.
#pragma once

#include <QString>

namespace qor {

class PrintSurface
{
public:
    virtual ~PrintSurface() = default;

    // The printer the next lines go to; empty before one was chosen.
    virtual QString deviceName() const = 0;
    // Makes the printer (or PDF file) current; an open document is ended
    // first.
    virtual void setDeviceName(const QString &name) = 0;
    virtual qint16 paperBin() const = 0;
    virtual void setPaperBin(qint16 bin) = 0;
    virtual qint32 paperSize() const = 0;
    virtual void setPaperSize(qint32 size) = 0;
    // Measures in the surface's own units.
    virtual double printableWidth() const = 0;
    virtual double printableHeight() const = 0;
    virtual double textWidth(const QString &text) const = 0;
    virtual double textHeight(const QString &text) const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;
    // Prints one line at the current position and moves below it.
    virtual void printLine(const QString &line) = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;

    // A device name that is a file path: the document becomes a PDF file.
    static bool IsFileName(const QString &name);

    // The surface in force: the installed one, else one that throws
    // RaisedError on every call that prints.
    static PrintSurface &current();
    static PrintSurface *install(PrintSurface *surface);
};

} // namespace qor
