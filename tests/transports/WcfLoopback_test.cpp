// The web-service host and client transports over real WebSockets on the
// loopback address, on the Qt event loop: records both ways, the state
// changes of connect, disconnect and reconnect, a connect time-out, and
// peers refused at the upgrade. Waits are bounded; nothing here depends on
// how long a step takes.
#include "TransportTestKit.h"
#include "support/SocketProbe.h"

#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "transports/CommWcfExClienClass.h"
#include "transports/CommWcfExServClass.h"
#include "transports/Qor5ComExWcfClienClass.h"
#include "transports/Qor5ComExWcfHostClass.h"
#include "transports/TcpSettings.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

// Milliseconds. This is only the bound at which a wait counts as failed; a condition that comes
// true earlier ends the wait.
constexpr int WaitMs = 10000;

// The condition is evaluated again and again while the loop runs, so it may also collect data:
// several callers append what a socket has received before they test it. Callers assert the
// result, so that a wait that reached its bound stops the test there.
bool waitFor(const std::function<bool()> &done)
{
    return WaitUntil(done, WaitMs, 5);
}

// Matches a part of a line, for lines that hold a varying piece such as a port or a system error
// number. Where the whole text is known, the tests use contains() on the sink's lines, which needs
// the full line.
bool anyLineHas(const RecordingCommSink &sink, qint32 type, const QString &part)
{
    for (const QString &line : sink.lines(type))
        if (line.contains(part))
            return true;
    return false;
}

// A self-signed certificate for localhost and 127.0.0.1 and its key, as PEM
// files in a temporary folder.
struct TestCertificate
{
    // The members are constructed before this body runs, so the temporary folder exists by the
    // time the two file paths are built from it.
    TestCertificate()
    {
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from one hour before now to one hour after, so the certificate is good at once and
        // for the length of a test run.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        // The first -1 has OpenSSL take the length from the terminating null, the second appends
        // the entry at the end of the name.
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, which with the signature by its own key makes the
        // certificate its own issuer. That is why the TLS tests can give this same file to the
        // client as CaFile.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        // The extension's value is given in full below, so no configuration database is needed to
        // look anything up.
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // A TLS client compares the host it asked for with these names. The fixture's client has
        // "localhost" as its Param, which the DNS entry covers.
        X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        // X509_add_ext stores a copy, so the extension made here is still ours and is freed on the
        // next line.
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
        // Signing comes last because the signature covers the fields and the extension set above;
        // a change after it would leave a certificate that does not verify.
        X509_sign(cert, key, EVP_sha256());
        certFile = dir.filePath(QStringLiteral("host.crt"));
        keyFile = dir.filePath(QStringLiteral("host.key"));
        FILE *c = fopen(certFile.toLocal8Bit().constData(), "w");
        PEM_write_X509(c, cert);
        fclose(c);
        FILE *k = fopen(keyFile.toLocal8Bit().constData(), "w");
        // Written without a cipher or passphrase, so the host can load the key from the file name
        // alone.
        PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
        fclose(k);
        // X509_set_pubkey gave the certificate its own reference to the key, so both objects have
        // to be freed here.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // Removes the folder with both files when it is destroyed, so a TestCertificate has to live
    // until the transports that name its files have opened.
    QTemporaryDir dir;
    QString certFile;
    QString keyFile;
};

// Runs the loop once more after the fixture's members are gone, so that the
// sockets they handed to deleteLater are deleted.
struct LoopDrainAtEnd
{
    ~LoopDrainAtEnd() { EventLoop::current().pump(50); }
};

// Holds one host and one client that talk to each other in this process, each with its own
// settings path, sink and window. The order of the bases matters: the first base is destroyed
// last, so LoopDrainAtEnd runs the loop after the members and the Test base are gone.
class WcfLoopbackTest : public LoopDrainAtEnd, public ::testing::Test
{
protected:
    // Only wires the two ends and writes default settings; nothing is opened. A test first
    // overrides the items it needs, then calls openHost, then client.Init and client.CommAllow.
    WcfLoopbackTest()
    {
        object(hostCol, hostWindow, QStringLiteral("QOR1"));
        object(clientCol, clientWindow, QStringLiteral("PMS1"));
        host.SetCommEvt(&hostSink);
        client.SetCommEvt(&clientSink);
        const QString hostComm = QStringLiteral("./QOR5/QOR1/COMM");
        settings.set(hostComm, QStringLiteral("Layer1"), QStringLiteral("WCF"));
        settings.set(hostComm, QStringLiteral("Param"), QStringLiteral("localhost"));
        // Port 0 lets the system choose a free port, so tests do not collide with other programs.
        // openHost reads the chosen number back and passes it to the client's settings.
        settings.set(hostComm, QStringLiteral("Port"), QStringLiteral("0"));
        hostItem(QStringLiteral("SendTimeOut"), QStringLiteral("3000"));
        hostItem(QStringLiteral("CloseTimeOut"), QStringLiteral("3000"));
        // With "N" a send waits for the peer and fails when the peer does not react in time;
        // ASendThePeerDoesNotTakeInTimeFailsUnlessFastSend shows both values.
        hostItem(QStringLiteral("FastSend"), QStringLiteral("N"));
        const QString clientComm = QStringLiteral("./QOR5/PMS1/COMM");
        settings.set(clientComm, QStringLiteral("Layer1"), QStringLiteral("WCF/C"));
        settings.set(clientComm, QStringLiteral("Param"), QStringLiteral("localhost"));
        clientItem(QStringLiteral("SendTimeOut"), QStringLiteral("3000"));
        clientItem(QStringLiteral("CloseTimeOut"), QStringLiteral("3000"));
        for (const char *attr : {"HostUser", "HostPwd", "HostDomain"})
            clientItem(QString::fromLatin1(attr), QString());
        clientItem(QStringLiteral("ClientBaseAddr"), QStringLiteral("localhost"));
        // The callback endpoint on a port of the system's choice.
        clientItem(QStringLiteral("ClientBasePort"), QStringLiteral("0"));
        settings.set(QStringLiteral("./QOR5/PMS1/MON"), QStringLiteral("MonDetail"), QStringLiteral("4"));
    }
    ~WcfLoopbackTest() override
    {
        // Both ends are switched off while all members still exist, the client first. This also
        // closes the link when an assertion has left a test early.
        client.CommAllow(CommOff);
        host.CommAllow(CommOff);
    }

