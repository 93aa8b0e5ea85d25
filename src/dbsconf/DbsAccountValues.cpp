// The IACC and IDCO column values.
#include "dbsconf/DbsAccountValues.h"

#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsGridPickCell.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsValueItem.h"

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

const QString AutoBalance = QStringLiteral("IDCO_A");

} // namespace

bool DbsAccountValues::viewHasColumn(DbsColumnValues &values, const QString &view, const QString &column)
{
    const SqlResult rows
        = values.lookup(QStringLiteral("SELECT CNAME FROM COL C WHERE TNAME=:View AND CNAME=:Col"),
                        {{QStringLiteral("View"), Variant(view)}, {QStringLiteral("Col"), Variant(column)}});
    return !rows.rows.isEmpty();
}

bool DbsAccountValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                             std::optional<PickList> &list)
{
    static const QStringList named = {
        QStringLiteral("IACC_DEST_TYPE"), QStringLiteral("IACC_IDCO_POST_TYPE"), QStringLiteral("IACC_DEST_ID"),
        QStringLiteral("IACC_SAL_OUTL"),  QStringLiteral("IDCO_ZDCO_ID"),        QStringLiteral("IDCO_PSAC_ID"),
        QStringLiteral("IDCO_LONGDESC"),
    };
    if (!named.contains(column))
        return selectorColumn(values, column, pickMode, setup, list);
    DbsConfModel &model = values.model();
    const QString tableKey = model.table();
    if (column == QStringLiteral("IDCO_LONGDESC") && tableKey == AutoBalance)
        return true; // the auto-balancing codes describe themselves
    setup.button = true;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IDCO_LONGDESC")) {
        idcoLongDescription(values, pickMode, setup, items);
        if (pickMode)
            list = pick;
        return true;
    }
    if (!pickMode)
        return true;
    const qint64 destination = column.startsWith(QStringLiteral("IACC_"))
                                   ? DbsColumnValues::NumberOr(values.cell(QStringLiteral("IACC_DEST_TYPE")), 0)
                                   : 0;
    if (column == QStringLiteral("IACC_DEST_TYPE")) {
        items << QStringLiteral("Room Posting = 0") << QStringLiteral("Post to FA Number = 2")
              << QStringLiteral("Post to FA ID (don't use) = 1") << QStringLiteral("A/R Posting = 3");
    } else if (column == QStringLiteral("IACC_IDCO_POST_TYPE")) {
        if (destination == 2 || destination == 1) {
            items.append(QStringLiteral("No AutoBalace = \"\""));
            if (model.acctType() == 2)
                for (int i = 1; i <= 10; ++i)
                    items.append(QStringLiteral("AutoBalace IDCO Selector - A") + QString::number(i)
                                 + QStringLiteral(" = ") + DbsColumnValues::Quoted(QString::number(i)));
        } else if (destination == 3) {
            items.append(QStringLiteral("A/R Posting = \"\""));
        } else {
            items.append(QStringLiteral("Room Posting = \"\""));
        }
    } else if (column == QStringLiteral("IACC_DEST_ID")) {
        if (destination == 2 || destination == 1) {
            // The FA accounts, identified by their room number or their id.
            const SqlResult rows = values.lookup(QStringLiteral("SELECT LASTNAME, ROOMNUMBER, DEST_ID FROM "
                                                                "Y6_QOR_RESERVATIONSEARCH WHERE DEST_TYPE=1 "
                                                                "ORDER BY ROOMNUMBER"));
            for (const QList<Variant> &row : rows.rows)
                items.append(row.value(1).toString() + QStringLiteral(" - ") + row.value(0).toString()
                             + QStringLiteral(" = ") + row.value(destination == 2 ? 1 : 2).toString());
        } else if (destination == 3) {
            items.append(QStringLiteral("A/R Posting = \"\""));
        } else {
            items.append(QStringLiteral("Room Posting = \"\""));
        }
    } else if (column == QStringLiteral("IACC_SAL_OUTL")) {
        items << QStringLiteral("SalesOutlet selection not active = \"\"")
              << QStringLiteral("Example for single SalesOutlet selection = \"1\"")
              << QStringLiteral("Example for multiple SalesOutlet selection = \"1|2|3\"");
    } else if (column == QStringLiteral("IDCO_ZDCO_ID")) {
        // The active codes; a current code that is not one stays offered,
        // marked, and the caption says so.
        const bool balance = tableKey == AutoBalance
                             && viewHasColumn(values, QStringLiteral("Y6_QOR_ZDCO_ID"), QStringLiteral("ZDCO_CDT"));
        const QString tail
            = (balance ? QStringLiteral(" AND ZDCO_CDT=5") : QString()) + QStringLiteral(" ORDER BY ZDCO_NUMERICDESC");
        pick.picker = DbsColumnValues::Picker::DataList;
        pick.displayColumn = QStringLiteral("Cbo_Desc");
        pick.keyColumn = QStringLiteral("ZDCO_ID");
        pick.sql = QStringLiteral("SELECT Y6_QOR_ZDCO_ID.*, ZDCO_NUMERICDESC||' - '||DECODE(ZDCO_MANUALPOST, 1, "
                                  "ZDCO_LONGDESC||' (manual!)', ZDCO_LONGDESC)||' = '||ZDCO_ID Cbo_Desc "
                                  "FROM Y6_QOR_ZDCO_ID WHERE ZDCO_ACTIVE=1")
                   + tail;
        const SqlResult rows = values.lookup(pick.sql);
        const QString current = values.cell(column);
        const auto code = DbsValueItem::number(current);
        bool found = false;
        const int key = rows.columns.indexOf(QStringLiteral("ZDCO_ID"));
        for (const QList<Variant> &row : rows.rows)
            found = found || (code && DbsValueItem::number(row.value(key).toString()) == code);
        if (!current.isEmpty() && !found) {
            model.setWindowCaption(model.caption() + QStringLiteral(" --> Found invalid IDCO_ZDCO_ID=")
                                   + DbsColumnValues::Quoted(current));
            // A code that is no number matches no department: the active
            // ones stay the list.
            if (const auto whole = DbsValueItem::wholeNumber(current)) {
                pick.sql = QStringLiteral("SELECT Y6_QOR_ZDCO_ID.*, ZDCO_NUMERICDESC||' - '||DECODE(ZDCO_ACTIVE, 0, "
                                          "ZDCO_LONGDESC||' (INACTIVE, DON''T USE!)', DECODE(ZDCO_MANUALPOST, 1, "
                                          "ZDCO_LONGDESC||' (manual!)', ZDCO_LONGDESC))||' = '||ZDCO_ID Cbo_Desc "
                                          "FROM Y6_QOR_ZDCO_ID WHERE (ZDCO_ACTIVE=1 OR ZDCO_ID=:Current)")
                           + tail;
                pick.params = {{QStringLiteral("Current"), Variant(*whole)}};
                values.lookup(pick.sql, pick.params);
            }
        }
    } else if (column == QStringLiteral("IDCO_PSAC_ID")) {
        const bool balance = tableKey == AutoBalance
                             && viewHasColumn(values, QStringLiteral("Y6_QOR_PSAC_ID"), QStringLiteral("PSAC_CDT"));
        pick.sql = QStringLiteral("SELECT Y6_QOR_PSAC_ID.*, PSAC_SHORTDESC||' - '||PSAC_LONGDESC||' = '||PSAC_ID "
                                  "Cbo_Desc FROM Y6_QOR_PSAC_ID ")
                   + (balance ? QStringLiteral("WHERE PSAC_CDT=5 ORDER BY PSAC_SHORTDESC")
                              : QStringLiteral("ORDER BY PSAC_SHORTDESC"));
        if (values.lookup(pick.sql).rows.isEmpty()) {
            pick.sql.clear();
            items.append(QStringLiteral("No valid PSAC_ID found (must be add in PMS config) = -1"));
        } else {
            pick.picker = DbsColumnValues::Picker::DataList;
            pick.displayColumn = QStringLiteral("Cbo_Desc");
            pick.keyColumn = QStringLiteral("PSAC_ID");
        }
    }
    list = pick;
    return true;
}

