// The Ludra XML link driver driven through its sink on virtual time with a
// scripted PMS.
#include "LinkDriverFixture.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "core/QorErrorModule.h"
#include "pmslink/ParseXML_LudraClass.h"

#include <QObject>
#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// The test builder, not the schema class of the same name.
using qortest::XdrSchema;

// Builds the configuration for one link object. The name in obj serves as both opening and closing
// tag, so it must be a valid XML element name, and start() must be given the same name as objName
// for the driver to be set up from this section.
QString Config(const QString &ludraAttrs = QString(), const QString &obj = QStringLiteral("PMS1"))
{
    // Attributes named by the test take the place of the defaults listed here: with
    // Enable_UTF8="Y" passed in, the default "N" must not appear as well, since XML forbids the
    // same attribute twice in one element.
    const QString attrs =
        WithDefaultAttrs(ludraAttrs, {"Enable_UTF8=\"N\"", "QorNum=\"3\"", "CcDecSeparator=\".\"", "CcMerchantId=\"\"",
                                      "MaxTrack2Length=\"-1\"", "QorCryptMeth=\"RsaAes|RsaPad:OAEP\""});
    // The two-argument arg() replaces both markers in a single pass, so a percent sign inside
    // attrs is not taken for another marker.
    return QStringLiteral("<QOR5><QOR1/><%1><PARSE FktLogo=\"LUDRA\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\"><LUDRA %2/>"
                          "</PARSE><COMM Layer1=\"TCP_SVR\"/></%1><GENERAL/></QOR5>")
        .arg(obj, attrs);
}

// An attribute of a record as it went on the wire.
QString WireAttr(const QString &wire, const QString &name)
{
    // The word boundary keeps a short name from matching the tail of a longer one: asking for Num
    // does not find RoomNum. The value ends at the next double quote.
    const QRegularExpression attr(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    // Without a match captured(1) is an empty string, so a missing attribute and an empty one look
    // the same to the caller.
    return attr.match(wire).captured(1);
}

// Holds one driver together with its configuration, host form and recording sink. The driver is
// replaced by each start(), while the form and the sink live as long as the test and keep what
// earlier drivers left in them.
class LudraDriverTest : public VirtualTimeTest
{
protected:
    // The regional settings are shared by the whole process. Restoring them in the destructor also
    // covers tests that leave early through a failed ASSERT, so a decimal comma does not leak into
    // the next test.
    ~LudraDriverTest() override { RegionalSettings::setCurrent(savedSettings); }
    // Sets up a new driver on a new configuration and may be called several times in one test. The
    // schema caches and the link description belong to the driver, so tests load them again after
    // each call. A failed ASSERT in here leaves only this helper, not the calling test.
    void start(const QString &config = Config(), const QString &objName = QStringLiteral("PMS1"))
    {
        // Dropping the old configuration first makes sure it is destroyed before the new one is
        // built. Plain assignment would construct the new object while the old one still exists
        // and destroy the old one afterwards.
        conf.reset();
        conf = std::make_unique<ConfFile>(config);
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), Variant::object(&form));
        form.linkState = 0;
        driver = std::make_unique<ParseXML_LudraClass>();
        // The sink has to be attached before Init, because Init already reports through it.
        driver->SetParseEvt(&sink);
        ASSERT_TRUE(driver->Init(col));
        // Only the monitor lines of Init are dropped. Sent and received records and errors stay
        // from an earlier driver, so a test that calls start() again clears those it counts.
        sink.mon.clear();
    }
    // Send works with the outgoing document and Received with the incoming one, each with its own
    // schema cache. A record that is to travel both ways needs its schema in both.
    void addBoth(const QString &schema)
    {
        driver->XmlOut()->AddSchemaCache(schema);
        driver->XmlIn()->AddSchemaCache(schema);
    }
    // Sends one document, checks the result code and returns the last record that reached the
    // sink, or an empty string if none did. One Send can give several records, as a link
    // description does; the earlier ones are then still in sink.sent.
    QString sendOne(const QString &xml, qint32 expectResult = 0)
    {
        sink.sent.clear();
        qint32 result = 0;
        driver->Send(xml, result);
        EXPECT_EQ(result, expectResult) << xml.toStdString();
        return sink.sent.empty() ? QString() : sink.sent.back().record;
    }
    // Reads from the driver's incoming document, not from the event in the sink, so it shows the
    // record loaded last, after the driver has converted or completed its attributes. The root is
    // selected first because the document keeps a current position.
    QString receivedAttr(const QString &name)
    {
        XmlDocClass *in = driver->XmlIn();
        in->SelectRootElement();
        return in->GetAttrNameVal(name).toString();
    }
    // Changes only the two separators on a copy of the current settings. The group separator is
    // moved to the dot so that it does not clash with the decimal comma.
    static void useDecimalComma()
    {
        RegionalSettings s = RegionalSettings::current();
        s.decimalSeparator = QStringLiteral(",");
        s.groupSeparator = QStringLiteral(".");
        RegionalSettings::setCurrent(s);
    }

    // Taken while the fixture is constructed, before a test body can change the settings; the
    // destructor puts this copy back.
    const RegionalSettings savedSettings = RegionalSettings::current();
    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    qortest::FakeDriverHost form;
    std::unique_ptr<ParseXML_LudraClass> driver;
    RecordingParseSink sink;
    // The lambda captures the fixture and looks up the driver at the time of the call, so bytes
    // reach the current driver even after start() has replaced it. A driver must exist before
    // anything is delivered.
    ScriptedPeer peer{[this](const QString &bytes) { driver->Received(bytes); }};
};

