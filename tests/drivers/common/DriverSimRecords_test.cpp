// The simulation entries of every registered device driver: the
// record-entry form offers the driver's sample record of an incoming action
// and hands what the user sends to Received; it offers an outgoing action
// with its simulation values, shows it on the monitor where the driver does
// and hands it to Send; Cancel sends nothing.
#include "drivers/common/DriverRig.h"

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/EveryDeviceDriver.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "definitions/FktLogoCatalogue.h"
#include "layers/SimUserInput.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

#include <set>

using namespace qor;
using namespace qortest;

namespace {

// The drivers whose descriptions give no sample record: their forms open
// empty for every incoming action. Every other driver offers a sample for
// at least one action, so a new driver without samples fails here.
const QStringList StemsWithoutSamples = {
    // "put an empty text in the form"
    "ParseA24",
    // "an empty text box for every schema (no sample record)"
    "ParseSSE",
    // "the driver has no sample device records; ReadSimRec offers an empty
    // record text"
    "ParseNRA",
    // "the driver has no sample device records ... since the in cache holds
    // only DataResync, the record-entry form opens empty"
    "ParseSRS",
    // "the simulation hooks ... as in" A24's
    "ParseS25",
    // "the input document holds no schema, so there is no device record to
    // simulate"
    "ParseTLX",
    // "the record-entry box always starts empty"
    "ParseSRP",
    // "the driver has no sample terminal records, so the text box starts
    // empty for every schema"
    "ParseZVT",
};

// The drivers whose record-entry form sends the outgoing document without
// showing it on a monitor line first, in the words of their descriptions;
// every other driver shows it.
const QStringList StemsSendingWithoutMonitorLine = {
    // "WriteSimRec shows no monitor line before its Send"
    "ParseVXCCONV",
    // "shows no monitor line of its own"; "MEN and BUT show no line"
    "ParseMEN", "ParseBUT",
    // "the common form without the monitor line of message type 12"
    "ParseKPG",
    // "when the dialog is sent with a text, that text is loaded into XmlOut"
    "ParseDAS",
    // "(not in ParseHCXClass and ParseTNMClass)"
    "ParseHCX", "ParseTNM",
    // "writes no monitor line of type 12 before handing the entered document
    // to its own Send"
    "ParseTNO",
    // "when the text is not empty loads it into the outgoing document"
    "ParseNM9",
    // "it shows nothing in the monitor"
    "ParseHLS", "ParseVC1", "ParseTES",
    // "when sent, loads the edited text into the outgoing document and passes
    // it to Send"
    "ParseCME",
    // "lets the user edit it and passes a non-empty result to Send"
    "ParseSQL",
    // "form A shows nothing"
    "ParseSH1", "ParseFDS", "ParseGTF",
    // "loads the edited text into XmlOut and calls Send", where its incoming
    // record is "shown as a monitor line of type 8"
    "ParseCAX",
    // "it shows no monitor line of its own"
    "ParseNWS",
    // "after send, load the edited text into the out document"
    "ParseWSW",
    // "OCV, MNE, DHS, TC2 and VDE first raise OnMonDisplay with message type
    // 12": the other pay-TV drivers of that frame do not
    "ParseEMI", "ParseTC3", "ParseCIS", "ParseTOV",
};

// The drivers whose record-entry form takes a text of blanks only for no
// text ("HasText", "holds more than blanks", "has text other than blanks").
const QStringList StemsTakingBlanksForNoText = {
    "ParseLNG", "ParseIPX", "ParseF96", "ParseDP3", "ParseER1", "ParseTEB", "ParseILU",
    "ParseNHC", "ParseIFX", "ParseSRS", "ParseMCR", "ParseHCZ", "ParsePRN", "ParseUNI",
};

// The drivers whose record-entry form hands a record to Received only when
// it holds more than blanks: "the typed text is passed on only when it has
// text other than blanks (`HasText`)".
const QStringList StemsPassingOnlyRecordsWithText = {"ParseLNG"};

// The type-node items a driver needs so that its samples raise what they
// stand for (a resynchronisation request that only some modes pass on).
const QHash<QString, QString> TypeItems = {
    {"ParseCSB", R"(CSB_SwapMode="1")"},
    // The key result of the sample carries its encoder, as behind a gateway.
    {"ParseILU", R"(ILU_VendorConfiguration="G")"},
    // The posting and room-state samples carry a room of six digits.
    {"ParseHXQ", R"(HXQ_RoomNum_Length="6")"},
    {"ParseM1G", R"(M1G_PortSelection="3")"},
    {"ParseVXA", R"(VXA_1CR_RoomPaymethod="1")"},
    {"ParseA26", R"(A26_PortSelection="2")"},
    {"ParseEBP", R"(EBP_UseCLI3Charge="1")"},
    {"ParseFCS", R"(FCS_FormatSelector="1" FCS_ChargeRecordFormat="1" FCS_MessageMode="1")"},
    {"ParseGFX", R"(GFX_Swap_Mode="2")"},
    // The call-charge sample is taken only where call records come in.
    {"ParseA15", R"(A15_PortSelection="3")"},
    // The samples are lines of the charge port.
    {"ParseTP2", R"(TP2_PortSelection="2")"},
};

// The child nodes of the type node a driver's samples need: PRN's layout
// (empty by default, so a record gives no room), cut for its one sample:
// the charge on the first line, which must begin with "Charge", the date
// and the dialled number on the third, the time and the extension on the
// fourth.
const QHash<QString, QString> TypeChildren = {
    {"ParsePRN",
     R"(<Validity PRN_TST_Valid_1_Line="1" PRN_TST_Valid_1_Pos="1" PRN_TST_Valid_1_Char="Charge"/>)"
     R"(<Posting PRN_TST_Charge_Line="1" PRN_TST_Charge_Pos="8" PRN_TST_Charge_Length="11")"
     R"( PRN_TST_Date_Year_Line="3" PRN_TST_Date_Year_Pos="1" PRN_TST_Date_Month_Line="3")"
     R"( PRN_TST_Date_Month_Pos="3" PRN_TST_Date_Day_Line="3" PRN_TST_Date_Day_Pos="5" PRN_TST_Call_Line="3")"
     R"( PRN_TST_Call_Pos="8" PRN_TST_Call_Length="12" PRN_TST_Time_Hour_Line="4" PRN_TST_Time_Hour_Pos="2")"
     R"( PRN_TST_Time_Minute_Line="4" PRN_TST_Time_Minute_Pos="4" PRN_TST_Time_Seconds_Line="4")"
     R"( PRN_TST_Time_Seconds_Pos="6" PRN_TST_Extention_Line="4" PRN_TST_Extention_Pos="10")"
     R"( PRN_TST_Extention_Length="6"/>)"},
};

// What a sample raises: the action and the attributes it must carry.
struct RaisedBySample
{
    // Matched against the stem that DriverTypes gives, as Latin-1 text and case-sensitively, so it
    // must be spelled as it is registered, "Parse" included. A misspelt stem matches no driver;
    // the row is then reported at the end of the walk as one that no sample reaches.
    const char *stem;
    // The schema name without its "Schema_" tail, as ActionName cuts it: "RoomEquipment" stands
    // for "RoomEquipmentSchema_I". It is also the root name that firstRaised looks for among the
    // received documents.
    const char *action;
    // Pieces of text that the raised action must contain, in any order; attributes not listed are
    // not compared. With the closing quote the whole value is pinned, as in RoomNum="101". Without
    // it the rest stays open: Time="1521 accepts any seconds, and Cryptogram= asks just for the
    // attribute to be there. Since the test is a plain search for text, the spelling and the
    // quotes must be those of the document.
    QStringList attributes;
};

// Each row ties a driver's sample to what Received makes of it. ParseHLS, for example, offers
// "RE|RN101|RS2" for RoomEquipment, and the action raised must carry RoomNum="101" and
// RoomStatus="2". A sample without a row must still pass without an error, but what it raises is
// then not looked at. A row for an action that the driver does not announce, offers empty or
// refuses fails the test, as nothing reaches it. Rows are told apart by their address, so the
// table must stay unchanged while the test runs.
const std::vector<RaisedBySample> SampleResults = {
    {"ParseNCS", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="12")", R"(TotalAmount="17")", R"(SalesOutlet="00")", R"(Time="125700")",
      R"(PostType="C")"}},
    {"ParseAVC", "DataResync", {R"(RequestType="296")"}},
    {"ParseAVC", "RoomEquipment", {R"(RoomNum="101")", R"(VoiceMail="Y")"}},
    {"ParseIPX", "RoomEquipment", {R"(RoomNum="101")"}},
    {"ParseMCR", "RoomEquipment", {R"(RoomNum="101")", R"(DoNotdisturb="1")"}},
    {"ParseTNU", "PostSimple", {R"(RoomNum="101")", R"(DialedDigits="069123456789")", R"(MeterPulse="2")"}},
    {"ParseTNU", "RoomEquipment", {R"(RoomNum="101")"}},
    {"ParseA15", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseA15", "PostSimple", {R"(RoomNum="101")", R"(MeterPulse="26")"}},
    {"ParseVXCCONV", "DataThrough", {"Cryptogram="}},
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
    // Door locks and energy management.
    {"ParseHLS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="2")"}},
    {"ParseHT24", "PostSimple",
     {R"(RoomNum="119")", R"(MinibarArticle="6")", R"(MinibarArtNum="1")", R"(PostType="M")", R"(Date="260603")",
      R"(Time="190300")"}},
    {"ParseMST", "RoomEquipment", {R"(RoomNum="104")", R"(RoomStatus="1")"}},
    {"ParseMST", "PostSimple",
     {R"(RoomNum="0104")", R"(MinibarArticle="0001")", R"(MinibarArtNum="1")", R"(PostType="M")",
      R"(Date="050131")", R"(Time="152100")"}},
    {"ParseITC", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="6")"}},
    {"ParseITC", "DataResync", {R"(RequestType="296")"}},
    {"ParseKPG", "PostInquiry", {R"(PostInformation="101")"}},
    {"ParseNRG", "DataResync", {R"(RequestType="48")"}},
    {"ParsePEG", "DataResync", {R"(RequestType="48")"}},
    {"ParseRSE", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="2")"}},
    {"ParseSAU", "DataResync", {R"(RequestType="264")"}},
    {"ParseTEC", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseVC3", "KeyAnswer", {R"(KeyCoder="1")", R"(AnswerStat="OK")"}},
    // Pay-TV, the minibar drivers HXQ, ROB, SVT and YAV, Remanco Vision and
    // Squirrel.
    {"ParseLDG", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="26")", R"(ClearText="PayTV Chn. B")", R"(TotalAmount="925")",
      R"(PostType="C")", R"(PostNum="S0019999POST101   ")"}},
    {"ParseLDG", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseLDG", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseLDG", "DataResync", {R"(RequestType="296")"}},
    {"ParseLDG", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="208")"}},
    {"ParseCBC", "GuestMessRequest",
     {R"(RoomNum="102")", R"(GuestNum="120")", R"(PostNum="S7899999MSGR     102     120")"}},
    {"ParseCBC", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="1")", R"(SalesOutlet="26")", R"(ClearText="PayTV Ch")",
      R"(TotalAmount="925")", R"(PostType="C")"}},
    {"ParseCBC", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="208")"}},
    {"ParseGSV", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseGSV", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="1")"}},
    {"ParseGSV", "PostSimple", {R"(RoomNum="101")", R"(SalesOutlet="26")", R"(TotalAmount="925")"}},
    {"ParseMOV", "GuestBillRequest",
     {R"(RoomNum="101")", R"(GuestNum="35688")", R"(PostNum="DISP0001010035688")"}},
    {"ParseMOV", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="35688")"}},
    {"ParseMOV", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="26")", R"(ClearText="PayTV Ch")", R"(TotalAmount="925")"}},
    {"ParseMOV", "PostInquiry",
     {R"(PostInformation="101")", R"(RequestType="208")", R"(PostNum="STAT0001010000000")"}},
    {"ParseOCV", "GuestMessRequest", {R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseOCV", "GuestMessDelete", {R"(GuestNum="118")", R"(MessageId="62")"}},
    {"ParseOCV", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseOCV", "GuestRemoteChko", {R"(RoomNum="101")", R"(GuestNum="1000")", R"(BalanceAmount="10.50")"}},
    {"ParseOCV", "PostSimple",
     {R"(RoomNum="216")", R"(SalesOutlet="26")", R"(ClearText="PayTV Chn. B")", R"(TotalAmount="925")",
      R"(PostType="C")"}},
    {"ParseOCV", "WakeupSet", {R"(RoomNum="201")", R"(Time="181000")"}},
    {"ParseOCV", "WakeupClear", {R"(RoomNum="201")", R"(Time="181000")"}},
    {"ParseOCV", "WakeupResult", {R"(RoomNum="201")", R"(AnswerStat="OK")"}},
    {"ParseOCV", "RoomEquipment", {R"(RoomNum="103")", R"(RoomStatus="1")"}},
    {"ParseOCV", "DataResync", {R"(RequestType="288")"}},
    {"ParseOCV", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="208")"}},
    {"ParseMNE", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseMNE", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="1")"}},
    {"ParseMNE", "PostSimple", {R"(RoomNum="101")", R"(SalesOutlet="26")", R"(PostType="C")"}},
    {"ParseDHS", "GuestRemoteChko", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseDHS", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")"}},
    {"ParseDHS", "PostSimple",
     {R"(RoomNum="216")", R"(SalesOutlet="26")", R"(ClearText="PayTV Chn. B")", R"(TotalAmount="925")"}},
    {"ParseDHS", "PostInquiry", {R"(PostInformation="101")", R"(PostNum="S6069999LOOK101   ")"}},
    {"ParseTC2", "DataResync", {R"(RequestType="296")"}},
    {"ParseTC2", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="01")"}},
    {"ParseTC2", "PostSimple",
     {R"(RoomNum="101")", R"(MinibarArticle="1002")", R"(MinibarArtNum="1")", R"(ClearText="paytv test")",
      R"(Date="060330")", R"(Time="094900")", R"(PostType="M")"}},
    {"ParseTC2", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="99")"}},
    {"ParseTC2", "GuestMessDelete",
     {R"(RoomNum="101")", R"(GuestNum="99")", R"(MessageId="566")", R"(Date="060330")", R"(Time="111929")"}},
    {"ParseTC3", "PostSimple", {R"(RoomNum="101")", R"(MinibarArticle="1002")", R"(PostType="M")"}},
    {"ParseTC3", "GuestMessDelete", {R"(RoomNum="101")", R"(MessageId="566")"}},
    {"ParseCIS", "PostSimple",
     {R"(RoomNum="210")", R"(Date="980514")", R"(Time="155711")", R"(ClearText="05793")",
      R"(SalesOutlet="05793")", R"(TotalAmount="1990")", R"(PostType="C")"}},
    {"ParseTOV", "PostSimple", {R"(RoomNum="101")", R"(SalesOutlet="99")", R"(TotalAmount="1234")"}},
    {"ParseTOV", "DataResync", {R"(RequestType="264")"}},
    {"ParseVDE", "PostSimple",
     {R"(RoomNum="101")", R"(Date="960912")", R"(Time="123400")", R"(ClearText="Minibar")",
      R"(TotalAmount="130000")", R"(PostType="C")"}},
    {"ParseWSW", "PostSimple",
     {R"(RoomNum="101")", R"(CheckNum="29169")", R"(ClearText="2")", R"(SalesOutlet="3")", R"(Date="940201")",
      R"(Time="002626")", R"(TotalAmount="925")", R"(PostType="C")"}},
    {"ParseTGL", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="26")", R"(ClearText="PayTV Chn. B")", R"(TotalAmount="925")"}},
    {"ParseTGL", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")", R"(PostNum="S617")"}},
    {"ParseTGL", "GuestMessRequest", {R"(RoomNum="101")", R"(GuestNum="1")"}},
    {"ParseGAS", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="1")", R"(ClearText="PayCh17 2156")", R"(TotalAmount="650")"}},
    {"ParseMEN", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseMEN", "PostSimple",
     {R"(RoomNum="101")", R"(Date="970128")", R"(Time="102101")", R"(ClearText="-0001")",
      R"(TotalAmount="1790")", R"(PostType="C")"}},
    {"ParsePPC", "RoomEquipment", {R"(RoomNum="103")", R"(RoomStatus="1")"}},
    {"ParsePPC", "PostSimple", {R"(Date="020606")", R"(Time="185100")", R"(TotalAmount="1950")"}},
    {"ParsePPC", "GuestRemoteChko", {R"(RoomNum="101")", R"(GuestNum="1")", R"(BalanceAmount="10.00")"}},
    {"ParsePPC", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="1")"}},
    {"ParsePPC", "GuestMessDelete", {R"(RoomNum="101")", R"(Date="030418")", R"(Time="152536")"}},
    {"ParsePPC", "WakeupResult", {R"(AnswerStat="OK")", R"(Date="030725")", R"(Time="090000")"}},
    {"ParseHXQ", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152000")", R"(SalesOutlet="17")",
      R"(MinibarArticle="17")", R"(MinibarArtNum="2")", R"(ClearText="ProductName")", R"(TotalAmount="13050")",
      R"(CheckNum="2255")", R"(PostType="C")"}},
    {"ParseHXQ", "RoomEquipment", {R"(RoomNum="101")"}},
    {"ParseHXQ", "DataResync", {R"(RequestType="296")"}},
    {"ParseROB", "PostSimple",
     {R"(CheckNum="89055")", R"(RoomNum="101")", R"(MinibarArticle="12")", R"(TotalAmount="420")",
      R"(ClearText="Mineral Water")", R"(Date="050213")", R"(Time="123000")", R"(PostType="C")"}},
    {"ParseSCB", "PostSimple",
     {R"(CheckNum="89055")", R"(RoomNum="101")", R"(MinibarArticle="12")", R"(TotalAmount="420")",
      R"(Date="140213")", R"(Time="123000")"}},
    {"ParseSVT", "PostSimple",
     {R"(RoomNum="131")", R"(SalesOutlet="B")", R"(Time="105800")", R"(TotalAmount="1")", R"(UserID="001")",
      R"(ClearText="Cola 0.33l")", R"(PostRoute="1")"}},
    {"ParseYAV", "PostInquiry",
     {R"(PostInformation="123456789012345")", R"(WSNum="01")", R"(RequestType="2")",
      R"(PostNum="011123456789012345")"}},
    {"ParseRC2", "PostInquiry",
     {R"(PostInformation="101")", R"(TotalAmount="1250")", R"(PaymentMethod="01")", R"(RequestType="14")"}},
    {"ParseRC2", "PostSimple",
     {R"(RoomNum="101")", R"(GuestName="Miller")", R"(CheckNum="1234")", R"(SalesOutlet="A")",
      R"(PaymentMethod="1")", R"(Subtotal1="1000")", R"(Subtotal2="250")", R"(TotalAmount="1250")",
      R"(Date="050131")", R"(Time="152100")", R"(WSNum="01")", R"(PostType="C")"}},
    {"ParseSQL", "PostInquiry", {R"(PostInformation="101")", R"(PostNum="C1101     ")", R"(MaximumGuestsNum="4")"}},
    {"ParseSQL", "PostRequest",
     {R"(RoomNum="101")", R"(PostNum="O3")", R"(Date="050131")", R"(Time="152100")", R"(Subtotal1="1250")",
      R"(TotalAmount="1250")", R"(Covers="2")", R"(SalesOutlet="1")", R"(UserID="WAITER1")",
      R"(CheckNum="0042")", R"(ServingTime="01")", R"(PostListItemNum="1")", R"(PostType="C")"}},
    // Telephone switches M18 to TP2, voicemail ATV and CCI, messaging IFX to UNI.
    {"ParseM18", "PostSimple",
     {R"(RoomNum="101")", R"(Date="050131")", R"(Time="152100")", R"(MeterPulse="3")",
      R"(DialedDigits="0123456789")", R"(Duration="000212")", R"(PostType="T")"}},
    {"ParseM18", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="2")"}},
    {"ParseM1G", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")", R"(UserID="0003")"}},
    {"ParseM1G", "PostSimple",
     {R"(RoomNum="101")", R"(TotalAmount="1275")", R"(PostCalltype="1")", R"(Date="050131")", R"(Time="152100")",
      R"(Duration="001000")", R"(DialedDigits="0123456789")", R"(PostType="C")"}},
    {"ParseM1G", "WakeupSet", {R"(RoomNum="101")", R"(Date="050131")", R"(Time="070000")"}},
    {"ParseM1G", "WakeupClear", {R"(RoomNum="101")", R"(Date="050131")", R"(Time="070000")"}},
    {"ParseM1G", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="OK")", R"(Time="070000")"}},
    {"ParseMTX", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseMTX", "DataResync", {R"(RequestType="312")"}},
    {"ParseN24", "PostSimple",
     {R"(RoomNum="101")", R"(PostType="T")", R"(PostRoute="001003")", R"(DialedDigits="094141600")",
      R"(Time="091547")", R"(Duration="000732")", R"(MeterPulse="1")"}},
    {"ParseN24", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")", R"(UserID="5")"}},
    {"ParseN24", "WakeupSet", {R"(RoomNum="101")", R"(RequestType="16")"}},
    {"ParseN24", "WakeupClear", {R"(RoomNum="101")", R"(RequestType="16")"}},
    {"ParseN24", "WakeupResult", {R"(RoomNum="101")", R"(RequestType="16")"}},
    {"ParseN24", "DataResync", {R"(RequestType="296")"}},
    {"ParseN2A", "PostSimple",
     {R"(RoomNum="101")", R"(SalesOutlet="O")", R"(TotalAmount="125")", R"(Time="152000")", R"(Duration="000425")",
      R"(DialedDigits="0123456789012")", R"(PostType="C")"}},
    {"ParseN2A", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseN2A", "DataResync", {R"(RequestType="296")"}},
    {"ParseN2S", "PostSimple",
     {R"(RoomNum="101")", R"(Time="152000")", R"(Duration="000425")", R"(DialedDigits="012345678901234567")"}},
    {"ParseN2S", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseN7M", "PostSimple",
     {R"(RoomNum="101")", R"(MeterPulse="12")", R"(Time="144559")", R"(Duration="000237")",
      R"(DialedDigits="01234567890123456")", R"(PostType="T")"}},
    {"ParseN7M", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseN7M", "DataResync", {R"(RequestType="296")"}},
    {"ParseNKT", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="4")"}},
    {"ParseS20", "PostSimple",
     {R"(RoomNum="101")", R"(DialedDigits="0049892123080")", R"(MeterPulse="37")", R"(Time="155200")"}},
    {"ParseS20", "RoomEquipment", {R"(RoomNum="101")"}},
    {"ParseS20", "WakeupSet", {R"(RoomNum="101")", R"(Time="150000")"}},
    {"ParseS20", "WakeupClear", {R"(RoomNum="101")"}},
    {"ParseS20", "WakeupResult", {R"(RoomNum="101")"}},
    {"ParseSLB", "PostSimple",
     {R"(RoomNum="101")", R"(Time="1521)", R"(Duration="000212")", R"(DialedDigits="0123456789")",
      R"(MeterPulse="3")", R"(PostType="T")"}},
    {"ParseSLB", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="2")"}},
    {"ParseSOP", "DataResync", {R"(RequestType="296")"}},
    {"ParseSOP", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseSOP", "PostSimple", {R"(RoomNum="101")", R"(DialedDigits="0123456789")", R"(PostType="T")"}},
    {"ParseSOP", "WakeupSet", {R"(RoomNum="101")", R"(Date="050131")", R"(Time="070000")"}},
    {"ParseSOP", "WakeupClear", {R"(RoomNum="101")", R"(Date="050131")", R"(Time="070000")"}},
    {"ParseSOP", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="OK")", R"(Time="070000")"}},
    {"ParseTEB", "PostSimple",
     {R"(RoomNum="101")", R"(DialedDigits="01234567895543")", R"(MeterPulse="12")", R"(Duration="001259")",
      R"(Time="083500")", R"(CrossReference1="1")", R"(PostType="T")"}},
    {"ParseTNA", "PostSimple",
     {R"(RoomNum="101")", R"(DialedDigits="012345999888")", R"(MeterPulse="2")", R"(Duration="000115")"}},
    {"ParseTP2", "PostSimple",
     {R"(RoomNum="101")", R"(PostType="T")", R"(PostRoute="07/06")", R"(DialedDigits="5002")", R"(Time="153000")",
      R"(Duration="000004")", R"(MeterPulse="1")"}},
    {"ParseTP2", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseTP2", "WakeupSet", {R"(RoomNum="101")", R"(Time="192000")", R"(RequestType="16")"}},
    {"ParseTP2", "WakeupResult", {R"(AnswerStat="OK")", R"(Time="161500")"}},
    {"ParseTIG", "PostSimple",
     {R"(RoomNum="101")", R"(PostType="C")", R"(SalesOutlet="CR")", R"(Time="152100")", R"(Duration="000212")",
      R"(DialedDigits="0123456789")", R"(TotalAmount="125")"}},
    {"ParseTIG", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseTNM", "PostSimple",
     {R"(RoomNum="101")", R"(PostType="T")", R"(DialedDigits="0123456789")", R"(MeterPulse="3")",
      R"(SalesOutlet="1")", R"(Time="152100")", R"(Duration="000200")"}},
    {"ParseTNM", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseTNO", "PostSimple", {R"(RoomNum="101")", R"(DialedDigits="0123456789")", R"(PostType="T")"}},
    {"ParseTNO", "WakeupSet", {R"(RoomNum="101")", R"(Time="070000")"}},
    {"ParseTNO", "WakeupClear", {R"(RoomNum="101")"}},
    {"ParseTNO", "WakeupResult", {R"(RoomNum="101")", R"(AnswerStat="OK")"}},
    {"ParseTNS", "PostSimple",
     {R"(RoomNum="101")", R"(PostType="T")", R"(Date="050131")", R"(Time="152100")", R"(DialedDigits="0123456789")",
      R"(MeterPulse="3")", R"(Duration="000001")"}},
    {"ParseTNS", "RoomEquipment", {R"(RoomNum="101")", R"(RoomStatus="1")"}},
    {"ParseCCI", "DataResync", {R"(RequestType="296")"}},
    {"ParseCCI", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="1513")", R"(TotalAmount="1275")", R"(Date="050131")", R"(Time="152100")",
      R"(DialedDigits="012345678901")", R"(PostType="C")"}},
    {"ParseCCI", "RoomEquipment", {R"(RoomNum="102")", R"(GuestNum="1513")", R"(VoiceMail="Y")"}},
    {"ParseCCI", "GuestBillRequest", {R"(RoomNum="101")", R"(GuestNum="118")"}},
    {"ParseIFX", "PostSimple",
     {R"(RoomNum="105")", R"(PostCalltype="R")", R"(Duration="000100")", R"(TotalAmount="600")",
      R"(ClearText="6")", R"(PostType="C")"}},
    {"ParseNHC", "GuestMessDelete", {R"(MessageId="1234")"}},
    {"ParseNHC", "GuestMessRequest", {R"(GuestNum="12345")", R"(RequestType="0")"}},
    {"ParseNHC", "GuestMess",
     {R"(GuestNum="12345")", R"(UserID="From")", R"(GuestFormattedname="To")",
      R"(MessageText="Test message: please call the front desk when you are back.")"}},
    {"ParseNHC", "PostInquiry", {R"(PostInformation="12345")", R"(RequestType="224")"}},
    // Point-of-sale and payment drivers.
    {"ParseAD9", "PostInquiry", {R"(PostInformation="101")", R"(MaximumGuestsNum="4")"}},
    {"ParseAD9", "PostRequest",
     {R"(RoomNum="101")", R"(TotalAmount="2340")", R"(SalesOutlet="0001")", R"(PostListItemNum="1")",
      R"(PostType="C")"}},
    {"ParsePIT", "PostInquiry",
     {R"(PostInformation="101")", R"(PostNum="0100")", R"(WSNum="00")", R"(RequestType="12")"}},
    {"ParsePIT", "PostRequest",
     {R"(PostInformation="101")", R"(PostListItemNum="1")", R"(GuestName="SMITH JOHN")", R"(TotalAmount="1500")",
      R"(Subtotal1="1400")", R"(Tax1="100")", R"(CheckNum="1234")", R"(PaymentMethod="1")"}},
    {"ParseGTF", "PostInquiry", {R"(PostInformation="101")", R"(Date="060514")", R"(Time="194425")"}},
    {"ParseGTF", "PostRequest",
     {R"(RoomNum="101")", R"(TotalAmount="25050")", R"(PostListItemNum="1")", R"(UserID="04")",
      R"(TableNum="50001")", R"(SalesOutlet="00255")", R"(Date="060514")"}},
    {"ParsePCT", "PostInquiry", {R"(PostInformation="101")", R"(PostNum="INQtele:1|")", R"(RequestType="4")"}},
    {"ParsePCT", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="1234")", R"(TotalAmount="6270")", R"(Subtotal1="6270")",
      R"(CheckNum="456")", R"(SalesOutlet="1")", R"(UserID="1")", R"(PostRoute="1")", R"(PostType="C")",
      R"(PostNum="PSTtele:20|booking:456|")"}},
    {"ParseRIS", "PostInquiry",
     {R"(PostInformation="101")", R"(WSNum="010001")", R"(PostNum="10100010101")", R"(MaximumGuestsNum="8")"}},
    {"ParseRIS", "PostSimple",
     {R"(RoomNum="101")", R"(TotalAmount="8800")", R"(Subtotal1="7048")", R"(Subtotal2="1250")",
      R"(Subtotal3="502")", R"(CheckNum="54321")", R"(SalesOutlet="01")", R"(UserID="0001")"}},
    {"ParseSQ3", "PostInquiry",
     {R"(PostInformation="101")", R"(SalesOutlet="7")", R"(PaymentMethod="8")", R"(RequestType="4")",
      R"(MaximumGuestsNum="9")"}},
    {"ParseSQ3", "PostRequest",
     {R"(RoomNum="101")", R"(GuestNum="1")", R"(TotalAmount="250")", R"(Subtotal1="200")", R"(Tax1="14")",
      R"(Tip="7")", R"(ServiceCharge1="8")", R"(Covers="2")", R"(CheckNum="01517601")", R"(ServingTime="3")",
      R"(Date="071231")", R"(Time="150200")"}},
    {"ParseCTC", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="12")"}},
    {"ParseCTC", "PostRequest",
     {R"(PostInformation="101")", R"(PostListItemNum="1")", R"(Subtotal1="1095")", R"(Subtotal8="200")",
      R"(Tax1="100")", R"(Tip="697")", R"(TotalAmount="2092")", R"(CheckNum="00001")", R"(Date="041022")",
      R"(Time="063600")", R"(UserID="0099")", R"(Covers="1")", R"(PaymentMethod="7")", R"(WSNum="4")"}},
    {"ParseNC1", "PostInquiry",
     {R"(PostInformation="101")", R"(WSNum="1")", R"(RequestType="12")", R"(MaximumGuestsNum="6")"}},
    {"ParseNC1", "PostRequest",
     {R"(PostInformation="101")", R"(PostListItemNum="1")", R"(CheckNum="004711")", R"(TotalAmount="1500")",
      R"(SalesOutlet="0003")", R"(Tip="100")", R"(Tax1="150")", R"(Subtotal1="1250")", R"(UserID="099")",
      R"(WSNum="1")", R"(PostType="C")"}},
    {"ParseCME", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="1234")", R"(TotalAmount="1500")", R"(CheckNum="4711")",
      R"(SalesOutlet="3")", R"(WSNum="12")", R"(Date="041022")", R"(Time="063600")", R"(Covers="2")",
      R"(PostType="C")"}},
    {"ParseCME", "PostInquiry", {R"(PostInformation="101")", R"(WSNum="POS001")", R"(RequestType="4")"}},
    {"ParseVXA", "PostInquiry",
     {R"(PostInformation="101")", R"(PostNum="01")", R"(WSNum="1")", R"(RequestType="14")", R"(MaximumGuestsNum="6")"}},
    {"ParseVXA", "PostRequest",
     {R"(RoomNum="101")", R"(PostInformation="101")", R"(PostListItemNum="1")", R"(UserID="12")",
      R"(SalesOutlet="3")", R"(ServingTime="2")", R"(CheckNum="4711")", R"(Covers="2")", R"(PaymentMethod="1")",
      R"(TotalAmount="1500")", R"(Subtotal1="1200")", R"(Tip="100")", R"(Tax1="100")", R"(RequestType="14")"}},
    {"ParseVXCPOS", "PostInquiry",
     {R"(PostInformation="101")", R"(PaymentMethod="1")", R"(RequestType="15")", R"(PostNum="06 ")",
      R"(WSNum="000000001")"}},
    {"ParseVXCPOS", "PostRequest",
     {R"(PostInformation="101")", R"(RoomNum="101")", R"(GuestName="SMITH JOHN")", R"(PostListItemNum="1")",
      R"(PaymentMethod="1")", R"(TotalAmount="6270-")", R"(Subtotal1="3000")", R"(Discount1="200")",
      R"(ServiceCharge1="270-")", R"(Tax1="500")", R"(CheckNum="34711")", R"(UserID="99")", R"(SalesOutlet="3")",
      R"(Covers="2")", R"(Date="041022")", R"(Time="063600")"}},
    {"ParseVXCPOS", "GuestCheckdetail", {R"(Date="041022")", R"(Time="063600")", R"(CheckNum="34711")"}},
    {"ParseHPC", "PostRequest",
     {R"(Track2="4111111111111111")", R"(RequestType="2")", R"(TotalAmount="1500")", R"(CrossReference0="000123")",
      R"(CheckNum="000000004711")", R"(SalesOutlet="MERCHANT0000001")", R"(WSNum="TERM0001")", R"(Time="063600")",
      R"(PostType="C")"}},
    {"ParseSMS", "PostInquiry", {R"(PostInformation="101")", R"(WSNum="5")", R"(RequestType="4")"}},
    {"ParseSMS", "PostRequest",
     {R"(PostInformation="101")", R"(GuestName="SMITH JOHN")", R"(PostListItemNum="1")", R"(TotalAmount="-1500")",
      R"(CheckNum="4711")", R"(SalesOutlet="1")", R"(WSNum="5")", R"(UserID="99")", R"(PostType="C")"}},
    {"ParseRC1", "PostInquiry",
     {R"(PostInformation="101")", R"(RequestType="12")", R"(MaximumGuestsNum="4")", R"(PostNum="02101")"}},
    {"ParseRC1", "PostRequest",
     {R"(PostInformation="101")", R"(Tip="130")", R"(TotalAmount="900")", R"(TableNum="3")", R"(Covers="2")",
      R"(Subtotal1="770")", R"(PaymentMethod="1")", R"(RequestType="1")", R"(SalesOutlet="1")",
      R"(CheckNum="4711")", R"(UserID="099")", R"(Date="041022")", R"(Time="063600")"}},
    {"ParseFCP", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="12")", R"(MaximumGuestsNum="4")"}},
    {"ParseFCP", "PostRequest",
     {R"(PostInformation="101")", R"(PostListItemNum="1")", R"(GuestName="TEST GUEST")", R"(Date="041022")",
      R"(Time="063600")", R"(TotalAmount="1234")", R"(SalesOutlet="120")",
      R"(ClearText="....................")"}},
    {"ParseSAB", "PostInquiry", {R"(PostInformation="101")", R"(RequestType="12")", R"(MaximumGuestsNum="6")"}},
    {"ParseSAB", "PostRequest",
     {R"(PostInformation="101")", R"(PostListItemNum="1")", R"(Subtotal1="1400")", R"(TotalAmount="1500")",
      R"(Tax1="100")", R"(Covers="2")", R"(SalesOutlet="1")", R"(UserID="WAITER")", R"(CheckNum="04711")",
      R"(Date="041022")", R"(Time="063600")", R"(PostNum="F2")"}},
    {"ParseRSM", "PostSimple",
     {R"(RoomNum="101")", R"(GuestNum="1234")", R"(SalesOutlet="01")", R"(Covers="2")", R"(ServingTime="01")",
      R"(CheckNum="004711")", R"(Subtotal1="1200")", R"(TotalAmount="1500")", R"(PostNum="01")"}},
    {"ParseRSM", "DataResync", {R"(RequestType="264")"}},
    // FDS: the inquiry of terminal 5 (its charge asks the PMS first).
    {"ParseFDS", "PostInquiry", {R"(PostInformation="101")"}},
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
      R"(DialedDigits="0891234567")", R"(MeterPulse="1")", R"(PostType="T")"}},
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
    {"ParsePRN", "PostSimple",
     {R"(RoomNum="101")", R"(TotalAmount="1275")", R"(PostType="C")", R"(Date="050131")", R"(Time="152100")",
      R"(DialedDigits="012345678901")", R"(Duration="000100")"}},
};

