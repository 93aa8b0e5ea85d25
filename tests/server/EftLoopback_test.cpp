// The card-payment gateway on real Qt sockets over the loopback address, on
// the Qt event loop: a scripted workstation connects, exchanges keys, sends
// an enciphered card authorisation, and the device's reply comes back to it
// alone. Waits are bounded; nothing depends on how long a step takes.
#include "EftTestKit.h"
#include "support/FakeDriverHost.h"

#include "actions/CardDataCrypt.h"
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "monitor/LinkStateNames.h"
#include "transports/QtTcpSocketPort.h"

#include <QTcpServer>

using namespace qor;
using namespace qortest;

namespace {

// The fixture runs the payment driver without its controller: a fake host supplies the link state,
// which the test moves by hand, and a recording sink takes what the driver hands up. Two
// workstations connect and agree keys, one sends a card request, and the answer given to Send must
// reach that one only. The steps depend on each other: link alive, connections, keys on both
// sides, then card data.
class EftLoopbackTest : public ::testing::Test
{
protected:
    EftLoopbackTest() : port(FreeLoopbackPort()), conf(EftConfig(port))
    {
        RegisterQtTcpSocketClass();
        // The listen address is shared by all sockets of this class, so the destructor puts it
        // back for the tests that follow.
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
        settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), QStringLiteral("XML_ZMPOS_EFT"));
        settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Layer1"), QStringLiteral("TCP_IDX"));
        col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
    }
    ~EftLoopbackTest() override { QtTcpSocketPort::setListenAddress(QHostAddress::Any); }

    // The port is declared before the settings because their text is built from it, and members
    // are initialised in this order.
    quint16 port;
    ConfFile conf;
    SettingsTable settings;
    qortest::FakeDriverHost host;
    ObjPropertyCol col;
    ParseSvrEftClass driver;
    RecordingParseSink sink;
    QString authKey = StripCryptTag(NewDes3Key(192).KeyText);
};

} // namespace

TEST_F(EftLoopbackTest, AWorkstationExchangesKeysAndGetsItsCardReply)
{
    WriteConfProtected(EftTypePath, QStringLiteral("QorAuthKey"), authKey);
    host.linkState = qint16(LinkAliveReq);
    driver.SetParseEvt(&sink);
    ASSERT_TRUE(driver.Init(col));
    SetEftSchemas(driver);
    qint32 result = 0;
    driver.Send(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"080000\"/>"), result);
    host.linkState = qint16(LinkAlive);
    ASSERT_NE(driver.PmsServer(), nullptr);

    WorkstationPeer one;
    WorkstationPeer two;
    ASSERT_TRUE(one.connectTo(port));
    ASSERT_TRUE(two.connectTo(port));
    // Three entries stand for two workstations: they are at 1 and 2, and entry 0 is not one of
    // them.
    ASSERT_TRUE(WaitForEft([this] { return driver.PmsCommTab().size() == 3; }));

    for (auto [peer, ws] : {std::pair{&one, "11"}, std::pair{&two, "12"}}) {
        ASSERT_NO_FATAL_FAILURE(peer->agreeKey(authKey, QLatin1String(ws)));
    }
    // A workstation may finish its part of the exchange before the driver has recorded the key, so
    // the driver's table is awaited too.
    ASSERT_TRUE(WaitForEft([this] {
        return driver.PmsCommTab()[1].CryptParam.CryptKind == CryptKind_Des3
               && driver.PmsCommTab()[2].CryptParam.CryptKind == CryptKind_Des3;
    }));

    // Drops what the start and the key exchange left, so the first entry is the card request.
    sink.received.clear();
    one.send(EftCardRequest(one.session, QStringLiteral("11"), QStringLiteral("5")));
    ASSERT_TRUE(WaitForEft([this] { return !sink.received.isEmpty(); }));
    EXPECT_EQ(XmlAttrOf(sink.received.first(), QStringLiteral("CreditcardNum")), EftCard);

    // The payment device's answer, as the routing hands it to the gateway.
    driver.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" AnswerStat=\"OK\" WSNum=\"11\" "
                               "SequenceNum=\"5\"/>"),
                result);
    const QStringList replies = one.read(1);
    ASSERT_EQ(replies.size(), 1);
    // The device's answer carried no card number. The driver adds the one from the request,
    // enciphered with that workstation's session key.
    EXPECT_EQ(DecryptText(XmlAttrOf(replies.first(), QStringLiteral("CreditcardNum")), one.session), EftCard);
    EXPECT_FALSE(replies.first().contains(EftCard));
    EXPECT_TRUE(two.drain().isEmpty());

    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(EftCard)) << line.value.toString().toStdString();
}
