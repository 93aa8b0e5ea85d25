// The ICTT and ICTD column values.
#include "dbsconf/DbsTariffValues.h"

#include "core/Rounding.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsValueItem.h"

#include <QDate>
#include <QLocale>

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

// Compares as text with both bounds included, so ICTT_PRICE_4 lies between ICTT_PRICE_0 and
// ICTT_PRICE_9.
bool inRange(const QString &column, const char *from, const char *to)
{
    return column >= QLatin1String(from) && column <= QLatin1String(to);
}

// A stage that takes units: a value other than -1.
bool takesUnits(const QString &text)
{
    // An empty cell takes no units. Text that is no number does count as taking units, because
    // only a value that reads as -1 is refused below.
    if (text.isEmpty())
        return false;
    const auto n = DbsValueItem::number(text);
    return !n || *n != -1;
}

// Pads with zeros on the left to four digits: 600 gives "0600" and 0 gives "0000". A longer number
// is not cut.
QString four(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// Splits hours and minutes written as one number: 830 gives 830 / 100 = 8 and 830 % 100 = 30,
// shown as "08:30". The range of the number is not checked here.
QString timeShown(int hhnn)
{
    return QStringLiteral("%1:%2").arg(hhnn / 100, 2, 10, QLatin1Char('0')).arg(hhnn % 100, 2, 10, QLatin1Char('0'));
}

// Splits month and day written as one number: 1224 gives month 12 and day 24, shown as "24." and
// the short month name of the default locale. Throws a LookupError when the two make no day of a
// leap year, so a caller gets either a valid text or none.
QString dateShown(int mmdd)
{
    const int month = mmdd / 100;
    const int day = mmdd % 100;
    // Any leap year: the 29th of February is a day of the window.
    if (!QDate::isValid(2000, month, day))
        throw DbsColumnValues::LookupError{QStringLiteral("No valid month and day: ") + four(mmdd)};
    return QStringLiteral("%1.").arg(day, 2, 10, QLatin1Char('0')) + QLocale().monthName(month, QLocale::ShortFormat);
}

} // namespace

// Builds items such as "Name" - ICTT_ID = 5, where the key stands behind " = " as the value of the
// item.
bool DbsTariffValues::tariffGroupItems(DbsColumnValues &values, QStringList &items)
{
    const SqlResult rows
        = values.lookup(QStringLiteral("SELECT ICTT_ID, ICTT_LONGDESC FROM ICTT WHERE ICTT_ICFG_ID=:Icfg"),
                        {{QStringLiteral("Icfg"), Variant(values.model().icfgId())}});
    // items is still untouched here, so a caller that gets false can leave without offering a
    // list.
    if (rows.rows.isEmpty())
        return false;
    items.append(QStringLiteral("Inactive (no relation to ICTT) = \"\""));
    for (const QList<Variant> &row : rows.rows)
        items.append(DbsColumnValues::Quoted(row.value(1).toString()) + QStringLiteral(" - ICTT_ID = ")
                     + row.value(0).toString());
    return true;
}

