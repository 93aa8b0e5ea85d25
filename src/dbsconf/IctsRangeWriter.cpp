// The call-accounting range writer: the dialog filled from the current row,
// then one bound statement per row inside one transaction.
#include "dbsconf/IctsRangeWriter.h"

#include "core/ValueTests.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DialPrefixList.h"

namespace qor {

namespace {

// Blanks around the text do not matter. zeroOk is handed on to HasNumber: the callers pass true
// for the call-accounting type and the VIP code, and false for the tariff group, the unit time and
// the grace time.
bool readsAsNumber(const QString &text, bool zeroOk)
{
    return HasNumber(Variant(text.trimmed()), zeroOk);
}

// A cell without a value becomes "", so the code below can compare and assign plain texts.
QString textOf(const Variant &v)
{
    return HasValue(v) ? v.toString() : QString();
}

} // namespace

IctsRangeWriter::IctsRangeWriter(DbsConfModel &model)
    : m_model(model)
{
}

// Fills the dialog from the current row. An unknown mode returns false before the selection or the
// dialog is touched. Init() comes last because in the add mode it counts the range set here.
bool IctsRangeWriter::Prepare(int mode, IctsRangeDialog &dialog)
{
    if (mode != IctsRangeDialog::AddRange && mode != IctsRangeDialog::ModifySelection
        && mode != IctsRangeDialog::DuplicateSelection)
        return false;
    DbsGridModel &grid = m_model.grid();
    // With nothing selected the current row is selected, because the row count further down is the
    // size of the selection.
    if (m_model.selectedRows().isEmpty())
        m_model.selectRow(grid.currentRow());
    const auto cell = [&grid](const char *column) { return textOf(grid.currentValue(QLatin1String(column))); };

    // The items are built without an access code; the code is joined to them when they are
    // compared or written. They must be set before the range, since the setters refuse an index
    // outside the list.
    dialog.setDialItems(DialPrefixItems(2, QString()));
    dialog.casType = cell("ICTS_CAS_TYPE");
    dialog.trunk = cell("ICTS_CAS_TRUNK");
    dialog.prfx = cell("ICTS_CAS_PRFX");
    dialog.time = cell("ICTS_CAS_TIME");
    dialog.grace = cell("ICTS_CAS_GRACE");

    if (mode == IctsRangeDialog::AddRange) {
        const QString dial = cell("ICTS_CAS_DIAL");
        const QStringList &items = dialog.dialItems();
        qsizetype own = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The stored number includes the access code: prefix 0 and the item value 0049 match a
            // stored 00049. The first match is taken.
            if (dialog.prfx + DbsItemValue(items[i]) == dial) {
                own = i;
                break;
            }
        }
        // When the row's number is not in the list, or is its last item, no next prefix exists and
        // the whole list is offered instead.
        if (own >= 0 && own + 1 < items.size()) {
            // A range of one row: the prefix after the row's own.
            dialog.setDialStop(int(own + 1));
            // The stop was set first on purpose. setDialItems() left both ends at 0, so setting
            // the start to 5 first would pull it back to 0, and the range would then cover six
            // rows instead of one.
            dialog.setDialStart(int(own + 1));
        } else {
            dialog.setDialStop(int(items.size() - 1));
            dialog.setDialStart(0);
        }
        dialog.dialEnabled = true;
    } else {
        dialog.dialEnabled = false;
    }

    const Variant vip = grid.currentValue(QStringLiteral("ICTS_VIP"));
    // The VIP field is open only if the current row has a VIP value and the model's vipCt() holds.
    dialog.vipEnabled = HasValue(vip) && m_model.vipCt();
    if (dialog.vipEnabled)
        dialog.vip = vip.toString();

