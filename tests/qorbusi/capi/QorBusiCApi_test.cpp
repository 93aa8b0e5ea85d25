// The workstation library through its C interface, as a C++ host loads it:
// a reply whose card field does not decipher, and a host whose callbacks
// fail. Nothing that a member raises, below it or in a callback it calls,
// crosses into the host: the member gives its error return, the error is
// the handle's, and the handle goes on working.
#include "qorbusi.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/RaisedError.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qor;

namespace {

// The host's side: what it was told, and whether its callbacks fail.
struct Host
{
    bool failing = false;
    // An error of this number fails the error callback even when the
    // others do not.
    int32_t failingError = 0;
    int failures = 0; // callbacks that failed
    std::vector<int32_t> errors;
    std::vector<std::string> replies; // the reply's XML
    std::vector<std::string> sent;
    // The workstation settings the host answers.
    std::map<std::string, std::string> settings;
    // Run by the host's handler of a new channel state.
    std::function<void(int32_t)> onCommState;

    void maybeFail()
    {
        if (!failing)
            return;
        ++failures;
        throw std::runtime_error("the host's handler failed");
    }
};

Host &hostOf(void *user)
{
    return *static_cast<Host *>(user);
}

void onQorError(void *user, int32_t number)
{
    Host &host = hostOf(user);
    host.errors.push_back(number);
    if (host.failingError != 0 && number == host.failingError) {
        ++host.failures;
        throw std::runtime_error("the host's handler failed");
    }
    host.maybeFail();
}

void onGetReply(void *user, const char *, const char *xml)
{
    hostOf(user).replies.emplace_back(xml);
    hostOf(user).maybeFail();
}

void onCommState(void *user, int32_t state)
{
    if (hostOf(user).onCommState)
        hostOf(user).onCommState(state);
    hostOf(user).maybeFail();
}

int onSend(void *user, const char *record, int)
{
    hostOf(user).maybeFail();
    hostOf(user).sent.emplace_back(record);
    return 1;
}

const char *terminalName(void *user)
{
    hostOf(user).maybeFail();
    return "FRONT1";
}

const char *setting(void *user, const char *name)
{
    hostOf(user).maybeFail();
    const auto found = hostOf(user).settings.find(name);
    return found == hostOf(user).settings.end() ? nullptr : found->second.c_str();
}

int userRight(void *user, const char *)
{
    hostOf(user).maybeFail();
    return 1;
}

QString cardSchema(const QString &name, const QString &element)
{
    return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                          "<AttributeType name=\"TotalAmount\"/><AttributeType name=\"CreditcardNum\"/>"
                          "<ElementType name=\"%2\" content=\"empty\" model=\"closed\">"
                          "<attribute type=\"TotalAmount\"/><attribute type=\"CreditcardNum\"/>"
                          "</ElementType></Schema>")
        .arg(name, element);
}

const QString ClearCard = QStringLiteral("4111111111111111");

QByteArray SettlementReply(const QString &card)
{
    return QStringLiteral("<CcSettl xmlns=\"x-schema:CcSettlSchema_I\" TotalAmount=\"1000\" CreditcardNum=\"%1\"/>")
        .arg(card)
        .toUtf8();
}

// The last announcement's Cryptogram deciphered under a private key; empty
// when it does not decipher under it.
QString AnnouncedKeyUnder(const std::vector<std::string> &sent, const CryptParamRec &privateKey)
{
    QString enciphered;
    for (const std::string &record : sent) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^<LinkPmsConf .*Cryptogram=\"([^\"]+)\""))
                                              .match(QString::fromStdString(record));
        if (m.hasMatch())
            enciphered = m.captured(1);
    }
    try {
        return enciphered.isEmpty() ? QString() : DecryptText(enciphered, privateKey);
    } catch (const RaisedError &) {
        return QString();
    }
}

