// The drivers' option tables: each driver's declaration is a list of steps
// read from a checked-in table (module defaults, items, folders, the shared
// language and VIP folders, walks over stored attributes, conditions, a
// routine of the group's own), and one runner runs such a list on a driver
// node. The steps say what to declare; the runner does nothing a table could
// not say. A table file holds groups of driver stems that share one list.
#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <functional>

namespace qor {

class DefinitionRun;
struct DriverNodeRun;

// Code that a table step names. Returns the result of its last declaration.
using DriverOptionRoutine = std::function<qint32(DefinitionRun &run, DriverNodeRun &node)>;

struct OptionStep
{
    enum class Kind {
        Defaults, // module defaults of the driver node's common items
        Item,     // one item
        Folder,   // a sub-folder of the type node
        Language, // the shared Language folder
        Vip,      // the shared VIP folder
        Walk,     // the stored attributes of a folder that begin with a name
        TypeList, // the double-posting types the branch offers
        Stop,     // ends the list (for the type codes its condition names)
        Routine,  // code of the group's own, by name
    };
    // A condition on a value stored in the type node.
    enum class Stored { None, Not, Above, Below };
    // Where the suggested values come from: the list, or the item's default
    // alone.
    enum class Suggest { Listed, Default };

    Kind kind = Kind::Item;
    // Item: its key, "_<Key>" standing for "<FktLogo>_<Key>"; folder: its
    // display name; walk: the key that the attribute names begin with.
    QString name;
    // "" the type node, "parse" the driver node, "/<Folder>" a folder of the
    // type node.
    QString node;
    qint32 sheet = 0;
    Variant defaultValue;
    Variant minValue;
    Variant maxValue;
    QList<Variant> items;
    Suggest suggest = Suggest::Listed;
    bool onlyThese = false;
    bool raise = true;      // a failed declaration obeys the raise flag
    bool secret = false;    // a password: stored enciphered, shown masked
    bool chargePort = false; // a stored 1 hands the object to the field-position driver
    QString help;
    QString whenType;       // the step applies only to this type code
    QString unlessType;     // the step applies to every type code but this one
    QString whenStem;       // the step applies only to this driver stem
    QString unlessStem;     // the step applies to every driver stem but this one
    Stored stored = Stored::None; // the step applies when the stored item's value
    QString storedItem;           // is not the text, or a number above or below
    Variant storedValue;          // the limit
    // The step applies only when its node holds no attribute whose name
    // begins with this key (an empty key: no attribute at all).
    std::optional<QString> whenNone;
    QString routine;        // routine: its name
    QString first;          // walk: the item declared when the folder holds no attribute
    QList<QPair<QString, Variant>> moduleDefaults;
    QStringList typeList;
};
using OptionSteps = QList<OptionStep>;

// A value of a table: a number is a whole number (the items' Integer and
// Long values), a string a text, anything else empty.
Variant OptionTableValue(const QJsonValue &value);

// The object of a checked-in table file; a file that is no JSON object
// raises Err_Global.
QJsonObject ParseOptionTableData(const char *data, std::size_t size, const QString &tableName);

// Reads a list of steps; bad table data raises Err_Global with the name of
// the list in the description.
OptionSteps ParseOptionSteps(const QJsonArray &array, const QString &listName);

// The driver stems that share a list of steps.
struct OptionGroup
{
    QStringList stems;
    OptionSteps steps;
};

// Reads the "groups" of a table file in their order, as ParseOptionSteps
// does.
QList<OptionGroup> ParseOptionGroups(const QJsonObject &table, const QString &tableName);

// The type node a list runs on, with what the caller brings to it.
struct OptionTarget
{
    QString fktLogo;
    QString typePath;
    QHash<QString, Variant> defaults; // by item key, in place of the steps' own
    QMap<QString, DriverOptionRoutine> routines; // by the name a routine step gives
};

// What a list of steps left behind.
struct OptionRunResult
{
    qint32 result = 0;       // the result of the last item declared
    qint32 lastFailure = 0;  // the last nonzero result
    bool chargePort = false; // a charge-port item read 1: the list ended there
    QStringList typeList;    // the double-posting types set by the list
};

// Runs the steps on the target's type node, below the node's driver node.
// Errors (a raised declaration, a missing port selection) leave as they come.
OptionRunResult RunOptionSteps(DriverNodeRun &node, const OptionSteps &steps, const OptionTarget &target);

} // namespace qor