    // The name must be the one in the settings paths, QOR1 for the host and PMS1 for the client.
    // The window is handed over by its address and so must outlive the use of the collection.
    void object(ObjPropertyCol &col, ControlHost &window, const QString &name)
    {
        col.set(QStringLiteral("ObjName"), name);
        col.set(QStringLiteral("ObjForm"), Variant::object(&window));
        col.set(QStringLiteral("MonMask"), 0);
    }
    void hostItem(const QString &attr, const QString &value)
    {
        settings.set(QStringLiteral("./QOR5/QOR1/COMM/WCF"), attr, value);
    }
    void clientItem(const QString &attr, const QString &value)
    {
        settings.set(QStringLiteral("./QOR5/PMS1/COMM/WCF_C"), attr, value);
    }
    // Opens the host and points the client at the port it listens on.
    quint16 openHost()
    {
        // Expectations instead of assertions, because GoogleTest's ASSERT macros return without a
        // value and cannot stand in a function that returns a port.
        EXPECT_TRUE(host.Init(hostCol));
        EXPECT_TRUE(host.CommAllow(CommSync));
        const quint16 port = host.wcf()->listeningPort();
        EXPECT_NE(port, 0);
        // Has to happen before client.Init, since the port is not known until the host listens.
        // With the configured port 0, a host that is opened again may get a different one.
        settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Port"), QString::number(port));
        return port;
    }
    // Each end changes its state in its own event, so one can be connected a moment before the
    // other. Waiting for both lets a test send from either side straight away.
    bool bothSync()
    {
        return waitFor([&] { return client.State() == CommSync && host.State() == CommSync; });
    }

