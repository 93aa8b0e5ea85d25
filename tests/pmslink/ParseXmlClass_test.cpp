// The XML link driver driven through its sink on virtual time, as a
// PMS-side and as a device-side object, with a scripted peer.
#include "LinkDriverFixture.h"

#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "definitions/LinkAuthKeys.h"
#include "core/QorErrorModule.h"
#include "pmslink/ParseXmlClass.h"

#include <QObject>
#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// The test builder, not the schema class of the same name.
using qortest::XdrSchema;

// The object name fills both the opening and the closing tag. The two values go in through one
// arg() call, which substitutes in a single pass, so a "%1" inside typeAttrs would stay as it is.
QString ObjectConfig(const QString &obj, const QString &typeAttrs)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"XML\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\"><XML %2/></PARSE>"
                          "<COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj, typeAttrs);
}

// The PMS1 attributes come first in the parameters although QOR1 is written first in the XML.
// Passing qorAttrs replaces the default whole, so a caller that adds an attribute there has to
// repeat DataResyncOption, as XmlLinkPairTest does.
QString Config(const QString &pmsAttrs = QString(), const QString &qorAttrs = QStringLiteral("DataResyncOption=\"0\""))
{
    return QStringLiteral("<QOR5>") + ObjectConfig(QStringLiteral("QOR1"), qorAttrs)
           + ObjectConfig(QStringLiteral("PMS1"), pmsAttrs) + QStringLiteral("<GENERAL/></QOR5>");
}

// Once a driver's link description holds this schema, the tests below expect the link to demand a
// key. Tests that leave it out run without one.
const QString CardSchema = XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                                     {QStringLiteral("RoomNum"), QStringLiteral("CreditcardNum")});

// The tests share the base's driver, sink, form and scripted peer. Those that need a driver per
// case build their own ParseXmlClass and set col and conf by hand.
class XmlDriverTest : public LinkDriverTest<ParseXmlClass>
{
protected:
    void start(const QString &objName, const QString &config = Config()) { startWith(objName, config); }
};

// Covers the whole life of a configured key: plain text in the configuration, enciphered in place
// by Init, readable again by a later driver.
TEST_F(XmlDriverTest, InitShowsItsVersionAndStoresAPlainKeyEnciphered)
{
    start(QStringLiteral("PMS1"), Config(QStringLiteral("QorAuthKey=\"plain-key\"")));
    ASSERT_FALSE(sink.mon.empty());
    // Compares the last monitor entry in full, so this text has to change together with the
    // driver's version number.
    EXPECT_EQ(sink.mon.back().value.toString(), QStringLiteral("Init ParseXmlClass (V3.12) --> done"));
    const QString stored = ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/XML"), QStringLiteral("QorAuthKey"));
    EXPECT_EQ(GetCryptTagId(Variant(stored)), 17);
    EXPECT_EQ(driver.security().authCrypt.KeyText, QStringLiteral("plain-key"));
    // A second driver initialised on the same configuration now finds the enciphered value. It
    // must recover the same plain key and leave the stored text alone; enciphering it once more
    // would break the comparison with stored below.
    ParseXmlClass again;
    again.SetParseEvt(&sink);
    ASSERT_TRUE(again.Init(col));
    EXPECT_EQ(again.security().authCrypt.KeyText, QStringLiteral("plain-key"));
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/XML"), QStringLiteral("QorAuthKey")), stored);
}

// Unlike the output of Config(), this text has no XmlPackEmptyAttr on PARSE, and it also lacks the
// QOR1, COMM and GENERAL elements.
TEST_F(XmlDriverTest, InitFailsWithoutARequiredOption)
{
    expectInitFails(QStringLiteral("PMS1"),
                    QStringLiteral("<QOR5><PMS1><PARSE FktLogo=\"XML\" XmlDecl=\"N\"><XML/></PARSE></PMS1></QOR5>"),
                    QStringLiteral("ParseXmlClass"));
}