// The samples that stand for what a driver refuses: the error they raise
// instead of an action.
struct RefusedSample
{
    // Spelled as registered, as in the other tables; a row with an unknown stem is not reported by
    // itself, but the sample it was meant for is then expected to pass without an error.
    const char *stem;
    // An exact action name. There is no "*" here, so a driver that refuses several samples needs a
    // row for each of them, as ParseCAX has.
    const char *action;
    // The number of the one error expected in the sink. It must not be 0, because RefusalOf
    // returns 0 for "not refused" and such a row would have no effect.
    qint32 error;
};

// A sample listed here must raise exactly one error and hand no action on. The walk leaves the
// action right after that check, so the same stem and action must not also stand in SampleResults:
// that row would never be reached and would fail the final loop.
const std::vector<RefusedSample> RefusedSamples = {
    // CAX's form offers a placeholder, not a message of the server.
    {"ParseCAX", "CpAuthor", Parse_InvRecType},
    {"ParseCAX", "CpPayOnly", Parse_InvRecType},
    {"ParseCAX", "CpSettl", Parse_InvRecType},
    // HIS reads "Other" as a charge record, "fields beyond its end are
    // empty (an empty room number ...)": "Error converting ActionType".
    {"ParseHIS", "DataResync", Parse_Global},
    // TNA's room-status sample "040010101" in charge format 0, which reads
    // every record as a charge: "Invalid length of charge record".
    {"ParseTNA", "RoomEquipment", Parse_Global},
};