// Init is called by hand here because start() clears the monitor lines that this test wants to
// see. The version message has to be the last one Init shows.
TEST_F(LudraDriverTest, InitShowsItsVersion)
{
    conf = std::make_unique<ConfFile>(Config());
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    ParseXML_LudraClass fresh;
    fresh.SetParseEvt(&sink);
    ASSERT_TRUE(fresh.Init(col));
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_EQ(sink.mon.back().value.toString(), QStringLiteral("Init ParseXML_LudraClass (V3.8) --> done"));
}

// Characters on the wire are bytes held one per QChar, which is why the test goes through
// fromLatin1. With UTF-8 off, a character outside ASCII leaves as a character reference; with it
// on, as its UTF-8 bytes.
TEST_F(LudraDriverTest, Utf8OnTheWire)
{
    const QString note = XdrSchema(QStringLiteral("GuestNoteSchema_I"), QStringLiteral("GuestNote"),
                                   {QStringLiteral("Text")});
    const QString record = QStringLiteral("<GuestNote xmlns=\"x-schema:GuestNoteSchema_I\" Text=\"Caf\u00e9\"/>");
    start(Config(QStringLiteral("Enable_UTF8=\"N\"")));
    addBoth(note);
    const QString escaped = sendOne(record);
    // The character é is code point 233, hex E9. The comparison ignores case so that the hex
    // digits may be written either way.
    EXPECT_TRUE(escaped.contains(QStringLiteral("Caf&#xE9;"), Qt::CaseInsensitive)) << escaped.toStdString();

    start(Config(QStringLiteral("Enable_UTF8=\"Y\"")));
    addBoth(note);
    const QString wire = sendOne(record);
    // In UTF-8 the same é is the two bytes C3 A9, seen here as two separate characters.
    EXPECT_TRUE(wire.contains(QString::fromLatin1("Caf\xC3\xA9"))) << wire.toStdString();

    // Incoming UTF-8 bytes are decoded through the link's decoder; bytes
    // that are no UTF-8 get a numbered error and the link goes on.
    sink.received.clear();
    peer.push(QString::fromLatin1(record.toUtf8()), 10);
    // In Latin-1 the é is the single byte E9. In UTF-8 that byte opens a three-byte sequence, but
    // a quotation mark follows, so the record cannot be decoded.
    peer.push(QString::fromLatin1(record.toLatin1()), 20);
    peer.push(QString::fromLatin1(record.toUtf8()), 30);
    // Moves the virtual clock past the pushes at 10, 20 and 30. Two of the three records arrive
    // and the middle one leaves the error, so the attribute read below comes from the third.
    loop.advance(40);
    ASSERT_EQ(sink.received.size(), 2);
    EXPECT_EQ(receivedAttr(QStringLiteral("Text")), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_InvAttrValue}));
    // A record cut inside a character is refused whole; the next one is
    // not spoilt by the left-over byte.
    const QByteArray bytes = record.toUtf8();
    // The cut keeps the lead byte C3 and loses A9. If the decoder kept that byte for the next
    // call, the complete record sent afterwards would begin with a broken character.
    const QByteArray cut = bytes.left(bytes.indexOf('\xC3') + 1);
    sink.errors.clear();
    driver->Received(QString::fromLatin1(cut));
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_InvAttrValue}));
    driver->Received(QString::fromLatin1(bytes));
    // Counts on from the two records above, as sink.received was not cleared in between.
    EXPECT_EQ(sink.received.size(), 3);
    EXPECT_EQ(receivedAttr(QStringLiteral("Text")), QStringLiteral("Caf\u00e9"));
}

