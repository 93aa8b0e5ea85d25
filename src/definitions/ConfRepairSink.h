// Where the definitions report a repair that raised no error: a missing or
// invalid configuration value replaced by its default while the raise flag
// was off, or a value corrected without an error number. The program
// connects the object's monitor; without a sink the repairs go nowhere.
#pragma once

#include <QString>
#include <functional>

namespace qor {

struct ConfRepair
{
    QString objName;     // the object whose node was repaired; empty for the general node
    QString path;        // node path
    QString item;        // attribute name; empty for a node
    qint32 number = 0;   // the declaration's error number; 0 for a correction without one
    QString description; // the declaration's description
    QString value;       // the value now stored (masked for a secret)
};

using ConfRepairSink = std::function<void(const ConfRepair &repair)>;

// Installs the sink (an empty function removes it); returns the previous one.
ConfRepairSink SetConfRepairSink(ConfRepairSink sink);
// Hands a repair to the sink, when there is one.
void ReportConfRepair(const ConfRepair &repair);
// The monitor line of a repair: the description, then what is stored now.
QString ConfRepairLine(const ConfRepair &repair);

} // namespace qor
