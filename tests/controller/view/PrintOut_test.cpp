// Print-outs of a simulated object on Qt Print Support: a PDF file when the
// printer is a file name (read back with pdftotext where it is installed),
// a workstation's own printer, and the texts and printer choices that are
// not printed.
#include "app/SimulatedObjectsRig.h"

#include "app/view/QtPrintSurface.h"
#include "controller/QOR5Form.h"
#include "monitor/MonClass.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class PrintOutTest : public SimulatedObjectsTest
{
protected:
    void SetUp() override
    {
        SimulatedObjectsTest::SetUp();
        previousSurface = PrintSurface::install(&surface);
        pdf = out.filePath(QStringLiteral("print.pdf"));
        build(QStringLiteral("<QOR5><GENERAL/>"
                             "<QOR1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/>"
                             "<PRN ControlChars=\"12\"/></QOR1>"
                             "<PMS1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/></PMS1>"
                             "</QOR5>"));
        form = controller->QorForm(1);
        ASSERT_NE(form, nullptr);
        // The configuration check offers installed printers only: the files
        // are set once it ran.
        setPrn(QStringLiteral("PrinterName"), pdf);
        setPrn(QStringLiteral("PrinterName_3"), out.filePath(QStringLiteral("ws3.pdf")));
    }
    void TearDown() override
    {
        PrintSurface::install(previousSurface);
        SimulatedObjectsTest::TearDown();
    }
    bool print(const QString &text, Variant &port, const Variant &ws = Variant())
    {
        const bool printed = form->PrintOut(Variant(text), port, ws, QStringLiteral("Qor_In_Action_GuestIn"));
        // A PDF is complete once the print-out is over.
        loop.pump(0);
        return printed;
    }
    QString monitor() const { return form->Mon()->box()->text(); }
    void setPrn(const QString &attr, const QString &value)
    {
        WriteConf(GetPrnPath(QStringLiteral("QOR1")), attr, false, value);
    }
    // The text of a PDF, or nothing when pdftotext is not installed.
    static std::optional<QString> pdfText(const QString &file)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return std::nullopt;
        QProcess p;
        p.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QtPrintSurface surface;
    PrintSurface *previousSurface = nullptr;
    QTemporaryDir out;
    QString pdf;
    QOR5Form *form = nullptr;
};

TEST_F(PrintOutTest, ARecordTextBecomesAPdfPageByPage)
{
    Variant port(24); // own format bits: finish the page and the document
    ASSERT_TRUE(print(QStringLiteral("Guest 204 checked in\nWelcome\fSecond page"), port));
    EXPECT_TRUE(monitor().contains(QStringLiteral("\"GuestIn\" was printed to ") + pdf));
    ASSERT_TRUE(QFile::exists(pdf));
    const std::optional<QString> text = pdfText(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("Guest 204 checked in"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("Welcome")));
    EXPECT_TRUE(text->contains(QStringLiteral("Second page")));
    // Two pages: pdftotext separates them with a form feed.
    EXPECT_EQ(text->count(u'\f'), 2) << text->toStdString();
}

TEST_F(PrintOutTest, AWorkstationPrintsOnItsOwnPrinter)
{
    Variant port(24);
    ASSERT_TRUE(print(QStringLiteral("for workstation 3"), port, Variant(QStringLiteral("3"))));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("ws3.pdf"))));
    EXPECT_FALSE(QFile::exists(pdf));
    // "\Standard Printer\" sends it to the object's printer.
    setPrn(QStringLiteral("PrinterName_3"), QStringLiteral("\\Standard Printer\\"));
    ASSERT_TRUE(print(QStringLiteral("for workstation 3 again"), port, Variant(QStringLiteral("3"))));
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintOutTest, TextsAndPrintersThatAreNotPrinted)
{
    struct Case
    {
        const char *text;
        int port;
        const char *printerName;
        const char *monitorText;
    };
    const Case cases[] = {
        {"  ", 24, nullptr, "\"GuestIn\" Suppressed printout of an empty page"},
        {"x", 0, "\\No Printer\\", "PrintOut disabled via \"PrinterName\" --> \"GuestIn\" not printed"},
        // No printer found is a failure, never a print-out.
        {"x", 5, nullptr, "Invalid PrnIdx=\"5\" in attribute \"PrinterPort\""},
        {"x", 24, "", "\"GuestIn\" PrintOut not possible"},
        {"x", 24, "NoSuchPrinter", "Printer \"NoSuchPrinter\" not found"},
    };
    for (const Case &c : cases) {
        if (c.printerName)
            setPrn(QStringLiteral("PrinterName"), QString::fromUtf8(c.printerName));
        Variant port(c.port);
        EXPECT_FALSE(print(QString::fromUtf8(c.text), port)) << c.monitorText;
        EXPECT_TRUE(monitor().contains(QString::fromUtf8(c.monitorText))) << c.monitorText;
        EXPECT_FALSE(QFile::exists(pdf)) << c.monitorText;
    }
}

} // namespace