// On receipt the suffix picks the cache: "_O" goes to XmlOut, "_I" to XmlIn. A name with neither
// goes to both and raises Parse_Global, yet the schema is still handed to the sink.
TEST_F(XmlDriverTest, ReceivedSchemasAreSortedByTheirNames)
{
    start(QStringLiteral("PMS1"));
    struct Case
    {
        const char *name;
        bool inOut;
        bool inIn;
        QList<qint32> errors;
    };
    const Case cases[] = {
        {"TestOneSchema_O", true, false, {}},
        {"TestTwoSchema_I", false, true, {}},
        {"TestThreeSchema", true, true, {Parse_Global}},
    };
    // One driver serves all three cases, so the caches keep growing. The names differ, which keeps
    // a schema from an earlier case from satisfying a later lookup.
    for (const Case &c : cases) {
        sink.errors.clear();
        sink.received.clear();
        const QString name = QLatin1String(c.name);
        driver.Received(XdrSchema(name, QStringLiteral("TestAction"), {QStringLiteral("RoomNum")}));
        // Index 0 is a valid cache position and a missing name gives a negative number, hence the
        // test for >= 0.
        EXPECT_EQ(driver.XmlOut()->GetSchemaNum(name) >= 0, c.inOut) << c.name;
        EXPECT_EQ(driver.XmlIn()->GetSchemaNum(name) >= 0, c.inIn) << c.name;
        EXPECT_EQ(sink.errorNumbers(), c.errors) << c.name;
        EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("Schema")})) << c.name;
    }
    // A schema the cache refuses is reported and not raised.
    sink.errors.clear();
    sink.received.clear();
    // The ElementType has no name, which is what makes the cache refuse this schema. Unlike the
    // Parse_Global case above, the document does not reach the sink.
    driver.Received(QStringLiteral("<Schema name=\"BrokenSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                   "<ElementType/></Schema>"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Parse);
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(XmlDriverTest, SchemaIsSentOnlyWhileTheLinkIsAlive)
{
    start(QStringLiteral("PMS1"));
    const QString schema = XdrSchema(QStringLiteral("TestOwnSchema_I"), QStringLiteral("TestOwn"),
                                     {QStringLiteral("RoomNum")});
    // In this file the second argument of send is given in the calls that must send nothing and
    // left out where a record goes out. Bit 64 is the one the pair test also looks for in the
    // result of a suppressed Send.
    send(schema, 16 | 64);
    EXPECT_TRUE(sink.sent.empty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_LinkState);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Send Schema not possible on LinkState:\"StartReq\""));
    // A refused schema must not stay behind in the cache, or the driver would know a schema that
    // the peer has not been given.
    EXPECT_LT(driver.XmlOut()->GetSchemaNum(QStringLiteral("TestOwnSchema_I")), 0);

    // Link state 0 is what lets the same schema through; the fixture's starting state is the
    // "StartReq" named in the error text.
    form.linkState = 0;
    send(schema);
    EXPECT_EQ(sentRoots(), QStringList({QStringLiteral("Schema")}));
    // Our own "_I" schema describes what we send.
    EXPECT_GE(driver.XmlOut()->GetSchemaNum(QStringLiteral("TestOwnSchema_I")), 0);
    // This is the reverse of receiving: an "_I" schema from the peer lands in XmlIn, while one we
    // send ourselves lands in XmlOut.
    EXPECT_LT(driver.XmlIn()->GetSchemaNum(QStringLiteral("TestOwnSchema_I")), 0);
}