// With a decimal comma in the regional settings, amounts of card actions are turned into the
// link's separator on the way out and back again on the way in. An empty separator or an action
// that is not a card action leaves the amount alone.
TEST_F(LudraDriverTest, CardAmountsInTheLinksDecimalForm)
{
    useDecimalComma();
    const QString author = XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                                     {QStringLiteral("TotalAmount"), QStringLiteral("MerchantId")});
    const QString post = XdrSchema(QStringLiteral("PostChargeSchema_I"), QStringLiteral("PostCharge"),
                                   {QStringLiteral("TotalAmount")});
    struct Case
    {
        const char *separator;
        const char *schemaName;
        const char *element;
        const char *outgoing; // our amount, as it leaves
        const char *onWire;
        const char *incoming; // as it arrives from the link
    };
    // In the first row 12,50 leaves as 12.50 and an arriving 12.50 becomes 12,50. The second row
    // has no separator configured and the third is a PostCharge, so there 12,50 leaves and 12.50
    // arrives unchanged.
    const Case cases[] = {
        {".", "CcAuthorSchema_I", "CcAuthor", "12,50", "12.50", "12,50"},
        {"", "CcAuthorSchema_I", "CcAuthor", "12,50", "12,50", "12.50"},
        {".", "PostChargeSchema_I", "PostCharge", "12,50", "12,50", "12.50"},
    };
    for (const Case &c : cases) {
        start(Config(QStringLiteral("CcDecSeparator=\"%1\" CcMerchantId=\"M77\"").arg(QLatin1String(c.separator))));
        addBoth(author);
        addBoth(post);
        const QString where = QStringLiteral("%1 %2").arg(QLatin1String(c.separator), QLatin1String(c.element));
        const QString wire = sendOne(QStringLiteral("<%1 xmlns=\"x-schema:%2\" TotalAmount=\"12,50\"/>")
                                         .arg(QLatin1String(c.element), QLatin1String(c.schemaName)));
        EXPECT_TRUE(wire.contains(QStringLiteral("TotalAmount=\"%1\"").arg(QLatin1String(c.onWire))))
            << where.toStdString() << wire.toStdString();
        sink.received.clear();
        driver->Received(QStringLiteral("<%1 xmlns=\"x-schema:%2\" TotalAmount=\"12.50\"/>")
                             .arg(QLatin1String(c.element), QLatin1String(c.schemaName)));
        ASSERT_EQ(sink.received.size(), 1) << where.toStdString();
        EXPECT_EQ(receivedAttr(QStringLiteral("TotalAmount")), QLatin1String(c.incoming)) << where.toStdString();
    }
    // The default merchant id goes into card actions that carry none.
    start(Config(QStringLiteral("CcMerchantId=\"M77\"")));
    addBoth(author);
    // The schema declares MerchantId, so the driver can add the attribute to a record that came
    // without it. The record after this one brings its own value, which must win over the
    // configured M77.
    driver->Received(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" TotalAmount=\"1.00\"/>"));
    EXPECT_EQ(receivedAttr(QStringLiteral("MerchantId")), QStringLiteral("M77"));
    driver->Received(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" MerchantId=\"OWN\"/>"));
    EXPECT_EQ(receivedAttr(QStringLiteral("MerchantId")), QStringLiteral("OWN"));
}

