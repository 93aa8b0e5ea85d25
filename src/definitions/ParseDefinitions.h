// The driver node of an object: creation of the object's driver from its
// interface type through the driver factory, and, with a declarer, the
// declaration of the driver node's items (folder, type code, type folder,
// the items common to every driver node, the driver group's options and the
// common tail).
#pragma once

#include <QString>

#include <memory>

namespace qor {

class ConfDeclarer;
class ObjPropertyCol;
class ParseMainClass;
struct DriverNodeRun;

// With a declarer: declares the driver node of the collection's "ObjName"
// and creates its driver. Without one (nullptr): creates the driver of the
// collection's "FktLogo" and touches nothing else. A type whose driver is
// not built yet raises Parse_NotSupported; an unknown type creates nothing.
// Errors leave with the source "DefObjCol/DefParseObject" and an empty driver.
qint32 DefParseObject(std::unique_ptr<ParseMainClass> &poParse, ObjPropertyCol &poObjCol,
                      ConfDeclarer *poPropertyForm, QString &psErrDesc, bool pbRaiseErr);

// The items that every driver node has, declared between the type folder
// and the driver group's options.
qint32 DefParseCommonItems(DriverNodeRun &run);

} // namespace qor
