// One workstation connection put together: its message lines and log, and
// the records and replies that travel over the host's channel.
#include "BusiTestKit.h"
#include "BusiTestDatabase.h"
#include "support/Printers.h"
#include "support/TestWaits.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/RaisedError.h"
#include "core/SystemInfo.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/SqlDbsServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor;
using namespace qor::busi;

namespace {

// Init with the host's PMS interface object (the array form).
const BusiConnection::InitArgs FastInit{true, 1, Variant(), Variant()};

TEST(BusiConnection, LogLinesAreMaskedAndTheLogIsNamedSafely)
{
    QTemporaryDir dir;
    BusiConnection connection;
    connection.setHostServices({[] { return QStringLiteral("../../FRONT 1"); }, nullptr, nullptr, nullptr, nullptr});
    connection.setLogFolder(dir.path());
    QList<qint32> active;
    connection.Init(FastInit, active);
    connection.Connect(4);
    connection.WriteMessLine(QStringLiteral("<?xml version=\"1.0\"?><CcAuth CreditcardNum=\"4111111111111111\"/>"));
    const QString logName = connection.tray().LogFileName();
    EXPECT_EQ(QFileInfo(logName).absolutePath(), dir.path());
    EXPECT_EQ(QFileInfo(logName).fileName(),
              QStringLiteral("QorBusi_") + SysTrayForm::SafeNamePart(GetMachineName()) + QStringLiteral("[_.._FRONT_1].Log"));
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("4111111111111111")));
    EXPECT_TRUE(text.contains(QStringLiteral("CreditcardNum=\"4111XXXXXXXX1111\"")));
    EXPECT_TRUE(connection.tray().MessageLines().last().contains(QStringLiteral("4111XXXXXXXX1111")));
}