// Follows the mode switch from start to end: a W3C schema turns it on, outgoing and incoming
// namespaces change with it, and a LinkDescription turns it off.
TEST_F(XmlDriverTest, W3cSchemaIsConvertedAndChangesTheNamespaces)
{
    start(QStringLiteral("PMS1"));
    // The namespace is in capitals here and in its usual spelling in the next test; both have to
    // be recognised as W3C schemas. The targetNamespace becomes the name under which the converted
    // schema is cached.
    driver.Received(QStringLiteral(
        "<schema xmlns=\"HTTP://WWW.W3.ORG/2001/XMLSCHEMA\" targetNamespace=\"RoomStatusSchema_O\">"
        "<element name=\"RoomStatus\"><complexType><attribute name=\"RoomNum\" type=\"string\"/>"
        "<attribute name=\"Status\" type=\"string\"/></complexType></element></schema>"));
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(driver.xsdMode(), 1);
    ASSERT_GE(driver.XmlOut()->GetSchemaNum(QStringLiteral("RoomStatusSchema_O")), 0);
    EXPECT_TRUE(driver.XmlOut()->GetSchemaNameXml(QStringLiteral("RoomStatusSchema_O"))
                    .contains(QStringLiteral("urn:schemas-microsoft-com:xml-data")));
    // The sink gets the root "Schema" with a capital S, so what is passed on is the converted
    // document and not the "schema" that came in.
    ASSERT_EQ(receivedRoots(), QStringList({QStringLiteral("Schema")}));

    // Outgoing documents lose "x-schema:", incoming ones get it back.
    send(QStringLiteral("<RoomStatus xmlns=\"x-schema:RoomStatusSchema_O\" RoomNum=\"12\" Status=\"1\"/>"));
    ASSERT_EQ(sink.sent.size(), 1u);
    // The quote directly before the name matters: a record that still carried "x-schema:" would
    // not contain this text.
    EXPECT_TRUE(sink.sent[0].record.contains(QStringLiteral("xmlns=\"RoomStatusSchema_O\"")))
        << sink.sent[0].record.toStdString();
    driver.XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("RoomStatusSchema_I"), QStringLiteral("RoomStatus"),
                                             {QStringLiteral("RoomNum"), QStringLiteral("Status")}));
    sink.received.clear();
    driver.Received(QStringLiteral("<RoomStatus xmlns=\"RoomStatusSchema_I\" RoomNum=\"12\" Status=\"2\"/>"));
    EXPECT_TRUE(sink.errors.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("x-schema:RoomStatusSchema_I")));

    // The next link description ends that mode.
    driver.Received(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\"/>"));
    EXPECT_EQ(driver.xsdMode(), 0);
    sink.sent.clear();
    send(QStringLiteral("<RoomStatus xmlns=\"x-schema:RoomStatusSchema_O\" RoomNum=\"12\" Status=\"1\"/>"));
    EXPECT_TRUE(sink.sent[0].record.contains(QStringLiteral("x-schema:RoomStatusSchema_O")));
}

