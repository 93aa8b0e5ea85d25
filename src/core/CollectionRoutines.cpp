// Property-collection and run-time control routines.
#include "core/CollectionRoutines.h"

#include "core/ControlHost.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
const QString ObjFormKey = QStringLiteral("ObjForm");
}

void RemoveColItem(ObjPropertyCol &col, const QString &key)
{
    col.remove(key);
}

void SetColItem(ObjPropertyCol &col, const Variant &item, const QString &key)
{
    col.set(key, item);
}

bool HasColItem(const ObjPropertyCol &col, const QString &key)
{
    return col.contains(key);
}

Variant GetColItem(const ObjPropertyCol &col, const QString &key)
{
    return col.value(key);
}

RuntimeControl *AddCtrl(const QString &name, const QString &classId, ObjPropertyCol &col, RuntimeControl *control)
{
    if (control)
        return control;
    auto *host = col.object<ControlHost>(ObjFormKey);
    if (!host)
        throw RaisedError(System_ObjNothing, QStringLiteral("CollectionRoutines/AddCtrl/"),
                          QStringLiteral("The object has no window for control \"%1\"").arg(name));
    if (RuntimeControl *existing = host->findControl(name))
        return existing;
    try {
        return host->addControl(classId, name);
    } catch (RaisedError &e) {
        e.prependSource(QStringLiteral("CollectionRoutines/AddCtrl/"));
        throw;
    }
}

bool RemoveCtrl(const QString &name, ObjPropertyCol &col)
{
    auto *host = col.object<ControlHost>(ObjFormKey);
    if (!host || !host->findControl(name))
        return false;
    host->removeControl(name);
    return true;
}

} // namespace qor
