// Reading and running the drivers' option steps.
#include "definitions/PbxOptionTable.h"

#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/GuestLanguageCodes.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <stdexcept>

namespace qor {

namespace {

const QString ParseNode = QStringLiteral("parse");
// The module defaults a "defaults" step may set: code-page kind,
// single-thread kind, double-posting size and type, place-holder parts.
const QStringList ModuleDefaultKeys = {QStringLiteral("charSet"), QStringLiteral("singleThread"),
                                       QStringLiteral("dpSize"),  QStringLiteral("dpType"),
                                       QStringLiteral("part1"),   QStringLiteral("part2"),
                                       QStringLiteral("part3"),   QStringLiteral("part4")};

RaisedError tableError(const QString &listName, qsizetype index, const QString &what)
{
    return RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/PbxOptionTable/"),
                       QStringLiteral("Option table %1, step %2: %3").arg(listName).arg(index).arg(what));
}

// Every key a step may have; another one is a slip in the table.
const QStringList StepKeys = {QStringLiteral("defaults"),    QStringLiteral("item"),        QStringLiteral("folder"),
                              QStringLiteral("lang"),        QStringLiteral("vip"),         QStringLiteral("walk"),
                              QStringLiteral("typeList"),    QStringLiteral("stop"),        QStringLiteral("name"),
                              QStringLiteral("node"),        QStringLiteral("sheet"),       QStringLiteral("default"),
                              QStringLiteral("min"),         QStringLiteral("max"),         QStringLiteral("items"),
                              QStringLiteral("only"),        QStringLiteral("raise"),       QStringLiteral("secret"),
                              QStringLiteral("chargePort"),  QStringLiteral("help"),        QStringLiteral("when"),
                              QStringLiteral("unless"),      QStringLiteral("first"),       QStringLiteral("routine"),
                              QStringLiteral("whenStem"),    QStringLiteral("unlessStem"),  QStringLiteral("storedNot"),
                              QStringLiteral("storedAbove"), QStringLiteral("storedBelow"), QStringLiteral("whenNone")};

Variant tableValue(const QJsonValue &value)
{
    return OptionTableValue(value);
}

QList<Variant> tableValues(const QJsonArray &array)
{
    QList<Variant> values;
    values.reserve(array.size());
    for (const QJsonValue &value : array)
        values.append(tableValue(value));
    return values;
}

OptionStep::Kind stepKind(const QJsonObject &object)
{
    static const QList<QPair<const char *, OptionStep::Kind>> keys = {
        {"defaults", OptionStep::Kind::Defaults}, {"item", OptionStep::Kind::Item},
        {"folder", OptionStep::Kind::Folder},     {"lang", OptionStep::Kind::Language},
        {"vip", OptionStep::Kind::Vip},           {"walk", OptionStep::Kind::Walk},
        {"typeList", OptionStep::Kind::TypeList}, {"stop", OptionStep::Kind::Stop},
        {"routine", OptionStep::Kind::Routine},
    };
    for (const auto &[key, kind] : keys) {
        if (object.contains(QLatin1String(key)))
            return kind;
    }
    throw std::invalid_argument("no step kind");
}

OptionStep parseStep(const QJsonObject &object)
{
    for (const QString &key : object.keys()) {
        if (!StepKeys.contains(key))
            throw std::invalid_argument("unknown key " + key.toStdString());
    }
    OptionStep step;
    step.kind = stepKind(object);
    step.node = object.value(QStringLiteral("node")).toString();
    step.sheet = object.value(QStringLiteral("sheet")).toInt();
    step.defaultValue = tableValue(object.value(QStringLiteral("default")));
    step.minValue = tableValue(object.value(QStringLiteral("min")));
    step.maxValue = tableValue(object.value(QStringLiteral("max")));
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (items.isArray())
        step.items = tableValues(items.toArray());
    else if (items.toString() == QStringLiteral("default"))
        step.suggest = OptionStep::Suggest::Default;
    step.onlyThese = object.value(QStringLiteral("only")).toBool();
    step.raise = object.value(QStringLiteral("raise")).toBool(true);
    step.secret = object.value(QStringLiteral("secret")).toBool();
    step.chargePort = object.value(QStringLiteral("chargePort")).toBool();
    step.help = object.value(QStringLiteral("help")).toString();
    step.whenType = object.value(QStringLiteral("when")).toString();
    step.unlessType = object.value(QStringLiteral("unless")).toString();
    step.first = object.value(QStringLiteral("first")).toString();
    step.whenStem = object.value(QStringLiteral("whenStem")).toString();
    step.unlessStem = object.value(QStringLiteral("unlessStem")).toString();
    if (object.contains(QStringLiteral("whenNone")))
        step.whenNone = object.value(QStringLiteral("whenNone")).toString();
    const QList<QPair<const char *, OptionStep::Stored>> storedKeys = {
        {"storedNot", OptionStep::Stored::Not},
        {"storedAbove", OptionStep::Stored::Above},
        {"storedBelow", OptionStep::Stored::Below},
    };
    for (const auto &[key, stored] : storedKeys) {
        if (!object.contains(QLatin1String(key)))
            continue;
        const QJsonArray test = object.value(QLatin1String(key)).toArray();
        if (test.size() != 2 || !test.at(0).isString() || step.stored != OptionStep::Stored::None)
            throw std::invalid_argument(std::string("bad condition ") + key);
        step.stored = stored;
        step.storedItem = test.at(0).toString();
        step.storedValue
            = stored == OptionStep::Stored::Not ? Variant(test.at(1).toString()) : Variant(test.at(1).toDouble());
    }

    switch (step.kind) {
    case OptionStep::Kind::Defaults: {
        const QJsonObject defaults = object.value(QStringLiteral("defaults")).toObject();
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            if (!ModuleDefaultKeys.contains(it.key()))
                throw std::invalid_argument("unknown module default");
            step.moduleDefaults.append({it.key(), tableValue(it.value())});
        }
        break;
    }
    case OptionStep::Kind::Item:
        step.name = object.value(QStringLiteral("item")).toString();
        break;
    case OptionStep::Kind::Folder:
        step.node = object.value(QStringLiteral("folder")).toString();
        step.name = object.value(QStringLiteral("name")).toString();
        break;
    case OptionStep::Kind::Language:
        step.defaultValue = tableValue(object.value(QStringLiteral("lang")));
        if (step.help.isEmpty())
            step.help = QStringLiteral("<ToolTipGuestLanguage>");
        break;
    case OptionStep::Kind::Vip:
        step.defaultValue = tableValue(object.value(QStringLiteral("vip")));
        break;
    case OptionStep::Kind::Walk:
        step.name = object.value(QStringLiteral("walk")).toString();
        break;
    case OptionStep::Kind::TypeList:
        for (const QJsonValue &type : object.value(QStringLiteral("typeList")).toArray())
            step.typeList.append(type.toString());
        break;
    case OptionStep::Kind::Routine:
        step.name = object.value(QStringLiteral("routine")).toString();
        break;
    case OptionStep::Kind::Stop:
        break;
    }
    return step;
}