TEST(BusiConnection, TheLogIsNamedAtInitAfterTheComputerAndTheTerminal)
{
    const QString machine = SysTrayForm::SafeNamePart(GetMachineName());
    QTemporaryDir dir;
    struct Case
    {
        std::optional<QString> terminal;
        QString logfileDirDefault;
        QString expected; // empty: no log, and its menus stay hidden
    };
    const Case cases[] = {
        {QStringLiteral("FO1"), QString(), QDir::currentPath() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[FO1].Log")},
        {QStringLiteral("FO1"), dir.path() + u'\\', dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[FO1].Log")},
        {QStringLiteral("FO1"), dir.path() + u'/', dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[FO1].Log")},
        {QString(), dir.path(), dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[].Log")},
        {QStringLiteral("a/../b"), dir.path(), dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[a_.._b].Log")},
        {std::nullopt, dir.path(), QString()},
    };
    for (const Case &c : cases) {
        BusiConnection connection;
        BusiConnection::HostServices services;
        services.terminalName = [&c] { return c.terminal; };
        services.setting = [&c](const QString &name) {
            return name == u"LogfileDirDefault" ? c.logfileDirDefault : QString();
        };
        connection.setHostServices(services);
        EXPECT_TRUE(connection.tray().LogFileName().isEmpty());
        QList<qint32> active;
        connection.Init(FastInit, active);
        EXPECT_EQ(connection.tray().LogFileName(), c.expected) << c.terminal.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(connection.tray().LogMenusVisible(), !c.expected.isEmpty());
        // Only the host's own request or "Write Log" writes it.
        EXPECT_FALSE(connection.tray().WriteLog());
    }
    // A host of the older form hands no PMS interface object: no log.
    BusiConnection fallback;
    fallback.setHostServices({[] { return QStringLiteral("FO1"); }, nullptr, nullptr, nullptr, nullptr});
    QList<qint32> active;
    fallback.Init({false, 0, Variant(), Variant()}, active);
    EXPECT_TRUE(fallback.tray().LogFileName().isEmpty());
    EXPECT_FALSE(fallback.tray().LogMenusVisible());
}

TEST(BusiConnection, AWebHostsLogFollowsTheTerminalOfEachAction)
{
    const QString machine = SysTrayForm::SafeNamePart(GetMachineName());
    QTemporaryDir dir;
    for (const bool webMode : {true, false}) {
        QString terminal = QStringLiteral("FO1");
        BusiConnection connection;
        BusiConnection::HostServices services;
        services.terminalName = [&terminal] { return terminal; };
        connection.setHostServices(services);
        connection.setLogFolder(dir.path());
        QList<qint32> active;
        connection.Init({true, 2, Variant(webMode ? QStringLiteral("WebMode") : QStringLiteral("NoBal")), Variant()},
                        active);
        const QString first = dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[FO1].Log");
        ASSERT_EQ(connection.tray().LogFileName(), first);
        terminal = QStringLiteral("FO2");
        connection.ActionSet(QStringLiteral("GuestIn"));
        const QString second = dir.path() + QStringLiteral("/QorBusi_") + machine + QStringLiteral("[FO2].Log");
        EXPECT_EQ(connection.tray().LogFileName(), webMode ? second : first);
        EXPECT_EQ(connection.tray().MessageLines().filter(QStringLiteral(") ActionSet(GuestIn) LogFileName will be "
                                                                         "changed by new TeminalName to \"")
                                                          + second + u'"').size(),
                  webMode ? 1 : 0);
    }
}

TEST(BusiConnection, TheTrayCaptionNamesTheLibraryAndTheStatesOfTheConnection)
{
    BusiConnection connection;
    EXPECT_EQ(connection.tray().Caption(), QStringLiteral("QorBusi.Dll"));
    connection.setHostChannel([](const QString &, bool) { return true; });
    connection.setHostChannelState(-1);
    connection.Connect(3);
    const QString version = QStringLiteral("QorBusi.Dll: V") + BusiConnection::Version();
    EXPECT_EQ(connection.tray().Caption(), version + QStringLiteral(" / Status=Disconnect"));
    connection.setHostChannelState(0);
    EXPECT_EQ(connection.tray().Caption(),
              version + QStringLiteral(" / Connect to \"Unknown FktLogo/\" / Comm=\"Sync\" / Link=\"")
                  + LinkStateToStr(connection.GetLinkState()) + u'"');
}

TEST(BusiConnection, ASyncChannelAnnouncesTheLibraryAndOnlyServerRepliesReachTheHost)
{
    BusiConnection connection;
    std::vector<QString> sent;
    QStringList replies;
    std::vector<qint32> commStates;
    connection.setHostChannel([&](const QString &record, bool sync) {
        sent.push_back(record + (sync ? QStringLiteral(" [sync]") : QString()));
        return true;
    });
    BusiConnection::Events events;
    events.getReply = [&](const QString &name, const QString &) { replies << name; };
    events.changeCommState = [&](qint32 state) { commStates.push_back(state); };
    connection.setEvents(events);
    connection.setHostChannelState(0);
    ASSERT_TRUE(connection.Connect(2));
    // The server hears the library's version at once, as a record that
    // waits for its answer; no key is offered without a server key.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<LinkPmsConf Date=\"\\d{6}\" Time=\"\\d{6}\" "
                                                  "DefRef3=\"9\\.0\\.0\"/> \\[sync\\]$"))
                    .match(sent[0])
                    .hasMatch())
        << sent[0].toStdString();
    EXPECT_EQ(commStates, std::vector<qint32>{0});

    connection.hostChannelReceived(QStringLiteral("<LinkDescription/>"));
    for (const QString &name : {QStringLiteral("GuestIn"), QStringLiteral("CancelReply")})
        connection.hostChannelReceived(qorbusitest::SchemaNamed(name + QStringLiteral("Schema_I"), name));
    connection.hostChannelReceived(
        QStringLiteral("<CancelReply xmlns=\"x-schema:CancelReplySchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(replies, QStringList{QStringLiteral("CancelReply")});
    EXPECT_EQ(connection.ReplyGetCount(), 2);
    // A GuestIn is nothing the server answers with.
    connection.hostChannelReceived(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(replies.size(), 1);
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040067u));
    EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("\"GuestIn\"")));
}

TEST(BusiConnection, ALinkAliveOfAnotherDatabaseUserTakesTheChannelDown)
{
    BusiConnection connection;
    std::vector<qint32> commStates;
    connection.setHostChannel([&](const QString &, bool) { return true; });
    BusiConnection::Events events;
    events.changeCommState = [&](qint32 state) { commStates.push_back(state); };
    connection.setEvents(events);
    connection.setHostChannelState(0);
    ASSERT_TRUE(connection.Connect(2));
    connection.hostChannelReceived(QStringLiteral("<LinkDescription/>"));
    // Without a database there is no user of its own: no server user
    // matches, and the workstation never counts as logged in.
    connection.hostChannelReceived(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"120000\" UserID=\"QORIF\"/>"));
    EXPECT_FALSE(connection.LinkAliveReceived());
    EXPECT_EQ(commStates, (std::vector<qint32>{0, -2}));
    EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("with different DbUser:\"QORIF\"")));
}

