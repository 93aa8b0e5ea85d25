// The card data of the three PMS links once a session key is agreed, each on
// a link of its own: the order of the expiry date inside the cipher, both
// ways, as each link's peer reads it, and a card field that does not
// decipher, which no link hands on.
#include "LinkDriverFixture.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "pmslink/ParseKovaClass.h"
#include "pmslink/ParseXML_LudraClass.h"
#include "pmslink/ParseXmlClass.h"

#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace qor;
using namespace qortest;

namespace {

// An object node whose type node holds the options of all three drivers and
// the link's authentication key.
QString ObjectNode(const QString &obj, const QString &fktLogo, const QString &authKey)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"%2\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" "
                          "InLineSchema=\"N\"><%2 PackReRights=\"Y\" PostInfoFix=\"0\" DataResyncOption=\"0\" "
                          "Enable_UTF8=\"N\" QorNum=\"3\" CcDecSeparator=\".\" CcMerchantId=\"\" "
                          "MaxTrack2Length=\"-1\" QorCryptMeth=\"RsaDes3\" QorAuthKey=\"%3\"/></PARSE>"
                          "<COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj, fktLogo, authKey);
}

// Both ends of a link with one new authentication key.
QString LinkConfig(const QString &pmsFktLogo, const QString &devFktLogo)
{
    const QString key = StripCryptTag(NewDes3Key(192).KeyText);
    return QStringLiteral("<QOR5>") + ObjectNode(QStringLiteral("QOR1"), devFktLogo, key)
           + ObjectNode(QStringLiteral("PMS1"), pmsFktLogo, key) + QStringLiteral("<GENERAL/></QOR5>");
}

// The test builder, not the schema class of the same name.
using qortest::XdrSchema;

const QString CardSchema
    = XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                {QStringLiteral("RoomNum"), QStringLiteral("CreditcardNum"), QStringLiteral("ExpyDate")});

QString AttrOf(const QString &xml, const QString &name)
{
    return QRegularExpression(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name)).match(xml).captured(1);
}

// How a link writes a card request: the ExpyDate of a record as the wire
// carries it, and the record of the PMS that carries a given one.
struct Wire
{
    std::function<QString(const QString &record)> expiry;
    std::function<QString(const QString &expiry)> cardRecord;
};

const Wire XmlWire{[](const QString &record) { return AttrOf(record, QStringLiteral("ExpyDate")); },
                   [](const QString &expiry) {
                       return QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" RoomNum=\"5\" "
                                             "ExpyDate=\"%1\"/>")
                           .arg(expiry);
                   }};

// On a Kova record the first "|" of a cipher travels as ";".
const Wire KovaWire{
    [](const QString &record) {
        QString field = QRegularExpression(QStringLiteral("\\|\\$D([^|]*)\\|")).match(record).captured(1);
        return field.replace(field.indexOf(QLatin1Char(';')), 1, QLatin1Char('|'));
    },
    [](const QString &expiry) {
        QString field = expiry;
        return QStringLiteral("$A|RN5|$D%1|").arg(field.replace(field.indexOf(QLatin1Char('|')), 1, QLatin1Char(';')));
    }};

// One object of a driver, as its controller wires it.
template <class Driver> struct Side
{
    explicit Side(const QString &name)
    {
        col.set(QStringLiteral("ObjName"), name);
        driver.SetParseEvt(&sink);
        EXPECT_TRUE(driver.Init(col));
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
        driver.XmlLinkDescription()->AddSchemaCache(CardSchema);
        driver.XmlIn()->AddSchemaCache(CardSchema);
        driver.XmlOut()->AddSchemaCache(CardSchema);
    }
    ObjPropertyCol col;
    Driver driver;
    RecordingParseSink sink;
};

const CryptParamRec &SessionOf(const ParseKovaClass &driver)
{
    return driver.linkCrypt()[LinkKey_Session];
}

template <class Driver> const CryptParamRec &SessionOf(const Driver &driver)
{
    return driver.security().linkCrypt[LinkKey_Session];
}

