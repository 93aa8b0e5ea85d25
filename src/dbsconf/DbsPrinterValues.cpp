// The IPRN, IDMP and IDLR column values.
#include "dbsconf/DbsPrinterValues.h"

#include "actions/XmlLogicModule.h"
#include "core/Rounding.h"
#include "core/SystemInfo.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsValueItem.h"

#include <QRegularExpression>

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

// Settles for a printer, workstation or key-option column whether its cell gets a button and, in
// pick mode, what its list offers. apply sends the column to printerColumn or keyOptionColumn;
// with pickMode false these leave the list alone. Items are texts of the form "label = value", and
// the list is assigned as the last step, so an early return leaves the caller's list unset.
// Printers and trays come from one stored text per workstation, split at CR LF: a line without a
// leading tab is a printer, and the tabbed lines below it are its trays.
QStringList dataLines(const QString &data)
{
    return data.split(QStringLiteral("\r\n"));
}

// A cell compared with a number column must be one.
qint64 numberCell(DbsColumnValues &values, const QString &column)
{
    const auto n = DbsValueItem::wholeNumber(values.cell(column));
    // A cell that does not read as a whole number throws here, while the parameters are being put
    // together, so the query that needs it is not sent.
    if (!n)
        throw DbsColumnValues::LookupError{column + QStringLiteral(" is no number")};
    return *n;
}

} // namespace

// "(3) Laser" becomes "Laser": the closing ") " is at 2, the text between is the number 3, and the
// rest starts at 4. "(new) Laser" comes back whole, because "new" is no number.
QString DbsPrinterValues::StripNumberPrefix(const QString &text)
{
    if (!text.startsWith(QLatin1Char('(')))
        return text;
    const qsizetype close = text.indexOf(QStringLiteral(") "));
    if (close < 0)
        return text;
    const QString number = text.mid(1, close - 1);
    if (!DbsValueItem::isNumber(number))
        return text;
    return text.mid(close + 2);
}

QStringList DbsPrinterValues::PrinterItems(const QString &printerData)
{
    QStringList items;
    // Tabbed lines are trays and are passed over. The name is offered without its number, the same
    // form in which TrayItems later compares it.
    for (const QString &line : dataLines(printerData))
        if (!line.startsWith(QLatin1Char('\t')))
            items.append(QStringLiteral("Printer = ") + DbsColumnValues::Quoted(StripNumberPrefix(line)));
    return items;
}

std::optional<QStringList> DbsPrinterValues::TrayItems(const QString &printerData, const QString &printer)
{
    const QStringList lines = dataLines(printerData);
    qsizetype at = 0;
    // Finds the printer's own line first; the tabbed lines right after it are then read until the
    // next printer or the end. No result means the printer was not found, while an empty list
    // means it has no trays.
    while (at < lines.size() && (lines[at].startsWith(QLatin1Char('\t')) || StripNumberPrefix(lines[at]) != printer))
        ++at;
    if (at == lines.size())
        return std::nullopt;
    QStringList items;
    static const QRegularExpression leadingNumber(QStringLiteral("^\\((\\d+)"));
    for (++at; at < lines.size() && lines[at].startsWith(QLatin1Char('\t')); ++at) {
        // The line "(1) Upper" after its tab gives "Upper = 1". A line without ") " gets an empty
        // label, and one that does not start with a bracketed number gets the value 0.
        const QString tray = lines[at].mid(1);
        const qsizetype close = tray.indexOf(QStringLiteral(") "));
        const QRegularExpressionMatch number = leadingNumber.match(tray);
        items.append((close < 0 ? QString() : tray.mid(close + 2)) + QStringLiteral(" = ")
                     + (number.hasMatch() ? QString::number(number.captured(1).toLongLong()) : QStringLiteral("0")));
    }
    return items;
}