    // Members are destroyed in reverse order, so the transports go first, while the sinks, windows
    // and settings declared above them still exist.
    SettingsTable settings;
    ObjPropertyCol hostCol, clientCol;
    ControlHost hostWindow, clientWindow;
    RecordingCommSink hostSink, clientSink;
    CommWcfExServClass host;
    CommWcfExClienClass client;
};

// Takes one link through a whole life: connect, records both ways, the host closing, a send
// refused while it is down, and a second connect of the same two objects.
TEST_F(WcfLoopbackTest, KovaAndXmlRecordsTravelWholeBothWaysAndTheLinkComesBack)
{
    openHost();
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    // The whole list is compared, so a state reported twice or an extra change on the way would
    // fail as well.
    EXPECT_EQ(hostSink.states, (std::vector<qint16>{CommSync}));
    EXPECT_EQ(clientSink.states, (std::vector<qint16>{CommSync}));
    EXPECT_TRUE(anyLineHas(hostSink, 6, QStringLiteral("CommWcfExServClass --> ConnectEvent")));
    EXPECT_TRUE(anyLineHas(clientSink, 6, QStringLiteral("CommWcfExClienClass --> ConnectEvent")));

    const QString kova = QStringLiteral("LD|DA240101|TI101010|IFPO|V#KOVA:4.3|");
    // Holds a line break, a tab, an entity and letters outside ASCII, so any trimming, unescaping
    // or wrong encoding on the way would show in the comparison below.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<PostSimple RoomNum=\"101\" GuestName=\"M\u00fcller \u00c5sa\">"
                                       "<Text>a&amp;b\tc</Text></PostSimple>");
    // Starts at a value other than 0, so that the 0 expected below proves that Send itself set it.
    qint32 result = 0x100;
    ASSERT_TRUE(client.Send(kova, result, kova));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(client.Send(xml, result, xml));
    // Waits for at least two records and then compares the full list, so the order and any surplus
    // record are checked as well.
    ASSERT_TRUE(waitFor([&] { return hostSink.received.size() >= 2; }));
    EXPECT_EQ(hostSink.received, (QStringList{kova, xml}));

    // The order is the reverse of the client's, so records mixed up between the two directions
    // would be noticed.
    ASSERT_TRUE(host.Send(xml, result, xml));
    ASSERT_TRUE(host.Send(kova, result, kova));
    ASSERT_TRUE(waitFor([&] { return clientSink.received.size() >= 2; }));
    EXPECT_EQ(clientSink.received, (QStringList{xml, kova}));

    // The host goes down: the client sees the end and falls back to Asyn.
    EXPECT_FALSE(host.CommAllow(CommOff));
    EXPECT_TRUE(hostSink.lines(6).contains(QStringLiteral("Wcf.HostClose=True")));
    ASSERT_TRUE(waitFor([&] { return client.State() == CommAsyn; }));
    EXPECT_EQ(clientSink.states, (std::vector<qint16>{CommSync, CommAsyn}));
    EXPECT_TRUE(anyLineHas(clientSink, 6, QStringLiteral("CommWcfExClienClass --> DisConnectEvent")));
    // A send now is refused by state.
    result = 0;
    EXPECT_FALSE(client.Send(kova, result, kova));
    EXPECT_EQ(result & 1, 1);
    ASSERT_FALSE(clientSink.errors.empty());
    EXPECT_EQ(clientSink.errors.back().number, Comm_State);

    // Both are allowed again, as the supervision does: the link stands again.
    ASSERT_TRUE(host.CommAllow(CommSync));
    // The host was opened again with the configured port 0 and may listen on another port than
    // before, so the client gets the new number before it is initialised again.
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Port"),
                 QString::number(host.wcf()->listeningPort()));
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    ASSERT_TRUE(client.Send(kova, result, kova));
    // The sink was not cleared, so the two records of the first connection still count and the new
    // one is the third.
    ASSERT_TRUE(waitFor([&] { return hostSink.received.size() >= 3; }));
    EXPECT_EQ(hostSink.received.last(), kova);
}

