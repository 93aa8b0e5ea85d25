#include "definitions/TransportFactory.h"
#include "layers/CommMainClass.h"
#include "transports/TransportRegistration.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(TransportRegistration, TransportsAreCreatedByTheirConfiguredNames)
{
    TransportFactory factory;
    RegisterTransports(factory);
    for (const char *name :
         {"TCP/S", "TCP/C", "TCP/NC", "TCP2", "TCP_IDX", "COM", "COMEx", "FILE", "FTP", "HTTP", "WCF/S", "WCF/C"}) {
        const auto *create = factory.find(QString::fromLatin1(name));
        ASSERT_NE(create, nullptr) << name;
        auto transport = (*create)();
        EXPECT_NE(transport.get(), nullptr) << name;
    }
    // "WCF" alone is served by the host or client name of the object's side.
    EXPECT_EQ(factory.find(QStringLiteral("WCF")), nullptr);
    EXPECT_EQ(factory.find(QStringLiteral("DBS")), nullptr);
}

} // namespace