// A failed conversion is reported with number 0 and an action text instead of one of the parser's
// error numbers. The mode must stay 0, otherwise later documents would lose their "x-schema:"
// prefix because of a schema that was thrown away.
TEST_F(XmlDriverTest, W3cSchemaThatDoesNotConvertIsIgnored)
{
    start(QStringLiteral("PMS1"));
    driver.Received(QStringLiteral("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><simpleType/></schema>"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, 0);
    EXPECT_EQ(sink.actions[0], QStringLiteral("Invalid Schema definition, Schema will be ignored"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(driver.xsdMode(), 0);
}

TEST_F(XmlDriverTest, LinkStartAliveAndEndWithAScriptedPms)
{
    start(QStringLiteral("PMS1"));
    // Time is virtual, so the document arrives while loop.advance runs. The 20 given there reaches
    // past the delay of 10.
    peer.push(QStringLiteral("<LinkStart Date=\"240101\" Time=\"101010\"/>"), 10);
    loop.advance(20);
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("LinkStart")}));
    // The stamp is Date followed by Time, "240101" and "101010" here. The LinkEnd at the end of
    // the test replaces it with that message's own values.
    EXPECT_EQ(driver.security().linkStamp, QStringLiteral("240101101010"));

    // The link description asks for a LinkPmsConf; every schema follows it.
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"2\"/>"));
    send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\" RequestType=\"2\"/>"));
    ASSERT_FALSE(sink.sent.empty());
    // The driver adds to the requested type on its way out: 2 + 2048 = 2050.
    EXPECT_TRUE(sink.sent[0].record.contains(QStringLiteral("RequestType=\"2050\""))) << sink.sent[0].record.toStdString();
    const qsizetype schemas = driver.XmlOut()->SchemaItemNum() + driver.XmlIn()->SchemaItemNum();
    // No schema is added in this test, so the count comes from what the caches hold after start.
    // With a count of 0 the two comparisons below would hold without one schema having been sent.
    EXPECT_GT(schemas, 0);
    EXPECT_EQ(qsizetype(sink.sent.size()), 1 + schemas);
    EXPECT_EQ(sentRoots().mid(1), QStringList(QList<QString>(schemas, QStringLiteral("Schema"))));

    sink.received.clear();
    // This confirmation has no Cryptogram. That is accepted without an error because the link
    // description holds no card schema.
    peer.push(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101012\" DefRef1=\"30\"/>"), 10);
    peer.push(QStringLiteral("<LinkAlive/>"), 20);
    loop.advance(25);
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("LinkPmsConf"), QStringLiteral("LinkAlive")}));
    EXPECT_TRUE(sink.errors.empty());
    // linkAllow is an optional that stays empty until the driver writes to it, so having no value
    // means the link was not held down.
    EXPECT_FALSE(form.linkAllow.has_value());

    peer.push(QStringLiteral("<LinkEnd Date=\"240101\" Time=\"121212\"/>"), 10);
    loop.advance(20);
    EXPECT_EQ(receivedRoots().last(), QStringLiteral("LinkEnd"));
    EXPECT_EQ(driver.security().linkStamp, QStringLiteral("240101121212"));
}

// Config() sets no QorAuthKey. With the card schema in the link description, the missing key must
// stop the message, hold the link down with -8 and raise a single error.
TEST_F(XmlDriverTest, CardLinkWithoutKeySendsNoLinkDescription)
{
    start(QStringLiteral("PMS1"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription/>"));
    driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
    send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101011\"/>"), 64);
    EXPECT_TRUE(sink.sent.empty());
    // value_or(0) lets an unset linkAllow fail the comparison instead of being read without a
    // value.
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    // The driver writes this hint into the configuration attribute where the key belongs.
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/XML"), QStringLiteral("QorAuthKey")),
              QStringLiteral("(QorAuthKey is needed)"));
}

// The same LinkAlive goes to either side of a card link that has no session key. It reaches the
// sink in both cases, but the PMS side alone reports an error and holds the link down.
TEST_F(XmlDriverTest, CardLinkAliveWithoutSessionKeyHoldsThePmsSideDown)
{
    for (const char *side : {"PMS1", "QOR1"}) {
        ParseXmlClass fresh;
        sink.errors.clear();
        // The form and the sink are shared by both passes, so what the PMS1 pass leaves in them
        // has to go before QOR1 is checked. The configuration is also built anew, since a driver
        // may write to it.
        form.linkAllow.reset();
        col.set(QStringLiteral("ObjName"), QString::fromLatin1(side));
        col.set(QStringLiteral("ObjForm"), Variant::object(&form));
        conf = std::make_unique<ConfFile>(Config());
        fresh.SetParseEvt(&sink);
        ASSERT_TRUE(fresh.Init(col));
        fresh.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"2\"/>"));
        fresh.XmlLinkDescription()->AddSchemaCache(CardSchema);
        sink.received.clear();
        fresh.Received(QStringLiteral("<LinkAlive/>"));
        EXPECT_EQ(sink.received.size(), 1) << side;
        if (QLatin1String(side) == QLatin1String("PMS1")) {
            EXPECT_EQ(form.linkAllow.value_or(0), -8);
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].descr,
                      QStringLiteral("No valid encryption key information received in LinkPmsConf.Cryptogram"));
            EXPECT_EQ(sink.errors[0].msgBox, 48);
        } else {
            EXPECT_FALSE(form.linkAllow.has_value()) << side;
            EXPECT_TRUE(sink.errors.empty()) << side;
        }
    }
}

