// The print step of the send and receive roads: RoomEquipment and the
// payment records that name a printer port are printed on a recording print
// surface, and end there or go on without their print text.
#include "ControllerRig.h"

#include "core/PrintSurface.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Keeps what was printed, without a printer.
class RecordingPrintSurface : public PrintSurface
{
public:
    QString deviceName() const override { return m_name; }
    void setDeviceName(const QString &name) override { m_name = name; }
    qint16 paperBin() const override { return 0; }
    void setPaperBin(qint16) override {}
    qint32 paperSize() const override { return 0; }
    void setPaperSize(qint32) override {}
    double printableWidth() const override { return 1000; }
    double printableHeight() const override { return 1000; }
    double textWidth(const QString &) const override { return 100; }
    double textHeight(const QString &) const override { return 10; }
    void setCurrentX(double) override {}
    void setCurrentY(double) override {}
    void printLine(const QString &line) override { lines.append(m_name + QStringLiteral(": ") + line); }
    void newPage() override { ++newPages; }
    void endDoc() override { ++endDocs; }

    QStringList lines;
    int newPages = 0;
    int endDocs = 0;

private:
    QString m_name;
};

const QString kPrinter = QStringLiteral("/var/spool/qor5/print.pdf");

QString confWithPrinter(const QString &objName, const QString &printerName, const QString &formatOptions = QString())
{
    QString conf = ObjectConf();
    const QString end = QStringLiteral("<MON/></") + objName + QLatin1Char('>');
    conf.replace(end, QStringLiteral("<MON/><PRN PrinterName=\"%1\" ControlChars=\"\" FormatOptions=\"%2\"/></%3>")
                          .arg(QString(printerName).toHtmlEscaped(), formatOptions, objName));
    return conf;
}

class PrintRoadsTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        previous = PrintSurface::install(&surface);
    }
    void TearDown() override
    {
        PrintSurface::install(previous);
        ControllerTest::TearDown();
    }
    void alive(const QString &objName, const QString &printerName = kPrinter, const QString &formatOptions = QString())
    {
        ASSERT_TRUE(make(objName, confWithPrinter(objName, printerName, formatOptions)));
        bringAlive();
        driver().sent.clear();
        host.toPms.clear();
        host.toDevice.clear();
        errors.clear();
    }

    // A room-equipment record with the port is sent unprinted and whole.
    void sendsUnprinted(const QString &port)
    {
        form->Send(
            QStringLiteral("<RoomEquipment RoomNum=\"101\" PrinterPort=\"%1\" ClearText=\"Minibar\"/>").arg(port), 0);
        loop.pump(100);
        EXPECT_TRUE(surface.lines.isEmpty());
        ASSERT_EQ(driver().sent.size(), 1u);
        EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("ClearText")), u"Minibar");
    }

    RecordingPrintSurface surface;
    PrintSurface *previous = nullptr;
};

struct RoadCase
{
    const char *record;
    // What was printed ("" for nothing) and what went on ("" for nothing).
    const char *printed;
    const char *goesOn;
};

// The same records on both roads: the send road of a device object and the
// receive road of a PMS object.
const RoadCase kCases[] = {
    // Only to be printed.
    {"<RoomEquipment RoomNum=\"101\" PrinterPort=\"0\" ClearText=\"Minibar "
     "refilled\"/>",
     "Minibar refilled", ""},
    {"<CcAuthor RoomNum=\"101\" RequestType=\"64\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", ""},
    // The flags are a number: one with a fraction is its whole number.
    {"<CcAuthor RoomNum=\"101\" RequestType=\"64.4\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", ""},
    {"<CcAuthor RoomNum=\"101\" RequestType=\"63.5\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", ""},
    {"<CcAuthor RoomNum=\"101\" RequestType=\"4294967360\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", ""},
    // Printed, and goes on without its print text.
    {"<CcAuthor RoomNum=\"101\" RequestType=\"1\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", "<CcAuthor RoomNum=\"101\" RequestType=\"1\" PrinterPort=\"\" ClearText=\"\"/>"},
    {"<CcAuthor RoomNum=\"101\" RequestType=\"64.5e-1\" PrinterPort=\"0\" "
     "ClearText=\"Receipt\"/>",
     "Receipt", "<CcAuthor RoomNum=\"101\" RequestType=\"64.5e-1\" PrinterPort=\"\" ClearText=\"\"/>"},
    {"<CpUsage RoomNum=\"101\" PrinterPort=\"0\" ClearText=\"Points\"/>", "Points",
     "<CpUsage RoomNum=\"101\" PrinterPort=\"\" ClearText=\"\"/>"},
    // No printer port, or a record that is not printed: goes on as it is.
    {"<RoomEquipment RoomNum=\"101\" PrinterPort=\"\" ClearText=\"Minibar\"/>", "",
     "<RoomEquipment RoomNum=\"101\" PrinterPort=\"\" ClearText=\"Minibar\"/>"},
    {"<WakeupSet RoomNum=\"101\" PrinterPort=\"0\" ClearText=\"Wake up\"/>", "",
     "<WakeupSet RoomNum=\"101\" PrinterPort=\"0\" ClearText=\"Wake up\"/>"},
};

