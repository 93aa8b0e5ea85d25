// The Kova link driver driven through its sink on virtual time, as a
// PMS-side and as a device-side object, with a scripted peer.
#include "LinkDriverFixture.h"

#include "core/CryptMethods.h"
#include "core/UserPrompt.h"
#include "xml/XmlConfigModule.h"
#include "definitions/LinkAuthKeys.h"
#include "core/QorErrorModule.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/ParseKovaClass.h"

#include <QObject>
#include <QRegularExpression>

#include <functional>

using namespace qor;
using namespace qortest;

namespace {

// The object's nodes; typeAttrs replace the device options' defaults.
QString ObjectConfig(const QString &obj, const QString &fktLogo, const QString &typeAttrs)
{
    // A value the test passes wins over the default of the same name, because WithDefaultAttrs
    // leaves out a default whose name it finds in typeAttrs; an attribute written twice would make
    // the XML ill-formed. With DataResyncOption="1" passed, only PackReRights="Y" and
    // PostInfoFix="0" are appended.
    const QString attrs =
        WithDefaultAttrs(typeAttrs, {"PackReRights=\"Y\"", "PostInfoFix=\"0\"", "DataResyncOption=\"0\""});
    // The type node is named after fktLogo, so its path is ./QOR5/<object>/PARSE/<FktLogo>, the
    // path under which the tests read and write QorAuthKey. InlineConfig searches for the PARSE
    // start tag of PMS1 as literal text, so a change to its attributes or their order here has to
    // be made there too.
    return QStringLiteral("<%1><PARSE FktLogo=\"%2\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" "
                          "InLineSchema=\"N\"><%2 %3/></PARSE><COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj, fktLogo, attrs);
}

// Both objects stand in one configuration, and the ObjName given to start picks the side the
// driver plays: PMS1 with type node KOVA, or QOR1 with KOVA_PBX.
QString Config(const QString &pmsAttrs = QString(), const QString &qorAttrs = QString())
{
    // The parameters and the nodes run in opposite order: the first parameter belongs to PMS1,
    // whose node is written last.
    return QStringLiteral("<QOR5>") + ObjectConfig(QStringLiteral("QOR1"), QStringLiteral("KOVA_PBX"), qorAttrs)
           + ObjectConfig(QStringLiteral("PMS1"), QStringLiteral("KOVA"), pmsAttrs) + QStringLiteral("<GENERAL/></QOR5>");
}

// DataResync as the peer sends it with a room, so that each record of a
// delivery can be told by its RoomNum.
const QString RoomResyncSchema = qortest::XdrSchema(QStringLiteral("DataResyncSchema_I"), QStringLiteral("DataResync"),
                                                    {QStringLiteral("RoomNum"), QStringLiteral("Date")});

class KovaDriverTest : public LinkDriverTest<ParseKovaClass>
{
protected:
    // Tests that need a stored key before Init load the configuration themselves, call NewAuthKey
    // and then pass an empty string here. Passing a configuration text at that point would load a
    // new one in place of the one that holds the key.
    void start(const QString &objName, const QString &config = Config()) { startWith(objName, config); }
};

// A key typed in plain into the configuration is replaced there at Init by its enciphered form,
// while the driver works with the plain text. A second driver over the same node must reach the
// same plain text without writing again.
TEST_F(KovaDriverTest, InitReadsTheSideAndEnciphersAPlainKey)
{
    start(QStringLiteral("PMS1"), Config(QStringLiteral("QorAuthKey=\"plain-key\"")));
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_EQ(sink.mon.front().value.toString(), QStringLiteral("Init ParseKovaClass (V4.3) --> done"));
    const QString stored = ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/KOVA"), QStringLiteral("QorAuthKey"));
    // The tag id shows that the stored value is now an enciphered one; the next check shows that
    // the driver still holds the plain text of the same key.
    EXPECT_EQ(GetCryptTagId(Variant(stored)), 17);
    EXPECT_EQ(driver.authCrypt().KeyText, QStringLiteral("plain-key"));
    // The rewritten node is shown anew in an open editor.
    EXPECT_EQ(form.refreshed, QStringList{QStringLiteral("./QOR5/PMS1/PARSE/KOVA")});
    // An enciphered key is only deciphered.
    ParseKovaClass again;
    // The second driver shares col, so it reads the same object and reports to the same form. A
    // second rewrite would therefore show up in form.refreshed.
    again.SetParseEvt(&sink);
    ASSERT_TRUE(again.Init(col));
    EXPECT_EQ(again.authCrypt().KeyText, QStringLiteral("plain-key"));
    // The stored text must be the very same, not just decipher to the same key: a new enciphering
    // at each Init would change the site's configuration every time the driver starts.
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/KOVA"), QStringLiteral("QorAuthKey")), stored);
    EXPECT_EQ(form.refreshed.size(), 1);
}

TEST_F(KovaDriverTest, InitFailsWithoutACharacterSet)
{
    // The PARSE node has no ParseCharSet, the setting ObjectConfig writes as -1. The helper stops
    // after the failed Init and sets no schema caches, so this driver is not usable for sending
    // afterwards.
    expectInitFails(QStringLiteral("PMS1"),
                    QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"KOVA\" XmlPackEmptyAttr=\"Y\" "
                                   "XmlDecl=\"N\"><KOVA/></PARSE></PMS1></QOR5>"),
                    QStringLiteral("ParseKovaClass"));
}

TEST_F(KovaDriverTest, DefaultSchemasFillTheCaches)
{
    start(QStringLiteral("PMS1"));
    // startWith calls SetSchemaCache, and with InLineSchema="N" the caches are filled from the
    // driver's defaults. The counts are those of the PMS side, so a default schema added or
    // removed there changes them, and also the count in
    // InlineSchemaSettingWithoutSchemasTakesTheDefaults.
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 5);
    EXPECT_EQ(driver.XmlIn()->SchemaItemNum(), 2);
}

TEST_F(KovaDriverTest, SentDocumentsBecomeOneSendPerRecord)
{
    start(QStringLiteral("PMS1"));
    send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"));
    // The bill's items go out as XI records ahead of the closing XB, and each takes the RoomNum of
    // the bill. Amounts travel in hundredths: ItemAmount 1 becomes BI100 and 2 becomes BI200.
    // Together with the GuestIn that makes four records from two documents.
    send(QStringLiteral("<GuestBillBalance RoomNum=\"7\"><GuestBillItem ItemAmount=\"1\"/>"
                        "<GuestBillItem ItemAmount=\"2\"/></GuestBillBalance>"));
    EXPECT_EQ(sentRecords(), QStringList({QStringLiteral("GI|RN101|"), QStringLiteral("XI|BI100|RN7|"),
                                          QStringLiteral("XI|BI200|RN7|"), QStringLiteral("XB|RN7|")}));
    // An empty mon goes with a record that has no card data; the card test below expects the sink
    // to get a masked text beside the record.
    for (const auto &sent : sink.sent)
        EXPECT_TRUE(sent.mon.isEmpty());
}

// The configuration holds no key here, so the card number does go out in the record as it is. What
// has to differ is the text meant for the monitor, which comes beside the record in the same send.
TEST_F(KovaDriverTest, CardDataNeverReachesTheMonitorInClear)
{
    start(QStringLiteral("PMS1"));
    send(QStringLiteral("<CcAuthor RoomNum=\"1\" CreditcardNum=\"4111111111111111\"/>"));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_TRUE(sink.sent[0].record.contains(QStringLiteral("4111111111111111")));
    EXPECT_FALSE(sink.sent[0].mon.isEmpty());
    EXPECT_FALSE(sink.sent[0].mon.contains(QStringLiteral("4111111111111111")));
    // GetMonMask is also asked directly, with the raw record. The check looks for the first eight
    // digits only, so a mask that leaves the front half of the number readable fails as well.
    EXPECT_FALSE(driver.GetMonMask(Variant::array({Variant(sink.sent[0].record)})).contains(QStringLiteral("41111111")));
}

TEST_F(KovaDriverTest, InvalidDocumentIsRefused)
{
    start(QStringLiteral("PMS1"));
    // The two documents fail at different steps: the first is not well-formed XML, the second is
    // well-formed but its element has no record type. Both give the result 64 and one error each,
    // so index 1 below is the unknown element.
    send(QStringLiteral("<GuestIn"), 64);
    send(QStringLiteral("<NoSuchAction RoomNum=\"1\"/>"), 64);
    EXPECT_TRUE(sink.sent.empty());
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[1].number, Parse_InvRecType);
    EXPECT_EQ(sink.actions[1], QStringLiteral("Processing not possible!"));
}

TEST_F(KovaDriverTest, BufferOfRecordsIsRaisedInOrder)
{
    start(QStringLiteral("QOR1"));
    // A record ends with its own "|" and a further "|" separates it from the next, so "||" marks
    // the border: here DR|RN1| and DR|RN2|.
    driver.Received(QStringLiteral("DR|RN1||DR|RN2|"));
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("DataResync"), QStringLiteral("DataResync")}));
    // A malformed buffer is reported and nothing of it is taken.
    sink.received.clear();
    // The closing "|" of the record is absent, which makes the buffer as a whole malformed.
    driver.Received(QStringLiteral("DR|RN1"));
    EXPECT_TRUE(sink.received.isEmpty());
}

