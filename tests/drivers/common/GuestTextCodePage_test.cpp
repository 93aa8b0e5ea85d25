// Guest texts cross the drivers of the frame in the code page of the driver
// node where each driver's description says so: a check-in of a driver
// that converts it reaches the device with the name in ParseCharSet, its
// place holders as CharPlaceHolder_Def says; every driver sends guest names
// as its table's "codepage" rows say, and those rows and the records that
// come back follow each driver's own description.
#include "drivers/common/DriverRig.h"

#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"
#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/EveryDeviceDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

// Every type whose check-in carries the guest's name to the device in its
// code page (TNO's and TIG's carry it as the PMS sent it).
const QStringList NameSenders
    = QStringLiteral("ITC NHC NRA DHS TC2 TC3 A15 A44 A4L AOM COR CSB DP3 DPS DTW EBP FCS H20 HC3 HCX "
                     "INF IWA LAS M1G M2K MTX N24 N2A N2S N7M NKT O18 SAT SCV SLB SLV SOP TNM "
                     "TNS TNU CME RSM ATV CCI IPX")
          .split(u' ');

class GuestTextCodePageTest : public DriverRig
{
protected:
    void startType(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        driver.reset();
        start(fktLogo, RegisterDeviceDrivers, typeAttrs);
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
    QString guestIn() const { return guestAction(QStringLiteral("GuestIn")); }
    // The same for a check-in or a guest data change.
    QString guestAction(const QString &action) const
    {
        static const QList<std::pair<const char *, const char *>> values
            = {{"RoomNum", "101"},       {"GuestNum", "1"}, {"GuestName", "Müller"},    {"GuestLanguage", "EN"},
               {"GuestShareflag", "N"},  {"SwapFlag", "N"}, {"EquipmentNumber", "101"}, {"EquipmentPoolId", "1"},
               {"EquipmentStatus", "1"}, {"GuestVip", "0"}, {"GuestArrival", "260105"}, {"GuestDeparture", "260112"}};
        const QString schema = action + QStringLiteral("Schema_O");
        QString xml = QStringLiteral(R"(<%1 xmlns="x-schema:%2")").arg(action, schema);
        for (const auto &[name, value] : values) {
            if (SchemaHasAttr(*driver->XmlOut(), schema, QLatin1String(name)))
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

// A text from the device comes back from the code page of the driver node
// where the driver's description converts that record, and as the device's
// bytes stand everywhere else.
TEST_F(GuestTextCodePageTest, TextsFromTheDeviceComeBackAsEachDriverSays)
{
    struct Case
    {
        const char *type;
        const char *typeAttrs;
        QByteArray record; // the device's bytes, "\x81" the 850 form of "ü"
        // What the raised action holds (character references as the document
        // writes them); unconverted, the byte stands as "&#x81;" in any case.
        const char *text;
        bool converted;
    };
    const QByteArray settlement
        = "<Settlement><Fromnode>POS001</Fromnode><Msgseqnum>1</Msgseqnum><Loopid>1</Loopid><Terminal>12</Terminal>"
          "<Outletcode>3</Outletcode><Checknum>4711</Checknum><Splitcheckseq>0</Splitcheckseq><Trandate>22/10/2004 "
          "06:36:00</Trandate><Tranamount>15.00</Tranamount><Numcovers>2</Numcovers><Mealperiod>1</Mealperiod>"
          "<Settlementtype>Rc</Settlementtype><Settlementstat>%1</Settlementstat><Guestproperty>1</Guestproperty>"
          "<Guestroomnum>1\x81</Guestroomnum><Guestname>Sm\x81th</Guestname><Reservation>1234</Reservation>"
          "<Guestsel>1</Guestsel><Revenue><Binnumber>1</Binnumber><Binamount>15.00</Binamount></Revenue></Settlement>";
    const QList<Case> cases = {
        // A minibar posting names its article.
        {"HXQ", "", "  00 0101 310105 1520  17  2 Gr\x81ntee" + QByteArray(9, ' ') + "13050  2255      ",
         R"(ClearText="Gr&#xFC;ntee")", true},
        {"SAT", R"(SAT_ProtocolMode="1")",
         "02101  999901 Gr\x81ntee" + QByteArray(23, ' ') + "30/11/9616:15     3990003", R"(ClearText="Gr&#xFC;ntee")",
         true},
        // TOV raises its "08" posting "without code-page conversion".
        {"TOV", "",
         "0800000000101\x81"
         "91234",
         "", false},
        // LDG's POST record.
        {"LDG", "", "S0019999POST101   26Pa\x81TV Chn. B    925", "Pa&#xFC;TV", true},
        // CME: a settlement still open asks for the room's guests in the
        // code page; a room inquiry of its own does not.
        {"CME", "", QByteArray(settlement).replace("%1", "I"), R"(PostInformation="1&#xFC;")", true},
        {"CME", "",
         "<RoomInquiry><FromNode>POS001</FromNode><MsgSeqNum>1</MsgSeqNum><LoopID>1</LoopID><Terminal>12</Terminal>"
         "<GuestProperty>1</GuestProperty><GuestRoomNum>1\x81</GuestRoomNum></RoomInquiry>",
         "", false},
        // PCT: a posting in the code page, a room inquiry as it stands.
        {"PCT", "", "tele:20|booking:456|roomno:101|branchno:1\x81|pricetotal:1.00", R"(SalesOutlet="1&#xFC;")", true},
        {"PCT", "", "tele:1|getroom:1\x81", "", false},
        // SQL raises its inquiries and postings as they stand: the room
        // field, trimmed.
        {"SQL", "", "A11\x81" "1     ", R"(PostInformation="1&#x81;1")", false},
        // SCV raises every record without conversion.
        {"SCV", "",
         "111101   0000000000000005013115210015231200000000000001000000123\x81"
         "56789                     "
         "00000012750000001275  ",
         "", false},
    };
    for (const Case &c : cases) {
        startType(QString::fromLatin1(c.type), QString::fromLatin1(c.typeAttrs));
        setCharSet(QStringLiteral("850"), QStringLiteral("|||"));
        const QStringList actions = receive(BytesToDeviceString(c.record));
        ASSERT_FALSE(actions.isEmpty()) << c.type << ": " << c.record.toStdString();
        const QString raised = actions.join(u'\n');
        EXPECT_TRUE(raised.contains(QString::fromUtf8(c.text))) << c.type << ": " << raised.toStdString();
        if (!c.converted) {
            EXPECT_FALSE(raised.contains(QStringLiteral("&#xFC;"))) << c.type << ": " << raised.toStdString();
            EXPECT_TRUE(raised.contains(QStringLiteral("&#x81;"))) << c.type << ": " << raised.toStdString();
        }
    }
}

// FCS reads every action in the code page of its node: the check-out's
// name in record "37", a message's text in record "44", a guest's name in
// the answer "38" to an inquiry.
TEST_F(GuestTextCodePageTest, FcsSendsEveryTextInItsCodePage)
{
    startType(QStringLiteral("FCS"), QStringLiteral(R"(FCS_FormatSelector="0" FCS_MessageMode="2")"));
    setCharSet(QStringLiteral("850"), QStringLiteral("|||"));
    const QList<std::pair<const char *, const char *>> cases = {
        {R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101" GuestNum="1" GuestName="Müller"/>)", "37 "},
        {R"(<GuestMess xmlns="x-schema:GuestMessSchema_O" RoomNum="101" GuestNum="1" MessageId="7")"
         R"( MessageText="Grüße" GuestName="Smith" Date="260105" Time="120000"/>)",
         "44 "},
        {R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="15"><PostListItem RoomNum="101" GuestNum="1")"
         R"( GuestName="Müller"/></PostList>)",
         "38 "},
    };
    for (const auto &[xml, code] : cases) {
        const QStringList records = send(QString::fromUtf8(xml));
        ASSERT_FALSE(records.isEmpty()) << xml;
        EXPECT_TRUE(records[0].startsWith(QLatin1String(code))) << records[0].toStdString();
        const QByteArray bytes = DeviceStringToBytes(records.join(u'|'));
        EXPECT_TRUE(bytes.contains("M\x81ller") || bytes.contains("Gr\x81\xe1" "e")) << xml << ": " << bytes.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << xml;
    }
}

// Every driver reads the guest name of a check-in and a guest data change
// in the code page of its node exactly where its table's "out" row names
// the action; a driver that does not send the name leaves the case open.
TEST_F(GuestTextCodePageTest, EveryDriverSendsGuestNamesAsItsTableSays)
{
    const QList<QByteArray> converted = {"M\x81ller", "M\x9aLLER", "M\x81LLER"};
    const QList<QByteArray> asSent = {"M\xfcller", "M\xdcLLER"};
    const auto holds = [](const QByteArray &bytes, const QList<QByteArray> &forms) {
        return std::any_of(forms.cbegin(), forms.cend(),
                           [&bytes](const QByteArray &form) { return bytes.contains(form); });
    };
    QStringList checked;
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        startType(fktLogo);
        const auto *frame = dynamic_cast<const DeviceDriverClass *>(driver.get());
        if (!frame)
            continue;
        setCharSet(QStringLiteral("850"), QStringLiteral("|||"));
        for (const QString action : {QStringLiteral("GuestIn"), QStringLiteral("GuestdataChange")}) {
            if (!SchemaHasAttr(*driver->XmlOut(), action + QStringLiteral("Schema_O"), QStringLiteral("GuestName")))
                continue;
            const QByteArray bytes = DeviceStringToBytes(send(guestAction(action)).join(u'|'));
            const bool isConverted = holds(bytes, converted);
            if (!isConverted && !holds(bytes, asSent))
                continue;
            checked.append(stem + u' ' + action);
            EXPECT_EQ(isConverted, frame->table().convertsCodePage(QStringLiteral("out"), action))
                << stem.toStdString() << " " << action.toStdString() << ": " << bytes.toStdString();
        }
    }
    // The drivers whose own rule differs from the common one are among
    // those checked.
    for (const char *named : {"ParseTNO GuestIn", "ParseTNO GuestdataChange", "ParseSCV GuestIn", "ParseSAT GuestIn",
                              "ParseCME GuestIn", "ParseRSM GuestIn"})
        EXPECT_TRUE(checked.contains(QLatin1String(named))) << named;
    EXPECT_GE(checked.size(), 60);
}

// The "codepage" rows of the drivers whose descriptions give a rule of their
// own, in their descriptions' words.
TEST_F(GuestTextCodePageTest, TheDriversWithARuleOfTheirOwnHoldItInTheirTables)
{
    struct Case
    {
        const char *type;
        const char *direction;
        const char *action;
        bool converted;
    };
    const QList<Case> cases = {
        // "The text attributes of GuestdataChange are converted on the way
        // to the character set configured on the object's PARSE node";
        // GuestIn texts go unconverted.
        {"TNO", "out", "GuestIn", false},
        {"TNO", "out", "GuestdataChange", true},
        // "GuestdataChange: converted with the driver node as the
        // character-set target ..., while every other action of this driver
        // is converted without character-set conversion".
        {"DIS", "out", "GuestIn", false},
        {"DIS", "out", "GuestdataChange", true},
        // Check-in: "converted with XmlToActionType with the driver's PARSE
        // node as character-set target"; guest data change "without
        // character-set conversion".
        {"HIS", "out", "GuestIn", true},
        {"HIS", "out", "GuestdataChange", false},
        // "every action is converted into its action record by
        // XmlToActionType without character-set conversion".
        {"GFX", "out", "GuestIn", false},
        {"GFX", "out", "GuestdataChange", false},
        // "Every action branch of Send first converts moXmlOut ... without
        // character conversion."
        {"TIG", "out", "GuestIn", false},
        // "Outgoing text attributes of GuestIn, GuestdataChange, GuestOut and
        // DataThrough are read ... given the object's driver node path ...;
        // RoomEquipment, WakeupSet and WakeupClear are read without
        // conversion." The action built from a record: "ActionTypeToXml
        // without character-set conversion".
        {"SCV", "out", "GuestOut", true},
        {"SCV", "out", "DataThrough", true},
        {"SCV", "out", "RoomEquipment", false},
        {"SCV", "in", "PostSimple", false},
        {"SCV", "in", "RoomEquipment", false},
        // The minibar document only (a record, not an action, tells it):
        // "every other document is built without character-set conversion".
        {"SAT", "in", "PostSimple", false},
        // The wake-up result goes up in the code page of the driver node.
        {"SOP", "in", "WakeupResult", true},
        {"SOP", "in", "RoomEquipment", false},
        // Settlements and card answers "converted with the ParseCharSet
        // code page"; a room inquiry "without code page" (the inquiry of an
        // open settlement is the record's own case).
        {"CME", "in", "PostSimple", true},
        {"CME", "in", "CcAuthor", true},
        {"CME", "in", "PostInquiry", false},
        {"CME", "out", "GuestdataChange", false},
        {"CME", "out", "PostAnswer", false},
        {"CME", "out", "PostList", true},
        // SLK's and YAL's key answers: "code page -1".
        {"SLK", "in", "KeyAnswer", false},
        {"YAL", "in", "KeyAnswer", false},
        {"YAL", "out", "KeyDelete", true},
        {"YAL", "out", "KeyRequest", false},
        // ILU: the lock's answers in the node's code page; its local
        // refusals, "no code-page conversion", are raised as local answers.
        {"ILU", "in", "KeyAnswer", true},
        // TEC: "each action below is converted ... with the driver node path
        // as the character-set argument" - GuestIn, GuestdataChange,
        // GuestOut, RoomEquipment.
        {"TEC", "out", "GuestOut", true},
        {"TEC", "out", "RoomEquipment", true},
        // NCS's "T" posting: "convert it with ActionTypeToXml into moXmlIn
        // using the parse path"; GuestOut "-1".
        {"NCS", "in", "PostSimple", true},
        {"NCS", "out", "GuestOut", false},
        // DHS: the driver node path "for DataResync and PostSimple towards
        // the PMS"; -1 "for the incoming GuestRemoteChko".
        {"DHS", "in", "DataResync", true},
        {"DHS", "in", "PostSimple", true},
        {"DHS", "in", "GuestRemoteChko", false},
        {"DHS", "out", "GuestRemoteChko", true},
        // CKS: "Convert the KeyAnswer into moXmlIn with ActionTypeToXml ...,
        // the driver node being the character-set argument".
        {"CKS", "out", "KeyRequest", true},
        {"CKS", "in", "KeyAnswer", true},
        // VC3: the driver node "for the unsupported-key-type answer and in
        // Received, and -1 for the other local answers" (raised as local
        // answers); CancelRequest and KeyRead "code page -1".
        {"VC3", "in", "KeyAnswer", true},
        {"VC3", "in", "KeyRead", true},
        {"VC3", "out", "KeyRequest", true},
        {"VC3", "out", "KeyDelete", true},
        {"VC3", "out", "CancelRequest", false},
        {"VC3", "out", "KeyRead", false},
        // VCT: KeyRequest and KeyDelete "with the parse node path",
        // CancelRequest "with -1", KeyRead "with the number -1"; the parse
        // node path "for every reply made in Received".
        {"VCT", "out", "KeyRequest", true},
        {"VCT", "out", "KeyDelete", true},
        {"VCT", "out", "CancelRequest", false},
        {"VCT", "out", "KeyRead", false},
        {"VCT", "in", "KeyAnswer", true},
        {"VCT", "in", "KeyRead", true},
        // NM9's "RI"/"PI" answers: "with the code page that the
        // ParseCharSet attribute of the object's driver node names"; the
        // local "UR" answer "with no code-page conversion".
        {"NM9", "in", "KeyAnswer", true},
        // HLS: "KA" converted with the object's driver node, "RE"
        // RoomEquipment "(code page -1)"; GuestOut and KeyRequest -1.
        {"HLS", "in", "KeyAnswer", true},
        {"HLS", "in", "RoomEquipment", false},
        {"HLS", "out", "GuestIn", true},
        {"HLS", "out", "GuestOut", false},
        {"HLS", "out", "KeyRequest", false},
        // ZVT: CpPayOnly "with the driver node path, from which the
        // character set is read", its answers "with the answer and the
        // driver node path"; DataThrough and NightauditEnd "code-page
        // argument -1".
        {"ZVT", "out", "CpPayOnly", true},
        {"ZVT", "in", "CpPayOnly", true},
        {"ZVT", "out", "DataThrough", false},
        {"ZVT", "out", "NightauditEnd", false},
        // MNS: "given the driver node path ... as its code-page argument,
        // except for DataThrough, which is given -1"; the replies "with the
        // driver node ... as its character-set source".
        {"MNS", "out", "CpAuthor", true},
        {"MNS", "out", "CpSettl", true},
        {"MNS", "out", "CpPayOnly", true},
        {"MNS", "out", "CcCourtesy", true},
        {"MNS", "out", "CancelRequest", true},
        {"MNS", "out", "DataThrough", false},
        {"MNS", "in", "CpAuthor", true},
        {"MNS", "in", "CpSettl", true},
        {"MNS", "in", "CpPayOnly", true},
        {"MNS", "in", "CcCourtesy", true},
        // AOM: the WakeupResult answering a WakeupSet "with the driver node
        // path" is the record's own case; the switch's records "with code
        // page -1".
        {"AOM", "in", "WakeupResult", false},
        {"AOM", "out", "GuestIn", true},
        {"AOM", "out", "WakeupSet", false},
        // H20: the "22" DataResync "with the character conversion of the
        // PARSE node"; "12" RoomEquipment "without character conversion".
        {"H20", "in", "DataResync", true},
        {"H20", "in", "RoomEquipment", false},
        {"H20", "out", "GuestOut", true},
        {"H20", "out", "WakeupSet", false},
        // RSM: the call-charge posting "with the character conversion of the
        // driver node"; its error text is raised as it is.
        {"RSM", "in", "PostSimple", true},
        {"RSM", "in", "RoomEquipment", false},
        // LDG: "third argument -1, except for POST" (a record of its own);
        // "PostList, GuestBillBalance and GuestMessText ... pass the driver
        // node path".
        {"LDG", "in", "GuestBillRequest", false},
        {"LDG", "out", "PostList", true},
        {"LDG", "out", "GuestIn", false},
        // TOV: records "08" and "20" are raised "without code-page
        // conversion".
        {"TOV", "in", "PostSimple", false},
        {"TOV", "in", "DataResync", false},
        // PCT: the posting and the request for all rooms with the driver
        // node path; the room inquiry "with the code-page argument -1".
        {"PCT", "in", "PostSimple", true},
        {"PCT", "in", "DataResync", true},
        {"PCT", "in", "PostInquiry", false},
        // FCS sends every action through the frame's conversion with the
        // driver node path, the GuestOut name, the inquiry answers and the
        // message texts among them; what the switch sends goes up with
        // code page -1.
        {"FCS", "out", "GuestOut", true},
        {"FCS", "out", "PostList", true},
        {"FCS", "out", "GuestMess", true},
        {"FCS", "out", "GuestMessText", true},
        {"FCS", "out", "GuestBillBalance", true},
        {"FCS", "in", "PostSimple", false},
        {"FCS", "in", "PostInquiry", false},
        // TNA, HCX and O18 convert each action as the frame does.
        {"TNA", "out", "GuestOut", true},
        {"TNA", "out", "RoomEquipment", true},
        {"HCX", "out", "GuestOut", true},
        {"HCX", "out", "WakeupSet", true},
        {"O18", "out", "GuestOut", true},
    };
    QHash<QString, QString> typeOfStem;
    for (const auto &[stem, fktLogo] : DriverTypes())
        typeOfStem.insert(stem, fktLogo);
    for (const Case &c : cases) {
        const QString stem = QStringLiteral("Parse") + QLatin1String(c.type);
        ASSERT_TRUE(typeOfStem.contains(stem)) << c.type;
        startType(typeOfStem.value(stem));
        const auto *frame = dynamic_cast<const DeviceDriverClass *>(driver.get());
        ASSERT_TRUE(frame) << c.type;
        EXPECT_EQ(frame->table().convertsCodePage(QLatin1String(c.direction), QLatin1String(c.action)), c.converted)
            << c.type << " " << c.direction << " " << c.action;
    }
}

// The frames raise the actions they build from device records with code
// page -1. The drivers whose descriptions convert what they raise, in their
// descriptions' words; every other driver raises no action from the code
// page by its table.
TEST_F(GuestTextCodePageTest, OnlyTheDriversThatSaySoRaiseActionsFromTheirCodePage)
{
    const QHash<QString, QString> converting = {
        // Point-of-sale drivers: the record "is turned into the action
        // document in XmlIn by ActionTypeToXml, given the driver node path of
        // the object so that its character set applies".
        {"ParseAD9", "*"},
        {"ParsePIT", "*"},
        {"ParseSH1", "*"},
        {"ParseFDS", "*"},
        {"ParseGTF", "*"},
        {"ParseCTC", "*"},
        {"ParseHPC", "*"},
        {"ParseSMS", "*"},
        {"ParseRC1", "*"},
        {"ParseRC2", "*"},
        {"ParseFCP", "*"},
        {"ParseSAB", "*"},
        {"ParseNC1", "*"},
        {"ParseSQ3", "*"},
        {"ParseRIS", "*"},
        {"ParseVXCPOS", "*"},
        // DIB: "Convert the record into XmlIn (ActionTypeToXml, with the
        // driver node path for the character set)".
        {"ParseDIB", "*"},
        // VXA: "a PostInquiry or PostRequest document (converted by
        // ActionTypeToXml with the driver node path ...)".
        {"ParseVXA", "PostInquiry PostRequest"},
        // RSM: CT "convert it with the character conversion of the driver
        // node".
        {"ParseRSM", "PostSimple"},
        // CME: settlements and card answers with "the ParseCharSet code
        // page".
        {"ParseCME", "CcAuthor CcSettl PostSimple"},
        // The Bartech posting record "is turned into the action document in
        // moXmlIn with the driver node as code-page source".
        {"ParseHXQ", "PostSimple"},
        // SLB: "WakeupResult with the character-set conversion of the driver
        // node, all others without a conversion".
        {"ParseSLB", "WakeupResult"},
        // SOP's wake-up result.
        {"ParseSOP", "WakeupResult"},
        // PCT: the posting and the request for all rooms "with the driver
        // node path"; the room inquiry with -1.
        {"ParsePCT", "DataResync PostSimple"},
        // M.E.N.: the posting with "the driver node as character-set
        // source"; room status and resynchronisation "no code-page change".
        {"ParseMEN", "PostSimple"},
        // VDE: "for PostSimple with the driver node path as character-set
        // argument, for PostInquiry with -1".
        {"ParseVDE", "PostSimple"},
        // WSW: the posting "with the driver node for the code page".
        {"ParseWSW", "PostSimple"},
        // NCS's "T" posting "using the parse path".
        {"ParseNCS", "PostSimple"},
        // DHS: the driver node path "for DataResync and PostSimple towards
        // the PMS".
        {"ParseDHS", "DataResync PostSimple"},
        // The lock's key answers (and VC3's and VCT's card reads) in the
        // driver node's code page; the local answers stand as they are.
        {"ParseCKS", "KeyAnswer"},
        {"ParseVC3", "KeyAnswer KeyRead"},
        {"ParseVCT", "KeyAnswer KeyRead"},
        {"ParseNM9", "KeyAnswer"},
        {"ParseHLS", "KeyAnswer"},
        {"ParseILU", "KeyAnswer"},
        // The terminal's payment answers; the unsuccessful ones "-1".
        {"ParseZVT", "CpPayOnly"},
        {"ParseMNS", "CpAuthor CpSettl CpPayOnly CcCourtesy"},
        // H20's database-swap request "with the character conversion of
        // the PARSE node".
        {"ParseH20", "DataResync"},
    };
    for (const auto &[stem, fktLogo] : DriverTypes()) {
        startType(fktLogo);
        const auto *frame = dynamic_cast<const DeviceDriverClass *>(driver.get());
        if (!frame)
            continue;
        const QStringList expected = converting.value(stem).split(u' ', Qt::SkipEmptyParts);
        for (const SchemaRow &schema : frame->table().schemas()) {
            if (schema.isOut())
                continue;
            const QString action = schema.name.section(QLatin1String("Schema_"), 0, 0);
            EXPECT_EQ(frame->table().convertsCodePage(QStringLiteral("in"), action),
                      expected.contains(QStringLiteral("*")) || expected.contains(action))
                << stem.toStdString() << " " << action.toStdString();
        }
    }
}

} // namespace
