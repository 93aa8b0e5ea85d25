// Reading of the framing items table and the declaration of its items.
#include "definitions/FramingItems.h"

#include "definitions/DefinitionRun.h"
#include "definitions/ProtDefaults.h"
#include "definitions/TableRows.h"
#include "embedded/FramingItemsTable.h"

#include <QHash>

#include <cstddef>

namespace qor {

namespace {

struct FramingTable
{
    QStringList keys;
    QHash<QString, bool> folder;
    QHash<QString, QList<FramingItem>> items;
};

RaisedError tableError(int line, const QString &what)
{
    return TableError(QStringLiteral("FramingItems"), line, what);
}

// The elements of a list field: "text", a number, or @ for the default.
QList<QString> splitList(const QString &field, int line)
{
    QList<QString> tokens;
    QString current;
    bool quoted = false;
    for (QChar ch : field) {
        if (ch == u'"')
            quoted = !quoted;
        if (ch == u',' && !quoted) {
            tokens.append(current);
            current.clear();
            continue;
        }
        current.append(ch);
    }
    if (quoted)
        throw tableError(line, QStringLiteral("unclosed text in ") + field);
    if (!field.isEmpty())
        tokens.append(current);
    return tokens;
}

Variant parseLiteral(const QString &token, int line)
{
    if (token.size() >= 2 && token.startsWith(u'"') && token.endsWith(u'"'))
        return Variant(token.mid(1, token.size() - 2));
    bool ok = false;
    const int number = token.toInt(&ok);
    if (!ok)
        throw tableError(line, QStringLiteral("bad value ") + token);
    return Variant(number);
}

Variant parseLimit(const QString &field, int line)
{
    return field.isEmpty() ? Variant() : parseLiteral(field, line);
}

bool parseFlag(const QString &field, int line)
{
    if (field == QStringLiteral("Y"))
        return true;
    if (field == QStringLiteral("N"))
        return false;
    throw tableError(line, QStringLiteral("flag is neither Y nor N: ") + field);
}

FramingTable parseTable(const QString &text)
{
    FramingTable table;
    ForEachTableRow(QStringLiteral("FramingItems"), text, 10, [&](int number, const QStringList &f) {
        const QString &key = f.at(0);
        if (!table.keys.contains(key))
            table.keys.append(key);
        if (f.at(1).isEmpty()) {
            table.folder.insert(key, true);
            return;
        }
        if (!table.folder.value(key))
            throw tableError(number, QStringLiteral("item before the folder of ") + key);
        FramingItem item;
        item.name = f.at(1);
        bool ok = false;
        item.kind = f.at(2).toInt(&ok);
        if (!ok)
            throw tableError(number, QStringLiteral("bad kind ") + f.at(2));
        for (const QString &token : splitList(f.at(3), number)) {
            const bool isDefault = token == QStringLiteral("@");
            item.suggested.append(isDefault ? Variant() : parseLiteral(token, number));
            item.suggestedIsDefault.append(isDefault);
        }
        item.compare = parseFlag(f.at(4), number);
        item.minVal = parseLimit(f.at(5), number);
        item.maxVal = parseLimit(f.at(6), number);
        item.fromDefaults = f.at(7) == QStringLiteral("@");
        if (!item.fromDefaults)
            item.literalDefault = parseLiteral(f.at(7), number);
        item.defaultEnding = parseFlag(f.at(8), number);
        item.help = f.at(9);
        table.items[key].append(item);
    });
    // Every default taken from the set must be in it.
    for (const QString &key : std::as_const(table.keys)) {
        for (const FramingItem &item : table.items.value(key)) {
            if (item.fromDefaults && !HasProtDefault(key, item.name))
                throw tableError(0, QStringLiteral("no default for ") + key + u'/' + item.name);
        }
    }
    return table;
}

const FramingTable &table()
{
    static const FramingTable parsed =
        parseTable(QString::fromUtf8(data::FramingItemsTable, qsizetype(data::FramingItemsTableSize)));
    return parsed;
}

} // namespace

QStringList FramingItemTableKeys()
{
    return table().keys;
}

bool FramingHasFolder(const QString &tableKey)
{
    return table().folder.value(tableKey);
}

const QList<FramingItem> &FramingItemsOf(const QString &tableKey)
{
    static const QList<FramingItem> none;
    const auto found = table().items.constFind(tableKey);
    return found == table().items.constEnd() ? none : *found;
}

Variant FramingItemDefault(const QString &tableKey, const FramingItem &item)
{
    return item.fromDefaults ? GetProtDefault(tableKey, item.name) : item.literalDefault;
}

QString WithDefaultEnding(const QString &help, const QString &fktLogo, const Variant &defaultVal)
{
    return help + QStringLiteral(" (default for ") + fktLogo + QStringLiteral(" is \"") + defaultVal.toString()
        + QStringLiteral("\")");
}

qint32 DeclareFramingItem(DefinitionRun &run, const QString &tableKey, const FramingItem &item,
                          const QString &nodePath, const QString &fktLogo)
{
    const Variant defaultVal = FramingItemDefault(tableKey, item);
    QList<Variant> suggested = item.suggested;
    for (qsizetype i = 0; i < suggested.size(); ++i) {
        if (item.suggestedIsDefault.at(i))
            suggested[i] = defaultVal;
    }
    const QString help = item.defaultEnding ? WithDefaultEnding(item.help, fktLogo, defaultVal) : item.help;
    return run.item(suggested, item.name, nodePath, item.kind, help, defaultVal, item.minVal, item.maxVal,
                    item.compare);
}

} // namespace qor
