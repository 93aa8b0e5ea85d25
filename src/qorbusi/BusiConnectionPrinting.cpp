// The connection's printers: the inventory it reports to the interface, and the receipts it prints itself.
#include "qorbusi/BusiConnection.h"

#include "actions/ActionNames.h"
#include "actions/CardDataCrypt.h"
#include "core/CryptKeys.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/SystemInfo.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiConfigChecks.h"
#include "qorbusi/BusiRoomActions.h"
#include "qorbusi/BusiCrypt.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommHostClass.h"
#include "qorbusi/CommMsqClass.h"
#include "qorbusi/CommMsqDbsClass.h"
#include "qorbusi/CommTcpClass.h"

#include <QDateTime>
#include <QTime>

#include <cmath>

namespace qor::busi {

namespace {
// SetIPRN writes the IPRN_ACT_TYPE stamp in this format and checkPrinters parses it back. A stamp
// in another form parses as invalid, and the inventory is then treated as out of date.
const QString IprnTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// Reads the workstation's inventory row into slot 0 and leaves it there for SetIPRN, so no other
// query may use that slot in between. The result is false when this query fails; whether SetIPRN
// rewrote the row affects just the log line.
bool BusiConnection::checkPrinters()
{
    WriteMessLine(QStringLiteral("Init.SetIPRN Started"));
    if (m_modes.noIprn) {
        WriteMessLine(QStringLiteral("Init.SetIPRN disabled"));
        return true;
    }
    // Rows with IPRN_ICFG_ID 0 hold the inventory, and their IPRN_ACT_TYPE carries a time stamp.
    // The rows PrintOut looks up belong to m_qorNum and carry an action name in the same column.
    QString query = QStringLiteral("SELECT IPRN_ACT_TYPE, IPRN_DATA FROM IPRN WHERE IPRN_ICFG_ID = 0 AND IPRN_PMS_WS = :Ws");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("Ws"), Variant(workstationName()), 5}});
    // The database class has reported why.
    if (!m_dbs.Query(query, kind, slot, params))
        return false;
    // Without a row the date stays null, which is invalid, so the age test below fails and the
    // inventory is built for the first time.
    const QDateTime last = m_dbs.RecCount(slot) > 0
                               ? QDateTime::fromString(m_dbs.ReadField(Variant(QStringLiteral("IPRN_ACT_TYPE")), slot)
                                                           .toString()
                                                           .trimmed(),
                                                       IprnTimeFormat)
                               : QDateTime();
    // A stamp of 10:00:00 is still accepted at 10:00:59 and no longer at 10:01:00. Returning here
    // also skips the business date check.
    if (last.isValid() && last.secsTo(QDateTime::currentDateTime()) < 60) {
        WriteMessLine(QStringLiteral("Init.SetIPRN already done (IPRN is still up to date)"));
        return true;
    }
    WriteMessLine(SetIPRN() ? QStringLiteral("Init.SetIPRN=True (IPRN is rebuilded)")
                            : QStringLiteral("Init.SetIPRN already done (printer config not changed)"));
    checkBusinessDate();
    return true;
}

void BusiConnection::checkBusinessDate()
{
    // Only a warning: the PMS's business logic stops on a business date that
    // old, the link does not. A database without the date table has its
    // failure reported by the database class, and the connection goes on.
    QString query = QStringLiteral("SELECT TRUNC(SYSDATE)-(SELECT * FROM MORVANEDATE) DAY_DIFF FROM MORVANEDATE");
    qint32 kind = SetQuery;
    // Slot 0 is used again here, so this has to run after SetIPRN has read IPRN_DATA from it.
    qint32 slot = 0;
    Variant params;
    if (!m_dbs.Query(query, kind, slot, params))
        return;
    const Variant dayDiff
        = m_dbs.RecCount(slot) > 0 ? m_dbs.ReadField(Variant(QStringLiteral("DAY_DIFF")), slot) : Variant();
    // A backend that gives the difference as a decimal text shows it as the
    // number it is.
    const std::optional<double> days = HasNumber(dayDiff, true) ? dayDiff.numericForm() : std::nullopt;
    WriteMessLine(QStringLiteral("Check Morvane DayDifference(SysDate-MorvaneDate)=")
                  + (days ? Variant(*days).toString() : dayDiff.toString()));
    // A difference of 98 ends here quietly and 99 goes on to the warning. A missing or non-numeric
    // difference has been logged above and gives no warning.
    if (!days || *days < 99)
        return;
    WriteMessLine(QStringLiteral("ChangeCommState Event=\"Error: MorvaneDate is older then 99 days, Qor business logic "
                                 "will not work anymore!\""));
    // The log line above is written in either case; just the balloon depends on the tray's
    // setting.
    if (!m_tray.NoBalloon())
        m_tray.SetBalIcon(3, QStringLiteral("Error: MorvaneDate is older than 99 days, Qor business logic will not "
                                            "work anymore!"));
}

