// The stand-in workstation program, run as a process on a script: the
// library behind it through its C interface, one line per result and event.
#include "support/Printers.h"
#include "support/TestWaits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList runScript(const QStringList &lines,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8());
    file.close();
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QORBUSI_CLI_PATH), {path});
    EXPECT_TRUE(cli.waitForFinished(qortest::WaitBound(60000)));
    EXPECT_EQ(cli.exitCode(), 0);
    return QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

const QString Schema = QStringLiteral(
    "<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><AttributeType name=\"RoomNum\" "
    "required=\"yes\"/><AttributeType name=\"GuestName\"/><ElementType name=\"GuestIn\" content=\"empty\" "
    "model=\"closed\"><attribute type=\"RoomNum\"/><attribute type=\"GuestName\"/></ElementType></Schema>");

TEST(QorBusiCli, RunsAnActionAndPrintsEventsAndRecords)
{
    const QStringList out = runScript({
        QStringLiteral("receive <LinkDescription FktLogo=\"XML_SERV\"/>"),
        QStringLiteral("channel-state 0"),
        QStringLiteral("Connect 7"),
        QStringLiteral("receive <LinkDescription FktLogo=\"XML_SERV\"/>"),
        QStringLiteral("receive ") + Schema,
        // The server has not yet said the link is alive.
        QStringLiteral("ActionGetNames"),
        QStringLiteral("receive <LinkAlive/>"),
        QStringLiteral("ActionGetNames"),
        QStringLiteral("ActionSet GuestIn"),
        QStringLiteral("ParamWalk"),
        QStringLiteral("ParamSet RoomNum 101"),
        QStringLiteral("ActionSend GuestIn"),
        QStringLiteral("Closed"),
    });
    EXPECT_TRUE(out.contains(QStringLiteral("event QorError 0x80040065 ParseXmlClass/ReadRec undef. state "
                                            "LinkAllow=\"-2\"/LinkState=\"-2\"  for \"LinkDescription\" ")))
        << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Connect True")));
    EXPECT_TRUE(out.contains(QStringLiteral("event ChangeLinkState -1")));
    EXPECT_TRUE(out.contains(QStringLiteral("ActionGetNames False")));
    EXPECT_TRUE(out.contains(QStringLiteral("event QorError 0x80040065 QorBusi/ActionGetCount Parser not connect, "
                                            "LinkState=\"LinkStart\"")))
        << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ActionGetNames GuestIn")));
    EXPECT_TRUE(out.contains(QStringLiteral("ParamWalk RoomNum* GuestName")));
    EXPECT_TRUE(
        out.contains(QStringLiteral("send sync=0 <GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>")));
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Closed True")));
}

// An interface number beyond 32 bits is no number the program wraps or
// stops on: it goes to the library as the text it is, and the script runs on.
TEST(QorBusiCli, ADigitTargetBeyondThirtyTwoBitsIsConnectedAsText)
{
    const QStringList out = runScript({
        QStringLiteral("Connect 99999999999999999999"),
        QStringLiteral("Closed"),
    });
    EXPECT_TRUE(out.contains(QStringLiteral("Connect False"))) << out.join(u'\n').toStdString();
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Closed "))) << out.join(u'\n').toStdString();
}

