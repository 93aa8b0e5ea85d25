// The headless stand-in for the main window.
#include "controller/ControllerHost.h"

#include "xml/XmlConfigModule.h"

namespace qor {

void HeadlessControllerHost::LockShutDown(const QString &psObjName, bool pbLock)
{
    m_locks.insert(psObjName, pbLock);
}

QString HeadlessControllerHost::ConfigXmlName() const
{
    return GetConfFileName();
}

bool HeadlessControllerHost::anyLocked() const
{
    for (bool locked : m_locks)
        if (locked)
            return true;
    return false;
}

HeadlessControllerHost &HeadlessControllerHost::instance()
{
    static HeadlessControllerHost host;
    return host;
}

} // namespace qor
