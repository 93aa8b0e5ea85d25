// The grid cell behind a picker.
#include "dbsconf/DbsGridPickCell.h"

#include "core/UserPrompt.h"
#include "dbsconf/DbsConfModel.h"

namespace qor {

namespace {

// Lets a picker edit one column of the grid's current row. setValue leaves the text as the grid's
// unwritten change, applyRules then runs the column rules on it, and refreshIfChanged writes what
// is left and re-reads the view. Failures of the last two steps are shown through this message
// box.
void warn(const QString &text)
{
    constexpr int OkWithWarningIcon = 48;
    UserPrompt::current().messageBox(text, OkWithWarningIcon, QStringLiteral("Qor5"));
}

} // namespace

DbsGridPickCell::DbsGridPickCell(DbsConfModel &model, const QString &column, bool openList)
    : m_model(model), m_column(column), m_openList(openList)
{
}

QString DbsGridPickCell::value(const QString &column) const
{
    return m_model.grid().currentValue(column).toString();
}

void DbsGridPickCell::setValue(const QString &column, const QString &text)
{
    DbsGridModel &grid = m_model.grid();
    const int at = grid.columnIndex(column);
    if (at < 0 || grid.currentRow() < 0)
        return;
    grid.setPending(grid.currentRow(), at, Variant(text));
}

void DbsGridPickCell::applyRules()
{
    DbsGridModel &grid = m_model.grid();
    const int column = grid.columnIndex(m_column);
    if (column < 0 || grid.currentRow() < 0)
        return;
    // The stored value is needed here, since setValue may already have covered it with the picked
    // one.
    const Variant old = grid.storedValue(grid.currentRow(), column);
    bool cancel = true; // a picker calls
    if (m_openList)
        m_model.setOpenListColumn(m_column);
    try {
        m_model.ApplyCellRules(column, old, cancel);
    } catch (const DbsConfError &error) {
        // A rule that failed writes nothing.
        grid.dropChange();
        warn(error.text);
    }
    // Reached after a failed rule too, so the model does not go on treating the column as open in
    // the list.
    if (m_openList)
        m_model.setOpenListColumn(QString());
}

void DbsGridPickCell::refreshIfChanged()
{
    DbsGridModel &grid = m_model.grid();
    if (!grid.rowChanged())
        return;
    // A refused write keeps the change in the grid and skips the re-read.
    if (!grid.writeRow()) {
        warn(QStringLiteral("The change was not written: ") + grid.lastError());
        return;
    }
    m_model.RefreshKeepRow();
}

QString DbsGridPickCell::idcoAutoDescription(DbsConfModel &model, const QString &code)
{
    Q_UNUSED(code); // the current row holds the code the list wrote
    try {
        return model.IdcoDepartmentDescription();
    } catch (const DbsConfError &) {
        return QString();
    }
}

} // namespace qor