TEST(BusiConnection, WithoutAChannelOrDatabaseConnectIsRefused)
{
    BusiConnection connection;
    EXPECT_FALSE(connection.Connect(1));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040029u));
    EXPECT_EQ(connection.GetCommState(), -2);
}

} // namespace

namespace {

// A card-payment interface on a database: its link description (with the
// server's key when asked) and schemas in ISCH, and a printer row in IPRN.
class CardConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_STATUS INTEGER, ICFG_CMD_CC INTEGER)"));
        exec(QStringLiteral("INSERT INTO ICFG VALUES (2, 'Payment', 0, 1)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"));
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        exec(QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                            "VARCHAR(40), IPRN_DATA VARCHAR(400), IPRN_ACT_TYPE VARCHAR(40), IPRN_PRN_NAME "
                            "VARCHAR(200), IPRN_TRAY VARCHAR(40), IPRN_FRM VARCHAR(40), IPRN_SIZE VARCHAR(40))"));
        keys = NewRsaKeyPair(2048);
        keys.PrivKey.PadMode = keys.PubKey.PadMode = CryptPad_Oaep;
    }

    void exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.prepare(statement)) << statement.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }

    void ischRow(int id, const QString &name, const QString &data)
    {
        exec(QStringLiteral("INSERT INTO ISCH VALUES (?, 2, ?, ?)"), {id, name, data});
    }

    static QString cardSchema(const QString &name, const QString &element)
    {
        return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                              "<AttributeType name=\"TotalAmount\"/><AttributeType name=\"CreditcardNum\"/>"
                              "<AttributeType name=\"ClearText\"/><AttributeType name=\"PrinterPort\"/>"
                              "<ElementType name=\"%2\" content=\"empty\" model=\"closed\">"
                              "<attribute type=\"TotalAmount\"/><attribute type=\"CreditcardNum\"/>"
                              "<attribute type=\"ClearText\"/><attribute type=\"PrinterPort\"/>"
                              "</ElementType></Schema>")
            .arg(name, element);
    }

    // Interface 2 with its rows and the host's services and events; the
    // server's link description carries its key when withKey.
    void prepare(bool withKey)
    {
        // The server's key as it writes it: a Base64 RSA key (tag 6).
        const QString key = AddCryptTag(ExportRsaKey(keys.PubKey.KeyText), 6);
        ischRow(1, QStringLiteral("LinkDescription"),
                withKey ? QStringLiteral("<LinkDescription FktLogo=\"EFT\" Cryptogram=\"%1\"/>").arg(key)
                        : QStringLiteral("<LinkDescription FktLogo=\"EFT\"/>"));
        ischRow(2, QStringLiteral("CcAuthorSchema_O"),
                cardSchema(QStringLiteral("CcAuthorSchema_O"), QStringLiteral("CcAuthor")));
        ischRow(3, QStringLiteral("CcAuthorSchema_I"),
                cardSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor")));
        ischRow(4, QStringLiteral("RoomEquipmentSchema_I"),
                cardSchema(QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("RoomEquipment")));
        connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        BusiConnection::HostServices services;
        services.terminalName = [] { return QStringLiteral("FRONT1"); };
        services.printReceipt = [this](const QString &text, const QString &printer, const QString &title) {
            printed << printer + u'|' + title + u'|' + text;
            return true;
        };
        connection.setHostServices(services);
        BusiConnection::Events events;
        events.getReply = [this](const QString &name, const QString &xml) {
            replies << name;
            replyXml << xml;
        };
        events.qorError = [this](qint32 number) { errors.push_back(number); };
        connection.setEvents(events);
    }

    // Connects interface 2 over a host channel.
    void connect(bool withKey)
    {
        prepare(withKey);
        connection.setHostChannel([this](const QString &record, bool) {
            sent << record;
            return true;
        });
        connection.setHostChannelState(-1);
        ASSERT_TRUE(connection.Connect(2)) << connection.QorError().Description().toStdString();
        connection.setHostChannelState(0);
    }

    // The session key that the library's announcement carries, opened with
    // the server's private key; empty without one.
    CryptParamRec sessionKeyOf(const QString &announcement) const
    {
        CryptParamRec session;
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("Cryptogram=\"([^\"]+)\"")).match(announcement);
        if (!m.hasMatch())
            return session;
        session.KeyText = DecryptText(m.captured(1), keys.PrivKey);
        session.CryptKind = CryptKind_Aes;
        return session;
    }

    std::unique_ptr<qorbusitest::TestDatabase> database;
    CryptKeyPair keys;
    BusiConnection connection;
    QStringList sent;
    QStringList printed;
    QStringList replies;
    QStringList replyXml;
    std::vector<qint32> errors;
};

