// The serial, file, FTP and HTTP transports are made by their configured
// names, each as its own class.
#include "definitions/TransportFactory.h"
#include "transports/CommComClass.h"
#include "transports/CommComExClass.h"
#include "transports/CommFileClass.h"
#include "transports/CommFtpClass.h"
#include "transports/CommHttpClienClass.h"
#include "transports/ExchangeTransportRegistration.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(ExchangeTransportRegistration, EachNameMakesItsClass)
{
    TransportFactory factory;
    RegisterExchangeTransports(factory);
    const struct
    {
        const char *name;
        const char *className;
    } cases[] = {{"COM", "qor::CommComClass"},
                 {"COMEx", "qor::CommComExClass"},
                 {"FILE", "qor::CommFileClass"},
                 {"FTP", "qor::CommFtpClass"},
                 {"HTTP", "qor::CommHttpClienClass"}};
    for (const auto &c : cases) {
        const auto *create = factory.find(QString::fromLatin1(c.name));
        ASSERT_NE(create, nullptr) << c.name;
        auto transport = (*create)();
        ASSERT_NE(transport.get(), nullptr);
        EXPECT_STREQ(transport->metaObject()->className(), c.className);
    }
}

} // namespace