// No card schema is loaded here, yet the link is held down: a Cryptogram that is present but
// unusable counts as an error, while a missing one passed in the scripted PMS test. The
// LinkPmsConf itself still reaches the sink.
TEST_F(XmlDriverTest, UnusableSessionKeyHoldsTheLinkDownAndTheRecordGoesOn)
{
    start(QStringLiteral("PMS1"));
    driver.Received(QStringLiteral("<LinkPmsConf Cryptogram=\"MorCryptXX|garbage\"/>"));
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_QorAuthKey);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Received unsupported Cryptogram in LinkPmsConf"));
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("LinkPmsConf")}));
}

TEST_F(XmlDriverTest, MalformedInputGetsNumberedErrorsAndTheLinkGoesOn)
{
    start(QStringLiteral("PMS1"));
    driver.XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("RoomStatusSchema_I"), QStringLiteral("RoomStatus"),
                                             {QStringLiteral("RoomNum")}));
    struct Case
    {
        const char *text;
        qint32 number;
    };
    // The cases are an unclosed tag, an empty text, a root that no cached schema describes and an
    // attribute its schema does not declare. The third has its own number, Parse_Schema; the
    // others count as XML errors.
    const Case cases[] = {
        {"<RoomStatus RoomNum=\"1\"", Xml_Parse},
        {"", Xml_Parse},
        {"<NoSuchAction RoomNum=\"1\"/>", Parse_Schema},
        {"<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" Unknown=\"1\"/>", Xml_Parse},
    };
    for (const Case &c : cases) {
        sink.errors.clear();
        driver.Received(QString::fromUtf8(c.text));
        ASSERT_EQ(sink.errors.size(), 1u) << c.text;
        EXPECT_EQ(sink.errors[0].number, c.number) << c.text;
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseXmlClass/Received")) << c.text;
        EXPECT_TRUE(sink.received.isEmpty()) << c.text;
    }
    // The link stays up and takes the next good document.
    driver.Received(QStringLiteral("<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" RoomNum=\"7\"/>"));
    EXPECT_EQ(receivedRoots(), QStringList({QStringLiteral("RoomStatus")}));
    EXPECT_FALSE(form.linkAllow.has_value());
    // Sending a broken document fails with its number and sends nothing.
    sink.errors.clear();
    send(QStringLiteral("<RoomStatus"), 64);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Xml_Parse}));
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:")));
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(XmlDriverTest, NonAsciiInputIsDecodedFromUtf8)
{
    start(QStringLiteral("PMS1"));
    driver.XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("GuestNoteSchema_I"), QStringLiteral("GuestNote"),
                                             {QStringLiteral("Text")}));
    const QByteArray utf8 = QStringLiteral("<GuestNote xmlns=\"x-schema:GuestNoteSchema_I\" Text=\"Caf\u00e9\"/>").toUtf8();
    // fromLatin1 makes one character of each byte, so the two UTF-8 bytes of "é" arrive as two
    // characters. The driver has to join them again, or Text would read "CafÃ©".
    driver.Received(QString::fromLatin1(utf8));
    ASSERT_EQ(sink.received.size(), 1);
    driver.XmlIn()->SelectRootElement();
    EXPECT_EQ(driver.XmlIn()->GetAttrNameVal(QStringLiteral("Text")).toString(), QStringLiteral("Caf\u00e9"));
}

