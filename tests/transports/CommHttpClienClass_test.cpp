// The HTTP client transport: its settings, the state gate, requests with the
// authorisation key and credentials against a small HTTP server on loopback,
// polling after a connect request, failed requests, and a server that never
// answers ending in a time-out on virtual time while the caller goes on.
#include "core/CryptMethods.h"
#include "core/Timer.h"
#include "core/VirtualEventLoop.h"
#include "core/QorErrorModule.h"
#include "support/Printers.h"
#include "transports/CommHttpClienClass.h"
#include "transports/LocalServers.h"
#include "transports/Qor5ComExHttpClass.h"
#include "transports/ExchangeTestKit.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

using namespace qor;
using namespace qortest;

namespace {

// Answers every request with the next of its scripted replies (the last one
// again when they run out) and keeps what it was asked.
class TinyHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    // The defaults make a reply without values a 200 with no body, which is also what serve sends
    // when the list of replies has been emptied.
    struct Reply
    {
        int status = 200;
        QByteArray body;
    };

    TinyHttpServer()
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back, so tests
        // running side by side do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes over whatever connections are pending, since several may be waiting by the
            // time the signal is handled.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                // deleteLater is used because the socket is still sending its own signal at this
                // moment and must not be destroyed inside it.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/qor").arg(m_server.serverPort()); }

    QList<Reply> replies{{200, "<Answer/>"}};
    QList<Request> requests;

private:
    // Runs whenever bytes arrive and answers once a whole request is there. TCP may deliver a
    // request in pieces, so the bytes are collected per socket, and the function returns early
    // until header and body are complete.
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimmed()
        // calls below remove. A first line "POST /qor HTTP/1.1" gives the method POST and the path
        // /qor.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A request without this header yields 0 and counts as complete right after its header
        // block.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        // The 4 is the length of the blank-line mark. With the mark at position 100 and a body of
        // 6 bytes, 110 bytes must have arrived.
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, length);
        // Removes just this request, so bytes that already belong to the next one on the same
        // connection are kept.
        buf.remove(0, end + 4 + length);
        requests << r;
        // The request was appended before, hence the minus one. With three replies the first
        // request gets index 0 and the fourth gets min(3, 2) = 2, the last reply again.
        const Reply reply = replies.value(qMin<qsizetype>(requests.size() - 1, replies.size() - 1));
        // The connection stays open after the answer, so the client needs Content-Length to know
        // where the body ends.
        s->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: " +
                 QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A client link with a complete set of settings, ready for Init; a test changes single items first
// and then calls Init, which reads them. The sink is declared before the transport that gets its
// address, so it is destroyed after it.
class HttpObject
{
public:
    HttpObject(SettingsTable &table, const QString &port) : object(table, QStringLiteral("QOR1"))
    {
        object.setComm(QStringLiteral("Port"), port);
        object.setComm(QStringLiteral("Param"), QStringLiteral("POST"));
        // Header definitions are quoted name and value pairs joined by a bar; a text in another
        // form makes Init fail.
        setHttp("RequestHeader", "\"Content-Type\",\"text/xml\"|\"Charset\",\"UTF-8\"");
        setHttp("PollReceiveData", "0");
        setHttp("ResolveTimeout", "-1");
        setHttp("ConnectTimeout", "3000");
        setHttp("SendTimeout", "7000");
        setHttp("ReceiveTimeout", "10000");
        setHttp("HttpsClientCert", "");
        // FktLogo names the entry below PARSE that holds the authorisation key. setKey writes to
        // that same XML_TEST path, so the two have to be changed together.
        table.set(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("FktLogo"), QStringLiteral("XML_TEST"));
        transport.SetCommEvt(&sink);
    }
    void setHttp(const char *attr, const char *value)
    {
        object.setCommChild(QStringLiteral("HTTP"), QString::fromLatin1(attr), QString::fromUtf8(value));
    }
    void setKey(const QString &value)
    {
        object.settings.set(QStringLiteral("./QOR5/QOR1/PARSE/XML_TEST"), QStringLiteral("QorAuthKey"), value);
    }
    TransportObject object;
    OrderedCommSink sink;
    CommHttpClienClass transport;
};

