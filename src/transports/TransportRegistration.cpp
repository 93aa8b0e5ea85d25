// Registration of the transports by configured name.
#include "transports/TransportRegistration.h"

#include "definitions/TransportFactory.h"
#include "transports/CommTcp2PortClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpIdxClass.h"
#include "transports/CommTcpNpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommWcfExClienClass.h"
#include "transports/CommWcfExServClass.h"
#include "transports/ExchangeTransportRegistration.h"

namespace qor {

namespace {
// Ties the names that configurations use to functions that make the transports. Each entry holds a
// creator and not an object, so registering builds no transport, and each call of a creator makes
// a new one that the caller owns. The exchange transports are entered by their own function, into
// the same factory.
template<class T>
TransportCreator creatorOf()
{
    // The cast to the base pointer fixes the lambda's return type, so one creator type serves all
    // the classes.
    return [] { return std::unique_ptr<CommMainClass>(std::make_unique<T>()); };
}
} // namespace

void RegisterTransports(TransportFactory &factory)
{
    factory.add(QStringLiteral("TCP/S"), creatorOf<CommTcpServClass>());
    factory.add(QStringLiteral("TCP/C"), creatorOf<CommTcpClienClass>());
    factory.add(QStringLiteral("TCP/NC"), creatorOf<CommTcpNpClienClass>());
    factory.add(QStringLiteral("TCP2"), creatorOf<CommTcp2PortClass>());
    factory.add(QStringLiteral("TCP_IDX"), creatorOf<CommTcpIdxClass>());
    factory.add(QStringLiteral("WCF/S"), creatorOf<CommWcfExServClass>());
    factory.add(QStringLiteral("WCF/C"), creatorOf<CommWcfExClienClass>());
    RegisterExchangeTransports(factory);
}

void RegisterTransports()
{
    RegisterTransports(TransportFactory::instance());
}

} // namespace qor