// A record of a delivery that fails is reported, and only it is lost: the
// records before and after it in the same delivery are each handed on, in
// their order. It fails in its conversion, against its schema, or in its
// handling (a version gate of a LinkPmsConf).
TEST_F(KovaDriverTest, ARecordThatFailsInADeliveryIsReportedAndTheRecordsAfterItAreHandedOn)
{
    // This start loads the configuration that the cases share. The cases do not use the fixture's
    // driver: each one builds its own driver and sink, so the errors and documents of one case
    // can't be counted in another.
    start(QStringLiteral("QOR1"));
    const struct
    {
        const char *what;
        // The side differs because an LC record travels from the device side to the PMS side; its
        // version gate is therefore tried on PMS1, while the other two records are taken in by
        // QOR1.
        const char *side;
        // The record under test with its own closing "|"; the separators around it are added where
        // the delivery is put together.
        QString middle;
        qint32 error;
    } cases[] = {
        {"an unknown record type", "QOR1", QStringLiteral("ZZ|RN2|"), Parse_InvRecType},
        {"a record against its own declaration", "QOR1", QStringLiteral("WA|TI0630|"), Xml_Parse},
        {"a LinkPmsConf of an interface program too old", "PMS1", QStringLiteral("LC|A27.11|A35.8|"),
         Parse_NotSupported},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ObjPropertyCol side;
        side.set(QStringLiteral("ObjName"), QString::fromLatin1(c.side));
        side.set(QStringLiteral("ObjForm"), Variant::object(&form));
        ParseKovaClass kova;
        RecordingParseSink events;
        kova.SetParseEvt(&events);
        ASSERT_TRUE(kova.Init(side));
        kova.SetSchemaCache(kova.XmlOut(), kova.XmlIn());
        kova.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\" RequestType=\"2104\"/>"));
        kova.XmlIn()->AddSchemaCache(RoomResyncSchema);
        // RoomNum is required here, so WA|TI0630|, which has a time but no room, converts well and
        // then fails against the schema. That is the second of the three ways to fail.
        kova.XmlIn()->AddSchemaCache(QStringLiteral(
            "<Schema name=\"WakeupResultSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
            "name=\"WakeupResult\" model=\"closed\"><AttributeType name=\"RoomNum\" required=\"yes\"/>"
            "<attribute type=\"RoomNum\"/><AttributeType name=\"Time\"/><attribute type=\"Time\"/></ElementType>"
            "</Schema>"));
        // For the first case this builds DR|RN1||ZZ|RN2||DR|RN3|. The good records carry the rooms
        // 1 and 3, so the checks below can tell which of them came through and in which order.
        kova.Received(QStringLiteral("DR|RN1||") + c.middle + QStringLiteral("|DR|RN3|"));
        EXPECT_EQ(events.errorNumbers(), QList<qint32>({c.error}));
        EXPECT_EQ(events.received.size(), 2);
        // An ASSERT would return from the whole test and skip the remaining cases. EXPECT with
        // continue lets them run, and still keeps the indexing below from reaching past the end of
        // the list.
        if (events.received.size() != 2)
            continue;
        EXPECT_TRUE(events.received[0].startsWith(QStringLiteral("<DataResync"))) << events.received[0].toStdString();
        EXPECT_TRUE(events.received[0].contains(QStringLiteral("RoomNum=\"1\"")));
        EXPECT_TRUE(events.received[1].startsWith(QStringLiteral("<DataResync"))) << events.received[1].toStdString();
        EXPECT_TRUE(events.received[1].contains(QStringLiteral("RoomNum=\"3\"")));
    }
}

TEST_F(KovaDriverTest, PostingIsSplitIntoItsArticlePairsUpToTheLimit)
{
    start(QStringLiteral("QOR1"));
    // Three pairs of M# and MA make three documents, and the field outside the pairs, RN102, is
    // repeated in each of them.
    driver.Received(QStringLiteral("PS|RN102|M#1|MA100|M#2|MA200|M#3|MA300|"));
    ASSERT_EQ(sink.received.size(), 3);
    for (const QString &posting : sink.received)
        EXPECT_TRUE(posting.contains(QStringLiteral("RoomNum=\"102\""))) << posting.toStdString();
    EXPECT_TRUE(sink.errors.empty());
    sink.received.clear();
    // One long posting with a great many pairs: refused before anything is
    // built from it.
    driver.Received(QStringLiteral("PS|RN102|GN") + QString(60000, QLatin1Char('x')) + QStringLiteral("|")
                    + QStringLiteral("M#1|MA1|").repeated(5000));
    // Since each pair gets a copy of the common fields, this posting of about 100,000 characters
    // would grow to 5000 times 60,000, some 300 million characters, if it were split. It is
    // refused as a whole, with a single error and no partial result.
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_InvRecType}));
}

TEST_F(KovaDriverTest, WaitingBillItemsAreLimitedByTheDriverSetting)
{
    // An XI record waits in the driver for the XB record of its bill, which does not come here. Of
    // the five items two fit the limit of 2, and the other three are reported one by one.
    start(QStringLiteral("PMS1"), Config(QStringLiteral("MaxWaitingBillItems=\"2\"")));
    for (int i = 0; i < 5; ++i)
        driver.Received(QStringLiteral("XI|BDRoom|BI1250|"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_Global, Parse_Global, Parse_Global}));
}

TEST_F(KovaDriverTest, SchemaCacheIsLimitedByTheDriverSetting)
{
    // The refusal of a schema is shown to the user through UserPrompt and not raised in the sink,
    // so the test puts in a prompt that records what it would have shown. The prompt installed
    // before is put back at the end.
    HeadlessPrompt prompt;
    UserPrompt *previous = UserPrompt::install(&prompt);
    start(QStringLiteral("QOR1"), Config(QString(), QStringLiteral("MaxSchemas=\"1\"")));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    // The count is taken after start has filled the cache, so the comparison concerns only the
    // schema that the LR record declares.
    const int before = driver.XmlIn()->SchemaItemNum();
    driver.Received(QStringLiteral("LR|RIWR|FLRNDATI|"));
    EXPECT_EQ(driver.XmlIn()->SchemaItemNum(), before);
    ASSERT_FALSE(prompt.shown().isEmpty());
    EXPECT_TRUE(prompt.shown().last().contains(QStringLiteral("schema cache is full"))) << prompt.shown().last().toStdString();
    UserPrompt::install(previous);
}

TEST_F(KovaDriverTest, FullDataResyncIsAnsweredInThePeersNameWhenIgnored)
{
    // DataResyncOption="1" makes the device side keep a full resync from its controller and answer
    // it itself. What makes a request a full one here is that it names no room.
    start(QStringLiteral("QOR1"), Config(QString(), QStringLiteral("DataResyncOption=\"1\"")));
    driver.XmlIn()->AddSchemaCache(QStringLiteral(
        "<Schema name=\"DataResyncSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"DataResync\" model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
        "<AttributeType name=\"Date\"/><attribute type=\"Date\"/></ElementType></Schema>"));
    driver.Received(QStringLiteral("DR|DA240101||DR|DA240102|"));
    EXPECT_TRUE(sink.received.isEmpty());
    // The two requests of the delivery together draw one DS and one DE, the frame of a resync with
    // nothing between them, and not a pair for each.
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_TRUE(sink.sent[0].record.startsWith(QStringLiteral("DS|")));
    EXPECT_TRUE(sink.sent[1].record.startsWith(QStringLiteral("DE|")));
    // A request for one room is not a full resync, so it is raised as usual even with the option
    // set.
    driver.Received(QStringLiteral("DR|RN5|"));
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("DataResync")}));
}

TEST_F(KovaDriverTest, PmsSideIgnoresTheDeviceOptions)
{
    // The same option value and the same kind of request as in the test above, but on the PMS
    // side: here the request is raised and not answered by the driver.
    start(QStringLiteral("PMS1"), Config(QStringLiteral("DataResyncOption=\"1\" PostInfoFix=\"7\"")));
    driver.Received(QStringLiteral("DR|DA240101|"));
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("DataResync")}));
}

TEST_F(KovaDriverTest, PostingCorrectionsOnTheDeviceSide)
{
    start(QStringLiteral("QOR1"), Config(QString(), QStringLiteral("PostInfoFix=\"7\"")));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    // The field list after FL is a run of two-character codes without separators: RN, PI, PG, $2
    // and TA. The PR record has to be declared with PI before its correction can be seen in a
    // document.
    driver.Received(QStringLiteral("LR|RIPR|FLRNPIPG$2TA|"));
    // Whatever the declaration raised is dropped, so that index 0 is the PR posting and index 1
    // the PS posting.
    sink.received.clear();
    driver.Received(QStringLiteral("PR|RN 101 |PI info ||PS|RN 102 |"));
    ASSERT_EQ(sink.received.size(), 2);
    // With the setting on, the blanks around the values are gone: "PI info " arrives as info and
    // "RN 102 " as 102. The RequestType is filled in for the PR record only; the PS record must
    // stay without one.
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("PostInformation=\"info\""))) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"16\"")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("RoomNum=\"102\""))) << sink.received[1].toStdString();
    EXPECT_FALSE(sink.received[1].contains(QStringLiteral("RequestType")));
}