// The Cryptogram of the PMS's LinkPmsConf and the session key it gives.
TEST_F(LudraDriverTest, SessionKeyFromTheKeyPoolAndTheBase64Forms)
{
    const QString poolTag = GetCryptTag(12);
    qint16 index99 = 99;
    // The expected keys are computed directly from the pool number and index, to compare with what
    // the driver derives from a Cryptogram of the form tag, pool, semicolon, index.
    const QString key99 = Des3GetIdxKey(0, index99);
    qint16 index7 = 7;
    const QString key7 = Des3GetIdxKey(20, index7);
    ASSERT_FALSE(key99.isEmpty());
    struct Case
    {
        QString cryptogram;
        qint32 kind;      // crypt kind afterwards
        QString keyText;  // key text afterwards
        qint32 error;     // number reported, 0 none
        bool passedOn;
    };
    // Index 150 must give the same key as index 99, so an index beyond the range still yields a
    // key. A fraction, pool 5 and untagged text give no key and an error, yet the LinkPmsConf is
    // passed on; a negative or non-numeric index stops it. Without a Cryptogram there is neither
    // key nor error.
    const Case cases[] = {
        {poolTag + QStringLiteral("0;150"), CryptKind_Des3, key99, 0, true},
        {poolTag + QStringLiteral("20;7"), CryptKind_Des3, key7, 0, true},
        {poolTag + QStringLiteral("0;7.5"), CryptKind_None, QString(), Parse_QorAuthKey, true},
        {poolTag + QStringLiteral("5;1"), CryptKind_None, QString(), Parse_QorAuthKey, true},
        {poolTag + QStringLiteral("0;-1"), CryptKind_None, QString(), Parse_NotSupported, false},
        {poolTag + QStringLiteral("0;x"), CryptKind_None, QString(), Parse_InvAttrValue, false},
        {QStringLiteral("MorCrypt0S|abc"), CryptKind_Base64, QStringLiteral("0"), 0, true},
        {QStringLiteral("MorCrypt1S|abc"), CryptKind_Base64, QStringLiteral("1"), 0, true},
        {QStringLiteral("plain text"), CryptKind_None, QString(), Parse_QorAuthKey, true},
        {QString(), CryptKind_None, QString(), 0, true},
    };
    for (const Case &c : cases) {
        start();
        sink.received.clear();
        sink.errors.clear();
        // The empty case leaves the attribute out altogether instead of sending it empty.
        driver->Received(c.cryptogram.isEmpty() ? QStringLiteral("<LinkPmsConf/>")
                                                : QStringLiteral("<LinkPmsConf Cryptogram=\"%1\"/>").arg(c.cryptogram));
        const CryptParamRec &session = driver->security().linkCrypt[LinkKey_Session];
        EXPECT_EQ(session.CryptKind, c.kind) << c.cryptogram.toStdString();
        // After an error that left no key the text is not compared, because only the crypt kind
        // None matters then.
        if (c.error == 0 || c.kind != CryptKind_None) {
            EXPECT_EQ(session.KeyText, c.keyText) << c.cryptogram.toStdString();
        }
        EXPECT_EQ(sink.errorNumbers(), c.error ? QList<qint32>({c.error}) : QList<qint32>()) << c.cryptogram.toStdString();
        EXPECT_EQ(sink.received.size(), c.passedOn ? 1 : 0) << c.cryptogram.toStdString();
    }
    // Card data then travels enciphered with the pool key and comes back plain.
    start();
    addBoth(XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"), {QStringLiteral("CreditcardNum")}));
    driver->Received(QStringLiteral("<LinkPmsConf Cryptogram=\"%1\"/>").arg(poolTag + QStringLiteral("0;150")));
    const QString wire = sendOne(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" "
                                                "CreditcardNum=\"4111111111111111\"/>"));
    EXPECT_FALSE(wire.contains(QStringLiteral("4111111111111111"))) << wire.toStdString();
    // The monitor text that goes with the record must not show the card number either, not just
    // the wire.
    EXPECT_FALSE(sink.sent.back().mon.contains(QStringLiteral("4111111111111111")));
    sink.received.clear();
    // The driver's own record is fed back to it. The session key serves both directions, so the
    // incoming side can decipher what the outgoing side enciphered.
    driver->Received(wire);
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(receivedAttr(QStringLiteral("CreditcardNum")), QStringLiteral("4111111111111111"));
}

