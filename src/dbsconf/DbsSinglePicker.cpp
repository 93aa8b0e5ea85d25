// The single-choice value list.
#include "dbsconf/DbsSinglePicker.h"

#include "dbsconf/DbsPickCell.h"
#include "dbsconf/DbsValueItem.h"

namespace qor {

// Keeps one chosen index, or -1 for none, and turns it into cell text through result(). Opening
// marks the item whose unquoted value equals the cell, the last one if several match; select() and
// enter() then write through apply().
void DbsSinglePicker::markFromCell(const QString &cellValue)
{
    m_selected = -1;
    for (int i = 0; i < count(); ++i) {
        if (DbsValueItem::unquoted(DbsValueItem::value(item(i))) == cellValue)
            m_selected = i;
    }
}

void DbsSinglePicker::select(int index)
{
    // An index out of range clears the choice, and the empty result, or 0, is still written.
    m_selected = (index >= 0 && index < count()) ? index : -1;
    if (enabled())
        apply();
}

void DbsSinglePicker::enter()
{
    if (enabled())
        apply();
    close();
}

void DbsSinglePicker::close()
{
    if (isOpen())
        finish();
}

QString DbsSinglePicker::result() const
{
    QString result;
    if (m_selected >= 0) {
        const QString value = DbsValueItem::value(item(m_selected));
        if (const auto n = DbsValueItem::number(value))
            return DbsValueItem::numberText(*n);
        result = DbsValueItem::unquoted(value);
    }
    // Nothing chosen: 0 for a list of numbers, else the empty text.
    if (result.isEmpty() && count() > 0 && DbsValueItem::isNumber(DbsValueItem::value(item(0))))
        return QStringLiteral("0");
    return result;
}

void DbsSinglePicker::apply()
{
    if (cell())
        cell()->setValue(result());
}

} // namespace qor