TEST_F(KovaDriverTest, LinkStartAliveAndEndWithAScriptedPms)
{
    start(QStringLiteral("PMS1"));
    // Pushed records are due on the virtual clock, counted from now, and reach driver.Received
    // only when loop.advance passes that moment. The advance has to be longer than the delay, here
    // 20 against 10.
    peer.push(QStringLiteral("LS|DA240101|TI101010|"), 10);
    loop.advance(20);
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("LinkStart")}));
    // The link stamp is the Date followed by the Time of the LinkStart: DA240101 and TI101010 give
    // 240101101010. The key proof in the tests further down is made over this value.
    EXPECT_EQ(driver.linkStamp(), QStringLiteral("240101101010"));

    // The controller answers with the link description; the schemas follow it.
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\" RequestType=\"2104\"/>"));
    sink.sent.clear();
    send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\" InterfaceFamily=\"PO\"/>"));
    ASSERT_GE(sink.sent.size(), 2u);
    // Date, Time and InterfaceFamily come from the document sent, but RT2104 comes from the stored
    // link description, which the driver adds to it.
    EXPECT_EQ(sink.sent[0].record, QStringLiteral("LD|DA240101|TI101011|IFPO|RT2104|"));
    QStringList announced;
    // The record at index 0 is the LD itself, so the declarations start at 1. Seven characters are
    // enough to tell them apart: LR|RI and the two-letter record type.
    for (size_t i = 1; i < sink.sent.size(); ++i)
        announced.append(sink.sent[i].record.left(7));
    EXPECT_TRUE(announced.contains(QStringLiteral("LR|RIGI"))) << announced.join(u' ').toStdString();
    EXPECT_TRUE(announced.contains(QStringLiteral("LR|RIPS")));

    // The PMS declares its fields and sends its configuration and LinkAlive.
    sink.received.clear();
    peer.push(QStringLiteral("LR|RIGI|FLRNG#GN|"), 10);
    // Due at 20 and thus after the declaration, so that the LinkPmsConf is the last document
    // received when the test files it below.
    peer.push(QStringLiteral("LC|A28.0.1|A35.2|"), 20);
    loop.advance(25);
    // The test does the controller's part and files the LinkPmsConf in the object's collection.
    // Without this step the driver would take the LA for that of an old client and refuse it, as
    // LinkAliveBeforeAnyLinkPmsConfIsAnOldClient shows.
    col.set(QStringLiteral("LinkPmsConf.Xml"), sink.received.isEmpty() ? QString() : sink.received.last());
    peer.push(QStringLiteral("LA|"), 10);
    loop.advance(20);
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("Schema"), QStringLiteral("LinkPmsConf"), QStringLiteral("LinkAlive")}));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("GuestInSchema_O")));
    // GetSchemaNum gives an index, so 0 or more means that the declared schema has been filed. It
    // lands in XmlOut because the PMS side sends GuestIn records.
    EXPECT_GE(driver.XmlOut()->GetSchemaNum(QStringLiteral("GuestInSchema_O")), 0);
    EXPECT_TRUE(driver.dataResyncUntil().isValid());
    EXPECT_TRUE(sink.errors.empty());

    // Alive: a GuestIn of the declared schema goes out, LinkEnd ends it.
    form.linkState = 0;
    sink.sent.clear();
    // The record follows the fields the PMS declared with FLRNG#GN: the room, then G#, then GN.
    send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4\" GuestName=\"Ann\"/>"));
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(sentRecords(), QStringList({QStringLiteral("GI|RN101|G#4|GNAnn|"), QStringLiteral("LA|")}));
    peer.push(QStringLiteral("LE|DA240101|TI121212|"), 10);
    loop.advance(20);
    EXPECT_EQ(receivedRoots().last(), QStringLiteral("LinkEnd"));
    // LinkEnd sets the stamp as LinkStart does, from its own date and time.
    EXPECT_EQ(driver.linkStamp(), QStringLiteral("240101121212"));
}

// Actions declared for both ways. On the PMS side the controller has filed
// the devices' schemas by the way they travel ("_O" towards the devices
// among the received ones); a record from the PMS is bound to the devices'
// schema even though the PMS declared the action for both ways, and one
// from a device goes out to the PMS against its own.
TEST_F(KovaDriverTest, TwoWayActionsBindTheWayTheyTravel)
{
    // One row serves both directions: record is first received and must give values, then values
    // are sent and must give the same record again.
    struct Case
    {
        const char *declaration;
        const char *element;
        QStringList attrs;
        const char *record;
        const char *values;
    };
    const Case cases[] = {
        {"LR|RIWR|FLRNDATI|", "WakeupSet", {"RoomNum", "Date", "Time"}, "WR|RN102|DA261220|TI0700|",
         "RoomNum=\"102\" Date=\"261220\" Time=\"0700\""},
        {"LR|RIWC|FLRNDATI|", "WakeupClear", {"RoomNum", "Date", "Time"}, "WC|RN102|DA261220|TI0700|",
         "RoomNum=\"102\" Date=\"261220\" Time=\"0700\""},
        {"LR|RIXD|FLRNG#MI|", "GuestMessDelete", {"RoomNum", "GuestNum", "MessageId"}, "XD|RN102|G#4711|MI12|",
         "RoomNum=\"102\" GuestNum=\"4711\" MessageId=\"12\""},
        {"LR|RIDX|FLRNCT|", "DataThrough", {"RoomNum", "ClearText"}, "DX|RN102|CTabc|",
         "RoomNum=\"102\" ClearText=\"abc\""},
    };
    for (const char *obj : {"PMS1", "QOR1"}) {
        SCOPED_TRACE(obj);
        // The second pass runs Init again on the same driver with the other ObjName, so what the
        // first pass left behind must not disturb the second.
        start(QLatin1String(obj));
        const bool pms = QLatin1String(obj) == QLatin1String("PMS1");
        driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
        // The suffix names the way relative to the devices, not to this driver. On the PMS side
        // the records that come in carry _O schemas and those that go out _I; on the device side
        // it is the other way round.
        const QString fromPeer = pms ? QStringLiteral("Schema_O") : QStringLiteral("Schema_I");
        const QString toPeer = pms ? QStringLiteral("Schema_I") : QStringLiteral("Schema_O");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.element);
            const QString element = QLatin1String(c.element);
            // Only the PMS side gets the schemas filed beforehand, as its controller does it. The
            // device side has to get along with what the peer's declaration brings.
            if (pms) {
                driver.XmlIn()->AddSchemaCache(qortest::XdrSchema(element + fromPeer, element, c.attrs));
                driver.XmlOut()->AddSchemaCache(qortest::XdrSchema(element + toPeer, element, c.attrs));
            }
            // The declaration comes in before the link is alive, and the state goes to 0, alive,
            // only afterwards for the exchange of records.
            form.linkState = -2;
            driver.Received(QLatin1String(c.declaration));

            form.linkState = 0;
            sink.received.clear();
            sink.sent.clear();
            driver.Received(QLatin1String(c.record));
            ASSERT_EQ(sink.received.size(), 1);
            EXPECT_TRUE(sink.received[0].contains(QStringLiteral("x-schema:") + element + fromPeer))
                << sink.received[0].toStdString();
            EXPECT_TRUE(sink.received[0].contains(QLatin1String(c.values))) << sink.received[0].toStdString();

            // The document is sent with the values just received, so WR|RN102|DA261220|TI0700| has
            // to come back unchanged, with the fields in the same order.
            send(QStringLiteral("<%1 xmlns=\"x-schema:%2\" %3/>").arg(element, element + toPeer, QLatin1String(c.values)));
            EXPECT_EQ(sentRecords(), QStringList({QLatin1String(c.record)}));
            // The message after << is evaluated only when the check fails, and then there is an
            // error to index.
            EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
            // Cleared so that a failure in one action is not reported again for the actions after
            // it.
            sink.errors.clear();
        }
    }
}

// The link description is there, but no LinkPmsConf has been filed in the collection. The LA is
// then not raised but refused, with an error meant for a message box.
TEST_F(KovaDriverTest, LinkAliveBeforeAnyLinkPmsConfIsAnOldClient)
{
    start(QStringLiteral("PMS1"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    driver.Received(QStringLiteral("LA|"));
    EXPECT_TRUE(sink.received.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_NotSupported);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Incompatible KOVA version on client detected"));
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

// An LA that arrives before any description must still leave the controller with a complete link.
// The driver therefore raises a description with its own version first, then the schemas, and only
// then the LinkAlive it was given.
TEST_F(KovaDriverTest, WithoutALinkDescriptionTheDriverMakesOneUp)
{
    start(QStringLiteral("QOR1"));
    driver.Received(QStringLiteral("LA|"));
    const QStringList roots = receivedRoots();
    ASSERT_GE(roots.size(), 3);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    // The seven schemas are those the driver raises for its made-up description on the device
    // side, between the first and the last document.
    EXPECT_EQ(roots.count(QStringLiteral("Schema")), 7);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"KOVA:4.3\"")));
}

