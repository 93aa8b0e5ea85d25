// Registration of the serial, file, FTP and HTTP transports.
#include "transports/ExchangeTransportRegistration.h"

#include "definitions/TransportFactory.h"
#include "transports/CommComClass.h"
#include "transports/CommComExClass.h"
#include "transports/CommFileClass.h"
#include "transports/CommFtpClass.h"
#include "transports/CommHttpClienClass.h"

namespace qor {

namespace {
template<class T>
TransportCreator creatorOf()
{
    return [] { return std::unique_ptr<CommMainClass>(std::make_unique<T>()); };
}
} // namespace

void RegisterExchangeTransports(TransportFactory &factory)
{
    factory.add(QStringLiteral("COM"), creatorOf<CommComClass>());
    factory.add(QStringLiteral("COMEx"), creatorOf<CommComExClass>());
    factory.add(QStringLiteral("FILE"), creatorOf<CommFileClass>());
    factory.add(QStringLiteral("FTP"), creatorOf<CommFtpClass>());
    factory.add(QStringLiteral("HTTP"), creatorOf<CommHttpClienClass>());
}

} // namespace qor