TEST_F(CardConnectionTest, CardDataWaitsForTheSessionKey)
{
    connect(false);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].contains(QStringLiteral("Cryptogram")));
    EXPECT_FALSE(connection.HasSessionKey());
    ASSERT_TRUE(connection.ActionSet(QStringLiteral("CcAuthor")));
    Variant amount(QStringLiteral("1000"));
    EXPECT_TRUE(connection.ParamSet(QStringLiteral("TotalAmount"), amount));
    // No card number goes in clear.
    Variant card(QStringLiteral("4111111111111111"));
    EXPECT_FALSE(connection.ParamSet(QStringLiteral("CreditcardNum"), card));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040067u));
    EXPECT_FALSE(connection.ActionSend(QStringLiteral("CcAuthor")));
    EXPECT_EQ(sent.size(), 1);
    for (const QString &line : connection.tray().MessageLines())
        EXPECT_FALSE(line.contains(QStringLiteral("4111111111111111")));
}

TEST_F(CardConnectionTest, TheServersKeyCarriesANewSessionKeyThatEnciphersCardData)
{
    connect(true);
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(connection.HasSessionKey());
    // Only the server's private key opens the session key.
    const CryptParamRec session = sessionKeyOf(sent[0]);
    ASSERT_FALSE(session.KeyText.isEmpty()) << sent[0].toStdString();

    ASSERT_TRUE(connection.ActionSet(QStringLiteral("CcAuthor")));
    Variant card(QStringLiteral("4111111111111111"));
    ASSERT_TRUE(connection.ParamSet(QStringLiteral("CreditcardNum"), card));
    ASSERT_TRUE(connection.ActionSend(QStringLiteral("CcAuthor")));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_FALSE(sent[1].contains(QStringLiteral("4111111111111111"))) << sent[1].toStdString();
    const QRegularExpressionMatch c = QRegularExpression(QStringLiteral("CreditcardNum=\"([^\"]+)\"")).match(sent[1]);
    ASSERT_TRUE(c.hasMatch());
    EXPECT_EQ(DecryptText(c.captured(1), session), QStringLiteral("4111111111111111"));
}

TEST_F(CardConnectionTest, ReceiptsGoToThePrinterOfTheWorkstationsRow)
{
    connect(false);
    const QString reply = QStringLiteral(
        "<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" ClearText=\"Paid&#10;Thank you\" PrinterPort=\"0\"/>");
    // Without a printer row the receipt is reported, the reply still
    // reaches the host.
    connection.hostChannelReceived(reply);
    EXPECT_EQ(connection.QorError().Number(), qint32(0x8004002Cu));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(replies, QStringList{QStringLiteral("CcAuthor")});

    exec(QStringLiteral("INSERT INTO IPRN (IPRN_ID, IPRN_ICFG_ID, IPRN_PMS_WS, IPRN_PRN_NAME) VALUES (100, 2, "
                        "'FRONT1', 'Receipts')"));
    connection.hostChannelReceived(reply);
    EXPECT_EQ(printed, QStringList{QStringLiteral("Receipts|CcAuthor|Paid\nThank you")});
    EXPECT_EQ(replies.size(), 2);
    // A printed room-equipment receipt is finished there.
    connection.hostChannelReceived(QStringLiteral(
        "<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" ClearText=\"Minibar\" PrinterPort=\"0\"/>"));
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(replies.size(), 2);
    // Without a printer port it is no receipt.
    connection.hostChannelReceived(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" ClearText=\"x\"/>"));
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(replies.size(), 3);
}

