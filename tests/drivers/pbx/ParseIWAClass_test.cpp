// The IWA driver on the rig: actions to its fixed-width records with their
// class-of-service options, the switch's room-status and wake-up records to
// actions, link start with a parked action, and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseIWAClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pbx/PbxActionText.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The action as the PMS side sends it.
QString Out(const char *xml)
{
    return WithOutSchema(xml, {QStringLiteral("PostAnswer")});
}

class IwaTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("IWA"), RegisterPbxDrivers);
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
};

TEST_F(IwaTest, ActionsBecomeFixedRecords)
{
    struct Case
    {
        const char *bar;
        const char *action;
        QStringList records;
    };
    const Case cases[] = {
        {"7", R"(<GuestIn RoomNum="101" GuestName="Smith"/>)", {"CI000101Smith   070"}},
        {"7", R"(<GuestIn RoomNum="101" GuestName="Smith" ClassofService="0"/>)", {"CI000101Smith   070"}},
        {"7", R"(<GuestIn RoomNum="101" GuestName="Smith" ClassofService="1"/>)", {"CI000101Smith   000"}},
        {"7", R"(<GuestIn RoomNum="101" GuestName="Smith" ClassofService="*1"/>)", {"CI000101Smith   000"}},
        {"7", R"(<GuestIn RoomNum="101" GuestFormattedname="Smithsonian J" GuestName="S"/>)", {"CI000101Smithson070"}},
        {"7", R"(<GuestIn RoomNum="1234567"/>)", {"CI234567        070"}},
        {"07", R"(<GuestIn RoomNum="101" GuestName="A"/>)", {"CI000101A       000"}},
        {"", R"(<GuestIn RoomNum="101" GuestName="A"/>)", {"CI000101A       010"}},
        {"7", R"(<GuestIn RoomNum=" " GuestName="A"/>)", {}},
        {"7", R"(<GuestdataChange RoomNum="12" GuestName="Meier" ClassofService="2"/>)", {"CI000012Meier   000"}},
        {"7", R"(<GuestdataChange GuestName="Meier"/>)", {}},
        {"7", R"(<GuestOut RoomNum="101"/>)", {"CO00010170"}},
        {"7", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {}},
        {"7", R"(<GuestOut/>)", {}},
        {"7", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"MC0001010000001"}},
        {"7", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"MC0001010000000"}},
        {"7", R"(<RoomEquipment RoomNum="101" MessageLightstatus="2"/>)", {"MC0001010000000"}},
        {"7", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"7", R"(<RoomEquipment RoomNum="101"/>)", {}},
        {"7", R"(<WakeupSet RoomNum="101" Date="260106" Time="073000"/>)", {"WS000101101060730"}},
        {"7", R"(<WakeupSet RoomNum="101" Time="0730"/>)", {"WS000101100000730"}},
        {"7", R"(<WakeupClear RoomNum="101"/>)", {"WS000101000000000"}},
        {"7", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_COS_Bar"), QLatin1String(c.bar));
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(IwaTest, MessageSourceExtensionIsFilledToSixDigits)
{
    setOption(QStringLiteral("_Msg_Source_Extension"), QStringLiteral(" 200 "));
    EXPECT_EQ(send(Out(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)")),
              QStringList({"MC0001010002001"}));
}

TEST_F(IwaTest, BadStatesAndMissingOptionsFailTheAction)
{
    struct Case
    {
        const char *action;
        const char *missing; // option removed first, or null
        qint32 number;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101" ClassofService="x"/>)", nullptr, System_IncompatibleType},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="on"/>)", nullptr, System_IncompatibleType},
        {R"(<GuestOut RoomNum="101"/>)", "IWA_COS_Bar", Xml_Parse},
        {R"(<GuestIn RoomNum="101" ClassofService="1"/>)", "IWA_COS_Unbar", Xml_Parse},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", "IWA_Msg_Source_Extension", Xml_Parse},
    };
    for (const Case &c : cases) {
        if (c.missing)
            DeleteConf(typePath(), QLatin1String(c.missing));
        qint32 result = 0;
        EXPECT_TRUE(send(Out(c.action), &result).isEmpty()) << c.action;
        EXPECT_EQ(result & 0x40, 0x40) << c.action;
        ASSERT_EQ(sink.errors.size(), 1u) << c.action;
        EXPECT_EQ(sink.errors[0].number, c.number) << c.action;
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseIWAClass/Send/"))) << c.action;
    }
}

