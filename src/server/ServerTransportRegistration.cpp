// Registration of the PMS database transport.
#include "server/ServerTransportRegistration.h"

#include "definitions/TransportFactory.h"
#include "server/CommDbsClass.h"

namespace qor {

// Adds a creator of CommDbsClass objects under the key DBS; the overload without a parameter
// passes the shared factory to this one.
void RegisterServerTransports(TransportFactory &factory)
{
    factory.add(QStringLiteral("DBS"), [] { return std::unique_ptr<CommMainClass>(std::make_unique<CommDbsClass>()); });
}

void RegisterServerTransports()
{
    RegisterServerTransports(TransportFactory::instance());
}

} // namespace qor
