// Evaluation of the framing defaults table.
#include "definitions/ProtDefaults.h"

#include "definitions/TableRows.h"
#include "embedded/ProtDefaultsTable.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <cstddef>

namespace qor {

// Turns the embedded framing defaults table into rules and works out from them one default per
// framing item for the current object. The table is parsed on first use and kept; SetProtDefaults
// then evaluates each item's rules against the object's type, framing, transport and port
// selection. The result replaces a single program-wide set, which GetProtDefault reads, so
// SetProtDefaults has to run for an object before its defaults are fetched. ProtDefaultValues and
// HasProtDefault look at the parsed table itself and do not depend on the current object.
const QString ProtDefaultsCommon = QStringLiteral("COMMON");
const QString ProtDefaultsDefault = QStringLiteral("DEFAULT");

namespace {

// What a type of a rule line asks of the object besides its code.
struct Condition
{
    // None is the state of a type written without parentheses, and such a condition always holds.
    enum Input { None, Framing, Transport, PortSelection } input = None;
    bool equal = true;
    QString value;
};

struct TypeMatch
{
    QString code;  // the code, or the low bound of a range
    QString high;  // the high bound of a range; empty for a single code
    Condition condition;
};

struct RuleLine
{
    Variant value;
    QList<TypeMatch> types;
};

// The base applies when no rule matches. The rules keep their table order, which decides between
// several that match.
struct ItemRules
{
    QString framing;
    QString item;
    Variant base;
    QList<RuleLine> rules;
};

struct Inputs
{
    QString layer2;
    QString fktLogo;
    QString layer1;
    qint16 portSelection;
};

RaisedError tableError(int line, const QString &what)
{
    return TableError(QStringLiteral("ProtDefaults"), line, what);
}

// Reads "framing!=STD" as input Framing, equal false, value "STD". "!=" is looked for first,
// because splitting at "=" alone would leave the "!" on the input's name. An unknown input or a
// second operator raises a table error.
Condition parseCondition(const QString &text, int line)
{
    static const QHash<QString, Condition::Input> inputs = {
        {QStringLiteral("framing"), Condition::Framing},
        {QStringLiteral("transport"), Condition::Transport},
        {QStringLiteral("port"), Condition::PortSelection},
    };
    Condition condition;
    const bool notEqual = text.contains(QStringLiteral("!="));
    const QStringList parts = text.split(notEqual ? QStringLiteral("!=") : QStringLiteral("="));
    if (parts.size() != 2 || !inputs.contains(parts.at(0)))
        throw tableError(line, QStringLiteral("bad condition ") + text);
    condition.input = inputs.value(parts.at(0));
    condition.equal = !notEqual;
    condition.value = parts.at(1);
    return condition;
}

TypeMatch parseType(QString text, int line)
{
    TypeMatch match;
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0) {
        if (!text.endsWith(u')'))
            throw tableError(line, QStringLiteral("bad type ") + text);
        // For "KOVA(framing=N)" the bracket is at 4 and the length is 15, so 9 characters from
        // position 5 give "framing=N". The text is then cut to "KOVA" before the range is looked
        // for.
        match.condition = parseCondition(text.mid(open + 1, text.size() - open - 2), line);
        text.truncate(open);
    }
    const qsizetype range = text.indexOf(QStringLiteral(".."));
    if (range >= 0) {
        match.code = text.left(range);
        match.high = text.mid(range + 2);
    } else {
        match.code = text;
    }
    return match;
}

Variant parseValue(const QString &kind, const QString &text, int line)
{
    if (kind == QStringLiteral("text"))
        return Variant(text);
    bool ok = false;
    const int number = text.toInt(&ok);
    // An unknown kind is an error even if its text is a valid number.
    if (!ok || (kind != QStringLiteral("long") && kind != QStringLiteral("integer")))
        throw tableError(line, QStringLiteral("bad value ") + text + QStringLiteral(" of kind ") + kind);
    if (kind == QStringLiteral("integer") && (number < -32768 || number > 32767))
        throw tableError(line, QStringLiteral("16-bit value out of range: ") + text);
    return Variant(number);
}

// Rows without types give an item its base value, rows with types add a rule to it. The base row
// has to come first and may occur once, because the index it creates is where later rules find
// their item.
QList<ItemRules> parseTable(const QString &text)
{
    QList<ItemRules> items;
    QHash<QString, qsizetype> index;
    ForEachTableRow(QStringLiteral("ProtDefaults"), text, 5, [&](int number, const QStringList &fields) {
        const QString key = fields.at(0) + u'/' + fields.at(1);
        const Variant value = parseValue(fields.at(2), fields.at(3), number);
        if (fields.at(4).isEmpty()) {
            if (index.contains(key))
                throw tableError(number, QStringLiteral("second base value of ") + key);
            index.insert(key, items.size());
            items.append(ItemRules{fields.at(0), fields.at(1), value, {}});
            return;
        }
        if (!index.contains(key))
            throw tableError(number, QStringLiteral("rule before the base value of ") + key);
        RuleLine rule{value, {}};
        for (const QString &type : fields.at(4).split(u','))
            rule.types.append(parseType(type, number));
        items[index.value(key)].rules.append(rule);
    });
    return items;
}

const QList<ItemRules> &table()
{
    // If parsing raises an error, the static stays uninitialised and the next call parses again.
    static const QList<ItemRules> items =
        parseTable(QString::fromUtf8(data::ProtDefaultsTable, qsizetype(data::ProtDefaultsTableSize)));
    return items;
}

bool conditionHolds(const Condition &condition, const Inputs &inputs)
{
    bool same = true;
    switch (condition.input) {
    case Condition::None:
        return true;
    case Condition::Framing:
        same = inputs.layer2 == condition.value;
        break;
    case Condition::Transport:
        same = inputs.layer1 == condition.value;
        break;
    case Condition::PortSelection:
        // The number is compared as text, so a selection of 1 matches "1" but not "01".
        same = QString::number(inputs.portSelection) == condition.value;
        break;
    }
    // With "framing!=N" and an object framed N, same is true and equal false, so the condition
    // fails.
    return same == condition.equal;
}

bool typeMatches(const TypeMatch &type, const Inputs &inputs)
{
    const bool code = type.high.isEmpty() ? inputs.fktLogo == type.code
                                          : FktLogoInRange(inputs.fktLogo, type.code, type.high);
    return code && conditionHolds(type.condition, inputs);
}

QHash<QString, Variant> &currentSet()
{
    static QHash<QString, Variant> set;
    return set;
}

} // namespace