// Serves the unit and the price columns of a stage, but only a unit column gets a button and a
// list. Without pickMode it decides only whether the column is hidden; with pickMode it may also
// write missing counts into the cells before it builds the list.
bool DbsTariffValues::stage(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                            std::optional<PickList> &list)
{
    DbsConfModel &model = values.model();
    DbsGridModel &grid = model.grid();
    const bool unit = column.startsWith(QStringLiteral("ICTT_UNIT_"));
    // The last character of the column name is the stage number. For stage 0 the name built in the
    // next step has no column behind it; both uses of it are guarded by a test of n.
    const int n = column.right(1).toInt();
    const QString before = QStringLiteral("ICTT_UNIT_") + QString::number(n - 1);
    setup.button = unit;
    if (!pickMode) {
        // A later stage is shown in the reduced view only while a row takes
        // units in the stage before it.
        if (n == 0 || !model.showMin())
            return true;
        // A missing column gives no rows to look at, and the stage is then hidden. When the column
        // before is itself hidden, its first row alone decides.
        const int at = grid.columnIndex(before);
        const int rows = at < 0 ? 0 : (grid.columnHidden(at) ? std::min(grid.rows(), 1) : grid.rows());
        for (int row = 0; row < rows; ++row)
            if (takesUnits(grid.value(row, at).toString()))
                return true;
        // Reached when no row looked at takes units in the stage before, which includes a grid
        // without rows.
        setup.hidden = true;
        return true;
    }
    // True without a list means that the column is handled but has nothing to pick: a price
    // column, or a stage whose predecessor is empty or -1.
    if (!unit || (n > 0 && !takesUnits(values.cell(before))))
        return true;
    // An opened stage without units takes one, an earlier one as well.
    // The counts are whole numbers, rounded; one no 32-bit number holds is
    // an overflow and opens no list. Ten of them fit the sum.
    qint64 c = 1;
    // An empty cell, a text that is no number and a 0 all count as 1, and that 1 is written to the
    // cell at once. Any other number is kept in the cell, and c holds it rounded.
    const auto current = DbsValueItem::number(values.cell(column));
    if (current && *current != 0)
        c = RoundToIntegerOrOverflow<qint32>(*current);
    else
        values.setCell(column, Variant(qint64(1)));
    // t becomes the sum of the units of all earlier stages, and a, one more, is the first unit
    // this stage charges. With 5 and 10 units in stages 0 and 1, stage 2 has t = 15 and a = 16. An
    // earlier stage holding 0 adds nothing and is not rewritten.
    qint64 t = 0;
    for (int k = n - 1; k >= 0; --k) {
        const QString earlier = QStringLiteral("ICTT_UNIT_") + QString::number(k);
        const auto units = DbsValueItem::number(values.cell(earlier));
        if (units) {
            t += RoundToIntegerOrOverflow<qint32>(*units);
        } else {
            t += 1;
            values.setCell(earlier, Variant(qint64(1)));
        }
    }
    const qint64 a = t + 1;
    const QString cs = QString::number(c);
    PickList pick;
    QStringList &items = pick.items;
    // The counts that are always offered, in rising order. The loops below rely on that order to
    // put the cell's own count between its neighbours.
    static const int fixed[] = {1, 5, 10, 25, 50};
    if (n == 0) {
        items.append(QStringLiteral("First 1 Unit = 1"));
        // The item for the cell's own count c, used only when c is none of the fixed counts.
        const QString own = QStringLiteral("First ") + cs + QStringLiteral(" Units = ") + cs;
        for (int i = 1; i < 5; ++i) {
            // With c = 7 the test holds for i = 2, since 5 < 7 < 10, so the own item lands between
            // 5 and 10. A c equal to a fixed count fails each of these strict tests and is not
            // listed twice.
            if (c > fixed[i - 1] && c < fixed[i])
                items.append(own);
            items.append(i == 1 ? QStringLiteral("First  5 Units = 5")
                                : QStringLiteral("First %1 Units = %1").arg(fixed[i]));
        }
        // A count above the last fixed one has no upper neighbour in the loop and is added behind
        // it.
        if (c > 50)
            items.append(own);
        // With -1 in the cell takesUnits() is false, so the following stage is hidden in the
        // reduced view and opens no list.
        items.append(QStringLiteral("All Units = -1"));
    } else {
        // Names the units the stage would cover if it took k of them. With t = 15 and a = 16, k =
        // 10 gives "Next 10 Units (16-25) = 10".
        const auto next = [&](qint64 k, const char *head) {
            return QLatin1String(head) + QString::number(k)
                   + (k == 1 ? QStringLiteral(" Unit (") : QStringLiteral(" Units (")) + QString::number(a)
                   + QLatin1Char('-') + QString::number(t + k) + QStringLiteral(") = ") + QString::number(k);
        };
        items.append(next(1, "Next  "));
        for (int i = 1; i < 5; ++i) {
            if (c > fixed[i - 1] && c < fixed[i])
                items.append(next(c, "Next "));
            items.append(next(fixed[i], "Next "));
        }
        // A count above 50 goes behind the fixed ones, as in stage 0.
        if (c > 50)
            items.append(next(c, "Next "));
        items.append(QStringLiteral("From Unit ") + QString::number(a) + QStringLiteral(" to last Unit = -1"));
    }
    list = pick;
    return true;
}