// The RequestType of the link description is a set of bits that decides which DefRef values the
// LinkPmsConf carries once it has been received. Values that were asked for but not sent are
// filled with defaults.
TEST_F(LudraDriverTest, LinkPmsConfGetsWhatTheLinkDescriptionAskedFor)
{
    struct Case
    {
        int requestType;
        const char *received; // attributes of the LinkPmsConf
        const char *defRef1;
        const char *defRef2;
        const char *defRef4;
    };
    // Bit 0x02 asks for the first part of DefRef1 and 0x80 for the second, so "30|45" gives 30, or
    // 45. With both bits a single 30 serves twice, as "30|30", and nothing received gives "90|90".
    // In the 0x24 rows a received DefRef2 is kept or defaults to 3.0, while DefRef4 becomes 3.8
    // even where 9.9 arrived.
    const Case cases[] = {
        {0x82, "DefRef1=\"30\"", "30|30", "", ""},
        {0x02, "DefRef1=\"30|45\"", "30", "", ""},
        {0x80, "DefRef1=\"30|45\"", "45", "", ""},
        {0x82, "", "90|90", "", ""},
        {0, "", "", "", ""},
        {0x24, "DefRef2=\"5.1\" DefRef4=\"9.9\"", "", "5.1", "3.8"},
        {0x24, "", "", "3.0", "3.8"},
    };
    for (const Case &c : cases) {
        start();
        // The description must be loaded before the record arrives, as the driver looks up the
        // requested bits there. The number is written in decimal: 0x82 goes in as 130.
        driver->XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"%1\"/>").arg(c.requestType));
        driver->Received(QStringLiteral("<LinkPmsConf %1/>").arg(QLatin1String(c.received)));
        const QString where = QStringLiteral("%1 %2").arg(c.requestType).arg(QLatin1String(c.received));
        EXPECT_EQ(receivedAttr(QStringLiteral("DefRef1")), QLatin1String(c.defRef1)) << where.toStdString();
        EXPECT_EQ(receivedAttr(QStringLiteral("DefRef2")), QLatin1String(c.defRef2)) << where.toStdString();
        EXPECT_EQ(receivedAttr(QStringLiteral("DefRef4")), QLatin1String(c.defRef4)) << where.toStdString();
    }
}

// MaxTrack2Length limits the Track2 of an outgoing KeyAnswer. Zero empties it, while a negative
// value such as the default -1 means no limit; the two must not be confused.
TEST_F(LudraDriverTest, Track2OfAKeyAnswerIsCut)
{
    const QString track2 = QStringLiteral("1234567890123456789012345678901234567");
    struct Case
    {
        int maxLength;
        QString expected;
    };
    // The track has 37 characters, so a limit of 16 really cuts it, and -1 must bring back all 37.
    const Case cases[] = {{16, track2.left(16)}, {0, QString()}, {-1, track2}};
    for (const Case &c : cases) {
        start(Config(QStringLiteral("MaxTrack2Length=\"%1\"").arg(c.maxLength)));
        addBoth(XdrSchema(QStringLiteral("KeyAnswerSchema_I"), QStringLiteral("KeyAnswer"),
                          {QStringLiteral("RoomNum"), QStringLiteral("Track2")}));
        const QString wire = sendOne(
            QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" RoomNum=\"1\" Track2=\"%1\"/>").arg(track2));
        static const QRegularExpression track(QStringLiteral("Track2=\"([^\"]*)\""));
        EXPECT_EQ(track.match(wire).captured(1), c.expected) << c.maxLength << wire.toStdString();
    }
}

TEST_F(LudraDriverTest, LinkDescriptionIsCompletedAndFollowedByTheSchemasAndTheDataResyncDefault)
{
    InitFktLogoList();
    start();
    // Each schema goes into one cache only, DataResync into the outgoing and GuestIn into the
    // incoming one. This lets the test tell both caches apart in the records that follow the
    // description.
    driver->XmlOut()->AddSchemaCache(XdrSchema(QStringLiteral("DataResyncSchema_I"), QStringLiteral("DataResync"),
                                               {QStringLiteral("RoomNum"), QStringLiteral("RequestType")}));
    driver->XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestIn"),
                                              {QStringLiteral("RoomNum")}));
    driver->XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription/>"));
    // Nothing has been derived yet: the request type stays 0 until the link description is sent.
    EXPECT_EQ(driver->dataResyncRequestType(), 0);
    sendOne(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" FktLogo=\"LUDRA\"/>"));
    // One Send gives three records in a fixed order: the completed description, then the outgoing
    // schema, then the incoming one.
    ASSERT_EQ(sink.sent.size(), 3u);
    const QString description = sink.sent[0].record;
    EXPECT_EQ(WireAttr(description, QStringLiteral("QorNum")), QStringLiteral("3"));
    EXPECT_GT(WireAttr(description, QStringLiteral("ProcessId")).toLongLong(), 0);
    EXPECT_EQ(WireAttr(description, QStringLiteral("RequestType")), QStringLiteral("2048"));
    EXPECT_EQ(WireAttr(description, QStringLiteral("FktLogo")), ConvFktLogo(QStringLiteral("LUDRA"), 1, 2));
    EXPECT_TRUE(sink.sent[1].record.contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_TRUE(sink.sent[2].record.contains(QStringLiteral("GuestInSchema_O")));
    // Check-ins without check-outs: the DataResync asks for Hard + GuestIn + RoomEquipment.
    EXPECT_EQ(driver->dataResyncRequestType(), 44);
    EXPECT_EQ(WireAttr(sendOne(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\"/>")),
                       QStringLiteral("RequestType")),
              QStringLiteral("44"));
    // A RequestType already in the record is kept; the derived 44 is a default for records without
    // one.
    EXPECT_EQ(WireAttr(sendOne(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" RequestType=\"8\"/>")),
                       QStringLiteral("RequestType")),
              QStringLiteral("8"));
    // A schema sent later moves it: with check-outs too, 296.
    sendOne(XdrSchema(QStringLiteral("GuestOutSchema_I"), QStringLiteral("GuestOut"), {QStringLiteral("RoomNum")}));
    // The schemas go through Send here, not straight into a cache, and sending them makes the
    // driver work out the request type again. 296 is 256 + 32 + 8, so compared with 44 the 4 gives
    // way to 256.
    sendOne(XdrSchema(QStringLiteral("GuestOutSchema_O"), QStringLiteral("GuestOut"), {QStringLiteral("RoomNum")}));
    EXPECT_EQ(driver->dataResyncRequestType(), 296);
}