TEST_F(CardConnectionTest, TheInterfacesCommandsGateTheActions)
{
    ischRow(5, QStringLiteral("WakeupSetSchema_O"),
            qorbusitest::SchemaNamed(QStringLiteral("WakeupSetSchema_O"), QStringLiteral("WakeupSet")));
    ischRow(6, QStringLiteral("WakeupClearSchema_O"),
            qorbusitest::SchemaNamed(QStringLiteral("WakeupClearSchema_O"), QStringLiteral("WakeupClear")));
    connect(false);
    const qsizetype before = sent.size();
    // ICFG_CMD_WAK is empty: the wake-up is refused silently...
    ASSERT_TRUE(connection.ActionSet(QStringLiteral("CcAuthor")));
    connection.QorError().SetError(0, QString(), QString());
    EXPECT_FALSE(connection.ActionSet(QStringLiteral("WakeupSet")));
    EXPECT_EQ(connection.QorError().Number(), 0);
    EXPECT_EQ(connection.parser().ActionName(), QStringLiteral("CcAuthor"));
    // ...the clear is taken, and refused when it is sent.
    ASSERT_TRUE(connection.ActionSet(QStringLiteral("WakeupClear")));
    EXPECT_FALSE(connection.ActionSend(QStringLiteral("WakeupClear")));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040067u));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("ActionType \"WakeupClear\" not active"));
    EXPECT_EQ(connection.QorError().Action(), QStringLiteral("WakeupClear not possible"));
    EXPECT_FALSE(connection.ActionSend(QStringLiteral("Teleport")));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("Unsupported ActionType \"Teleport\""));
    connection.QorError().SetError(0, QString(), QString());
    EXPECT_FALSE(connection.ActionSend(QStringLiteral("PostList")));
    EXPECT_EQ(connection.QorError().Number(), 0);
    EXPECT_EQ(sent.size(), before);

    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0"));
    connection.config().Read();
    EXPECT_FALSE(connection.ActionSend(QStringLiteral("CcAuthor")));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("ActionType \"CcAuthor\" not active"));

    // A lead time of the server's wake-up handling opens the wake-up.
    exec(QStringLiteral("ALTER TABLE ICFG ADD COLUMN ICFG_CMD_WAK INTEGER"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = -300"));
    connection.config().Read();
    EXPECT_TRUE(connection.ActionSet(QStringLiteral("WakeupSet")));
    EXPECT_EQ(connection.parser().ActionName(), QStringLiteral("WakeupSet"));
}

TEST_F(CardConnectionTest, ALostChannelIsExplainedWhileTheServerRunsTheInterface)
{
    exec(QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR VARCHAR(80), IMSQ_PORT "
                        "INTEGER, IMSQ_MQ_NAME VARCHAR(80))"));
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (1, 2, 'SRV1', 5020, '10.0.0.5')"));
    connect(false);
    qint32 type = 0;
    connection.setHostChannelState(-1);
    EXPECT_EQ(connection.tray().BalIcon(type),
              QStringLiteral("Error: Qor_Server(SRV1) connection is lost!\r\n\tPlease check the Interface-PC!"));
    EXPECT_EQ(type, 3);
    // While the server does not run the interface, nothing is explained.
    connection.tray().SetBalIcon(0, QString());
    exec(QStringLiteral("UPDATE ICFG SET ICFG_STATUS = -1"));
    connection.setHostChannelState(0);
    connection.setHostChannelState(-1);
    EXPECT_EQ(connection.tray().BalIcon(type), QString());
}

// A value of a card field that carries the tag of the session's cipher but
// does not decipher under its key, and what its report names.
struct UndecipherableCard
{
    const char *kind;
    QString value;
    QString reason;
};

