// What the monitor benchmarks share: a monitor of the object QOR1 on the
// virtual clock, its settings and working folders fresh temporary folders.
#pragma once

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/UserSettings.h"
#include "core/VirtualEventLoop.h"
#include "monitor/MonClass.h"
#include "monitor/MonSettings.h"

#include <QDir>
#include <QTemporaryDir>

namespace qorbench {

struct MonitorRig
{
    // A monitor whose box holds boxLimit characters and saves no log.
    explicit MonitorRig(qint32 boxLimit) : MonitorRig(BoxSettings(boxLimit)) {}
    // A monitor with the settings given.
    explicit MonitorRig(const qor::MonSettings &monSettings) : settings(monSettings)
    {
        qor::SetSettingsFolder(settingsDir.path());
        QDir::setCurrent(work.path());
        col.set(QStringLiteral("ObjName"), qor::Variant(QStringLiteral("QOR1")));
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
        mon.Init(col, settings);
    }
    ~MonitorRig() { qor::SetSettingsFolder(QString()); }

    static qor::MonSettings BoxSettings(qint32 boxLimit)
    {
        qor::MonSettings s;
        s.logLength = boxLimit;
        s.savPeriod = QStringLiteral("-1");
        return s;
    }

    qor::VirtualEventLoop loop;
    qor::ScopedEventLoop scope{&loop};
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    qor::ControlHost host;
    qor::ObjPropertyCol col;
    qor::MonSettings settings;
    qor::MonClass mon;
};

} // namespace qorbench