// The program's PMS-side object of a link whose session key has been agreed
// with the PMS: what it sends the PMS for a document of its controller, and
// what it hands its controller of a record of the PMS.
class CardLink
{
public:
    explicit CardLink(const Wire &wire) : wire(wire) {}
    virtual ~CardLink() = default;
    virtual const CryptParamRec &session() const = 0;
    virtual RecordingParseSink &sink() = 0;
    virtual void send(const QString &xml) = 0;
    virtual void receive(const QString &record) = 0;
    // Forgets what the agreement of the key raised.
    void clear()
    {
        sink().received.clear();
        sink().errors.clear();
        sink().sent.clear();
    }

    const Wire &wire;
};

template <class Driver> class DriverLink : public CardLink
{
public:
    const CryptParamRec &session() const override { return SessionOf(m_pms.driver); }
    RecordingParseSink &sink() override { return m_pms.sink; }
    void send(const QString &xml) override
    {
        qint32 result = 0;
        m_pms.driver.Send(xml, result);
    }
    void receive(const QString &record) override { m_pms.driver.Received(record); }

protected:
    DriverLink(const Wire &wire, const QString &config) : CardLink(wire), m_conf(config) {}

    ConfFile m_conf;
    Side<Driver> m_pms{QStringLiteral("PMS1")};
};

// A Kova or XML link: the device side plays the PMS and hands over the
// session key under the key pair of the PMS side's link description.
template <class Driver> class PairLink : public DriverLink<Driver>
{
public:
    PairLink(const QString &pmsFktLogo, const QString &devFktLogo, const Wire &wire)
        : DriverLink<Driver>(wire, LinkConfig(pmsFktLogo, devFktLogo))
    {
        Side<Driver> &pms = this->m_pms;
        qint32 result = 0;
        pms.driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
        pms.driver.Send(QStringLiteral("<LinkDescription Date=\"261201\" Time=\"101010\" InterfaceFamily=\"PO\"/>"),
                        result);
        EXPECT_FALSE(pms.sink.sent.empty());
        if (pms.sink.sent.empty())
            return;
        m_dev.driver.Received(pms.sink.sent.front().record);
        EXPECT_FALSE(m_dev.sink.received.empty());
        if (m_dev.sink.received.empty())
            return;
        m_dev.driver.XmlLinkDescription()->LoadXml(m_dev.sink.received.front());
        m_dev.driver.Send(QStringLiteral("<LinkPmsConf Date=\"261201\" Time=\"101011\"/>"), result);
        EXPECT_FALSE(m_dev.sink.sent.empty());
        if (!m_dev.sink.sent.empty())
            pms.driver.Received(m_dev.sink.sent.back().record);
    }

private:
    Side<Driver> m_dev{QStringLiteral("QOR1")};
};

// The Ludra link: the PMS names a key of the built-in pool in its
// LinkPmsConf.
class LudraLink : public DriverLink<ParseXML_LudraClass>
{
public:
    LudraLink() : DriverLink(XmlWire, LinkConfig(QStringLiteral("LUDRA"), QStringLiteral("LUDRA")))
    {
        m_pms.driver.Received(
            QStringLiteral("<LinkPmsConf Cryptogram=\"%1\"/>").arg(GetCryptTag(12) + QStringLiteral("0;3")));
    }
};

struct LinkKind
{
    const char *name;
    std::function<std::unique_ptr<CardLink>()> open;
    QString className;
};

const LinkKind Kova{"Kova",
                    [] {
                        return std::make_unique<PairLink<ParseKovaClass>>(QStringLiteral("KOVA"),
                                                                          QStringLiteral("KOVA_PBX"), KovaWire);
                    },
                    QStringLiteral("ParseKovaClass")};
const LinkKind Xml{
    "XML",
    [] { return std::make_unique<PairLink<ParseXmlClass>>(QStringLiteral("XML"), QStringLiteral("XML"), XmlWire); },
    QStringLiteral("ParseXmlClass")};
const LinkKind Ludra{"Ludra", [] { return std::make_unique<LudraLink>(); }, QStringLiteral("ParseXML_LudraClass")};