// Too short for a vector; long enough for one but no Base64; and a cipher
// text that fails its padding. The session's key is new for every
// connection, so no fixed cipher text is known not to decipher under it:
// the last one is enciphered under the session's key with zero padding,
// and its last byte, 0, is no PKCS #7 padding under any key, as a cipher
// text of another key shows in all but about one case in 256.
std::vector<UndecipherableCard> UndecipherableCardValues(const CryptParamRec &session)
{
    return {
        {"too short for a vector", QStringLiteral("MorCryptAB|"), QStringLiteral("too short for a vector")},
        {"not Base64", QStringLiteral("MorCryptAB|") + QString(32, u'%'), QStringLiteral("Invalid Base64")},
        {"padding fails",
         AesEncryptText(QStringLiteral("411111111111111"), session, CryptForm_Base64, CryptPad_Zero, true),
         QStringLiteral("does not decipher under the AES key and padding")},
    };
}

const QString ClearCard = QStringLiteral("4111111111111111");

QString SettlementReply(const QString &card)
{
    return QStringLiteral("<CcSettl xmlns=\"x-schema:CcSettlSchema_I\" TotalAmount=\"1000\" CreditcardNum=\"%1\"/>")
        .arg(card);
}

// A card field that does not decipher is one bad field of a reply: one
// numbered error that names the field and none of its value, the reply
// still reaches the host with the field empty (it carries the server's
// answer), and the next reply is handled as ever.
TEST_F(CardConnectionTest, ACardFieldThatDoesNotDecipherIsReportedAndTheReplyGoesOnWithItEmpty)
{
    ischRow(5, QStringLiteral("CcSettlSchema_I"),
            cardSchema(QStringLiteral("CcSettlSchema_I"), QStringLiteral("CcSettl")));
    connect(true);
    const CryptParamRec session = sessionKeyOf(sent.value(0));
    ASSERT_FALSE(session.KeyText.isEmpty());
    const QString good = SettlementReply(EncryptText(ClearCard, session, CryptForm_Base64));
    for (const UndecipherableCard &card : UndecipherableCardValues(session)) {
        SCOPED_TRACE(card.kind);
        const QString &bad = card.value;
        // Checked once: the value does not decipher under the session's key.
        ASSERT_THROW(DecryptText(bad, session), RaisedError);
        errors.clear();
        replies.clear();
        replyXml.clear();
        connection.hostChannelReceived(SettlementReply(bad));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], qint32(0x80040068u));
        EXPECT_EQ(connection.QorError().Number(), errors[0]);
        EXPECT_TRUE(connection.QorError().Sorce().startsWith(QStringLiteral("QorBusi/OnComm/")));
        EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("CreditcardNum")));
        EXPECT_TRUE(connection.QorError().Description().contains(card.reason))
            << connection.QorError().Description().toStdString();
        if (bad.size() > 11) {
            EXPECT_FALSE(connection.QorError().ErrMsg().contains(bad.mid(11)));
        }
        ASSERT_EQ(replies, QStringList{QStringLiteral("CcSettl")});
        EXPECT_TRUE(replyXml[0].contains(QStringLiteral("CreditcardNum=\"\""))) << replyXml[0].toStdString();
        EXPECT_FALSE(replyXml[0].contains(QStringLiteral("MorCrypt")));

        connection.hostChannelReceived(good);
        EXPECT_EQ(errors.size(), 1u);
        ASSERT_EQ(replies.size(), 2);
        EXPECT_TRUE(replyXml[1].contains(QStringLiteral("CreditcardNum=\"") + ClearCard + u'"'));
        EXPECT_EQ(connection.GetCommState(), 0);
    }
    for (const QString &line : connection.tray().MessageLines())
        EXPECT_FALSE(line.contains(ClearCard)) << line.toStdString();
}

