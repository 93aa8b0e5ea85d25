// A table of the interface server's action handlers by name. The dispatch
// of device actions and the reading of workstation requests look a handler
// up here; handlers plug themselves in, and a name without one is answered
// "UR" by the server.
#pragma once

#include "actions/ActionValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

class SvrHandlerTable
{
public:
    // The handler works on the record it is given; its result says whether
    // the record goes on (towards the device side) afterwards.
    using Handler = std::function<bool(ActionValue &record)>;

    void plug(const QString &name, Handler handler) { m_handlers.insert(name, std::move(handler)); }
    void unplug(const QString &name) { m_handlers.remove(name); }
    // The handler of the name, or nullptr.
    const Handler *find(const QString &name) const
    {
        const auto it = m_handlers.constFind(name);
        return it == m_handlers.constEnd() ? nullptr : &it.value();
    }
    bool has(const QString &name) const { return m_handlers.contains(name); }
    // The names with a handler, in no particular order.
    QStringList names() const { return m_handlers.keys(); }

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace qor
