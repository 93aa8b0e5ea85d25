// The transport factory: a registry from transport name ("TCP/S", "COM",
// "HTTP" ...) to the function that creates the transport class. The
// transports live in their own library and enter their creators through
// their own registration, so the definitions do not depend on them; a name
// whose transport is not entered yet cannot be created.
#pragma once

#include "definitions/LayerRegistry.h"

#include <QString>
#include <QStringList>

namespace qor {

class CommMainClass;

using TransportCreator = std::function<std::unique_ptr<CommMainClass>()>;

class TransportFactory : public LayerRegistry<CommMainClass>
{
public:
    // The program's one factory.
    static TransportFactory &instance();
};

// The names a transport class is created for ("TCP" and "WCF" are served by
// the server or client name of the object's side), in the order a
// configured name is compared with them.
const QStringList &TransportClassNames();
// The class name that serves a configured name on a side ("QOR" or "PMS"):
// "TCP" gives "TCP/S" on the device side and "TCP/C" on the PMS side, "WCF"
// likewise; a name without a transport class, or "TCP"/"WCF" on another
// side, gives the empty text.
QString TransportClassName(const QString &layer1, const QString &side);

// The transport names of the catalogue that no transport can be created
// for yet.
QStringList TransportNamesWithoutCreator(const TransportFactory &factory);

} // namespace qor