// User and password are optional parts after the address. Those present are put into RequestUrl
// behind the scheme; a user without a password gives "u:@", with the colon kept.
TEST(CommHttpConfig, PortGivesUrlAndCredentials)
{
    const struct
    {
        const char *port;
        const char *url, *user, *password, *requestUrl;
    } cases[] = {
        {"https://host/api|u|p", "https://host/api", "u", "p", "https://u:p@host/api"},
        {"https://host/api", "https://host/api", "", "", "https://host/api"},
        {"http://host:8080/x|u", "http://host:8080/x", "u", "", "http://u:@host:8080/x"},
    };
    for (const auto &c : cases) {
        SettingsTable table;
        HttpObject h(table, QString::fromLatin1(c.port));
        ASSERT_TRUE(h.transport.Init(h.object.col)) << c.port;
        EXPECT_EQ(h.transport.http()->ServerUrl, QString::fromLatin1(c.url));
        EXPECT_EQ(h.transport.http()->HttpUser, QString::fromLatin1(c.user));
        EXPECT_EQ(h.transport.http()->HttpPassWord, QString::fromLatin1(c.password));
        EXPECT_EQ(h.transport.http()->RequestUrl, QString::fromLatin1(c.requestUrl));
        for (const QString &line : h.sink.lines(6)) {
            // The search includes the bar in front of the password, because a bare "p" would also
            // be found in "https". Cases without a password are left out, as the bar alone would
            // match other text.
            if (c.password[0]) {
                EXPECT_FALSE(line.contains(QStringLiteral("|") + QString::fromLatin1(c.password))) << line.toStdString();
            }
        }
    }
    SettingsTable table;
    HttpObject bad(table, QStringLiteral("host/api|u|p"));
    EXPECT_FALSE(bad.transport.Init(bad.object.col));
    ASSERT_EQ(bad.sink.errors.size(), 1u);
    EXPECT_EQ(bad.sink.errors[0].number, Config_InvValue_CommPort);
    EXPECT_EQ(bad.sink.errors[0].source, QStringLiteral("CommHttpClienClass/Init/ReadConf"));
    EXPECT_EQ(bad.sink.errors[0].msgBox, 53);
}

TEST(CommHttpConfig, TimeoutsPollItemsAndAuthorisationKey)
{
    SettingsTable table;
    HttpObject h(table, QStringLiteral("http://host/x"));
    // A ReceiveTimeout of -1 does not mean an endless wait: it becomes an answer limit of 99000
    // ms.
    h.setHttp("ReceiveTimeout", "-1");
    ASSERT_TRUE(h.transport.Init(h.object.col)) << "RequestHeader_Conn may be missing without polling";
    EXPECT_EQ(h.transport.http()->AnswerTimeout, 99000);
    EXPECT_EQ(h.transport.http()->PollReceiveData, 0);
    EXPECT_TRUE(h.transport.http()->AuthKey.isEmpty());

    h.setHttp("ReceiveTimeout", "30000");
    h.setHttp("PollReceiveData", "1000");
    h.setHttp("RequestHeader_Conn", "\"Action-Type\",\"ConnetRequest\"|\"QorAuthKey\",\"<QorAuthKey>\"");
    const QString tagged = EncryptText(QStringLiteral("key-4711"), GetDefCryptParam(), CryptForm_Base64);
    ASSERT_EQ(GetCryptTagId(Variant(tagged)), 17);
    h.setKey(tagged);
    // Init may be called again on the same transport and then takes over the changed settings, as
    // the new limit and poll interval show.
    ASSERT_TRUE(h.transport.Init(h.object.col));
    EXPECT_EQ(h.transport.http()->AnswerTimeout, 30000);
    EXPECT_EQ(h.transport.http()->PollReceiveData, 1000);
    EXPECT_EQ(h.transport.http()->AuthKey, QStringLiteral("key-4711"));
    // A key that is not enciphered is used as it stands, so both forms are accepted in the
    // settings.
    h.setKey(QStringLiteral("plain-key"));
    ASSERT_TRUE(h.transport.Init(h.object.col));
    EXPECT_EQ(h.transport.http()->AuthKey, QStringLiteral("plain-key"));

    h.setHttp("ConnectTimeout", "soon");
    EXPECT_FALSE(h.transport.Init(h.object.col));
    // Puts the valid value back, so that the next failure can come only from the header
    // definition.
    h.setHttp("ConnectTimeout", "3000");
    h.setHttp("RequestHeader", "Content-Type: text/xml");
    EXPECT_FALSE(h.transport.Init(h.object.col)) << "a header definition that is no quoted pair";
}