// Walks the interface's codes in their own order, not in the order of the cell, and looks up the
// stored share of each. With one valid share of 30 stored and two codes still free, the free ones
// are offered with 70 and 0.
QStringList DbsTariffValues::SplitItems(const QStringList &codes, const QString &stored, QString &cleaned)
{
    QStringList items;
    // Splitting an empty text would give one empty entry instead of none.
    QStringList cellItems = stored.isEmpty() ? QStringList() : stored.split(QLatin1Char('|'));
    // Two copies are kept: cellItems is what stays in the cell, while left loses each entry once
    // its code has been met. What remains in left at the end belongs to no code.
    QStringList left = cellItems;
    items.append(QStringLiteral("Internal split not active = \"\""));
    // Builds one item whose value is the quoted pair of code and percent, the same form in which
    // an entry stands in the cell.
    const auto splitItem = [](const QString &code, const QString &percent) {
        return QStringLiteral("Split ") + percent + QStringLiteral("% to internal ")
               + DbsSelectorColumns::ItemizerKind(code) + code.mid(1) + QLatin1Char('(') + code + QStringLiteral(") = ")
               + DbsColumnValues::Quoted(code + QLatin1Char(':') + percent);
    };
    // The sum is a whole number: each share is added and the sum rounded; a
    // sum no 32-bit number holds is an overflow and opens no list.
    qint32 sum = 0;
    QStringList fresh;
    for (const QString &code : codes) {
        QString entry;
        // The first entry of a code wins. If the cell holds 30 and then 40 for the same code, the
        // second stays in left and is dropped from the cell after the loop.
        for (const QString &e : std::as_const(left))
            if (e.section(QLatin1Char(':'), 0, 0) == code) {
                entry = e;
                break;
            }
        if (entry.isEmpty()) {
            // A code of the kind Differences is not offered anew, but a valid share already stored
            // for it is still listed and summed.
            if (DbsSelectorColumns::ItemizerKind(code) != QStringLiteral("Differences"))
                fresh.append(code);
            continue;
        }
        const QString percent = entry.section(QLatin1Char(':'), 1, 1);
        const auto p = DbsValueItem::number(percent);
        if (!DbsSelectorColumns::ItemizerKind(code).isEmpty() && p) {
            items.append(splitItem(code, percent));
            // Rounding happens after each addition, not once at the end: three shares of 33.3 give
            // 33, then 66, then 99, which leaves 1 for the first free code.
            sum = RoundToIntegerOrOverflow<qint32>(double(sum) + *p);
        } else {
            // An invalid entry goes; its code is offered anew at once.
            cellItems.removeAll(entry);
            if (DbsSelectorColumns::ItemizerKind(code) != QStringLiteral("Differences"))
                fresh.append(code);
        }
        left.removeAll(entry);
    }
    // What no code of the interface names goes from the cell.
    for (const QString &entry : std::as_const(left))
        cellItems.removeAll(entry);
    cleaned = cellItems.join(QLatin1Char('|'));
    // The free codes follow the stored splits, and the first one gets the rest. The subtraction
    // runs in 64 bits because 100 minus a very low 32-bit sum would not fit in 32.
    for (qsizetype i = 0; i < fresh.size(); ++i)
        items.append(splitItem(fresh[i], QString::number(i == 0 ? 100 - qint64(sum) : 0)));
    return items;
}

