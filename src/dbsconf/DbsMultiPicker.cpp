// The check-box value list and its column rules.
#include "dbsconf/DbsMultiPicker.h"

#include "core/Rounding.h"
#include "dbsconf/DbsPickCell.h"
#include "dbsconf/DbsValueItem.h"

#include <cmath>

namespace qor {

namespace {

// Keeps the check marks of a value list and the text of the edited grid cell in step. markFromCell
// derives the marks from the cell text, and toggle goes the other way: it changes one mark and
// then writes the cell, through editConditions for IDRF_ALIAS_CONDITION and through rebuild for
// other columns. The marks run parallel to the items, so itemsChanged has to size them before
// markFromCell or toggle index them. What toggle returns tells the caller whether the list has to
// be opened again on the new cell text.
const QString Quote = QStringLiteral("\"");

// A number that no 64-bit integer holds counts as 0: no flag.
qint64 whole(double d)
{
    return RoundToInteger<qint64>(d).value_or(0);
}

// Drops one "||" at each end and closes the gap that a removed middle condition leaves: "A||||C"
// becomes "A||C". A cell holding just "||" ends up empty.
QString normaliseConditions(QString c)
{
    const QString bars = QStringLiteral("||");
    if (c.endsWith(bars))
        c.chop(2);
    if (c.startsWith(bars))
        c.remove(0, 2);
    c.replace(QStringLiteral("||||"), bars);
    return c;
}

// The separator a column joins its texts with ("" for none).
QString separatorOf(const QString &column)
{
    if (column == QStringLiteral("ICTT_INT_SPLT") || column == QStringLiteral("IDRV_FEATURES")
        || column == QStringLiteral("IPOL_POOL_INFO"))
        return QStringLiteral("|");
    if (column == QStringLiteral("IPOL_LONGDESC"))
        return QStringLiteral("/");
    return QString();
}

} // namespace

void DbsMultiPicker::itemsChanged()
{
    m_ticked = QList<bool>(count(), false);
    m_current = -1;
}

QList<int> DbsMultiPicker::tickedItems() const
{
    QList<int> out;
    for (int i = 0; i < m_ticked.size(); ++i)
        if (m_ticked[i])
            out.append(i);
    return out;
}

void DbsMultiPicker::setTicked(int index, bool on)
{
    if (index >= 0 && index < m_ticked.size())
        m_ticked[index] = on;
}

// A text item is ticked when the cell contains its text at any position; separators are not looked
// at. A number item is compared by value or by bits.
void DbsMultiPicker::markFromCell(const QString &v)
{
    const auto cellNumber = DbsValueItem::number(v);
    for (int i = 0; i < count(); ++i) {
        const QString text = item(i);
        const QString x = DbsValueItem::value(text);
        bool on = false;
        if (text.endsWith(Quote)) {
            const QString t = DbsValueItem::unquoted(x);
            // The empty choice needs its own test, because contains() is true for an empty text in
            // whatever cell.
            on = t.isEmpty() ? v.isEmpty() : v.contains(t);
        } else if (cellNumber) {
            if (const auto n = DbsValueItem::number(x)) {
                const qint64 a = whole(*n);
                const qint64 b = whole(*cellNumber);
                // A cell of 48 ticks the items 16 and 32, since 48 & 16 is 16 and 48 & 32 is 32.
                // Item 0 has no bits to find and so matches a cell of 0 alone.
                on = a == b || (a != 0 && (a & b) == a);
            }
        }
        m_ticked[i] = on;
    }
}

DbsMultiPicker::FollowUp DbsMultiPicker::toggle(int index, bool on, bool pointerOverList)
{
    if (index < 0 || index >= count())
        return FollowUp::None;
    // The mark and the current item are set first because rebuild reads both. They stay changed
    // even when the picker is disabled or has no cell to write.
    m_ticked[index] = on;
    m_current = index;
    if (!enabled() || !cell())
        return FollowUp::None;
    if (tag() == QStringLiteral("IDRF_ALIAS_CONDITION"))
        editConditions(index);
    else
        rebuild(index);
    if (tag() == QStringLiteral("IDRF_WHERE_CONDITION"))
        return FollowUp::Reopen;
    if (tag() == QStringLiteral("ICTT_INT_SPLT") && pointerOverList)
        return FollowUp::CloseReopen;
    return FollowUp::None;
}

void DbsMultiPicker::editConditions(int changed)
{
    QString c = normaliseConditions(cell()->value());
    const QString v = DbsValueItem::value(item(changed)).remove(Quote);
    // With the cell "A||B", ticking C gives "A||B||C". Clearing B leaves "A||||C", which the last
    // normalising step turns into "A||C".
    if (m_ticked[changed]) {
        c = c.isEmpty() ? v : c + QStringLiteral("||") + v;
    } else if (tickedItems().isEmpty()) {
        // One condition always stays.
        c = v;
        m_ticked[changed] = true;
    } else if (!c.isEmpty()) {
        const qsizetype at = c.indexOf(v);
        if (at >= 0)
            c.remove(at, v.size());
    }
    cell()->setValue(normaliseConditions(c));
}

// Works in two passes: first the marks that clash with the current item are cleared, then the cell
// is put together from the marks left, in list order.
void DbsMultiPicker::rebuild(int changed)
{
    const QString column = tag();
    const QString cellText = cell()->value();

    // Items of one group exclude each other.
    const QString currentText = item(m_current);
    const qsizetype colon = currentText.indexOf(QStringLiteral(": "));
    const qsizetype firstEquals = item(0).indexOf(QStringLiteral(" = "));
    // An item belongs to a group when it starts with a space and its ": " stands left of the first
    // item's " = ". For " Key: on = 4" the prefix is " Key:", and other items with that prefix
    // lose their mark.
    if (currentText.startsWith(QLatin1Char(' ')) && colon > 0 && firstEquals >= 0 && colon < firstEquals) {
        const QString prefix = currentText.left(colon + 1);
        if (column == QStringLiteral("IDRV_TR2_NUM")) {
            double v = DbsValueItem::number(DbsValueItem::value(currentText)).value_or(0);
            if (v >= 8)
                v = double(whole(DbsValueItem::number(cellText).value_or(0)) & 1);
            if (whole(v) == 1) {
                for (int i = 0; i < count(); ++i) {
                    const auto n = DbsValueItem::number(DbsValueItem::value(item(i)));
                    if (!n || whole(*n) != 1)
                        m_ticked[i] = false;
                }
            }
        }
        for (int i = 0; i < count(); ++i)
            if (i != m_current && m_ticked[i] && item(i).startsWith(prefix))
                m_ticked[i] = false;
    }

    const QString separator = separatorOf(column);
    bool numeric = false; // r holds a number
    double number = 0;
    QString text;
    bool emptyChoiceOpen = false;
    const auto hasValue = [&] { return numeric || !text.isEmpty(); };
    for (int i = 0; i < count(); ++i) {
        const QString value = DbsValueItem::value(item(i));
        if (!m_ticked[i]) {
            if (value == QStringLiteral("\"\""))
                emptyChoiceOpen = true;
            continue;
        }
        if (const auto n = DbsValueItem::number(value)) {
            if (!text.isEmpty()) {
                text += DbsValueItem::numberText(*n);
                continue;
            }
            numeric = true;
            number += *n;
            // 8 only goes together with 1.
            if (column == QStringLiteral("ICFG_CMD_CHK") && whole(*n) == 8 && (whole(number) & 9) == 8) {
                m_ticked[i] = false;
                number -= 8;
            }
            continue;
        }
        const QString w = DbsValueItem::unquoted(value);
        if (numeric) {
            // A text after numbers continues the number's text form.
            text = DbsValueItem::numberText(number);
            numeric = false;
        }
        if (column == QStringLiteral("IDRV_POST_TYPE")) {
            if (w.isEmpty() || cellText.contains(w))
                text = w + text;
            else
                text += w;
        } else if (!separator.isEmpty() && !text.isEmpty()) {
            text += separator + w;
        } else {
            text += w;
        }
        // Nothing collected yet means that this item is the empty choice. When it is not the item
        // just changed, it loses its mark, so that later items can fill the cell.
        if (!hasValue()) {
            if (i == changed) {
                // The user chose the empty choice: nothing else stays ticked.
                for (int j = 0; j < count(); ++j)
                    if (j != i)
                        m_ticked[j] = false;
            } else {
                m_ticked[i] = false;
            }
        }
    }
    QString result = numeric ? DbsValueItem::numberText(number) : text;
    // With no value collected, a list that starts with a number writes 0 instead of an empty cell,
    // unless it offers an empty choice that is not ticked.
    if (result.isEmpty() && !emptyChoiceOpen && count() > 0
        && DbsValueItem::isNumber(DbsValueItem::value(item(0))))
        result = QStringLiteral("0");
    cell()->setValue(result);
}

bool DbsMultiPicker::close(bool pointerOverSlider)
{
    if (pointerOverSlider || !isOpen())
        return false;
    finish();
    return true;
}

} // namespace qor
