// The statement texts of the database configuration editor.
#include "dbsconf/DbsConfSql.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Builds and takes apart the SQL and cell texts behind the editor's grid, and keeps no state
// between calls. The sorting functions hang together: DbsSortKeys reads the ORDER BY keys out of a
// statement, DbsToggleColumnSort uses them to write the statement for the next click, and
// DbsSortMarks turns them into caption marks, so the statement text itself holds the current sort.
// DuplicateIdsSql finds the ids that DuplicateViewSql turns into a view. ParseIdrfCondition splits
// a stored condition, and JoinIdrfCondition composes one from edited parts.
const QString OrderBy = QStringLiteral(" ORDER BY ");

int orderByAt(const QString &sql)
{
    // The first match counts, in upper or lower case; -1 means the statement has no order. The
    // spaces on both sides of the words are part of the match.
    return sql.indexOf(OrderBy, 0, Qt::CaseInsensitive);
}

bool hasText(const QString &text)
{
    return !text.isEmpty();
}

// Month and day of four digits that name a day of a year of 365 days.
bool validMonthDay(const QString &bound)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (bound.size() < 4)
        return false;
    bool okMonth = false;
    bool okDay = false;
    const int month = bound.left(2).toInt(&okMonth);
    const int day = bound.mid(2, 2).toInt(&okDay);
    // The month range is tested before days[month - 1] is read, so a month such as 00 or 13 ends
    // the chain and never indexes outside the table.
    return okMonth && okDay && month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

// Hour and minute of four digits; nothing when either is no number.
std::optional<bool> validHourMinute(const QString &bound)
{
    bool okHour = false;
    bool okMinute = false;
    // Three outcomes matter to FixIctdRange: "2460" parses but is out of range and gives false,
    // while "12" has no minute digits and gives nothing.
    const int hour = bound.left(2).trimmed().toInt(&okHour);
    const int minute = bound.mid(2, 2).trimmed().toInt(&okMinute);
    if (!okHour || !okMinute)
        return std::nullopt;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

} // namespace

QString DbsBaseTable(const QString &key)
{
    const int at = key.indexOf(QLatin1Char('_'));
    return at < 0 ? key : key.left(at);
}

QString DbsIdColumn(const QString &key)
{
    return DbsBaseTable(key) + QStringLiteral("_ID");
}

bool IsInterfaceTableName(const QString &base)
{
    return base.size() == 4 && base.startsWith(QLatin1Char('I'));
}

QString SqlTextLiteral(const QString &text)
{
    QString doubled = text;
    // The apostrophes inside are doubled before the outer ones are added, so A'B becomes 'A''B'.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

std::optional<QStringList> DbsSortKeys(const QString &sql, bool noHeadSort)
{
    const int at = orderByAt(sql);
    if (noHeadSort || at < 0)
        return std::nullopt;
    // The word boundaries keep column names whole: an underscore counts as a word character, so
    // ASC inside a longer name stays.
    static const QRegularExpression ascWord(QStringLiteral("\\bASC\\b"), QRegularExpression::CaseInsensitiveOption);
    QString rest = sql.mid(at + OrderBy.size());
    QStringList keys;
    // Each round cuts one key off the front of rest. " ORDER BY A.X ASC, Y DESC" gives "X" and "Y
    // DESC": the table prefix and ASC go, DESC stays as the mark of a descending key.
    while (hasText(rest)) {
        QString key;
        const int comma = rest.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            key = rest.left(comma);
            rest = rest.mid(comma + 1);
        } else {
            key = rest;
            rest.clear();
        }
        key.remove(ascWord);
        key = key.trimmed();
        const int dot = key.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            key = key.mid(dot + 1);
        keys.append(key);
    }
    return keys;
}

