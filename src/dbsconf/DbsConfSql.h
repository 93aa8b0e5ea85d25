// The statement texts of the database configuration editor: the key of a
// view, its default and user-chosen order, the duplicate checks and the
// value rules of single cells. Pure text work, so every rule is tested
// without a database.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

// The part of a view key before its first "_" ("IRMS_D" gives "IRMS").
QString DbsBaseTable(const QString &key);
// The identifier column of a view key: its base table and "_ID".
QString DbsIdColumn(const QString &key);
// Interface tables have four-letter names that begin with I.
bool IsInterfaceTableName(const QString &base);
// A text as an SQL string literal, every apostrophe doubled.
QString SqlTextLiteral(const QString &text);

// The sort keys of a statement's ORDER BY clause: bare column names, a
// descending key followed by " DESC"; nothing when the statement has no
// clause or header sorting is off.
std::optional<QStringList> DbsSortKeys(const QString &sql, bool noHeadSort);
// The statement ordered anew after a click on column (empty: the view's
// default order on its identifier, and column is set to it). viewKey is the
// open node's key.
QString DbsToggleColumnSort(const QString &sql, QString &column, const QString &viewKey, bool noHeadSort = false);
// The mark each sorted column's caption gets: '+' ascending, '-' descending.
QHash<QString, QChar> DbsSortMarks(const QString &sql, bool noHeadSort);

// The statement that finds the ids of IRMS or ICTS rows that have a twin.
QString DuplicateIdsSql(const QString &table, qint64 icfgId, bool vipCounts);
// The view of exactly those rows; an empty view when there are none.
QString DuplicateViewSql(const QString &table, const QStringList &ids);
// The view that shows a failing statement as its only value.
QString ErrorViewSql(const QString &failedSql, qint64 icfgId);

// A range of two bounds joined by "->" of ICTD_DATE, ICTD_TIME or ICTD_DAY,
// completed (when the multi-choice list was open for openListColumn) and
// checked. A value that is no range gives oldValue back; nothing (an
// error) when a time bound is no number.
std::optional<QString> FixIctdRange(const QString &column, const QString &value, const QString &oldValue,
                                    const QString &openListColumn);
// The dialled number with its prefix moved from oldPrefix to newPrefix.
QString MoveDialPrefix(const QString &dial, const QString &oldPrefix, const QString &newPrefix);

// The three parts of an IDRF condition: the expression, its alias and the
// WHERE or ORDER clause that follows, quotes as they are stored. Not valid
// when it is empty, or (splitManually) when it holds a comma outside quotes
// and parentheses before its clause: several expressions in one row.
struct IdrfCondParts
{
    QString expression;
    QString alias;
    QString clause;
    bool valid = false;
    bool splitManually = false;
};
IdrfCondParts ParseIdrfCondition(const QString &condition);
// The condition written back from the four edited parts; empty when the
// alias condition is empty.
QString JoinIdrfCondition(const QString &action, const QString &attribute, const QString &aliasCondition,
                          const QString &whereCondition);

} // namespace qor
