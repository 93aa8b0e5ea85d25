// The headless stand-in for the main window.
#include "controller/ControllerHost.h"

#include "controller/QOR5Form.h"
#include "xml/XmlConfigModule.h"

namespace qor {

void HeadlessControllerHost::LockShutDown(const QString &psObjName, bool pbLock)
{
    // Locks do not count: one unlock releases the object however often it was locked.
    m_locks.insert(psObjName, pbLock);
}

Variant ControllerHost::GetRouteDest(QOR5Form &poForm, XmlDocClass &poXml, QString &psMonText)
{
    return poForm.GetRouteDest(poXml, psMonText);
}

QString HeadlessControllerHost::ConfigXmlName() const
{
    return GetConfFileName();
}

bool HeadlessControllerHost::anyLocked() const
{
    // Released objects stay in the table as false, so its size tells nothing.
    for (bool locked : m_locks)
        if (locked)
            return true;
    return false;
}

HeadlessControllerHost &HeadlessControllerHost::instance()
{
    // Built on first use; its callers share one stop request and one lock table.
    static HeadlessControllerHost host;
    return host;
}

} // namespace qor