// A card-payment interface 2 in a database file: its link description with
// the server's key, and the schemas of a card request and its reply.
class CApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("busi.db"));
        keys = NewRsaKeyPair(2048);
        keys.PrivKey.PadMode = keys.PubKey.PadMode = CryptPad_Oaep;
        const QString key = AddCryptTag(ExportRsaKey(keys.PubKey.KeyText), 6);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("capi-setup"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString &statement : {
                     QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                                    "ICFG_ACTIVE INTEGER, ICFG_STATUS INTEGER, ICFG_CMD_CC INTEGER)"),
                     QStringLiteral("INSERT INTO ICFG VALUES (2, 'Payment', 1, 0, 1)"),
                     QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"),
                     QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                                    "VARCHAR(40), IPRN_DATA VARCHAR(400), IPRN_ACT_TYPE VARCHAR(40), IPRN_PRN_NAME "
                                    "VARCHAR(200), IPRN_TRAY VARCHAR(40), IPRN_FRM VARCHAR(40), IPRN_SIZE VARCHAR(40))"),
                     QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                                    "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"),
                 })
                ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
            const QStringList rows[] = {
                {QStringLiteral("LinkDescription"),
                 QStringLiteral("<LinkDescription FktLogo=\"EFT\" Cryptogram=\"%1\"/>").arg(key)},
                {QStringLiteral("CcAuthorSchema_O"),
                 cardSchema(QStringLiteral("CcAuthorSchema_O"), QStringLiteral("CcAuthor"))},
                {QStringLiteral("CcSettlSchema_I"), cardSchema(QStringLiteral("CcSettlSchema_I"), QStringLiteral("CcSettl"))},
            };
            int id = 0;
            for (const QStringList &row : rows) {
                ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO ISCH VALUES (?, 2, ?, ?)")));
                q.addBindValue(++id);
                q.addBindValue(row[0]);
                q.addBindValue(row[1]);
                ASSERT_TRUE(q.exec());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("capi-setup"));
    }

    void TearDown() override
    {
        for (qb_busi *busi : handles)
            qb_destroy(busi);
    }

    // A new handle that tells this host everything and asks it everything.
    qb_busi *handle()
    {
        qb_busi *busi = qb_create();
        handles.push_back(busi);
        qb_events events{};
        events.user = &host;
        events.qor_error = onQorError;
        events.get_reply = onGetReply;
        events.change_comm_state = onCommState;
        EXPECT_EQ(qb_set_events(busi, &events), 1);
        qb_host_services services{};
        services.user = &host;
        services.terminal_name = terminalName;
        services.setting = setting;
        services.user_right = userRight;
        EXPECT_EQ(qb_set_host_services(busi, &services), 1);
        return busi;
    }

    // A handle on the database, connected to interface 2 over the host's
    // channel, which is in Asyn.
    qb_busi *connectedInAsyn()
    {
        qb_busi *busi = handle();
        const QByteArray name = file.toUtf8();
        EXPECT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);
        qb_channel channel{};
        channel.user = &host;
        channel.send = onSend;
        EXPECT_EQ(qb_set_channel(busi, &channel), 1);
        EXPECT_EQ(qb_channel_state(busi, -1), 1);
        EXPECT_EQ(qb_connect(busi, 2), 1) << qb_err_description(busi);
        return busi;
    }
    // The same with the channel in Sync: the session key is agreed.
    qb_busi *connected()
    {
        qb_busi *busi = connectedInAsyn();
        EXPECT_EQ(qb_channel_state(busi, 0), 1);
        return busi;
    }

    void execute(const QStringList &statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("capi-exec"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString &statement : statements)
                ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("capi-exec"));
    }

    // Interface 2 on the message-queue channel, without the connection
    // authorisation.
    void useQueueChannel()
    {
        execute({QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR VARCHAR(80), "
                                "IMSQ_PORT INTEGER, IMSQ_MQ_NAME VARCHAR(80))"),
                 QStringLiteral("INSERT INTO IMSQ VALUES (1, 2, 'SRV1', 0, 'T')"),
                 QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0")});
    }

    // Interface 2 on the TCP channel to a loopback listener whose
    // connections the system accepts without anyone reading them, without
    // the connection authorisation; the listener's socket, -1 when none.
    int useTcpChannel()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0
            || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length) != 0)
            return -1;
        execute({QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR VARCHAR(80), "
                                "IMSQ_PORT INTEGER, IMSQ_MQ_NAME VARCHAR(80))"),
                 QStringLiteral("INSERT INTO IMSQ VALUES (1, 2, 'SRV1', %1, '127.0.0.1')").arg(ntohs(at.sin_port)),
                 QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0")});
        return listener;
    }

    // The session key of the library's last announcement.
    CryptParamRec sessionKey() const
    {
        CryptParamRec session;
        session.KeyText = AnnouncedKeyUnder(host.sent, keys.PrivKey);
        session.CryptKind = CryptKind_Aes;
        return session;
    }

    QTemporaryDir dir;
    QString file;
    CryptKeyPair keys;
    Host host;
    std::vector<qb_busi *> handles;
};