// The error the sample of the stem's action is to raise; 0 for none.
qint32 RefusalOf(const QString &stem, const QString &action)
{
    // The first row that fits decides, so a second row for the same stem and action would have no
    // effect.
    for (const RefusedSample &refused : RefusedSamples)
        if (stem == QLatin1String(refused.stem) && action == QLatin1String(refused.action))
            return refused.error;
    // Relies on no listed refusal having the number 0, as the caller uses the result as a
    // condition: zero sends the sample on to the checks of a record that is accepted.
    return 0;
}

// The records the form offers for an incoming action in the words of the
// drivers' descriptions: the record they quote, or the one they lay out
// ("*": every other action of the driver). The walk requires each exactly.
struct OfferedSample
{
    // Compared exactly with the registered stem. For a named action, the end of the walk reports a
    // stem that does not exist; a "*" row is left out of that check, so its stem needs care when
    // it is typed.
    const char *stem;
    // Either an exact action or "*". An exact row counts whether or not the driver's table has a
    // sample row of its own for that action; a "*" row gives way to such a sample row.
    const char *action;
    const char *record; // UTF-8
};

// The second, independent statement of the samples: the form is first compared with the driver's
// own table and then with these rows, so a slip in a driver's table shows up here. The order of
// the rows does not matter for named actions, since an exact row wins over "*" wherever it stands.
// An action that no row covers is not pinned to a text; it must still offer some record unless
// EmptyOffers or StemsWithoutSamples names it.
const std::vector<OfferedSample> OfferedSamples = {
    // A "T" record of 30 characters: guest 12, "01", room 101, amount 17,
    // outlet "00", 12:57.
    {"ParseNCS", "PostSimple", "T00000012010000101000017001257"},
    {"ParseMCR", "DataResync", "OD000101"},
    // "for any other schema (DataResync) the text "Other"".
    {"ParseHIS", "*", "Other"},
    // The records the descriptions quote (EMI's are left out: "no
    // catalogue row and no factory entry, so it is never created"; SRS's
    // "in cache holds only DataResync").
    {"ParseHLS", "KeyAnswer", "KA|KC1|WS1|ASOK"},
    {"ParseHLS", "RoomEquipment", "RE|RN101|RS2"},
    {"ParseHLS", "*", "KA|KC2|WS456|ASRY"},
    {"ParseHT24", "KeyAnswer", "\u00b3CN\u00b32\u00b3"},
    {"ParseHT24", "*", "\u00b3EX\u00b32\u00b3"},
    {"ParseIHV", "KeyAnswer", "\u00b31\u00b3CN\u00b32\u00b3"},
    {"ParseIHV", "*", "\u00b31\u00b3EX\u00b32\u00b3"},
    {"ParseILU", "*", "0140018PSUCCESS"},
    {"ParseMIA", "*", "41A00"},
    {"ParseMLK", "KeyAnswer", "A21ACK00432"},
    {"ParseMLK", "*", "A21NAK00432"},
    {"ParseNM9", "KeyAnswer", "RIC01001"},
    {"ParseNM9", "*", "RCL0101"},
    {"ParseTLX", "*", "-"},
    {"ParseUQY", "KeyAnswer", "00"},
    {"ParseUQY", "*", "01"},
    {"ParseVC2", "KeyAnswer", "00010"},
    {"ParseVC2", "*", "00018"},
    {"ParseVC3", "KeyAnswer", "00010"},
    {"ParseVC3", "*", "00018"},
    {"ParseVCT", "KeyAnswer", "00010"},
    {"ParseVCT", "*", "00018"},
    {"ParseYAL", "*", "41A00"},
    {"ParseHON", "DataResync", "CI"},
    {"ParseHON", "*", "-"},
    {"ParseKPG", "PostInquiry", "A_101"},
    {"ParseKPG", "*", "C_EIN"},
    {"ParseLNG", "DataResync", "CI"},
    {"ParseLNG", "*", "-"},
    {"ParseNRG", "DataResync", "SYNC"},
    {"ParseORI", "*", "CCA;EA0;"},
    {"ParsePEG", "DataResync", "REQINI"},
    {"ParseRSE", "RoomEquipment", "01012"},
    {"ParseSAU", "DataResync", "R"},
    {"ParseSAU", "*", "-"},
    {"ParseTEC", "RoomEquipment", "!0001011"},
    {"ParseTEC", "*", "/0001011"},
    {"ParseHCZ", "*", "0"},
    {"ParseMCR", "RoomEquipment", "DA000101"},
    {"ParseHXQ", "PostSimple", "  00 000101 310105 1520  17  2 ProductName     13050  2255      "},
    {"ParseHXQ", "RoomEquipment", "  99 000101 050699 0036  01"},
    {"ParseHXQ", "DataResync", "  14 000000 310105 1520"},
    {"ParseHXQ", "*", "  00 0101 310105 1520  17  2 ProductName     13050  2255      "},
    {"ParseROB", "DataResync", "*"},
    {"ParseBOC", "*", "Not implemented"},
    {"ParseCAX", "*", "Not implemented"},
    {"ParseCC9", "*", "0001|@STATUS|W1|Q1|HI01|NI01|!A|[Accepted|"},
    {"ParseCCC", "*", "3007CCCS27N2"},
    {"ParseCBC", "*", "S6069999STAT101   "},
    {"ParseCIS", "*", "300021014.05.9815:57:110579300019.900"},
    {"ParseDHS", "GuestRemoteChko", "S6179999XCKO101        1"},
    {"ParseDHS", "GuestBillRequest", "S6179999DISP101        1"},
    {"ParseDHS", "PostSimple", "S0019999POST216   26PayTV Chn. B    925"},
    {"ParseDHS", "PostInquiry", "S6069999LOOK101   "},
    {"ParseDHS", "*", "S6069999STAT101   "},
    {"ParseGSV", "GuestMessRequest", "S6179999MSGR   101     1"},
    {"ParseGSV", "GuestBillRequest", "S6179999DISP   101     1"},
    {"ParseGSV", "PostSimple", "S0019999POST101   26PayTV Chn. B    925"},
    {"ParseGSV", "*", "S6069999STAT101   "},
    {"ParseLDG", "GuestMessRequest", "S6179999MSGR101        1"},
    {"ParseLDG", "GuestBillRequest", "S6179999DISP101        1"},
    {"ParseLDG", "DataResync", "S6179999INIT"},
    {"ParseLDG", "PostSimple", "S0019999POST101   26PayTV Chn. B    925"},
    {"ParseLDG", "*", "S6069999STAT101   "},
    {"ParseMEN", "RoomEquipment", "90101  28.01.9710:21:0101"},
    {"ParseMEN", "DataResync", "60"},
    {"ParseMEN", "PostSimple", "30101  28.01.9710:21:01-0001000017.900"},
    {"ParseMNE", "GuestMessRequest", "S6179999MSGR   101     1"},
    {"ParseMNE", "GuestBillRequest", "S6179999DISP   101     1"},
    {"ParseMNE", "PostSimple", "S0019999POST101   26PayTV Chn. B    925"},
    {"ParseMNE", "*", "S6069999STAT101   "},
    {"ParseMOV", "GuestBillRequest", "DISP0001010035688"},
    {"ParseMOV", "PostInquiry", "STAT0001010000000"},
    {"ParseOCV", "GuestMessRequest", "S6179999MSGR     1"},
    {"ParseOCV", "GuestMessDelete", "S6179999MSGD   118    62011305121400"},
    {"ParseOCV", "GuestBillRequest", "S6179999DISP101        1"},
    {"ParseOCV", "GuestRemoteChko", "S7899999XCKO101     1000    1050"},
    {"ParseOCV", "PostSimple", "S0019999POST216   26PayTV Chn. B    925"},
    {"ParseOCV", "WakeupSet", "00019999WAKE201   S1810"},
    {"ParseOCV", "WakeupClear", "00019999WAKE201   D1810"},
    {"ParseOCV", "WakeupResult", "S0229999CNFM201   W1"},
    {"ParseOCV", "RoomEquipment", "S0019999HSKP103    1"},
    {"ParseOCV", "DataResync", "S0069999INIT"},
    {"ParseOCV", "PostInquiry", "S6069999STAT101   "},
    {"ParsePPC", "DataResync", "91"},
    {"ParsePPC", "RoomEquipment", "19               103 0001 1"},
    {"ParsePPC", "PostSimple", "5306.06.2002010318:51   19.5002     "},
    {"ParsePPC", "GuestRemoteChko", "62101       1    10.00 "},
    {"ParsePPC", "GuestBillRequest", "63101       1"},
    {"ParsePPC", "GuestMessRequest", "54101    1270"},
    {"ParsePPC", "GuestMessDelete", "64   100018.04.200315:25:36101 "},
    {"ParsePPC", "WakeupResult", "5825.07.2003010109:00:001     "},
    {"ParsePPC", "*", "7310.06.199909:30104 00002Videogames                          10.50"},
    {"ParseTC2", "DataResync", "002"},
    {"ParseTC2", "RoomEquipment", "510101     015555"},
    {"ParseTC2", "PostSimple", "520101     99      011002paytv test               20060330094900"},
    {"ParseTC2", "GuestBillRequest", "300101     99      920060931111929"},
    {"ParseTC2", "GuestMessDelete", "202101     99      566     20060330111929"},
    {"ParseTC2", "GuestRemoteChko", "400101     99      20061125123000 "},
    {"ParseTC2", "*", "005"},
    {"ParseTC3", "DataResync", "002"},
    {"ParseTC3", "RoomEquipment", "510101     015555"},
    {"ParseTC3", "PostSimple", "520101     99      011002paytv test               20060330094900"},
    {"ParseTC3", "GuestBillRequest", "300101     99      920060931111929"},
    {"ParseTC3", "GuestMessDelete", "202101     99      566     20060330111929"},
    {"ParseTC3", "GuestRemoteChko", "400101     99      20061125123000 "},
    {"ParseTC3", "*", "005"},
    {"ParseTGL", "GuestMessRequest", "S6179999MSGR101        1"},
    {"ParseTGL", "GuestBillRequest", "S6179999DISP101        1"},
    {"ParseTGL", "PostSimple", "S0019999POST101   26PayTV Chn. B    925"},
    {"ParseTGL", "*", "S6069999STAT101   "},
    {"ParseTOV", "PostSimple", "0800000000101991234"},
    {"ParseTOV", "*", "20"},
    {"ParseA15", "RoomEquipment", "50         080414 1245 1       101                           "},
    {"ParseA15", "PostSimple", "00         080414 1245 1173 A  101 0026 012345678988776655   "},
    {"ParseA44", "RoomEquipment", "C  10310011"},
    {"ParseA44", "WakeupSet", "P  102W  P 0902051603R    1715 "},
    {"ParseA44", "WakeupClear", "P  102W  C 0902051603R    1715 "},
    {"ParseA44", "WakeupResult", "P  102W  N 0902051603R    1715 "},
    {"ParseA44", "*", "C  10320012"},
    {"ParseABC", "*", "[<--|]"},
    {"ParseAOM", "PostSimple", "J     101   11        3101051521 00132   12.75    08912345678         "},
    {"ParseAOM", "RoomEquipment", "C     103100151"},
    {"ParseAOM", "WakeupSet", "P     102W  P 0902051603R    1715 1E"},
    {"ParseAOM", "WakeupClear", "P     102W  C 0902051603R    1715 0D"},
    {"ParseAOM", "WakeupResult", "P     102W  N 0902051603R    1715 00"},
    {"ParseAOM", "*", "C     1032001"},
    {"ParseCOR", "DataResync", "99"},
    {"ParseCOR", "*", "-"},
    {"ParseCSB", "DataResync", "F101\\F01_1000\\"},
    {"ParseCSB", "RoomEquipment", "R101\\S01_1000\\"},
    {"ParseCSB", "*", "R101\\M0003_1000_0101 0102_000650_1916\\"},
    {"ParseDAS", "PostSimple", "PostSimple"},
    {"ParseDAS", "*", "Other"},
    {"ParseDP3", "RoomEquipment", "RS 1237   101 01"},
    {"ParseEBP", "*", "-"},
    {"ParseER1", "RoomEquipment", "10 4 1 1021 1 #14"},
    {"ParseFCS", "PostSimple", "13 101      4 199810010922 00612 9450 3327    003456      1300       130       456      1886&"},
    {"ParseFCS", "DataResync", "10"},
    {"ParseFCS", "PostInquiry", "23 101           35688   &"},
    {"ParseFCS", "GuestRemoteChko", "17 101    35688   &"},
    {"ParseFCS", "GuestBillRequest", "16 101    35688   &"},
    {"ParseFCS", "GuestMessRequest", "21 101    35688   &"},
    {"ParseFCS", "GuestMessDelete", "25 101    20051208 114530 35688    1205"},
    {"ParseFCS", "RoomEquipment", "11 101    1&"},
    {"ParseFCS", "*", "-"},
    {"ParseGFX", "WakeupResult", "70 1082"},
    {"ParseGFX", "DataResync", "98"},
    {"ParseH20", "DataResync", "22"},
    {"ParseH20", "*", "21"},
    {"ParseHIS", "*", "Other"},
    {"ParseM2K", "RoomEquipment", "ST 1 101    "},
    {"ParseM2K", "DataResync", "RQ"},
    {"ParseM2K", "*", "ST 1 101    "},
    {"ParseMTX", "RoomEquipment", "0000020000101              1 "},
    {"ParseMTX", "DataResync", "000008000000"},
    {"ParseMTX", "*", "000099000000"},
    {"ParseN24", "PostSimple", "14502101   001003094141600       09154700452000013"},
    {"ParseN24", "RoomEquipment", "51171101   5     xyyyyyyyyyy"},
    {"ParseN24", "WakeupSet", "19501101   17343"},
    {"ParseN24", "WakeupClear", "19502101       3"},
    {"ParseN24", "WakeupResult", "19503101       1"},
    {"ParseN24", "DataResync", "70002"},
    {"ParseN24", "*", "59172101   15 1259                                x"},
    {"ParseN2A", "DataResync", "SR"},
    {"ParseN2A", "*", "TT"},
    {"ParseN2S", "PostSimple", "23101    35902271520000425 012345678901234567"},
    {"ParseN2S", "RoomEquipment", "27101 31"},
    {"ParseN2S", "*", "27101 32"},
    {"ParseN7M", "RoomEquipment", "CL00010110845"},
    {"ParseN7M", "DataResync", "SR"},
    {"ParseN7M", "*", "TT"},
    {"ParseNKT", "RoomEquipment", "STS4 101 "},
    {"ParseNKT", "DataResync", "RQ"},
    {"ParseNKT", "WakeupSet", "WAK1 101 1325"},
    {"ParseNKT", "WakeupClear", "WAK2 101 1325"},
    {"ParseNKT", "WakeupResult", "WAK3 101 1325"},
    {"ParseNKT", "*", "DND1 101 "},
    {"ParseS20", "PostSimple", "C101 0049892123080      3715523006           3"},
    {"ParseS20", "RoomEquipment", "D101 11"},
    {"ParseS20", "WakeupSet", "W101 1500"},
    {"ParseS20", "WakeupClear", "Q101 "},
    {"ParseS20", "WakeupResult", "A101 15001"},
    {"ParseS20", "*", "OK"},
    {"ParseSAT", "DataResync", "10"},
    {"ParseSCV", "RoomEquipment", "131101   000000000001"},
    {"ParseSCV", "DataResync", "25100000000000000000"},
    {"ParseSCV", "*", "0A100000000000000000"},
    {"ParseSLB", "RoomEquipment", "20ST     101 PR MI       0"},
    {"ParseSLB", "*", "80IS VC 101 1 3"},
    {"ParseSOP", "DataResync", "08"},
    {"ParseTEB", "PostSimple", "00101 01234567895543 001200125908351"},
    {"ParseTNA", "PostSimple", "0200 00101012345999888       00020075"},
    {"ParseTNA", "RoomEquipment", "040010101"},
    {"ParseTNA", "*", "0200 00101012345999888       00020075"},
    {"ParseTNU", "PostSimple", "0200101069123456789    000020711301347"},
    {"ParseTNU", "RoomEquipment", "0400101010711081245"},
    {"ParseTNU", "*", "0800101041061000000190711301447"},
    {"ParseTP2", "PostSimple", "*101      07/06    0    5002                  15:30     0:04 0001    0.49       "},
    {"ParseTP2", "RoomEquipment", "*101      101           *751#                 15:58               ROOM_ST       "},
    {"ParseTP2", "WakeupSet", "*101      101           *781920               19:18               ROOM_ST       "},
    {"ParseTP2", "WakeupResult", "*101      101                                 16:15               WUP_OK        "},
    {"ParseGTF", "PostInquiry", "ANF200605141944250101010004000000002505015000100255037"},
    {"ParseGTF", "PostRequest", "VBR200605141944250101010004000000002505015000100255038"},
    {"ParsePCT", "PostInquiry", "tele:1|getroom:101"},
    {"ParseRC1", "PostInquiry", "02101*"},
    {"ParseRIS", "PostInquiry", "10100010101"},
    {"ParseRSM", "DataResync", "DB"},
    {"ParseATV", "PostSimple", "PostSimple"},
    {"ParseATV", "*", "Other"},
    {"ParseAVC", "DataResync", "1"},
    {"ParseAVC", "RoomEquipment", "40001010100"},
    {"ParseAVC", "*", "5000999"},
    {"ParseCCI", "DataResync", "I0"},
    {"ParseIPX", "RoomEquipment", "MWI 101    1"},
    {"ParseIPX", "DataResync", "DBSWAP"},
};

