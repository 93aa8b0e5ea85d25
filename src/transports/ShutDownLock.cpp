// The shutdown lock by object name.
#include "transports/ShutDownLock.h"

#include <QHash>

namespace qor {

namespace {
// Counts the sets and releases of each object name, ignoring case, so nested transfers of one
// object stay locked until the last release.
QHash<QString, int> &locks()
{
    static QHash<QString, int> l;
    return l;
}
} // namespace

void LockShutDown(const QString &objName, bool on)
{
    const QString key = objName.toUpper();
    int &count = locks()[key];
    count += on ? 1 : -1;
    // Dropping the entry at zero lets an empty-name query test the hash for emptiness.
    if (count <= 0)
        locks().remove(key);
}

bool IsShutDownLocked(const QString &objName)
{
    if (objName.isEmpty())
        return !locks().isEmpty();
    return locks().contains(objName.toUpper());
}

} // namespace qor