TEST_F(CApiTest, AReplyWhoseCardFieldDoesNotDecipherIsReportedAndTheNextIsHandedOn)
{
    qb_busi *busi = connected();
    const CryptParamRec session = sessionKey();
    ASSERT_FALSE(session.KeyText.isEmpty());
    host.errors.clear();
    EXPECT_EQ(qb_channel_receive(busi, SettlementReply(QStringLiteral("MorCryptAB|")).constData()), 1);
    EXPECT_EQ(host.errors, std::vector<int32_t>{int32_t(0x80040068u)});
    EXPECT_EQ(qb_err_number(busi), int32_t(0x80040068u));
    EXPECT_NE(std::string(qb_err_description(busi)).find("CreditcardNum"), std::string::npos);
    ASSERT_EQ(host.replies.size(), 1u);
    EXPECT_NE(host.replies[0].find("CreditcardNum=\"\""), std::string::npos) << host.replies[0];

    const QString good = EncryptText(ClearCard, session, CryptForm_Base64);
    EXPECT_EQ(qb_channel_receive(busi, SettlementReply(good).constData()), 1);
    EXPECT_EQ(host.errors.size(), 1u);
    ASSERT_EQ(host.replies.size(), 2u);
    EXPECT_NE(host.replies[1].find("CreditcardNum=\"" + ClearCard.toStdString() + "\""), std::string::npos);
    EXPECT_EQ(qb_get_comm_state(busi), 0);
}

// A link description over the host's channel that brings a key of its own
// is reported, and the host's error handler raises on that report inside
// the host's own call. The wire's key is gone by then: the next Sync
// enciphers the new session key under the interface table's key, never
// under the wire's.
TEST_F(CApiTest, AWireKeyOverTheHostsChannelIsNeverKeptWhenTheHostRaisesOnItsReport)
{
    qb_busi *busi = connected();
    ASSERT_FALSE(AnnouncedKeyUnder(host.sent, keys.PrivKey).isEmpty());
    CryptKeyPair wire = NewRsaKeyPair(2048);
    wire.PrivKey.PadMode = wire.PubKey.PadMode = CryptPad_Oaep;
    const QByteArray description = QStringLiteral("<LinkDescription FktLogo=\"EFT\" Cryptogram=\"%1\"/>")
                                       .arg(AddCryptTag(ExportRsaKey(wire.PubKey.KeyText), 6))
                                       .toUtf8();
    host.failures = 0;
    host.failingError = int32_t(0x8004006Eu);
    EXPECT_NO_THROW(qb_channel_receive(busi, description.constData()));
    host.failingError = 0;
    EXPECT_EQ(host.failures, 1);

    host.sent.clear();
    EXPECT_EQ(qb_channel_state(busi, -1), 1);
    EXPECT_EQ(qb_channel_state(busi, 0), 1);
    EXPECT_TRUE(AnnouncedKeyUnder(host.sent, wire.PrivKey).isEmpty());
    EXPECT_FALSE(AnnouncedKeyUnder(host.sent, keys.PrivKey).isEmpty()) << qb_err_description(busi);
}