// The incoming actions for which a driver's description opens the form
// empty, in its words ("*": every action without a sample of its own). The
// drivers of StemsWithoutSamples open it empty for every action; every
// other action of every driver must offer a record.
struct EmptyOffer
{
    // Spelled as registered. A stem that matches no driver is not reported as such; the driver
    // that was meant then fails with "no record where the description names one".
    const char *stem;
    // An exact action, or "*" for the actions that have no sample row in the driver's table. An
    // exact row applies even when the table has a sample row for the action, and then demands that
    // the form is empty all the same.
    const char *action;
    const char *words;
};

// Checked in both directions: an action covered here must open the form empty, and an action that
// is covered neither here nor by StemsWithoutSamples must not. Adding a sample to a driver for one
// of the named actions therefore means removing its row here; for a "*" driver the new sample row
// is enough, as HasOwnSample then takes that action out of the "*".
const std::vector<EmptyOffer> EmptyOffers = {
    {"ParseNCS", "*", "for the other schemas it starts empty"},
    {"ParseA15", "DataResync", "any other (item 1, `DataResync`) an empty text"},
    {"ParseSLV", "*", "for anything else an empty text"},
    {"ParseRSE", "DataResync", "left empty otherwise (DataResync)"},
    {"ParseA26", "*", "for any other schema leave the text empty"},
    {"ParseDIS", "*", "any other name an empty text"},
    {"ParseDP3", "*", "for any other element an empty text"},
    {"ParseER1", "*", "otherwise empty"},
    {"ParseIWA", "*", "any other action, an empty text, so that nothing is received"},
    {"ParseTEB", "*", "else an empty text"},
    {"ParseTP2", "*", "or nothing (any other schema)"},
    {"ParseRSM", "RoomEquipment", "the dialog stays empty for `RoomEquipment`"},
};

