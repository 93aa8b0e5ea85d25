// The extension range writer: the dialog prepared from the current row,
// then one bound statement per row inside one transaction, the progress in
// the window's caption.
#include "dbsconf/IrmsRangeWriter.h"

#include "actions/CodeTexts.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"

namespace qor {

namespace {

// Prepares the range dialog from the grid, then turns its answers into one INSERT or UPDATE per
// row. WriteIrmsRange fills the dialog, waits for the show callback and passes on to Write only
// when the dialog was applied and covers rows. Write reads the shared choices once into a Common,
// fills a RowValues for each row according to the mode and runs the matching statement. The
// statements run between one begin and one commit, and fail ends a run from inside that stretch.
// The row cap and the start number are checked before begin, so those refusals need no rollback.
QString textOf(const Variant &v)
{
    return HasValue(v) ? v.toString() : QString();
}

// The order must match the Right enum, because the dialog's rights are filled by using the same
// index for both. The enum has Dnd before Mr, while the statements below list Mr first; those bind
// by name and do not depend on the order.
const char *const RightColumns[IrmsRangeDialog::RightCount] = {"IRMS_AL_COS", "IRMS_AL_ML", "IRMS_AL_DND",
                                                               "IRMS_AL_MR",  "IRMS_AL_VR", "IRMS_AL_TV",
                                                               "IRMS_AL_WAK"};

} // namespace

IrmsRangeWriter::IrmsRangeWriter(DbsConfModel &model)
    : m_model(model)
{
}

DbsStatement IrmsRangeWriter::InsertStatement(const Common &c, const RowValues &row)
{
    using R = IrmsRangeDialog;
    // The IRMS_ST_ columns of a new row start as a literal '0', while the chosen rights go into
    // the IRMS_AL_ columns. Columns and values are built as two texts so that the mask can be
    // added to both at the end.
    QString sql = QStringLiteral(
        "INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE, IRMS_EXT_NUM, IRMS_EXT_TYPE,"
        " IRMS_ST_COS, IRMS_AL_COS, IRMS_ST_ML, IRMS_AL_ML, IRMS_ST_MR, IRMS_AL_MR, IRMS_ST_DND, IRMS_AL_DND,"
        " IRMS_ST_VR, IRMS_AL_VR, IRMS_ST_TV, IRMS_AL_TV, IRMS_AL_WAK, IRMS_SHORTDESC");
    QString values = QStringLiteral(
        ") VALUES (:Id, :IcfgId, :Io, :DestId, :DestType, :ExtNum, :ExtType, '0', :Cos, '0', :Ml, '0', :Mr, '0', :Dnd,"
        " '0', :Vr, '0', :Tv, :Wak, :ShortDesc");
    QList<SqlParam> params{{QStringLiteral("Id"), row.id},
                           {QStringLiteral("IcfgId"), Variant(c.icfgId)},
                           {QStringLiteral("Io"), Variant(qint64(c.io))},
                           {QStringLiteral("DestId"), row.destId},
                           {QStringLiteral("DestType"), row.destType},
                           {QStringLiteral("ExtNum"), Variant(row.extNum)},
                           {QStringLiteral("ExtType"), Variant(c.extType)},
                           {QStringLiteral("Cos"), Variant(qint64(c.rights[R::Cos]))},
                           {QStringLiteral("Ml"), Variant(qint64(c.rights[R::Ml]))},
                           {QStringLiteral("Mr"), Variant(qint64(c.rights[R::Mr]))},
                           {QStringLiteral("Dnd"), Variant(qint64(c.rights[R::Dnd]))},
                           {QStringLiteral("Vr"), Variant(qint64(c.rights[R::Vr]))},
                           {QStringLiteral("Tv"), Variant(qint64(c.rights[R::Tv]))},
                           {QStringLiteral("Wak"), Variant(qint64(c.rights[R::Wak]))},
                           {QStringLiteral("ShortDesc"), Variant(row.shortDesc)}};
    // A mask that is no number is left out altogether, so the column takes the table's default. An
    // update writes null instead.
    if (HasNumber(c.mask, false)) {
        sql += QStringLiteral(", IRMS_DIAL_MSK");
        values += QStringLiteral(", :Mask");
        params.append({QStringLiteral("Mask"), c.mask});
    }
    return {sql + values + QLatin1Char(')'), params};
}

DbsStatement IrmsRangeWriter::UpdateStatement(const Common &c, const RowValues &row, const QString &modifyDest)
{
    using R = IrmsRangeDialog;
    // Both description choices write IRMS_SHORTDESC and leave the extension number alone; any
    // other choice does the reverse. The caller must have filled the matching field of the row.
    const bool desc = modifyDest == R::ExtToDesc || modifyDest == R::DescToDesc;
    QString sql = QStringLiteral("UPDATE IRMS SET ");
    QList<SqlParam> params;
    if (desc) {
        sql += QStringLiteral("IRMS_SHORTDESC = :ShortDesc");
        params.append({QStringLiteral("ShortDesc"), Variant(row.shortDesc)});
    } else {
        sql += QStringLiteral("IRMS_EXT_NUM = :ExtNum");
        params.append({QStringLiteral("ExtNum"), Variant(row.extNum)});
    }
    sql += QStringLiteral(", IRMS_EXT_TYPE = :ExtType, IRMS_AL_COS = :Cos, IRMS_AL_ML = :Ml, IRMS_AL_MR = :Mr,"
                          " IRMS_AL_DND = :Dnd, IRMS_AL_VR = :Vr, IRMS_AL_TV = :Tv, IRMS_AL_WAK = :Wak,"
                          " IRMS_DIAL_MSK = :Mask, IRMS_IO = :Io WHERE IRMS_ID = :Id");
    params.append({QStringLiteral("ExtType"), Variant(c.extType)});
    params.append({QStringLiteral("Cos"), Variant(qint64(c.rights[R::Cos]))});
    params.append({QStringLiteral("Ml"), Variant(qint64(c.rights[R::Ml]))});
    params.append({QStringLiteral("Mr"), Variant(qint64(c.rights[R::Mr]))});
    params.append({QStringLiteral("Dnd"), Variant(qint64(c.rights[R::Dnd]))});
    params.append({QStringLiteral("Vr"), Variant(qint64(c.rights[R::Vr]))});
    params.append({QStringLiteral("Tv"), Variant(qint64(c.rights[R::Tv]))});
    params.append({QStringLiteral("Wak"), Variant(qint64(c.rights[R::Wak]))});
    // The column is always part of the update, so an empty mask clears the one stored in the row.
    params.append({QStringLiteral("Mask"), HasValue(c.mask) ? c.mask : Variant::null()});
    params.append({QStringLiteral("Io"), Variant(qint64(c.io))});
    params.append({QStringLiteral("Id"), row.id});
    return {sql, params};
}

bool IrmsRangeWriter::WriteIrmsRange(int mode, IrmsRangeDialog &dialog,
                                     const std::function<void(IrmsRangeDialog &)> &show)
{
    using R = IrmsRangeDialog;
    m_report.clear();
    m_progress.clear();
    // An unknown mode counts as a run with nothing to do, so the result is true and no report is
    // left.
    if (mode < R::Import || mode > R::Duplicate)
        return true;
    DbsGridModel &grid = m_model.grid();
    // With nothing selected the current row becomes the selection, so that the count below and the
    // rows visited in Write agree.
    if (m_model.selectedRows().isEmpty())
        m_model.selectRow(grid.currentRow());
    const qint64 selected = m_model.selectedRows().size();
    const int current = grid.currentRow();
    // The example follows the row that was current when the dialog opened.
    const auto cellOf = [&grid, current](const char *column) {
        // The row number is captured by value and the cell is read at each call. The grid is held
        // by reference and must outlive the dialog's use of this callable.
        return [&grid, current, column] { return grid.value(current, QLatin1String(column)); };
    };
    qint64 rows = selected;
    switch (mode) {
    case R::Import:
        dialog.Init(rows, cellOf("ROOM_NUM"), R::Import, Variant(), Variant(QStringLiteral("R")));
        break;
    case R::AddRange:
        // Init works out the count of an added range itself; the selection plays no part in it.
        rows = 0;
        dialog.Init(rows, {}, R::AddRange, Variant(), Variant(QStringLiteral("H")));
        break;
    default: {
        // Modify and Duplicate share this branch: the dialog opens with the current row's
        // settings, and a cell without a value is shown as the text for 0.
        dialog.Init(rows, cellOf("IRMS_EXT_NUM"), mode, grid.value(current, QStringLiteral("IRMS_SHORTDESC")),
                    grid.value(current, QStringLiteral("IRMS_EXT_TYPE")));
        const Variant io = grid.value(current, QStringLiteral("IRMS_IO"));
        dialog.io = IrmsIoToStr(HasValue(io) ? io : Variant(qint64(0)));
        for (int r = 0; r < R::RightCount; ++r) {
            const Variant right = grid.value(current, QLatin1String(RightColumns[r]));
            dialog.rights[r] = IrmsCosToStr(HasValue(right) ? right : Variant(qint64(0)));
        }
        dialog.mask = textOf(grid.value(current, QStringLiteral("IRMS_DIAL_MSK")));
        break;
    }
    }
    show(dialog);
    // Closing the dialog without applying it, or applying an empty range, is no failure: nothing
    // is written and the result is true.
    if (!dialog.Apply() || dialog.RowCount() <= 0)
        return true;
    return Write(mode, dialog);
}

bool IrmsRangeWriter::fail(const QString &reason, const QString &statement)
{
    PmsDatabase &db = m_model.database();
    // The rollback comes first, so the transaction is over before the warning is shown and before
    // the grid is read again.
    db.rollBack();
    m_report = QStringLiteral("Nothing was written: ") + reason;
    if (!statement.isEmpty())
        m_report += QStringLiteral(" On ExecuteSQL:\"") + statement + QLatin1Char('"');
    // The progress text is replaced by the model's own caption, which would otherwise stay at the
    // last percentage.
    m_model.setWindowCaption(m_model.caption());
    DbsWarn(m_report);
    m_model.RefreshKeepRow();
    // The result is false in every case, so callers can leave with a single return.
    return false;
}

bool IrmsRangeWriter::Write(int mode, IrmsRangeDialog &dialog)
{
    using R = IrmsRangeDialog;
    const qint64 count = dialog.RowCount();
    // The cap is checked before the transaction begins, so an oversized range costs no database
    // work.
    if (count > MaxRangeRows) {
        m_report = QStringLiteral("A run writes at most ") + QString::number(MaxRangeRows)
                   + QStringLiteral(" rows; nothing was written for ") + QString::number(count) + QStringLiteral(".");
        DbsWarn(m_report);
        return false;
    }
    // The first number of an added range; a text that is no number starts at
    // 0, and one so large that the range's numbers would pass 64 bits writes
    // nothing.
    qint64 startNumber = 0;
    if (mode == R::AddRange) {
        const Variant start(dialog.StartExtNum());
        const std::optional<qint64> first
            = HasNumber(start, true) ? RoundToInteger<qint64>(start) : std::optional<qint64>(0);
        // Subtracting the count from the maximum tests the limit without an overflow of its own.
        // Once this holds, startNumber + i fits for each i below count.
        if (!first || *first > std::numeric_limits<qint64>::max() - count) {
            m_report = QStringLiteral("The first extension number ") + dialog.StartExtNum()
                       + QStringLiteral(" is too large; nothing was written.");
            DbsWarn(m_report);
            return false;
        }
        startNumber = *first;
    }
    // These values are the same for each row of the run and are converted once, before the loop.
    Common c;
    c.icfgId = m_model.icfgId();
    c.extType = dialog.type + dialog.typeExtension;
    c.io = StrToIrmsIo(dialog.io);
    for (int r = 0; r < R::RightCount; ++r)
        c.rights[r] = StrToIrmsCos(dialog.rights[r]);
    c.mask = DbsNumberValue(dialog.mask);
    // A missing mask is made an explicit null, which InsertStatement leaves out and
    // UpdateStatement writes.
    if (!HasValue(c.mask))
        c.mask = Variant::null();
    const QString modifyDest = dialog.modifyDest();

    DbsGridModel &grid = m_model.grid();
    // The list is a copy, so the rows to visit stay fixed for the whole run.
    const QList<int> selected = m_model.selectedRows();
    const QString runCaption = dialog.caption();
    const auto showProgress = [&](int percent) {
        const QString caption = runCaption + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
        m_progress.append(caption);
        m_model.setWindowCaption(caption);
    };
    showProgress(0);
    int percent = 0;

    PmsDatabase &db = m_model.database();
    if (!db.begin())
        return fail(db.lastError(), QString());
    // One record is reused for all rows, so each mode must set the fields its statement reads.
    // Modify sets only the description or only the number, which is enough because modifyDest does
    // not change during the run.
    RowValues row;
    Variant lastId;
    for (qint64 i = 0; i < count; ++i) {
        // The id is stored in the row only on success; on failure the caller ends the run with the
        // model's error text.
        const auto newId = [&]() -> bool {
            const std::optional<qint64> id = m_model.GetNextTableId(QStringLiteral("IRMS"));
            if (id)
                row.id = Variant(*id);
            return id.has_value();
        };
        // An added range has no grid rows behind it and may be longer than the selection, so -1
        // stands for "no row".
        const int r = i < selected.size() ? selected[int(i)] : -1;
        const auto cell = [&grid, r](const char *column) { return grid.value(r, QLatin1String(column)); };
        // The other modes need a source row. When the selection ends before the count does, the
        // loop stops and the rows written so far are committed.
        if (mode != R::AddRange && r < 0)
            break;
        switch (mode) {
        case R::Import:
            if (!newId())
                return fail(QStringLiteral("No new IRMS_ID: ") + m_model.nextIdError(), QString());
            row.destType = cell("DEST_TYPE");
            row.destId = cell("DEST_ID");
            row.shortDesc = textOf(cell("DESCRIPTION"));
            row.extNum = textOf(dialog.GetModifiedExtNum(cell("ROOM_NUM")));
            break;
        case R::AddRange:
            if (!newId())
                return fail(QStringLiteral("No new IRMS_ID: ") + m_model.nextIdError(), QString());
            // A new house extension has no other destination: it gets type -1 and its own id as
            // destination id. The id must therefore be fetched first.
            row.destType = Variant(qint64(-1));
            row.destId = row.id;
            // The rule is applied to each number in turn: from 801 the third row has i = 2 and
            // number 803, which a prefix "9" makes "9803", described as "Ext. 9803".
            row.extNum = textOf(dialog.GetModifiedExtNum(Variant(startNumber + i)));
            row.shortDesc = QStringLiteral("Ext. ") + row.extNum;
            break;
        case R::Modify:
            row.id = cell("IRMS_ID");
            // A null id would match no row in the WHERE clause, and the update would change
            // nothing without an error, so the run is refused.
            if (!HasValue(row.id))
                return fail(QStringLiteral("A selected row has no IRMS_ID"), QString());
            // Both description choices write to the same column and differ only in their input,
            // the extension number or the present description.
            if (modifyDest == R::ExtToDesc)
                row.shortDesc = textOf(dialog.GetModifiedExtNum(cell("IRMS_EXT_NUM")));
            else if (modifyDest == R::DescToDesc)
                row.shortDesc = textOf(dialog.GetModifiedExtNum(cell("IRMS_SHORTDESC")));
            else
                row.extNum = textOf(dialog.GetModifiedExtNum(cell("IRMS_EXT_NUM")));
            break;
        default:
            if (!newId())
                return fail(QStringLiteral("No new IRMS_ID: ") + m_model.nextIdError(), QString());
            row.extNum = textOf(dialog.GetModifiedExtNum(cell("IRMS_EXT_NUM")));
            row.destType = cell("IRMS_DEST_TYPE");
            // A duplicated house extension must point to itself and not to the row it was copied
            // from, so it takes the new id and a description made from the new number. Other rows
            // keep their destination and description.
            if (HasValue(row.destType) && row.destType.toString() == QStringLiteral("-1")) {
                row.destId = row.id;
                row.shortDesc = QStringLiteral("Ext. ") + row.extNum;
            } else {
                row.destId = cell("IRMS_DEST_ID");
                row.shortDesc = textOf(cell("IRMS_SHORTDESC"));
            }
            break;
        }
        // The cut is made after the rule, so a prefix or suffix cannot push the description past
        // the limit.
        row.shortDesc = row.shortDesc.left(m_shortDescLen);
        const DbsStatement statement
            = mode == R::Modify ? UpdateStatement(c, row, modifyDest) : InsertStatement(c, row);
        SqlResult result;
        if (!db.run(statement.sql, statement.params, result))
            return fail(db.lastError(), statement.shown());
        // Set only after the statement succeeded; the last such row is the one looked up in the
        // grid at the end.
        lastId = row.id;
        // Integer division gives the share of rows before this one: three rows give 0, 33 and 66,
        // and 100 is not reached. The caption is renewed only when the percentage changes, which
        // limits the updates in a long run.
        const int q = int((i * 100) / count);
        if (q != percent) {
            percent = q;
            showProgress(percent);
        }
    }
    // A refused commit is treated like a refused row: it is rolled back and reported, but without
    // a statement text.
    if (!db.commit())
        return fail(db.lastError(), QString());
    m_model.setWindowCaption(m_model.caption());

    // The written rows can be found only when the grid shows IRMS itself. With another table, or
    // when no row was written, the grid is left as it is.
    if (m_model.table() == QStringLiteral("IRMS") && HasValue(lastId)) {
        // The reload has to come before the search, because newly inserted rows are not in the
        // grid until then.
        m_model.RefreshKeepRow();
        const QString key = DbsIdColumn(m_model.table());
        for (int g = 0; g < grid.rows(); ++g) {
            // The ids are compared as text, so a cell holding the id in another numeric type still
            // matches. Without a match the current row stays where the reload left it.
            if (grid.value(g, key).toString() == lastId.toString()) {
                grid.setCurrentRow(g);
                break;
            }
        }
    }
    return true;
}

} // namespace qor