// The C++ class's GetLinkCardDataMask: GetCardDataMask of the parser's
// incoming document OR that of its outgoing one, bit by bit (1 a card
// schema ending "_I" carries card data, 2 one ending "_O").
TEST(QorBusiCli, TheLinkCardDataMaskFollowsTheServersSchemas)
{
    const auto schema = [](const QString &name, const QString &element, const QStringList &attrs) {
        QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">").arg(name);
        for (const QString &attr : attrs)
            text += QStringLiteral("<AttributeType name=\"%1\"/>").arg(attr);
        text += QStringLiteral("<ElementType name=\"%1\" content=\"empty\" model=\"closed\">").arg(element);
        for (const QString &attr : attrs)
            text += QStringLiteral("<attribute type=\"%1\"/>").arg(attr);
        return text + QStringLiteral("</ElementType></Schema>");
    };
    const QStringList out = runScript({
        QStringLiteral("GetLinkCardDataMask"),
        QStringLiteral("channel-state 0"),
        QStringLiteral("Connect 7"),
        QStringLiteral("receive <LinkDescription FktLogo=\"XML_SERV\"/>"),
        QStringLiteral("receive ") + Schema,
        QStringLiteral("GetLinkCardDataMask"),
        QStringLiteral("receive ")
            + schema(QStringLiteral("CcAuthorSchema_O"), QStringLiteral("CcAuthor"),
                     {QStringLiteral("TotalAmount"), QStringLiteral("CreditcardNum")}),
        QStringLiteral("GetLinkCardDataMask"),
        QStringLiteral("receive ")
            + schema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"), {QStringLiteral("Track2")}),
        QStringLiteral("GetLinkCardDataMask"),
        QStringLiteral("Closed"),
    });
    EXPECT_EQ(out.filter(QRegularExpression(QStringLiteral("^GetLinkCardDataMask "))),
              QStringList({QStringLiteral("GetLinkCardDataMask 0"), QStringLiteral("GetLinkCardDataMask 0"),
                           QStringLiteral("GetLinkCardDataMask 2"), QStringLiteral("GetLinkCardDataMask 3")}))
        << out.join(u'\n').toStdString();
}

TEST(QorBusiCli, ThePasswordComesFromTheEnvironmentNeverTheScript)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORBUSI_DB_PASSWORD"), QStringLiteral("s3cret"));
    const QStringList out = runScript(
        {QStringLiteral("open-database QSQLITE ") + dir.path() + QStringLiteral("/t.db"), QStringLiteral("Connect 3")},
        environment);
    EXPECT_TRUE(out.contains(QStringLiteral("open-database True"))) << out.join(u'\n').toStdString();
    EXPECT_FALSE(out.join(u'\n').contains(QStringLiteral("s3cret")));
    // A database without the interface tables: the schema rows are not found.
    EXPECT_TRUE(out.contains(QStringLiteral("Connect False")));
}

