// The print-out document seam and the surface without a printer.
#include "core/PrintSurface.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

class NoPrintSurface : public PrintSurface
{
public:
    QString deviceName() const override { return QString(); }
    void setDeviceName(const QString &) override { fail(); }
    qint16 paperBin() const override { return 0; }
    void setPaperBin(qint16) override { fail(); }
    qint32 paperSize() const override { return 0; }
    void setPaperSize(qint32) override { fail(); }
    double printableWidth() const override { return 0; }
    double printableHeight() const override { return 0; }
    double textWidth(const QString &) const override { return 0; }
    double textHeight(const QString &) const override { return 0; }
    void setCurrentX(double) override {}
    void setCurrentY(double) override {}
    void printLine(const QString &) override { fail(); }
    void newPage() override { fail(); }
    void endDoc() override { fail(); }

private:
    [[noreturn]] static void fail()
    {
        throw RaisedError(Parse_InvAttrValue, QStringLiteral("PrintSurface"),
                          QStringLiteral("No printing is available in this run of the program"));
    }
};

// Not owned: nothing here deletes it, so whoever installs a surface must keep it alive until
// another one or nullptr replaces it.
PrintSurface *g_installed = nullptr;

} // namespace

bool PrintSurface::IsFileName(const QString &name)
{
    // A slash anywhere is enough, as is the ending in any letter case: "out.PDF" and "/tmp/a" are
    // files, "Office" is a printer.
    return name.contains(u'/') || name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

PrintSurface &PrintSurface::current()
{
    static NoPrintSurface none;
    return g_installed ? *g_installed : none;
}

PrintSurface *PrintSurface::install(PrintSurface *surface)
{
    // Handing back the former surface lets a caller put it back later.
    PrintSurface *previous = g_installed;
    g_installed = surface;
    return previous;
}

} // namespace qor
