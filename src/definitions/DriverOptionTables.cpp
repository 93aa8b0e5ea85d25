// Declaration of driver option groups from their tables.
#include "definitions/DriverOptionTables.h"

#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/GuestLanguageCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace qor {

namespace {

const QString FktLogoMark = QStringLiteral("{F}");
// The monetary decimal separator of the user's locale, in suggested values.
const QString CurrSepMark = QStringLiteral("{CurrSep}");

Variant fromJson(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == std::floor(number) && std::fabs(number) < 2147483648.0)
            return Variant(int(number));
        return Variant(number);
    }
    if (value.isString())
        return Variant(value.toString());
    return Variant();
}

QList<Variant> valuesOf(const QJsonObject &row)
{
    QList<Variant> values;
    for (const QJsonValue &value : row.value(QStringLiteral("values")).toArray()) {
        if (value.isString() && value.toString().contains(CurrSepMark))
            values.append(Variant(value.toString().replace(CurrSepMark, GetCurrSeparator())));
        else
            values.append(fromJson(value));
    }
    return values;
}

// One group's declaration over one driver node.
class GroupRun
{
public:
    GroupRun(DriverNodeRun &node, const QMap<QString, DriverOptionRoutine> &routines)
        : m_node(node), m_run(node.declarer, node.errDesc, node.raise, node.objName), m_routines(routines),
          m_folder(node.typePath)
    {
    }

    void setDefaults(const QJsonObject &defaults);
    void declareRows(const QJsonArray &rows);
    qint32 result() const { return m_result; }

private:
    QString text(const QJsonObject &row, const char *key) const
    {
        QString value = row.value(QLatin1String(key)).toString();
        return value.replace(FktLogoMark, m_node.fktLogo);
    }
    bool applies(const QJsonObject &row) const;
    void note(qint32 result)
    {
        if (result != 0)
            m_result = result;
    }
    void declareItem(const QJsonObject &row, const QString &name, const QString &path, const Variant &defaultVal,
                     ResultUse use);
    void declareWalk(const QJsonObject &row);

    DriverNodeRun &m_node;
    DefinitionRun m_run;
    const QMap<QString, DriverOptionRoutine> &m_routines;
    QString m_folder; // where the rows are stored: the type node or the last folder
    qint32 m_result = 0;
};

void GroupRun::setDefaults(const QJsonObject &defaults)
{
    CharPlaceHolderDefs &placeHolders = CharPlaceHolderDefaults();
    const struct
    {
        const char *key;
        QString *part;
    } parts[] = {{"general", &placeHolders.general},
                 {"diacritical", &placeHolders.diacritical},
                 {"control00To08", &placeHolders.control00To08},
                 {"control09To1F", &placeHolders.control09To1F}};
    for (const auto &part : parts) {
        if (defaults.contains(QLatin1String(part.key)))
            *part.part = defaults.value(QLatin1String(part.key)).toString();
    }
    if (defaults.contains(QStringLiteral("charSet")))
        SetParseCharSetDef(defaults.value(QStringLiteral("charSet")).toInt());
    if (defaults.contains(QStringLiteral("singleThread")))
        SetSingleThreadDef(defaults.value(QStringLiteral("singleThread")).toInt());
}

bool GroupRun::applies(const QJsonObject &row) const
{
    const QJsonObject condition = row.value(QStringLiteral("if")).toObject();
    if (condition.isEmpty())
        return true;
    if (condition.contains(QStringLiteral("fktLogo")))
        return m_node.fktLogo == condition.value(QStringLiteral("fktLogo")).toString();
    if (condition.contains(QStringLiteral("fktLogoNot")))
        return m_node.fktLogo != condition.value(QStringLiteral("fktLogoNot")).toString();
    if (condition.contains(QStringLiteral("stem")))
        return m_node.stem == condition.value(QStringLiteral("stem")).toString();
    if (condition.contains(QStringLiteral("stemNot")))
        return m_node.stem != condition.value(QStringLiteral("stemNot")).toString();
    if (condition.contains(QStringLiteral("storedNot"))) {
        const QJsonArray test = condition.value(QStringLiteral("storedNot")).toArray();
        return ReadConf(m_node.typePath, test.at(0).toString(), true) != test.at(1).toString();
    }
    for (const char *key : {"storedAbove", "storedBelow"}) {
        if (!condition.contains(QLatin1String(key)))
            continue;
        const QJsonArray test = condition.value(QLatin1String(key)).toArray();
        bool numeric = false;
        const double stored = ReadConf(m_node.typePath, test.at(0).toString(), true).trimmed().toDouble(&numeric);
        const double limit = test.at(1).toDouble();
        return numeric && (key[6] == 'A' ? stored > limit : stored < limit);
    }
    qFatal("Driver option table: unknown condition");
}

void GroupRun::declareItem(const QJsonObject &row, const QString &name, const QString &path,
                           const Variant &defaultVal, ResultUse use)
{
    const bool secret = row.value(QStringLiteral("secret")).toBool();
    if (secret) {
        // A password typed into the file in clear is enciphered before the
        // declaration sees it, so that it is never offered or logged plain.
        const QString stored = ReadConf(path, name, true);
        if (!stored.isEmpty() && !IsCrypted(stored)) {
            WriteConfProtected(path, name, stored);
            m_run.corrected(path, name, ConfDeclarer::MaskedValue());
        }
    }
    note(m_run.item(valuesOf(row), name, path, row.value(QStringLiteral("kind")).toInt(), text(row, "help"),
                    defaultVal, fromJson(row.value(QStringLiteral("min"))), fromJson(row.value(QStringLiteral("max"))),
                    row.value(QStringLiteral("only")).toBool(), use,
                    secret ? ConfValueKind::Secret : ConfValueKind::Plain));
}