// DataResyncOption, the request's RoomNum, whether it arrives within the
// window after LinkAlive, and whether it is passed on.
TEST_F(XmlDriverTest, DataResyncFilter)
{
    struct Case
    {
        int option;
        bool withRoom;
        bool late;
        bool passed;
    };
    // Option 0 passes a bare request. Option 1 drops it however late it comes, option 2 drops it
    // just within the window, and a RoomNum gets it through under both. For example {2, false,
    // true, true}: option 2, no room, after the window, passed on.
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, false}, {1, false, true, false}, {1, true, false, true},
        {2, false, false, false}, {2, false, true, true},  {2, true, false, true},
    };
    for (const Case &c : cases) {
        const QString where = QStringLiteral("option %1 room %2 late %3").arg(c.option).arg(c.withRoom).arg(c.late);
        ParseXmlClass fresh;
        RecordingParseSink events;
        conf = std::make_unique<ConfFile>(Config(QString(), QStringLiteral("DataResyncOption=\"%1\"").arg(c.option)));
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&form));
        form.linkState = -3;
        fresh.SetParseEvt(&events);
        ASSERT_TRUE(fresh.Init(col));
        fresh.XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("DataResyncSchema_I"), QStringLiteral("DataResync"),
                                                {QStringLiteral("RoomNum"), QStringLiteral("GuestNum")}));
        // A request that is dropped is answered by the driver itself with these two documents, so
        // their schemas belong in XmlOut. Their names are spelled with a small "r", unlike the
        // DataResync request.
        fresh.XmlOut()->AddSchemaCache(XdrSchema(QStringLiteral("DataresyncStartSchema_O"),
                                                 QStringLiteral("DataresyncStart"),
                                                 {QStringLiteral("Date"), QStringLiteral("Time")}));
        fresh.XmlOut()->AddSchemaCache(XdrSchema(QStringLiteral("DataresyncEndSchema_O"),
                                                 QStringLiteral("DataresyncEnd"),
                                                 {QStringLiteral("Date"), QStringLiteral("Time")}));
        // LinkAlive opens the window and is received while linkState is still -3; the state goes
        // to 0 before the request comes.
        fresh.Received(QStringLiteral("<LinkAlive/>"));
        form.linkState = 0;
        // The late cases move the clock on by 61 seconds. The loop is not reset between cases, so
        // the window has to be measured from this driver's own LinkAlive and not from the start of
        // the test.
        if (c.late)
            loop.advance(61 * 1000);
        // Removes the LinkAlive so that the count below covers the DataResync alone. events.sent
        // is not cleared, so a record sent in reply to LinkAlive would show up among the answers.
        events.received.clear();
        fresh.Received(c.withRoom ? QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" RoomNum=\"3\"/>")
                                  : QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\"/>"));
        EXPECT_TRUE(events.errors.empty()) << where.toStdString();
        EXPECT_EQ(events.received.size(), c.passed ? 1 : 0) << where.toStdString();
        QStringList answers;
        for (const auto &sent : events.sent)
            answers.append(RootOf(sent.record));
        EXPECT_EQ(answers, c.passed ? QStringList()
                                    : QStringList({QStringLiteral("DataresyncStart"), QStringLiteral("DataresyncEnd")}))
            << where.toStdString();
    }
}