// The result is true on each path, even where no list is set: it says that the column is known,
// not that there is something to offer.
bool DbsPrinterValues::printerColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                     std::optional<PickList> &list)
{
    DbsConfModel &model = values.model();
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IPRN_PRN_NAME") || column == QStringLiteral("IPRN_TRAY")) {
        // Offered only for a workstation that reported its printers.
        const QString station = values.cell(QStringLiteral("IPRN_PMS_WS"));
        // The printer name column needs no printer yet, so "-" fills the place and passes the test
        // below. Trays need both a workstation and a chosen printer.
        const QString printer = column == QStringLiteral("IPRN_TRAY") ? values.cell(QStringLiteral("IPRN_PRN_NAME"))
                                                                      : QStringLiteral("-");
        if (station.isEmpty() || printer.isEmpty())
            return true;
        const SqlResult rows = values.lookup(QStringLiteral("SELECT PRINTER_DATA FROM Y6_QOR_PRINTER WHERE "
                                                            "PMS_WS_NAME=:Station"),
                                             {{QStringLiteral("Station"), Variant(station)}});
        // A workstation without stored printer data gets no button, which is why this query runs
        // in set-up as well as in pick mode.
        if (rows.rows.isEmpty())
            return true;
        setup.button = true;
        if (!pickMode)
            return true;
        const QString data = rows.rows[0].value(0).toString();
        if (column == QStringLiteral("IPRN_PRN_NAME")) {
            items = PrinterItems(data);
        } else {
            const auto trays = TrayItems(data, printer);
            if (!trays)
                return true; // the printer is not in the data
            items = *trays;
        }
        list = pick;
        return true;
    }
    setup.button = true;
    if (!pickMode)
        return true;
    if (column == QStringLiteral("IPRN_PMS_WS")) {
        const SqlResult rows
            = values.lookup(QStringLiteral("SELECT PMS_WS_NAME FROM Y6_QOR_PRINTER ORDER BY PMS_WS_NAME"));
        // An empty result still gives one item, whose label tells the user why there is nothing to
        // choose and whose value is empty.
        if (rows.rows.isEmpty())
            items.append(QStringLiteral("No PMS WSNum found (you need QorBusi>=Y6.7.3) = \"\""));
        for (const QList<Variant> &row : rows.rows)
            items.append(QStringLiteral("PMS WSNum = ") + DbsColumnValues::Quoted(row.value(0).toString()));
    } else if (column == QStringLiteral("IPRN_ACT_TYPE")) {
        items.append(QStringLiteral("Default for all = \"\""));
        const XmlDocClass &in = model.xmlIn();
        for (qint32 i = 0; i < in.SchemaItemNum(); ++i) {
            const QString schema = in.GetSchemaName(i);
            // Only schemas with both attributes are offered, and the last eight characters of the
            // schema name are cut off: a name of 20 characters is offered with its first 12.
            if (SchemaHasAttr(in, schema, QStringLiteral("PrinterPort"))
                && SchemaHasAttr(in, schema, QStringLiteral("ClearText")))
                items.append(QStringLiteral("ActType = ") + DbsColumnValues::Quoted(schema.left(schema.size() - 8)));
        }
    } else if (column == QStringLiteral("IPRN_FRM")) {
        // The values are separate bits, so the multi picker can add them up: CenterWidth and
        // NewPage ticked together store 48.
        pick.picker = DbsColumnValues::Picker::Multi;
        items << QStringLiteral("CenterWidth = 32") << QStringLiteral("CenterHeight = 64")
              << QStringLiteral("NewPage = 16");
    } else if (column == QStringLiteral("IPRN_SIZE")) {
        items.append(QStringLiteral("PageSize (only for slip printer) = 0"));
    } else if (column == QStringLiteral("IDMP_PMS_WS")) {
        items << QStringLiteral("Default WSNum = \"\"")
              << QStringLiteral("Local WSNum = ") + DbsColumnValues::Quoted(GetClientName(true));
        const SqlResult rows = values.lookup(
            QStringLiteral("SELECT WPCA_NETBIOSNAME, WPCA_LONGDESC FROM WPCA ORDER BY WPCA_NETBIOSNAME"));
        for (const QList<Variant> &row : rows.rows) {
            const QString desc = row.value(1).toString();
            // The description goes into the label only. A row with PC1 and Desk gives PMS WSNum
            // (Desk) = "PC1", and without a description the brackets are dropped.
            items.append((desc.isEmpty() ? QStringLiteral("PMS WSNum") : QStringLiteral("PMS WSNum (") + desc + u')')
                         + QStringLiteral(" = ") + DbsColumnValues::Quoted(row.value(0).toString()));
        }
    } else if (column == QStringLiteral("IDMP_LONGDESC")) {
        const QString station = values.cell(QStringLiteral("IDMP_PMS_WS"));
        // Without a workstation in the row the list is set but has no items. A workstation that
        // WPCA does not know is described as "Default WSNum".
        if (!station.isEmpty()) {
            const SqlResult rows = values.lookup(QStringLiteral("SELECT WPCA_LONGDESC FROM WPCA WHERE "
                                                                "WPCA_NETBIOSNAME=:Station"),
                                                 {{QStringLiteral("Station"), Variant(station)}});
            items.append(QStringLiteral("Descr = ")
                         + DbsColumnValues::Quoted(rows.rows.isEmpty() ? QStringLiteral("Default WSNum")
                                                                       : rows.rows[0].value(0).toString()));
        }
    }
    list = pick;
    return true;
}