void GroupRun::declareWalk(const QJsonObject &row)
{
    const QString prefix = text(row, "walk");
    const QStringList names = NodeAttributeNames(m_folder);
    bool matched = false;
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        matched = true;
        declareItem(row, name, m_folder, fromJson(row.value(QStringLiteral("default"))), ResultUse::Ignored);
    }
    const QJsonObject start = row.value(QStringLiteral("start")).toObject();
    if (!start.isEmpty()) {
        const bool wanted = start.value(QStringLiteral("when")).toString() == QStringLiteral("empty") ? names.isEmpty()
                                                                                                    : !matched;
        if (wanted) {
            declareItem(row, text(start, "name"), m_folder, fromJson(start.value(QStringLiteral("default"))),
                        start.value(QStringLiteral("raise")).toBool() ? ResultUse::Examined : ResultUse::Ignored);
        }
    }
    const QJsonObject close = row.value(QStringLiteral("close")).toObject();
    if (!close.isEmpty())
        declareItem(row, text(close, "name"), m_folder, fromJson(close.value(QStringLiteral("default"))),
                    ResultUse::Ignored);
}

void GroupRun::declareRows(const QJsonArray &rows)
{
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        if (!applies(row))
            continue;
        if (row.contains(QStringLiteral("folder"))) {
            const QString name = row.value(QStringLiteral("folder")).toString();
            const bool onParse = row.value(QStringLiteral("at")).toString() == QStringLiteral("parse");
            const QString node = row.contains(QStringLiteral("node")) ? text(row, "node") : name;
            m_folder = (onParse ? m_node.parsePath : m_node.typePath) + QLatin1Char('/') + node;
            m_run.folder(name, m_folder, text(row, "help"));
        } else if (row.contains(QStringLiteral("endFolder"))) {
            m_folder = m_node.typePath;
        } else if (row.contains(QStringLiteral("walk"))) {
            declareWalk(row);
        } else if (row.contains(QStringLiteral("languages"))) {
            note(DefLanguageCodes(m_node.parsePath, m_node.declarer, m_node.errDesc, m_node.raise, text(row, "help"),
                                  row.value(QStringLiteral("languages")).toString()));
        } else if (row.contains(QStringLiteral("vip"))) {
            note(DefVipCodes(m_node.parsePath, m_node.declarer, m_node.errDesc, m_node.raise, text(row, "help"),
                             row.value(QStringLiteral("vip")).toString()));
        } else if (row.contains(QStringLiteral("routine"))) {
            note(m_routines.value(row.value(QStringLiteral("routine")).toString())(m_run, m_node));
        } else {
            const QString path =
                row.value(QStringLiteral("at")).toString() == QStringLiteral("parse") ? m_node.parsePath : m_folder;
            const ResultUse use = row.value(QStringLiteral("raise")).toBool(true) ? ResultUse::Examined
                                                                                  : ResultUse::Ignored;
            const Variant defaultVal = fromJson(row.value(QStringLiteral("default")));
            const QString name = text(row, "name");
            if (row.contains(QStringLiteral("numbers"))) {
                for (const QJsonValue &number : row.value(QStringLiteral("numbers")).toArray()) {
                    const QString n = QString::number(number.toInt());
                    QJsonObject numbered = row;
                    numbered.insert(QStringLiteral("help"), text(row, "help").replace(QStringLiteral("{n}"), n));
                    declareItem(numbered, QString(name).replace(QStringLiteral("{n}"), n), path, defaultVal, use);
                }
            } else {
                declareItem(row, name, path, defaultVal, use);
            }
        }
    }
}

// Every routine a table names must be given.
void checkRoutines(const QJsonArray &rows, const QMap<QString, DriverOptionRoutine> &routines)
{
    for (const QJsonValue &value : rows) {
        const QString routine = value.toObject().value(QStringLiteral("routine")).toString();
        if (!routine.isEmpty() && !routines.contains(routine))
            qFatal("Driver option table: routine %s is not given", qPrintable(routine));
    }
}

} // namespace

qint32 DeclareDriverOptionGroup(DriverNodeRun &node, const QJsonObject &group,
                                const QMap<QString, DriverOptionRoutine> &routines)
{
    GroupRun run(node, routines);
    run.setDefaults(group.value(QStringLiteral("defaults")).toObject());
    run.setDefaults(group.value(QStringLiteral("stemDefaults")).toObject().value(node.stem).toObject());
    run.declareRows(group.value(QStringLiteral("rows")).toArray());
    return run.result();
}

QStringList RegisterDriverOptionTable(DriverFactory &factory, const QByteArray &tableText,
                                      const QMap<QString, DriverOptionRoutine> &routines)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(tableText, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("Driver option table does not parse: %s at %d", qPrintable(error.errorString()), error.offset);

    QStringList stems;
    for (const QJsonValue &value : document.object().value(QStringLiteral("groups")).toArray()) {
        const QJsonObject group = value.toObject();
        checkRoutines(group.value(QStringLiteral("rows")).toArray(), routines);
        for (const QJsonValue &stemValue : group.value(QStringLiteral("stems")).toArray()) {
            const QString stem = stemValue.toString();
            const DriverEntry *entry = factory.find(stem);
            DriverCreator create = entry ? entry->create : DriverCreator();
            factory.add(stem, std::move(create), [group, routines](DriverNodeRun &node) {
                return DeclareDriverOptionGroup(node, group, routines);
            });
            stems.append(stem);
        }
    }
    return stems;
}

} // namespace qor
