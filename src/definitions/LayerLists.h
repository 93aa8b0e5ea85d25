// The framings and transports an interface type allows. A type's framing rule
// and transport rule share one grammar, "default|additions|removals":
// the default is always offered and always first; additions are joined by
// "+", where "DEF" stands for the standard set and "ALL" for every known
// name; removals are each preceded by "-" and never remove the default.
#pragma once

#include "core/ObjPropertyCol.h"

#include <QString>
#include <QStringList>

namespace qor {

enum class LayerKind { Prot, Comm };

// The known layer names of a kind in their fixed order: the standard set
// first, then the further names.
const QStringList &StdLayerNames(LayerKind kind);
const QStringList &FurtherLayerNames(LayerKind kind);

// Evaluates a rule: hands back its default and puts the offered names into
// `list`, default first, then the known names in their fixed order. Returns
// the highest index of the list (the number offered minus one).
int EvalLayerRule(const QString &rule, LayerKind kind, QStringList &list, QString &defaultLayer);

// The offered framings and transports of an interface type, by its type
// code. An unknown code or an absent catalogue gives -1 and leaves the list
// and the default untouched.
int GetProtLayerList(const QString &fktLogo, QStringList &list, QString &defaultLayer);
int GetCommLayerList(const QString &fktLogo, QStringList &list, QString &defaultLayer);
// The same for an object, by the FktLogo of its driver node; a node without
// one gives -1 as an unknown code does.
int GetProtLayerList(const ObjPropertyCol &col, QStringList &list, QString &defaultLayer);
int GetCommLayerList(const ObjPropertyCol &col, QStringList &list, QString &defaultLayer);

} // namespace qor
