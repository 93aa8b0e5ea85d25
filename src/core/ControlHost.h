// The part of an object's window that keeps its run-time controls by name.
// Controls are made from a class identifier through a registry of creators;
// the timer class is always known, transports register their serial-port and
// socket classes. Names compare without regard to case. Controls live until
// removed or until the host goes.
#pragma once

#include "core/RuntimeControl.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

namespace qor {

class ControlHost : public QObject
{
    Q_OBJECT
public:
    using Creator = std::function<RuntimeControl *(const QString &name, QObject *parent)>;

    explicit ControlHost(QObject *parent = nullptr);
    ~ControlHost() override;

    // The control of that name; throws a numbered error when there is none.
    RuntimeControl *control(const QString &name) const;
    RuntimeControl *findControl(const QString &name) const;
    // Adds a new control of the class under the name and returns it; throws
    // when the class is unknown or the name is taken.
    RuntimeControl *addControl(const QString &classId, const QString &name);
    // Removes the control; throws when there is none. The control is released
    // from the event loop, so a control may remove itself from its own event.
    void removeControl(const QString &name);
    QStringList controlNames() const;

    static void registerControlClass(const QString &classId, Creator creator);
    static bool hasControlClass(const QString &classId);

private:
    QHash<QString, QPointer<RuntimeControl>> m_controls;
};

} // namespace qor
