// The grid cell behind a picker.
#include "dbsconf/DbsGridPickCell.h"

#include "core/UserPrompt.h"
#include "dbsconf/DbsConfModel.h"

namespace qor {

namespace {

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
    if (m_openList)
        m_model.setOpenListColumn(QString());
}

void DbsGridPickCell::refreshIfChanged()
{
    DbsGridModel &grid = m_model.grid();
    if (!grid.rowChanged())
        return;
    if (!grid.writeRow()) {
        warn(QStringLiteral("The change was not written: ") + grid.lastError());
        return;
    }
    m_model.RefreshKeepRow();
}

QString DbsGridPickCell::idcoAutoDescription(DbsConfModel &model, const QString &code)
{
    const QString table = model.table();
    QString sql = QStringLiteral("SELECT ZDCO_LONGDESC FROM Y6_QOR_ZDCO_ID WHERE ZDCO_ID=:Code");
    QString key = code;
    const QString account = model.grid().currentValue(QStringLiteral("IDCO_PSAC_ID")).toString();
    if (table.startsWith(QStringLiteral("IDCO_P=E")) && !account.isEmpty()) {
        sql = QStringLiteral("SELECT PSAC_LONGDESC FROM Y6_QOR_PSAC_ID WHERE PSAC_ID=:Code");
        key = account;
    }
    SqlResult result;
    if (!model.database().run(sql, {{QStringLiteral("Code"), Variant(key)}}, result))
        return QString();
    QString text = result.rows.isEmpty() ? QString() : result.rows[0].value(0).toString();
    if (table == QStringLiteral("IDCO"))
        text.prepend(QStringLiteral("Default - "));
    return QLatin1Char('[') + text.left(28) + QLatin1Char(']');
}

} // namespace qor