// A host that calls back reaches the client at its callback endpoint: what
// it sends there is received like the records of the client connection.
// Another path, or a connection beyond the limit, is refused.
TEST_F(WcfLoopbackTest, AHostThatCallsBackReachesTheClient)
{
    openHost();
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    // The configured ClientBasePort is 0, so the port in use has to be asked for. It is 0 again
    // once the client is switched off, as the end of this test checks.
    const quint16 callback = client.wcf()->callbackPort();
    ASSERT_NE(callback, 0);
    EXPECT_TRUE(anyLineHas(clientSink, 6, QStringLiteral("callback endpoint for Host: ws://localhost:")));

    // Only starts the connect and returns; the caller has to wait for the state it expects. The
    // path must begin with a slash, since it directly follows the port in the address.
    const auto call = [callback](const QString &path) {
        auto socket = std::make_unique<QWebSocket>();
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(callback).arg(path)));
        return socket;
    };
    std::unique_ptr<QWebSocket> wrongPath = call(QStringLiteral("/elsewhere"));
    // This local name hides the fixture's host: from here to the end of the test it means the
    // calling socket, not the transport.
    std::unique_ptr<QWebSocket> host = call(WcfComponent::EndpointPath);
    ASSERT_TRUE(waitFor([&] { return host->state() == QAbstractSocket::ConnectedState; }));
    host->sendTextMessage(QStringLiteral("LA|DA240101|TI101010|"));
    ASSERT_TRUE(waitFor([&] { return clientSink.received.size() >= 1; }));
    EXPECT_EQ(clientSink.received, QStringList{QStringLiteral("LA|DA240101|TI101010|")});
    ASSERT_TRUE(waitFor([&] { return wrongPath->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(anyLineHas(clientSink, 6, QStringLiteral("refused: not the endpoint")));

    // The endpoint closes with the client.
    client.CommAllow(CommOff);
    EXPECT_EQ(client.wcf()->callbackPort(), 0);
    ASSERT_TRUE(waitFor([&] { return host->state() == QAbstractSocket::UnconnectedState; }));
}

// The counterpart of the host closing: here the client ends the link, and the host must keep
// listening instead of closing.
TEST_F(WcfLoopbackTest, ClientGoingAwayLeavesTheHostWaitingForTheNext)
{
    openHost();
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    // Returns true here, while the host's CommAllow(CommOff) in the first test returns false; the
    // tests hold both results fixed.
    EXPECT_TRUE(client.CommAllow(CommOff));
    EXPECT_TRUE(clientSink.lines(6).contains(QStringLiteral("Wcf.ClienClose=True")));
    ASSERT_TRUE(waitFor([&] { return host.State() == CommAsyn; }));
    EXPECT_EQ(hostSink.states, (std::vector<qint16>{CommSync, CommAsyn}));
    EXPECT_TRUE(anyLineHas(hostSink, 6, QStringLiteral("CommWcfExServClass --> DisConnectEvent")));

    // Neither a new Init nor a new port is needed, because the host went on listening on the same
    // one.
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    EXPECT_EQ(hostSink.states.back(), CommSync);
    // A client that leaves and comes back is normal operation, so the host may not have reported
    // an error at any point of this test.
    EXPECT_TRUE(hostSink.errors.empty());
}

// The host serves one client at a time, and the newest wins: the new connection is accepted, the
// former one ended, and an error reported.
TEST_F(WcfLoopbackTest, ASecondClientTakesTheConnectionOverWithAReport)
{
    const quint16 port = openHost();
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());

    QWebSocket second;
    second.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(port)));
    ASSERT_TRUE(waitFor([&] { return second.state() == QAbstractSocket::ConnectedState; }));
    ASSERT_TRUE(waitFor([&] { return !hostSink.errors.empty(); }));
    EXPECT_EQ(hostSink.errors.back().number, Comm_Connect);
    EXPECT_EQ(hostSink.errors.back().source, QStringLiteral("CommWcfExServClass/ConnectionRequest"));
    EXPECT_EQ(hostSink.errors.back().descr, QStringLiteral("Reconnect for already connected port"));
    EXPECT_EQ(hostSink.errors.back().msgBox, -1);
    // The former client is let go; the host stays connected to the new one.
    ASSERT_TRUE(waitFor([&] { return client.State() == CommAsyn; }));
    EXPECT_EQ(host.State(), CommSync);
    QStringList got;
    // Connected before the host sends, since a message that arrives with no handler attached would
    // be lost to the test.
    QObject::connect(&second, &QWebSocket::textMessageReceived, [&](const QString &t) { got << t; });
    qint32 result = 0;
    ASSERT_TRUE(host.Send(QStringLiteral("LA|"), result, QString()));
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("LA|")});
}

// The host owns every peer socket it took, the one of a replaced client as
// well, and none outlives its close.
TEST_F(WcfLoopbackTest, ThePeerSocketsOfTheHostGoWithItsClose)
{
    const quint16 port = openHost();
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    QWebSocket second;
    second.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(port)));
    ASSERT_TRUE(waitFor([&] { return second.state() == QAbstractSocket::ConnectedState; }));
    ASSERT_TRUE(waitFor([&] { return client.State() == CommAsyn; }));

    // A QPointer becomes null when its object is deleted, so the sockets can be checked after the
    // close without touching freed memory.
    QList<QPointer<QTcpSocket>> taken;
    for (QTcpSocket *socket : host.wcf()->findChildren<QTcpSocket *>())
        taken.append(socket);
    // Without this check the test could pass on nothing, because all_of is true for an empty list.
    ASSERT_FALSE(taken.isEmpty());
    host.CommAllow(CommOff);
    // The deletion may be deferred to the event loop, so the pointers are checked while the loop
    // runs, not right after the close.
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(taken.begin(), taken.end(), [](const QPointer<QTcpSocket> &s) { return s.isNull(); });
    }));
}