// Whether the driver's table gives the action a sample row of its own (as
// its description names the action), so that a "*" entry does not stand
// for it.
bool HasOwnSample(const DriverTable &table, const QString &action)
{
    // Looks at the rows of kind "sample" in the driver's table, not at what the form offers, so
    // the "*" rows of the expectations follow the way the driver's table is written.
    for (const QStringList &row : table.rows(QStringLiteral("sample"))) {
        // The first cell is the action, possibly followed by "?" and more text, of which just the
        // part before the first "?" is compared: a cell "PostSimple?x" counts as a row for
        // PostSimple. A cell of "*" equals no action name, so the table's own catch-all row is not
        // taken for a sample of the action.
        if (row.value(0).section(u'?', 0, 0) == action)
            return true;
    }
    // Also the answer for a table with no sample rows at all, for which every action then falls
    // under a "*" expectation.
    return false;
}

// Finds the record expected for an action: an exact row at once, otherwise the "*" row of the stem
// if the table leaves the action to it. The result points into OfferedSamples, so it stays valid
// after the driver is gone and can serve as the row's identity in the set of rows met. It is
// nullptr when nothing is pinned for the action, and the caller must test for that.
const OfferedSample *OfferedSampleOf(const DriverTable &table, const QString &stem, const QString &action)
{
    // Holds a "*" candidate while the search goes on, because an exact row may still follow
    // further down.
    const OfferedSample *other = nullptr;
    for (const OfferedSample &named : OfferedSamples) {
        // A driver's rows need not stand together: ParseMCR has rows in two places, and both are
        // found because the search does not stop at the end of a block.
        if (stem != QLatin1String(named.stem))
            continue;
        // Ends the search, so an exact row beats a "*" row even when the "*" row comes first in
        // the table.
        if (action == QLatin1String(named.action))
            return &named;
        // The last "*" row of a stem is kept if there are several. ParseHIS has two with the same
        // record "Other", and the later one is returned. For ParseFCS, an action without a row
        // here gives "-", unless the driver's table has a sample row for it; then nothing is set
        // and the action stays unpinned.
        if (QLatin1String(named.action) == QLatin1String("*") && !HasOwnSample(table, action))
            other = &named;
    }
    // Either the "*" row kept on the way or nullptr.
    return other;
}