TEST_F(IwaTest, SwitchRecordsBecomeActions)
{
    const std::pair<QString, std::vector<const char *>> cases[] = {
        {QStringLiteral("CL0001011xxxxxxxxxxxxxx"), {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {QStringLiteral("CL000101"), {R"(<RoomEquipment RoomNum="101"/>)"}},
        // The date is today's, whatever positions 9-12 hold.
        {QStringLiteral("WC00210112310715" "0"),
         {R"(<WakeupResult RoomNum="2101" Date="260105" Time="071500" AnswerStat="OK"/>)"}},
        {QStringLiteral("WC00210112310715" "1"),
         {R"(<WakeupResult RoomNum="2101" Date="260105" Time="071500" AnswerStat="NR"/>)"}},
        {QStringLiteral("WC00210112310715" " "),
         {R"(<WakeupResult RoomNum="2101" Date="260105" Time="071500" AnswerStat="NR"/>)"}},
        {QString(), {}},
    };
    for (const auto &[record, actions] : cases) {
        EXPECT_EQ(receive(record), ActionTexts(actions)) << record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << record.toStdString();
        EXPECT_TRUE(sink.mon.empty()) << record.toStdString();
    }
    EXPECT_TRUE(receive(QStringLiteral("XX000101")).isEmpty());
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_EQ(sink.mon[0].type, MonMessLvl4);
    EXPECT_EQ(sink.mon[0].value.toString(), QStringLiteral("Warning: unexpected record."));
    // An extension of zeros is none, and the room is required.
    EXPECT_TRUE(receive(QStringLiteral("CL0000001")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseIWAClass/Received/")));
}

TEST_F(IwaTest, GuestActionWithoutRoomIsNotParked)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    qint32 result = 4;
    send(Out(R"(<GuestIn RoomNum="" GuestName="A"/>)"), &result);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(Out(R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)"), &result);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1"))) << "nothing went undelivered";
}

TEST_F(IwaTest, LinkStartAnnouncesTheSchemasThenResendsTheParkedActionThenLinkAlive)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    qint32 result = 0;
    send(Out(R"(<WakeupSet RoomNum="101" Time="0730"/>)"), &result);
    EXPECT_EQ(result & 4, 4);
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));

    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"WS000101100000730"}));
    QStringList roots;
    for (const QString &xml : sink.received)
        roots << ActionText(xml).section(u' ', 0, 0).mid(1).remove(u'/').remove(u'>');
    ASSERT_EQ(roots.size(), 1 + 6 + 3 + 1);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    const QString description = ActionText(sink.received.first());
    for (const char *field : {R"(FktLogo="IWA")", R"(InterfaceFamily="PB")", R"(VerNum="1.0")"})
        EXPECT_TRUE(description.contains(QLatin1String(field))) << description.toStdString();
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.at(6).contains(QStringLiteral("WakeupClearSchema_O")));
    EXPECT_TRUE(sink.received.at(7).contains(QStringLiteral("RoomEquipmentSchema_I")));
    EXPECT_TRUE(sink.received.at(9).contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(IwaTest, InitLine)
{
    sink.clear();
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseIWAClass (V1.0) --> done")));
}

} // namespace

// The class of service becomes a 32-bit whole number, halves to the even
// neighbour, before it is compared with 0: "0.5" bars, "0.6" does not, and
// one beyond 32 bits is the overflow. The lamp is compared as the number it
// holds. Text that is no number is the type mismatch for both.
TEST_F(IwaTest, FlagsFollowTheirOwnReading)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        qint32 result = 0;
        const QStringList guest
            = send(Out(WithFlag(R"(<GuestIn RoomNum="101" GuestName="A" ClassofService="%1"/>)", f.text).toUtf8().constData()),
                   &result);
        if (std::abs(f.number) > 2147483647.0) {
            EXPECT_TRUE(guest.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, System_Overflow);
            EXPECT_EQ(result & 0x40, 0x40);
        } else {
            const bool barred = f.number >= -0.5 && f.number <= 0.5;
            EXPECT_EQ(guest, QStringList({barred ? "CI000101A       070" : "CI000101A       000"}));
            EXPECT_TRUE(sink.errors.empty());
        }
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text).toUtf8().constData())),
                  QStringList({f.number == 1 ? "MC0001010000001" : "MC0001010000000"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        for (const char *pattern : {R"(<GuestIn RoomNum="101" GuestName="A" ClassofService="%1"/>)",
                                    R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)"}) {
            qint32 result = 0;
            EXPECT_TRUE(send(Out(WithFlag(pattern, text).toUtf8().constData()), &result).isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, System_IncompatibleType);
            EXPECT_EQ(result & 0x40, 0x40);
        }
    }
}