// Each broken record must give exactly one error with a number and the source Received, and no
// event. The driver must then still accept a correct record.
TEST_F(LudraDriverTest, MalformedInputGetsNumberedErrorsAndTheLinkGoesOn)
{
    start();
    addBoth(XdrSchema(QStringLiteral("RoomStatusSchema_I"), QStringLiteral("RoomStatus"), {QStringLiteral("RoomNum")}));
    // In turn a tag that is never closed, empty input, an action without a known schema, and an
    // attribute its schema does not declare.
    const char *const broken[] = {"<RoomStatus RoomNum=\"1\"", "", "<NoSuchAction/>",
                                  "<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" Other=\"1\"/>"};
    for (const char *text : broken) {
        sink.errors.clear();
        driver->Received(QString::fromUtf8(text));
        ASSERT_EQ(sink.errors.size(), 1u) << text;
        EXPECT_NE(sink.errors[0].number, 0) << text;
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseXML_LudraClass/Received")) << text;
    }
    EXPECT_TRUE(sink.received.isEmpty());
    driver->Received(QStringLiteral("<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" RoomNum=\"2\"/>"));
    EXPECT_EQ(sink.received.size(), 1);
    // A card link whose PMS gave no session key by LinkAlive is held down.
    driver->XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription/>"));
    // The card schema goes into the link description's own cache, which is enough to make this a
    // card link. LinkAlive is then the point at which a missing session key is noticed.
    driver->XmlLinkDescription()->AddSchemaCache(
        XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"), {QStringLiteral("CreditcardNum")}));
    sink.errors.clear();
    driver->Received(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    // The LinkAlive itself is still passed on, as the second event after the RoomStatus, although
    // the link is held with -8. An unset linkAllow would read as 0 above.
    EXPECT_EQ(sink.received.size(), 2);
}

// An action that does not hold to its schema, or names one that is not in
// the cache, is not dropped without a word: the loading of the incoming
// document refuses it, reported with the loading's number and text and no
// event for it, and the link takes the next record.
struct UnheldActionCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char *name;
    const char *record;
    qint32 number;
    // A fragment that the error description must contain, in quotes as it stands there, which ties
    // the error to the offending name.
    const char *text;
};

class LudraUnheldActionTest : public LudraDriverTest, public ::testing::WithParamInterface<UnheldActionCase>
{};

// Runs once per case with a new fixture, so the sink starts empty. The correct record at the end
// must add one event and no further error, which shows that the refused document left nothing
// behind.
TEST_P(LudraUnheldActionTest, IsReportedAndNotHandedOn)
{
    const UnheldActionCase &c = GetParam();
    start();
    addBoth(XdrSchema(QStringLiteral("RoomStatusSchema_I"), QStringLiteral("RoomStatus"), {QStringLiteral("RoomNum")}));
    driver->Received(QString::fromUtf8(c.record));
    EXPECT_TRUE(sink.received.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, c.number);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseXML_LudraClass/Received"));
    EXPECT_TRUE(sink.errors[0].descr.contains(QString::fromUtf8(c.text))) << sink.errors[0].descr.toStdString();
    driver->Received(QStringLiteral("<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" RoomNum=\"2\"/>"));
    EXPECT_EQ(sink.received.size(), 1);
    EXPECT_EQ(sink.errors.size(), 1u);
}

// An undeclared attribute or child element counts as a parse error, while a namespace whose schema
// is not in the cache has its own number, Xml_Schema. The last case uses RoomMoveSchema_I, which
// the test does not load.
INSTANTIATE_TEST_SUITE_P(
    LudraDriverTest, LudraUnheldActionTest,
    ::testing::Values(
        UnheldActionCase{"AnAttributeTheSchemaDoesNotDeclare",
                         "<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" Other=\"1\"/>", Xml_Parse, "'Other'"},
        UnheldActionCase{"AnElementTheSchemaDoesNotDeclare",
                         "<RoomStatus xmlns=\"x-schema:RoomStatusSchema_I\" RoomNum=\"1\"><X/></RoomStatus>", Xml_Parse,
                         "'X'"},
        UnheldActionCase{"ASchemaThatIsNotInTheCache",
                         "<RoomStatus xmlns=\"x-schema:RoomMoveSchema_I\" RoomNum=\"1\"/>", Xml_Schema,
                         "'x-schema:RoomMoveSchema_I'"}),
    [](const ::testing::TestParamInfo<UnheldActionCase> &info) { return std::string(info.param.name); });

TEST_F(LudraDriverTest, KeyPoolLinkOffersAPoolKeyAndCardLinkWithoutKeyWaits)
{
    InitFktLogoList();
    const QString card = XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                                   {QStringLiteral("CreditcardNum")});
    // Without a key a link whose schemas carry card data does not start.
    start();
    driver->XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription/>"));
    driver->XmlLinkDescription()->AddSchemaCache(card);
    // The refused description must return 64 and put nothing on the wire, not even its schemas.
    EXPECT_TRUE(sendOne(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" FktLogo=\"LUDRA\"/>"), 64)
                    .isEmpty());
    EXPECT_EQ(form.linkAllow.value_or(0), -8);
    EXPECT_EQ(sink.errorNumbers(), QList<qint32>({Parse_QorAuthKey}));
    // The driver also writes a note into the configuration, in the place where the key belongs.
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/LUDRA"), QStringLiteral("QorAuthKey")),
              QStringLiteral("(QorAuthKey is needed)"));

    // With a key and the pool method the link description offers a pool key.
    form.linkAllow.reset();
    sink.errors.clear();
    start(Config(QStringLiteral("QorAuthKey=\"link-key\" QorCryptMeth=\"Des3Idx_Ludra_1\"")));
    // The key was configured as plain text. After Init the configuration holds a tagged form with
    // id 17 in its place.
    EXPECT_EQ(GetCryptTagId(Variant(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/LUDRA"), QStringLiteral("QorAuthKey")))),
              17);
    driver->XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription/>"));
    driver->XmlLinkDescription()->AddSchemaCache(card);
    sendOne(QStringLiteral("<LinkDescription Date=\"240101\" Time=\"101010\" FktLogo=\"LUDRA\"/>"));
    ASSERT_FALSE(sink.sent.empty()) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    // The Cryptogram offered carries tag 12, the same kind the driver accepts in a LinkPmsConf.
    EXPECT_EQ(GetCryptTagId(Variant(WireAttr(sink.sent[0].record, QStringLiteral("Cryptogram")))), 12)
        << sink.sent[0].record.toStdString();
    EXPECT_EQ(driver->security().authCrypt.CryptKind, CryptKind_Des3);
    EXPECT_TRUE(sink.errors.empty());
    // LinkEnd ends any session key.
    driver->Received(QStringLiteral("<LinkPmsConf Cryptogram=\"%1\"/>").arg(GetCryptTag(12) + QStringLiteral("0;3")));
    EXPECT_EQ(driver->security().linkCrypt[LinkKey_Session].CryptKind, CryptKind_Des3);
    // Here LinkEnd is sent by our side. The check just before makes sure that there was a session
    // key to end.
    sendOne(QStringLiteral("<LinkEnd Date=\"240101\" Time=\"111111\"/>"));
    EXPECT_EQ(driver->security().linkCrypt[LinkKey_Session].CryptKind, CryptKind_None);
}

} // namespace