// Compares the host's printers with the row that checkPrinters left in set 0. An unchanged list
// gets a new time stamp and gives false; a changed or empty one replaces the row and gives true. A
// failed delete or id request gives false as well.
bool BusiConnection::SetIPRN()
{
    const QString ws = workstationName();
    QStringList oldPrinters;
    if (m_dbs.RecCount(0) > 0) {
        const Variant data = m_dbs.ReadField(Variant(QStringLiteral("IPRN_DATA")), 0);
        if (HasValue(data)) {
            // CR LF is the separator the inventory is joined with below. Lines that begin with a
            // tab are bins and are left out, so that printers are compared with printers.
            for (const QString &line : data.toString().split(QStringLiteral("\r\n")))
                if (!line.startsWith(u'\t'))
                    oldPrinters << line;
        }
    }
    // The host knows the printers; lines of bins follow their printer.
    QStringList lines;
    if (m_services.printerInventory) {
        // The host's lines may end in LF or CR LF. One CR is cut off so that both compare equal to
        // the stored lines. The leading tab must stay, because it marks a bin.
        for (const QString &line : m_services.printerInventory().split(u'\n')) {
            const QString clean = line.endsWith(u'\r') ? line.chopped(1) : line;
            if (!clean.trimmed().isEmpty())
                lines << clean;
        }
    }
    QStringList printers;
    for (const QString &line : lines)
        if (!line.startsWith(u'\t'))
            printers << line;
    const QString now = QDateTime::currentDateTime().toString(IprnTimeFormat);
    // With no printers the comparison is skipped, so the row is rewritten with a fresh stamp.
    if (!printers.isEmpty()) {
        WriteMessLine(QStringLiteral("Init.SetIPRN.GetPrinters=") + QString::number(printers.size()));
        // The comparison depends on the order: the same printers listed in another order count as
        // a change.
        if (oldPrinters == printers) {
            // The bins are not compared: the list of printers decides.
            m_dbs.ExecuteBound(QStringLiteral("UPDATE IPRN SET IPRN_ACT_TYPE = :Now WHERE IPRN_ICFG_ID = 0 AND "
                                              "IPRN_PMS_WS = :Ws"),
                               {{QStringLiteral("Now"), Variant(now), 5}, {QStringLiteral("Ws"), Variant(ws), 5}});
            return false;
        }
    }
    // The single blank keeps the column from receiving an empty text. Read back, it is one entry "
    // ", which can't equal a list of printers because blank lines were dropped above.
    const QString inventory = printers.isEmpty() ? QStringLiteral(" ") : lines.join(QStringLiteral("\r\n"));
    Variant id;
    // The old row goes first so that the workstation keeps one inventory row. The id is requested
    // after the delete has worked, and a failure of either ends the method before the insert.
    if (!m_dbs.ExecuteBound(QStringLiteral("DELETE FROM IPRN WHERE IPRN_ICFG_ID = 0 AND IPRN_PMS_WS = :Ws"),
                            {{QStringLiteral("Ws"), Variant(ws), 5}})
        || !m_dbs.GetNextId(QStringLiteral("IPRN"), id))
        return false;
    // The inventory is bound as long text (type code 8) because it grows with the number of
    // printers and bins.
    m_dbs.ExecuteBound(QStringLiteral("INSERT INTO IPRN (IPRN_ID, IPRN_ICFG_ID, IPRN_PMS_WS, IPRN_ACT_TYPE, IPRN_DATA) "
                                      "VALUES (:Id, 0, :Ws, :Now, :Data)"),
                       {{QStringLiteral("Id"), id, 3},
                        {QStringLiteral("Ws"), Variant(ws), 5},
                        {QStringLiteral("Now"), Variant(now), 5},
                        {QStringLiteral("Data"), Variant(inventory), 8}});
    return true;
}

bool BusiConnection::RePrintReceipt(qint32 index)
{
    // The index counts from 1, as the tray captions do; 1 is the newest receipt.
    if (index < 1 || index > m_receipts.size())
        return false;
    // Taken as a copy, so the references handed to PrintOut do not point into m_receipts.
    const Receipt receipt = m_receipts.at(index - 1);
    return PrintOut(receipt.action, receipt.clearText, receipt.printerPort, true);
}