// A Sync whose handling ends early (the table's link description asks for
// a session key but holds no usable one: no announcement, no event) leaves
// the state the host was last told: the channel's own state is Sync, the
// library's stays Asyn, and GetCommState answers Asyn.
TEST_F(CApiTest, GetCommStateAnswersTheStateLastToldWhenTheHandlingOfSyncEndsEarly)
{
    execute({QStringLiteral("UPDATE ISCH SET ISCH_DATA = '<LinkDescription FktLogo=\"EFT\" Cryptogram=\"NOKEY\"/>' "
                            "WHERE ISCH_NAME = 'LinkDescription'")});
    std::vector<int32_t> states;
    host.onCommState = [&](int32_t state) { states.push_back(state); };
    qb_busi *busi = connectedInAsyn();
    ASSERT_EQ(states, std::vector<int32_t>{-1});
    EXPECT_EQ(qb_get_comm_state(busi), -1);

    host.sent.clear();
    host.errors.clear();
    EXPECT_EQ(qb_channel_state(busi, 0), 1);
    host.onCommState = {};
    EXPECT_EQ(host.errors, std::vector<int32_t>{int32_t(0x8004006Cu)});
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(states, std::vector<int32_t>{-1});
    EXPECT_EQ(qb_get_comm_state(busi), -1);
}

// A failure inside Connect is caught there: Err_Global under the member's
// name and the failing part's source, the failure's own number and text in
// the description. It came in the opening of the channel, a step whose own
// answer makes the result, so Connect answers False although the
// interface's row was found.
TEST_F(CApiTest, AFailureInsideConnectIsReportedAsTheMembersAndConnectDoesNotAnswerSuccess)
{
    useQueueChannel();
    // A broker password whose protection is damaged does not decipher.
    host.settings = {{"MsqBrokerUser", "ws"}, {"MsqBrokerPwd", "MorCryptPB|%%%%"}};
    qb_busi *busi = handle();
    const QByteArray name = file.toUtf8();
    ASSERT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);
    host.errors.clear();
    // The channel's opening failed: Connect does not answer success for it.
    EXPECT_EQ(qb_connect(busi, 2), 0);
    // (The business-date check before it finds no such table here.)
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.back(), int32_t(0x800400BBu));
    EXPECT_EQ(qb_err_number(busi), int32_t(0x800400BBu));
    EXPECT_EQ(std::string(qb_err_source(busi)).rfind("QorBusi/Connect/", 0), 0u) << qb_err_source(busi);
    EXPECT_EQ(std::string(qb_err_description(busi)).rfind("(SystemErrNum:-2147221400) , Description:", 0), 0u)
        << qb_err_description(busi);
    EXPECT_STREQ(qb_err_action(busi), "");
    EXPECT_EQ(qb_get_comm_state(busi), -2);
}

// One member of the C interface driven into a path that raises: a host
// callback that it reaches fails.
struct FailingCall
{
    const char *member;
    // The handle it runs on: a new one, or one connected over the channel.
    bool connectedHandle;
    // Its answer, and the answer that means "not done" for it.
    std::function<long long(qb_busi *)> call;
    long long errorReturn;
    // The source the error is reported under: the member's own, or the
    // receive road's that caught it first.
    const char *source;
    // True for a member that catches what it raises and reports it as
    // Err_Global with the failure's number and text in the description;
    // false where the failure stays as it was raised (a member that catches
    // nothing, or a road that reported it first).
    bool caught;
};

// A failure that a member caught, as the library's class reports it.
std::string CaughtDescription(int32_t number, const char *description)
{
    return "(SystemErrNum:" + std::to_string(number) + ") , Description:" + description;
}

