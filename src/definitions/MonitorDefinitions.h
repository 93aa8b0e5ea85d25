// The definitions of an object's monitor node: the log file's type, length,
// name and automatic saving and the monitor window's display settings.
#pragma once

#include <QString>

namespace qor {

class ConfDeclarer;
class ObjPropertyCol;

// Declares the monitor node of the object named by the collection's
// "ObjName". Returns the result of the LogFileName declaration. Errors leave
// with the source "DefObjCol/DefMonObject".
qint32 DefMonObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr);

} // namespace qor
