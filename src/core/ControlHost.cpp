// Run-time controls kept by name on a window.
#include "core/ControlHost.h"

#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
QHash<QString, ControlHost::Creator> &creators()
{
    static QHash<QString, ControlHost::Creator> registry{
        {TimerControl::ClassId,
         [](const QString &name, QObject *parent) -> RuntimeControl * { return new TimerControl(name, parent); }},
    };
    return registry;
}
} // namespace

ControlHost::ControlHost(QObject *parent) : QObject(parent) {}

ControlHost::~ControlHost() = default;

RuntimeControl *ControlHost::findControl(const QString &name) const
{
    return m_controls.value(name.toCaseFolded()).data();
}

RuntimeControl *ControlHost::control(const QString &name) const
{
    RuntimeControl *c = findControl(name);
    if (!c)
        throw RaisedError(System_ObjNothing, QStringLiteral("ControlHost/control/"),
                          QStringLiteral("No control named \"%1\"").arg(name));
    return c;
}

RuntimeControl *ControlHost::addControl(const QString &classId, const QString &name)
{
    if (findControl(name))
        throw RaisedError(System_KeyNotExplicit, QStringLiteral("ControlHost/addControl/"),
                          QStringLiteral("A control named \"%1\" exists already").arg(name));
    const auto it = creators().constFind(classId);
    if (it == creators().constEnd())
        throw RaisedError(System_ObjInvalid, QStringLiteral("ControlHost/addControl/"),
                          QStringLiteral("Cannot create a control of class \"%1\"").arg(classId));
    RuntimeControl *c = (*it)(name, this);
    m_controls.insert(name.toCaseFolded(), c);
    return c;
}

void ControlHost::removeControl(const QString &name)
{
    RuntimeControl *c = findControl(name);
    m_controls.remove(name.toCaseFolded());
    if (!c)
        throw RaisedError(System_ObjNothing, QStringLiteral("ControlHost/removeControl/"),
                          QStringLiteral("No control named \"%1\"").arg(name));
    if (auto *timer = qobject_cast<TimerControl *>(c))
        timer->setEnabled(false);
    // Released from the loop, so a control may remove itself from its own
    // event; it stays a child of the host meanwhile, so a host that goes
    // first takes it along and nothing is left behind.
    EventLoop::current().releaseLater(c);
}

QStringList ControlHost::controlNames() const
{
    QStringList names;
    for (const auto &c : m_controls) {
        if (c)
            names.append(c->name());
    }
    names.sort();
    return names;
}

void ControlHost::registerControlClass(const QString &classId, Creator creator)
{
    creators().insert(classId, std::move(creator));
}

bool ControlHost::hasControlClass(const QString &classId)
{
    return creators().contains(classId);
}

} // namespace qor
