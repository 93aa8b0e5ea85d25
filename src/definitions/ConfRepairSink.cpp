// The sink of silent configuration repairs.
#include "definitions/ConfRepairSink.h"

#include <utility>

namespace qor {

namespace {

ConfRepairSink &sink()
{
    static ConfRepairSink installed;
    return installed;
}

} // namespace

ConfRepairSink SetConfRepairSink(ConfRepairSink newSink)
{
    return std::exchange(sink(), std::move(newSink));
}

void ReportConfRepair(const ConfRepair &repair)
{
    if (sink())
        sink()(repair);
}

QString ConfRepairLine(const ConfRepair &repair)
{
    QString line = repair.description;
    if (line.isEmpty())
        line = QStringLiteral("Corrected ") + repair.path + QLatin1Char('/') + repair.item;
    if (!repair.item.isEmpty())
        line += QStringLiteral(" --> set to \"") + repair.value + QLatin1Char('"');
    return line;
}

} // namespace qor