// The order is that of text, not of numbers: "A100" lies in A10..A19, while "A2" lies above it.
bool FktLogoInRange(const QString &code, const QString &low, const QString &high)
{
    // QString compares by UTF-16 code units, which are the character codes
    // of every type code.
    return QString::compare(code, low) >= 0 && QString::compare(code, high) <= 0;
}

void SetProtDefaults(const QString &psLayer2, const QString &psFktLogo, const QString &psLayer1,
                     qint16 piPortSelection)
{
    const Inputs inputs{psLayer2, psFktLogo, psLayer1, piPortSelection};
    QHash<QString, Variant> set;
    for (const ItemRules &item : table()) {
        Variant value = item.base;
        bool found = false;
        // The first matching rule in table order wins, so a special rule has to stand before a
        // more general one for the same types.
        for (const RuleLine &rule : item.rules) {
            for (const TypeMatch &type : rule.types) {
                if (typeMatches(type, inputs)) {
                    value = rule.value;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        set.insert(item.framing + u'/' + item.item, value);
    }
    // The set is replaced only once it is complete, so a table error leaves the previous one
    // untouched.
    currentSet() = std::move(set);
}

Variant GetProtDefault(const QString &framing, const QString &item)
{
    return currentSet().value(framing + u'/' + item);
}

// Rule values follow in table order and are not filtered, so a value may appear twice. An unknown
// item gives an empty list.
QList<Variant> ProtDefaultValues(const QString &framing, const QString &item)
{
    QList<Variant> values;
    for (const ItemRules &rules : table()) {
        if (rules.framing != framing || rules.item != item)
            continue;
        values.append(rules.base);
        for (const RuleLine &rule : rules.rules)
            values.append(rule.value);
    }
    return values;
}

bool HasProtDefault(const QString &framing, const QString &item)
{
    for (const ItemRules &rules : table()) {
        if (rules.framing == framing && rules.item == item)
            return true;
    }
    return false;
}

} // namespace qor