// Both ends of one XML link in this program.
class XmlLinkPairTest : public LinkPairTest<ParseXmlClass>
{
protected:
    // Both sides are configured with the same QorCryptMeth. The two paths name the places of PMS1
    // and QOR1 in that one configuration, in this order.
    XmlLinkPairTest()
        : LinkPairTest(Config(QStringLiteral("QorCryptMeth=\"RsaDes3\""),
                              QStringLiteral("DataResyncOption=\"0\" QorCryptMeth=\"RsaDes3\"")),
                       QStringLiteral("./QOR5/PMS1/PARSE/XML"), QStringLiteral("./QOR5/QOR1/PARSE/XML"))
    {
        setUp(pms, pmsCol, pmsSink, QStringLiteral("PMS1"));
        setUp(dev, devCol, devSink, QStringLiteral("QOR1"));
    }
    // Called from the constructor for each end; it is not the SetUp of GoogleTest. The card schema
    // in the link description makes the link one that needs a key, and the copies in XmlIn and
    // XmlOut let either end receive and send CcAuthor.
    void setUp(ParseXmlClass &driver, ObjPropertyCol &col, RecordingParseSink &sink, const QString &name)
    {
        initSide(driver, col, sink, name);
        driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
        driver.XmlIn()->AddSchemaCache(CardSchema);
        driver.XmlOut()->AddSchemaCache(CardSchema);
    }
};

// The test carries each record from one driver to the other by hand: LinkDescription from pms to
// dev, LinkPmsConf back, then a card record. The order matters, because the session key exists on
// both sides only after LinkPmsConf has been received.
TEST_F(XmlLinkPairTest, SessionKeyIsAgreedAndCardDataTravelsEnciphered)
{
    qint32 result = 0;
    pms.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
    pms.Send(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" InterfaceFamily=\"PO\"/>"), result);
    EXPECT_EQ(result, 0);
    ASSERT_FALSE(pmsSink.sent.empty());
    // The description is the first record sent; schemas may follow it, and they are not handed to
    // dev here.
    const QString description = pmsSink.sent[0].record;
    EXPECT_TRUE(description.contains(QStringLiteral("Cryptogram=\"MorCrypt"))) << description.toStdString();
    EXPECT_EQ(pms.security().linkCrypt[LinkKey_RsaPriv].CryptKind, CryptKind_RsaPriv);

    dev.Received(description);
    ASSERT_EQ(devSink.received.size(), 1);
    // dev takes the description as its sink received it, and does so before it answers, just as
    // pms had its own loaded before sending.
    dev.XmlLinkDescription()->LoadXml(devSink.received.first());
    dev.Send(QStringLiteral("<LinkPmsConf Date=\"240101\" Time=\"101011\"/>"), result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(devSink.errors.empty()) << devSink.errors.front().descr.toStdString();
    ASSERT_EQ(devSink.sent.size(), 1u);
    const QString pmsConf = devSink.sent[0].record;
    EXPECT_TRUE(pmsConf.contains(QStringLiteral("Cryptogram=\"MorCrypt")));

    pms.Received(pmsConf);
    EXPECT_TRUE(pmsSink.errors.empty()) << pmsSink.errors.front().descr.toStdString();
    // Checked before the key texts are compared: two slots that were both still empty would hold
    // equal texts too.
    EXPECT_NE(pms.security().linkCrypt[LinkKey_Session].CryptKind, CryptKind_None);
    EXPECT_EQ(pms.security().linkCrypt[LinkKey_Session].KeyText, dev.security().linkCrypt[LinkKey_Session].KeyText);

    // Card data leaves enciphered, never shows in clear on the monitor, and
    // arrives plain.
    devSink.sent.clear();
    dev.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" RoomNum=\"5\" "
                            "CreditcardNum=\"4111111111111111\"/>"),
             result);
    ASSERT_EQ(devSink.sent.size(), 1u);
    const QString card = devSink.sent[0].record;
    EXPECT_FALSE(card.contains(QStringLiteral("4111111111111111"))) << card.toStdString();
    EXPECT_FALSE(devSink.sent[0].mon.contains(QStringLiteral("4111111111111111")));
    pmsSink.received.clear();
    pms.Received(card);
    ASSERT_EQ(pmsSink.received.size(), 1);
    EXPECT_TRUE(pmsSink.received[0].contains(QStringLiteral("CreditcardNum=\"4111111111111111\"")))
        << pmsSink.received[0].toStdString();

    // LinkEnd ends the session: a link with a key then sends no card data
    // in clear and takes none; the monitor says why.
    dev.Send(QStringLiteral("<LinkEnd Date=\"240101\" Time=\"111111\"/>"), result);
    // The sender drops its session key as soon as its own LinkEnd has gone out.
    EXPECT_EQ(dev.security().linkCrypt[LinkKey_Session].CryptKind, CryptKind_None);
    devSink.sent.clear();
    // result is filled by reference, so it is cleared to make sure that bit 64 comes from the next
    // Send.
    result = 0;
    dev.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" RoomNum=\"5\" "
                            "CreditcardNum=\"4111111111111111\"/>"),
             result);
    EXPECT_TRUE(devSink.sent.empty());
    EXPECT_NE(result & 64, 0);
    ASSERT_FALSE(devSink.mon.empty());
    EXPECT_TRUE(devSink.mon.back().value.toString().startsWith(QStringLiteral("Card data not sent in clear")));
    // dev's LinkEnd was not handed over, so pms ends its session by sending one of its own. After
    // that it must drop a card record that arrives in clear.
    pms.Send(QStringLiteral("<LinkEnd Date=\"240101\" Time=\"111112\"/>"), result);
    pmsSink.received.clear();
    pms.Received(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" RoomNum=\"5\" "
                                "CreditcardNum=\"4111111111111111\"/>"));
    EXPECT_TRUE(pmsSink.received.isEmpty());
}

} // namespace

