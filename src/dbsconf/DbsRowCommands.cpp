// The grid's row menu and its record commands.
#include "dbsconf/DbsRowCommands.h"

#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DialPrefixList.h"

namespace qor {

namespace {

// Sets up the grid's row menu and carries out its commands to duplicate, delete, modify, add and
// import rows. ShowGridMenu derives captions and switches from the open table and the selection,
// and each command then tests the table again for itself. IRMS rows and ICTS ranges go through a
// range dialog; the other duplicates and all deletions are written here in one transaction, after
// which the view is read again. Table, selection, grid and database all belong to the shared
// model, so a command acts on the state at the moment of its call.
const QString Root = QStringLiteral("ICFG");

} // namespace

DbsRowCommands::DbsRowCommands(DbsConfModel &model)
    : m_model(model),
      m_icts(model),
      m_irms(model)
{
}

bool DbsRowCommands::isItemizerView() const
{
    const QString t = m_model.table();
    // The length test keeps the two parts from sharing an underscore: "IDCO_I" passes both text
    // tests but has only 6 characters.
    return t.startsWith(QStringLiteral("IDCO_")) && t.endsWith(QStringLiteral("_I")) && t.size() >= 7;
}

bool DbsRowCommands::currentIsLastVisible() const
{
    const DbsGridModel &grid = m_model.grid();
    return grid.rows() > 0 && grid.currentRow() == grid.rows() - 1;
}

// The result refers to the one menu kept in this object, so the next call changes what an earlier
// caller still holds.
const DbsGridMenu &DbsRowCommands::ShowGridMenu()
{
    const QString table = m_model.table();
    const QString id = QString::number(m_model.icfgId());
    const QString key = table + id;
    DbsGridMenu &m = m_menu;
    // The key is the table name followed by the ICFG id. This case has to come before the next
    // one, because with id 0 Root + id is "ICFG0" as well.
    if (key == QStringLiteral("ICFG0")) {
        const Variant current = m_model.grid().currentValue(QStringLiteral("ICFG_ID"));
        m.addEnabled = true;
        // The configuration whose id equals the server's own number cannot be deleted from the
        // menu.
        m.delEnabled = !(HasValue(current) && current.toString() == QString::number(m_model.ServerQorNum()));
        m.allowDelete = true;
    } else if (key == Root + id || key == QStringLiteral("IDRV") + id || table.startsWith(QStringLiteral("IDRF_ID "))) {
        m.addEnabled = false;
        m.delEnabled = false;
        m.allowDelete = false;
    } else if (key == QStringLiteral("IRMS_D") + id || key == QStringLiteral("ICTS_D") + id
               || key == QStringLiteral("IDRF_C") + id) {
        m.addEnabled = false;
        m.delEnabled = true;
        m.allowDelete = true;
    } else {
        m.addEnabled = true;
        m.delEnabled = true;
        m.allowDelete = true;
    }

    const bool range = m_model.selectedRows().size() > 1;
    m.addCaption = range ? QStringLiteral("Duplicate Range") : QStringLiteral("Duplicate Row");
    m.delCaption = range ? QStringLiteral("Delete Range") : QStringLiteral("Delete Row");
    m.modCaption = range ? QStringLiteral("Modify Range") : QStringLiteral("Modify Row");
    m.modVisible = range;
    m.impCaption = range ? QStringLiteral("Import Range to IRMS") : QStringLiteral("Import Row to IRMS");

    // Rows of these two views can only be imported into IRMS; adding, deleting and modifying are
    // switched off, whatever the key test above has set.
    if (table == QStringLiteral("Y6_QOR_ZFAC_ID") || table == QStringLiteral("Y6_QOR_YRMS_ID")) {
        m.barVisible = true;
        m.addEnabled = false;
        m.delEnabled = false;
        m.modEnabled = false;
        m.impVisible = true;
        m.newVisible = false;
    } else if (table == QStringLiteral("IRMS")) {
        m.barVisible = true;
        m.modEnabled = true;
        m.impVisible = false;
        m.newVisible = true;
        m.newCaption = QStringLiteral("Add House/Booth extensions");
    } else if (isItemizerView()) {
        m.barVisible = true;
        m.impVisible = false;
        m.newVisible = true;
        m.newCaption = QStringLiteral("Append next SUB_TTL Row");
        if (currentIsLastVisible())
            m.newCaption += QStringLiteral(" (KeyDown)");
    } else if (table == QStringLiteral("ICTS") && m_model.casMode() == 2) {
        m.barVisible = true;
        m.impVisible = false;
        m.newVisible = true;
        m.newCaption = QStringLiteral("Add CAS Rows (for AppendMode press KeyDown on last row)");
    } else {
        m.barVisible = false;
        m.impVisible = false;
        m.newVisible = false;
    }
    return m;
}

bool DbsRowCommands::WriteIctsRange(int mode)
{
    // When no function to show the dialog has been set, the dialog is told to close at once.
    // WriteIrmsRange does the same.
    return m_icts.WriteIctsRange(mode, m_ictsDialog, [this](IctsRangeDialog &d) {
        if (m_showIcts)
            m_showIcts(d);
        else
            d.CloseRequested();
    });
}

bool DbsRowCommands::WriteIrmsRange(int mode)
{
    return m_irms.WriteIrmsRange(mode, m_irmsDialog, [this](IrmsRangeDialog &d) {
        if (m_showIrms)
            m_showIrms(d);
        else
            d.CloseRequested();
    });
}

bool DbsRowCommands::Duplicate()
{
    const QString table = m_model.table();
    // IRMS goes through the dialog even for a single row. ICTS does so only in CAS mode 2 with
    // rows selected; in other cases just the current row is copied.
    if (table == QStringLiteral("IRMS"))
        return WriteIrmsRange(IrmsRangeDialog::Duplicate);
    if (table == QStringLiteral("ICTS") && m_model.casMode() == 2 && !m_model.selectedRows().isEmpty())
        return WriteIctsRange(IctsRangeDialog::DuplicateSelection);

    return duplicateCurrent({});
}

// Copies the current row under a new id, with the columns named in changes replaced. The id is
// fetched inside the transaction that also writes the row, so both are given up together on a
// failure.
bool DbsRowCommands::duplicateCurrent(const QHash<QString, Variant> &changes)
{
    DbsGridModel &grid = m_model.grid();
    const QString base = DbsBaseTable(m_model.table());
    const QString idColumn = base + QStringLiteral("_ID");
    if (grid.currentRow() < 0 || !IsInterfaceTableName(base))
        return false;
    PmsDatabase &db = m_model.database();
    if (!db.begin()) {
        DbsWarn(QStringLiteral("The row was not duplicated: ") + db.lastError());
        return false;
    }
    const std::optional<qint64> next = m_model.GetNextTableId(base);
    if (!next) {
        // The reason is kept before the rollback, so that the rollback cannot replace it.
        const QString reason = m_model.nextIdError();
        db.rollBack();
        DbsWarn(QStringLiteral("The row was not duplicated: no new ") + idColumn + QStringLiteral(": ") + reason);
        return false;
    }
    QList<Variant> values;
    for (int c = 0; c < grid.columns().size(); ++c) {
        const QString &name = grid.columns()[c];
        // The new id wins over an entry in changes, and an entry wins over the old value. The
        // values follow the order of the grid's columns.
        values.append(name == idColumn          ? Variant(*next)
                      : changes.contains(name) ? changes.value(name)
                                               : grid.value(grid.currentRow(), c));
    }
    // The proposed row is written and the view read again; a refusal has
    // been shown by then.
    if (!m_model.AddDefaultRow(values)) {
        db.rollBack();
        // The view may already show the proposed row, so it is read again after the rollback to
        // take the row out.
        m_model.RefreshKeepRow();
        return false;
    }
    if (!db.commit()) {
        const QString reason = db.lastError();
        db.rollBack();
        DbsWarn(QStringLiteral("The row was not duplicated: ") + reason);
        m_model.RefreshKeepRow();
        return false;
    }
    // The new row is looked up by its id, as the sort order may put it anywhere. If the view does
    // not show it, the current row stays and the result is still true.
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.value(r, idColumn).toString() == QString::number(*next)) {
            grid.setCurrentRow(r);
            break;
        }
    }
    return true;
}

