// One program per configuration: an exclusive lock on a file beside the
// configuration, held for the life of the process and dropped by the system
// when it ends, however it ends.
#pragma once

#include <QString>

namespace qor {

class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this process now holds the lock of the configuration.
    bool Acquire(const QString &psConfigPath);
    // The lock file of a configuration.
    static QString LockFile(const QString &psConfigPath);

private:
    int m_fd = -1;
};

} // namespace qor
