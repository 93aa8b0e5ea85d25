// The shutdown lock: a transport sets it by its object's name around a
// transfer that must not be cut off by the program's stop (an FTP upload or
// download); the main window asks it before it ends the links.
#pragma once

#include <QString>

namespace qor {

// Sets or releases the lock of the object; each set needs one release.
void LockShutDown(const QString &objName, bool on);
// True while the object's lock is set; with an empty name, while any is.
bool IsShutDownLocked(const QString &objName = QString());

// Holds the object's lock for the life of the scope.
class ShutDownLockScope
{
public:
    explicit ShutDownLockScope(const QString &objName) : m_name(objName) { LockShutDown(m_name, true); }
    ~ShutDownLockScope() { LockShutDown(m_name, false); }
    ShutDownLockScope(const ShutDownLockScope &) = delete;
    ShutDownLockScope &operator=(const ShutDownLockScope &) = delete;

private:
    QString m_name;
};

} // namespace qor