// Clicks on one column cycle through three states: not sorted, it is appended ascending;
// ascending, it gets " DESC"; descending, it is taken out. The other branch, after the keys,
// starts an order where there is none to extend or where no column was given.
QString DbsToggleColumnSort(const QString &sql, QString &column, const QString &viewKey, bool noHeadSort)
{
    const QString base = DbsBaseTable(viewKey);
    const QString id = base + QStringLiteral("_ID");
    const std::optional<QStringList> keys = DbsSortKeys(sql, noHeadSort);
    if (keys && hasText(column)) {
        // Points into keys, which lives until the function returns. A key counts as clicked when
        // it contains the column name, so "X DESC" is found for X.
        const QString *clicked = nullptr;
        for (const QString &key : *keys) {
            if (key.contains(column)) {
                clicked = &key;
                break;
            }
        }
        if (!clicked) {
            // With base IRMS, a click on IRMS_IO turns " ORDER BY IRMS_ID" first into " ORDER BY
            // IRMS_ID, IRMS_IO" and then into " ORDER BY IRMS_IO".
            QString result = sql + QStringLiteral(", ") + column;
            // A default order on the identifier goes once the user sorts
            // by another column.
            if (column != id)
                result.replace(OrderBy + id + QStringLiteral(", "), OrderBy);
            return result;
        }
        // The clause is cut off and rebuilt key by key. The statement has one here, since
        // DbsSortKeys returned keys.
        QString result = sql.left(orderByAt(sql));
        int appended = 0;
        // The first key brings the ORDER BY words and later ones a comma, so a rebuild that
        // appends nothing leaves the statement without a clause.
        const auto append
            = [&](const QString &key) { result += (appended++ == 0 ? OrderBy : QStringLiteral(", ")) + key; };
        if (clicked->endsWith(QStringLiteral(" DESC"))) {
            for (const QString &key : *keys) {
                if (key.contains(column))
                    continue;
                // Once a key leads the order, a plain identifier behind it is dropped.
                if (appended > 0 && (key == id || column == id))
                    continue;
                append(key);
            }
            // Taking out the last key brings an interface table back to its default order on the
            // identifier. If the identifier itself was the clicked column, the order stays empty,
            // as otherwise the click would only sort by it again.
            if (column != id && orderByAt(result) < 0 && viewKey != QStringLiteral("IDRF_C")
                && IsInterfaceTableName(base))
                result += OrderBy + id;
        } else {
            for (const QString &key : *keys)
                append(key.contains(column) ? key + QStringLiteral(" DESC") : key);
        }
        return result;
    }
    QString text = sql;
    // An empty column asks for the default order, so an old clause is cut off first. The caller's
    // column is changed too and then names the identifier. Other tables have no default and get an
    // empty string.
    if (!hasText(column) && IsInterfaceTableName(base)) {
        column = id;
        const int at = orderByAt(text);
        if (at >= 0)
            text = text.left(at);
    }
    return hasText(column) ? text + OrderBy + column : QString();
}

QHash<QString, QChar> DbsSortMarks(const QString &sql, bool noHeadSort)
{
    QHash<QString, QChar> marks;
    const std::optional<QStringList> keys = DbsSortKeys(sql, noHeadSort);
    if (!keys)
        return marks;
    for (const QString &key : *keys) {
        // " DESC" is five characters; cutting it leaves the bare column name, so both directions
        // are stored under the same kind of key.
        if (key.right(5) == QStringLiteral(" DESC"))
            marks.insert(key.left(key.size() - 5), QLatin1Char('-'));
        else
            marks.insert(key, QLatin1Char('+'));
    }
    return marks;
}

