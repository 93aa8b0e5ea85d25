// The definitions of an object's own node and of its printer node: caption,
// required flag, the routing attributes that tie device-side and PMS-side
// objects together, the reference counter's ceiling, the printer with its
// tray, format and paper size, and the printer routing per workstation.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class ConfDeclarer;
class ObjPropertyCol;

// Declares the object node and its printer node of the object named by the
// collection's "ObjName". Returns the result of the last declaration (one of
// the printer routing items). Errors leave with the source
// "DefObjCol/DefQorObject".
qint32 DefQorObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr);

// The objects of the other side that a routing attribute of this object may
// name ("QOR1" looks at the PMS side, "PMS1" at the device side).
QStringList GetRoutingTargets(const QString &objName);

} // namespace qor
