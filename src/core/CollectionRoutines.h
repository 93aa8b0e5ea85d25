// Small routines with which layers read and fill their object's property
// collection, and create, find and remove their run-time controls on the
// object's window (the collection's "ObjForm" item).
#pragma once

#include "core/ObjPropertyCol.h"
#include "core/RuntimeControl.h"

namespace qor {

// Removes the item; an absent key is ignored.
void RemoveColItem(ObjPropertyCol &col, const QString &key);
// Puts the item under the key, replacing one already there.
void SetColItem(ObjPropertyCol &col, const Variant &item, const QString &key);
bool HasColItem(const ObjPropertyCol &col, const QString &key);
// The item, or empty when the key is absent.
Variant GetColItem(const ObjPropertyCol &col, const QString &key);

// The given control; else the window's control of that name; else a new one
// of the class. Throws only when a new control cannot be made (no window in
// the collection, unknown class).
RuntimeControl *AddCtrl(const QString &name, const QString &classId, ObjPropertyCol &col,
                        RuntimeControl *control = nullptr);
// True when a control of that name was removed. Never throws.
bool RemoveCtrl(const QString &name, ObjPropertyCol &col);

} // namespace qor