bool DbsRowCommands::Delete()
{
    const QString table = m_model.table();
    const QString base = DbsBaseTable(table);
    const QString idColumn = base + QStringLiteral("_ID");
    DbsGridModel &grid = m_model.grid();
    // Only the interface tables: the key of a PMS view names no table.
    if (!IsInterfaceTableName(base) || grid.currentRow() < 0)
        return false;
    const QString warningTitle = QStringLiteral("Qor5 warning");
    bool related = false;
    if (table != Root) {
        // With nothing selected, the current row becomes the selection and no question is asked.
        // An existing selection has to be confirmed first.
        if (m_model.selectedRows().isEmpty()) {
            m_model.selectRow(grid.currentRow());
        } else if (DbsWarn(QString::number(m_model.selectedRows().size()) + QStringLiteral(" rows will be deleted!"),
                           DbsBoxOkCancel, warningTitle)
                   != UserPrompt::Ok) {
            return false;
        }
    } else {
        // The answer decides only about the related tables. After No, the ICFG row itself is still
        // deleted.
        related = DbsWarn(QStringLiteral("Do you like delete also the complete database configuration for \"")
                              + grid.currentValue(QStringLiteral("ICFG_LONGDESC")).toString() + QStringLiteral("\"?"),
                          DbsBoxYesNo, warningTitle)
                  == UserPrompt::Yes;
        m_model.selectRow(grid.currentRow());
    }

    QList<DbsStatement> statements;
    // The related tables come first and the ICFG row last. A table named IPRN would give DELETE
    // FROM IPRN WHERE IPRN_ICFG_ID = :IcfgId.
    if (related) {
        const Variant icfgId = grid.currentValue(QStringLiteral("ICFG_ID"));
        for (int i = 1; i <= 15; ++i) {
            const QString r = DbsConfModel::RelatedTable(i);
            statements.append({QStringLiteral("DELETE FROM ") + r + QStringLiteral(" WHERE ") + r
                                   + QStringLiteral("_ICFG_ID = :IcfgId"),
                               {{QStringLiteral("IcfgId"), icfgId}}});
        }
    }
    // The WHERE clause is added with the first id, so at least one row has to be selected by now;
    // this is why the current row is selected above. Two rows give WHERE ... = :Id0 OR ... = :Id1.
    DbsStatement rows{QStringLiteral("DELETE FROM ") + base, {}};
    for (const int r : m_model.selectedRows()) {
        const Variant id = grid.value(r, idColumn);
        // One row without an id stops the whole deletion, before a transaction has begun.
        if (!HasValue(id)) {
            DbsWarn(QStringLiteral("Nothing was deleted: a selected row has no ") + idColumn);
            return false;
        }
        const QString name = QStringLiteral("Id") + QString::number(rows.params.size());
        rows.sql += (rows.params.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" OR ")) + idColumn
                    + QStringLiteral(" = :") + name;
        rows.params.append({name, id});
    }
    statements.append(rows);

    PmsDatabase &db = m_model.database();
    QString reason;
    QString failed;
    if (!db.begin()) {
        reason = db.lastError();
    } else {
        // The first statement that fails ends the loop. A filled reason then skips the commit and
        // leads to the rollback, so either all statements take effect or none.
        for (const DbsStatement &s : statements) {
            SqlResult result;
            if (!db.run(s.sql, s.params, result)) {
                reason = db.lastError();
                failed = s.shown();
                break;
            }
        }
        if (reason.isEmpty() && !db.commit())
            reason = db.lastError();
    }
    if (!reason.isEmpty()) {
        db.rollBack();
        DbsWarn(QStringLiteral("Nothing was deleted: ") + reason
                + (failed.isEmpty() ? QString() : QStringLiteral(" On ExecuteSQL:\"") + failed + QLatin1Char('"')));
        return false;
    }
    // The deleted rows are no longer there to be selected.
    m_model.clearSelection();
    grid.refresh();
    m_model.RefreshKeepRow();
    return true;
}

