#include "platform/CupsPrinterSystem.h"
#include "core/PrinterInfo.h"
#include "core/WindowHelpers.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class FakePrinters : public PrinterSystem
{
public:
    QList<PrinterEntry> installedPrinters() override { return printers; }
    std::optional<QList<PaperBin>> paperBins(const PrinterEntry &printer) override
    {
        if (!bins.contains(printer.deviceName))
            return std::nullopt;
        return bins.value(printer.deviceName);
    }

    QList<PrinterEntry> printers{{"A", "ipp://print1/a"}, {"B", "usb://Maker/B"}};
    QMap<QString, QList<PaperBin>> bins{
        {"A", {{1, "tray-1"}, {2, "manual"}, {3, "large-capacity-tray"}}},
        {"B", {}},
    };
};

class Printers : public ::testing::Test
{
protected:
    void SetUp() override { previous = PrinterSystem::install(&fake); }
    void TearDown() override { PrinterSystem::install(previous); }

    FakePrinters fake;
    PrinterSystem *previous = nullptr;
};

TEST_F(Printers, ListWithPrefixNumbersEntriesByTheirIndexAndAppends)
{
    QStringList list;
    EXPECT_EQ(GetPrinterList(list, "#: "), 2);
    EXPECT_EQ(list, (QStringList{"0: A", "1: B"}));
    EXPECT_EQ(GetPrinterList(list, "#: "), 2);
    EXPECT_EQ(list, (QStringList{"0: A", "1: B", "2: A", "3: B"}));

    QStringList offered{"\\No Printer\\"};
    EXPECT_EQ(GetPrinterList(offered), 2);
    EXPECT_EQ(offered, (QStringList{"\\No Printer\\", "A", "B"}));

    QStringList hashes;
    GetPrinterList(hashes, "[#/#] ");
    EXPECT_EQ(hashes, (QStringList{"[0/0] A", "[1/1] B"}));
}

TEST_F(Printers, CountWithoutAList)
{
    EXPECT_EQ(GetPrinterList(), 2);
    fake.printers.clear();
    EXPECT_EQ(GetPrinterList(), 0);
}

TEST_F(Printers, SelectMatchesTheExactName)
{
    ASSERT_TRUE(SelectPrinter("B"));
    ASSERT_TRUE(CurrentPrinter());
    EXPECT_EQ(CurrentPrinter()->port, "usb://Maker/B");
    EXPECT_FALSE(SelectPrinter("a"));
    EXPECT_FALSE(SelectPrinter("A "));
    EXPECT_EQ(CurrentPrinter()->deviceName, "B");
}

TEST_F(Printers, BinsOfAPrinter)
{
    QList<qint16> numbers{99};
    QStringList names{"old"};
    EXPECT_EQ(GetPrinterBins(fake.printers[0], numbers, names), 3);
    EXPECT_EQ(numbers, (QList<qint16>{1, 2, 3}));
    EXPECT_EQ(names, (QStringList{"tray-1", "manual", "large-capacity-tray"}));
}

TEST_F(Printers, NoBinsOrNoAnswerLeaveTheListsUntouched)
{
    const std::pair<PrinterEntry, qint16> cases[] = {{fake.printers[1], 0}, {{"Gone", ""}, -1}};
    for (const auto &[printer, expected] : cases) {
        QList<qint16> numbers{7};
        QStringList names{"kept"};
        EXPECT_EQ(GetPrinterBins(printer, numbers, names), expected) << printer.deviceName.toStdString();
        EXPECT_EQ(numbers, QList<qint16>{7});
        EXPECT_EQ(names, QStringList{"kept"});
    }
}

TEST(CupsPrinters, NoRunningServerMeansNoPrintersAndNoError)
{
    // A server address where nothing listens, whatever runs on this machine.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("CUPS_SERVER", dir.filePath("cups.sock").toLocal8Bit());
    CupsPrinterSystem cups;
    EXPECT_TRUE(cups.installedPrinters().isEmpty());
    EXPECT_FALSE(cups.paperBins({"Nowhere", ""}));
    qunsetenv("CUPS_SERVER");
}

TEST(WindowHelpers, CutAtNull)
{
    const std::pair<QString, QString> cases[] = {
        {QString("Tray 1") + QChar(0) + "garbage", "Tray 1"},
        {"no terminator", "no terminator"},
        {QString(QChar(0)) + "x", ""},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CutAtNull(text), expected);
}

TEST(WindowHelpers, KeyStrokesToOtherProgramsAreRefused)
{
    try {
        SendKeyStrokes("%s", true);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Err_Global);
    }
    EXPECT_FALSE(IsInIde());
}

} // namespace