// Tells whether the form is expected to open empty for the action. Unlike OfferedSampleOf it can
// return at the first row that fits, since the caller needs to know just that there is one, not
// which of several is the closest.
const EmptyOffer *EmptyOfferOf(const DriverTable &table, const QString &stem, const QString &action)
{
    // A linear search is enough here, as it runs once for an action of a driver that is not in
    // StemsWithoutSamples.
    for (const EmptyOffer &empty : EmptyOffers) {
        // Other drivers' rows are passed over before the table is asked, so HasOwnSample runs just
        // for "*" rows of the driver in hand.
        if (stem != QLatin1String(empty.stem))
            continue;
        // Wrapped as a Latin-1 string so that both comparisons below compare text; comparing the
        // bare pointer with "*" would compare addresses.
        const QLatin1String named(empty.action);
        // For ParseNCS the "*" covers an action such as DataResync, but not PostSimple if the
        // driver's table has a sample row for it. For ParseRSE the exact "DataResync" applies
        // whatever its table holds.
        if (named == action || (named == QLatin1String("*") && !HasOwnSample(table, action)))
            return &empty;
    }
    // No row means that a record is expected, unless the driver is in StemsWithoutSamples; it does
    // not mean that the action is unknown.
    return nullptr;
}

// The form of the simulation entries: it records what it was offered and
// sends it unchanged, or cancels.
class AnsweredForm : public SimUserInput
{
public:
    // Puts itself in place as the current form while it is constructed and keeps the one that was
    // there before. The text list and the cancel flag are declared ahead of m_previous, so they
    // are ready before the form can be called. Forms must go in the reverse order of their
    // creation, which holds for the local variables used here; otherwise a form that no longer
    // exists would be put back.
    explicit AnsweredForm(bool cancel = false) : m_cancel(cancel), m_previous(install(this)) {}
    // Puts the earlier form back, so that a test that ends early through an ASSERT does not leave
    // a destroyed object installed.
    ~AnsweredForm() override { install(m_previous); }
    // Stands in for the user at the record-entry box: called with the text the driver offers, it
    // returns what the user sends. An empty return stands for Cancel, and an offer that is empty
    // to begin with therefore comes back as if it had been cancelled.
    QString EditRecord(const QString &text) override
    {
        // Recorded before the answer is chosen, so that a cancelling form also shows how often it
        // was asked; CancelSendsNothing counts on that.
        offered.append(text);
        // Returning the text unchanged lets the tests compare what is shown, received or sent
        // directly with what was offered.
        return m_cancel ? QString() : text;
    }
    // Grows by one text for each entry and is never cleared by the form. With one form for a run
    // over actions 1 to n, the text of action k is at index k - 1; a form made anew for each
    // action holds a single text.
    QStringList offered;

private:
    // Fixed at construction, so one form either answers all its entries or cancels them all.
    bool m_cancel;
    // The form that was installed before this one; it is not owned, just put back, so it must
    // still exist when this form is destroyed.
    SimUserInput *m_previous;
};

// Turns a schema name into the action name used in the tables of this test and as the root name of
// the documents.
QString ActionName(const QString &schema)
{
    // Takes what stands before the first "Schema_": "PostSimpleSchema_I" gives "PostSimple". A
    // name without that part comes back whole, and an empty name stays empty.
    return schema.section(QLatin1String("Schema_"), 0, 0);
}

// Adds to the rig the start of a driver by its stem, with the type-node items and child nodes that
// its samples need, and the search for a raised action. The tests share the rig's driver, sink and
// host. A test starts a driver, installs a form, clears the sink (and the host's queue where it
// looks at sending), and then calls the simulation entries, so that what it counts comes from
// those calls and not from the start.
class DriverSimRecords : public DriverRig
{
protected:
    // Starts the driver of the type as a device-side object; nullptr for a
    // driver that is not built on the device-driver frame.
    DeviceDriverClass *startType(const QString &stem, const QString &fktLogo)
    {
        // A stem without an entry in TypeItems or TypeChildren gives an empty string, so most of
        // the drivers start with the plain type node. An addition for a driver belongs in those
        // two tables, because every test here starts its drivers through this call and so sees the
        // same settings.
        start(fktLogo, RegisterDeviceDrivers, TypeItems.value(stem), TypeChildren.value(stem));
        // The object stays owned by the fixture's driver member; the returned pointer must not be
        // deleted, nor used after the next startType. Callers test it for nullptr and skip the
        // type, apart from the converter test, which requires the frame.
        return dynamic_cast<DeviceDriverClass *>(driver.get());
    }
    // Gives the text of the first received document whose root is the action. A sample may raise
    // more than one action, so the search goes by name and not by position.
    QString firstRaised(const QString &action) const
    {
        // Goes through the documents in the order in which the sink holds them; since the caller
        // clears the sink before each entry, they all belong to the record just sent.
        for (const QString &xml : sink.received) {
            // The schema reference is taken off before the root name is read. value(0) gives an
            // empty name when no root is found, so a document that cannot be read is passed over
            // and does not stop the search.
            if (RootNames({WithoutSchemaRef(xml)}).value(0) == action)
                return ActionText(xml);
        }
        // An empty string means that the action was not raised; the caller reports that with the
        // name of the action.
        return QString();
    }
};

