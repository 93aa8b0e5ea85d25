// The department-code selectors of table IDCO: the eleven selector columns
// with their posting attributes, the keys of the IDCO tree (IDCO_P=C_O=12),
// the children a node of that tree gets, the WHERE text of its rows, the
// values a new row takes from a key, the descriptions a node proposes and
// the kinds of itemizer codes. Pure text work, tested without a database.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

class DbsSelectorColumns
{
public:
    struct Selector
    {
        QChar letter;
        QString column;
        QString attribute;
        QString shortCode;
        QString defaultValue;
    };
    // The selectors in their fixed order.
    static const QList<Selector> &Selectors();
    // The selector of a text's first character (a letter, a segment such
    // as O=12) or of a column name; none for anything else.
    static const Selector *ByLetter(const QString &text);
    static const Selector *ByColumn(const QString &column);
    static QString Column(const QString &text);
    static QString Attribute(const QString &text);
    // The short code of a selector letter (the whole text is the letter).
    static QString FieldId(const QString &letter);
    // The letter of a selector given by its letter or its column.
    static QString Letter(const QString &letterOrColumn);

    // The segments of a node key behind the root "IDCO", in order.
    static QStringList Segments(const QString &key);
    // The first segment of a selector letter ("O=12", "O"); empty when none.
    static QString SegmentOf(const QString &key, QChar letter);
    // Whether a segment is a value segment (letter, "=", value).
    static bool IsValueSegment(const QString &segment) { return segment.size() >= 2 && segment.at(1) == u'='; }

    // A node of the IDCO tree to be added: key, label and the WHERE text of
    // its rows.
    struct Node
    {
        QString key;
        QString text;
        QString where;
    };
    // The next selector node below a node: the first selector the interface
    // uses (letters in select) that tableKey has no segment of.
    static std::optional<Node> NextSelector(const QString &tableKey, const QString &nodeKey, const QString &select);
    // The children of a node: the next selector under the root or a value
    // node; under a selector node one value node per distinct value of its
    // column (values in row order).
    static QList<Node> Children(const QString &tableKey, const QString &nodeKey, const QString &select,
                                const QStringList &values);
    // The WHERE text of the IDCO rows of a node.
    static QString NodeWhere(const QString &key, const QString &select);
    // The value a new row takes in a selector column from a node key.
    static QString KeyColumnValue(const QString &key, const QString &column);

    // The descriptions a node proposes for IDCO_LONGDESC. current is the
    // current row's value in the node's selector column, none when the grid
    // has no current row.
    static QString ShortDescription(const QString &key, const QString &select, const std::optional<QString> &current);
    static QString AttributeDescription(const QString &key, const QString &select,
                                        const std::optional<QString> &current);
    // The bracketed description from the department's own (found or not).
    static QString DepartmentDescription(const QString &key, const std::optional<QString> &department);

    static QString ItemizerKind(const QString &code);
    static bool IsItemizerText(const QString &text);
    static bool IsBracketText(const QString &text);
};

} // namespace qor