void setModuleDefault(const QString &key, const Variant &value)
{
    CharPlaceHolderDefs &parts = CharPlaceHolderDefaults();
    if (key == QStringLiteral("charSet"))
        SetParseCharSetDef(qint32(value.integerValue()));
    else if (key == QStringLiteral("singleThread"))
        SetSingleThreadDef(qint32(value.integerValue()));
    else if (key == QStringLiteral("dpSize"))
        SetDoublePostingSizeDef(qint16(value.integerValue()));
    else if (key == QStringLiteral("dpType"))
        SetDoublePostingTypeDef(value.toString());
    else if (key == QStringLiteral("part1"))
        parts.general = value.toString();
    else if (key == QStringLiteral("part2"))
        parts.diacritical = value.toString();
    else if (key == QStringLiteral("part3"))
        parts.control00To08 = value.toString();
    else if (key == QStringLiteral("part4"))
        parts.control09To1F = value.toString();
}

class StepRunner
{
public:
    StepRunner(DriverNodeRun &node, const OptionTarget &target)
        : m_node(node), m_target(target), m_run(node.declarer, node.errDesc, node.raise, node.objName)
    {
    }

    OptionRunResult run(const OptionSteps &steps)
    {
        for (const OptionStep &step : steps) {
            if (!applies(step))
                continue;
            if (!runStep(step))
                break;
        }
        return m_outcome;
    }

private:
    bool applies(const OptionStep &step) const
    {
        if (!step.whenType.isEmpty() && m_target.fktLogo != step.whenType)
            return false;
        if (!step.unlessType.isEmpty() && m_target.fktLogo == step.unlessType)
            return false;
        if (!step.whenStem.isEmpty() && m_node.stem != step.whenStem)
            return false;
        if (!step.unlessStem.isEmpty() && m_node.stem == step.unlessStem)
            return false;
        if (step.whenNone) {
            const QString prefix = itemName(*step.whenNone);
            for (const QString &name : NodeAttributeNames(nodePath(step.node)))
                if (name.startsWith(prefix))
                    return false;
        }
        return storedApplies(step);
    }
    bool storedApplies(const OptionStep &step) const
    {
        if (step.stored == OptionStep::Stored::None)
            return true;
        const QString stored = ReadConf(m_target.typePath, step.storedItem, true);
        if (step.stored == OptionStep::Stored::Not)
            return stored != step.storedValue.toString();
        bool numeric = false;
        const double value = stored.trimmed().toDouble(&numeric);
        const double limit = *step.storedValue.numericForm();
        return numeric && (step.stored == OptionStep::Stored::Above ? value > limit : value < limit);
    }
    void note(qint32 result)
    {
        m_outcome.result = result;
        if (result != 0)
            m_outcome.lastFailure = result;
    }