// What a poppler tool says of a file.
QString poppler(const QString &tool, const QStringList &arguments)
{
    QProcess run;
    run.start(tool, arguments);
    if (!run.waitForFinished(qortest::WaitBound(30000)))
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Interface 7's tables with one printer row for room-equipment receipts.
void makeReceiptTables(const QString &file, const QString &rowFormat)
{
    const QString name = QStringLiteral("receipt-tables");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        const QStringList statements = {
            QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), ICFG_ACTIVE "
                           "INTEGER, ICFG_STATUS INTEGER)"),
            QStringLiteral("INSERT INTO ICFG VALUES (7, 'Front desk', 1, 0)"),
            QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"),
            QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER PRIMARY KEY, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR "
                           "VARCHAR(40), IMSQ_MQ_NAME VARCHAR(40), IMSQ_PORT INTEGER)"),
            QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, ISCH_NAME "
                           "VARCHAR(80), ISCH_DATA TEXT)"),
            QStringLiteral("INSERT INTO ISCH VALUES (1, 7, 'LinkDescription', '<LinkDescription "
                           "FktLogo=\"XML_SERV\" InterfaceFamily=\"MB\"/>')"),
            QStringLiteral("INSERT INTO ISCH VALUES (2, 7, 'RoomEquipmentSchema_I', '<Schema "
                           "name=\"RoomEquipmentSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                           "<AttributeType name=\"RoomNum\"/><AttributeType name=\"ClearText\"/>"
                           "<AttributeType name=\"PrinterPort\"/><ElementType name=\"RoomEquipment\" "
                           "content=\"empty\" model=\"closed\"><attribute type=\"RoomNum\"/><attribute "
                           "type=\"ClearText\"/><attribute type=\"PrinterPort\"/></ElementType></Schema>')"),
            QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                           "VARCHAR(40), IPRN_ACT_TYPE VARCHAR(40), IPRN_PRN_NAME VARCHAR(80), IPRN_DATA TEXT, "
                           "IPRN_FRM INTEGER, IPRN_TRAY INTEGER, IPRN_SIZE INTEGER)"),
            QStringLiteral("INSERT INTO IPRN VALUES (1, 7, 'FRONT1', 'RoomEquipment', 'Desk/Printer', NULL, %1, 2, "
                           "11)")
                .arg(rowFormat),
        };
        for (const QString &statement : statements)
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Receipts the library prints itself: into a PDF file of the configured
// folder, on the row's paper size, placed by the format bits.
TEST(QorBusiCli, AReceiptIsLaidOutByItsFormatBitsOnTheRowsPaper)
{
    struct Case
    {
        const char *printerPort;
        const char *rowFormat;
        bool centred;
        bool overflow; // nothing printed, the error "Overflow" told
    };
    // 24: its own bits, left margin, the job ends. 0: the row's 96 centres
    // the block and leaves the job open until the workstation closes.
    // PrinterPort counts by its whole part (7.9 is 7, without bit 8), the
    // row's bits are rounded to a 16-bit number (95.5 is 96, not 95 with
    // bit 32 clear); beyond their widths both are an overflow.
    const Case cases[] = {
        {"24", "96", false, false},    {"0", "96", true, false},       {"7.9", "96", true, false},
        {"0", "95.5", true, false},    {"0", "32767.5", false, true},  {"0", "-32768.5", false, false},
        {"1e10", "96", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.printerPort) + " " + c.rowFormat);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("pms.sqlite"));
        makeReceiptTables(db, QString::fromLatin1(c.rowFormat));
        if (testing::Test::HasFatalFailure())
            return;
        const QString settings = dir.filePath(QStringLiteral("settings.txt"));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("ReceiptPdfFolder=%1\n").arg(dir.path()).toUtf8());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QORBUSI_SETTINGS_FILE"), settings);
        const QStringList out = runScript(
            {
                QStringLiteral("terminal FRONT1"),
                QStringLiteral("open-database QSQLITE ") + db,
                QStringLiteral("library-printing"),
                QStringLiteral("init-options NoIprn"),
                QStringLiteral("channel-state -1"),
                QStringLiteral("Connect 7"),
                QStringLiteral("channel-state 0"),
                QStringLiteral("receive <RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"101\" "
                               "ClearText=\"Room 101&#10;Minibar 4.50\" PrinterPort=\"%1\"/>")
                    .arg(QString::fromLatin1(c.printerPort)),
                QStringLiteral("Closed"),
            },
            environment);
        const QString all = out.join(u'\n');
        ASSERT_TRUE(out.contains(QStringLiteral("Connect True"))) << all.toStdString();
        const QString pdf = dir.filePath(QStringLiteral("Desk_Printer.pdf"));
        if (c.overflow) {
            EXPECT_TRUE(out.contains(QStringLiteral("event QorError 0x00000006 QorBusi/PrintOut Overflow")))
                << all.toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        // A printed room-equipment receipt is finished: no GetReply.
        EXPECT_FALSE(all.contains(QStringLiteral("event GetReply"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("event QorError"))) << all.toStdString();
        // The printer's name is no path: its "/" does not reach the file.
        ASSERT_TRUE(QFile::exists(pdf)) << all.toStdString();
        const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(
            QRegularExpression(QStringLiteral("Page size:\\s+4(19|20)(\\.\\d+)? x 595(\\.\\d+)? pts \\(A5\\)"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
        const QString text
            = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Room 101"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Minibar 4.50"))) << text.toStdString();
        // Where the first line starts: the left margin, or the middle.
        const QString boxes = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpressionMatch room
            = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Room<")).match(boxes);
        ASSERT_TRUE(room.hasMatch()) << boxes.toStdString();
        const double x = room.captured(1).toDouble();
        const double y = room.captured(2).toDouble();
        if (c.centred) {
            EXPECT_GT(x, 120.0) << boxes.toStdString();
            EXPECT_GT(y, 250.0) << boxes.toStdString();
        } else {
            EXPECT_LT(x, 60.0) << boxes.toStdString();
            EXPECT_LT(y, 80.0) << boxes.toStdString();
        }
    }
}

} // namespace
