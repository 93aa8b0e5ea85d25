// Driver option groups kept as tables: a checked-in table file lists, per
// driver stem, the module defaults the group sets and its rows in
// declaration order, and this module declares the rows of one driver node
// from it. A row is one of:
//   an item      {"name", "kind", "default", "values", "only", "min", "max",
//                 "help", "at": "parse" (on the driver node), "raise": false
//                 (reported, never raised), "secret": true (a password),
//                 "numbers": [...] (one item per number, "{n}" in the name
//                 and the help)}; "{CurrSep}" in a suggested value stands for
//                 the monetary decimal separator
//   a folder     {"folder", "help", "at": "parse" (below the driver node),
//                "node" (its node's name when that is not the folder's)}:
//                the rows after it are stored in it, up to {"endFolder"}
//   a walk       {"walk": prefix, the entries' item fields, "start", "close"}:
//                re-declares the folder's attributes whose names begin with
//                the prefix; "start" is declared when the folder was empty
//                ("when": "empty") or no attribute matched ("noMatch"),
//                "close" always at the end
//   languages    {"languages": default code, "help"}; VIP {"vip", "help"}
//   a routine    {"routine": name}: code of the group's own
// Any row may carry "if": {"fktLogo"}, {"fktLogoNot"}, {"stem"}, {"stemNot"}
// {"storedNot": [item, value]}, {"storedAbove": [item, number]} or
// {"storedBelow": [item, number]} (the type node's stored value). "{F}" in a
// name or help text stands for the object's type code.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <functional>

namespace qor {

class DefinitionRun;
class DriverFactory;
struct DriverNodeRun;

// Code that a table row names. Returns the result of its last declaration.
using DriverOptionRoutine = std::function<qint32(DefinitionRun &run, DriverNodeRun &node)>;

// Registers an option group for every stem of a table file, keeping the
// creator a stem has already. Returns the stems in the table's order. A
// table that does not parse, or names a routine that is not given, is a
// fault of the program and stops it.
QStringList RegisterDriverOptionTable(DriverFactory &factory, const QByteArray &tableText,
                                      const QMap<QString, DriverOptionRoutine> &routines = {});

// Declares the group's rows on the driver node; the module defaults of the
// group are set first. Returns the last nonzero result, else 0.
qint32 DeclareDriverOptionGroup(DriverNodeRun &node, const QJsonObject &group,
                                const QMap<QString, DriverOptionRoutine> &routines);

} // namespace qor