const QString CardNumber = QStringLiteral("4111111111111111");

using LinkCardDataTest = VirtualTimeTest;

// A card that expires 12/26 goes to the PMS inside the cipher in the order
// its link gives; the cipher of "1226" from the PMS reaches the controller
// in the same order: Kova and XML swap month and year, Ludra keeps them.
TEST_F(LinkCardDataTest, TheExpiryDateTravelsInTheOrderOfItsLink)
{
    struct Case
    {
        const LinkKind &link;
        QString inWireCipher; // the wire's ExpyDate, deciphered, for a card expiring 12/26
        QString toController; // what the controller gets of a cipher of "1226" from the PMS
    };
    const Case cases[] = {
        {Kova, QStringLiteral("2612"), QStringLiteral("2612")},
        {Xml, QStringLiteral("2612"), QStringLiteral("2612")},
        {Ludra, QStringLiteral("1226"), QStringLiteral("1226")},
    };
    // Each link's row stands on its own: a row that stops at a failed
    // step leaves the other links checked.
    const auto check = [](const Case &c) {
        const std::unique_ptr<CardLink> link = c.link.open();
        ASSERT_NE(link->session().CryptKind, CryptKind_None);
        link->clear();
        link->send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" RoomNum=\"5\" CreditcardNum=\"%1\" "
                                  "ExpyDate=\"1226\"/>")
                       .arg(CardNumber));
        ASSERT_EQ(link->sink().sent.size(), 1u);
        const QString wire = link->sink().sent.front().record;
        const QString cipher = link->wire.expiry(wire);
        ASSERT_TRUE(IsCrypted(Variant(cipher))) << wire.toStdString();
        EXPECT_EQ(DecryptText(cipher, link->session()), c.inWireCipher);
        EXPECT_FALSE(wire.contains(CardNumber)) << wire.toStdString();

        link->receive(link->wire.cardRecord(EncryptText(QStringLiteral("1226"), link->session(), CryptForm_Base64)));
        EXPECT_TRUE(link->sink().errors.empty()) << link->sink().errors.front().descr.toStdString();
        ASSERT_EQ(link->sink().received.size(), 1);
        EXPECT_EQ(AttrOf(link->sink().received.front(), QStringLiteral("ExpyDate")), c.toController)
            << link->sink().received.front().toStdString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link.name);
        check(c);
    }
}

// A card field of the PMS that carries a tag but does not decipher under the
// session key (its payload cut short of one block) refuses its record with
// the cipher's error on the driver's Received, on every link: the request
// never reaches a device with its card data emptied.
TEST_F(LinkCardDataTest, ACardFieldThatDoesNotDecipherIsRefusedOnEveryLink)
{
    // Each link's row stands on its own, as above.
    const auto check = [](const LinkKind *kind) {
        const std::unique_ptr<CardLink> link = kind->open();
        ASSERT_NE(link->session().CryptKind, CryptKind_None);
        link->clear();
        const QString cipher = EncryptText(QStringLiteral("1226"), link->session(), CryptForm_Base64);
        link->receive(link->wire.cardRecord(cipher.left(11 + 8)));
        EXPECT_TRUE(link->sink().received.isEmpty()) << link->sink().received.front().toStdString();
        EXPECT_EQ(link->sink().errorNumbers(), QList<qint32>({Parse_InvAttrValue}));
        ASSERT_FALSE(link->sink().errors.empty());
        EXPECT_TRUE(link->sink().errors.front().source.startsWith(kind->className + QStringLiteral("/Received")))
            << link->sink().errors.front().source.toStdString();
        EXPECT_TRUE(link->sink().errors.front().descr.contains(QStringLiteral("ExpyDate")));
        EXPECT_FALSE(link->sink().errors.front().descr.contains(cipher.mid(11, 8)));
    };
    for (const LinkKind *kind : {&Kova, &Xml, &Ludra}) {
        SCOPED_TRACE(kind->name);
        check(kind);
    }
}

} // namespace