TEST_F(WcfLoopbackTest, LoginIsCheckedAtTheUpgradeAndTheStoredPasswordIsEnciphered)
{
    hostItem(QStringLiteral("HostUser"), QStringLiteral("front"));
    hostItem(QStringLiteral("HostPwd"), EncryptText(QStringLiteral("s3cret"), GetDefCryptParam(), CryptForm_Base64));
    openHost();
    clientItem(QStringLiteral("HostUser"), QStringLiteral("front"));
    clientItem(QStringLiteral("HostPwd"), EncryptText(QStringLiteral("guess1"), GetDefCryptParam(), CryptForm_Base64));
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return anyLineHas(hostSink, 2, QStringLiteral("refused (wrong login)")); }));
    ASSERT_TRUE(waitFor([&] { return anyLineHas(clientSink, 6, QStringLiteral("requesting Host connection failed (SystemErrNum:")); }));
    // No state was ever reported: the login is checked before the connection counts, so a wrong
    // one does not show up as a short connect and disconnect.
    EXPECT_TRUE(hostSink.states.empty());
    EXPECT_EQ(host.State(), CommAsyn);
    EXPECT_TRUE(clientSink.states.empty());
    // Goes through the monitor lines of every type, because the password that was tried must not
    // appear in plain text in any of them.
    for (const MonLine &line : hostSink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("guess1"))) << line.value.toString().toStdString();

    // The right password, with a domain in front of the user, gets through.
    client.CommAllow(CommOff);
    clientItem(QStringLiteral("HostPwd"), EncryptText(QStringLiteral("s3cret"), GetDefCryptParam(), CryptForm_Base64));
    clientItem(QStringLiteral("HostDomain"), QStringLiteral("HOTEL"));
    // The changed login items are followed by a new Init before the client is allowed to connect
    // again.
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
}

TEST_F(WcfLoopbackTest, APeerNotAllowedIsRefusedBeforeTheUpgrade)
{
    hostItem(QStringLiteral("AllowedPeers"), QStringLiteral("10.0.0.0/8, 192.168.7.3"));
    const quint16 port = openHost();
    // The request is written before the connection stands: the host may
    // answer before it reads anything.
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    // A complete and correct upgrade request for the right path, so that only the peer's address
    // can be the reason for the refusal.
    peer.write("GET /Qor5ComEx/Wcf HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(waitFor([&] {
        // The answer may arrive in pieces, so each check adds what has come in; the wait ends when
        // the host has closed the connection.
        answer += peer.readAll();
        return peer.state() == QAbstractSocket::UnconnectedState;
    }));
    // Received bytes stay readable after a disconnect, so this picks up whatever the last check
    // left behind.
    answer += peer.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 403 Forbidden")) << answer.constData();
    EXPECT_TRUE(anyLineHas(hostSink, 2, QStringLiteral("refused (peer not allowed)")));
    EXPECT_EQ(host.State(), CommAsyn);
    EXPECT_TRUE(hostSink.states.empty());
}

TEST_F(WcfLoopbackTest, UpgradeRequestsThatAreNotTheEndpointAreRefused)
{
    const quint16 port = openHost();
    // A wrong path, and the right path with a method other than GET, both get 404. The third
    // request carries 20000 bytes of header and never the blank line that ends it, so the host has
    // to refuse it by its size instead of waiting for the rest.
    const struct
    {
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"GET /other HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404"},
        {"POST /Qor5ComEx/Wcf HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404"},
        {QByteArray("GET /Qor5ComEx/Wcf HTTP/1.1\r\nX: ") + QByteArray(20000, 'a'), "HTTP/1.1 431"},
    };
    for (const auto &c : cases) {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
        peer.write(c.request);
        QByteArray answer;
        ASSERT_TRUE(waitFor([&] {
            answer += peer.readAll();
            // Stops at the end of the answer's header or at the close, whichever is seen first, so
            // it does not depend on when the host closes.
            return answer.contains("\r\n\r\n") || peer.state() == QAbstractSocket::UnconnectedState;
        }));
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.constData();
    }
    // All three peers used the same open host, and none of them may have moved it out of its
    // waiting state.
    EXPECT_EQ(host.State(), CommAsyn);
}