void DbsAccountValues::idcoLongDescription(DbsColumnValues &values, bool pickMode, Setup &setup, QStringList &items)
{
    DbsConfModel &model = values.model();
    const DbsGridModel &grid = model.grid();
    const QString node = model.tree().selected();
    const QString select = model.idcoSelect();
    // The current row's value in the node's own selector column.
    std::optional<QString> current;
    const QStringList segments = DbsSelectorColumns::Segments(node);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    const QString selectorColumn = DbsSelectorColumns::Column(last);
    if (grid.currentRow() >= 0 && !selectorColumn.isEmpty())
        current = values.cell(selectorColumn);
    const QString shortText = DbsSelectorColumns::ShortDescription(node, select, current);
    const QString attributeText = DbsSelectorColumns::AttributeDescription(node, select, current);
    const QString department = DbsGridPickCell::idcoAutoDescription(model, values.cell(QStringLiteral("IDCO_ZDCO_ID")));
    for (const QString &text : {shortText, attributeText, department})
        setup.wantedWidth = std::max(setup.wantedWidth, values.widthOf(text, 320));
    if (!pickMode)
        return;
    items.append(QStringLiteral("Descr = ") + DbsColumnValues::Quoted(shortText));
    if (attributeText != shortText)
        items.append(QStringLiteral("Descr = ") + DbsColumnValues::Quoted(attributeText));
    items.append(QStringLiteral("Descr = ")
                 + DbsColumnValues::Quoted(department.isEmpty() ? QStringLiteral("[]") : department));
    items.append(QStringLiteral("Descr = \"Free text\""));
}

