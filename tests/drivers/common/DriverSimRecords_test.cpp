// The simulation entries of every registered device driver: the
// record-entry form offers the driver's sample record of an incoming action
// and hands what the user sends to Received; it offers an outgoing action
// with its simulation values and hands it to Send; Cancel sends nothing.
#include "drivers/common/DriverRig.h"

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/energy/EnergyDrivers.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/payment/PaymentDrivers.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "drivers/voicemail/VoicemailDrivers.h"
#include "definitions/FktLogoCatalogue.h"
#include "layers/SimUserInput.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

void RegisterDeviceDrivers(DriverFactory &factory)
{
    RegisterPbxDrivers(factory);
    RegisterMinibarDrivers(factory);
    RegisterMessagingDrivers(factory);
    RegisterDoorLockDrivers(factory);
    RegisterEnergyDrivers(factory);
    RegisterVoicemailDrivers(factory);
    RegisterPosDrivers(factory);
    RegisterPayTvDrivers(factory);
    RegisterPaymentDrivers(factory);
}

// The drivers whose descriptions give sample records for their simulation
// entry.
const QStringList StemsWithSamples = {
    "ParseA24",     "ParseA26",   "ParseA44",   "ParseA4L",   "ParseABC",   "ParseAD9",
    "ParseAOM",     "ParseATD",   "ParseATV",   "ParseBOC",   "ParseCAX",   "ParseCBC",
    "ParseCBX",     "ParseCC9",   "ParseCCC",   "ParseCCI",   "ParseCIS",   "ParseCKS",
    "ParseCME",     "ParseCOR",   "ParseCSB",   "ParseCTC",   "ParseDHS",   "ParseDIB",
    "ParseDIS",     "ParseDP3",   "ParseDPS",   "ParseDTW",   "ParseEBP",   "ParseEMI",
    "ParseER1",     "ParseF96",   "ParseFCP",   "ParseFCS",   "ParseFDS",   "ParseFNT",
    "ParseGFX",     "ParseGSV",   "ParseGTF",   "ParseH20",   "ParseHC3",   "ParseHCX",
    "ParseHIS",     "ParseHLS",   "ParseHON",   "ParseHPC",   "ParseHT24",  "ParseHXQ",
    "ParseIFX",     "ParseIHV",   "ParseILU",   "ParseINF",   "ParseITC",   "ParseIWA",
    "ParseKPG",     "ParseLAS",   "ParseLDG",   "ParseLNG",   "ParseM18",   "ParseM1G",
    "ParseM2K",     "ParseMEN",   "ParseMIA",   "ParseMIW",   "ParseMLK",   "ParseMNE",
    "ParseMNS",     "ParseMOV",     "ParseMST",   "ParseMTX",   "ParseN24",   "ParseN2A",   "ParseN2S",
    "ParseN7M",     "ParseNC1",   "ParseNHC",   "ParseNK1",   "ParseNKT",   "ParseNM9",
    "ParseNRA",     "ParseNRG",   "ParseNWS",   "ParseO18",   "ParseOCV",   "ParsePCT",
    "ParsePEG",     "ParsePIT",   "ParsePRN",   "ParseProdac", "ParseRC1",  "ParseRIS",
    "ParseROB",     "ParseRSE",   "ParseRSM",   "ParseRemancoVision", "ParseS20", "ParseSAB",
    "ParseSAT",     "ParseSAU",   "ParseSCV",   "ParseSH1",   "ParseSLB",   "ParseSLK",
    "ParseSLV",     "ParseSMS",   "ParseSOP",   "ParseSQ3",   "ParseSRP",   "ParseSRS",
    "ParseSSE",     "ParseSVT",   "ParseSquirrel", "ParseTC2", "ParseTC3",  "ParseTEB",
    "ParseTEC",     "ParseTES",   "ParseTGL",   "ParseTIG",   "ParseTLP",   "ParseTLX",
    "ParseTNA",     "ParseTNM",   "ParseTNO",   "ParseTNS",   "ParseTOV",   "ParseTP2",
    "ParseUNI",     "ParseUQY",   "ParseVC1",   "ParseVC2",   "ParseVC3",   "ParseVCT",
    "ParseVDE",     "ParseVXA",   "ParseVXCPOS", "ParseWSW",  "ParseXML_DLS", "ParseXML_POS",
    "ParseYAL",     "ParseYAV",   "ParseZVT",
};

