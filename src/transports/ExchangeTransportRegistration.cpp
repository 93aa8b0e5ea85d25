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
std::unique_ptr<CommMainClass> make()
{
    return std::make_unique<T>();
}

// The configured names and the classes they make.
const struct
{
    const char *name;
    std::unique_ptr<CommMainClass> (*create)();
} Transports[] = {
    {"COM", &make<CommComClass>},   {"COMEx", &make<CommComExClass>},     {"FILE", &make<CommFileClass>},
    {"FTP", &make<CommFtpClass>},   {"HTTP", &make<CommHttpClienClass>},
};
} // namespace

void RegisterExchangeTransports(TransportFactory &factory)
{
    for (const auto &t : Transports)
        factory.add(QString::fromLatin1(t.name), t.create);
}

} // namespace qor
