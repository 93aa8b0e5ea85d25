// The dialled-number prefix list and the two readings of its items.
#include "dbsconf/DialPrefixList.h"

#include "embedded/DialPrefixTable.h"

#include <QList>
#include <QPair>
#include <algorithm>

namespace qor {

namespace {

// The quoted form that DbsItemValue() and DialItemName() take apart again.
QString item(const QString &name, const QString &digits)
{
    return name + QStringLiteral(" = \"") + digits + QLatin1Char('"');
}

// The table is parsed on the first call and shared by later ones. Empty lines, lines starting with
// "#" and lines without exactly two tab-separated cells are left out.
const QList<QPair<QString, QString>> &countries()
{
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> rows;
        const QString text = QString::fromUtf8(data::DialPrefixTable, qsizetype(data::DialPrefixTableSize));
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cells = line.split(QLatin1Char('\t'));
            // The digits get the international 00 in front: 49 becomes 0049.
            if (cells.size() == 2)
                rows.append({cells[0].trimmed(), QStringLiteral("00") + cells[1].trimmed()});
        }
        // The list runs in the order of the digits as text.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        return rows;
    }();
    return table;
}

} // namespace

// The order matters, since the range dialog selects and counts by index: the unknown area first,
// local 1 to 9, national, international, then the countries. With access code 9 the local items
// run from 91 to 99, and national is 90.
QStringList DialPrefixItems(qint64 kind, const QString &accessCode)
{
    QStringList items;
    if (kind == 0) {
        items.append(item(QStringLiteral("Don't use CAS"), accessCode));
        return items;
    }
    items.append(item(QStringLiteral("Unknown area code"), accessCode));
    for (int digit = 1; digit <= 9; ++digit)
        items.append(item(QStringLiteral("Local calls"), accessCode + QString::number(digit)));
    items.append(item(QStringLiteral("Other nat. calls"), accessCode + QStringLiteral("0")));
    items.append(item(QStringLiteral("Other int. calls"), accessCode + QStringLiteral("00")));
    for (const auto &[name, digits] : countries())
        items.append(item(name, accessCode + digits));
    return items;
}

QString DbsItemValue(const QString &item)
{
    const qsizetype at = item.indexOf(QStringLiteral(" = "));
    if (at < 0)
        return QString();
    // Removes every double quote in the value, not only the outer pair.
    return item.mid(at + 3).remove(QLatin1Char('"'));
}

QString DialItemName(const QString &item)
{
    // Looking for the quote as well keeps a name that contains " = " whole: A = B = "0049" gives
    // "A = B".
    const qsizetype at = item.indexOf(QStringLiteral(" = \""));
    return at < 0 ? item : item.left(at);
}

} // namespace qor