TEST_F(CApiTest, EveryMemberThatRaisesGivesItsErrorReturnAndLeavesTheHandleUsable)
{
    static const qb_value amount{QB_TEXT, 0, 0.0, "1000"};
    const auto text = [](const char *t) { return t ? 1LL : 0LL; };
    const FailingCall calls[] = {
        {"qb_open_database", false, [](qb_busi *b) { return qb_open_database(b, "QNOSUCHDRIVER", "x", nullptr); }, 0,
         "QorBusi/OpenDatabase/", true},
        {"qb_init", false,
         [](qb_busi *b) {
             int32_t active[4];
             int32_t count = 0;
             return qb_init(b, 1, 1, nullptr, nullptr, active, 4, &count);
         },
         0, "QorBusi/Init/", true},
        {"qb_connect", false, [](qb_busi *b) { return qb_connect(b, 2); }, 0, "QorBusi/Connect/", true},
        {"qb_connect_text", false, [](qb_busi *b) { return qb_connect_text(b, "neither"); }, 0,
         "QorBusi/Connect/", true},
        {"qb_get_icfg_longdesc", false,
         [](qb_busi *b) {
             const char *t = nullptr;
             return qb_get_icfg_longdesc(b, &t);
         },
         0, "QorBusi/GetIcfgLongdesc/", true},
        {"qb_get_icfg_shortdesc", false,
         [](qb_busi *b) {
             const char *t = nullptr;
             return qb_get_icfg_shortdesc(b, &t);
         },
         0, "QorBusi/GetIcfgShortdesc/", true},
        {"qb_get_icfg_id", false,
         [](qb_busi *b) {
             int32_t id = 0;
             return qb_get_icfg_id(b, &id);
         },
         0, "QorBusi/GetIcfgId/", true},
        {"qb_get_qor_descr", false,
         [](qb_busi *b) {
             const char *t = nullptr;
             return qb_get_qor_descr(b, 2, &t);
         },
         0, "QorBusi/GetQorDescr/", true},
        {"qb_reply_get_count", false, [](qb_busi *b) { return (long long)qb_reply_get_count(b); }, -1,
         "QorBusi/ReplyGetCount/", false},
        {"qb_reply_get_name", false, [&](qb_busi *b) { return text(qb_reply_get_name(b, 0)); }, 0,
         "QorBusi/ReplyGetName/", false},
        {"qb_action_get_count", false, [](qb_busi *b) { return (long long)qb_action_get_count(b); }, -1,
         "QorBusi/ActionGetCount/", false},
        {"qb_action_get_name", false, [&](qb_busi *b) { return text(qb_action_get_name(b, 0)); }, 0,
         "QorBusi/ActionGetName/", false},
        {"qb_action_set", false, [](qb_busi *b) { return qb_action_set(b, "CcAuthor"); }, 0, "QorBusi/ActionSet/", false},
        {"qb_action_send", false, [](qb_busi *b) { return qb_action_send(b, "CcAuthor"); }, 0,
         "QorBusi/ActionSend/", false},
        {"qb_param_set", false, [](qb_busi *b) { return qb_param_set(b, "TotalAmount", &amount); }, 0,
         "QorBusi/ParamSet/", false},
        {"qb_param_get_next", false,
         [&](qb_busi *b) {
             int required = 0;
             int eot = 0;
             return text(qb_param_get_next(b, &required, &eot));
         },
         0, "QorBusi/ParamGetNext/", false},
        {"qb_param_list_reset", false, [](qb_busi *b) { return qb_param_list_reset(b); }, 0,
         "QorBusi/ParamListReset/", false},
        {"qb_save_config", false, [](qb_busi *b) { return qb_save_config(b); }, 0, "QorBusi/SetIdrvBusiFeatures/", true},
        {"qb_set_err_event_off", false, [](qb_busi *b) { return qb_set_err_event_off(b, 0); }, 0,
         "QorBusi/SetErrEventOff/", false},
        {"qb_closed", true, [](qb_busi *b) { return qb_closed(b); }, 0, "QorBusi/Closed/", false},
        {"qb_set_log_folder", true,
         [this](qb_busi *b) {
             int32_t active[4];
             int32_t count = 0;
             host.failing = false;
             qb_init(b, 1, 1, nullptr, nullptr, active, 4, &count);
             host.failing = true;
             const QByteArray folder = dir.path().toUtf8();
             return qb_set_log_folder(b, folder.constData());
         },
         0, "QorBusi/SetLogFolder/", true},
        {"qb_action_send", true,
         [this](qb_busi *b) {
             host.failing = false;
             qb_action_set(b, "CcAuthor");
             qb_param_set(b, "TotalAmount", &amount);
             host.failing = true;
             return qb_action_send(b, "CcAuthor");
         },
         0, "QorBusi/ActionSend/", false},
        // The record road and the state road report what the host's handler
        // raised themselves; the record was taken.
        {"qb_channel_receive", true,
         [](qb_busi *b) { return qb_channel_receive(b, SettlementReply(QStringLiteral("1")).constData()); }, 1,
         "CommHost/Received", false},
        {"qb_channel_state", true, [](qb_busi *b) { return qb_channel_state(b, -1); }, 1,
         "ParseXmlClass/ChangeCommState", false},
    };
    for (const FailingCall &c : calls) {
        SCOPED_TRACE(c.member);
        qb_busi *busi = c.connectedHandle ? connected() : handle();
        host.failures = 0;
        host.failing = true;
        long long answer = 0;
        EXPECT_NO_THROW(answer = c.call(busi));
        host.failing = false;
        EXPECT_GT(host.failures, 0) << "no callback was reached";
        EXPECT_EQ(answer, c.errorReturn);
        EXPECT_EQ(qb_err_number(busi), int32_t(0x800400BBu));
        EXPECT_EQ(std::string(qb_err_source(busi)).rfind(c.source, 0), 0u) << qb_err_source(busi);
        EXPECT_EQ(std::string(qb_err_description(busi)),
                  c.caught ? CaughtDescription(int32_t(0x800400BBu), "the host's handler failed")
                           : std::string("the host's handler failed"));
        // The handle goes on: its next call is answered as ever.
        EXPECT_STREQ(qb_get_version(busi), "9.0.0");
        EXPECT_EQ(qb_set_err_event_off(busi, 1), 1);
        EXPECT_EQ(qb_set_err_event_off(busi, 0), 1);
    }
}

