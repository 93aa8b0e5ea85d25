// The database configuration editor's value editing: cell rules and the keys of the grid.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModelInternal.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsTableCheck.h"
#include "dbsconf/IdcoCloner.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "server/PmsMisc.h"
#include "server/SvrIdrfSql.h"
#include "xml/XmlConfigModule.h"

namespace qor {

using namespace dbsconfmodel;

// ---- Editing ----

bool DbsConfModel::EditCell(int row, int column, const Variant &value)
{
    // A row or column outside the grid is refused here, before anything is touched, and without a
    // message.
    if (row < 0 || row >= m_grid.rows() || column < 0 || column >= m_grid.columns().size())
        return false;
    if (!m_allowUpdate)
        return false;
    // The rules take their row from the grid's current row and not from a parameter, so it has to
    // be set before ApplyCellRules() runs.
    m_grid.setCurrentRow(row);
    // The old value is read before the new one becomes pending, because the rules compare the two.
    const Variant old = m_grid.storedValue(row, column);
    m_grid.setPending(row, column, value);
    bool cancel = false;
    try {
        // Rules may set further columns of the same row as pending. The single writeRow() below
        // then stores the typed value and its consequences together.
        ApplyCellRules(column, old, cancel);
    } catch (const DbsConfError &error) {
        // A rule that failed writes nothing.
        m_grid.dropChange();
        warn(error.text);
        return false;
    }
    // A cancelled edit has already been dropped by the rules, which may have stored it through an
    // UPDATE of their own. False therefore does not prove that the database is unchanged.
    if (cancel)
        return false;
    if (!m_grid.writeRow()) {
        warn(QStringLiteral("The change was not written: ") + m_grid.lastError());
        return false;
    }
    emit changed();
    return true;
}

// Runs the rules in a fixed order, and the first one that applies ends the method. A rule answers
// in one of three ways: it sets pending values for EditCell() to write, it sets cancel after
// dropping the edit itself, or it throws DbsConfError, upon which EditCell() drops the change and
// shows the text.
void DbsConfModel::ApplyCellRules(int column, const Variant &oldValue, bool &cancel)
{
    const QString name = m_grid.columns().value(column);
    const int row = m_grid.currentRow();
    const Variant newValue = m_grid.value(row, column);
    // The first four letters lead to the key column further down: IDRF_ALIAS_ATTR gives IDRF, and
    // so IDRF_ID.
    const QString prefix = name.left(4);
    const auto set = [&](const QString &target, const Variant &value) {
        const int at = m_grid.columnIndex(target);
        // Throwing abandons the whole edit, so a typed value is not stored without the column that
        // has to follow it.
        if (at < 0)
            throw DbsConfError{QStringLiteral("The view has no column ") + target};
        m_grid.setPending(row, at, value);
    };
    // The rules below meet an empty new value only in a grid that is not updatable.
    if (!HasValue(newValue) && m_grid.updatable())
        return; // stored as NULL
    if (msTable.startsWith(QStringLiteral("IDCO")) && msTable != QStringLiteral("IDCO_A") && !cancel
        && name == QStringLiteral("IDCO_ZDCO_ID")) {
        const QString desc = currentText(QStringLiteral("IDCO_LONGDESC"));
        // Only a description in brackets counts as generated and is renewed: "[Bar]" may be
        // replaced, while "Bar" stays as it was typed.
        if (!isBracketed(desc))
            return;
        const QString generated = IdcoDepartmentDescription();
        if (generated != desc)
            set(QStringLiteral("IDCO_LONGDESC"), Variant(generated));
        return;
    }
    if (name == QStringLiteral("ICTS_CAS_PRFX") && (HasValue(oldValue) || HasValue(newValue))) {
        set(QStringLiteral("ICTS_CAS_DIAL"), Variant(MoveDialPrefix(currentText(QStringLiteral("ICTS_CAS_DIAL")),
                                                                    oldValue.toString(), newValue.toString())));
        return;
    }
    if ((name == QStringLiteral("ICTD_DAY") || name == QStringLiteral("ICTD_DATE")
         || name == QStringLiteral("ICTD_TIME"))
        && HasValue(newValue)) {
        // An empty result means that a bound could not be read, and the edit fails. Otherwise the
        // returned text replaces the typed one where the two differ.
        const std::optional<QString> fixed
            = FixIctdRange(name, newValue.toString(), oldValue.toString(), m_openListColumn);
        if (!fixed)
            throw DbsConfError{QStringLiteral("The range \"") + newValue.toString() + QStringLiteral("\" of ") + name
                               + QStringLiteral(" holds a bound that is no time")};
        if (*fixed != newValue.toString())
            set(name, Variant(*fixed));
        return;
    }
    // Such a view cannot store the row itself, so the edit is dropped and, for the parts of an
    // IDRF condition, replaced by an UPDATE. The two import views are excepted and go on to
    // writeRow().
    if ((!m_grid.updatable() || m_gridTag == QStringLiteral("NotUpdatable"))
        && msTable != QStringLiteral("Y6_QOR_ZFAC_ID") && msTable != QStringLiteral("Y6_QOR_YRMS_ID")) {
        QString statement;
        QList<SqlParam> params;
        // An unchanged text gives no statement, yet the view is still reopened below.
        if (oldValue.toString() != newValue.toString()) {
            const Variant id = m_grid.storedValue(row, m_grid.columnIndex(prefix + QStringLiteral("_ID")));
            static const QStringList parts
                = {QStringLiteral("IDRF_ALIAS_ACTION"), QStringLiteral("IDRF_ALIAS_ATTR"),
                   QStringLiteral("IDRF_ALIAS_CONDITION"), QStringLiteral("IDRF_WHERE_CONDITION")};
            // These four columns are parts of the one stored column IDRF_CONDITION, so a change to
            // one of them rewrites the joined whole.
            if (parts.contains(name)) {
                const QString aliasCondition = currentText(QStringLiteral("IDRF_ALIAS_CONDITION"));
                // Without an alias condition nothing is joined. The edit is dropped, and the view
                // is not reopened.
                if (aliasCondition.isEmpty()) {
                    m_grid.dropChange();
                    cancel = true;
                    return;
                }
                const QString action = currentText(QStringLiteral("IDRF_ALIAS_ACTION"));
                const QString attribute = currentText(QStringLiteral("IDRF_ALIAS_ATTR"));
                const QString condition = JoinIdrfCondition(action, attribute, aliasCondition,
                                                            currentText(QStringLiteral("IDRF_WHERE_CONDITION")));
                // The node's text follows the parts: action A and attribute B give "IDRF A_B", and
                // without an action "IDRF B".
                m_tree.setText(m_tree.selected(), QStringLiteral("IDRF ")
                                                      + (action.isEmpty() ? QString() : action + QLatin1Char('_'))
                                                      + attribute);
                statement = QStringLiteral("UPDATE IDRF SET IDRF_CONDITION = :Condition WHERE IDRF_ID = :Id");
                params = {{QStringLiteral("Condition"), Variant(condition)}, {QStringLiteral("Id"), id}};
            }
        }
        // The statement is complete by now, so the pending edit can go before the UPDATE runs and
        // the view is opened again.
        m_grid.dropChange();
        if (!statement.isEmpty()) {
            SqlResult result;
            runOrThrow(statement, params, result);
        }
        cancel = true;
        // With a scheduler the reopening can wait until this edit has returned. Table and id are
        // captured by value, so later changes to the members do not redirect it; the model itself
        // must still exist when the call runs.
        if (m_viewScheduler)
            m_viewScheduler([this, table = msTable, icfgId = mlIcfgId] { OpenTableView(table, icfgId); });
        else
            OpenTableView(msTable, mlIcfgId);
    }
}

// ---- Keys of the grid ----

bool DbsConfModel::isRangeView() const
{
    return msTable == QStringLiteral("IRMS") || msTable == QStringLiteral("Y6_QOR_YRMS_ID")
           || msTable == QStringLiteral("Y6_QOR_ZFAC_ID") || (msTable == QStringLiteral("ICTS") && mlCasMode == 2);
}

void DbsConfModel::clearSelection()
{
    // List and offset describe the same range and are reset together.
    m_selection.clear();
    mlSelOffset = 0;
}

bool DbsConfModel::IsIdcoNextRowView(const QString &table)
{
    // The length test keeps the underscore of "IDCO_" from also serving as that of "_I".
    // "IDCO_A_I" passes, "IDCO_A" does not.
    return table == QStringLiteral("IDCO_I")
           || (table.size() >= 7 && table.startsWith(QStringLiteral("IDCO_")) && table.endsWith(QStringLiteral("_I")));
}

// Tells the caller which step a key asks for. Only the selection and its offset change here;
// moving, adding or deleting rows is left to the caller.
DbsConfModel::GridKeyStep DbsConfModel::GridKey(int key, bool shift)
{
    const int current = m_grid.currentRow();
    if (shift && (key == KeyDown || key == KeyUp) && isRangeView()) {
        // Positions count from 1; the offset is the moving end's distance
        // from the current row.
        const int position = current + 1;
        if (key == KeyDown) {
            // With the current row at 2 of 5, Down adds row 2 (offset 1) and Down again adds row 3
            // (offset 2); Up then removes row 3 (offset 1). A negative offset means the range grew
            // upwards, so Down shrinks it.
            if (mlSelOffset < 0) {
                if (!m_selection.isEmpty())
                    m_selection.removeLast();
            } else if (position + mlSelOffset <= m_grid.rows()) {
                m_selection.append(current + mlSelOffset);
            }
            ++mlSelOffset;
        } else {
            if (mlSelOffset > 0) {
                if (!m_selection.isEmpty())
                    m_selection.removeLast();
            } else if (position + mlSelOffset > 0) {
                m_selection.append(current + mlSelOffset);
            }
            --mlSelOffset;
        }
        return GridKeyStep::Range;
    }
    // The next row, the deletion and the range keep the range's offset.
    const bool onLastRow = m_grid.rows() > 0 && current == m_grid.rows() - 1;
    if (key == KeyDown && onLastRow && m_tree.children(m_tree.selected()).isEmpty() && IsIdcoNextRowView(msTable))
        return GridKeyStep::NextIdcoRow;
    if (key == KeyDown && onLastRow && mlCasMode == 2 && msTable == QStringLiteral("ICTS"))
        return GridKeyStep::NextIctsRow;
    // Without selected rows the Delete key falls through and goes to the grid like other keys.
    if (key == KeyDelete && !m_selection.isEmpty())
        return GridKeyStep::DeleteRows;
    mlSelOffset = 0;
    return key == KeyEnter ? GridKeyStep::Enter : GridKeyStep::Grid;
}

} // namespace qor
