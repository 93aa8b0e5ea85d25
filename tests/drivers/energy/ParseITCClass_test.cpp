// The ITC guest-room control driver on the rig: keyword records for the
// PMS's actions, the controller's room states, do-not-disturb, alarms and
// status requests, the minibar transactions with their acknowledgement,
// the article list and the send lock.
#include "core/QorErrorModule.h"
#include "drivers/energy/EnergyRig.h"

#include "drivers/energy/ParseITCClass.h"
#include "xml/XmlConfigModule.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The rig's sink with a hook on every record handed to the framing.
class HookedSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        DriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (onSend)
            onSend(psBuffer);
    }
    std::function<void(const QString &)> onSend;
};

class ItcTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("ITC")); }
    void hook()
    {
        driver->SetParseEvt(&hooked);
    }
    HookedSink hooked;
    ParseITCClass &itc() { return static_cast<ParseITCClass &>(*driver); }
    QStringList out(const char *xml, qint32 *result = nullptr)
    {
        return send(WithOutSchemaRef(QString::fromUtf8(xml)), result);
    }
};

TEST_F(ItcTest, ActionsBecomeKeywordRecords)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const QString checkIn101 = QStringLiteral("ZONE=\"101\":BAT=\"EN\":BAT=\"CHECKIN\":EBLOCK");
    const QString checkOut101 = QStringLiteral("ZONE=\"101\":BAT=\"CHECKOUT\"");
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum=" 101 " GuestName="Smith" GuestFormattedname="Mr Smith" GuestLanguage="XX"/>)",
         {R"(BLOCK:ZONE="101":PAR="WELCOME":SET="Mr Smith")", checkIn101}},
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {R"(BLOCK:ZONE="101":PAR="WELCOME":SET="Smith")", R"(ZONE="101":BAT="DE":BAT="CHECKIN":EBLOCK)"}},
        {R"(<GuestIn RoomNum="101"/>)", {R"(BLOCK:ZONE="101":PAR="WELCOME":SET="")", checkIn101}},
        {R"(<GuestIn RoomNum="101" ClassofService="0"/>)", {checkOut101}},
        {R"(<GuestIn RoomNum="101" ClassofService="*0"/>)", {checkOut101}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", {R"(ZONE="101":PAR="VACANCY":SET="RENTED")"}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" ClassofService="0"/>)", {R"(ZONE="101":PAR="VACANCY":SET="UNRENTED")"}},
        {R"(<GuestIn RoomNum="101" GuestShareflag="Y" GuestName="B"/>)",
         {R"(BLOCK:ZONE="101":PAR="WELCOME":SET="B")", checkIn101}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101"/>)", {checkOut101}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N" SwapFlag="Y"/>)", {R"(ZONE="101":PAR="VACANCY":SET="UNRENTED")"}},
        {R"(<GuestdataChange RoomNum="101" RoomOldNum="102" GuestShareflagOld="N" GuestLanguage="EN"/>)",
         {R"(ZONE="102":BAT="CHECKOUT")", R"(ZONE="101":BAT="EN":BAT="TRANSFER")"}},
        {R"(<GuestdataChange RoomNum="101" RoomOldNum="102" GuestShareflagOld="Y" GuestLanguage="EN"/>)",
         {R"(ZONE="101":BAT="EN":BAT="TRANSFER")"}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="0"/>)", {checkOut101}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="3" GuestName="Smith"/>)",
         {R"(BLOCK:ZONE="101":PAR="WELCOME":SET="Smith")", checkIn101}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*0"/>)", {}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*"/>)", {}},
        {R"(<GuestdataChange RoomNum="101" GuestShareflag="N"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {R"(ZONE="101":BAT="MSG_WAIT_ON")"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {R"(ZONE="101":BAT="MSG_WAIT_OFF")"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="2"/>)", {R"(ZONE="101":BAT="MSG_WAIT_OFF")"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
        {R"(<DataThrough Cryptogram="MB_ACK=7"/>)", {"MB_ACK=7"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(out(c.action, &result), c.records) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(ItcTest, ASharerCheckInIsLeftOutWhenTheSiteSaysSo)
{
    setOption(QStringLiteral("_SendSharerCheckin"), QStringLiteral("N"));
    EXPECT_TRUE(out(R"(<GuestIn RoomNum="101" GuestShareflag="Y"/>)").isEmpty());
    EXPECT_EQ(out(R"(<GuestIn RoomNum="101" GuestShareflag="N" GuestName="A"/>)").size(), 2);
}

TEST_F(ItcTest, AMissingOptionFailsTheActionAndARoomWithoutTextIsShown)
{
    DeleteConf(typePath(), QStringLiteral("ITC_SendSharerCheckin"));
    qint32 result = 0;
    EXPECT_TRUE(out(R"(<GuestIn RoomNum="101"/>)", &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/Send/"))) << sink.errors[0].source.toStdString();
    EXPECT_EQ(result & 0x40, 0x40);

    EXPECT_TRUE(out(R"(<GuestOut RoomNum="  "/>)", &result).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted.")));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ItcTest, TheLinkDescriptionAsksForTheMinibarArticles)
{
    linkStart(QStringLiteral("ITC"), QStringLiteral("1.6"), QStringLiteral("PB"));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("RequestType=\"512\""))) << sink.received.first().toStdString();
    EXPECT_EQ(raisedNames(),
              (QStringList{"LinkDescription", "GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                           "RoomEquipmentSchema_O", "PostAnswerSchema_O", "NightauditEndSchema_O",
                           "DataThroughSchema_O", "RoomEquipmentSchema_I", "PostSimpleSchema_I", "DataResyncSchema_I",
                           "LinkAlive"}));
    bool referenceOnly = false;
    for (const QString &xml : sink.received)
        if (xml.contains(QStringLiteral("RoomEquipmentSchema_O")))
            referenceOnly = xml.contains(QStringLiteral("<AttributeType name=\"RoomNum\"/>"))
                            && xml.contains(QStringLiteral("<attribute type=\"RoomNum\" required=\"yes\"/>"));
    EXPECT_TRUE(referenceOnly);
}

TEST_F(ItcTest, ControllerRecordsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    const std::vector<Case> cases = {
        {R"(MSG="CLN_STAT":ZONE=" 101 ":SET="OCC_INSP")", {R"(<RoomEquipment RoomNum="101" RoomStatus="6"/>)"}},
        {R"(MSG=CLN_STAT:ZONE=101:SET=VAC_CLN)", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {R"(MSG=CLN_STAT:ZONE=101:SET=VAC_PICK)", {R"(<RoomEquipment RoomNum="101" RoomStatus="7"/>)"}},
        {R"(MSG=CLN_STAT:ZONE=101:SET=OCC_DIRTY)", {}},
        {R"(MSG=CLN_STAT:SET=OCC_CLN)", {}},
        {R"(MSG=CLN_STAT:ZONE==101:SET=OCC_CLN)", {}},
        {R"(MSG="DND_SET":ZONE="101")", {R"(<RoomEquipment DoNotdisturb="1" RoomNum="101"/>)"}},
        {R"(MSG="DND_CLR":ZONE="101")", {R"(<RoomEquipment DoNotdisturb="0" RoomNum="101"/>)"}},
        {R"(MSG="DND_SET")", {}},
        {R"(MSG="SOS_SET":ZONE="205")",
         {R"(<RoomEquipment ClearText="2026.01.05  12:00:00 : SOS_SET   #205" PrinterPort="0" RoomNum="205"/>)"}},
        {R"(MSG=SOS_CLR:ZONE=205)", {}},
        {R"(MSG=FUSE_OK:ZONE=205)", {}},
        {R"(MSG=MSGACK:ZONE=205)", {}},
        {R"(msg=DND_SET:ZONE=101)", {}},
        {R"(ZONE="HOTEL":MSG="RM_STAT?")", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}},
        {R"(ZONE="HOTEL":BAT="RM_STAT?")", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}},
        {R"(ZONE="101":MSG="RM_STAT?")", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

TEST_F(ItcTest, ARecordWithoutIdentifierIsShownAndDropped)
{
    EXPECT_TRUE(receive(QStringLiteral(":MSG=DND_SET:ZONE=101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Unable to determine record-id.")));
    EXPECT_TRUE(receive(QString()).isEmpty());
}

TEST_F(ItcTest, RecordIdAndFieldsAreReadByTheirSeparators)
{
    QString id, value;
    EXPECT_TRUE(ParseITCClass::GetITCRecordID(QStringLiteral("MB_SESSION=7,2:X=1"), id, value));
    EXPECT_EQ(id, QStringLiteral("MB_SESSION"));
    EXPECT_EQ(value, QStringLiteral("7,2"));
    EXPECT_TRUE(ParseITCClass::GetITCRecordID(QStringLiteral("A=B= \"c\" "), id, value));
    EXPECT_EQ(value, QStringLiteral("\"c\""));
    EXPECT_FALSE(ParseITCClass::GetITCRecordID(QStringLiteral(":A=1"), id, value));
    EXPECT_TRUE(ParseITCClass::GetITCField(QStringLiteral("A=1:ZONE= \" 7 \" :ZONE=8"), QStringLiteral("ZONE"), value));
    EXPECT_EQ(value, QStringLiteral("7"));
    EXPECT_FALSE(ParseITCClass::GetITCField(QStringLiteral("ZONE=1=2"), QStringLiteral("ZONE"), value));
    EXPECT_TRUE(value.isEmpty());
}

const char *const Session7 = "MB_SESSION=7,2,101,72,20260105134501";

TEST_F(ItcTest, AMinibarTransactionBecomesPostingsAndIsAcknowledgedOnceComplete)
{
    EXPECT_TRUE(receive(QString::fromLatin1(Session7)).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("MB_DATA=1,106,123")),
              ActionTexts({R"(<PostSimple Date="260105" MinibarArtNum="12" MinibarArticle="106" PostType="M" RoomNum="101" Time="134501" UserID="72"/>)"}));
    EXPECT_TRUE(queued().isEmpty());
    // A repeated item is refused; the transaction stays open.
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=1,106,1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Minibar: retransmission detected (invalid item number).")));
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=3,106,1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Minibar: max. item number already received.")));
    EXPECT_EQ(receive(QStringLiteral("MB_DATA=2,201,5")),
              ActionTexts({R"(<PostSimple Date="260105" MinibarArtNum="5" MinibarArticle="201" PostType="M" RoomNum="101" Time="134501" UserID="72"/>)"}));
    EXPECT_EQ(queued(), QStringList({"MB_ACK=7"}));
    ASSERT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(host.queued[0].priority, 4);
    // Closed: a further item gives nothing at all.
    sink.clear();
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=1,106,1")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ItcTest, MinibarHeadersAndItemsAtTheirEdges)
{
    // No items: acknowledged at once, nothing opened.
    EXPECT_TRUE(receive(QStringLiteral("MB_SESSION=9,0,101,72,20260105134501")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"MB_ACK=9"}));
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=1,106,1")).isEmpty());
    // The same header twice is shown and taken again; accepted items stay refused.
    receive(QString::fromLatin1(Session7));
    receive(QStringLiteral("MB_DATA=1,106,1"));
    receive(QString::fromLatin1(Session7));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Minibar: retransmission detected.")));
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=1,106,1")).isEmpty());
    // An item that ends after its article number counts but posts nothing.
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=2,106")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"MB_ACK=9"}));
    EXPECT_TRUE(sink.errors.empty());
}

// The transaction number and the item numbers are Longs, halves to the even
// one; a number beyond 32 bits is the overflow error and drops the record.
TEST_F(ItcTest, MinibarNumbersAreRoundedAndOneBeyondThirtyTwoBitsDropsTheRecord)
{
    EXPECT_TRUE(receive(QStringLiteral("MB_SESSION=7.5,1.5,101,72,20260105134501")).isEmpty());
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(receive(QStringLiteral("MB_DATA=0.6,106,1")).size(), 1);
    EXPECT_EQ(receive(QStringLiteral("MB_DATA=2.5,107,1")).size(), 1);
    EXPECT_EQ(queued(), QStringList({"MB_ACK=8"}));
    EXPECT_TRUE(sink.errors.empty());
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("MB_SESSION=9,2147483648,101,72,20260105134501")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    // Nothing was opened: an item finds no transaction.
    EXPECT_TRUE(receive(QStringLiteral("MB_DATA=1,106,1")).isEmpty());
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(ItcTest, TheArticleListGoesOutOneEntryASecondOnTheNightAudit)
{
    setOption(QStringLiteral("_ArticleSwapOption"), QStringLiteral("1"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="1=Water|2|3= Tea "/>)"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="x"/>)"));
    EXPECT_EQ(itc().articleList(), QStringLiteral("1=Water|2|3= Tea "));
    out(R"(<NightauditEnd Date="260105" Time="020000"/>)");
    EXPECT_TRUE(queued().isEmpty());
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"MB_ITEMNO=1:MB_ITEMNAME=\"Water\""}));
    loop.advance(1000);
    EXPECT_EQ(queued().size(), 1);
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"MB_ITEMNO=1:MB_ITEMNAME=\"Water\"", "MB_ITEMNO=3:MB_ITEMNAME=\"Tea\""}));
    loop.advance(1000);
    EXPECT_FALSE(itc().articleSwapRunning());
    EXPECT_EQ(host.queued[0].priority, 0);
}

TEST_F(ItcTest, WithoutTheOptionTheNightAuditSendsNothing)
{
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="1=Water"/>)"));
    out(R"(<NightauditEnd Date="260105" Time="020000"/>)");
    loop.advance(3000);
    EXPECT_TRUE(queued().isEmpty());
    setOption(QStringLiteral("_ArticleSwapOption"), QStringLiteral("x"));
    qint32 result = 0;
    out(R"(<NightauditEnd Date="260105" Time="020000"/>)", &result);
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(ItcTest, AnAlarmWithoutRoomIsReportedAsNotConverted)
{
    // The room is required towards the PMS side: the alarm is reported, not
    // passed on half-filled.
    EXPECT_TRUE(receive(QStringLiteral("MSG=\"FUSE_BLOWN\"")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/Received/"))) << sink.errors[0].source.toStdString();
}

TEST_F(ItcTest, TheArticleTickWaitsWhileARecordHoldsTheSendLock)
{
    setOption(QStringLiteral("_ArticleSwapOption"), QStringLiteral("1"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="1=Water|2=Tea"/>)"));
    out(R"(<NightauditEnd/>)");
    hook();
    // A framing that takes 2.5 s over the record holds the lock meanwhile.
    hooked.onSend = [&](const QString &) {
        EXPECT_TRUE(itc().isSendLocked());
        loop.advance(2500);
    };
    qint32 result = 0;
    driver->Send(WithOutSchemaRef(QStringLiteral("<GuestOut RoomNum=\"101\"/>")), result);
    hooked.onSend = nullptr;
    EXPECT_FALSE(itc().isSendLocked());
    EXPECT_TRUE(queued().isEmpty());
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"MB_ITEMNO=1:MB_ITEMNAME=\"Water\""}));
}

TEST_F(ItcTest, ARecordThatMeetsAHeldLockGoesOnceTheLockFallsAway)
{
    hook();
    QList<qint64> sentAt;
    hooked.onSend = [&](const QString &record) {
        sentAt << loop.monotonicMs();
        if (sentAt.size() == 1) {
            // The layers below let events run: another action reaches the driver.
            qint32 inner = 0;
            driver->Send(WithOutSchemaRef(QStringLiteral("<GuestOut RoomNum=\"102\"/>")), inner);
        }
        Q_UNUSED(record);
    };
    const qint64 start = loop.monotonicMs();
    qint32 result = 0;
    driver->Send(WithOutSchemaRef(QStringLiteral("<GuestOut RoomNum=\"101\"/>")), result);
    hooked.onSend = nullptr;
    ASSERT_EQ(sentAt.size(), 2);
    EXPECT_EQ(hooked.sent, QStringList({"ZONE=\"101\":BAT=\"CHECKOUT\"", "ZONE=\"102\":BAT=\"CHECKOUT\""}));
    EXPECT_GE(sentAt[1] - start, 20000);
    EXPECT_LT(sentAt[1] - start, 21000);
}

} // namespace