TEST_F(KovaDriverTest, SchemaIsSentOnlyWhileTheLinkIsAlive)
{
    start(QStringLiteral("PMS1"));
    // startWith leaves the link state at -3, which the error text names StartReq. The refusal sets
    // two bits of the result, 16 besides the 64 that other refused sends give.
    send(QStringLiteral("<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"/>"), 16 | 64);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Send Schema not possible on LinkState:\"StartReq\""));
    form.linkState = 0;
    send(driver.XmlOut()->GetSchemaNameXml(QStringLiteral("GuestInSchema_O")));
    // The same schema, now with the link alive, goes out as an LR record. Its field list FLDATIRN
    // is DA, TI and RN, the attributes of the default GuestIn schema.
    EXPECT_EQ(sentRecords(), QStringList({QStringLiteral("LR|RIGI|FLDATIRN|")}));
}

TEST_F(KovaDriverTest, VersionGatesOfAnOldInterfaceProgram)
{
    start(QStringLiteral("PMS1"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\" RequestType=\"2104\"/>"));
    // The version stands behind the two-character code A3, so A35.8 reads as version 5.8. This one
    // is too old: the record is reported and no LinkPmsConf is raised.
    driver.Received(QStringLiteral("LC|A27.11|A35.8|"));
    EXPECT_TRUE(sink.received.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Incompatible QOR4 \"KOVA\" driver version=\"5.8\""));
    sink.errors.clear();
    sink.mon.clear();
    // Version 7.01 is accepted, but the link goes on without crypting, and the monitor says so.
    driver.Received(QStringLiteral("LC|A27.11|A37.01|"));
    EXPECT_TRUE(sink.errors.empty());
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_EQ(sink.mon[0].value.toString(), QStringLiteral("Crypting disabled (not supported in Qor4 KOVA driver V7.01)"));
    sink.mon.clear();
    // Version 7.02 is the other side of that gate: no error and no notice. The last check counts
    // the two accepted configurations; the refused one is not among them.
    driver.Received(QStringLiteral("LC|A27.11|A37.02|"));
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("LinkPmsConf"), QStringLiteral("LinkPmsConf")}));
}

// The peer's link description proving the key with the stamp given.
QString ProvingDescription(const CryptParamRec &auth, const QString &date, const QString &time, const QString &stamp)
{
    // Works on a copy, so the driver's own key record keeps its CryptKind. The date and time given
    // go into the description as they are, while the proof is made over stamp alone; callers can
    // thus let the two disagree.
    CryptParamRec key = auth;
    key.CryptKind = CryptKind_Aes;
    return QStringLiteral("<LinkDescription FktLogo=\"KOVA_PBX\" Date=\"%1\" Time=\"%2\" RequestType=\"2104\" "
                          "Cryptogram=\"%3\"/>")
        .arg(date, time, EncryptText(stamp, key, 2));
}

TEST_F(KovaDriverTest, DeviceSideAuthenticatesThePeerByItsCryptogram)
{
    // The order matters: the configuration is loaded, the key is written into it, and only then
    // does Init read it. The empty configuration given to start keeps the loaded one with its key.
    conf = std::make_unique<ConfFile>(Config());
    NewAuthKey(QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"), true);
    start(QStringLiteral("QOR1"), QString());
    ASSERT_FALSE(driver.authCrypt().KeyText.isEmpty());
    // On the device side the stamp comes from the LinkStart the driver itself sends. The peer's
    // proof is measured against it, so this has to come before ProvingDescription reads
    // driver.linkStamp().
    send(QStringLiteral("<LinkStart Date=\"240101\" Time=\"101010\"/>"));
    EXPECT_EQ(driver.linkStamp(), QStringLiteral("240101101010"));

    // The peer describes itself two seconds later, by its own clock: what
    // it proves is the stamp of the LinkStart, not its own Date and Time.
    driver.XmlLinkDescription()->LoadXml(
        ProvingDescription(driver.authCrypt(), QStringLiteral("240101"), QStringLiteral("101012"), driver.linkStamp()));
    // The proof is checked when the LinkPmsConf is to be sent, not when the description is loaded.
    // On success the record goes out and linkAllow stays unset, which means the link is not held
    // down.
    send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101013\"/>"));
    EXPECT_EQ(sentRecords().last(), QStringLiteral("LC|DA240101|TI101013|"));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_FALSE(form.linkAllow.has_value());

    // A proof of another stamp (here the record's own Date and Time) is
    // refused and the link held down; the stored key is the site's, not the
    // peer's to destroy.
    const QString typePath = QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX");
    // Read before the refusal, to show afterwards that the refusal has not touched the stored key.
    const QString storedKey = ReadConf(typePath, QStringLiteral("QorAuthKey"));
    driver.XmlLinkDescription()->LoadXml(
        ProvingDescription(driver.authCrypt(), QStringLiteral("240101"), QStringLiteral("101014"),
                           QStringLiteral("240101101014")));
    sink.sent.clear();
    send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101015\"/>"), 64);
    EXPECT_TRUE(sink.sent.empty());
    // linkAllow is empty until the driver sets it, and value_or(0) turns that into a plain
    // mismatch instead of an exception. The value -8 is what the driver writes when it holds the
    // link down over the key.
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_QorAuthKey);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("QorAuthKey is invalid"))) << sink.errors[0].descr.toStdString();
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("QOR1")));
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_TRUE(sink.mon.back().value.toString().contains(QStringLiteral("Not authentic Cryptogram received from the "
                                                                         "peer of QOR1")));
    EXPECT_EQ(ReadConf(typePath, QStringLiteral("QorAuthKey")), storedKey);

    // The next link start tries again with the same key.
    form.linkAllow.reset();
    sink.errors.clear();
    // A new LinkStart gives a new stamp, 240102080000, and the proof below is made over that one.
    // The old proof would not fit any more.
    send(QStringLiteral("<LinkStart Date=\"240102\" Time=\"080000\"/>"));
    driver.XmlLinkDescription()->LoadXml(
        ProvingDescription(driver.authCrypt(), QStringLiteral("240102"), QStringLiteral("080003"), driver.linkStamp()));
    send(QStringLiteral("<LinkPmsConf Date=\"240102\" Time=\"080004\"/>"));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_FALSE(form.linkAllow.has_value());

    // The key only authenticates this link (its schemas carry no card
    // data): nothing is held back for want of a session key.
    sink.sent.clear();
    send(QStringLiteral("<RoomEquipment RoomNum=\"5\" PrinterPort=\"1\" ClearText=\"receipt\"/>"));
    EXPECT_EQ(sink.sent.size(), 1u);
    EXPECT_TRUE(sink.errors.empty());
}

// The cryptogram carries a crypt tag but cannot be deciphered, and the card schema makes this a
// link that carries card data. The outcome has to be the same as for a wrong proof: link held
// down, one error, stored key as it was.
TEST_F(KovaDriverTest, PeerWithAnUnreadableCryptogramLeavesTheKeyInPlace)
{
    conf = std::make_unique<ConfFile>(Config());
    NewAuthKey(QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"), true);
    start(QStringLiteral("QOR1"), QString());
    const QString storedKey = ReadConf(QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"), QStringLiteral("QorAuthKey"));
    send(QStringLiteral("<LinkStart Date=\"240101\" Time=\"101010\"/>"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA_PBX\" RequestType=\"2104\" "
                                                        "Cryptogram=\"MorCrypt52|garbage\"/>"));
    driver.XmlLinkDescription()->AddSchemaCache(
        qortest::XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"), {QStringLiteral("CreditcardNum")}));
    send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101011\"/>"), 64);
    EXPECT_TRUE(sink.sent.size() == 1u); // only the LinkStart
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"), QStringLiteral("QorAuthKey")), storedKey);
}

// A CreditcardNum attribute among the description's schemas is what makes this a card link.
// Without a key the PMS side then sends no description at all, whereas the link without card
// schemas in LinkStartAliveAndEndWithAScriptedPms may send its own.
TEST_F(KovaDriverTest, CardLinkWithoutKeySendsNoLinkDescription)
{
    start(QStringLiteral("PMS1"));
    XmlDocClass *description = driver.XmlLinkDescription();
    description->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    description->AddSchemaCache(QStringLiteral(
        "<Schema name=\"CcAuthorSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"CcAuthor\" model=\"closed\"><AttributeType name=\"CreditcardNum\"/><attribute type=\"CreditcardNum\"/>"
        "</ElementType></Schema>"));
    send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\"/>"), 64);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
}

} // namespace

namespace {

TEST_F(KovaDriverTest, DeviceSideAnswersARequestThatCouldNotBeSent)
{
    // The controller waits for an answer to its KeyRequest, and the peer can't give one to a
    // request that did not go out. The driver raises a KeyAnswer itself, with the room of the
    // request and the status UR.
    start(QStringLiteral("QOR1"));
    XmlDocClass *description = driver.XmlLinkDescription();
    description->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA_PBX\"/>"));
    // The answer is made against this schema, so both RoomNum and AnswerStat have to be declared
    // in it.
    description->AddSchemaCache(QStringLiteral(
        "<Schema name=\"KeyAnswerSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"KeyAnswer\" model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
        "<AttributeType name=\"AnswerStat\"/><attribute type=\"AnswerStat\"/></ElementType></Schema>"));
    // The open content model lets the Bogus child pass the schema check, so that the send fails
    // later, when the item is turned into a record.
    driver.XmlOut()->AddSchemaCache(QStringLiteral(
        "<Schema name=\"KeyRequestSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"KeyRequest\" model=\"open\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
        "</ElementType></Schema>"));
    // An item element without a record type makes the send fail.
    send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\"><Bogus/></KeyRequest>"), 64);
    ASSERT_EQ(sink.received.size(), 1) << sink.errors.size();
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<KeyAnswer"))) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RoomNum=\"12\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("AnswerStat=\"UR\"")));
}

