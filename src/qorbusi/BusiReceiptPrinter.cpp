// The workstation's receipt printing on Qt's printer.
#include "qorbusi/BusiReceiptPrinter.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "qorbusi/SysTrayForm.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace qor::busi {

namespace {

// The system's paper-bin numbers (1 upper ... 11 large capacity, 14
// cassette, 15 form source) as Qt's paper sources.
std::optional<QPrinter::PaperSource> paperSourceOf(qint32 bin)
{
    // Bins 1 to 11 lie one above Qt's values, which start at 0: bin 1 becomes 0 (Upper) and bin 11
    // becomes 10 (LargeCapacity). The cassette and the form source break that sequence and are
    // named below.
    if (bin >= 1 && bin <= 11)
        return QPrinter::PaperSource(bin - 1);
    if (bin == 14)
        return QPrinter::Cassette;
    if (bin == 15)
        return QPrinter::FormSource;
    // No match, as for 12 or 13, means that Print leaves the printer's paper source as it is.
    return std::nullopt;
}

} // namespace

BusiReceiptPrinter::BusiReceiptPrinter() = default;

BusiReceiptPrinter::~BusiReceiptPrinter()
{
    EndDoc();
}

QString BusiReceiptPrinter::outputFile() const
{
    return m_printer ? m_printer->outputFileName() : QString();
}

bool BusiReceiptPrinter::SelectPrinter(const QString &deviceName)
{
    // Returning early keeps the painter and the print position, so the next receipt for the same
    // printer continues the open job.
    if (m_printer && deviceName == m_deviceName)
        return true;
    std::unique_ptr<QPrinter> printer;
    if (!m_pdfFolder.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(
            QDir(m_pdfFolder).filePath(SysTrayForm::SafeNamePart(deviceName) + QStringLiteral(".pdf")));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
        // A failed look-up returns before anything is replaced: the current printer and its open
        // job stay usable.
        if (info.isNull() || info.printerName() != deviceName)
            return false;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // The old job must end before the old printer is replaced, because the painter still draws on
    // that printer.
    EndDoc();
    m_printer = std::move(printer);
    m_deviceName = deviceName;
    return true;
}

void BusiReceiptPrinter::EndDoc()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_currentY = 0;
}

bool BusiReceiptPrinter::Print(const QString &text, const Settings &settings, QString &failure)
{
    if (!SelectPrinter(settings.printerName)) {
        failure = QStringLiteral("no printer of that name");
        return false;
    }
    QPrinter &printer = *m_printer;
    // Bin and size are the printer's; a numeric bin is applied whenever it
    // differs, a size other than 0 likewise.
    // A number no 32-bit integer holds names no bin and no size: it is left
    // alone as one the printer does not know.
    if (const std::optional<qint32> bin = RoundToInteger<qint32>(settings.paperBin)) {
        if (const auto source = paperSourceOf(*bin); source && printer.paperSource() != *source)
            printer.setPaperSource(*source);
    }
    const qint32 sizeNumber = RoundToInteger<qint32>(settings.paperSize).value_or(0);
    if (sizeNumber != 0) {
        // A number that Qt maps to no page size gives an invalid QPageSize, and the printer's size
        // then stays.
        const QPageSize size(QPageSize::id(int(sizeNumber)));
        if (size.isValid() && !printer.pageLayout().pageSize().isEquivalentTo(size))
            printer.setPageSize(size);
    }
    // A painter that is still there belongs to a job left open by an earlier receipt; it is reused
    // together with its position.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&printer)) {
            m_painter.reset();
            failure = QStringLiteral("the printer cannot be opened");
            return false;
        }
        m_currentY = 0;
    }
    QPainter &painter = *m_painter;
    // Measuring against the printer gives widths in its device pixels, the unit of the page
    // rectangle below.
    const QFontMetricsF metrics(painter.font(), &printer);
    const QStringList lines = text.split(u'\n');
    qreal textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    const qreal textHeight = metrics.lineSpacing() * lines.size();
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    qreal x = 0;
    // The widest line decides x and all lines share it: with a page 4800 wide and a widest line of
    // 1200, each line starts at 1800.
    if (settings.format & FormatCentreX)
        x = std::round(page.width() / 2 - textWidth / 2);
    // This replaces the running position, so a later receipt without the bit continues below the
    // centred block.
    if (settings.format & FormatCentreY)
        m_currentY = page.height() / 2 - std::round(textHeight / 2);
    for (const QString &line : lines) {
        QString shown = line;
        if (shown.endsWith(u'\r'))
            shown.chop(1);
        // drawText expects the baseline, hence the ascent is added to the top of the line.
        painter.drawText(QPointF(x, m_currentY + metrics.ascent()), shown);
        m_currentY += metrics.lineSpacing();
    }
    if (settings.format & FormatEndJob)
        EndDoc();
    return true;
}

} // namespace qor::busi
