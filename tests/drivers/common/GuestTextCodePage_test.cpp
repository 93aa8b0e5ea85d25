// Guest texts cross every driver of the frame in the code page of the
// driver node: a check-in of every driver that sends guest names reaches
// the device with the name in ParseCharSet, its place holders as
// CharPlaceHolder_Def says, and texts from the device come back as the
// program's own text.
#include "drivers/common/DriverRig.h"

#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"
#include "drivers/energy/EnergyDrivers.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "drivers/voicemail/VoicemailDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

void RegisterFrameDrivers(DriverFactory &factory)
{
    RegisterPbxDrivers(factory);
    RegisterEnergyDrivers(factory);
    RegisterMessagingDrivers(factory);
    RegisterMinibarDrivers(factory);
    RegisterPayTvDrivers(factory);
    RegisterPosDrivers(factory);
    RegisterVoicemailDrivers(factory);
}

// Every type whose check-in carries the guest's name to the device.
const QStringList NameSenders
    = QStringLiteral("ITC NHC NRA DHS TC2 TC3 A15 A44 A4L AOM COR CSB DP3 DPS DTW EBP FCS H20 HC3 HCX "
                     "INF IWA LAS M1G M2K MTX N24 N2A N2S N7M NKT O18 SAT SCV SLB SLV SOP TIG TNM TNO "
                     "TNS TNU CME RSM ATV CCI IPX")
          .split(u' ');

class GuestTextCodePageTest : public DriverRig
{
protected:
    void startType(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        start(fktLogo, RegisterFrameDrivers, typeAttrs);
        host.linkState = 1; // alive
    }
    void setCharSet(const QString &codePage, const QString &placeHolders)
    {
        const QString parse = QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE");
        WriteConf(parse, QStringLiteral("ParseCharSet"), false, codePage);
        WriteConf(parse, QStringLiteral("CharPlaceHolder_Def"), false, placeHolders);
    }
    // A check-in of "Müller" with every attribute of the type's schema that
    // a check-in usually has.
    QString guestIn() const
    {
        static const QList<std::pair<const char *, const char *>> values
            = {{"RoomNum", "101"},       {"GuestNum", "1"}, {"GuestName", "Müller"},    {"GuestLanguage", "EN"},
               {"GuestShareflag", "N"},  {"SwapFlag", "N"}, {"EquipmentNumber", "101"}, {"EquipmentPoolId", "1"},
               {"EquipmentStatus", "1"}, {"GuestVip", "0"}, {"GuestArrival", "260105"}, {"GuestDeparture", "260112"}};
        QString xml = QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O")");
        for (const auto &[name, value] : values) {
            if (SchemaHasAttr(*driver->XmlOut(), QStringLiteral("GuestInSchema_O"), QLatin1String(name)))
                xml += QStringLiteral(R"( %1="%2")").arg(QLatin1String(name), QString::fromUtf8(value));
        }
        return xml + QStringLiteral("/>");
    }
};

TEST_F(GuestTextCodePageTest, GuestNamesReachTheDeviceInItsCodePage)
{
    struct Case
    {
        const char *codePage;
        const char *placeHolders;
        // The name as the device gets it: as it is, upper-cased before the
        // conversion, or upper-cased as device text after it.
        QList<QByteArray> forms;
    };
    const QList<Case> cases = {
        {"850", "|||", {"M\x81ller", "M\x9aLLER", "M\x81LLER"}},
        {"1252", "|||", {"M\xfcller", "M\xdcLLER"}},
        {"20127", "|GE_UML||", {"Mueller", "MUELLER"}},
        {"20127", "46|||", {"M.ller", "M.LLER"}},
    };
    for (const QString &type : NameSenders) {
        startType(type);
        for (const Case &c : cases) {
            setCharSet(QString::fromLatin1(c.codePage), QString::fromLatin1(c.placeHolders));
            const QByteArray bytes = DeviceStringToBytes(send(guestIn()).join(u'|'));
            EXPECT_TRUE(std::any_of(c.forms.cbegin(), c.forms.cend(),
                                    [&bytes](const QByteArray &form) { return bytes.contains(form); }))
                << type.toStdString() << " " << c.codePage << " " << c.placeHolders << ": " << bytes.toStdString();
            EXPECT_TRUE(sink.errors.empty()) << type.toStdString();
        }
    }
}

TEST_F(GuestTextCodePageTest, TextsFromTheDeviceComeBackFromItsCodePage)
{
    struct Case
    {
        const char *type;
        const char *typeAttrs;
        QByteArray record; // the device's bytes
        const char *text;  // the attribute as the PMS side gets it (character references as the document writes them)
    };
    const QList<Case> cases = {
        // A minibar posting names its article.
        {"HXQ", "", "  00 0101 310105 1520  17  2 Gr\x81ntee" + QByteArray(9, ' ') + "13050  2255      ",
         R"(ClearText="Gr&#xFC;ntee")"},
        {"SAT", R"(SAT_ProtocolMode="1")",
         "02101  999901 Gr\x81ntee" + QByteArray(23, ' ') + "30/11/9616:15     3990003", R"(ClearText="Gr&#xFC;ntee")"},
    };
    for (const Case &c : cases) {
        startType(QString::fromLatin1(c.type), QString::fromLatin1(c.typeAttrs));
        setCharSet(QStringLiteral("850"), QStringLiteral("|||"));
        const QStringList actions = receive(BytesToDeviceString(c.record));
        ASSERT_EQ(actions.size(), 1) << c.type;
        EXPECT_TRUE(actions.first().contains(QString::fromUtf8(c.text)))
            << c.type << ": " << actions.first().toStdString();
    }
}

} // namespace