namespace {

TEST_F(XmlDriverTest, MonitorTextOfARecordHasItsCardDataMasked)
{
    start(QStringLiteral("PMS1"));
    const QString record = QStringLiteral("<CcAuthor RoomNum=\"5\" CreditcardNum=\"4111111111111111\"/>");
    const QString shown = driver.GetMonMask(Variant(record));
    // An empty text would pass the next check without any masking, so it is ruled out first.
    // RoomNum must stay readable, which shows that the card value is hidden and not the whole
    // record.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QStringLiteral("4111111111111111"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("RoomNum=\"5\"")));
}

TEST_F(XmlDriverTest, SimulationEntriesSendAndFeedTheEditedSample)
{
    start(QStringLiteral("PMS1"));
    // Sets the state through the Qt property LinkState, where the other tests write the member
    // linkState.
    form.setProperty("LinkState", qint32(0));
    ScriptedRecordEntry entry;
    // WriteSimRec and ReadSimRec count schemas from 1 and GetSchemaName from 0, so entry 1 belongs
    // to name 0. Likewise SchemaItemNum() + 1 is the first number past the cache: with five
    // schemas, 6.
    qint16 first = 1;
    const QString schema = driver.XmlOut()->GetSchemaName(0);
    driver.WriteSimRec(first);
    ASSERT_EQ(entry.shown.size(), 1);
    EXPECT_TRUE(entry.shown[0].contains(QStringLiteral("x-schema:") + schema)) << entry.shown[0].toStdString();
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(RootOf(sink.sent.back().record), RootOf(entry.shown[0]));

    // Cancel sends nothing; a schema past the cache shows no window.
    const size_t sent = sink.sent.size();
    // An empty text from the edit function stands for Cancel.
    entry.edit = [](const QString &) { return QString(); };
    driver.WriteSimRec(first);
    qint16 past = qint16(driver.XmlOut()->SchemaItemNum() + 1);
    driver.WriteSimRec(past);
    EXPECT_EQ(sink.sent.size(), sent);
    // The cancelled window adds one to the earlier count and the number past the cache adds none:
    // 1 + 1 = 2.
    EXPECT_EQ(entry.shown.size(), 2);

    // A received sample goes up the driver's own receive road.
    entry.edit = {};
    driver.ReadSimRec(first);
    ASSERT_EQ(entry.shown.size(), 3);
    ASSERT_FALSE(sink.received.empty());
    EXPECT_EQ(RootOf(sink.received.back()), RootOf(entry.shown[2]));
}

} // namespace