QString DuplicateIdsSql(const QString &table, qint64 icfgId, bool vipCounts)
{
    const QString id = QString::number(icfgId);
    // The table is joined with itself within one ICFG id. The unequal ids stop a row from being
    // its own twin; a row with two twins is returned twice.
    if (table == QStringLiteral("IRMS"))
        return QStringLiteral("SELECT A.IRMS_ID FROM IRMS A, IRMS B WHERE A.IRMS_ICFG_ID = ") + id
               + QStringLiteral(" AND B.IRMS_ICFG_ID = ") + id
               + QStringLiteral(" AND A.IRMS_ID <> B.IRMS_ID AND A.IRMS_EXT_NUM = B.IRMS_EXT_NUM"
                                " AND A.IRMS_IO = B.IRMS_IO ORDER BY A.IRMS_EXT_NUM");
    // In SQL, NULL = NULL is not true, so the IS NULL pairs are what make two empty fields count
    // as equal. For ICTS_CAS_TYPE any two values other than 0 match: 1 and 2 are twins, 0 and 2
    // are not.
    QString sql
        = QStringLiteral("SELECT A.ICTS_ID FROM ICTS A, ICTS B WHERE A.ICTS_ICFG_ID = ") + id
          + QStringLiteral(" AND NOT A.ICTS_ICTT_ID IS NULL AND B.ICTS_ICFG_ID = ") + id
          + QStringLiteral(
              " AND NOT B.ICTS_ICTT_ID IS NULL AND A.ICTS_ID <> B.ICTS_ID"
              " AND (A.ICTS_CAS_TYPE = B.ICTS_CAS_TYPE OR B.ICTS_CAS_TYPE <> 0 AND A.ICTS_CAS_TYPE <> 0)"
              " AND (A.ICTS_CAS_DIAL = B.ICTS_CAS_DIAL OR B.ICTS_CAS_DIAL IS NULL AND A.ICTS_CAS_DIAL IS NULL)"
              " AND (A.ICTS_EXT_TYPE = B.ICTS_EXT_TYPE OR B.ICTS_EXT_TYPE IS NULL AND A.ICTS_EXT_TYPE IS NULL)"
              " AND (A.ICTS_CAS_TRUNK = B.ICTS_CAS_TRUNK OR B.ICTS_CAS_TRUNK IS NULL AND A.ICTS_CAS_TRUNK IS NULL)");
    if (vipCounts)
        sql += QStringLiteral(" AND (A.ICTS_VIP = B.ICTS_VIP OR B.ICTS_VIP IS NULL AND A.ICTS_VIP IS NULL)");
    return sql + QStringLiteral(" ORDER BY A.ICTS_CAS_DIAL");
}

QString DuplicateViewSql(const QString &table, const QStringList &ids)
{
    const QString idColumn = table + QStringLiteral("_ID");
    // Without ids the joined terms would be empty and the statement would end in a bare WHERE.
    // This form still delivers the table's columns.
    if (ids.isEmpty())
        return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + idColumn
               + QStringLiteral(" IS NULL");
    QStringList terms;
    for (const QString &id : ids)
        terms.append(idColumn + QLatin1Char('=') + id);
    return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
}

QString ErrorViewSql(const QString &failedSql, qint64 icfgId)
{
    // The failed statement is selected as a literal, so it is shown and not run again.
    return QStringLiteral("SELECT ") + SqlTextLiteral(failedSql)
           + QStringLiteral(" ERROR_IN_SQL FROM ICFG WHERE ICFG_ID=") + QString::number(icfgId);
}

std::optional<QString> FixIctdRange(const QString &column, const QString &value, const QString &oldValue,
                                    const QString &openListColumn)
{
    const QString sep = QStringLiteral("->");
    QString v = value;
    // Only a value without a full range is completed, and only for the column whose list was open.
    // For ICTD_DATE, ">0630" becomes "0101->0630" and "0630-" becomes "0630->1231".
    if (v.split(sep).size() < 2) {
        struct Completion
        {
            const char *column;
            const char *start;
            const char *end;
        };
        static const Completion completions[]
            = {{"ICTD_DATE", "0101-", ">1231"}, {"ICTD_DAY", "1-", ">7"}, {"ICTD_TIME", "0000-", ">2359"}};
        for (const Completion &c : completions) {
            if (openListColumn != QLatin1String(c.column))
                continue;
            if (v.startsWith(QLatin1Char('>')))
                v.prepend(QLatin1String(c.start));
            else if (v.endsWith(QLatin1Char('-')))
                v.append(QLatin1String(c.end));
        }
    }
    // No separator, or more than one, leaves no clear pair of bounds, so the old value stands.
    // Past this point the split has exactly two parts.
    if (v.split(sep).size() != 2)
        return oldValue;
    if (column == QStringLiteral("ICTD_DATE")) {
        const QStringList bounds = v.split(sep);
        // This has to come before the bound checks: validMonthDay gives February 28 days, so
        // "0229->0630" would otherwise become "0101->0630" and not "0228->0630".
        if (bounds[0] == QStringLiteral("0229") || bounds[1] == QStringLiteral("0229"))
            v.replace(QStringLiteral("0229"), QStringLiteral("0228"));
        QString first = v.split(sep)[0];
        if (!validMonthDay(first))
            v.replace(first, QStringLiteral("0101"));
        // Split again, because the text may have changed since the first bound was taken.
        const QString second = v.split(sep)[1];
        if (!validMonthDay(second))
            v.replace(second, QStringLiteral("1231"));
    } else if (column == QStringLiteral("ICTD_TIME")) {
        const QString first = v.split(sep)[0];
        const std::optional<bool> firstOk = validHourMinute(first);
        if (!firstOk)
            return std::nullopt;
        // A number out of range is replaced by the edge of the day, so "2400->1200" becomes
        // "0000->1200"; a bound that is no number has already ended the call.
        if (!*firstOk)
            v.replace(first, QStringLiteral("0000"));
        const QString second = v.split(sep)[1];
        const std::optional<bool> secondOk = validHourMinute(second);
        if (!secondOk)
            return std::nullopt;
        if (!*secondOk)
            v.replace(second, QStringLiteral("2359"));
    }
    return v;
}