// The same over the library's own TCP channel on loopback: the bad reply and
// the good one come in one arrival; the connection stays up and the good one
// is handed on.
TEST_F(CardConnectionTest, OverTcpAReplyThatDoesNotDecipherLeavesTheConnectionUpForTheNext)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    // A channel without card commands needs no authorisation; the session
    // key is agreed all the same.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0"));
    exec(QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR VARCHAR(80), "
                        "IMSQ_PORT INTEGER, IMSQ_MQ_NAME VARCHAR(80))"));
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (1, 2, 'SRV1', ?, '127.0.0.1')"), {int(listener.serverPort())});
    ischRow(5, QStringLiteral("CcSettlSchema_I"),
            cardSchema(QStringLiteral("CcSettlSchema_I"), QStringLiteral("CcSettl")));
    prepare(true);
    ASSERT_TRUE(connection.Connect(2)) << connection.QorError().Description().toStdString();

    const auto until = [](const std::function<bool()> &condition, int ms) {
        const QDeadlineTimer deadline(qortest::WaitBound(ms));
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    };
    ASSERT_TRUE(until([&] { return listener.hasPendingConnections() || listener.waitForNewConnection(0); }, 5000));
    QTcpSocket *peer = listener.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    QByteArray announcement;
    ASSERT_TRUE(until(
        [&] {
            announcement += peer->readAll();
            return announcement.contains('\x04');
        },
        5000));
    const CryptParamRec session = sessionKeyOf(QString::fromUtf8(announcement));
    ASSERT_FALSE(session.KeyText.isEmpty()) << announcement.toStdString();

    errors.clear();
    peer->write((SettlementReply(QStringLiteral("MorCryptAB|")) + u'\x04'
                 + SettlementReply(EncryptText(ClearCard, session, CryptForm_Base64)) + u'\x04')
                    .toUtf8());
    peer->flush();
    ASSERT_TRUE(until([&] { return replies.size() == 2; }, 5000));
    EXPECT_EQ(errors, std::vector<qint32>{qint32(0x80040068u)});
    EXPECT_TRUE(replyXml[1].contains(QStringLiteral("CreditcardNum=\"") + ClearCard + u'"'));
    EXPECT_EQ(connection.GetCommState(), 0);
    EXPECT_EQ(peer->state(), QAbstractSocket::ConnectedState);
    // The connection then goes with its channel still up, as a host that
    // ends without Closed leaves it.
}