// The queue channel's refusals inside Connect (its Init, the opening of its
// own queue) are made inside the host's call: what the host's handler
// raises on them is the error of that call, caught by Connect as any
// failure of its steps, and Connect answers False.
TEST_F(CApiTest, WhatTheHostRaisesOnTheQueueChannelsRefusalInsideConnectIsTheErrorOfConnect)
{
    useQueueChannel();
    // A port where no broker listens: one just given up.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(probe, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr *>(&at), &length), 0);
    ::close(probe);
    const std::string port = std::to_string(ntohs(at.sin_port));
    const struct
    {
        const char *what;
        std::map<std::string, std::string> settings;
    } cases[] = {
        // A broker user without its password: the channel's Init refuses.
        {"the broker credentials", {{"MsqBrokerUser", "ws"}, {"MsqBrokerPort", port}}},
        // No broker to open the own queue on.
        {"the own queue", {{"MsqBrokerPort", port}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.settings = c.settings;
        qb_busi *busi = handle();
        const QByteArray name = file.toUtf8();
        ASSERT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);
        host.failures = 0;
        host.failingError = int32_t(0x800400A1u);
        int answer = -1;
        EXPECT_NO_THROW(answer = qb_connect(busi, 2));
        host.failingError = 0;
        EXPECT_EQ(host.failures, 1);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(qb_err_number(busi), int32_t(0x800400BBu));
        EXPECT_STREQ(qb_err_source(busi), "QorBusi/Connect/");
        EXPECT_EQ(std::string(qb_err_description(busi)),
                  CaughtDescription(int32_t(0x800400BBu), "the host's handler failed"));
        EXPECT_EQ(qb_get_comm_state(busi), -2);
    }
}

// A raise in a step that makes no result of its own (here the host's
// handler on the business-date check's report, inside the printer step
// before the channel opens) leaves Connect with the result reached so far:
// True once the interface's channel was read from IMSQ, although no
// channel is open; over the host's channel nothing is reached before the
// opening, so False.
TEST_F(CApiTest, ARaiseBeforeTheChannelOpensAnswersTheResultReachedSoFar)
{
    useQueueChannel();
    const struct
    {
        const char *what;
        bool hostChannel;
        int answer;
    } cases[] = {
        {"the channel of the interface tables", false, 1},
        {"the host's channel", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The printer rows are made again, and the business date checked,
        // only a minute after they were last made.
        execute({QStringLiteral("DELETE FROM IPRN")});
        qb_busi *busi = handle();
        const QByteArray name = file.toUtf8();
        ASSERT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);
        if (c.hostChannel) {
            qb_channel channel{};
            channel.user = &host;
            channel.send = onSend;
            ASSERT_EQ(qb_set_channel(busi, &channel), 1);
        }
        host.failures = 0;
        host.sent.clear();
        // The database error of the missing business-date table.
        host.failingError = int32_t(0x80040028u);
        int answer = -1;
        EXPECT_NO_THROW(answer = qb_connect(busi, 2));
        host.failingError = 0;
        EXPECT_EQ(host.failures, 1);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(qb_err_number(busi), int32_t(0x800400BBu));
        EXPECT_STREQ(qb_err_source(busi), "QorBusi/Connect/");
        EXPECT_EQ(std::string(qb_err_description(busi)),
                  CaughtDescription(int32_t(0x800400BBu), "the host's handler failed"));
        // No channel was opened: nothing went out, the state is Off.
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(qb_get_comm_state(busi), -2);
    }
}

// The TCP channel tells Sync from its socket's event, on the event loop. A
// member that the host's handler calls there is still the host's own call:
// what the host's error handler raises on the member's report travels up
// the member and becomes its error, as in any other call of the host.
TEST_F(CApiTest, AMemberThatTheHostCallsFromAnEventOfTheChannelKeepsWhatTheHostRaisesOnItsReport)
{
    const int listener = useTcpChannel();
    ASSERT_GE(listener, 0);
    qb_busi *busi = handle();
    const QByteArray name = file.toUtf8();
    ASSERT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);

    bool called = false;
    int answer = -1;
    int32_t number = 0;
    std::string source;
    std::string description;
    host.onCommState = [&](int32_t state) {
        if (state != 0 || called)
            return;
        called = true;
        // The error events are on already: the member reports that.
        host.failingError = int32_t(0x800400BBu);
        answer = qb_set_err_event_off(busi, 0);
        host.failingError = 0;
        number = qb_err_number(busi);
        source = qb_err_source(busi);
        description = qb_err_description(busi);
    };
    ASSERT_EQ(qb_connect(busi, 2), 1) << qb_err_description(busi);
    for (int i = 0; i < 500 && !called; ++i) {
        qb_process_events();
        ::usleep(10000);
    }
    host.onCommState = {};
    ::close(listener);
    ASSERT_TRUE(called);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(number, int32_t(0x800400BBu));
    EXPECT_EQ(source, "QorBusi/SetErrEventOff/");
    EXPECT_EQ(description, "the host's handler failed");
}