// For tables other than these two, nothing is written and the result is still true.
bool DbsRowCommands::Modify()
{
    if (m_model.table() == QStringLiteral("IRMS"))
        return WriteIrmsRange(IrmsRangeDialog::Modify);
    if (m_model.table() == QStringLiteral("ICTS"))
        return WriteIctsRange(IctsRangeDialog::ModifySelection);
    return true;
}

bool DbsRowCommands::NewRows()
{
    const QString table = m_model.table();
    if (table == QStringLiteral("IRMS"))
        return WriteIrmsRange(IrmsRangeDialog::AddRange);
    if (isItemizerView()) {
        if (m_nextIdcoRow)
            m_nextIdcoRow();
        return true;
    }
    if (table == QStringLiteral("ICTS") && m_model.casMode() == 2)
        return WriteIctsRange(IctsRangeDialog::AddRange);
    return true;
}

// Adds the next CAS row: it takes the last row that has a CAS type, finds its dial value in the
// prefix list and copies the row with the entry that follows.
bool DbsRowCommands::NextIctsRow()
{
    if (m_model.table() != QStringLiteral("ICTS"))
        return true;
    DbsGridModel &grid = m_model.grid();
    // The view in the order of its key, so that the last row is the newest.
    QString column;
    grid.setSql(DbsToggleColumnSort(grid.sql(), column, m_model.table(), m_model.noHeadSort()));
    m_model.RefreshKeepRow();
    const auto hasType = [&grid](int r) {
        const Variant v = grid.value(r, QStringLiteral("ICTS_CAS_TYPE"));
        // An empty, non-numeric or zero type counts as no type.
        return HasValue(v) && v.numericForm().value_or(0) != 0;
    };
    int row = grid.rows() - 1;
    while (row > 0 && !hasType(row))
        --row;
    // The loop stops at row 0 without testing it, and an empty grid starts at -1, so both cases
    // are settled here. Without a typed row, a row of default values is proposed instead.
    if (row < 0 || !hasType(row)) {
        // A key press: a proposal that fails is told, never thrown on.
        try {
            m_model.SetNewRowDefaults(m_model.table(), m_model.icfgId());
        } catch (const DbsConfError &error) {
            DbsWarn(QStringLiteral("No row was proposed: ") + error.text);
            return false;
        }
        return true;
    }
    // duplicateCurrent copies the grid's current row, so the row found has to become the current
    // one first.
    grid.setCurrentRow(row);
    const auto textOf = [&grid, row](const char *c) {
        const Variant v = grid.value(row, QLatin1String(c));
        return HasValue(v) ? v.toString() : QString();
    };
    const QString dial = textOf("ICTS_CAS_DIAL");
    const QStringList items = DialPrefixItems(2, textOf("ICTS_CAS_PRFX"));
    // Stops one short of the end, so that a next item exists. With the dial values 1, 2 and 3, a
    // row with 2 is copied with 3, while a row with 3 adds nothing. The item's name is cut to 30
    // characters for the description.
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        if (DbsItemValue(items[i]) != dial)
            continue;
        const QString next = items[i + 1];
        return duplicateCurrent({{QStringLiteral("ICTS_CAS_DIAL"), Variant(DbsItemValue(next))},
                                 {QStringLiteral("ICTS_LONGDESC"), Variant(DialItemName(next).left(30))}});
    }
    // No prefix of the list matches, or the row has the last one.
    return true;
}

bool DbsRowCommands::Export()
{
    // The rows go into IRMS through the import mode of its range dialog, whatever table is open.
    return WriteIrmsRange(IrmsRangeDialog::Import);
}

} // namespace qor