// A value from the other side can neither add a record nor break the frame:
// a "|" goes out escaped, a control character refuses the record, which is
// then answered in the peer's name.
TEST_F(KovaDriverTest, HostileValuesNeitherAddRecordsNorBreakTheFrame)
{
    start(QStringLiteral("QOR1"));
    XmlDocClass *description = driver.XmlLinkDescription();
    description->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA_PBX\"/>"));
    description->AddSchemaCache(QStringLiteral(
        "<Schema name=\"KeyAnswerSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"KeyAnswer\" model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
        "<AttributeType name=\"AnswerStat\"/><attribute type=\"AnswerStat\"/></ElementType></Schema>"));
    driver.XmlOut()->AddSchemaCache(QStringLiteral(
        "<Schema name=\"KeyRequestSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"KeyRequest\" model=\"open\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
        "</ElementType></Schema>"));
    // Written out unescaped, the first "||" in the name would end the record and the rest would be
    // read as a LinkEnd. GuestName is not declared in the schema but passes, because its content
    // model is open.
    send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\" "
                        "GuestName=\"Eve||LE|DA260101|TI120000\"/>"));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_FALSE(sink.sent[0].record.contains(QStringLiteral("||")));
    EXPECT_FALSE(sink.sent[0].record.contains(QStringLiteral("|LE|")));

    sink.sent.clear();
    // As ASCII, 3 is ETX and 2 is STX, the characters that commonly end and begin a frame, so the
    // value tries to close this frame and open one with LE. Control characters are not escaped as
    // "|" is; the whole record is refused.
    send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\" "
                        "GuestName=\"Eve&#x3;&#x2;LE|\"/>"),
         64);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_NotSupported}));
    // The refused request gets the same made-up answer as in the test above, so the controller
    // does not wait for the peer.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("AnswerStat=\"UR\""))) << sink.received[0].toStdString();
}

TEST_F(KovaDriverTest, RecordAgainstItsOwnDeclarationIsReported)
{
    start(QStringLiteral("QOR1"));
    driver.XmlIn()->AddSchemaCache(QStringLiteral(
        "<Schema name=\"WakeupResultSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
        "name=\"WakeupResult\" model=\"closed\"><AttributeType name=\"RoomNum\" required=\"yes\"/>"
        "<attribute type=\"RoomNum\"/><AttributeType name=\"Time\"/><attribute type=\"Time\"/></ElementType></Schema>"));
    // The WA record has a time but not the required RoomNum. Its error names the attribute, so the
    // one who reads it can tell what the peer left out.
    driver.Received(QStringLiteral("DR|RN1||WA|TI0630||DR|RN2|"));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Xml_Parse}));
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("RoomNum")));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Transformation not possible!"));
    // Only that record is lost: what came before and after it is taken.
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("DataResync"), QStringLiteral("DataResync")}));
}

} // namespace

namespace {

// Used in two places with two effects: in the link description it makes the link one that carries
// card data, and among the received schemas it lets a CcAuthor record be bound when it comes in.
const QString CardSchema = qortest::XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                                              {QStringLiteral("RoomNum"), QStringLiteral("CreditcardNum")});

// Both ends of one Kova link in this program: the PMS side plays the
// interface, the device side plays the PMS; each one's records are the
// other one's input.
class KovaLinkPairTest : public LinkPairTest<ParseKovaClass>
{
protected:
    // The base class runs first: it loads the configuration and writes one key into both type
    // nodes. The Init calls in this body read the key, so they can't move ahead of it.
    // QorCryptMeth is set on both sides, as card data needs a method besides the key.
    KovaLinkPairTest()
        : LinkPairTest(Config(QStringLiteral("QorCryptMeth=\"RsaDes3\""), QStringLiteral("QorCryptMeth=\"RsaDes3\"")),
                       QStringLiteral("./QOR5/PMS1/PARSE/KOVA"), QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"))
    {
        setUp(pms, pmsCol, pmsSink, QStringLiteral("PMS1"));
        setUp(dev, devCol, devSink, QStringLiteral("QOR1"));
    }
    // This is called from the constructor and is not gtest's SetUp hook, which differs in case.
    // The caches are set before the card schema is added, so that it comes on top of the defaults.
    void setUp(ParseKovaClass &driver, ObjPropertyCol &col, RecordingParseSink &sink, const QString &name)
    {
        initSide(driver, col, sink, name);
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
        driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
        driver.XmlIn()->AddSchemaCache(CardSchema);
    }
    static QString sent(RecordingParseSink &sink, int index) { return sink.sent.at(index).record; }
};

TEST_F(KovaLinkPairTest, SessionKeyIsAgreedAndCardDataTravelsEnciphered)
{
    qint32 result = 0;
    // RequestType is 0 here, and the record below still carries RT2104: the driver sets it for a
    // link with a key.
    pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
    pms.Send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" InterfaceFamily=\"PO\"/>"), result);
    EXPECT_EQ(result, 0);
    ASSERT_FALSE(pmsSink.sent.empty());
    const QString description = sent(pmsSink, 0);
    EXPECT_TRUE(description.contains(QStringLiteral("|CGMorCrypt"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("|RT2104|")));
    // The PMS side makes an RSA key pair for this link and keeps the private half. It needs that
    // half to open the session key which comes back in the LC record.
    EXPECT_EQ(pms.linkCrypt()[LinkKey_RsaPriv].CryptKind, CryptKind_RsaPriv);

    // The device side takes the description in, as its controller keeps it,
    // and answers with the session key.
    dev.Received(description);
    ASSERT_EQ(devSink.received.size(), 1);
    // The test stands in for the controller, which keeps the received description. The driver
    // reads the peer's cryptogram from there when it sends the LinkPmsConf.
    dev.XmlLinkDescription()->LoadXml(devSink.received.first());
    dev.Send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101011\"/>"), result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(devSink.errors.empty()) << devSink.errors.front().descr.toStdString();
    ASSERT_EQ(devSink.sent.size(), 1u);
    const QString conf = sent(devSink, 0);
    EXPECT_TRUE(conf.startsWith(QStringLiteral("LC|"))) << conf.toStdString();
    EXPECT_TRUE(conf.contains(QStringLiteral("|CGMorCrypt")));

    pms.Received(conf);
    EXPECT_TRUE(pmsSink.errors.empty()) << pmsSink.errors.front().descr.toStdString();
    EXPECT_NE(pms.linkCrypt()[LinkKey_Session].CryptKind, CryptKind_None);
    // The session key was made on the device side and travelled in the cryptogram of the LC
    // record; equal texts on both ends show that it arrived whole.
    EXPECT_EQ(pms.linkCrypt()[LinkKey_Session].KeyText, dev.linkCrypt()[LinkKey_Session].KeyText);

    // Card data from the device side goes out enciphered and comes in plain.
    devSink.sent.clear();
    dev.Send(QStringLiteral("<CcAuthor RoomNum=\"5\" CreditcardNum=\"4111111111111111\"/>"), result);
    ASSERT_EQ(devSink.sent.size(), 1u);
    const QString card = sent(devSink, 0);
    // The record is looked at on its way between the two drivers, the one place where the number
    // has to be unreadable. After pms.Received it is plain again.
    EXPECT_FALSE(card.contains(QStringLiteral("4111111111111111"))) << card.toStdString();
    pmsSink.received.clear();
    pms.Received(card);
    ASSERT_EQ(pmsSink.received.size(), 1);
    EXPECT_TRUE(pmsSink.received[0].contains(QStringLiteral("CreditcardNum=\"4111111111111111\"")))
        << pmsSink.received[0].toStdString();

    // LinkEnd ends the session; a link with a key then carries no card
    // data in clear, either way, and says so.
    dev.Send(QStringLiteral("<LinkEnd Date=\"240101\" Time=\"111111\"/>"), result);
    // The authentication key is still stored after the LinkEnd; only the session key is gone. That
    // is what makes the next card record refused instead of sent in clear.
    EXPECT_EQ(dev.linkCrypt()[LinkKey_Session].CryptKind, CryptKind_None);
    devSink.sent.clear();
    devSink.errors.clear();
    // Send takes the result by reference, so it is cleared first; otherwise a bit left from an
    // earlier call could pass for this refusal.
    result = 0;
    dev.Send(QStringLiteral("<CcAuthor RoomNum=\"5\" CreditcardNum=\"4111111111111111\"/>"), result);
    EXPECT_NE(result & 64, 0);
    for (const auto &record : devSink.sent)
        EXPECT_FALSE(record.record.contains(QStringLiteral("4111111111111111"))) << record.record.toStdString();
    EXPECT_EQ(devSink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    ASSERT_FALSE(devSink.mon.empty());
    EXPECT_TRUE(devSink.mon.back().value.toString().startsWith(QStringLiteral("Card data not sent in clear")));
    // Everything else still goes out.
    devSink.sent.clear();
    // A record without card data needs no session key and goes out on the same link.
    dev.Send(QStringLiteral("<LinkAlive/>"), result);
    EXPECT_EQ(devSink.sent.size(), 1u);
}