QString MoveDialPrefix(const QString &dial, const QString &oldPrefix, const QString &newPrefix)
{
    QString rest = dial;
    // A number without the old prefix keeps all its digits and still gets the new one: with 9
    // moved to 0, "9123" gives "0123" and "123" gives "0123".
    if (!oldPrefix.isEmpty() && rest.startsWith(oldPrefix))
        rest = rest.mid(oldPrefix.size());
    return newPrefix + rest;
}

IdrfCondParts ParseIdrfCondition(const QString &condition)
{
    IdrfCondParts parts;
    QString text = condition;
    text.remove(QLatin1Char('\r'));
    // Line breaks become spaces, so that they separate the parts below as well.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty())
        return parts;
    // The expression until the first separating space, then the alias,
    // then from " WHERE" or " ORDER" on the clause; quotes (a doubled one
    // inside a literal stays) and parentheses shelter spaces and commas.
    QString *part[] = {&parts.expression, &parts.alias, &parts.clause};
    int current = 0;
    bool quoted = false;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            // Both apostrophes are consumed at once, so the literal stays open and the spaces and
            // commas after them remain sheltered.
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                part[current]->append(QStringLiteral("''"));
                ++i;
                continue;
            }
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('(')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char(')')) {
            --depth;
        } else if (!quoted && depth == 0 && c == QLatin1Char(' ')) {
            // Six characters cover the space and the keyword. The test comes before the alias
            // rule, so a condition without an alias goes straight from expression to clause.
            const QString word = text.mid(i, 6).toUpper();
            if (word == QStringLiteral(" WHERE") || word == QStringLiteral(" ORDER"))
                current = 2;
            else if (current != 2 && i + 1 < text.size() && text[i + 1] != QLatin1Char(' '))
                current = std::max(current, 1);
        } else if (!quoted && depth == 0 && c == QLatin1Char(',') && current != 2) {
            // The parts collected so far are dropped, so the caller sees only the flag and no half
            // of a list.
            parts.expression.clear();
            parts.alias.clear();
            parts.clause.clear();
            parts.splitManually = true;
            return parts;
        }
        part[current]->append(c);
    }
    parts.expression = parts.expression.trimmed();
    parts.alias = parts.alias.trimmed();
    parts.clause = parts.clause.trimmed();
    parts.valid = true;
    return parts;
}

QString JoinIdrfCondition(const QString &action, const QString &attribute, const QString &aliasCondition,
                          const QString &whereCondition)
{
    if (aliasCondition.isEmpty())
        return QString();
    const QString alias = (action.isEmpty() ? QString() : action + QLatin1Char('_')) + attribute;
    // With action A and attribute B the alias is "A_B", without an action just "B". Trimming
    // removes the space left over by an empty clause.
    return (aliasCondition + QLatin1Char(' ') + alias + QLatin1Char(' ') + whereCondition).trimmed();
}

} // namespace qor
