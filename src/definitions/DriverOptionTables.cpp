// Registration of the device families' option tables.
#include "definitions/DriverOptionTables.h"

#include "core/RaisedError.h"
#include "definitions/DriverFactory.h"

#include <memory>

namespace qor {

QStringList RegisterDriverOptionTable(DriverFactory &factory, const QByteArray &tableText,
                                      const QMap<QString, DriverOptionRoutine> &routines)
{
    QList<OptionGroup> groups;
    try {
        groups = ParseOptionGroups(
            ParseOptionTableData(tableText.constData(), std::size_t(tableText.size()), QStringLiteral("DriverOptions")),
            QStringLiteral("DriverOptions"));
    } catch (const RaisedError &error) {
        qFatal("Driver option table does not parse: %s", qPrintable(error.description()));
    }

    QStringList stems;
    for (const OptionGroup &group : std::as_const(groups)) {
        for (const OptionStep &step : group.steps) {
            if (step.kind == OptionStep::Kind::Routine && !routines.contains(step.name))
                qFatal("Driver option table: routine %s is not given", qPrintable(step.name));
        }
        const auto steps = std::make_shared<const OptionSteps>(group.steps);
        for (const QString &stem : group.stems) {
            const DriverEntry *entry = factory.find(stem);
            DriverCreator create = entry ? entry->create : DriverCreator();
            factory.add(stem, std::move(create), [steps, routines](DriverNodeRun &node) {
                OptionTarget target{node.fktLogo, node.typePath, {}, routines};
                return RunOptionSteps(node, *steps, target).lastFailure;
            });
            stems.append(stem);
        }
    }
    return stems;
}

} // namespace qor
