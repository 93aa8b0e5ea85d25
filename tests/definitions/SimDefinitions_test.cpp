// Options of the link simulator.
#include "DriverOptionsTestKit.h"

#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoCatalogue.h"

using namespace qor;
using namespace qortest;

namespace {

using SimOptionsTest = DriverOptionsTest;

TEST_F(SimOptionsTest, DeviceSideAnnouncesItsTypeAndFamily)
{
    const struct
    {
        const char *type;
        const char *family;
        const char *requestType;
        QStringList requestTypes;
    } cases[] = {
        {"SIM_EFT", "EF", "3126", {"3126", "4023", "3255", "3254"}},
        {"SIM", "PB", "4023", {"4023", "3255", "3254"}},
    };
    for (const auto &c : cases) {
        const QString type = QString::fromLatin1(c.type);
        object(QStringLiteral("QOR1"), type);
        declare();
        EXPECT_EQ(typeAttr(QStringLiteral("InterfaceFamily")), QString::fromLatin1(c.family)) << c.type;
        EXPECT_EQ(typeAttr(QStringLiteral("SimFktLogo")), type);
        EXPECT_EQ(typeAttr(QStringLiteral("LdReqType")), QString::fromLatin1(c.requestType));
        EXPECT_EQ(typeValues(QStringLiteral("LdReqType")), c.requestTypes);
        for (const auto &[name, value] : QList<QPair<const char *, const char *>>{{"AutoSimMode", "0"},
                                                                                  {"SwipeTimeOut", "10000"},
                                                                                  {"Track3Terminator", "?"},
                                                                                  {"Track3Header", ":"},
                                                                                  {"EditPopUp", "N"},
                                                                                  {"GetInLineSchema",
                                                                                   "InLineSchemaConfig"}})
            EXPECT_EQ(typeAttr(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
        EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    }
    QStringList deviceTypes;
    GetFktLogoList(QStringLiteral("QOR"), deviceTypes);
    EXPECT_EQ(typeValues(QStringLiteral("SimFktLogo")), deviceTypes);
}

TEST_F(SimOptionsTest, PmsSideHasNoDeviceItems)
{
    object(QStringLiteral("PMS1"), QStringLiteral("SIM"));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"AutoSimMode", "EditPopUp", "GetInLineSchema"}));
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
}

TEST_F(SimOptionsTest, RangesAndLists)
{
    const struct
    {
        const char *item;
        const char *stored;
        const char *after;
    } cases[] = {
        {"AutoSimMode", "70000", "0"},     {"AutoSimMode", "250", "250"},     {"LdReqType", "9000", "4023"},
        {"LdReqType", "3127", "3127"},     {"SwipeTimeOut", "-1", "10000"},   {"SwipeTimeOut", "120000", "120000"},
        {"InterfaceFamily", "XX", "PB"},   {"InterfaceFamily", "VM", "VM"},   {"SimFktLogo", "ANY", "ANY"},
        {"Track3Terminator", "%", "%"},    {"EditPopUp", "y", "N"},
    };
    for (const auto &c : cases) {
        object(QStringLiteral("QOR1"), QStringLiteral("SIM"),
               QStringLiteral("%1=\"%2\"").arg(QLatin1String(c.item), QLatin1String(c.stored)));
        declare();
        EXPECT_EQ(typeAttr(QString::fromLatin1(c.item)), QString::fromLatin1(c.after)) << c.item << " " << c.stored;
    }
}

} // namespace
