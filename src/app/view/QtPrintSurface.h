// Print-outs on Qt Print Support: an installed printer by its CUPS name, or
// a PDF file when the device name is a file path. Lines are painted top
// down in the printer's default font; a page break waits until more is
// printed, so that a document never ends on an empty page. A PDF file holds
// all pages of one print-out and is complete once the print-out is over.
#pragma once

#include "core/PrintSurface.h"

#include <QPainter>
#include <QPrinter>
#include <memory>

namespace qor {

class QtPrintSurface : public PrintSurface
{
public:
    QtPrintSurface();
    ~QtPrintSurface() override;

    QString deviceName() const override { return m_name; }
    void setDeviceName(const QString &name) override;
    qint16 paperBin() const override;
    void setPaperBin(qint16 bin) override;
    qint32 paperSize() const override;
    void setPaperSize(qint32 size) override;
    double printableWidth() const override;
    double printableHeight() const override;
    double textWidth(const QString &text) const override;
    double textHeight(const QString &text) const override;
    void setCurrentX(double x) override { m_x = x; }
    void setCurrentY(double y) override { m_y = y; }
    void printLine(const QString &line) override;
    void newPage() override;
    void endDoc() override;

private:
    void beginDocument();
    QFontMetricsF metrics() const;

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QString m_name;
    double m_x = 0;
    double m_y = 0;
    bool m_pageBreak = false;
    bool m_endPending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qor