// A weakened TLS setting is warned of at every Init.
TEST(CommHttpConfig, WeakenedTlsIsWarnedOfAtEveryInit)
{
    SettingsTable table;
    HttpObject h(table, QStringLiteral("https://host/x"));
    ASSERT_TRUE(h.transport.Init(h.object.col));
    EXPECT_TRUE(h.sink.lines(2).isEmpty());

    h.setHttp("HttpsCertErrIgnore", "Y");
    h.setHttp("HttpSecureProt", "tls");
    // Two rounds with a cleared sink show that the warnings belong to Init and are not given just
    // once per transport. They do not make Init fail.
    for (int init = 0; init < 2; ++init) {
        h.sink.clear();
        ASSERT_TRUE(h.transport.Init(h.object.col));
        const QStringList warnings = h.sink.lines(2);
        ASSERT_EQ(warnings.size(), 2) << init;
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("HttpsCertErrIgnore")));
        EXPECT_TRUE(warnings[1].contains(QStringLiteral("HttpSecureProt=\"tls\"")));
    }
    // Back at checked certificates and tls12 the warnings stop, so nothing is carried over from
    // the earlier Init calls.
    h.setHttp("HttpsCertErrIgnore", "N");
    h.setHttp("HttpSecureProt", "tls12");
    h.sink.clear();
    ASSERT_TRUE(h.transport.Init(h.object.col));
    EXPECT_TRUE(h.sink.lines(2).isEmpty());
}

// Nothing here needs a server: the gate stops the record before a request is made, and without
// polling CommAllow goes to Sync without a connect request.
TEST(CommHttpState, StateFollowsTheComponentAndTheGate)
{
    SettingsTable table;
    HttpObject h(table, QStringLiteral("http://127.0.0.1:9/x"));
    ASSERT_TRUE(h.transport.Init(h.object.col));
    qint32 result = 0x100;
    EXPECT_FALSE(h.transport.Send(QStringLiteral("<Rec/>"), result, QStringLiteral("mon")));
    // The refusal sets 0x1 and keeps the caller's 0x100. OnSend is still raised, after the error.
    EXPECT_EQ(result, 0x101);
    ASSERT_EQ(h.sink.errors.size(), 1u);
    EXPECT_EQ(h.sink.errors[0].number, Comm_State);
    EXPECT_EQ(h.sink.errors[0].source, QStringLiteral("CommHttpClienClass/Send"));
    EXPECT_EQ(h.sink.errors[0].descr, QStringLiteral("Insufficient CommState:\"Off\" to send:\"mon\""));
    EXPECT_EQ(h.transport.http()->pendingRequests(), 0);
    EXPECT_EQ(h.sink.order.last(), QStringLiteral("OnSend"));

    EXPECT_TRUE(h.transport.CommAllow(CommSync));
    EXPECT_EQ(h.sink.states, std::vector<qint16>{CommSync});
    // Unlike the file transport, which answers false to Disbl, this one accepts the request and
    // returns true.
    EXPECT_TRUE(h.transport.CommAllow(CommDisbl));
    EXPECT_EQ(h.transport.State(), CommDisbl);
    EXPECT_TRUE(h.transport.CommAllow(CommOff));
    EXPECT_EQ(h.transport.State(), CommOff);
    // The step from Sync to Disbl is reported as two changes, Off and then Disbl, so an owner sees
    // Off twice in this sequence.
    EXPECT_EQ(h.sink.states, (std::vector<qint16>{CommSync, CommOff, CommDisbl, CommOff}));
}

