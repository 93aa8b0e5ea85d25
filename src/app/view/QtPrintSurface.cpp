// The print surface on Qt Print Support.
#include "app/view/QtPrintSurface.h"

#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QPageSize>

namespace qor {

// Paints text lines through one QPainter on a replaceable QPrinter. The painter is opened by the
// first printed line, not by choosing the device, so its active state tells whether a document is
// under way. Position, waiting page break and waiting end are shared by the methods: newPage only
// notes the break, and printLine carries it out. A device name must be set before the first line
// is printed.
QtPrintSurface::QtPrintSurface() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrintSurface::~QtPrintSurface()
{
    *m_alive = false;
    // The painter draws on the printer object, so it is ended before the printer is destroyed or,
    // in setDeviceName, replaced.
    if (m_painter.isActive())
        m_painter.end();
}

void QtPrintSurface::setDeviceName(const QString &name)
{
    // An end still posted for the former device finds this flag down and leaves the new device's
    // document alone.
    m_endPending = false;
    if (m_painter.isActive())
        m_painter.end();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (PrintSurface::IsFileName(name)) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(name);
    } else {
        m_printer->setPrinterName(name);
    }
    m_name = name;
    m_x = m_y = 0;
    m_pageBreak = false;
}

qint16 QtPrintSurface::paperBin() const
{
    return qint16(m_printer->paperSource());
}

void QtPrintSurface::setPaperBin(qint16 bin)
{
    m_printer->setPaperSource(QPrinter::PaperSource(bin));
}

qint32 QtPrintSurface::paperSize() const
{
    return qint32(m_printer->pageLayout().pageSize().id());
}

void QtPrintSurface::setPaperSize(qint32 size)
{
    m_printer->setPageSize(QPageSize(QPageSize::PageSizeId(size)));
}

double QtPrintSurface::printableWidth() const
{
    return m_printer->pageRect(QPrinter::DevicePixel).width();
}

double QtPrintSurface::printableHeight() const
{
    return m_printer->pageRect(QPrinter::DevicePixel).height();
}

QFontMetricsF QtPrintSurface::metrics() const
{
    return m_painter.isActive() ? QFontMetricsF(m_painter.font(), m_printer.get())
                                : QFontMetricsF(QFont(), m_printer.get());
}

double QtPrintSurface::textWidth(const QString &text) const
{
    double widest = 0;
    // Line breaks separate lines, so the widest line counts; an empty text gives 0.
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics().horizontalAdvance(line));
    return widest;
}

double QtPrintSurface::textHeight(const QString &text) const
{
    // Two line breaks make three lines; an empty text still counts as one line high.
    return metrics().lineSpacing() * (text.count(u'\n') + 1);
}

void QtPrintSurface::beginDocument()
{
    if (m_name.isEmpty())
        throw RaisedError(Parse_InvAttrValue, QStringLiteral("QtPrintSurface"), QStringLiteral("No printer chosen"));
    if (!m_painter.begin(m_printer.get()))
        throw RaisedError(Parse_InvAttrValue, QStringLiteral("QtPrintSurface"),
                          QStringLiteral("Printer \"%1\" cannot be opened").arg(m_name));
}

void QtPrintSurface::printLine(const QString &line)
{
    if (!m_painter.isActive()) {
        beginDocument();
    } else if (m_pageBreak) {
        m_printer->newPage();
    }
    m_pageBreak = false;
    m_endPending = false;
    const QFontMetricsF m = metrics();
    // drawText takes the baseline, so the ascent is added to make m_y the top edge of the line.
    m_painter.drawText(QPointF(m_x, m_y + m.ascent()), line);
    m_y += m.lineSpacing();
}

void QtPrintSurface::newPage()
{
    if (m_painter.isActive())
        m_pageBreak = true;
    m_y = 0;
}

void QtPrintSurface::endDoc()
{
    if (!PrintSurface::IsFileName(m_name)) {
        if (m_painter.isActive())
            m_painter.end();
        m_pageBreak = false;
        m_y = 0;
        return;
    }
    // A file would be written anew by the next document: the pages of one
    // print-out stay in one file, which is ended once the print-out is
    // over and nothing more was printed.
    if (!m_painter.isActive() || m_endPending)
        return;
    m_endPending = true;
    std::shared_ptr<bool> alive = m_alive;
    // The posted step runs after the current work; a line printed meanwhile takes m_endPending
    // back, and the file stays open. The shared flag is tested first, because once the surface is
    // destroyed no member may be read.
    EventLoop::current().post([this, alive] {
        if (!*alive || !m_endPending)
            return;
        m_endPending = false;
        m_pageBreak = false;
        m_y = 0;
        m_painter.end();
    });
}

} // namespace qor