// Offers start halves such as "0600-" and stop halves such as ">0559" as separate items. The
// halves already in the cell are handed to AddItemIfMissing for times and dates, so that a value
// outside the fixed choices can be listed too.
void DbsTariffValues::window(const QString &column, const QString &current, QStringList &items)
{
    // The halves of the current window: "0830->1700", "0830-" or ">1700".
    QString start;
    QString stop;
    // A text in none of the three forms leaves both halves empty, and then only the fixed items
    // are offered.
    if (current.contains(QStringLiteral("->"))) {
        start = current.section(QStringLiteral("->"), 0, 0);
        stop = current.section(QStringLiteral("->"), 1);
    } else if (current.endsWith(QLatin1Char('-'))) {
        start = current.chopped(1);
    } else if (current.startsWith(QLatin1Char('>'))) {
        stop = current.mid(1);
    }
    // Gives nothing for an empty half, a text that is no whole number or a negative number, so the
    // item for that half is skipped.
    const auto half = [](const QString &text) -> std::optional<int> {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok && n >= 0 ? std::optional<int>(n) : std::nullopt;
    };
    if (column == QStringLiteral("ICTD_TIME")) {
        items.append(QStringLiteral("Don't use any TimeDiscount = \"\""));
        for (int t : {0, 600, 1200, 1500, 1800, 2000, 2200})
            items.append(QStringLiteral(" StartTime: ") + timeShown(t) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(four(t) + u'-'));
        if (const auto t = half(start))
            DbsColumnValues::AddItemIfMissing(items, QStringLiteral(" StartTime: ") + timeShown(*t)
                                                         + QStringLiteral(" = ")
                                                         + DbsColumnValues::Quoted(four(*t) + u'-'));
        // Each stop time is one minute before the start time at the same place in the list above:
        // 559 belongs to 600, and 2359 to 0. Keep the two lists in step when changing one.
        for (int t : {2359, 559, 1159, 1459, 1759, 1959, 2159})
            items.append(QStringLiteral(" StopTime: ") + timeShown(t) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(u'>' + four(t)));
        if (const auto t = half(stop))
            DbsColumnValues::AddItemIfMissing(items, QStringLiteral(" StopTime: ") + timeShown(*t)
                                                         + QStringLiteral(" = ")
                                                         + DbsColumnValues::Quoted(u'>' + four(*t)));
    } else if (column == QStringLiteral("ICTD_DATE")) {
        items.append(QStringLiteral("Don't use any DateDiscount = \"\""));
        for (int d : {1224, 704, 1231})
            items.append(QStringLiteral(" StartDate: ") + dateShown(d) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(four(d) + u'-'));
        // A stored half that is no date, such as 1332, makes dateShown() throw. The LookupError
        // passes through window() and apply() before the list is handed over.
        if (const auto d = half(start))
            DbsColumnValues::AddItemIfMissing(items, QStringLiteral(" StartDate: ") + dateShown(*d)
                                                         + QStringLiteral(" = ")
                                                         + DbsColumnValues::Quoted(four(*d) + u'-'));
        for (int d : {1226, 704, 101})
            items.append(QStringLiteral(" StopDate: ") + dateShown(d) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(u'>' + four(d)));
        if (const auto d = half(stop))
            DbsColumnValues::AddItemIfMissing(items, QStringLiteral(" StopDate: ") + dateShown(*d)
                                                         + QStringLiteral(" = ")
                                                         + DbsColumnValues::Quoted(u'>' + four(*d)));
    } else {
        items.append(QStringLiteral("Don't use any DayDiscount = \"\""));
        const QLocale locale;
        // QLocale counts the days from 1 for Monday to 7 for Sunday, and the same number is
        // stored. All seven are listed, so the current halves need no item of their own.
        for (int d = 1; d <= 7; ++d)
            items.append(QStringLiteral(" StartDay: ") + locale.dayName(d, QLocale::ShortFormat) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(QString::number(d) + u'-'));
        for (int d = 1; d <= 7; ++d)
            items.append(QStringLiteral(" StopDay: ") + locale.dayName(d, QLocale::ShortFormat) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(u'>' + QString::number(d)));
    }
}