QStringList DbsAccountValues::itemizerCodes(DbsColumnValues &values)
{
    DbsConfModel &model = values.model();
    QStringList codes = model.itemizerCodes();
    if (model.intSplit()) {
        // Only the codes the tariff groups split to; the differences stay
        // when the interface has them.
        QStringList split = {QStringLiteral("DF")};
        const SqlResult rows = values.lookup(QStringLiteral("SELECT DISTINCT ICTT_INT_SPLT FROM ICTT WHERE "
                                                            "ICTT_ICFG_ID=:Icfg AND NOT ICTT_INT_SPLT IS NULL"),
                                             values.interfaceParam());
        for (const QList<Variant> &row : rows.rows)
            for (const QString &entry : row.value(0).toString().split(QLatin1Char('|')))
                if (!split.contains(entry.section(QLatin1Char(':'), 0, 0)))
                    split.append(entry.section(QLatin1Char(':'), 0, 0));
        QStringList kept;
        for (const QString &code : codes)
            if (split.contains(code))
                kept.append(code);
        codes = kept;
    }
    return codes;
}

QStringList DbsAccountValues::ItemizerItems(const QStringList &codes, bool split)
{
    QStringList items;
    QString kind = codes.isEmpty() ? QString() : DbsSelectorColumns::ItemizerKind(codes.first());
    for (const QString &code : codes) {
        const QString n = DbsSelectorColumns::ItemizerKind(code);
        if (n != kind && n != QStringLiteral("Differences")) {
            kind = n;
            items.append(n + QStringLiteral(" default = ") + DbsColumnValues::Quoted(code.left(1)));
        }
        if (code != QStringLiteral("C0"))
            items.append(n + QStringLiteral(" = ") + DbsColumnValues::Quoted(code));
    }
    if (items.size() == 1 && split)
        items[0].replace(QStringLiteral("Differences"), QStringLiteral("Differences (no split configured in ICTT)"));
    return items;
}

bool DbsAccountValues::selectorColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                      std::optional<PickList> &list)
{
    if (!DbsSelectorColumns::ByColumn(column))
        return false;
    DbsConfModel &model = values.model();
    const QString tableKey = model.table();
    const QStringList segments = DbsSelectorColumns::Segments(tableKey);
    const QString last = tableKey.contains(QLatin1Char('_')) && !segments.isEmpty() ? segments.last() : QString();
    // In the reduced view a selector node shows its own column, a value
    // node none; the auto-balancing codes show them all.
    if (model.showMin() && tableKey != AutoBalance
        && (last.contains(QLatin1Char('=')) || DbsSelectorColumns::Column(last) != column)) {
        setup.hidden = true;
        return true;
    }
    const bool listed = column == QStringLiteral("IDCO_POST_TYPE") || column == QStringLiteral("IDCO_EXT_TYPE")
                        || column == QStringLiteral("IDCO_SUB_TTL");
    if (!listed)
        return true; // its values come from the node's key
    setup.button = true;
    if (!pickMode)
        return true;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IDCO_POST_TYPE") && tableKey != AutoBalance) {
        items << QStringLiteral("PostType(TotalAmount) = \"C\"") << QStringLiteral("PostType(MeterPulse) = \"T\"")
              << QStringLiteral("PostType(Minibar) = \"M\"") << QStringLiteral("PostType(AreaAccess) = \"E\"");
    } else if (column == QStringLiteral("IDCO_POST_TYPE")) {
        const SqlResult rows = values.lookup(QStringLiteral("SELECT IACC_IDCO_POST_TYPE, IACC_LONGDESC FROM IACC WHERE "
                                                            "IACC_ICFG_ID=:Icfg AND NOT IACC_IDCO_POST_TYPE IS NULL"),
                                             values.interfaceParam());
        for (const QList<Variant> &row : rows.rows)
            items.append(row.value(1).toString() + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(QLatin1Char('A') + row.value(0).toString()));
    } else if (column == QStringLiteral("IDCO_EXT_TYPE")) {
        items.append(QStringLiteral("ExtType = \"H\""));
        for (const QString &type : values.extensionTypes(false))
            items.append(QStringLiteral("ExtType = ") + DbsColumnValues::Quoted(type));
    } else {
        items = ItemizerItems(itemizerCodes(values), model.intSplit());
    }
    list = pick;
    return true;
}

} // namespace qor