bool DbsPrinterValues::keyOptionColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                       std::optional<PickList> &list)
{
    setup.button = true;
    if (!pickMode)
        return true;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IDLR_PRIORITY")) {
        const auto stored = DbsValueItem::number(values.cell(QStringLiteral("IDLR_KEY_CODE_POS")));
        // A cell of 5 gives bit 5 and position 16, as position and bit add up to 21. The fallback
        // to 20 serves the label; the query below needs a whole number in the same cell and throws
        // without one.
        const qint64 bit = stored ? RoundToInteger<qint32>(*stored).value_or(20) : 20;
        const QString at = QStringLiteral("KeyOptions (Pos.") + QString::number(21 - bit) + QStringLiteral(") bit#")
                           + QString::number(bit) + QStringLiteral(" = ");
        items.append(QStringLiteral("Lowest(default) priority for ") + at + u'0');
        // One priority more for every other row on the same bit.
        const SqlResult rows = values.lookup(
            QStringLiteral("SELECT IDLR_PRIORITY, IDLR_XPDA_QOR_CODE FROM IDLR WHERE IDLR_ICFG_ID=:Icfg AND "
                           "IDLR_KEY_CODE_POS=:Pos AND IDLR_ID<>:Id ORDER BY IDLR_PRIORITY"),
            {{QStringLiteral("Icfg"), Variant(values.model().icfgId())},
             {QStringLiteral("Pos"), Variant(numberCell(values, QStringLiteral("IDLR_KEY_CODE_POS")))},
             {QStringLiteral("Id"), Variant(numberCell(values, QStringLiteral("IDLR_ID")))}});
        // Only the number of other rows counts, not the priorities they hold: two other rows on
        // the bit add 1 and 2 to the 0 above.
        for (qsizetype k = 1; k <= rows.rows.size(); ++k)
            items.append(QStringLiteral("Priority for ") + at + QString::number(k));
    } else if (column == QStringLiteral("IDLR_XPDA_QOR_CODE")) {
        // This list carries no items. The data list picker gets the SQL text instead, with the
        // column to display and the column that is the key.
        pick.picker = DbsColumnValues::Picker::DataList;
        pick.displayColumn = QStringLiteral("Cbo_Desc");
        pick.keyColumn = QStringLiteral("QOR_CODE");
        pick.sql = QStringLiteral("SELECT Y6_QOR_XPDA.*, SHORT_DESC||' - '||LONG_DESC||' = '||QOR_CODE Cbo_Desc FROM "
                                  "Y6_QOR_XPDA WHERE ATTRIBUTE_TYPE='DLS' ORDER BY QOR_CODE");
        values.lookup(pick.sql);
    } else if (column == QStringLiteral("IDLR_KEY_CODE_POS")) {
        // Positions run against the bits: bit 1 is position 20 and bit 20 is position 1.
        for (int i = 1; i <= 20; ++i)
            items.append(QStringLiteral("KeyOptions (Pos.") + QString::number(21 - i) + QStringLiteral(") bit# = ")
                         + QString::number(i));
    } else {
        // Only IDLR_LONGDESC is left for this branch. A new name added to the key columns in apply
        // would land here too unless it gets a branch of its own.
        const SqlResult rows
            = values.lookup(QStringLiteral("SELECT * FROM Y6_QOR_XPDA WHERE ATTRIBUTE_TYPE='DLS' AND "
                                           "QOR_CODE=:Code"),
                            {{QStringLiteral("Code"), Variant(values.cell(QStringLiteral("IDLR_XPDA_QOR_CODE")))}});
        if (!rows.rows.isEmpty()) {
            // The query selects all columns, so the two texts are found by column name and not by
            // a fixed place.
            const QString longDesc = rows.rows[0].value(rows.columns.indexOf(QStringLiteral("LONG_DESC"))).toString();
            const QString shortDesc = rows.rows[0].value(rows.columns.indexOf(QStringLiteral("SHORT_DESC"))).toString();
            if (!longDesc.isEmpty())
                items.append(QStringLiteral("Descr = ") + DbsColumnValues::Quoted(longDesc));
            if (!shortDesc.isEmpty())
                items.append(QStringLiteral("Descr = \"PMS Code=\"") + shortDesc + QStringLiteral("\"\""));
        }
        // This item does not depend on the query, so the list has an entry even for an unknown
        // code. Position 5 and value 1 give the text KeyOptions -> POS="5"/VAL="1" inside the
        // outer quotes.
        items.append(QStringLiteral("Descr = \"KeyOptions -> POS=\"") + values.cell(QStringLiteral("IDLR_KEY_CODE_POS"))
                     + QStringLiteral("\"/VAL=\"") + values.cell(QStringLiteral("IDLR_KEY_CODE_VAL"))
                     + QStringLiteral("\"\""));
    }
    list = pick;
    return true;
}

bool DbsPrinterValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                             std::optional<PickList> &list)
{
    // A column has to be named here before its branch can be reached. One that is named here but
    // has no branch in printerColumn gets a button and an empty list.
    static const QStringList printers = {
        QStringLiteral("IPRN_PMS_WS"), QStringLiteral("IPRN_ACT_TYPE"), QStringLiteral("IPRN_PRN_NAME"),
        QStringLiteral("IPRN_TRAY"),   QStringLiteral("IPRN_FRM"),      QStringLiteral("IPRN_SIZE"),
        QStringLiteral("IDMP_PMS_WS"), QStringLiteral("IDMP_LONGDESC"),
    };
    static const QStringList keys = {QStringLiteral("IDLR_PRIORITY"), QStringLiteral("IDLR_XPDA_QOR_CODE"),
                                     QStringLiteral("IDLR_KEY_CODE_POS"), QStringLiteral("IDLR_LONGDESC")};
    if (printers.contains(column))
        return printerColumn(values, column, pickMode, setup, list);
    if (keys.contains(column))
        return keyOptionColumn(values, column, pickMode, setup, list);
    return false;
}

} // namespace qor