// Of those, the drivers whose tables do not hold their samples yet. A stem
// leaves this list when its samples are written; one that has samples and
// is still listed fails, so the list stays true.
const QStringList SamplesNotYetWritten = {
    "ParseA24",     "ParseAD9",
    "ParseATV",   "ParseBOC",   "ParseCAX",   "ParseCBC",
    "ParseCC9",   "ParseCCC",   "ParseCCI",   "ParseCIS",   "ParseCKS",
    "ParseCME",     "ParseCTC",   "ParseDHS",   "ParseDIB",
    "ParseEMI",
    "ParseFCP",   "ParseFDS",   "ParseFNT",
    "ParseGSV",   "ParseGTF",
    "ParseHLS",   "ParseHON",   "ParseHPC",   "ParseHT24",  "ParseHXQ",
    "ParseIFX",     "ParseIHV",   "ParseILU",   "ParseITC",
    "ParseKPG",     "ParseLDG",   "ParseLNG",   "ParseM18",   "ParseM1G",
    "ParseMEN",   "ParseMIA",   "ParseMIW",   "ParseMLK",   "ParseMNE",
    "ParseMOV",     "ParseMST",   "ParseMTX",   "ParseN24",   "ParseN2A",   "ParseN2S",
    "ParseN7M",     "ParseNC1",   "ParseNHC",   "ParseNK1",   "ParseNKT",   "ParseNM9",
    "ParseNRA",     "ParseNRG",   "ParseNWS",   "ParseO18",   "ParseOCV",   "ParsePCT",
    "ParsePEG",     "ParsePIT",   "ParsePRN",   "ParseProdac", "ParseRC1",  "ParseRIS",
    "ParseROB",     "ParseRSE",   "ParseRSM",   "ParseRemancoVision", "ParseS20", "ParseSAB",
    "ParseSAU",      "ParseSH1",   "ParseSLB",   "ParseSLK",
    "ParseSLV",     "ParseSMS",   "ParseSOP",   "ParseSQ3",   "ParseSRP",   "ParseSRS",
    "ParseSSE",     "ParseSVT",   "ParseSquirrel", "ParseTC2", "ParseTC3",  "ParseTEB",
    "ParseTEC",     "ParseTES",   "ParseTGL",   "ParseTIG",   "ParseTLP",   "ParseTLX",
    "ParseTNA",     "ParseTNM",   "ParseTNO",   "ParseTNS",   "ParseTOV",   "ParseTP2",
    "ParseUNI",     "ParseUQY",   "ParseVC1",   "ParseVC2",   "ParseVC3",   "ParseVCT",
    "ParseVDE",     "ParseVXA",   "ParseVXCPOS", "ParseWSW",  "ParseXML_DLS", "ParseXML_POS",
    "ParseYAL",     "ParseYAV",   "ParseZVT",
};

// The type-node items a driver needs so that its samples raise what they
// stand for (a resynchronisation request that only some modes pass on).
const QHash<QString, QString> TypeItems = {
    {"ParseCSB", R"(CSB_SwapMode="1")"},
    {"ParseA26", R"(A26_PortSelection="2")"},
    {"ParseEBP", R"(EBP_UseCLI3Charge="1")"},
    {"ParseFCS", R"(FCS_FormatSelector="1" FCS_ChargeRecordFormat="1" FCS_MessageMode="1")"},
    {"ParseGFX", R"(GFX_Swap_Mode="2")"},
};

// What a sample raises: the action and the attributes it must carry.
struct RaisedBySample
{
    const char *stem;
    const char *action;
    QStringList attributes;
};