TEST_F(WcfLoopbackTest, AHostThatNeverAnswersTheUpgradeIsATimeOutAndTheClientTriesAgain)
{
    QTcpServer silent;
    // The system completes the TCP connect for a listening socket by itself, but nobody reads the
    // upgrade request. The client is thus connected at the TCP level and gets no answer, which is
    // a different case from a refused connect.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Port"), QString::number(silent.serverPort()));
    clientItem(QStringLiteral("SendTimeOut"), QStringLiteral("1000"));
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] {
        // The complete line is required, so a failure with a system error number would not pass
        // for a time-out.
        return clientSink.lines(6).contains(QStringLiteral("CommWcfExClienClass --> requesting Host connection failed (TimeOut)"));
    }));
    // The running timer is what leads to the next attempt; the state stays at waiting, and the
    // failed attempt is not reported as an error.
    EXPECT_TRUE(client.ConnectTimerOn());
    EXPECT_EQ(client.State(), CommAsyn);
    EXPECT_TRUE(clientSink.errors.empty());
}

// Three clients meet the same TLS host: one that does not know the issuer, one that does, and one
// that speaks without TLS.
TEST_F(WcfLoopbackTest, WithACertificateTheLinkRunsOverTlsAndTheClientChecksIt)
{
    TestCertificate certificate;
    hostItem(QStringLiteral("CertFile"), certificate.certFile);
    hostItem(QStringLiteral("KeyFile"), certificate.keyFile);
    openHost();
    // The line shows the configured port 0, not the port the system chose.
    EXPECT_TRUE(anyLineHas(hostSink, 6, QStringLiteral("/wss://localhost:0/Qor5ComEx/Wcf)-->done")));

    // A client that does not know the certificate's issuer is not let in.
    clientItem(QStringLiteral("UseTls"), QStringLiteral("Y"));
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return anyLineHas(clientSink, 6, QStringLiteral("requesting Host connection failed (SystemErrNum:")); }));
    // The attempt ended in the TLS handshake, before any upgrade, so the host never reported a
    // connection.
    EXPECT_TRUE(hostSink.states.empty());
    client.CommAllow(CommOff);

    // The certificate is self-signed, so naming the certificate itself as the authority is enough
    // to verify it.
    clientItem(QStringLiteral("CaFile"), certificate.certFile);
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(bothSync());
    const QString kova = QStringLiteral("LD|DA240101|TI101010|IFPO|V#KOVA:4.3|");
    qint32 result = 0;
    ASSERT_TRUE(host.Send(kova, result, kova));
    ASSERT_TRUE(waitFor([&] { return !clientSink.received.isEmpty(); }));
    EXPECT_EQ(clientSink.received, QStringList{kova});

    // A plain client gets nothing from a TLS host.
    CommWcfExClienClass plain;
    RecordingCommSink plainSink;
    plain.SetCommEvt(&plainSink);
    ObjPropertyCol plainCol;
    ControlHost plainWindow;
    // Has the same name as the fixture's client and so shares its settings, including the port.
    // UseTls is changed only now, after the first client has connected with its own values.
    object(plainCol, plainWindow, QStringLiteral("PMS1"));
    clientItem(QStringLiteral("UseTls"), QStringLiteral("N"));
    ASSERT_TRUE(plain.Init(plainCol));
    ASSERT_TRUE(plain.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return anyLineHas(plainSink, 6, QStringLiteral("requesting Host connection failed")); }));
    EXPECT_EQ(host.State(), CommSync);
    // The attempt without TLS must not disturb the standing link: still the one state change from
    // the second client's connect.
    EXPECT_EQ(hostSink.states, (std::vector<qint16>{CommSync}));
    // Switched off here because plainSink is declared after plain and so is destroyed before it.
    plain.CommAllow(CommOff);
}

// Both ends of the link send each record at once, over TLS too (where the
// option goes to the socket under the encryption). The host sets it on the
// socket it accepted; Qt's WebSocket sets it on the socket of the client.
TEST_F(WcfLoopbackTest, BothEndsOfTheLinkHaveLowDelay)
{
    TestCertificate certificate;
    // The plain round runs first, then TLS. All four items are set in each round, so neither
    // depends on what the other left behind.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        hostItem(QStringLiteral("CertFile"), tls ? certificate.certFile : QString());
        hostItem(QStringLiteral("KeyFile"), tls ? certificate.keyFile : QString());
        clientItem(QStringLiteral("UseTls"), tls ? QStringLiteral("Y") : QStringLiteral("N"));
        clientItem(QStringLiteral("CaFile"), tls ? certificate.certFile : QString());
        const quint16 port = openHost();
        ASSERT_TRUE(client.Init(clientCol));
        ASSERT_TRUE(client.CommAllow(CommSync));
        ASSERT_TRUE(bothSync());
        // The host's end has the listening port as its own, the client's end
        // as its peer's.
        EXPECT_EQ(LowDelayOfEnd(port, 0), true);
        EXPECT_EQ(LowDelayOfEnd(0, port), true);
        client.CommAllow(CommOff);
        host.CommAllow(CommOff);
    }
}