    PmsDatabase &db = m_model.database();
    const QList<SqlParam> icfg = {{QStringLiteral("IcfgId"), Variant(m_model.icfgId())}};
    const QString rowType = cell("ICTS_EXT_TYPE");
    // The blank type and H are offered even if the query fails. The query leaves H out so that it
    // is not listed twice.
    dialog.typeItems = {QString(), QStringLiteral("H")};
    SqlResult types;
    if (db.run(QStringLiteral("SELECT DISTINCT IRMS_EXT_TYPE FROM IRMS WHERE IRMS_ICFG_ID = :IcfgId"
                              " AND (IRMS_IO = 1 OR IRMS_IO = 0) AND IRMS_EXT_TYPE <> 'H'"),
               icfg, types)) {
        for (const QList<Variant> &row : types.rows)
            dialog.typeItems.append(textOf(row.value(0)));
    }
    // A type that is not in the list is not preset.
    if (dialog.typeItems.contains(rowType))
        dialog.type = rowType;

    // The inactive item has the value "", which reads as no tariff group when the row is written.
    dialog.icttItems = {QStringLiteral("Inactive = \"\"")};
    dialog.ictt.clear();
    const QString rowTariff = cell("ICTS_ICTT_ID");
    SqlResult tariffs;
    if (db.run(QStringLiteral("SELECT ICTT_ID, ICTT_LONGDESC FROM ICTT WHERE ICTT_ICFG_ID = :IcfgId ORDER BY ICTT_ID"),
               icfg, tariffs)) {
        for (const QList<Variant> &row : tariffs.rows) {
            const QString item = QLatin1Char('"') + textOf(row.value(1)) + QStringLiteral("\" - ICTT_ID = ")
                                 + textOf(row.value(0));
            dialog.icttItems.append(item);
            // The row's tariff group is found by its key, the value behind " = ", not by its
            // description.
            if (!rowTariff.isEmpty() && DbsItemValue(item) == rowTariff)
                dialog.ictt = item;
        }
    }
    // No tariff group in the row, or one the query did not return, falls back to the inactive
    // item.
    if (dialog.ictt.isEmpty())
        dialog.ictt = dialog.icttItems.first();

    // Init() may replace this count with the size of the prefix range. The dialog keeps the
    // result, and Write() reads it from there.
    int rows = int(m_model.selectedRows().size());
    dialog.Init(rows, mode);
    return true;
}

// show must not return before the user is done, because Write() tests the applied flag right after
// it. An unknown mode returns true without showing the dialog.
bool IctsRangeWriter::WriteIctsRange(int mode, IctsRangeDialog &dialog,
                                     const std::function<void(IctsRangeDialog &)> &show)
{
    m_report.clear();
    if (!Prepare(mode, dialog))
        return true;
    show(dialog);
    return Write(mode, dialog);
}