// Walks through every driver type in two parts. First the incoming actions: the form's record is
// compared with the driver's table and with the tables above, and then what Received makes of it
// is checked. After that the outgoing actions: what the simulation sends is compared with what
// Send makes of the same document. After the walk it checks that the rows of the expectation
// tables were really met, so that a misspelt row does not pass unnoticed.
TEST_F(DriverSimRecords, EveryDriverOffersItsSamplesAndSendsItsRecords)
{
    // Held in a variable because the list is walked twice, the second time to collect the tables
    // of the drivers.
    const QList<std::pair<QString, QString>> types = DriverTypes();
    // With no types the walk below would check nothing, so the test stops here with a clear
    // message.
    ASSERT_FALSE(types.isEmpty());
    // The expected results that a sample reached: one that none reaches
    // (its schema not offered, its sample empty) would check nothing.
    std::set<const RaisedBySample *> reached;
    // The rows of OfferedSamples that some action was compared with, kept by address. The last
    // loop of the test uses it to find rows that were never compared.
    std::set<const OfferedSample *> offered;
    for (const auto &[stem, fktLogo] : types) {
        // Names the driver in every failure of this pass; without it a failed comparison in a loop
        // over all types could not be traced to its driver.
        SCOPED_TRACE(stem.toStdString() + " (" + fktLogo.toStdString() + ")");
        // The frame gives access to the driver's table and mask, while the simulation entries are
        // called through driver; both are the same object.
        DeviceDriverClass *frame = startType(stem, fktLogo);
        if (!frame)
            continue;
        const bool withoutSamples = StemsWithoutSamples.contains(stem);
        // Becomes true with the first action that offers a record. It is compared with
        // withoutSamples after the loop, which catches a driver that offers nothing but is not
        // listed, and a listed driver that offers something.
        bool offersSample = false;
        // Belongs to the driver started above and must not be used after the restart further down,
        // which is why the outgoing part asks the new driver for its document.
        XmlDocClass &in = *driver->XmlIn();
        // The simulation entries count the actions from 1, while GetSchemaName counts from 0;
        // hence number - 1 below and number itself for ReadSimRec. A driver without incoming
        // schemas skips the loop, and offersSample then stays false.
        for (qint16 number = 1; number <= in.SchemaItemNum(); ++number) {
            const QString action = ActionName(in.GetSchemaName(number - 1));
            // What the driver's own table gives for the action, taken before the form is opened.
            // The comparison below thus shows that ReadSimRec offers the table's record unchanged.
            const QString sample = frame->SampleRecord(action);
            SCOPED_TRACE("ReadSimRec " + action.toStdString());
            // A new form for each action, so that exactly one offer is expected and index 0 is the
            // one just made. It is removed again at the end of the pass.
            AnsweredForm form;
            // Drops what the previous action left, so that the monitor lines, errors and documents
            // checked below come from this record alone.
            sink.clear();
            driver->ReadSimRec(number);
            // Must hold before the offer is read: no entry would mean that the form was never
            // opened, and two that ReadSimRec asked twice. As an ASSERT it ends the whole test,
            // not just this action.
            ASSERT_EQ(form.offered.size(), 1);
            // "(document)" in the table is a marker and not a record: the form then offers a
            // document built for the action, whose text is not fixed here, so just its root name
            // is compared.
            if (sample == QLatin1String("(document)")) {
                EXPECT_EQ(RootNames({form.offered.value(0)}).value(0), action);
            } else {
                EXPECT_EQ(form.offered.value(0), sample);
            }
            // What was really offered, used from here on instead of the table's text, because for
            // "(document)" the two differ.
            const QString record = form.offered.value(0);
            offersSample = offersSample || !record.isEmpty();
            // The comparison with the table alone would accept any record the table holds; this
            // one pins it to the text of the description. The row is marked as met even if the
            // texts differ, so that a wrong record is reported once and not a second time as a row
            // without an action.
            if (const OfferedSample *named = OfferedSampleOf(frame->table(), stem, action)) {
                offered.insert(named);
                EXPECT_EQ(record, QString::fromUtf8(named->record)) << "not the record of the description";
            }
            // For a driver in StemsWithoutSamples the table of empty offers is not consulted; all
            // its actions are expected to be empty.
            const bool namedEmpty = withoutSamples || EmptyOfferOf(frame->table(), stem, action);
            // Compares two truth values and so fails both ways: a record where none is expected,
            // and an empty form where one is. The message says which of the two it was.
            EXPECT_EQ(record.isEmpty(), namedEmpty) << (namedEmpty ? "a record where the description names none"
                                                                   : "no record where the description names one");
            // The form returns the empty text as it is, which the driver takes as nothing sent.
            // Nothing may then reach Received, and the checks of a record below do not apply.
            if (record.isEmpty()) {
                EXPECT_TRUE(sink.received.isEmpty());
                continue;
            }
            // Exactly one line of this type must be shown, with the record as the driver's own
            // GetMonMask returns it. The expected text comes from the same driver, so this checks
            // that the masked record is shown, not how the mask itself works.
            EXPECT_EQ(sink.monTexts(MonRecSend), QStringList{frame->GetMonMask(Variant(record))});
            // The condition is true for any number other than 0, so an action that is not in
            // RefusedSamples goes past this block.
            if (const qint32 refusal = RefusalOf(stem, action)) {
                // The next line reads errors[0], so the count must be certain first. A sample that
                // is accepted although it is listed as refused stops the test here.
                ASSERT_EQ(sink.errors.size(), 1u) << "the sample is not refused";
                EXPECT_EQ(sink.errors[0].number, refusal) << sink.errors[0].descr.toStdString();
                EXPECT_TRUE(sink.received.isEmpty());
                continue;
            }
            // The text after << is evaluated just when the check fails, and then there is at least
            // one error; so errors[0] is not read from an empty list.
            EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
            // All rows are tried and not just the first that fits, so two rows for the same action
            // would both be checked against the same raised document.
            for (const RaisedBySample &expected : SampleResults) {
                if (stem != QLatin1String(expected.stem) || action != QLatin1String(expected.action))
                    continue;
                // Marked before the checks: a row whose attributes do not fit is reported for that
                // reason and not again at the end as one that no sample reaches.
                reached.insert(&expected);
                // Searched by the name of the incoming action: the sample offered for PostSimple
                // must raise a PostSimple, whatever else it raises along with it.
                const QString raised = firstRaised(action);
                EXPECT_FALSE(raised.isEmpty()) << "no " << expected.action << " raised";
                // Goes on after a missing attribute, so one run lists all that a document lacks.
                // If nothing was raised, the text is empty and each attribute is reported as well.
                for (const QString &attribute : expected.attributes)
                    EXPECT_TRUE(raised.contains(attribute)) << raised.toStdString() << " lacks "
                                                            << attribute.toStdString();
            }
        }

        // Every outgoing action through the form, then the same actions
        // sent by the PMS side: the same records. Both to a driver started
        // afresh, as what the samples left in it (a charge held, a download
        // type) would change them. Only for drivers with samples: some
        // devices' actions wait for the device's acknowledgement, which
        // this stage does not give.
        EXPECT_NE(offersSample, withoutSamples) << (withoutSamples ? "a driver without samples offers one"
                                                                   : "the driver offers no sample record");
        // Leaves the driver before the outgoing part, so what such a driver sends through the form
        // is not compared with Send in this test; the tests on monitor lines, blanks and Cancel
        // still cover it.
        if (withoutSamples)
            continue;
        // The pointer returned is not needed: the type passed the check for the frame above. From
        // here on frame and in, which belong to the driver before, must not be used.
        startType(stem, fktLogo);
        // Read once and used for both loops, so that the simulated run and the direct run go
        // through the same numbers in the same order.
        const qint16 outCount = qint16(driver->XmlOut()->SchemaItemNum());
        // One form for the whole run, in contrast to the incoming part: its list of offers is the
        // input of the second loop, where the documents are passed to Send directly.
        AnsweredForm form;
        // The records that went out for each action, at index number - 1, in step with
        // form.offered.
        QList<QStringList> bySimulation;
        for (qint16 number = 1; number <= outCount; ++number) {
            // The sink and the host's queue are both emptied, since the comparison joins what is
            // sent at once and what is queued; leftovers of the action before would be counted for
            // this one.
            sink.clear();
            host.queued.clear();
            driver->WriteSimRec(number);
            // The form is kept over the loop, so the count must equal the number of the action. If
            // one action did not open the form, all later offers would sit one place too early;
            // the test stops before that can happen.
            ASSERT_EQ(form.offered.size(), number);
            // A listed driver must show no line at all, every other exactly one with the document
            // as the form returned it. offered.last() is the offer of this action, as the check
            // above has made sure.
            EXPECT_EQ(sink.monTexts(MonXmlSend), StemsSendingWithoutMonitorLine.contains(stem)
                                                     ? QStringList()
                                                     : QStringList{form.offered.last()});
            // Records sent directly come first and queued ones after them, and the direct run
            // below joins them in the same way; otherwise the same records could compare as
            // different.
            bySimulation.append(sink.sent + queued());
        }
        // Started again because the simulated run may have changed the driver's state, too. Both
        // runs begin with a fresh driver and go through the actions in the same order, so state
        // carried from one action to the next is the same in both.
        startType(stem, fktLogo);
        for (qint16 number = 1; number <= outCount; ++number) {
            // The root name of the document names the action in a failure, as the number alone
            // says little.
            SCOPED_TRACE("WriteSimRec " + RootNames({form.offered.value(number - 1)}).value(0).toStdString());
            sink.clear();
            host.queued.clear();
            // Send needs a place for its result. It is not checked here; what counts are the
            // records that went out.
            qint32 result = 0;
            // Gets the very text that the form offered and returned for this action in the first
            // loop, so any difference comes from the way in and not from the document.
            driver->Send(form.offered.value(number - 1), result);
            // Compares the lists as a whole: number, order and content of the records. If an
            // action sends nothing either way, both lists are empty and the check passes.
            EXPECT_EQ(bySimulation.value(number - 1), sink.sent + queued());
        }
    }
    // Runs after all the drivers, because a row can be judged only when the whole walk is done.
    // The message names the stem and the action, since no trace of a driver is active any more.
    for (const RaisedBySample &expected : SampleResults)
        EXPECT_TRUE(reached.count(&expected)) << expected.stem << " " << expected.action << ": no sample reaches it";
    // A record of the descriptions that no action reached: its stem or
    // action is misnamed, unless the action is one the driver declares
    // only in modes other than its first type's, one its description names
    // a record for without announcing it, or "*" finds no action without a
    // record of its own.
    const QStringList namedWithoutSchema = {
        // TC3 names the three-digit family's samples, "RoomEquipment"
        // among them, and announces no incoming RoomEquipment.
        "ParseTC3 RoomEquipment",
        // "since the driver has no PostSimple schema, the dialog always
        // opens with "Other"".
        "ParseATV PostSimple",
    };
    // Collects the tables by stem so that the loop below can look up what each driver declares.
    // The addresses are read after later drivers have been started, so this relies on table()
    // referring to a table that outlives the driver object.
    QHash<QString, const DriverTable *> tables;
    for (const auto &[stem, fktLogo] : types) {
        // A type that is not built on the frame has no table and gets no entry; a row that names
        // it is then reported as "no such driver".
        if (const DeviceDriverClass *frame = startType(stem, fktLogo))
            tables.insert(stem, &frame->table());
    }
    for (const OfferedSample &named : OfferedSamples) {
        const QString stem = QLatin1String(named.stem);
        const QString action = QLatin1String(named.action);
        // Three kinds of rows need no further look: those that were compared, "*" rows, and the
        // two known exceptions, written as stem, blank, action. A new exception must be written in
        // the same way, with one blank.
        if (offered.count(&named) || action == QLatin1String("*") || namedWithoutSchema.contains(stem + u' ' + action))
            continue;
        // tables.value gives nullptr for a stem that is not there, and the loop below would follow
        // it; therefore an ASSERT and not an EXPECT.
        ASSERT_TRUE(tables.contains(stem)) << named.stem << ": no such driver";
        // Turns true if any schema of the table fits, whatever the mode in which the driver
        // announces it. That is how a row passes whose action the first type of the stem does not
        // offer.
        bool declared = false;
        // The full name is put together again from the action: "WakeupSet" must be declared as
        // "WakeupSetSchema_I", and as an incoming row. An outgoing schema does not count, even if
        // its action has the same name.
        for (const SchemaRow &schema : tables.value(stem)->schemas())
            declared = declared || (!schema.isOut() && schema.name == action + QStringLiteral("Schema_I"));
        EXPECT_TRUE(declared) << named.stem << " " << named.action << ": no such incoming action";
    }
}

// Runs all the entries of a driver, incoming and outgoing, with a form that cancels, and checks at
// the end that nothing was shown or passed on. In contrast to the walk above it includes the
// drivers without samples.
TEST_F(DriverSimRecords, CancelSendsNothing)
{
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString());
        if (!startType(stem, fktLogo))
            continue;
        // The form records each offer and returns an empty text, which is what the driver gets
        // when the user cancels.
        AnsweredForm form(true);
        // Cleared once before all the entries and not between them, so whatever any of them shows,
        // receives or sends is still there for the checks at the end.
        sink.clear();
        host.queued.clear();
        // Counts from 1 up to and including the number of schemas, as the simulation entries do. A
        // cancelled entry must not disturb the next one, so all run on the same driver.
        for (qint16 number = 1; number <= driver->XmlIn()->SchemaItemNum(); ++number)
            driver->ReadSimRec(number);
        for (qint16 number = 1; number <= driver->XmlOut()->SchemaItemNum(); ++number)
            driver->WriteSimRec(number);
        // Without this check the test would also pass if the entries did nothing at all: it shows
        // that the form was opened once for each action. With 3 incoming and 5 outgoing schemas, 8
        // offers are expected.
        EXPECT_EQ(form.offered.size(), driver->XmlIn()->SchemaItemNum() + driver->XmlOut()->SchemaItemNum());
        EXPECT_TRUE(sink.received.isEmpty());
        EXPECT_TRUE(sink.sent.isEmpty());
        // A driver may queue a record with the host instead of sending it at once, so an empty
        // sink.sent alone would not prove that nothing goes out.
        EXPECT_TRUE(host.queued.empty());
        // The monitor must stay empty for both directions as well: a line would tell the user that
        // a record was passed on although the entry was cancelled.
        EXPECT_TRUE(sink.monTexts(MonRecSend).isEmpty());
        EXPECT_TRUE(sink.monTexts(MonXmlSend).isEmpty());
    }
}

