// The copy of an IDCO value node to a new selector value.
#include "dbsconf/IdcoCloner.h"

#include "core/ValueTests.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "server/PmsMisc.h"

namespace qor {

namespace {

using S = DbsSelectorColumns;

// Turns an edited node label into a new key and copies the database rows behind the old one. Clone
// first has TargetKey check the label and build the key, so a bad name is refused before the
// database is touched. keyTerms then turns the target key and the source key into bound
// conditions, for the delete and the select in that order, and each row read is inserted again
// with AdaptDescription adjusting its text. These statements share one transaction, and a failure
// inside it goes through one lambda that rolls back.
const QString CloneMark = QStringLiteral("_Clone");

// The terms that select the rows of a key, each value bound.
QString keyTerms(const QString &key, QList<SqlParam> &params)
{
    // Each term begins with AND, so the caller's statement must already have a WHERE condition. An
    // empty segment ends the key; segments without a value or a known letter add no term.
    QString terms;
    for (const QString &segment : S::Segments(key)) {
        if (segment.isEmpty())
            break;
        if (!S::IsValueSegment(segment) || !S::ByLetter(segment))
            continue;
        // The list size keeps the names unique within a statement. Both callers put IcfgId in
        // first, so the first term is bound as Sel1 and the next as Sel2.
        const QString name = QStringLiteral("Sel") + QString::number(params.size());
        terms += QStringLiteral(" AND ") + S::Column(segment) + QStringLiteral(" = :") + name;
        params.append({name, Variant(segment.mid(2))});
    }
    return terms;
}

} // namespace

IdcoCloner::IdcoCloner(PmsDatabase &db) : m_db(db) {}

std::optional<QString> IdcoCloner::TargetKey(const QString &sourceKey, const QString &label, QString &newValue,
                                             QString &error)
{
    if (!sourceKey.startsWith(QStringLiteral("IDCO_"))) {
        error = QStringLiteral("the node holds no department codes");
        return std::nullopt;
    }
    QString source = sourceKey;
    source.remove(CloneMark);
    const QStringList segments = S::Segments(source);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    if (!S::IsValueSegment(last) || !S::ByLetter(last)) {
        error = QStringLiteral("only a node of one value can be cloned");
        return std::nullopt;
    }
    const QString attribute = S::Attribute(last);
    // Only the first blank separates: "SalesOutlet 6" gives the attribute "SalesOutlet" and the
    // value "6", while further blanks stay part of the value.
    const qsizetype blank = label.indexOf(u' ');
    if (blank < 0 || label.left(blank) != attribute) {
        error = QStringLiteral("the name must be ") + attribute + QStringLiteral(", a blank and the new value");
        return std::nullopt;
    }
    newValue = label.mid(blank + 1);
    // The value goes into the key as typed, where an underscore would be read as part of the key's
    // own structure.
    if (newValue.isEmpty() || newValue.contains(u'_')) {
        error = QStringLiteral("the new value must not be empty nor hold \"_\"");
        return std::nullopt;
    }
    // Only the last segment takes the new value.
    return source.left(source.size() - last.size()) + last.left(2) + newValue;
}

QString IdcoCloner::AdaptDescription(const QString &description, const QString &sourceKey, const QString &newValue)
{
    QString source = sourceKey;
    source.remove(CloneMark);
    const QStringList segments = S::Segments(source);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    const QString letter = last.left(1);
    const QString oldValue = source.mid(source.lastIndexOf(u'=') + 1);
    const QString code = S::FieldId(letter);
    QString text = description;
    // A text holding the field's code is handled in that form alone. When the code stands there
    // with another value, nothing is replaced and the text comes back as it was.
    if (!code.isEmpty() && text.contains(code + u'='))
        return text.replace(code + u'=' + oldValue, code + u'=' + newValue);
    // Without the code, texts of these two forms are kept; other text is searched for the
    // attribute name, so "SalesOutlet=5" becomes "SalesOutlet=6" when 5 is cloned to 6.
    if (S::IsBracketText(text) || S::IsItemizerText(text))
        return text;
    const QString attribute = S::Attribute(letter);
    if (attribute.isEmpty())
        return text;
    return text.replace(attribute + u'=' + oldValue, attribute + u'=' + newValue);
}

IdcoCloner::Result IdcoCloner::Clone(qint64 icfgId, const QString &sourceKey, const QString &label,
                                     const QStringList &keysInUse)
{
    Result result;
    QString value;
    const std::optional<QString> key = TargetKey(sourceKey, label, value, result.error);
    if (!key)
        return result;
    QString source = sourceKey;
    source.remove(CloneMark);
    // The source's own key is in use: cloning a node onto itself would
    // delete the rows it is about to copy.
    if (*key == source || keysInUse.contains(*key)) {
        result.invalidName = true;
        result.error = QStringLiteral("Invalid NodeName");
        return result;
    }
    // Source and target keys differ only in the value of this column. It is therefore the one to
    // overwrite in the copies, and the delete on the target cannot reach the source rows.
    const QString selectorColumn = S::Column(S::Segments(*key).last());
    if (!m_db.begin()) {
        result.error = m_db.lastError();
        return result;
    }
    // The count goes back to 0 because the inserts made so far are undone. ok and key need no
    // reset, as they are set only after the commit.
    const auto fail = [&](const QString &why) {
        m_db.rollBack();
        result.error = why;
        result.rows = 0;
        return result;
    };
    QList<SqlParam> target = {{QStringLiteral("IcfgId"), Variant(icfgId)}};
    const QString targetTerms = keyTerms(*key, target);
    SqlResult done;
    if (!m_db.run(QStringLiteral("DELETE FROM IDCO WHERE IDCO_ICFG_ID = :IcfgId") + targetTerms, target, done))
        return fail(m_db.lastError());
    QList<SqlParam> from = {{QStringLiteral("IcfgId"), Variant(icfgId)}};
    const QString sourceTerms = keyTerms(source, from);
    SqlResult rows;
    if (!m_db.run(QStringLiteral("SELECT * FROM IDCO WHERE IDCO_ICFG_ID = :IcfgId") + sourceTerms
                      + QStringLiteral(" ORDER BY IDCO_ID"),
                  from, rows))
        return fail(m_db.lastError());
    for (const QList<Variant> &row : rows.rows) {
        QStringList columns;
        QStringList markers;
        QList<SqlParam> values;
        for (qsizetype c = 0; c < rows.columns.size(); ++c) {
            const QString &column = rows.columns.at(c);
            const Variant &cell = row.value(c);
            // A cell without a value is left out of the insert, so its column takes the table's
            // default.
            if (!HasValue(cell))
                continue;
            Variant written = cell;
            // Column names are compared exactly, in upper case. The copy needs its own id, and a
            // failure to get one undoes the whole clone.
            if (column == QStringLiteral("IDCO_ID")) {
                QString why;
                if (PmsMisc::NextId(m_db, QStringLiteral("IDCO"), written, &why) != 0)
                    return fail(QStringLiteral("No new IDCO_ID: ") + why);
            } else if (column == selectorColumn) {
                written = Variant(value);
            } else if (column == QStringLiteral("IDCO_LONGDESC")) {
                written = Variant(AdaptDescription(cell.toString(), source, value));
            }
            // Skipped cells leave gaps such as C0, C2, which do no harm because markers and
            // parameters are matched by name.
            const QString name = QStringLiteral("C") + QString::number(c);
            columns.append(column);
            markers.append(u':' + name);
            values.append({name, written});
        }
        if (!m_db.run(QStringLiteral("INSERT INTO IDCO (") + columns.join(QStringLiteral(", "))
                          + QStringLiteral(") VALUES (") + markers.join(QStringLiteral(", ")) + u')',
                      values, done))
            return fail(m_db.lastError());
        ++result.rows;
    }
    if (!m_db.commit())
        return fail(m_db.lastError());
    result.ok = true;
    result.key = *key;
    return result;
}

} // namespace qor