// A tariff group, type, time, grace or VIP text that does not read as a number leaves its column
// out of the statement, so the database decides what the new row holds there. UpdateStatement()
// instead writes a fallback for the first four.
DbsStatement IctsRangeWriter::InsertStatement(qint64 id, qint64 icfgId, const Values &v, const QString &dial,
                                              const QString &desc, bool vipCt)
{
    QStringList columns{QStringLiteral("ICTS_ID")};
    QList<SqlParam> params{{QStringLiteral("Id"), Variant(id)}};
    // Appends a column and its parameter together, which keeps the two lists the same length and
    // in the same order.
    const auto add = [&](const char *column, const char *name, const Variant &value) {
        columns.append(QLatin1String(column));
        params.append({QLatin1String(name), value});
    };
    if (icfgId != 0)
        add("ICTS_ICFG_ID", "IcfgId", Variant(icfgId));
    if (readsAsNumber(v.icttId, false))
        add("ICTS_ICTT_ID", "IcttId", DbsNumberValue(v.icttId));
    add("ICTS_EXT_TYPE", "ExtType", Variant(v.extType));
    if (readsAsNumber(v.casType, true))
        add("ICTS_CAS_TYPE", "CasType", DbsNumberValue(v.casType));
    add("ICTS_CAS_TRUNK", "Trunk", Variant(v.trunk));
    add("ICTS_CAS_PRFX", "Prfx", Variant(v.prfx));
    add("ICTS_CAS_DIAL", "Dial", Variant(dial));
    if (readsAsNumber(v.time, false))
        add("ICTS_CAS_TIME", "UnitTime", DbsNumberValue(v.time));
    if (readsAsNumber(v.grace, false))
        add("ICTS_CAS_GRACE", "Grace", DbsNumberValue(v.grace));
    add("ICTS_LONGDESC", "LongDesc", Variant(desc));
    if (vipCt && readsAsNumber(v.vip, true))
        add("ICTS_VIP", "Vip", DbsNumberValue(v.vip));
    // The placeholders are made from the parameters, so they follow the order of the columns
    // without a second list to maintain.
    QStringList names;
    for (const SqlParam &p : params)
        names.append(QLatin1Char(':') + p.name);
    return {QStringLiteral("INSERT INTO ICTS (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
            params};
}

// Rewrites the columns named here in one row; the description and the interface key stay as they
// are.
DbsStatement IctsRangeWriter::UpdateStatement(const Variant &id, const Values &v, const QString &dial, bool vipCt)
{
    QString sql = QStringLiteral("UPDATE ICTS SET ICTS_EXT_TYPE = :ExtType, ICTS_CAS_TRUNK = :Trunk,"
                                 " ICTS_CAS_PRFX = :Prfx, ICTS_CAS_DIAL = :Dial");
    QList<SqlParam> params{{QStringLiteral("ExtType"), Variant(v.extType)},
                           {QStringLiteral("Trunk"), Variant(v.trunk)},
                           {QStringLiteral("Prfx"), Variant(v.prfx)},
                           {QStringLiteral("Dial"), Variant(dial)}};
    // A VIP text that is no number leaves the stored VIP code alone, whereas the fields below are
    // overwritten in any case.
    if (vipCt && readsAsNumber(v.vip, true)) {
        sql += QStringLiteral(", ICTS_VIP = :Vip");
        params.append({QStringLiteral("Vip"), DbsNumberValue(v.vip)});
    }
    sql += QStringLiteral(", ICTS_CAS_TYPE = :CasType, ICTS_ICTT_ID = :IcttId, ICTS_CAS_TIME = :UnitTime,"
                          " ICTS_CAS_GRACE = :Grace WHERE ICTS_ID = :Id");
    // Text that reads as no number is replaced: the type becomes 0, the unit time 60, and the
    // tariff group and the grace time null.
    params.append({QStringLiteral("CasType"),
                   readsAsNumber(v.casType, true) ? DbsNumberValue(v.casType) : Variant(qint64(0))});
    params.append(
        {QStringLiteral("IcttId"), readsAsNumber(v.icttId, false) ? DbsNumberValue(v.icttId) : Variant::null()});
    params.append(
        {QStringLiteral("UnitTime"), readsAsNumber(v.time, false) ? DbsNumberValue(v.time) : Variant(qint64(60))});
    params.append({QStringLiteral("Grace"), readsAsNumber(v.grace, false) ? DbsNumberValue(v.grace) : Variant::null()});
    params.append({QStringLiteral("Id"), id});
    return {sql, params};
}

bool IctsRangeWriter::Write(int mode, const IctsRangeDialog &dialog)
{
    m_report.clear();
    // True here means that nothing had to be done, not that something was written; false is kept
    // for a failed run.
    if (!dialog.Apply() || dialog.RowCount() < 1)
        return true;
    if (mode != IctsRangeDialog::AddRange && mode != IctsRangeDialog::ModifySelection
        && mode != IctsRangeDialog::DuplicateSelection)
        return true;
    Values v;
    v.extType = dialog.type;
    // The dialog holds the whole list item, and only the key behind " = " is written. The inactive
    // item gives "".
    v.icttId = DbsItemValue(dialog.ictt);
    v.vip = dialog.vip;
    v.casType = dialog.casType;
    v.trunk = dialog.trunk;
    v.prfx = dialog.prfx;
    v.time = dialog.time;
    v.grace = dialog.grace;
    const bool vipCt = m_model.vipCt();

    // The rows of the run are read before anything is written.
    struct Row
    {
        Variant id;
        QString dial;
        QString desc;
    };
    QList<Row> rows;
    DbsGridModel &grid = m_model.grid();
    if (mode == IctsRangeDialog::AddRange) {
        for (int j = 0; j < dialog.RowCount(); ++j) {
            // value() gives an empty text for an index outside the list, and the run then ends
            // there.
            const QString item = dialog.dialItems().value(dialog.dialStart() + j);
            if (item.isEmpty())
                break;
            // The id stays empty, as a new one is fetched when the row is written. The item's name
            // becomes the description.
            rows.append({Variant(), v.prfx + DbsItemValue(item), DialItemName(item)});
        }
    } else {
        const QList<int> selected = m_model.selectedRows();
        // Bounded by the selection as well as by the count, because the selection is read again
        // here and may be shorter.
        for (int j = 0; j < dialog.RowCount() && j < selected.size(); ++j) {
            const int r = selected[j];
            // Only an access code in front is replaced; a dialled number that
            // does not begin with it gets the new one in front of all of it.
            const QString dial = MoveDialPrefix(textOf(grid.value(r, QStringLiteral("ICTS_CAS_DIAL"))),
                                                textOf(grid.value(r, QStringLiteral("ICTS_CAS_PRFX"))), v.prfx);
            rows.append({grid.value(r, QStringLiteral("ICTS_ID")), dial,
                         textOf(grid.value(r, QStringLiteral("ICTS_LONGDESC")))});
        }
    }

    PmsDatabase &db = m_model.database();
    QString failed;
    // A text in reason marks the run as failed: it prevents the commit and leads to the rollback.
    // Each new way to fail inside the loop must set it before leaving. failed is filled only when
    // a statement itself was refused.
    QString reason;
    Variant lastKey;
    if (!db.begin()) {
        reason = db.lastError();
    } else {
        for (const Row &row : rows) {
            DbsStatement statement;
            if (mode == IctsRangeDialog::ModifySelection) {
                // Without its key the row cannot be addressed, and the whole run is given up,
                // including the rows already updated.
                if (!HasValue(row.id)) {
                    reason = QStringLiteral("A selected row has no ICTS_ID");
                    break;
                }
                statement = UpdateStatement(row.id, v, row.dial, vipCt);
                lastKey = row.id;
            } else {
                // Ids are fetched one at a time, each after the insert before it has run in this
                // transaction.
                const std::optional<qint64> id = m_model.GetNextTableId(QStringLiteral("ICTS"));
                if (!id) {
                    reason = QStringLiteral("No new ICTS_ID: ") + m_model.nextIdError();
                    break;
                }
                // Adding and duplicating share this statement. A duplicate keeps the dialled
                // number and description of its source row, with the access code exchanged, and
                // takes the other fields from the dialog.
                statement = InsertStatement(*id, m_model.icfgId(), v, row.dial, row.desc, vipCt);
                lastKey = Variant(*id);
            }
            SqlResult result;
            if (!db.run(statement.sql, statement.params, result)) {
                failed = statement.shown();
                reason = db.lastError();
                break;
            }
        }
        // A commit that fails is handled like a refused statement.
        if (reason.isEmpty() && !db.commit())
            reason = db.lastError();
    }
    if (!reason.isEmpty()) {
        // Also reached when begin() failed. The grid is read again before returning, so that it
        // shows what the database holds.
        db.rollBack();
        m_report = QStringLiteral("Nothing was written: ") + reason;
        if (!failed.isEmpty())
            m_report += QStringLiteral(" On ExecuteSQL:\"") + failed + QLatin1Char('"');
        DbsWarn(m_report);
        m_model.RefreshKeepRow();
        return false;
    }

    // The grid is renewed only if it shows ICTS and at least one row was written. lastKey is the
    // key of the last row, which then becomes the current one.
    if (m_model.table() == QStringLiteral("ICTS") && HasValue(lastKey)) {
        m_model.RefreshKeepRow();
        const QString key = DbsIdColumn(m_model.table());
        for (int r = 0; r < grid.rows(); ++r) {
            // Compared as text, so the key matches whatever number type the grid holds. If no row
            // has it, the current row stays where the refresh left it.
            if (grid.value(r, key).toString() == lastKey.toString()) {
                grid.setCurrentRow(r);
                break;
            }
        }
    }
    return true;
}

} // namespace qor