    // The texts of a step with the type code and the currency separator put in.
    QString expand(const QString &text) const
    {
        QString expanded = text;
        expanded.replace(QStringLiteral("{FktLogo}"), m_target.fktLogo);
        if (expanded.contains(QStringLiteral("{CurrSep}")))
            expanded.replace(QStringLiteral("{CurrSep}"),
                             DefinitionPlatform::current().regionalValue(RegionalItem::CurrSeparator));
        return expanded;
    }
    QString itemName(const QString &key) const
    {
        return key.startsWith(QLatin1Char('_')) ? m_target.fktLogo + key : key;
    }
    QString nodePath(const QString &node) const
    {
        if (node == ParseNode)
            return m_node.parsePath;
        if (node.startsWith(ParseNode + QLatin1Char('/')))
            return m_node.parsePath + node.mid(ParseNode.size());
        return m_target.typePath + node;
    }

    // False ends the list.
    bool runStep(const OptionStep &step)
    {
        switch (step.kind) {
        case OptionStep::Kind::Defaults:
            for (const auto &[key, value] : step.moduleDefaults)
                setModuleDefault(key, value);
            return true;
        case OptionStep::Kind::Folder:
            m_run.folder(expand(step.name), nodePath(step.node), expand(step.help));
            return true;
        case OptionStep::Kind::Language:
            note(DefLanguageCodes(m_node.parsePath, m_node.declarer, m_node.errDesc, m_node.raise, step.help,
                                  step.defaultValue.toString()));
            return true;
        case OptionStep::Kind::Vip:
            note(DefVipCodes(m_node.parsePath, m_node.declarer, m_node.errDesc, m_node.raise, step.help,
                             step.defaultValue.toString()));
            return true;
        case OptionStep::Kind::TypeList:
            m_outcome.typeList = step.typeList;
            return true;
        case OptionStep::Kind::Stop:
            return false;
        case OptionStep::Kind::Routine:
            note(m_target.routines.value(step.name)(m_run, m_node));
            return true;
        case OptionStep::Kind::Walk:
            walk(step);
            return true;
        case OptionStep::Kind::Item:
            break;
        }
        const QString path = nodePath(step.node);
        const QString name = itemName(step.name);
        declare(step, name, path, expand(step.help));
        if (step.chargePort && wholeNumber(ReadConf(path, name)) == 1) {
            m_outcome.chargePort = true;
            return false;
        }
        return true;
    }

    static qint64 wholeNumber(const QString &text)
    {
        const std::optional<double> number = Variant(text.trimmed()).numericForm();
        return number ? RoundToInteger<qint64>(*number).value_or(0) : 0;
    }