// Finds the printer row, records the receipt in the history and then prints through the host's
// service or, without one, through m_receiptPrinter. Failures are stored in m_error, except a
// missing printer port or an empty text, which just gives false.
bool BusiConnection::PrintOut(const QString &actionName, const QString &clearText, const Variant &printerPort,
                              bool rePrint)
{
    const QString source = QStringLiteral("QorBusi/PrintOut");
    // The receipt's format is the whole part of PrinterPort; one no 32-bit
    // number holds is an overflow, reported as every failure of the print.
    const std::optional<qint32> ownFormat
        = HasNumber(printerPort, true) ? TruncateToInteger<qint32>(printerPort) : std::optional<qint32>(0);
    if (!ownFormat) {
        m_error.SetError(System_Overflow, source, QStringLiteral("Overflow"));
        return false;
    }
    if (!HasNumber(printerPort, true) || clearText.isEmpty())
        return false;
    const QString workstation = workstationName();
    QString query = QStringLiteral("SELECT * FROM IPRN WHERE IPRN_ICFG_ID = :QorNum AND IPRN_PMS_WS = :Ws AND "
                                   "(IPRN_ACT_TYPE = :Act OR IPRN_ACT_TYPE IS NULL OR IPRN_ACT_TYPE = '') "
                                   "ORDER BY IPRN_ACT_TYPE DESC");
    qint32 kind = SetQuery;
    // The row's columns are read from this slot until the paper size is set, so nothing in between
    // may open another query in it.
    qint32 slot = 3;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3},
                                   {QStringLiteral("Ws"), Variant(workstation), 5},
                                   {QStringLiteral("Act"), Variant(actionName), 5}});
    // The order matters: records are counted once the query has worked, and the name is read once
    // there is a record. A row without a printer name counts as not found.
    const bool found = m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0
                       && HasValue(m_dbs.ReadField(Variant(QStringLiteral("IPRN_PRN_NAME")), slot));
    if (!found) {
        m_error.SetError(
            DataBase_NotFoundFatal, source,
            QStringLiteral("Printer configuration not found in IPRN for IPRN_PMS_WS=\"%1\"").arg(workstation));
        return false;
    }
    const QString printer = m_dbs.ReadField(Variant(QStringLiteral("IPRN_PRN_NAME")), slot).toString();
    // A reprint leaves the history alone; otherwise it would enter the receipt a second time and
    // shift the menu's numbers.
    if (!rePrint) {
        // The history keeps the receipt even when its print fails.
        m_receipts.prepend({actionName, clearText, printerPort, QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))});
        // The newest receipt is at the front, so a fourth one pushes out the oldest.
        if (m_receipts.size() > 3)
            m_receipts.removeLast();
        m_tray.SetPrintMenuVisible(true);
        // Prepending moves the older receipts by one place, so the captions are all written again.
        // Position 0 gets caption 1, the index RePrintReceipt expects.
        for (qsizetype i = 0; i < m_receipts.size(); ++i)
            m_tray.SetRePrintCaption(i + 1, QStringLiteral("Receipt (") + m_receipts.at(i).time + u')');
    }
    // The three texts are filled in by one call, so a "%2" inside an action name stays as it is.
    // Both printing roads use this message.
    const QString invalid = QStringLiteral("Invalid Printer configuration for \"%1\" IPRN_PRN_NAME=\"%2\" for "
                                           "IPRN_PMS_WS=\"%3\"")
                                .arg(actionName, printer, workstation);
    // The host's service gets the text, the printer and the action; format bits, bin and paper
    // size are not passed to it.
    if (m_services.printReceipt) {
        if (!m_services.printReceipt(clearText, printer, actionName)) {
            m_error.SetError(DataBase_NotFoundFatal, source, invalid);
            return false;
        }
    } else {
        // The folder is read for each print, so a changed setting takes effect with the next
        // receipt. Without a settings service it is empty.
        m_receiptPrinter.setPdfFolder(m_services.setting ? m_services.setting(QStringLiteral("ReceiptPdfFolder"))
                                                         : QString());
        if (!m_receiptPrinter.SelectPrinter(printer)) {
            m_error.SetError(DataBase_NotFoundFatal, source, invalid);
            return false;
        }
        BusiReceiptPrinter::Settings settings;
        settings.printerName = printer;
        // The receipt's own format bits, or the row's.
        // Older tables lack the layout columns: their rows print plainly.
        const auto column = [this, slot](const char *name) {
            const Variant field(QString::fromLatin1(name));
            return m_dbs.FieldExist(field, slot) ? m_dbs.ReadField(field, slot) : Variant();
        };
        settings.format = *ownFormat;
        // The two sources are not mixed: with FormatOwn set the receipt's bits are used, without
        // it the row's bits replace them entirely.
        if (!(settings.format & BusiReceiptPrinter::FormatOwn)) {
            // The row's bits are a 16-bit number, rounded; one beyond is an
            // overflow and nothing is printed.
            const Variant rowFormat = column("IPRN_FRM");
            // A missing or non-numeric IPRN_FRM leaves 0. The largest value that fits is 32767;
            // 32768 ends in the overflow below.
            std::optional<qint16> bits = 0;
            if (HasNumber(rowFormat, true))
                bits = RoundToInteger<qint16>(rowFormat);
            if (!bits) {
                m_error.SetError(System_Overflow, source, QStringLiteral("Overflow"));
                return false;
            }
            settings.format = *bits;
        }
        settings.paperBin = column("IPRN_TRAY");
        settings.paperSize = column("IPRN_SIZE");
        QString failure;
        if (!m_receiptPrinter.Print(clearText, settings, failure)) {
            m_error.SetError(DataBase_NotFoundFatal, source, invalid + QStringLiteral(": ") + failure);
            return false;
        }
    }
    WriteMessLine(QStringLiteral("PrintOut.%1 to %2 Done").arg(actionName, printer));
    return true;
}

} // namespace qor::busi