// A client that completes the upgrade by hand and then never answers a
// frame, so no ping of the host comes back.
class SilentPeer
{
public:
    // Only queues the request; Qt sends it once the connect completes while the loop runs. Call
    // upgraded() before relying on the connection.
    explicit SilentPeer(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write("GET /Qor5ComEx/Wcf HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     "Sec-WebSocket-Version: 13\r\n\r\n");
    }
    // Waits for the blank line that ends the host's answer. What was read goes into answer, so the
    // socket's bytesAvailable() afterwards counts only bytes that came later.
    bool upgraded()
    {
        return waitFor([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        });
    }
    QTcpSocket socket;
    QByteArray answer;
};

TEST_F(WcfLoopbackTest, ASendThePeerDoesNotTakeInTimeFailsUnlessFastSend)
{
    hostItem(QStringLiteral("SendTimeOut"), QStringLiteral("1000"));
    const quint16 port = openHost();
    SilentPeer peer(port);
    ASSERT_TRUE(peer.upgraded());
    // The WebSocket standard forms the accept value from the client's key, here the one SilentPeer
    // sends, followed by a fixed identifier: the SHA-1 of both, in Base64. The key must stay the
    // same in both places.
    const QByteArray accept =
        QCryptographicHash::hash("dGhlIHNhbXBsZSBub25jZQ==258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    EXPECT_TRUE(peer.answer.contains("Sec-WebSocket-Accept: " + accept)) << peer.answer.constData();
    ASSERT_TRUE(waitFor([&] { return host.State() == CommSync; }));

    qint32 result = 0x100;
    // The record is written, but no reply to the host's ping comes back within the 1000 ms of
    // SendTimeOut, so the send counts as failed.
    EXPECT_FALSE(host.Send(QStringLiteral("LA|"), result, QStringLiteral("LA|")));
    EXPECT_EQ(result & 1, 1);
    ASSERT_EQ(hostSink.errors.size(), 1u);
    EXPECT_EQ(hostSink.errors[0].number, Comm_Global);
    EXPECT_EQ(hostSink.errors[0].source, QStringLiteral("CommWcfExServClass/Send/Qor5ComExWcfHostClass/Send"));
    EXPECT_EQ(hostSink.errors[0].msgBox, -1);
    // The link itself stays up; the record reached the peer's socket.
    EXPECT_EQ(host.State(), CommSync);
    ASSERT_TRUE(waitFor([&] { return peer.socket.bytesAvailable() > 0; }));

    // With FastSend the same peer takes the record without a wait.
    host.CommAllow(CommOff);
    hostItem(QStringLiteral("FastSend"), QStringLiteral("Y"));
    // The changed item needs the host closed and initialised again, and since that may give
    // another port, the next peer uses the new number.
    const quint16 fastPort = openHost();
    SilentPeer fastPeer(fastPort);
    ASSERT_TRUE(fastPeer.upgraded());
    ASSERT_TRUE(waitFor([&] { return host.State() == CommSync; }));
    // Drops the error of the failed send, so that the check at the end speaks only for the send
    // with FastSend.
    hostSink.clear();
    result = 0x100;
    EXPECT_TRUE(host.Send(QStringLiteral("LA|"), result, QStringLiteral("LA|")));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(hostSink.errors.empty());
}

TEST_F(WcfLoopbackTest, AMessageOverTheLimitEndsTheConnectionAndWhatCameBeforeStays)
{
    const quint16 port = openHost();
    QWebSocket peer;
    peer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(port)));
    // The host counts the connection once it has answered the upgrade; the
    // peer may not have read that answer yet, and a WebSocket that is still
    // connecting drops what it is given to send.
    ASSERT_TRUE(waitFor([&] { return host.State() == CommSync && peer.state() == QAbstractSocket::ConnectedState; }));
    peer.sendTextMessage(QStringLiteral("LA|"));
    // Each "x" takes one byte in UTF-8, so this message is exactly one byte over the limit.
    peer.sendTextMessage(QString(qsizetype(WcfComponent::MaxMessageBytes) + 1, QLatin1Char('x')));
    // Sixteen megabytes through the socket take long under the sanitizers
    // on a loaded machine: a longer bound, still not a fixed sleep.
    ASSERT_TRUE(WaitUntil([&] { return host.State() == CommAsyn; }, 60000, 5));
    // The short record sent first is delivered, and nothing of the oversized one reaches the sink.
    EXPECT_EQ(hostSink.received, QStringList{QStringLiteral("LA|")});
    EXPECT_EQ(hostSink.states, (std::vector<qint16>{CommSync, CommAsyn}));
}

