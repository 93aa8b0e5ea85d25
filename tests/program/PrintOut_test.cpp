// The program's print-outs on the send and receive roads: a simulated PMS
// sends room-equipment records that carry a print text; the PMS object has
// printing switched off and lets them pass, the device object prints them
// into a PDF file and sends them no further.
#include "program/ProgramTestKit.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

constexpr int kBusyMachineMs = 30000;

const char *const kConf = R"(<?xml version="1.0" encoding="UTF-8"?>
<QOR5>
  <GENERAL PrgCaption="&quot;Qor5&quot;|&quot;Print-out test&quot;" LinkAlive_TimeOutErr="0">
    <SimAttrDef RoomNum="101" PrinterPort="0" ClearText="Room 101 minibar refilled"/>
  </GENERAL>
  <QOR1 Required="Y" ObjCaption="Simulated device">
    <PARSE FktLogo="SIM" InLineSchema="Y"/>
    <PROT Layer2="LLC_SIM"/>
    <COMM Layer1="SIM"/>
    <MON/>
    <PRN PrinterName="%1" FormatOptions="(16) NewPage"/>
    <XmlSchemaDef>
      <Schema name="RoomEquipmentSchema_O" xmlns="urn:schemas-microsoft-com:xml-data"><ElementType name="RoomEquipment" model="closed"><AttributeType name="RoomNum" required="yes"/><attribute type="RoomNum"/><AttributeType name="PrinterPort"/><attribute type="PrinterPort"/><AttributeType name="ClearText"/><attribute type="ClearText"/></ElementType></Schema>
    </XmlSchemaDef>
  </QOR1>
  <PMS1 Required="Y" ObjCaption="Simulated PMS">
    <PARSE FktLogo="SIM"><SIM AutoSimMode="1000"/></PARSE>
    <PROT Layer2="LLC_SIM"/>
    <COMM Layer1="SIM"/>
    <MON/>
    <PRN PrinterName="\No Printer\"/>
  </PMS1>
</QOR5>
)";

TEST(PrintOutProgramTest, ARoomEquipmentRecordIsPrintedIntoAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("print-outs.pdf"));
    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString::fromUtf8(kConf).arg(pdf).toUtf8());
    }
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    // The PMS object's receive road: printing is off there, the record goes on.
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 PrintOut disabled via \"PrinterName\" --> \"RoomEquipment\" "
                                             "not printed"),
                              kBusyMachineMs)
                     .isEmpty());
    // The device object's send road prints it; the configuration check kept
    // the PDF file as the printer.
    EXPECT_FALSE(
        qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 \"RoomEquipment\" was printed to ") + pdf, kBusyMachineMs).isEmpty());
    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
    // Only printed: the device never got the record.
    for (const QString &line : qor5.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("[QOR1] <- <RoomEquipment"))) << line.toStdString();

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(FileBytes(pdf).startsWith("%PDF"));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(tool, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(WaitBound(20000)));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The ligature of "fi" aside.
    EXPECT_TRUE(printed.contains(QStringLiteral("Room 101 minibar re"))) << printed.toStdString();
}

} // namespace