// Without pickMode only setup is filled. With pickMode the list is set as well, and a cell may be
// corrected on the way. True with list left alone means that the column is known but has nothing
// to offer.
bool DbsTariffValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                            std::optional<PickList> &list)
{
    if (inRange(column, "ICTT_UNIT_0", "ICTT_UNIT_9") || inRange(column, "ICTT_PRICE_0", "ICTT_PRICE_9"))
        return stage(values, column, pickMode, setup, list);
    static const QStringList named
        = {QStringLiteral("ICTT_INT_SPLT"), QStringLiteral("ICTD_ICTT_ID"), QStringLiteral("ICTD_DISC"),
           QStringLiteral("ICTD_TIME"),     QStringLiteral("ICTD_DATE"),    QStringLiteral("ICTD_DAY")};
    if (!named.contains(column))
        return false;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("ICTT_INT_SPLT")) {
        setup.locked = true;
        // Without the internal split the column is hidden and gets no button, in pick mode too.
        if (!values.model().intSplit()) {
            setup.hidden = true;
            return true;
        }
        setup.button = true;
        if (!pickMode)
            return true;
        pick.picker = DbsColumnValues::Picker::Multi;
        const QString stored = values.cell(column);
        QString cleaned;
        items = SplitItems(values.model().itemizerCodes(), stored, cleaned);
        // Opening the list can already change the cell, because entries that SplitItems() refused
        // are taken out here. The cell is not written when nothing was dropped.
        if (cleaned != stored)
            values.setCell(column, Variant(cleaned));
        list = pick;
        return true;
    }
    setup.button = true;
    setup.locked = column == QStringLiteral("ICTD_DAY");
    if (!pickMode)
        return true;
    if (column == QStringLiteral("ICTD_ICTT_ID")) {
        if (!tariffGroupItems(values, items))
            return true; // no tariff group: nothing to relate to
    } else if (column == QStringLiteral("ICTD_DISC")) {
        // The value is the percentage still charged, not the discount itself: a 33% discount
        // stores 67, and 25% dearer stores 125.
        static const struct
        {
            const char *text;
            int value;
        } percents[]
            = {{"100% discount = ", 0}, {"50% discount = ", 50}, {"33% discount = ", 67}, {"25% discount = ", 75},
               {"10% discount = ", 90}, {"0% discount = ", 100}, {"10% dearer = ", 110},  {"25% dearer = ", 125},
               {"33% dearer = ", 133},  {"50% dearer = ", 150},  {"100% dearer = ", 200}};
        for (const auto &p : percents)
            items.append(QLatin1String(p.text) + QString::number(p.value));
        // The cell's own percentage gets an item as well. 80 gives "20% discount = 80". The value
        // is rounded to a whole number while the label keeps the fraction, so 112.25 is labelled
        // as 12.25% dearer with the value 112.
        if (const auto v = DbsValueItem::number(values.cell(column))) {
            const QString rounded = QString::number(RoundHalfEven(*v), 'f', 0);
            DbsColumnValues::AddItemIfMissing(
                items, *v > 100 ? DbsValueItem::numberText(*v - 100) + QStringLiteral("% dearer = ") + rounded
                                : DbsValueItem::numberText(100 - *v) + QStringLiteral("% discount = ") + rounded);
        }
    } else {
        // A window is made of a start and a stop half, which are separate items, so more than one
        // must be selectable.
        pick.picker = DbsColumnValues::Picker::Multi;
        window(column, values.cell(column), items);
    }
    list = pick;
    return true;
}

} // namespace qor