TEST_F(PrintRoadsTest, TheSendRoadPrintsAndSendsWhatIsLeft)
{
    alive(QStringLiteral("QOR1"));
    for (const RoadCase &c : kCases) {
        SCOPED_TRACE(c.record);
        surface.lines.clear();
        driver().sent.clear();
        form->Send(QString::fromUtf8(c.record), 0);
        loop.pump(100);
        const QString printed = QString::fromUtf8(c.printed);
        EXPECT_EQ(surface.lines,
                  printed.isEmpty() ? QStringList() : QStringList{kPrinter + QStringLiteral(": ") + printed});
        const QString goesOn = QString::fromUtf8(c.goesOn);
        ASSERT_EQ(driver().sent.size(), goesOn.isEmpty() ? 0u : 1u);
        if (!goesOn.isEmpty())
            EXPECT_EQ(WithoutSchema(driver().sent[0]), goesOn);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrintRoadsTest, TheReceiveRoadPrintsAndRoutesWhatIsLeft)
{
    alive(QStringLiteral("PMS1"));
    for (const RoadCase &c : kCases) {
        SCOPED_TRACE(c.record);
        surface.lines.clear();
        host.toDevice.clear();
        driver().Received(QString::fromUtf8(c.record));
        loop.pump(100);
        const QString printed = QString::fromUtf8(c.printed);
        EXPECT_EQ(surface.lines,
                  printed.isEmpty() ? QStringList() : QStringList{kPrinter + QStringLiteral(": ") + printed});
        const QString goesOn = QString::fromUtf8(c.goesOn);
        ASSERT_EQ(host.toDevice.size(), goesOn.isEmpty() ? 0u : 1u);
        if (!goesOn.isEmpty()) {
            EXPECT_EQ(AttrOf(host.toDevice[0].xml, QStringLiteral("PrinterPort")),
                      AttrOf(goesOn, QStringLiteral("PrinterPort")));
            EXPECT_EQ(AttrOf(host.toDevice[0].xml, QStringLiteral("ClearText")),
                      AttrOf(goesOn, QStringLiteral("ClearText")));
        }
    }
}

// Printing switched off: the record goes on unchanged, with the monitor's
// word for it.
TEST_F(PrintRoadsTest, ARecordForNoPrinterGoesOnUnchanged)
{
    alive(QStringLiteral("QOR1"), QStringLiteral("\\No Printer\\"));
    sendsUnprinted(QStringLiteral("0"));
    EXPECT_TRUE(form->Mon()->box()->text().contains(
        QStringLiteral("PrintOut disabled via \"PrinterName\" --> \"RoomEquipment\" not printed")));
}

// A printer index this side does not have is an error of the print-out,
// and the record is not lost for it: it goes on unchanged.
TEST_F(PrintRoadsTest, ARecordForAPrinterThatIsNotThereGoesOnUnchanged)
{
    alive(QStringLiteral("QOR1"));
    sendsUnprinted(QStringLiteral("5"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Parse_InvAttrValue);
    EXPECT_EQ(errors[0].descr, u"Invalid PrnIdx=\"5\" in attribute \"PrinterPort\"");
}

// The format options as the configuration offers them, "(16) NewPage",
// finish the page and the document after the text.
TEST_F(PrintRoadsTest, TheOfferedFormatOptionFinishesThePage)
{
    alive(QStringLiteral("QOR1"), kPrinter, QStringLiteral("(16) NewPage"));
    form->Send(QStringLiteral("<RoomEquipment RoomNum=\"101\" "
                              "PrinterPort=\"0\" ClearText=\"Minibar\"/>"),
               0);
    loop.pump(100);
    EXPECT_EQ(surface.lines.size(), 1);
    EXPECT_EQ(surface.newPages, 1);
    EXPECT_EQ(surface.endDocs, 1);
}

} // namespace

// The port value counts by its whole part: 24.9 is 24, the own format bits
// 8 and 16, so the page is finished. A whole part beyond 16 bits is an
// overflow of the print-out, and the record goes on unchanged.
TEST_F(PrintRoadsTest, APortValueCountsByItsWholePartWithinSixteenBits)
{
    alive(QStringLiteral("QOR1"));
    form->Send(QStringLiteral("<RoomEquipment RoomNum=\"101\" PrinterPort=\"24.9\" ClearText=\"Minibar\"/>"), 0);
    loop.pump(100);
    EXPECT_EQ(surface.lines, QStringList{kPrinter + QStringLiteral(": Minibar")});
    EXPECT_EQ(surface.newPages, 1);
    EXPECT_TRUE(errors.empty());

    for (const char *port : {"32768", "-32769", "1e10"}) {
        SCOPED_TRACE(port);
        alive(QStringLiteral("QOR1"));
        surface.lines.clear();
        sendsUnprinted(QString::fromLatin1(port));
        ASSERT_EQ(errors.size(), 1u);
        // The run-time error is a foreign one to the error object, which
        // keeps its number in the description.
        EXPECT_EQ(errors[0].number, Err_Global);
        EXPECT_EQ(errors[0].descr, u"(SystemErrNum:6) Overflow");
        EXPECT_EQ(errors[0].source, u"QOR5Form/PrintOut");
        EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("PrinterPort")), QString::fromLatin1(port));
    }
}