TEST_F(WcfLoopbackTest, TheLoginRuleOfTheHost)
{
    // The password is what follows the first colon: "front:pw:1" is user "front" with password
    // "pw:1". A domain in front of the given user is ignored, but one in the configured user is
    // not, so "front" does not match "HOTEL\front". With no configured user only the password
    // counts, and with neither set no header is needed.
    const struct
    {
        const char *hostUser;
        const char *hostPwd;
        const char *given; // user ":" password, or nullptr for no header
        bool allowed;
    } cases[] = {
        {"front", "pw:1", "front:pw:1", true},    {"front", "pw:1", "HOTEL\\front:pw:1", true},
        {"front", "pw:1", "front:pw:2", false},   {"front", "pw:1", "desk:pw:1", false},
        {"front", "pw:1", nullptr, false},        {"", "pw", "anyone:pw", true},
        {"", "pw", "anyone:px", false},           {"HOTEL\\front", "pw", "front:pw", false},
        {"", "", nullptr, true},
    };
    for (const auto &c : cases) {
        hostSink.clear();
        hostItem(QStringLiteral("HostUser"), QString::fromLatin1(c.hostUser));
        // Stored in plain text here and enciphered in the login test above; the host has to accept
        // both forms.
        hostItem(QStringLiteral("HostPwd"), QString::fromLatin1(c.hostPwd));
        // A new server for each row, so no connection or state carries over from the row before.
        CommWcfExServClass server;
        RecordingCommSink sink;
        server.SetCommEvt(&sink);
        ASSERT_TRUE(server.Init(hostCol));
        ASSERT_TRUE(server.CommAllow(CommSync));
        QNetworkRequest request(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(server.wcf()->listeningPort())));
        // Basic authentication sends user and password joined by a colon, in Base64. A row with
        // nullptr sends no such header at all.
        if (c.given)
            request.setRawHeader("Authorization", "Basic " + QByteArray(c.given).toBase64());
        QWebSocket peer;
        bool failed = false;
        // The name error stands for both a getter and a signal in QWebSocket, so the overload has
        // to be chosen. A refused upgrade arrives here, which lets the wait below end without
        // running to its bound.
        QObject::connect(&peer, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [&](QAbstractSocket::SocketError) { failed = true; });
        peer.open(request);
        ASSERT_TRUE(waitFor([&] { return failed || server.State() == CommSync; })) << c.given;
        EXPECT_EQ(server.State() == CommSync, c.allowed) << (c.given ? c.given : "(none)");
        EXPECT_EQ(anyLineHas(sink, 2, QStringLiteral("refused (wrong login)")), !c.allowed) << c.given;
        // Closed while the sink still exists: it is declared after the server and so is destroyed
        // first.
        server.CommAllow(CommOff);
    }
}

TEST_F(WcfLoopbackTest, APortInUseIsReportedWithABox)
{
    QTcpServer other;
    // Holds a port for the whole test, so the host's own attempt to listen on it must fail.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    settings.set(QStringLiteral("./QOR5/QOR1/COMM"), QStringLiteral("Port"), QString::number(other.serverPort()));
    // Init succeeds although the port is taken, because the port is only opened by CommAllow.
    ASSERT_TRUE(host.Init(hostCol));
    EXPECT_FALSE(host.CommAllow(CommSync));
    ASSERT_EQ(hostSink.errors.size(), 1u);
    EXPECT_EQ(hostSink.errors[0].number, Comm_Connect);
    // The source names the path of the failure from the outer call to the inner one: the
    // transport's CommAllow, then HostOpen of the component it uses.
    EXPECT_EQ(hostSink.errors[0].source, QStringLiteral("CommWcfExServClass/CommAllow(Sync)/Qor5ComExWcfHostClass/HostOpen"));
    // The reports of a second client and of a send that ran out of time carry -1 in this field.
    EXPECT_EQ(hostSink.errors[0].msgBox, 53);
    // Off and not Asyn: a host that could not listen is not waiting for a client.
    EXPECT_EQ(host.State(), CommOff);
}

} // namespace
