// Options of the VXA posting link.
#include "DriverOptionsTestKit.h"

#include "definitions/VxaDefinitions.h"

using namespace qor;
using namespace qortest;

namespace {

using VxaOptionsTest = DriverOptionsTest;

TEST(VxaDefaults, PathIdIsTheObjectsNumberBelowTen)
{
    const struct
    {
        const char *objName;
        int pathId;
    } cases[] = {{"PMS3", 3}, {"PMS9", 9}, {"PMS1", 1}, {"PMS12", 1}, {"PMS0", 1}, {"PMS", 1}, {"PMSx", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(VxaDefaultPathId(QString::fromLatin1(c.objName)), c.pathId) << c.objName;
}

TEST(VxaDefaults, ChargeFormatsFollowTheCurrencyDigits)
{
    EXPECT_EQ(VxaChargeFormats(QStringLiteral("2")), QStringList({"#0.00", "#0.00#", "#0", "#0.0", "#0.000"}));
    EXPECT_EQ(VxaChargeFormats(QStringLiteral("0")), QStringList({"#0", "#0.0", "#0.00", "#0.000"}));
    EXPECT_EQ(VxaChargeFormats(QStringLiteral("3")), QStringList({"#0.000", "#0.000#", "#0", "#0.0", "#0.00"}));
    EXPECT_EQ(VxaChargeFormats(QString()), QStringList({"#0", "#0.0", "#0.00", "#0.000"}));
}

TEST_F(VxaOptionsTest, FreshLinkOfPms3)
{
    object(QStringLiteral("PMS3"), QStringLiteral("PROTEL"));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"PathId", "SalesItemizerNum", "PostInfoLength", "GuestNotFoundMess",
                                        "ChargeFormat", "ChargeSeparator", "PollTimer", "PostListItemFormat",
                                        "RoomPaymethod", "CcPaymethod"}));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{{"PathId", "3"},
                                                                              {"SalesItemizerNum", "16"},
                                                                              {"PostInfoLength", "16"},
                                                                              {"GuestNotFoundMess", ""},
                                                                              {"ChargeFormat", "#0.00"},
                                                                              {"ChargeSeparator", "."},
                                                                              {"PollTimer", "180"},
                                                                              {"PostListItemFormat",
                                                                               "GuestName\" \"RoomNum"},
                                                                              {"RoomPaymethod", ""},
                                                                              {"CcPaymethod", ""}})
        EXPECT_EQ(typeAttr(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(typeHelp(QStringLiteral("PathId")), QStringLiteral("The \"PathId\" property --> use this to set the "
                                                                 "\"PathId\" value, default for PMS3 is \"3\""));
    EXPECT_EQ(typeHelp(QStringLiteral("ChargeFormat")),
              QStringLiteral("Format of outgoing amounts (default based on regional settings=\"#0.00\")"));
    EXPECT_EQ(typeValues(QStringLiteral("PostListItemFormat")),
              QStringList({"GuestName\" \"RoomNum", "RoomNum\" \"GuestName", "GuestName\"/\"RoomNum",
                           "RoomNum\"/\"GuestName"}));
    EXPECT_EQ(typeValues(QStringLiteral("RoomPaymethod")), QStringList({"", "16", "116", "16,1:2", "16,1:2|116,1:2"}));
    EXPECT_EQ(typeValues(QStringLiteral("CcPaymethod")),
              QStringList({"", "101", "102", "101,1:2", "101,1:2|102,1:2"}));
    EXPECT_EQ(typeHelp(QStringLiteral("CcPaymethod")),
              QStringLiteral("define Cash/CreditCard Paymethods and SalesOutlets for this PMS if used for "
                             "MultiPmsRouting (Default=\"\", Format=\"[PM1],[SOa]:[SOa]:[SOb]...:[SOz]|[PM2],[SOa]:"
                             "[SOa]:[SOb]...:[SOz]\")"));
    // The tail offers the PMS side's code page first and nothing of the device side.
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("1252"));
    EXPECT_EQ(suggestions(parsePath(), QStringLiteral("ParseCharSet")), QStringList({"1252", "850"}));
    EXPECT_FALSE(has(parsePath(), QStringLiteral("CharPlaceHolder_Def")));
}

TEST_F(VxaOptionsTest, PathIdOfOtherObjects)
{
    for (const char *objName : {"PMS12", "PMS0"}) {
        object(QString::fromLatin1(objName), QStringLiteral("PROTEL"));
        declare();
        EXPECT_EQ(typeAttr(QStringLiteral("PathId")), QStringLiteral("1")) << objName;
        EXPECT_EQ(typeHelp(QStringLiteral("PathId")), QStringLiteral("The \"PathId\" property --> use this to set "
                                                                     "the \"PathId\" value, default for PMS1 is "
                                                                     "\"1\""));
    }
}

TEST_F(VxaOptionsTest, StoredValues)
{
    const struct
    {
        const char *item;
        const char *stored;
        const char *after;
    } cases[] = {
        {"PathId", "10", "3"},
        {"PathId", "7", "7"},
        {"PollTimer", "90", "90"},
        {"PollTimer", "70000", "180"},
        {"PollTimer", "abc", "180"},
        {"GuestNotFoundMess", "Not here", "Not here"},
        {"SalesItemizerNum", "12", "16"},
        {"PostInfoLength", "19", "19"},
        {"ChargeFormat", "#0.0000", "#0.00"},
        {"ChargeSeparator", ";", "."},
        {"PostListItemFormat", "RoomNum", "GuestName\" \"RoomNum"},
        {"RoomPaymethod", "16,3:4|116,3", "16,3:4|116,3"},
    };
    for (const auto &c : cases) {
        object(QStringLiteral("PMS3"), QStringLiteral("PROTEL"),
               QStringLiteral("%1='%2'").arg(QLatin1String(c.item), QLatin1String(c.stored)));
        declare();
        EXPECT_EQ(typeAttr(QString::fromLatin1(c.item)), QString::fromLatin1(c.after)) << c.item << " " << c.stored;
    }
}

TEST_F(VxaOptionsTest, RaiseFlagStopsAtTheFirstFaultyItem)
{
    object(QStringLiteral("PMS3"), QStringLiteral("PROTEL"));
    declare();
    WriteConf(typePath(), QStringLiteral("SalesItemizerNum"), true, QStringLiteral("12"));
    WriteConf(typePath(), QStringLiteral("PollTimer"), true, QStringLiteral("abc"));
    EXPECT_EQ(raised().number(), Config_InvValue);
    EXPECT_EQ(typeAttr(QStringLiteral("SalesItemizerNum")), QStringLiteral("16"));
    EXPECT_EQ(typeAttr(QStringLiteral("PollTimer")), QStringLiteral("abc"));
    EXPECT_EQ(raised().number(), Config_InvValue);
    EXPECT_EQ(typeAttr(QStringLiteral("PollTimer")), QStringLiteral("180"));
    EXPECT_EQ(raised().number(), 0);
}

} // namespace