TEST(CommHttpServer, RequestCarriesRecordCredentialsAndKey)
{
    TinyHttpServer server;
    SettingsTable table;
    HttpObject h(table, server.url() + QStringLiteral("|agent|pa55"));
    h.setKey(EncryptText(QStringLiteral("key-4711"), GetDefCryptParam(), CryptForm_Base64));
    ASSERT_TRUE(h.transport.Init(h.object.col));
    // Neither secret may appear in the log lines written at Init, although the key was given
    // enciphered and the password as plain text.
    for (const QString &line : h.sink.lines(6)) {
        EXPECT_FALSE(line.contains(QStringLiteral("pa55")));
        EXPECT_FALSE(line.contains(QStringLiteral("key-4711")));
    }
    ASSERT_TRUE(h.transport.CommAllow(CommSync));
    qint32 result = 0x100;
    ASSERT_TRUE(h.transport.Send(QStringLiteral("<Rec Name=\"M\u00fcller\"/>"), result, QStringLiteral("mon")));
    EXPECT_EQ(result, 0);
    // Send has merely started the request; the answer comes back through the loop and is raised
    // like a received record.
    ASSERT_TRUE(SpinUntil([&] { return !h.sink.received.isEmpty(); }));
    EXPECT_EQ(h.sink.received, QStringList{QStringLiteral("<Answer/>")});
    ASSERT_EQ(server.requests.size(), 1);
    const TinyHttpServer::Request &r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    // The credentials held in RequestUrl do not show up in the requested path; they travel in the
    // Authorization header checked below.
    EXPECT_EQ(r.path, "/qor");
    // The body is UTF-8, so the letter U+00FC goes out as two bytes and has to be decoded before
    // the comparison.
    EXPECT_EQ(QString::fromUtf8(r.body), QStringLiteral("<Rec Name=\"M\u00fcller\"/>"));
    EXPECT_EQ(r.headers.value("content-type"), "text/xml");
    // The RequestHeader setting does not name this header, so the transport adds it by itself when
    // a key is configured. The lookup uses lower case because the test server stores names that
    // way.
    EXPECT_EQ(r.headers.value("qorauthkey"), "key-4711");
    EXPECT_EQ(r.headers.value("authorization"), "Basic " + QByteArray("agent:pa55").toBase64());
}

TEST(CommHttpServer, RefusedRequestIsReportedNotReceived)
{
    TinyHttpServer server;
    server.replies = {{401, "denied"}};
    SettingsTable table;
    HttpObject h(table, server.url());
    ASSERT_TRUE(h.transport.Init(h.object.col));
    ASSERT_TRUE(h.transport.CommAllow(CommSync));
    qint32 result = 0;
    // Send returns true although the server will refuse: it reports only that the request was
    // started. The refusal arrives later as an error, and the body "denied" is not passed on as a
    // record.
    ASSERT_TRUE(h.transport.Send(QStringLiteral("<Rec/>"), result, QString()));
    ASSERT_TRUE(SpinUntil([&] { return !h.sink.errors.empty(); }));
    EXPECT_EQ(h.sink.errors[0].number, Comm_State);
    EXPECT_EQ(h.sink.errors[0].source, QStringLiteral("CommHttpClienClass/moHttp_OnReceived/Qor5ComExHttpClass/Send"));
    EXPECT_EQ(h.sink.errors[0].descr, QStringLiteral("HTTP status 401"));
    EXPECT_EQ(h.sink.errors[0].msgBox, -1);
    EXPECT_TRUE(h.sink.received.isEmpty());
}