// The registered stems that the list names, in the order of the types.
QStringList RegisteredOf(const QStringList &stems)
{
    // Built in the order of DriverTypes, because the tests collect their stems in that order and
    // compare the two lists as a whole. Sorting the lists of stems above, or adding to them in any
    // order, therefore changes nothing.
    QStringList registered;
    // The outer loop goes over the types and not over the given list. A name that no type has
    // drops out silently, and a stem registered more than once appears more than once, as it does
    // in the lists the tests collect.
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        if (stems.contains(stem))
            registered.append(stem);
    }
    return registered;
}

// Gives the FktLogo that startType needs when a test picks one driver by its stem instead of
// walking through all of them.
QString FktLogoOf(const QString &stem)
{
    // The first type with the stem is taken if several share it.
    for (const auto &[typeStem, fktLogo] : DriverTypes()) {
        if (typeStem == stem)
            return fktLogo;
    }
    // Empty for a stem that is not registered; a caller should assert that the start succeeded
    // before it uses the driver.
    return QString();
}

// Follows a single driver whose sample is a whole document. The walk compares such a sample by its
// root name; here the Cryptogram attribute of the offer is checked as well, and that exactly one
// document comes out of Received.
TEST_F(DriverSimRecords, TheConverterOffersItsPassThroughDocumentAndHandsOnWhatIsSent)
{
    // An ASSERT, since everything below uses driver; it also fails if the stem is no longer
    // registered or the driver is not built on the frame.
    ASSERT_TRUE(startType(QStringLiteral("ParseVXCCONV"), FktLogoOf(QStringLiteral("ParseVXCCONV"))));
    AnsweredForm form;
    qint16 number = 1;
    driver->ReadSimRec(number);
    // Guards the reads of offered[0] that follow.
    ASSERT_EQ(form.offered.size(), 1);
    EXPECT_EQ(RootNames({form.offered[0]}).value(0), QStringLiteral("DataThrough"));
    EXPECT_TRUE(form.offered[0].contains(QLatin1String("Cryptogram=")));
    // Exactly one: the document must be handed on once, neither swallowed nor split into several
    // actions. The check also guards the read of received[0] below.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(RootNames({WithoutSchemaRef(sink.received[0])}).value(0), QStringLiteral("DataThrough"));
}

// The outgoing document of the form is shown on a monitor line before it is
// sent, except where the driver's description says it is not.
TEST_F(DriverSimRecords, TheSentDocumentIsShownWhereTheDriverShowsIt)
{
    // Collected from what the drivers do and compared with the list at the end, so it finds both a
    // driver that has become silent and a listed one that now shows its document.
    QStringList silent;
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString());
        // Types without outgoing schemas are left out, as there is no action 1 to send. A
        // registered stem in StemsSendingWithoutMonitorLine must therefore have at least one
        // outgoing action, or the comparison at the end fails. The frame is tested first, so
        // XmlOut is asked just for drivers that can be used.
        if (!startType(stem, fktLogo) || driver->XmlOut()->SchemaItemNum() == 0)
            continue;
        AnsweredForm form;
        sink.clear();
        // The first outgoing action stands for the driver here; the walk over all samples checks
        // the line for every action, but leaves out the drivers without samples, which this test
        // includes.
        qint16 number = 1;
        driver->WriteSimRec(number);
        ASSERT_EQ(form.offered.size(), 1);
        const QStringList shown = sink.monTexts(MonXmlSend);
        // Showing nothing is not a failure at this point: the stem is noted and judged with the
        // whole list. If anything is shown, it must be one line with the document just as it was
        // offered.
        if (shown.isEmpty()) {
            silent.append(stem);
        } else {
            EXPECT_EQ(shown, QStringList{form.offered[0]});
        }
    }
    // Both lists follow the order of the types, so they can be compared directly. Listed stems
    // that no type has are dropped by RegisteredOf and do no harm.
    EXPECT_EQ(silent, RegisteredOf(StemsSendingWithoutMonitorLine));
}

// The form answering every entry with a text of blanks only.
class BlankForm : public SimUserInput
{
public:
    // Installs itself in the same way as AnsweredForm, so the same rule holds: the form created
    // last must be destroyed first.
    BlankForm() : m_previous(install(this)) {}
    // Puts back the form that was there before, at the end of each pass of the loops below.
    ~BlankForm() override { install(m_previous); }
    // Three blanks are not an empty text, so a driver that tests just for emptiness takes them for
    // something sent; that is what tells it apart from a driver that looks for text other than
    // blanks. The offered text is ignored.
    QString EditRecord(const QString &) override { return QStringLiteral("   "); }

private:
    // Not owned, and needed just to undo the installation.
    SimUserInput *m_previous;
};

// A text of blanks only from the form: nothing is shown or sent by the
// drivers that take it for no text, and nothing is sent by any.
TEST_F(DriverSimRecords, BlanksFromTheFormAreNoTextWhereTheDriverSaysSo)
{
    // The drivers whose table carries the write rule "text". The comparison at the end ties these
    // tables to the list in this test, while the loop checks that the drivers also act on it.
    QStringList taking;
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString());
        DeviceDriverClass *frame = startType(stem, fktLogo);
        if (!frame)
            continue;
        // Noted before the check for outgoing schemas, so a driver with the rule counts even if it
        // has no outgoing action, and the list must name it then as well.
        if (frame->simWriteRule(QStringLiteral("text")))
            taking.append(stem);
        if (driver->XmlOut()->SchemaItemNum() == 0)
            continue;
        // Made after the driver is started and before the sink is cleared, so that what the start
        // leaves behind is not counted.
        BlankForm form;
        sink.clear();
        host.queued.clear();
        qint16 number = 1;
        // Decided by the list and not by the driver's rule, so a driver whose rule and behaviour
        // were changed together still fails until the list is changed as well.
        if (StemsTakingBlanksForNoText.contains(stem)) {
            // Called outside a try block: these drivers must return quietly, as after Cancel. An
            // exception would make the test fail.
            driver->WriteSimRec(number);
            EXPECT_TRUE(sink.monTexts(MonXmlSend).isEmpty());
        } else {
            // The others show the blanks as they show any text; as no
            // document, they are refused to the simulation menu.
            try {
                driver->WriteSimRec(number);
                // Reached just when WriteSimRec returns without throwing, which would mean that
                // the blanks were accepted as a document.
                ADD_FAILURE() << "blanks taken for a document";
            } catch (const RaisedError &error) {
                // The error must be that of the XML parser and not just any error, so that a
                // failure for another reason is not taken for the expected refusal.
                EXPECT_EQ(error.number(), Xml_Parse);
            }
            // The line is expected although the call has thrown: these drivers show the text
            // before they load it as a document. The exceptions are again those that show no line
            // for a proper document either.
            EXPECT_EQ(sink.monTexts(MonXmlSend), StemsSendingWithoutMonitorLine.contains(stem)
                                                     ? QStringList()
                                                     : QStringList{QStringLiteral("   ")});
        }
        // Holds for both branches: whether the blanks are ignored or refused, nothing may be sent
        // or queued.
        EXPECT_TRUE(sink.sent.isEmpty());
        EXPECT_TRUE(host.queued.empty());
        // The refusal comes to the caller as an exception; it must not be reported to the sink as
        // an error as well.
        EXPECT_TRUE(sink.errors.empty());
    }
    // Fails if a driver gains or loses the rule without a change to StemsTakingBlanksForNoText,
    // even when its behaviour was right in the loop.
    EXPECT_EQ(taking, RegisteredOf(StemsTakingBlanksForNoText));
}

// A record of blanks only from the form: the drivers that test it for text
// hand nothing on; every other driver shows it and hands it to Received.
TEST_F(DriverSimRecords, BlankRecordsFromTheFormAreNoRecordWhereTheDriverSaysSo)
{
    // The drivers whose table carries the read rule "text", compared with the list at the end in
    // the same way as in the test for outgoing documents.
    QStringList testing;
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        SCOPED_TRACE(stem.toStdString());
        DeviceDriverClass *frame = startType(stem, fktLogo);
        // Skips types without incoming actions before the rule is looked at, so a driver that has
        // the rule but no incoming schema is not noted; the order differs from the outgoing test.
        if (!frame || driver->XmlIn()->SchemaItemNum() == 0)
            continue;
        // The read rule is separate from the write rule: many drivers ignore blank documents, yet
        // of those in StemsTakingBlanksForNoText just ParseLNG is also expected to ignore blank
        // records.
        if (frame->simReadRule(QStringLiteral("text")))
            testing.append(stem);
        BlankForm form;
        sink.clear();
        qint16 number = 1;
        // Called without a try block for all drivers, so a blank record must not make ReadSimRec
        // throw, whatever the driver thinks of its content.
        driver->ReadSimRec(number);
        // The monitor line is the sign that the record was passed on: three blanks, as the
        // driver's mask returns them, must be shown once, or not at all by the drivers that test
        // for text.
        EXPECT_EQ(sink.monTexts(MonRecSend), StemsPassingOnlyRecordsWithText.contains(stem)
                                                 ? QStringList()
                                                 : QStringList{frame->GetMonMask(Variant(QStringLiteral("   ")))});
        // Just for these drivers is the outcome of a blank record fixed: no action and no error.
        // What the others make of three blanks depends on their record format, so it is left open
        // here.
        if (StemsPassingOnlyRecordsWithText.contains(stem)) {
            EXPECT_TRUE(sink.received.isEmpty());
            EXPECT_TRUE(sink.errors.empty());
        }
    }
    // Ties the rule in the drivers' tables to the list, so that a new driver with the rule has to
    // be entered there.
    EXPECT_EQ(testing, RegisteredOf(StemsPassingOnlyRecordsWithText));
}

TEST(DriverSimRecordTable, ControlCharactersAreWrittenByName)
{
    // Two sample rows, with the cells parted by tabs and the rows by line feeds. The first holds
    // names of control characters within a record, the second is the catch-all row "*" with one
    // known name and one that is none.
    const char text[] = "sample\tPostSimple\t<STX>R101<CR><LF>x<ETX>\nsample\t*\t<ESC><Foo>\n";
    // sizeof counts the closing zero byte of the literal; the - 1 keeps it out of the table's
    // text.
    const DriverTable table(QStringLiteral("T"), text, sizeof(text) - 1);
    // The names become single characters: <STX> is 2, <CR><LF> the line end and <ETX> 3. The text
    // between them stays as it is, so R101 and x are unchanged.
    EXPECT_EQ(table.sample(QStringLiteral("PostSimple")), QStringLiteral("\x02R101\r\nx\x03"));
    // RoomEquipment has no row of its own and gets the "*" row. <ESC> becomes the character 27,
    // while <Foo> is no known name and stays as written, brackets included, so a record may
    // contain such text.
    EXPECT_EQ(table.sample(QStringLiteral("RoomEquipment")), QStringLiteral("\x1b<Foo>"));
    EXPECT_TRUE(table.hasSamples());
    // A table with a schema but no sample row: asking for a sample must give an empty text and not
    // an error, which is what lets the form of such a driver open empty.
    const char none[] = "schema\tPostSimpleSchema_I\tRoomNum\n";
    EXPECT_TRUE(DriverTable(QStringLiteral("U"), none, sizeof(none) - 1).sample(QStringLiteral("PostSimple")).isEmpty());
}

} // namespace