const std::vector<RaisedBySample> SampleResults = {
    {"ParseCSB", "DataResync", {R"(RequestType="296")"}},
    {"ParseCSB", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="01")"}},
    {"ParseCSB", "PostSimple",
     {R"(RoomNum="101")", R"(TotalAmount="9")", R"(Time="161500")", R"(Duration="000112")",
      R"(DialedDigits="01234567890")", R"(MeterPulse="0")", R"(PostType="C")"}},
    {"ParseA44", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="1")", R"(Date="050131")", R"(Time="152100")",
      R"(DialedDigits="0123456789")"}},
    {"ParseSAT", "PostSimple",
     {R"(RoomNum="101")", R"(MinibarArticle="01")", R"(Date="961130")", R"(Time="161500")",
      R"(TotalAmount="399")", R"(MinibarArtNum="1")", R"(PostType="M")"}},
    {"ParseSAT", "DataResync", {R"(RequestType="296")"}},
    {"ParseSAT", "WakeupResult", {R"(RoomNum="101")", R"(Time="130000")", R"(AnswerStat="OK")"}},
    {"ParseA4L", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(DialedDigits="0123456789")"}},
    {"ParseA4L", "RoomEquipment", {R"(RoomNum="101")", R"(UserID="0003")", R"(RoomStatus="01")"}},
    {"ParseSCV", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")",
      R"(DialedDigits="0123456789")", R"(PostRoute="0001")", R"(MeterPulse="0")", R"(TotalAmount="1275")"}},
    {"ParseHCX", "RoomEquipment", {R"(RoomNum="2005")", R"(RoomStatus="2")"}},
    {"ParseM2K", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    // Telephone switches A24 to LAS.
    {"ParseA26", "PostSimple",
     {R"(RoomNum="101")", R"(Duration="000203")", R"(MeterPulse="39")", R"(Time="193559")",
      R"(DialedDigits="012345678901234567")", R"(PostType="T")"}},
    {"ParseABC", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")", R"(PostRoute="00001")",
      R"(MeterPulse="12")", R"(DialedDigits="0123456789")", R"(PostType="T")"}},
    {"ParseABC", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="2")"}},
    {"ParseAOM", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="1")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000132")",
      R"(MeterPulse="12")", R"(DialedDigits="08912345678")"}},
    {"ParseAOM", "RoomEquipment", {R"(RoomNum="103")", R"(RoomStatus="1")", R"(UserID="001")"}},
    {"ParseAOM", "WakeupSet", {R"(RoomNum="102")", R"(Time="171500")"}},
    {"ParseAOM", "WakeupClear", {R"(RoomNum="102")"}},
    {"ParseAOM", "WakeupResult", {R"(RoomNum="102")", R"(AnswerStat="NR")", R"(Date="050209")", R"(Time="171500")"}},
    {"ParseCOR", "DataResync", {R"(RequestType="264")"}},
    {"ParseCOR", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseDIS", "PostSimple",
     {R"(RoomNum="101")", R"(PostRoute="004")", R"(DialedDigits="0891234567")", R"(MeterPulse="12")",
      R"(Time="195800")", R"(Duration="000309")", R"(PostType="T")"}},
    {"ParseDIS", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="OK")"}},
    {"ParseDP3", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseDP3", "PostSimple",
     {R"(RoomNum="101")", R"(Time="123700")", R"(Duration="001021")", R"(DialedDigits="0891234567")",
      R"(TotalAmount="200")", R"(PostType="C")"}},
    {"ParseDPS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseDPS", "DataResync", {R"(RequestType="296")"}},
    {"ParseDPS", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")",
      R"(DialedDigits="0891234567")", R"(TotalAmount="1275")", R"(PostType="C")"}},
    {"ParseDTW", "PostSimple",
     {R"(RoomNum="100")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")", R"(DialedDigits="1234567")",
      R"(MeterPulse="1")", R"(PostType="T")"}},
    {"ParseEBP", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")", R"(MeterPulse="0")",
      R"(DialedDigits="0891234567")", R"(TotalAmount="10")", R"(PostRoute="701")"}},
    {"ParseEBP", "WakeupSet", {R"(RoomNum="101")", R"(Time="081500")"}},
    {"ParseEBP", "WakeupClear", {R"(RoomNum="101")", R"(Time="081500")"}},
    {"ParseEBP", "WakeupResult", {R"(RoomNum="101")", R"(Date="050131")", R"(Time="081500")", R"(AnswerStat="OK")"}},
    {"ParseER1", "RoomEquipment", {R"(RoomNum="1021")", R"(RoomStatus="1")"}},
    {"ParseER1", "PostSimple",
     {R"(RoomNum="829")", R"(Time="114600")", R"(Duration="000236")", R"(MeterPulse="74")",
      R"(DialedDigits="04812345678900")"}},
    {"ParseFCS", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="4")", R"(Date="981001")", R"(Time="092200")",
      R"(DialedDigits="00612 9450 3327")", R"(Duration="003456")", R"(Subtotal1="1300")", R"(ServiceCharge1="130")",
      R"(Tax1="456")", R"(TotalAmount="1886")"}},
    {"ParseFCS", "PostInquiry", {R"(PostInformation="35688")", R"(PostNum="23")"}},
    {"ParseFCS", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="35688")"}},
    {"ParseFCS", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="35688")"}},
    {"ParseFCS", "GuestMessDelete", {R"(RoomNum="101")", R"(Date="051208")", R"(Time="114530")"}},
    {"ParseFCS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseGFX", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(Duration="000212")",
      R"(DialedDigits="0891234567")", R"(MeterPulse="3")", R"(PostType="T")"}},
    {"ParseGFX", "WakeupResult", {R"(RoomNum="108")", R"(AnswerStat="BY")"}},
    {"ParseGFX", "DataResync", {R"(RequestType="296")"}},
    {"ParseH20", "RoomEquipment", {R"(RoomNum="0101")", R"(RoomStatus="1")", R"(UserID="00003")"}},
    {"ParseH20", "DataResync", {R"(RequestType="296")"}},
    {"ParseHC3", "PostSimple",
     {R"(RoomNum="101")", R"(DialedDigits="0891234567")", R"(Time="152130")", R"(MeterPulse="12")", R"(PostType="T")"}},
    {"ParseHC3", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="3")"}},
    {"ParseHC3", "WakeupSet", {R"(RoomNum="101")", R"(Time="071500")"}},
    {"ParseHC3", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="NR")"}},
    {"ParseHIS", "PostSimple",
     {R"(RoomNum="101")", R"(Time="152100")", R"(Duration="000100")", R"(MeterPulse="12")", R"(TotalAmount="12")",
      R"(DialedDigits="08912345678901")", R"(PostType="T")"}},
    {"ParseHIS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseINF", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(DialedDigits="0891234567")", R"(MeterPulse="12")",
      R"(Duration="000212")", R"(PostType="T")"}},
    {"ParseINF", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseINF", "WakeupSet", {R"(RoomNum="101")", R"(Time="071500")"}},
    {"ParseINF", "WakeupClear", {R"(RoomNum="101")"}},
    {"ParseINF", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="OK")", R"(Time="071500")"}},
    {"ParseINF", "DataResync", {R"(RequestType="296")"}},
    {"ParseIWA", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseIWA", "WakeupResult", {R"(RoomNum="101")", R"(Time="071500")", R"(AnswerStat="NR")"}},
    {"ParseLAS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")", R"(UserID="003")"}},
    {"ParseLAS", "DataResync", {R"(RequestType="296")"}},
};

// The form of the simulation entries: it records what it was offered and
// sends it unchanged, or cancels.
class AnsweredForm : public SimUserInput
{
public:
    explicit AnsweredForm(bool cancel = false) : m_cancel(cancel), m_previous(install(this)) {}
    ~AnsweredForm() override { install(m_previous); }
    QString EditRecord(const QString &text) override
    {
        offered.append(text);
        return m_cancel ? QString() : text;
    }
    QStringList offered;

private:
    bool m_cancel;
    SimUserInput *m_previous;
};

// The first type code of every stem that has a driver.
QList<std::pair<QString, QString>> DriverTypes()
{
    InitFktLogoList();
    DriverFactory factory;
    RegisterDeviceDrivers(factory);
    QList<std::pair<QString, QString>> types;
    QStringList seen;
    for (const FktLogoRow &row : *GetFktLogoRows()) {
        if (!factory.hasCreator(row.ParseClassName) || seen.contains(row.ParseClassName))
            continue;
        seen.append(row.ParseClassName);
        types.append({row.ParseClassName, row.FktLogo});
    }
    return types;
}

QString ActionName(const QString &schema)
{
    return schema.section(QLatin1String("Schema_"), 0, 0);
}

class DriverSimRecords : public DriverRig
{
protected:
    // Starts the driver of the type as a device-side object; nullptr for a
    // driver that is not built on the device-driver frame.
    DeviceDriverClass *startType(const QString &stem, const QString &fktLogo)
    {
        start(fktLogo, RegisterDeviceDrivers, TypeItems.value(stem));
        return dynamic_cast<DeviceDriverClass *>(driver.get());
    }
    QString firstRaised(const QString &action) const
    {
        for (const QString &xml : sink.received) {
            if (RootNames({WithoutSchemaRef(xml)}).value(0) == action)
                return ActionText(xml);
        }
        return QString();
    }
    QStringList monitorTexts(qint32 type) const
    {
        QStringList texts;
        for (const MonLine &line : sink.mon) {
            if (line.type == type)
                texts.append(line.value.toString());
        }
        return texts;
    }
};

TEST_F(DriverSimRecords, EveryDriverOffersItsSamplesAndSendsItsRecords)
{
    const QList<std::pair<QString, QString>> types = DriverTypes();
    ASSERT_FALSE(types.isEmpty());
    for (const auto &[stem, fktLogo] : types) {
        SCOPED_TRACE(stem.toStdString() + " (" + fktLogo.toStdString() + ")");
        DeviceDriverClass *frame = startType(stem, fktLogo);
        if (!frame)
            continue;
        const bool listed = StemsWithSamples.contains(stem);
        if (listed)
            EXPECT_NE(frame->HasSampleRecords(), SamplesNotYetWritten.contains(stem))
                << "the table's samples and the list of drivers without them disagree";

        XmlDocClass &in = *driver->XmlIn();
        for (qint16 number = 1; number <= in.SchemaItemNum(); ++number) {
            const QString action = ActionName(in.GetSchemaName(number - 1));
            const QString sample = frame->SampleRecord(action);
            SCOPED_TRACE("ReadSimRec " + action.toStdString());
            AnsweredForm form;
            sink.clear();
            driver->ReadSimRec(number);
            ASSERT_EQ(form.offered.size(), 1);
            EXPECT_EQ(form.offered.value(0), sample);
            if (sample.isEmpty()) {
                EXPECT_TRUE(sink.received.isEmpty());
                continue;
            }
            EXPECT_EQ(monitorTexts(MonRecSend), QStringList{frame->GetMonMask(Variant(sample))});
            EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
            for (const RaisedBySample &expected : SampleResults) {
                if (stem != QLatin1String(expected.stem) || action != QLatin1String(expected.action))
                    continue;
                const QString raised = firstRaised(action);
                EXPECT_FALSE(raised.isEmpty()) << "no " << expected.action << " raised";
                for (const QString &attribute : expected.attributes)
                    EXPECT_TRUE(raised.contains(attribute)) << raised.toStdString() << " lacks "
                                                            << attribute.toStdString();
            }
        }

        // Every outgoing action through the form, then the same actions
        // sent by the PMS side to a driver started afresh: the same records.
        // Only for drivers whose samples are written: some devices' actions
        // wait for the device's acknowledgement, which this stage does not
        // give.
        if (SamplesNotYetWritten.contains(stem) || !frame->HasSampleRecords())
            continue;
        const qint16 outCount = qint16(driver->XmlOut()->SchemaItemNum());
        AnsweredForm form;
        QList<QStringList> bySimulation;
        for (qint16 number = 1; number <= outCount; ++number) {
            sink.clear();
            host.queued.clear();
            driver->WriteSimRec(number);
            ASSERT_EQ(form.offered.size(), number);
            EXPECT_EQ(monitorTexts(MonXmlSend), QStringList{form.offered.last()});
            bySimulation.append(sink.sent + queued());
        }
        startType(stem, fktLogo);
        for (qint16 number = 1; number <= outCount; ++number) {
            SCOPED_TRACE("WriteSimRec " + RootNames({form.offered.value(number - 1)}).value(0).toStdString());
            sink.clear();
            host.queued.clear();
            qint32 result = 0;
            driver->Send(form.offered.value(number - 1), result);
            EXPECT_EQ(bySimulation.value(number - 1), sink.sent + queued());
        }
    }
}

TEST_F(DriverSimRecords, CancelSendsNothing)
{
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString());
        if (!startType(stem, fktLogo))
            continue;
        AnsweredForm form(true);
        sink.clear();
        host.queued.clear();
        for (qint16 number = 1; number <= driver->XmlIn()->SchemaItemNum(); ++number)
            driver->ReadSimRec(number);
        for (qint16 number = 1; number <= driver->XmlOut()->SchemaItemNum(); ++number)
            driver->WriteSimRec(number);
        EXPECT_EQ(form.offered.size(), driver->XmlIn()->SchemaItemNum() + driver->XmlOut()->SchemaItemNum());
        EXPECT_TRUE(sink.received.isEmpty());
        EXPECT_TRUE(sink.sent.isEmpty());
        EXPECT_TRUE(host.queued.empty());
        EXPECT_TRUE(monitorTexts(MonRecSend).isEmpty());
        EXPECT_TRUE(monitorTexts(MonXmlSend).isEmpty());
    }
}

TEST(DriverSimRecordTable, ControlCharactersAreWrittenByName)
{
    const char text[] = "sample\tPostSimple\t<STX>R101<CR><LF>x<ETX>\nsample\t*\t<ESC><Foo>\n";
    const DriverTable table(QStringLiteral("T"), text, sizeof(text) - 1);
    EXPECT_EQ(table.sample(QStringLiteral("PostSimple")), QStringLiteral("\x02R101\r\nx\x03"));
    EXPECT_EQ(table.sample(QStringLiteral("RoomEquipment")), QStringLiteral("\x1b<Foo>"));
    EXPECT_TRUE(table.hasSamples());
    const char none[] = "schema\tPostSimpleSchema_I\tRoomNum\n";
    EXPECT_TRUE(DriverTable(QStringLiteral("U"), none, sizeof(none) - 1).sample(QStringLiteral("PostSimple")).isEmpty());
}

} // namespace
