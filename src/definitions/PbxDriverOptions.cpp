// Telephone-switch and voicemail driver options.
#include "definitions/PbxDriverOptions.h"

#include "definitions/CallRecordLayout.h"
#include "definitions/DefinitionLists.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/PbxOptionTable.h"
#include "layers/ParseMainClass.h"
#include "embedded/PbxDriverOptionTable.h"

#include <QHash>

namespace qor {

namespace {

struct PbxOptionTable
{
    QStringList stems;
    QHash<QString, OptionSteps> steps;
};

const PbxOptionTable &optionTable()
{
    static const PbxOptionTable table = [] {
        const QString name = QStringLiteral("PbxDriverOptions");
        const QJsonObject root =
            ParseOptionTableData(data::PbxDriverOptionTable, data::PbxDriverOptionTableSize, name);
        PbxOptionTable parsed;
        for (const OptionGroup &group : ParseOptionGroups(root, name)) {
            for (const QString &stem : group.stems) {
                parsed.stems.append(stem);
                parsed.steps.insert(stem, group.steps);
            }
        }
        return parsed;
    }();
    return table;
}

void setOptionGroup(DriverFactory &factory, const QString &stem, DriverOptionDeclarer options)
{
    const DriverEntry *entry = factory.find(stem);
    DriverCreator create = entry ? entry->create : DriverCreator();
    factory.add(stem, std::move(create), std::move(options));
}

} // namespace

QStringList PbxOptionStems()
{
    return optionTable().stems;
}

qint32 DefPbxDoublePostingItems(DriverNodeRun &node, const QStringList &types)
{
    if (types.isEmpty())
        return 0;
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    // Sizes up to 10 here, where the common tail offers up to 5.
    QList<Variant> sizes;
    GetDoublePostingList(sizes, 10);
    const qint32 result = run.item(sizes, QStringLiteral("DoublePostingSize"), node.typePath,
                                   ConfSheetSpec | ConfSheetInit, DoublePostingSizeHelp(0), 0, -10, 10);
    if (StoredDoublePostingSize(node.typePath) == 0)
        return result;
    DeclareDoublePostingType(run, node.typePath, types.first());
    return DeclareDoublePostingFixAttr(run, node.typePath);
}

qint32 DefPbxDriverOptions(DriverNodeRun &node)
{
    const PbxOptionTable &table = optionTable();
    const auto found = table.steps.constFind(node.stem);
    if (found == table.steps.constEnd())
        return 0;
    const OptionRunResult outcome = RunOptionSteps(node, *found, OptionTarget{node.fktLogo, node.typePath, {}});
    if (outcome.chargePort) {
        // The charge port is served by the field-position driver.
        node.driver.reset();
        return DefUniRecFormat(node);
    }
    if (!outcome.typeList.isEmpty())
        return DefPbxDoublePostingItems(node, outcome.typeList);
    return outcome.result;
}

void RegisterPbxDriverOptions(DriverFactory &factory)
{
    for (const QString &stem : PbxOptionStems())
        setOptionGroup(factory, stem, DefPbxDriverOptions);
    setOptionGroup(factory, QStringLiteral("ParseUNI"), DefUniRecFormat);
    setOptionGroup(factory, QStringLiteral("ParsePRN"), DefPrnRecFormat);
}

} // namespace qor