// The connection's own handling of Sync, told from the channel's socket
// event, reads the interface tables; a table that is missing there is
// reported, and what the host's error handler raises on that report stays
// with it: the handling goes on and the host still hears Sync.
TEST_F(CApiTest, AHostWhoseErrorHandlerRaisesOnTheReportsOfTheChannelsSyncStillHearsIt)
{
    const int listener = useTcpChannel();
    ASSERT_GE(listener, 0);
    qb_busi *busi = handle();
    const QByteArray name = file.toUtf8();
    ASSERT_EQ(qb_open_database(busi, "QSQLITE", name.constData(), nullptr), 1);
    std::vector<int32_t> states;
    host.onCommState = [&](int32_t state) { states.push_back(state); };
    ASSERT_EQ(qb_connect(busi, 2), 1) << qb_err_description(busi);
    host.failures = 0;
    host.failingError = int32_t(0x80040028u);
    int32_t shown = -2;
    for (int i = 0; i < 500 && shown != 0; ++i) {
        EXPECT_NO_THROW(qb_process_events());
        shown = qb_get_comm_state(busi);
        ::usleep(10000);
    }
    for (int i = 0; i < 20; ++i)
        qb_process_events();
    host.failingError = 0;
    host.onCommState = {};
    ::close(listener);
    EXPECT_GE(host.failures, 1);
    EXPECT_EQ(shown, 0);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 0);
}

} // namespace