// A peer that turns the session crypt off (an old version, or a LinkPmsConf
// without a cryptogram) gets no card data in clear and may send none.
TEST_F(KovaLinkPairTest, PeerThatSwitchesTheCryptOffGetsNoCardDataInClear)
{
    qint32 result = 0;
    pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"2104\"/>"));
    // This is the version that disables crypting, as VersionGatesOfAnOldInterfaceProgram shows, so
    // no session key comes about although both sides have a stored key.
    pms.Received(QStringLiteral("LC|A27.11|A37.01|"));
    EXPECT_EQ(pms.linkCrypt()[LinkKey_Session].CryptKind, CryptKind_None);
    pmsSink.received.clear();
    pmsSink.errors.clear();
    // The peer sends a card number in clear. The loop below asks only that no raised document
    // contains the number, and the single key error shows that the record was refused.
    pms.Received(QStringLiteral("$A|RN5|$#4111111111111111|"));
    for (const QString &xml : pmsSink.received)
        EXPECT_FALSE(xml.contains(QStringLiteral("4111111111111111"))) << xml.toStdString();
    EXPECT_EQ(pmsSink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    pmsSink.sent.clear();
    pms.Send(QStringLiteral("<CcAuthor RoomNum=\"5\" CreditcardNum=\"4111111111111111\"/>"), result);
    EXPECT_NE(result & 64, 0);
    for (const auto &record : pmsSink.sent)
        EXPECT_FALSE(record.record.contains(QStringLiteral("4111111111111111")));
    // A card record without card values is no card data.
    pmsSink.sent.clear();
    result = 0;
    // What counts is the card value, not the record type: the same CcAuthor without a
    // CreditcardNum goes out.
    pms.Send(QStringLiteral("<CcAuthor RoomNum=\"5\"/>"), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pmsSink.sent.size(), 1u);
}

// A card record whose card field does not decipher under the session key
// is refused with the cipher's error: it must not reach a device with its
// card data emptied. The records around it in the same delivery are each
// handed on.
TEST_F(KovaLinkPairTest, ACardFieldThatDoesNotDecipherRefusesOnlyItsOwnRecord)
{
    // The steps up to the session key are those of SessionKeyIsAgreedAndCardDataTravelsEnciphered.
    // The ASSERTs here only make sure that the card record below is really enciphered before it is
    // damaged.
    qint32 result = 0;
    pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
    pms.Send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" InterfaceFamily=\"PO\"/>"), result);
    ASSERT_FALSE(pmsSink.sent.empty());
    dev.Received(sent(pmsSink, 0));
    ASSERT_EQ(devSink.received.size(), 1);
    dev.XmlLinkDescription()->LoadXml(devSink.received.first());
    dev.Send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101011\"/>"), result);
    ASSERT_EQ(devSink.sent.size(), 1u);
    pms.Received(sent(devSink, 0));
    ASSERT_NE(pms.linkCrypt()[LinkKey_Session].CryptKind, CryptKind_None);
    devSink.sent.clear();
    dev.Send(QStringLiteral("<CcAuthor RoomNum=\"5\" CreditcardNum=\"4111111111111111\"/>"), result);
    ASSERT_EQ(devSink.sent.size(), 1u);
    // The card number's payload cut short of one cipher block: it cannot
    // decipher under any key.
    const QString card = sent(devSink, 0);
    // The pattern skips the tag, two characters and the semicolon, and captures the payload up to
    // the next "|". Only the payload is changed, so the field still looks enciphered and the
    // record keeps its form.
    const QRegularExpressionMatch cipher = QRegularExpression(QStringLiteral("MorCrypt..;([^|]+)")).match(card);
    ASSERT_TRUE(cipher.hasMatch()) << card.toStdString();
    QString cut = card;
    // Eight characters of the payload are kept. The replacement goes by the captured position, so
    // the rest of the record stays as it was.
    cut.replace(cipher.capturedStart(1), cipher.capturedLength(1), cipher.captured(1).left(8));

    pms.XmlIn()->AddSchemaCache(RoomResyncSchema);
    pmsSink.received.clear();
    pmsSink.errors.clear();
    // The damaged record still ends with its own "|", and the one added after it makes the border
    // to DR|RN3|.
    pms.Received(QStringLiteral("DR|RN1||") + cut + QStringLiteral("|DR|RN3|"));
    EXPECT_EQ(pmsSink.errorNumbers(), QList<qint32>({Parse_InvAttrValue}));
    ASSERT_FALSE(pmsSink.errors.empty());
    // The source names Received, so the failure was reported from the receiving path and not from
    // a send.
    EXPECT_TRUE(pmsSink.errors[0].source.startsWith(QStringLiteral("ParseKovaClass/Received/")))
        << pmsSink.errors[0].source.toStdString();
    ASSERT_EQ(pmsSink.received.size(), 2);
    EXPECT_TRUE(pmsSink.received[0].startsWith(QStringLiteral("<DataResync"))) << pmsSink.received[0].toStdString();
    EXPECT_TRUE(pmsSink.received[0].contains(QStringLiteral("RoomNum=\"1\"")));
    EXPECT_TRUE(pmsSink.received[1].startsWith(QStringLiteral("<DataResync"))) << pmsSink.received[1].toStdString();
    EXPECT_TRUE(pmsSink.received[1].contains(QStringLiteral("RoomNum=\"3\"")));
}

