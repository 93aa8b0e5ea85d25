// Call-record layout items of the field-position and printer-port drivers.
#include "definitions/CallRecordLayout.h"

#include "xml/XmlConfigModule.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverStems.h"
#include "definitions/PbxOptionTable.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/CallRecordLayoutTable.h"

#include <QHash>

namespace qor {

namespace {

// A column of type-specific defaults and the type codes it serves: a list
// of codes and, for a family of codes, a range of them (bounds included,
// compared code unit by code unit).
struct TypeColumn
{
    QString column;
    QStringList codes;
    QString from;
    QString to;

    bool serves(const QString &fktLogo) const
    {
        if (codes.contains(fktLogo))
            return true;
        return !from.isEmpty() && fktLogo >= from && fktLogo <= to;
    }
};

struct LayoutTables
{
    OptionSteps uniSteps;
    QStringList columns;
    QList<TypeColumn> typeColumns;
    QHash<QString, QList<Variant>> byType; // item key -> one default per column
    OptionSteps prnSteps;
};

const LayoutTables &layoutTables()
{
    static const LayoutTables tables = [] {
        const QJsonObject root = ParseOptionTableData(data::CallRecordLayoutTable, data::CallRecordLayoutTableSize,
                                                      QStringLiteral("CallRecordLayouts"));
        LayoutTables parsed;
        const QJsonObject uni = root.value(QStringLiteral("ParseUNI")).toObject();
        parsed.uniSteps = ParseOptionSteps(uni.value(QStringLiteral("steps")).toArray(), QStringLiteral("ParseUNI"));
        for (const QJsonValue &column : uni.value(QStringLiteral("columns")).toArray())
            parsed.columns.append(column.toString());
        for (const QJsonValue &value : uni.value(QStringLiteral("typeColumns")).toArray()) {
            const QJsonObject object = value.toObject();
            TypeColumn column{object.value(QStringLiteral("column")).toString(), {},
                              object.value(QStringLiteral("from")).toString(),
                              object.value(QStringLiteral("to")).toString()};
            for (const QJsonValue &code : object.value(QStringLiteral("codes")).toArray())
                column.codes.append(code.toString());
            parsed.typeColumns.append(column);
        }
        const QJsonObject byType = uni.value(QStringLiteral("byType")).toObject();
        for (auto it = byType.begin(); it != byType.end(); ++it) {
            QList<Variant> values;
            for (const QJsonValue &value : it.value().toArray())
                values.append(OptionTableValue(value));
            parsed.byType.insert(it.key(), values);
        }
        const QJsonObject prn = root.value(QStringLiteral("ParsePRN")).toObject();
        parsed.prnSteps = ParseOptionSteps(prn.value(QStringLiteral("steps")).toArray(), QStringLiteral("ParsePRN"));
        return parsed;
    }();
    return tables;
}

void createLayoutDriver(DriverNodeRun &node, const QString &stem)
{
    const DriverEntry *entry = DriverFactory::instance().find(stem);
    node.driver = entry && entry->create ? entry->create() : nullptr;
}

// A layout declared for a driver that cannot be created yet: the object
// must not start without a driver as if all were well.
void requireLayoutDriver(const DriverNodeRun &node, const QString &stem, const QString &fktLogo)
{
    if (node.driver)
        return;
    node.errDesc = QStringLiteral("No driver is built yet for the interface type \"") + fktLogo
        + QStringLiteral("\" (driver class ") + GetDriverClassName(stem) + QLatin1Char(')');
    throw RaisedError(Parse_NotSupported, QString(), node.errDesc);
}

// The layout's type node, from the type code stored on the driver node.
OptionTarget layoutTarget(const DriverNodeRun &node)
{
    OptionTarget target;
    target.fktLogo = ReadConf(node.parsePath, QStringLiteral("FktLogo"));
    target.typePath = node.parsePath + QLatin1Char('/') + target.fktLogo;
    return target;
}

} // namespace

QString UniDefaultColumn(const QString &fktLogo)
{
    const LayoutTables &tables = layoutTables();
    for (const TypeColumn &column : tables.typeColumns) {
        if (column.serves(fktLogo))
            return column.column;
    }
    return tables.columns.value(0);
}

qint32 DefUniRecFormat(DriverNodeRun &node)
{
    OptionTarget target = layoutTarget(node);
    createLayoutDriver(node, QStringLiteral("ParseUNI"));
    const LayoutTables &tables = layoutTables();
    const qsizetype column = tables.columns.indexOf(UniDefaultColumn(target.fktLogo));
    for (auto it = tables.byType.begin(); it != tables.byType.end(); ++it)
        target.defaults.insert(it.key(), it.value().value(column));
    const qint32 result = RunOptionSteps(node, tables.uniSteps, target).result;
    requireLayoutDriver(node, QStringLiteral("ParseUNI"), target.fktLogo);
    return result;
}

qint32 DefPrnRecFormat(DriverNodeRun &node)
{
    const OptionTarget target = layoutTarget(node);
    createLayoutDriver(node, QStringLiteral("ParsePRN"));
    const qint32 result = RunOptionSteps(node, layoutTables().prnSteps, target).result;
    requireLayoutDriver(node, QStringLiteral("ParsePRN"), target.fktLogo);
    return result;
}

} // namespace qor