// The log as "LogOn" of the interface's feature item switches it on: it
// starts with the message window's whole text, so that the lines from
// before (Init's among them) are kept, and the tray form's unload ends it
// with CR LF as a line.
class LogOnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        for (const char *statement : {
                 "CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), ICFG_ACTIVE INTEGER, "
                 "ICFG_STATUS INTEGER)",
                 "INSERT INTO ICFG VALUES (2, 'Rooms', 1, 0)",
                 "CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS VARCHAR(40), "
                 "IPRN_ACT_TYPE VARCHAR(40), IPRN_PRN_NAME VARCHAR(80), IPRN_DATA TEXT)",
                 "CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))",
                 "CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, ISCH_NAME VARCHAR(80), "
                 "ISCH_DATA TEXT)",
                 "INSERT INTO ISCH VALUES (1, 2, 'LinkDescription', '<LinkDescription FktLogo=\"XML_SERV\"/>')",
             })
            ASSERT_TRUE(q.exec(QString::fromLatin1(statement))) << statement;
    }
    // Init and Connect of interface 2 whose library item is the one given;
    // the log's folder is the workstation's default, or the host's own.
    void connect(BusiConnection &connection, const QString &item, bool hostsFolder)
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM IDRV")));
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO IDRV VALUES (2, ?)")));
        q.addBindValue(QStringLiteral("Pos_X|") + item);
        ASSERT_TRUE(q.exec());
        BusiConnection::HostServices services;
        services.terminalName = [] { return QStringLiteral("FO1"); };
        const QString folder = dir.path();
        services.setting = [folder](const QString &name) {
            return name == u"LogfileDirDefault" ? folder : QString();
        };
        connection.setHostServices(services);
        if (hostsFolder)
            connection.setLogFolder(dir.path());
        connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        QList<qint32> active;
        connection.Init(FastInit, active);
        connection.setHostChannel([](const QString &, bool) { return true; });
        connection.setHostChannelState(-1);
        ASSERT_TRUE(connection.Connect(2)) << connection.QorError().Description().toStdString();
    }
    QString log(BusiConnection &connection)
    {
        QFile file(connection.tray().LogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<qorbusitest::TestDatabase> database;
};

// The active interfaces are kept by their 32-bit numbers: a row beyond that
// width is left out, not taken for the interface its lower bits name.
TEST_F(LogOnTest, AnActiveInterfaceNumberBeyondThirtyTwoBitsIsLeftOut)
{
    QSqlQuery q(QSqlDatabase::database(database->connectionName()));
    for (const char *statement : {"INSERT INTO ICFG VALUES (2147483647, 'Last', 1, 0)",
                                  "INSERT INTO ICFG VALUES (4294967298, 'Beyond', 1, 0)",
                                  "INSERT INTO ICFG VALUES (7, 'Off', 0, 0)"})
        ASSERT_TRUE(q.exec(QString::fromLatin1(statement))) << statement;
    BusiConnection connection;
    connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    QList<qint32> active;
    connection.Init(FastInit, active);
    EXPECT_EQ(active, (QList<qint32>{2, 2147483647}));
}

TEST_F(LogOnTest, TheLogKeepsTheLinesFromBeforeItWasSwitchedOn)
{
    BusiConnection connection;
    connect(connection, QStringLiteral("Busi_Mess2_LogOn"), false);
    ASSERT_TRUE(connection.tray().WriteLog());
    const QString text = log(connection);
    // "write the message window's whole text less its last 2 characters
    // (the final line break) into the log file": the log then holds every
    // line the window shows, in its order, the Init lines first.
    // The log ends each line with its own line break.
    EXPECT_EQ(text, connection.tray().MessageText() + QStringLiteral("\r\n"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(QString(26, u'-'))) << lines.first().toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Init Started in FastMode")).size(), 1) << text.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral(") Connect.GetIDRV WriteLog=ON")).size(), 1) << text.toStdString();
    EXPECT_TRUE(lines.indexOf(QRegularExpression(QStringLiteral(".*Init Started in FastMode.*")))
                < lines.indexOf(QRegularExpression(QStringLiteral(".*Connect.GetIDRV WriteLog=ON$"))));

    // Unloaded by Closed with "Write Log" checked: CR LF as a last line.
    ASSERT_TRUE(connection.Closed());
    EXPECT_EQ(log(connection), connection.tray().MessageText() + QStringLiteral("\r\n") + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(connection.tray().MessageLines().filter(QStringLiteral(") Closed with: \"Rooms\"")).size(), 1);
}

TEST_F(LogOnTest, WithoutLogOnNothingIsWrittenNotEvenAtTheEnd)
{
    BusiConnection connection;
    connect(connection, QStringLiteral("Busi_Mess2"), false);
    EXPECT_FALSE(connection.tray().WriteLog());
    connection.Closed();
    EXPECT_FALSE(QFile::exists(connection.tray().LogFileName()));
}

TEST_F(LogOnTest, ALogThatWasOnAlreadyGetsNoLineTwice)
{
    // The host's own folder switches the log on from Init.
    BusiConnection connection;
    connect(connection, QStringLiteral("Busi_Mess2_LogOn"), true);
    const QString before = log(connection);
    EXPECT_TRUE(before.endsWith(connection.tray().MessageLines().last() + QStringLiteral("\r\n")));
    EXPECT_EQ(before.count(QStringLiteral("Init Started in FastMode")), 1);
    // A reconnection reads the item again: only the new lines are added.
    const qsizetype shown = connection.tray().MessageLines().size();
    ASSERT_TRUE(connection.Connect(2));
    QString added;
    for (const QString &line : connection.tray().MessageLines().mid(shown))
        added += line + QStringLiteral("\r\n");
    EXPECT_EQ(log(connection), before + added);
}

TEST(BusiConnection, AnOlderLogFileIsMadeOwnerOnly)
{
    QTemporaryDir dir;
    BusiConnection connection;
    connection.setHostServices({[] { return QStringLiteral("FRONT1"); }, nullptr, nullptr, nullptr, nullptr});
    connection.setLogFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("QorBusi_") + SysTrayForm::SafeNamePart(GetMachineName())
                                      + QStringLiteral("[FRONT1].Log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QList<qint32> active;
    connection.Init(FastInit, active);
    connection.WriteMessLine(QStringLiteral("line"));
    EXPECT_EQ(QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
