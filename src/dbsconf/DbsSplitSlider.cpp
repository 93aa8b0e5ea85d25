// The internal-split slider.
#include "dbsconf/DbsSplitSlider.h"

#include "core/CheckedArithmetic.h"
#include "core/Rounding.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsPickCell.h"
#include "dbsconf/DbsValueItem.h"

#include <QStringList>
#include <algorithm>

namespace qor {

namespace {

struct Entry
{
    QString text; // code:percent
    QString code;
    QString percent;
};

Entry entryOf(const QString &item)
{
    Entry e;
    e.text = DbsValueItem::lastPart(item).remove(QLatin1Char('"'));
    const QStringList parts = e.text.split(QLatin1Char(':'));
    e.code = parts.value(0);
    e.percent = parts.value(1);
    return e;
}

// A share as the whole number the slider works with; one beyond the range
// of an int takes its end, so that no sum of shares overflows.
int wholePercent(const QString &text)
{
    return *RoundToIntegerWithin<int>(DbsValueItem::number(text).value_or(0));
}

// Replaces the first "|"-separated entry equal to from; a longer entry that
// merely begins with the same text is left alone.
QString replaceEntry(const QString &cell, const QString &from, const QString &to)
{
    QStringList entries = cell.split(QLatin1Char('|'));
    const qsizetype at = entries.indexOf(from);
    if (at < 0)
        return cell;
    entries[at] = to;
    return entries.join(QLatin1Char('|'));
}

QString rewriteItem(QString text, const Entry &from, const QString &to, const QString &newPercent)
{
    text.replace(from.text, to);
    text.replace(from.percent + QLatin1Char('%'), newPercent + QLatin1Char('%'));
    return text;
}

bool splitColumn(const DbsMultiPicker &list)
{
    return list.tag() == QStringLiteral("ICTT_INT_SPLT");
}

} // namespace

void DbsSplitSlider::place()
{
    m_visible = false;
    if (!splitColumn(m_list))
        return;
    const int current = m_list.current();
    if (current < 0 || current >= m_list.count())
        return;
    // The start is a whole number: each share is added and the sum rounded.
    int s = 0;
    for (int i = 1; i < current && m_list.ticked(i); ++i)
        s = *RoundToIntegerWithin<int>(double(s) + DbsValueItem::number(entryOf(m_list.item(i)).percent).value_or(0));
    m_selStart = s;
    const auto p = DbsValueItem::number(entryOf(m_list.item(current)).percent);
    if (!p || !m_list.ticked(current))
        return;
    // A share reaching beyond the scale is cut before it is rounded.
    const int length = *RoundToIntegerWithin<int>(std::min(*p, double(Max) - m_selStart));
    // Shares held to the ends of an int can end beyond them: such a thumb
    // has no place, and the slider stays hidden.
    const std::optional<int> end = CheckedAdd<int>(m_selStart, length);
    if (!end)
        return;
    m_selLength = length;
    m_value = *end;
    m_visible = true;
}

void DbsSplitSlider::moved(int value)
{
    const int old = m_selLength;
    const int thumb = std::max(value, m_selStart);
    // A start far below the scale leaves a share no int holds: the share
    // stays as it is.
    const std::optional<int> length = CheckedSubtract<int>(thumb, m_selStart);
    if (!length)
        return;
    m_value = thumb;
    m_selLength = *length;
    if (m_selLength == old || !splitColumn(m_list) || !m_list.cell())
        return;
    const int current = m_list.current();
    if (current < 0 || current >= m_list.count())
        return;
    // The rewrites below are no check changes of the user.
    m_list.setEnabled(false);
    DbsPickCell &cell = *m_list.cell();
    const Entry cur = entryOf(m_list.item(current));
    const QString share = QString::number(m_selLength);
    const QString fresh = cur.code.isEmpty() ? share : cur.code + QLatin1Char(':') + share;
    cell.setValue(replaceEntry(cell.value(), cur.text, fresh));
    m_list.setItemText(current, rewriteItem(m_list.item(current), cur, fresh, share));

    qint64 d = qint64(m_selLength) - wholePercent(cur.percent);
    for (int i = current + 1; i < m_list.count(); ++i) {
        const Entry v = entryOf(m_list.item(i));
        const qint64 q = wholePercent(v.percent);
        qint64 n = q - d;
        if (n <= 0) {
            n = 0;
            d -= q;
        }
        const QString to = v.code + QLatin1Char(':') + QString::number(n);
        cell.setValue(replaceEntry(cell.value(), v.text, to));
        m_list.setItemText(i, rewriteItem(m_list.item(i), v, to, QString::number(n)));
        if (n > 0)
            break;
    }
    m_list.setCurrent(current);
    m_list.setEnabled(true);
}

} // namespace qor