// Both ends with the same key and no card data: the key only authenticates
// the link. The device side (playing the PMS) starts the link; the PMS side
// proves the key with that LinkStart's stamp in the LinkDescription it sends
// later, with its own Date and Time.
class KovaAuthPairTest : public LinkPairTest<ParseKovaClass>
{
protected:
    // Neither side sets a QorCryptMeth and no card schema is added, unlike in KovaLinkPairTest.
    // With that the stored key serves the proof alone and no session key is needed.
    KovaAuthPairTest()
        : LinkPairTest(Config(), QStringLiteral("./QOR5/PMS1/PARSE/KOVA"), QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"))
    {
        initSide(pms, pmsCol, pmsSink, QStringLiteral("PMS1"));
        pms.SetSchemaCache(pms.XmlOut(), pms.XmlIn());
        initSide(dev, devCol, devSink, QStringLiteral("QOR1"));
        dev.SetSchemaCache(dev.XmlOut(), dev.XmlIn());
    }
    // The device side's LinkStart, as the PMS side receives it.
    void linkStart(const QString &date, const QString &time)
    {
        qint32 result = 0;
        devSink.sent.clear();
        dev.Send(QStringLiteral("<LinkStart Date=\"%1\" Time=\"%2\"/>").arg(date, time), result);
        ASSERT_EQ(devSink.sent.size(), 1u);
        // Both ends now hold the same stamp: the device side from sending this LinkStart, the PMS
        // side from receiving it.
        pms.Received(devSink.sent.back().record);
    }
    // The PMS side's LinkDescription, taken in by the device side as its
    // controller keeps it; then the device side's LinkPmsConf.
    qint32 describeAndAnswer(const QString &date, const QString &time)
    {
        qint32 result = 0;
        pmsSink.sent.clear();
        pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
        pms.Send(QStringLiteral("<LinkDescription Date=\"%1\" Time=\"%2\"/>").arg(date, time), result);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(pmsSink.sent.empty());
        // gtest's ASSERT macros return without a value and can't be used in a function that
        // returns one. The check is therefore made with EXPECT, and -1 is returned, which is
        // neither the success 0 nor the refusal 64.
        if (pmsSink.sent.empty())
            return -1;
        devSink.received.clear();
        dev.Received(pmsSink.sent.front().record);
        EXPECT_EQ(devSink.received.size(), 1);
        if (devSink.received.isEmpty())
            return -1;
        dev.XmlLinkDescription()->LoadXml(devSink.received.first());
        devSink.sent.clear();
        // The result of the first send is cleared, so that what is returned belongs to the
        // LinkPmsConf alone.
        result = 0;
        dev.Send(QStringLiteral("<LinkPmsConf Date=\"%1\" Time=\"%2\"/>").arg(date, time), result);
        return result;
    }
};

TEST_F(KovaAuthPairTest, TheKeyIsAcceptedWhenTheDescriptionComesSecondsAfterTheLinkStart)
{
    linkStart(QStringLiteral("240101"), QStringLiteral("235959"));
    ASSERT_EQ(pms.linkStamp(), QStringLiteral("240101235959"));
    // Two seconds later, past midnight: another date and another time.
    EXPECT_EQ(describeAndAnswer(QStringLiteral("240102"), QStringLiteral("000001")), 0);
    EXPECT_TRUE(pmsSink.sent.front().record.contains(QStringLiteral("|CGMorCrypt")))
        << pmsSink.sent.front().record.toStdString();
    EXPECT_TRUE(devSink.errors.empty()) << devSink.errors.front().descr.toStdString();
    ASSERT_EQ(devSink.sent.size(), 1u);
    EXPECT_TRUE(devSink.sent.front().record.startsWith(QStringLiteral("LC|DA240102|TI000001|")))
        << devSink.sent.front().record.toStdString();
}

TEST_F(KovaAuthPairTest, AProofOfAnotherStampIsRefused)
{
    // The PMS side saw another LinkStart than the one the device side sent
    // last: its proof is of that other stamp.
    linkStart(QStringLiteral("240101"), QStringLiteral("101010"));
    qint32 result = 0;
    // This second LinkStart is not handed to the PMS side, so that side still proves 240101101010
    // while the device side now expects 240101101020.
    dev.Send(QStringLiteral("<LinkStart Date=\"240101\" Time=\"101020\"/>"), result);
    ASSERT_EQ(dev.linkStamp(), QStringLiteral("240101101020"));
    EXPECT_EQ(describeAndAnswer(QStringLiteral("240101"), QStringLiteral("101022")), 64);
    EXPECT_TRUE(devSink.sent.empty()) << "no LinkPmsConf goes out";
    EXPECT_EQ(devSink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    ASSERT_FALSE(devSink.mon.empty());
    EXPECT_TRUE(devSink.mon.back().value.toString().startsWith(
        QStringLiteral("Not authentic Cryptogram received from the peer of QOR1")))
        << devSink.mon.back().value.toString().toStdString();
}

// A proof that does not decipher under the key, or no proof at all, proves
// nothing either: the link is held down as for a proof of another stamp.
TEST_F(KovaAuthPairTest, AProofThatDoesNotDecipherOrIsMissingIsRefused)
{
    // The PMS side's LinkDescription with its proof, as the device side
    // receives it.
    auto description = [this] {
        qint32 result = 0;
        pmsSink.sent.clear();
        pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
        pms.Send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101012\"/>"), result);
        return pmsSink.sent.empty() ? QString() : pmsSink.sent.front().record;
    };
    // The device side takes the description in and answers it.
    auto expectRefused = [this](const QString &record) {
        devSink.received.clear();
        devSink.errors.clear();
        devSink.mon.clear();
        dev.Received(record);
        // A record that raises no document leaves the description loaded before in place. The
        // LinkPmsConf below has to be refused in that case too.
        if (!devSink.received.isEmpty())
            dev.XmlLinkDescription()->LoadXml(devSink.received.first());
        devSink.sent.clear();
        qint32 result = 0;
        dev.Send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101012\"/>"), result);
        EXPECT_NE(result, 0);
        EXPECT_TRUE(devSink.sent.empty()) << "no LinkPmsConf goes out";
        // The refusal is looked for among all monitor lines, because it need not be the last one
        // written.
        bool refused = false;
        for (const auto &line : devSink.mon)
            refused = refused || line.value.toString().startsWith(
                                     QStringLiteral("Not authentic Cryptogram received from the peer of QOR1"));
        EXPECT_TRUE(refused);
    };

    {
        // No LinkStart yet: there is no stamp, and a proof of nothing
        // proves nothing.
        SCOPED_TRACE("no LinkStart before the description");
        // This case has to come before the table below, since linkStart there gives the device
        // side a stamp. An empty stamp on both sides would compare as equal, and that must not
        // count as proof.
        ASSERT_TRUE(dev.linkStamp().isEmpty());
        const QString record = description();
        ASSERT_TRUE(record.contains(QStringLiteral("|CGMorCrypt"))) << record.toStdString();
        expectRefused(record);
    }

    // The match takes in the "|" on both sides of the field, so each replacement has to supply
    // them again. For "no proof" a single "|" stays, which joins the neighbouring fields without
    // leaving an empty one.
    const QRegularExpression proofField(QStringLiteral("\\|CG([^|]*)\\|"));
    const struct
    {
        const char *name;
        // Gets the cryptogram without its CG code and bars, and returns what is put in place of
        // the whole field, bars included.
        std::function<QString(const QString &)> field; // of the genuine proof
    } cases[] = {
        {"garbage behind the tag", [](const QString &) { return QStringLiteral("|CGMorCrypt|"); }},
        {"garbage of the right form", [](const QString &) { return QStringLiteral("|CGMorCrypt0123456789ABCDEF|"); }},
        // The key's own tag, its cipher cut short by four characters.
        {"a damaged payload under the key's tag",
         [](const QString &proof) { return QStringLiteral("|CG") + proof.chopped(4) + QLatin1Char('|'); }},
        {"an empty proof", [](const QString &) { return QStringLiteral("|CG|"); }},
        {"no proof", [](const QString &) { return QStringLiteral("|"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh LinkStart for each case gives both ends the same stamp, so that only the changed
        // proof can be the cause of the refusal.
        linkStart(QStringLiteral("240101"), QStringLiteral("101010"));
        QString record = description();
        const QRegularExpressionMatch genuine = proofField.match(record);
        // Makes sure that the record had a genuine proof to begin with; otherwise a description
        // without one would pass every case for the wrong reason.
        ASSERT_TRUE(genuine.hasMatch()) << record.toStdString();
        ASSERT_TRUE(genuine.captured(1).startsWith(QStringLiteral("MorCrypt"))) << record.toStdString();
        record.replace(genuine.capturedStart(), genuine.capturedLength(), c.field(genuine.captured(1)));
        expectRefused(record);
    }
}

} // namespace

namespace {

TEST_F(KovaDriverTest, BillItemsAndTheirBillInOneDelivery)
{
    start(QStringLiteral("QOR1"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    // The device side learns the bill's fields RN and BA from this declaration. Its schema does
    // not know the items yet, and it is filed for sending.
    driver.Received(QStringLiteral("LR|RIXB|FLRNBA|"));
    // The received bill needs a schema of its own: the declared one is taken as text, gets an
    // ItemAmount on the GuestBillItem element, and is renamed from _O to _I for the receiving
    // cache.
    KovaSchemaText bill(driver.XmlOut()->GetSchemaNameXml(QStringLiteral("GuestBillBalanceSchema_O")));
    bill.declare(QStringLiteral("ItemAmount"), QStringLiteral("GuestBillItem"));
    bill.setName(QStringLiteral("GuestBillBalanceSchema_I"));
    driver.XmlIn()->AddSchemaCache(bill.text());
    sink.received.clear();
    // This is the reverse of SentDocumentsBecomeOneSendPerRecord: the items come first and wait,
    // and the XB that follows gathers them. BI100 and BI250 become the item amounts 1 and 2.5, and
    // one document is raised instead of three.
    driver.Received(QStringLiteral("XI|BI100||XI|BI250||XB|RN7|BA350|"));
    ASSERT_EQ(receivedRoots(), QStringList({QStringLiteral("GuestBillBalance")}));
    EXPECT_EQ(sink.received[0].count(QStringLiteral("<GuestBillItem")), 2) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("ItemAmount=\"2.5\"")));
    EXPECT_TRUE(sink.errors.empty());
}

} // namespace

namespace {

// The configuration editor as the driver reaches it by name.
class FakeEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER visible)
public:
    // Reached as the Qt property Visible, so a renamed property would still compile and only fail
    // when the driver looks for it.
    bool visible = false;
    QStringList opened;

public slots:
    // Found by name through the meta-object, so the slot's name and parameter types must stay as
    // the driver calls them. The editor counts as open from here until the test sets visible to
    // false.
    void OpenConfNode(const QString &path, bool, qint32, bool, const QString &)
    {
        opened.append(path);
        visible = true;
    }
};

// The driver holds no key for a card link, so it opens the editor at the type node and waits
// within the send until a key is stored. If the editor is closed without one, it is opened again.
TEST_F(KovaDriverTest, RefusedKeyWaitsForTheUserWhileAnEditorIsOpen)
{
    FakeEditor editor;
    col.set(QStringLiteral("PropertyForm"), Variant::object(&editor));
    start(QStringLiteral("PMS1"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
    const QString typePath = QStringLiteral("./QOR5/PMS1/PARSE/KOVA");
    // The timer plays the user and has to be running before the send, because the send returns
    // only when its wait is over. The first tick closes the editor after a second without a key;
    // the second one, a second later, stores the key.
    std::unique_ptr<Timer> later = loop.createTimer();
    int ticks = 0;
    later->setTickHandler([&] {
        if (++ticks == 1) {
            editor.visible = false; // the user closes the editor without a key
            return;
        }
        // The timer stops itself, so the key is written once.
        later->setEnabled(false);
        WriteConf(typePath, QStringLiteral("QorAuthKey"), true, QStringLiteral("new-key"));
    });
    later->setInterval(1000);
    later->setEnabled(true);
    // Even with the key now stored, this send is given up with the result 64; the new key does not
    // rescue the document that was waiting.
    send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\"/>"), 64);
    EXPECT_EQ(ReadConf(typePath, QStringLiteral("QorAuthKey")), QStringLiteral("new-key"));
    // Opened once by the refusal and once more after it had been closed without a key.
    EXPECT_EQ(editor.opened, QStringList({typePath, typePath}));
    EXPECT_TRUE(sink.sent.empty());
}