TEST(CommHttpServer, PollingStartsAfterTheConnectRequest)
{
    TinyHttpServer server;
    // The replies are meant for the connect request, the first poll and the polls after it, in
    // this order. The last one repeats, so later polls do not bring the pushed record again.
    server.replies = {{200, ""}, {200, "<Pushed/>"}, {200, ""}};
    SettingsTable table;
    HttpObject h(table, server.url());
    h.setHttp("PollReceiveData", "100");
    // The text <QorAuthKey> is a placeholder; in the request it is replaced by the configured key,
    // here k1.
    h.setHttp("RequestHeader_Conn", "\"Action-Type\",\"ConnetRequest\"|\"QorAuthKey\",\"<QorAuthKey>\"");
    h.setHttp("RequestHeader_Poll", "\"Action-Type\",\"ReceiveDataRequest\"");
    h.setKey(QStringLiteral("k1"));
    ASSERT_TRUE(h.transport.Init(h.object.col));
    ASSERT_TRUE(h.transport.CommAllow(CommSync));
    EXPECT_TRUE(h.sink.states.empty()) << "Asyn from Off is not reported";
    ASSERT_TRUE(SpinUntil([&] { return !h.sink.received.isEmpty(); }));
    // With polling on, CommAllow leads only to Asyn, and Sync follows after the connect request
    // has been answered.
    EXPECT_EQ(h.sink.states, std::vector<qint16>{CommSync});
    EXPECT_EQ(h.sink.received, QStringList{QStringLiteral("<Pushed/>")});
    // A lower bound and not an exact count, because further polls may have gone out before the
    // test looks.
    ASSERT_GE(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].headers.value("action-type"), "ConnetRequest");
    EXPECT_EQ(server.requests[0].headers.value("qorauthkey"), "k1");
    EXPECT_EQ(server.requests[1].headers.value("action-type"), "ReceiveDataRequest");
    // The poll header definition does not contain the key, yet the request carries it, as an
    // ordinary record request does.
    EXPECT_EQ(server.requests[1].headers.value("qorauthkey"), "k1");
    // Ends the polling before the objects of the test are destroyed.
    h.transport.CommAllow(CommOff);
}

// The server takes the connection and never answers: Send returns at once,
// the program's clock runs on, and at the answer time-out the request is
// reported as failed.
TEST(CommHttpHang, SilentServerEndsInATimeOutWithoutBlockingTheCaller)
{
    QTcpServer silent; // listens, never accepts: the kernel completes the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    SettingsTable table;
    HttpObject h(table, QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    // Replaces the default of 10000 ms set by HttpObject; the steps below are built around this
    // 8000.
    h.setHttp("ReceiveTimeout", "8000");
    ASSERT_TRUE(h.transport.Init(h.object.col));
    ASSERT_TRUE(h.transport.CommAllow(CommSync));
    const qint64 start = loop.monotonicMs();
    qint32 result = 0;
    ASSERT_TRUE(h.transport.Send(QStringLiteral("<Rec/>"), result, QString()));
    EXPECT_EQ(loop.monotonicMs(), start) << "Send does not wait for the answer";
    // At 7900 ms the limit is not reached, so the request must still be pending without an error.
    // The next 200 ms lead to 8100 and past it.
    loop.advance(7900);
    EXPECT_TRUE(h.sink.errors.empty());
    EXPECT_EQ(h.transport.http()->pendingRequests(), 1);
    loop.advance(200);
    ASSERT_EQ(h.sink.errors.size(), 1u);
    // A time-out is reported as Comm_Global, whereas a refused status such as 401 comes as
    // Comm_State, so the owner can tell the two apart.
    EXPECT_EQ(h.sink.errors[0].number, Comm_Global);
    EXPECT_EQ(h.sink.errors[0].descr, QStringLiteral("No answer within 8000 ms"));
    EXPECT_TRUE(h.sink.received.isEmpty());
    // The timed-out request is also dropped from the count, so it does not go on as pending after
    // its error.
    EXPECT_EQ(h.transport.http()->pendingRequests(), 0);
}

} // namespace
