// The items of the framings' own nodes (./QOR5/<ObjName>/PROT/<Layer2>):
// which framings have a folder there, and the declaration of their items in
// the order of the checked-in framing items table, with the defaults of the
// object's interface type from the framing default set.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qor {

class DefinitionRun;

// One item of a framing's own node.
struct FramingItem
{
    QString name;
    qint32 kind = 0;
    QList<Variant> suggested;       // the elements that are not the default
    QList<bool> suggestedIsDefault; // true where the element is the default
    bool compare = false;
    Variant minVal;
    Variant maxVal;
    Variant literalDefault; // used when fromDefaults is false
    bool fromDefaults = true;
    bool defaultEnding = true;
    QString help;
};

// The framings of the table (DEFAULT for the default character framing) in
// the order of their first line.
QStringList FramingItemTableKeys();
// Whether the framing of that table key declares a folder; false for a key
// without lines.
bool FramingHasFolder(const QString &tableKey);
// Its items in the order of declaration; empty for a key without lines.
const QList<FramingItem> &FramingItemsOf(const QString &tableKey);

// The default of an item for the current object (the framing default set, or
// the table's literal).
Variant FramingItemDefault(const QString &tableKey, const FramingItem &item);
// The help text with the default ending " (default for <type> is "<v>")".
QString WithDefaultEnding(const QString &help, const QString &fktLogo, const Variant &defaultVal);

// Declares one item at the node; the result rule of the run applies.
qint32 DeclareFramingItem(DefinitionRun &run, const QString &tableKey, const FramingItem &item,
                          const QString &nodePath, const QString &fktLogo);

} // namespace qor