// A key that is stored is never overwritten by a refusal, whether the peer's
// proof fails or the link cannot use the key: the link is held down at once,
// no editor opens and nothing waits for a new key.
TEST_F(KovaDriverTest, ARefusalKeepsTheStoredKeyAndNeitherOpensTheEditorNorWaits)
{
    const struct
    {
        const char *name;
        QString objName;
        QString typePath;
        // Runs after start, since it needs the driver's key and, in the first case, the stamp. It
        // clears the sent records just before the step that is to be refused.
        std::function<void()> refuse;
    } cases[] = {
        {"the peer proves another stamp", QStringLiteral("QOR1"), QStringLiteral("./QOR5/QOR1/PARSE/KOVA_PBX"),
         [this] {
             send(QStringLiteral("<LinkStart Date=\"240101\" Time=\"101010\"/>"));
             driver.XmlLinkDescription()->LoadXml(ProvingDescription(driver.authCrypt(), QStringLiteral("240101"),
                                                                     QStringLiteral("101012"),
                                                                     QStringLiteral("240101101012")));
             sink.sent.clear();
             send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101013\"/>"), 64);
         }},
        {"a stored key without a card-data method", QStringLiteral("PMS1"), QStringLiteral("./QOR5/PMS1/PARSE/KOVA"),
         [this] {
             // The card schema makes this link ask for a card-data method, and Config() sets no
             // QorCryptMeth. The stored key is thus present and valid but of no use for the cards.
             driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
             driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
             sink.sent.clear();
             send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\"/>"), 64);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case starts with an editor that has not been opened.
        FakeEditor editor;
        col.set(QStringLiteral("PropertyForm"), Variant::object(&editor));
        conf = std::make_unique<ConfFile>(Config());
        NewAuthKey(c.typePath, true);
        start(c.objName, QString());
        ASSERT_FALSE(driver.authCrypt().KeyText.isEmpty());
        const QString storedKey = ReadConf(c.typePath, QStringLiteral("QorAuthKey"));
        // The form and the sink are shared by the cases, so the -8 and the error left by the first
        // would otherwise satisfy the checks of the second.
        form.linkAllow.reset();
        sink.errors.clear();
        // Should the driver wait for a key after all, one comes after a
        // second, so the case ends instead of hanging.
        std::unique_ptr<Timer> rescue = loop.createTimer();
        rescue->setTickHandler([&] {
            rescue->setEnabled(false);
            WriteConf(c.typePath, QStringLiteral("QorAuthKey"), true, QStringLiteral("typed-key"));
        });
        rescue->setInterval(1000);
        rescue->setEnabled(true);
        // The clock is virtual and moves on only while the loop is run. A wait for a key would
        // last until the rescue timer fires and show up as a difference of at least 1000.
        const qint64 before = loop.monotonicMs();
        c.refuse();
        EXPECT_EQ(loop.monotonicMs(), before) << "nothing waits";
        EXPECT_TRUE(editor.opened.isEmpty());
        EXPECT_EQ(ReadConf(c.typePath, QStringLiteral("QorAuthKey")), storedKey);
        EXPECT_TRUE(sink.sent.empty());
        EXPECT_EQ(form.linkAllow.value_or(0), -8);
        EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
        // The collection holds a pointer to the editor, which ends with this pass of the loop, so
        // the entry is emptied first.
        col.set(QStringLiteral("PropertyForm"), Variant());
    }
}

} // namespace

namespace {

// Gives PMS1 an XmlSchemaDef node ahead of PARSE and replaces its InLineSchema setting by inLine,
// a whole attribute or nothing. The text searched for must match what ObjectConfig writes
// character for character; if it does not, replace changes nothing and the tests run with
// InLineSchema="N".
QString InlineConfig(const QString &inLine, const QString &schemas)
{
    QString config = Config();
    config.replace(QStringLiteral("<PMS1><PARSE FktLogo=\"KOVA\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" "
                                  "XmlDecl=\"N\" InLineSchema=\"N\">"),
                   QStringLiteral("<PMS1><XmlSchemaDef>") + schemas
                       + QStringLiteral("</XmlSchemaDef><PARSE FktLogo=\"KOVA\" ParseCharSet=\"-1\" "
                                        "XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" ")
                       + inLine + QLatin1Char('>'));
    return config;
}

// The middle schema has a name with neither _O nor _I, so it fits neither cache. It stands between
// two good ones to show that reading goes on after it.
const QString InlineSchemas = QStringLiteral(
    "<Schema name=\"WakeupSetSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType name=\"WakeupSet\" "
    "model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/></ElementType></Schema>"
    "<Schema name=\"Bogus\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType name=\"Bogus\"/></Schema>"
    "<Schema name=\"WakeupResultSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType "
    "name=\"WakeupResult\" model=\"closed\"><AttributeType name=\"RoomNum\"/><attribute type=\"RoomNum\"/>"
    "</ElementType></Schema>");

TEST_F(KovaDriverTest, InlineSchemasOfTheConfiguration)
{
    start(QStringLiteral("PMS1"), InlineConfig(QStringLiteral("InLineSchema=\"Y\""), InlineSchemas));
    // One schema lands in each cache by its suffix, and the defaults are not added to them. The
    // nameless way of Bogus costs only Bogus: it is reported, and the schema behind it is still
    // filed.
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 1);
    EXPECT_EQ(driver.XmlIn()->SchemaItemNum(), 1);
    EXPECT_GE(driver.XmlIn()->GetSchemaNum(QStringLiteral("WakeupResultSchema_I")), 0);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid InlineSchema in ")));
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseKovaClass/SetSchemaCache"));
}

TEST_F(KovaDriverTest, InlineSchemaSettingWithoutSchemasTakesTheDefaults)
{
    // The setting asks for inline schemas but the node is empty. The driver then falls back to the
    // five default schemas without reporting anything.
    start(QStringLiteral("PMS1"), InlineConfig(QStringLiteral("InLineSchema=\"Y\""), QString()));
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 5);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(KovaDriverTest, MissingInlineSettingIsReportedAndChangesNothing)
{
    start(QStringLiteral("PMS1"), InlineConfig(QString(), InlineSchemas));
    // With the setting absent the driver does not guess: neither the inline schemas nor the
    // defaults are filed, and the one error tells why the cache is empty.
    EXPECT_EQ(driver.XmlOut()->SchemaItemNum(), 0);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Xml_Parse}));
}

TEST_F(KovaDriverTest, ReceivedLinkDescriptionGetsAVersionItCanShow)
{
    start(QStringLiteral("QOR1"));
    // Three descriptions in one delivery: without a version, with a usable one, and with eleven
    // digits. The first and the last get the driver's own KOVA:4.3, and KOVA:4.2 is kept as
    // received.
    driver.Received(QStringLiteral("LD|IFPO||LD|V#KOVA:4.2||LD|V#01234567890|"));
    ASSERT_EQ(sink.received.size(), 3);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"KOVA:4.3\"")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("VerNum=\"KOVA:4.2\"")));
    EXPECT_TRUE(sink.received[2].contains(QStringLiteral("VerNum=\"KOVA:4.3\"")));
}

TEST_F(KovaDriverTest, SimulationEntriesEditTheSampleAsAKovaRecord)
{
    start(QStringLiteral("PMS1"));
    form.setProperty("LinkState", qint32(0));
    // Installs itself as the record-entry window and puts the previous one back when it goes out
    // of scope, so the simulation calls below ask it instead of a real window.
    ScriptedRecordEntry entry;
    // Simulation entries are numbered from 1, one above the index of the schema in the cache. That
    // leaves 0 free to mean that GuestIn was not found.
    qint16 guestIn = 0;
    for (qint32 i = 0; i < driver.XmlOut()->SchemaItemNum(); ++i)
        if (driver.XmlOut()->GetSchemaName(i) == QStringLiteral("GuestInSchema_O"))
            guestIn = qint16(i + 1);
    ASSERT_GT(guestIn, 0);
    // The user fills the room into the empty sample.
    entry.edit = [](const QString &) { return QStringLiteral("GI|RN101|"); };
    driver.WriteSimRec(guestIn);
    ASSERT_EQ(entry.shown.size(), 1);
    // The sample is shown as a record without fields and not as XML; the record typed in its place
    // is then sent like any other.
    EXPECT_EQ(entry.shown[0], QStringLiteral("GI|"));
    EXPECT_EQ(sentRecords(), QStringList{QStringLiteral("GI|RN101|")});

    // A typed record is received as if the PMS had sent it.
    qint16 first = 1;
    // The typed record replaces the sample altogether, so it need not be of the type that entry 1
    // offers.
    entry.edit = [](const QString &) { return QStringLiteral("DR|RN1|"); };
    driver.ReadSimRec(first);
    ASSERT_EQ(entry.shown.size(), 2);
    // The sample for receiving is also shown in the record form and not as an XML document.
    EXPECT_FALSE(entry.shown[1].startsWith(u'<'));
    EXPECT_EQ(sink.received.size(), 1u);
}

} // namespace

#include "ParseKovaClass_test.moc"