    void walk(const OptionStep &step)
    {
        const QString path = nodePath(step.node);
        const QStringList names = NodeAttributeNames(path);
        if (names.isEmpty() && !step.first.isEmpty()) {
            const QString name = itemName(step.first);
            declare(step, name, path, walkHelp(step, name));
            return;
        }
        const QString prefix = itemName(step.name);
        for (const QString &name : names) {
            if (name.startsWith(prefix))
                declare(step, name, path, walkHelp(step, name));
        }
    }
    // A pool item's help names its pool by the last character of its name.
    QString walkHelp(const OptionStep &step, const QString &name) const
    {
        QString help = expand(step.help);
        help.replace(QStringLiteral("<PoolId>"), name.right(1));
        return help;
    }

    void declare(const OptionStep &step, const QString &name, const QString &path, const QString &help)
    {
        Variant defaultValue = step.defaultValue;
        if (const auto found = m_target.defaults.constFind(step.name); found != m_target.defaults.constEnd())
            defaultValue = *found;
        QList<Variant> values;
        switch (step.suggest) {
        case OptionStep::Suggest::Listed:
            for (const Variant &value : step.items)
                values.append(value.isText() ? Variant(expand(value.toString())) : value);
            break;
        case OptionStep::Suggest::Default:
            values.append(defaultValue);
            break;
        }
        if (step.secret)
            encipherStored(path, name);
        note(m_run.item(values, name, path, step.sheet, help, defaultValue, step.minValue, step.maxValue,
                        step.onlyThese, step.raise ? ResultUse::Examined : ResultUse::Ignored,
                        step.secret ? ConfValueKind::Secret : ConfValueKind::Plain));
    }

    // A password typed in clear is stored enciphered at once, so that the
    // clear text does not stay in the file.
    void encipherStored(const QString &path, const QString &name)
    {
        const QString stored = ReadConf(path, name, true);
        if (stored.isEmpty() || IsCrypted(stored))
            return;
        WriteConfProtected(path, name, stored);
        m_run.corrected(path, name, ConfDeclarer::MaskedValue());
    }

    DriverNodeRun &m_node;
    const OptionTarget &m_target;
    DefinitionRun m_run;
    OptionRunResult m_outcome;
};

} // namespace

Variant OptionTableValue(const QJsonValue &value)
{
    if (value.isDouble())
        return Variant(int(value.toInteger()));
    if (value.isString())
        return Variant(value.toString());
    return Variant();
}

QJsonObject ParseOptionTableData(const char *data, std::size_t size, const QString &tableName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(data, qsizetype(size)), &error);
    if (!document.isObject())
        throw RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/PbxOptionTable/"),
                          QStringLiteral("Option table %1: %2 at offset %3")
                              .arg(tableName, error.errorString())
                              .arg(error.offset));
    return document.object();
}

OptionSteps ParseOptionSteps(const QJsonArray &array, const QString &listName)
{
    OptionSteps steps;
    steps.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            throw tableError(listName, i, QStringLiteral("not an object"));
        try {
            steps.append(parseStep(array.at(i).toObject()));
        } catch (const std::invalid_argument &error) {
            throw tableError(listName, i, QString::fromLatin1(error.what()));
        }
    }
    return steps;
}

QList<OptionGroup> ParseOptionGroups(const QJsonObject &table, const QString &tableName)
{
    QList<OptionGroup> groups;
    const QJsonArray array = table.value(QStringLiteral("groups")).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        OptionGroup group;
        for (const QJsonValue &stem : object.value(QStringLiteral("stems")).toArray())
            group.stems.append(stem.toString());
        if (group.stems.isEmpty())
            throw RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/PbxOptionTable/"),
                              QStringLiteral("Option table %1, group %2: no stems").arg(tableName).arg(i));
        group.steps = ParseOptionSteps(object.value(QStringLiteral("steps")).toArray(),
                                       tableName + QLatin1Char('/') + group.stems.first());
        groups.append(group);
    }
    return groups;
}

OptionRunResult RunOptionSteps(DriverNodeRun &node, const OptionSteps &steps, const OptionTarget &target)
{
    return StepRunner(node, target).run(steps);
}

} // namespace qor
