// The host seam of the configuration store and its headless form.
#include "core/ConfStoreHost.h"

namespace qor {

namespace {
ConfStoreHost *installedHost = nullptr;
}

ConfStoreHost &ConfStoreHost::current()
{
    if (installedHost)
        return *installedHost;
    static HeadlessConfStoreHost headless;
    return headless;
}

ConfStoreHost *ConfStoreHost::install(ConfStoreHost *host)
{
    ConfStoreHost *previous = installedHost;
    installedHost = host;
    return previous;
}

QString HeadlessConfStoreHost::configXmlName(bool *changed) const
{
    if (changed && m_changed)
        *changed = true;
    return m_name;
}

void HeadlessConfStoreHost::setConfigXmlName(bool changed, const QString &name)
{
    m_name = name;
    m_changed = changed;
}

void HeadlessConfStoreHost::setConfigMode(bool on)
{
    m_configMode = on;
}

std::optional<QString> HeadlessConfStoreHost::askSaveFileName(const QString &title, const QString &initialFolder,
                                                              const QString &filter, const QString &fileName)
{
    m_lastDialog = DialogRequest{title, initialFolder, filter, fileName};
    return m_saveAnswer;
}

} // namespace qor
