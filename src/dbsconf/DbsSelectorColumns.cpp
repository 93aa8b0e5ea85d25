// The department-code selectors of table IDCO and the keys of their tree.
#include "dbsconf/DbsSelectorColumns.h"

#include "dbsconf/DbsConfSql.h"

#include <QSet>

namespace qor {

namespace {

// Builds and reads the text keys of the IDCO tree, in which each segment after the root is an open
// selector ("O") or a chosen value ("O=12"). One ordered selector table drives everything:
// NextSelector and Children grow keys from it, NodeWhere turns a key into a row filter, and
// KeyColumnValue takes column values back out. The description functions turn the same keys into
// short labels. No state is kept between calls; the caller passes the key, the interface's
// selector letters and the row values each time.
const QString Root = QStringLiteral("IDCO");

bool inRange(const QString &code, QChar letter)
{
    // The bounds are compared as text, so a longer code such as S12 also lies between S0 and S9.
    const QString low = QString(letter) + u'0';
    const QString high = QString(letter) + u'9';
    return code == QString(letter) || (code >= low && code <= high);
}

} // namespace

const QList<DbsSelectorColumns::Selector> &DbsSelectorColumns::Selectors()
{
    // The order matters: NextSelector offers the first unused entry, and NodeWhere writes its
    // terms in this sequence. The list is static, so the pointers ByLetter and ByColumn return
    // into it stay valid between calls.
    static const QList<Selector> selectors = {
        {u'P', QStringLiteral("IDCO_POST_TYPE"), QStringLiteral("PostType"), QStringLiteral("PT"), QStringLiteral("C")},
        {u'O', QStringLiteral("IDCO_SAL_OUTL"), QStringLiteral("SalesOutlet"), QStringLiteral("SO"), QStringLiteral("1")},
        {u'E', QStringLiteral("IDCO_EXT_TYPE"), QStringLiteral("ExtensionType"), QStringLiteral("ET"), QStringLiteral("R")},
        {u'R', QStringLiteral("IDCO_ROUTE"), QStringLiteral("PostRoute"), QStringLiteral("PX"), QStringLiteral("1")},
        {u'K', QStringLiteral("IDCO_CALL_TYPE"), QStringLiteral("PostCalltype"), QStringLiteral("PC"), QStringLiteral("1")},
        {u'W', QStringLiteral("IDCO_WS_NUM"), QStringLiteral("WSNum"), QStringLiteral("WS"), QStringLiteral("1")},
        {u'T', QStringLiteral("IDCO_SERV_TIME"), QStringLiteral("ServingTime"), QStringLiteral("ST"), QStringLiteral("1")},
        {u'V', QStringLiteral("IDCO_VIP"), QStringLiteral("GuestVip"), QStringLiteral("GV"), QStringLiteral("1")},
        {u'U', QStringLiteral("IDCO_USER_ID"), QStringLiteral("UserID"), QStringLiteral("ID"), QStringLiteral("1")},
        {u'D', QStringLiteral("IDCO_DIAL_NUM"), QStringLiteral("DialedDigits"), QStringLiteral("DD"), QStringLiteral("030")},
        {u'I', QStringLiteral("IDCO_SUB_TTL"), QStringLiteral("SalesItemizer"), QStringLiteral("SI"), QStringLiteral("DF")},
    };
    return selectors;
}

const DbsSelectorColumns::Selector *DbsSelectorColumns::ByLetter(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    for (const Selector &s : Selectors())
        if (s.letter == text.at(0))
            return &s;
    return nullptr;
}

const DbsSelectorColumns::Selector *DbsSelectorColumns::ByColumn(const QString &column)
{
    for (const Selector &s : Selectors())
        if (s.column == column)
            return &s;
    return nullptr;
}

QString DbsSelectorColumns::Column(const QString &text)
{
    const Selector *s = ByLetter(text);
    return s ? s->column : QString();
}

QString DbsSelectorColumns::Attribute(const QString &text)
{
    const Selector *s = ByLetter(text);
    return s ? s->attribute : QString();
}

QString DbsSelectorColumns::FieldId(const QString &letter)
{
    // ByLetter looks at the first character alone, so without the size test a segment such as O=12
    // would yield SO as well.
    const Selector *s = letter.size() == 1 ? ByLetter(letter) : nullptr;
    return s ? s->shortCode : QString();
}

QString DbsSelectorColumns::Letter(const QString &letterOrColumn)
{
    const Selector *s = letterOrColumn.size() == 1 ? ByLetter(letterOrColumn) : ByColumn(letterOrColumn);
    return s ? QString(s->letter) : QString();
}

QStringList DbsSelectorColumns::Segments(const QString &key)
{
    QStringList segments = key.split(u'_');
    // split() returns at least one part even for an empty key, so there is a first part to remove.
    // For IDCO_P=C_O=12 this leaves P=C and O=12; for the bare root, an empty list.
    segments.removeFirst();
    return segments;
}

QString DbsSelectorColumns::SegmentOf(const QString &key, QChar letter)
{
    // A key ending in "_" yields an empty segment, which must be skipped before its first
    // character is read.
    for (const QString &segment : Segments(key))
        if (!segment.isEmpty() && segment.at(0) == letter)
            return segment;
    return QString();
}

std::optional<DbsSelectorColumns::Node> DbsSelectorColumns::NextSelector(const QString &tableKey,
                                                                         const QString &nodeKey, const QString &select)
{
    for (const Selector &s : Selectors()) {
        // An open segment counts as present just like a value segment: with select PO, the key
        // IDCO_P=C leads to O, while IDCO_P=C_O leads to nothing more.
        if (!select.contains(s.letter) || tableKey.contains(u'_' + QString(s.letter)))
            continue;
        Node node;
        // P is first in the table and starts its key afresh from the root; the other selectors
        // extend nodeKey, so O below IDCO_P=C becomes IDCO_P=C_O.
        node.key = s.letter == u'P' ? QStringLiteral("IDCO_P") : nodeKey + u'_' + s.letter;
        node.text = s.attribute;
        node.where = NodeWhere(node.key, select);
        return node;
    }
    return std::nullopt;
}

QList<DbsSelectorColumns::Node> DbsSelectorColumns::Children(const QString &tableKey, const QString &nodeKey,
                                                             const QString &select, const QStringList &values)
{
    QList<Node> children;
    const QStringList segments = Segments(nodeKey);
    // At the root or below a chosen value the next level is a selector, so at most one child is
    // returned and values is ignored.
    if (tableKey == Root || (!segments.isEmpty() && IsValueSegment(segments.last()))) {
        if (const std::optional<Node> next = NextSelector(tableKey, nodeKey, select))
            children.append(*next);
        return children;
    }
    // Values are listed while a selector of the interface has none chosen;
    // the selector node itself counts as open, or the last selector would
    // never show its values.
    bool open = false;
    for (const QChar letter : select)
        open = open || (ByLetter(letter) && !IsValueSegment(SegmentOf(tableKey, letter)));
    const QStringList tableSegments = Segments(tableKey);
    const Selector *selector = tableSegments.isEmpty() ? nullptr : ByLetter(tableSegments.last());
    if (!open || !selector)
        return children;
    QSet<QString> seen;
    // With select PO, both keys IDCO_P=C_O and the values 12, empty, 12, one node results: key
    // IDCO_P=C_O=12, text "SalesOutlet 12".
    for (const QString &value : values) {
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        Node node;
        node.key = nodeKey + u'=' + value;
        node.text = selector->attribute + u' ' + value;
        node.where = NodeWhere(node.key, select);
        children.append(node);
    }
    return children;
}

QString DbsSelectorColumns::NodeWhere(const QString &key, const QString &select)
{
    QStringList terms;
    // Each selector adds a term, so a node's rows are narrowed on all the columns. With select PO,
    // IDCO_P=C_O asks for post type C, any non-null outlet and null in the other nine columns. A
    // selector missing from select is required to be null even if the key has a segment for it.
    for (const Selector &s : Selectors()) {
        const QString segment = SegmentOf(key, s.letter);
        const bool used = select.contains(s.letter);
        // Auto-balancing rows have their own folder.
        const QString guard = s.letter == u'P' ? QStringLiteral("NOT IDCO_POST_TYPE LIKE 'A%' AND ") : QString();
        if (used && segment == QString(s.letter))
            terms.append(guard + QStringLiteral("NOT ") + s.column + QStringLiteral(" IS NULL"));
        else if (used && IsValueSegment(segment))
            terms.append(guard + s.column + u'=' + SqlTextLiteral(segment.mid(2)));
        else
            terms.append(s.column + QStringLiteral(" IS NULL"));
    }
    return terms.join(QStringLiteral(" AND "));
}

QString DbsSelectorColumns::KeyColumnValue(const QString &key, const QString &column)
{
    const Selector *s = ByColumn(column);
    if (!s)
        return QString();
    const QString segment = SegmentOf(key, s->letter);
    if (IsValueSegment(segment))
        return segment.mid(2);
    // For IDCO_P=C_O the post type is C, the outlet takes its default 1, and a column without a
    // segment, such as IDCO_VIP, stays empty.
    return segment.isEmpty() ? QString() : s->defaultValue;
}

namespace {

// " default" when the node leaves a selector of the interface open.
QString openMark(const QString &key, const QString &select)
{
    if (key == Root)
        return QString();
    // Letters that belong to no selector are passed over, and a bare segment such as "O" is enough
    // to count as present here.
    for (const QChar letter : select)
        if (DbsSelectorColumns::ByLetter(letter) && DbsSelectorColumns::SegmentOf(key, letter).isEmpty())
            return QStringLiteral(" default");
    return QString();
}

} // namespace

QString DbsSelectorColumns::ShortDescription(const QString &key, const QString &select,
                                             const std::optional<QString> &current)
{
    QString text;
    // Without a current row, IDCO_P=C_O gives "PT=C/SO=1" for select PO; for select POE, "
    // default" follows because E has no segment.
    for (const QString &segment : Segments(key)) {
        const Selector *s = ByLetter(segment);
        if (!s)
            continue;
        if (IsValueSegment(segment)) {
            text += s->shortCode + segment.mid(1) + u'/';
            continue;
        }
        text += s->shortCode + u'=' + (current ? *current : s->defaultValue);
        if (current && s->shortCode == QStringLiteral("SI") && current->size() == 1)
            text += QStringLiteral(" default");
    }
    if (key == Root)
        text = QStringLiteral("Default all");
    else if (text.endsWith(u'/'))
        text.chop(1);
    // The cut comes after the mark is added, so a long text can lose part or all of " default".
    return (text + openMark(key, select)).left(30);
}

QString DbsSelectorColumns::AttributeDescription(const QString &key, const QString &select,
                                                 const std::optional<QString> &current)
{
    // Unlike ShortDescription, this describes the last segment alone: IDCO_P=C_O=12 gives
    // "SalesOutlet=12".
    const QStringList segments = Segments(key);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    const Selector *s = ByLetter(last);
    QString text = s ? s->attribute : QString();
    if (key == Root) {
        text += QStringLiteral("Default all");
    } else if (IsValueSegment(last)) {
        text += last.mid(1);
    } else if (s && !current) {
        text += u'=' + s->defaultValue;
    } else if (s) {
        const QString kind = ItemizerKind(*current);
        if (kind.isEmpty()) {
            text += u'=' + *current;
        } else {
            text = kind;
            // The rest of the code follows the kind, so on a sales itemizer node S12 becomes
            // "Subtotal12" and a lone S "Subtotal default". DF is excepted, or its F would be
            // appended to "Differences".
            if (kind != QStringLiteral("Differences"))
                text += current->size() > 1 ? current->mid(1) : QStringLiteral(" default");
        }
    }
    return (text + openMark(key, select)).left(30);
}

QString DbsSelectorColumns::DepartmentDescription(const QString &key, const std::optional<QString> &department)
{
    QString text;
    if (department)
        text = (key == Root ? QStringLiteral("Default - ") : QString()) + *department;
    // 28 characters plus the two brackets keep to the same limit of 30 as the other descriptions.
    // Without a department the result is "[]", which IsBracketText still recognizes.
    return u'[' + text.left(28) + u']';
}

QString DbsSelectorColumns::ItemizerKind(const QString &code)
{
    if (inRange(code, u'S'))
        return QStringLiteral("Subtotal");
    if (inRange(code, u'C'))
        return QStringLiteral("ServiceCharge");
    if (inRange(code, u'T'))
        return QStringLiteral("Tax");
    // DF sorts after D9 as text, so it falls outside the Discount range tested next.
    if (code == QStringLiteral("DF"))
        return QStringLiteral("Differences");
    if (inRange(code, u'D'))
        return QStringLiteral("Discount");
    if (code == QStringLiteral("X1"))
        return QStringLiteral("Tip");
    return QString();
}

bool DbsSelectorColumns::IsItemizerText(const QString &text)
{
    // Matching by prefix accepts the texts AttributeDescription builds, such as "Subtotal12" or
    // "Tax default". A kind added to ItemizerKind must be added here too.
    for (const char *kind : {"Subtotal", "ServiceCharge", "Tax", "Differences", "Discount", "Tip"})
        if (text.startsWith(QLatin1String(kind)))
            return true;
    return false;
}

bool DbsSelectorColumns::IsBracketText(const QString &text)
{
    return text.startsWith(u'[') && text.endsWith(u']');
}

} // namespace qor
