// The card-payment gateway with workstations on the played network and the
// virtual clock: the workstation sets, the key exchange, card requests
// towards the device side and replies back to the workstation that asked.
#include "EftTestKit.h"
#include "transports/TransportTestKit.h"

#include "actions/CardDataCrypt.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "server/ParseSvrEftClass.h"
#include "monitor/LinkStateNames.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTcpSvrClass.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// Plays both neighbours of the payment gateway: workstations on fake sockets on one side, and on
// the other the device side, where the test calls Send and reads the recording sink. A test
// normally calls start, then connect, then agreeKey, because card requests are refused until a
// session key is agreed. A workstation's record is deciphered and reaches sink.received, while a
// reference to it is kept. A reply given to Send is matched to that reference by its routing
// attributes and written to the port of the workstation that asked. The clock is virtual, so
// settle has to run before the effects of a workstation's record are checked.
const QChar Stx(u'\x02');
const QChar Etx(u'\x03');
const QString TypePath = EftTypePath;
const QString Card = EftCard;

QString AttrOf(const QString &xml, const QString &name)
{
    return XmlAttrOf(xml, name);
}

// A workstation on the played network: its connection and its key.
struct Workstation
{
    // Not owned: it points to an element of the server's window, and stays null until connect
    // finds one.
    FakeSocketPort *port = nullptr;
    CryptParamRec session;
    // How much of the port's written text records has already returned. Latin-1 makes one
    // character of each byte, so the count fits bytes and characters alike.
    int read = 0;

    void send(const QString &record) { port->peerSends((QString(Stx) + record + Etx).toLatin1()); }
    // The records written to it since the last call.
    QStringList records()
    {
        // The port keeps its whole output from the beginning, so the part already seen has to be
        // skipped. With 120 characters written and read at 120, the next call returns only what
        // follows.
        const QString all = QString::fromLatin1(port->allWritten());
        QStringList out;
        for (const QString &part : all.mid(read).split(Etx, Qt::SkipEmptyParts))
            out.append(part.startsWith(Stx) ? part.mid(1) : part);
        // The mark moves to the end of the output whatever the caller does with the result. Tests
        // use this to discard earlier records by calling records and ignoring what it returns.
        read = int(all.size());
        return out;
    }
};

class EftTest : public ::testing::Test
{
protected:
    EftTest() : rig(QStringLiteral("PMS1"))
    {
        // These settings have to be in place before start, whose Init works from the rig.
        rig.settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"),
                         QStringLiteral("XML_ZMPOS_EFT"));
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP_IDX"));
    }

    void start(bool withKey = true)
    {
        // The key is written before Init and the first LinkAlive. Without it the gateway opens no
        // server, which the test of the missing key relies on.
        if (withKey)
            WriteConfProtected(TypePath, QStringLiteral("QorAuthKey"), authKey);
        rig.host.linkState = qint16(LinkAliveReq);
        driver.SetParseEvt(&sink);
        // A failed ASSERT leaves only this helper; the calling test continues with a gateway that
        // was not started.
        ASSERT_TRUE(driver.Init(rig.col));
        SetEftSchemas(driver);
        qint32 result = 0;
        // This first LinkAlive makes the gateway listen. The link state stands at LinkAliveReq
        // while it is sent and is set to LinkAlive afterwards, as the controller's side of the
        // exchange.
        driver.Send(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"080000\"/>"), result);
        rig.host.linkState = qint16(LinkAlive);
    }
    // Element 0 is the listening socket and the connections follow from 1. The casts are
    // unchecked, so start must have succeeded; PmsServer is null when the key is missing.
    FakeSocketPort *element(int index) const
    {
        return static_cast<FakeSocketPort *>(
            static_cast<CommTcpSvrClass *>(driver.PmsServer())->hostWindow()->element(index));
    }
    Workstation connect(quint16 fromPort)
    {
        element(0)->request(QStringLiteral("127.0.0.1"), fromPort);
        Workstation ws;
        auto *window = static_cast<CommTcpSvrClass *>(driver.PmsServer())->hostWindow();
        // The new connection is recognised by its remote port, so each connection of a test needs
        // a different one. If none matches, port stays null and the first send would go through a
        // null pointer.
        for (int i = 1; i < window->count(); ++i)
            if (element(i)->remotePort() == fromPort)
                ws.port = element(i);
        return ws;
    }
    // Advances the virtual clock by 20, enough for the gateway to work off what the workstations
    // have sent; no real time passes.
    void settle() { rig.loop.advance(20); }

    // LinkStart, then the key from the Cryptogram of the link setup.
    void agreeKey(Workstation &ws, const QString &wsNum)
    {
        ws.send(QStringLiteral("<LinkStart Date=\"261219\" Time=\"080000\"/>"));
        settle();
        const QStringList setup = ws.records();
        ASSERT_FALSE(setup.isEmpty());
        const QString cryptogram = AttrOf(setup.first(), QStringLiteral("Cryptogram"));
        ASSERT_FALSE(cryptogram.isEmpty()) << setup.first().toStdString();
        // The answer also stores the new session key in ws.session through its reference
        // parameter. Later requests are enciphered and replies deciphered with it, so each
        // workstation has to go through this itself.
        ws.send(WorkstationKeyAnswer(cryptogram, authKey, wsNum, ws.session));
        settle();
    }
    QString cardRequest(const Workstation &ws, const QString &wsNum, const QString &seq)
    {
        return EftCardRequest(ws.session, wsNum, seq);
    }
    // Speaks for the device. The attributes are inserted as written, so a test decides which
    // routing values the reply carries and which it leaves out.
    void reply(const QString &attrs)
    {
        qint32 result = 0;
        driver.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" %1/>").arg(attrs), result);
    }
    QStringList monitorTexts() const
    {
        QStringList texts;
        for (const MonLine &line : sink.mon)
            texts.append(line.value.toString());
        return texts;
    }

    TransportRig rig;
    // Uses the default port 5601, the one the test of the occupied port blocks, and allows 20
    // reference numbers.
    ConfFile conf{EftConfig()};
    // Made anew for each test and stored without its tag, so the gateway's configuration and the
    // workstation's half of the exchange start from the same text.
    QString authKey = StripCryptTag(NewDes3Key(192).KeyText);
    ParseSvrEftClass driver;
    RecordingParseSink sink;
};

} // namespace

TEST_F(EftTest, WorkstationSetsGainTheRoutingAndPrintingAttributes)
{
    start();
    XmlDocClass *out = driver.PmsOut();
    const QString author = out->GetSchemaNameXml(QStringLiteral("CcAuthorSchema_I"));
    QStringList order;
    static const QRegularExpression attrRe(QStringLiteral("<AttributeType name=\"(\\w+)\""));
    for (auto it = attrRe.globalMatch(author); it.hasNext();)
        order.append(it.next().captured(1));
    // The schema was installed with AnswerStat alone; the other five were added by the gateway.
    // The list is compared in order, so an attribute in another place fails as well.
    EXPECT_EQ(order, (QStringList{QStringLiteral("AnswerStat"), QStringLiteral("ClearText"), QStringLiteral("WSNum"),
                                  QStringLiteral("SequenceNum"), QStringLiteral("CreditcardNum"),
                                  QStringLiteral("TotalAmount")}));
    const QString usage = out->GetSchemaNameXml(QStringLiteral("CcUsageSchema_I"));
    EXPECT_TRUE(usage.contains(QStringLiteral("\"SequenceNum\"")));
    // The kit installs a workstation request schema for CcAuthor but none for CcUsage, so this set
    // gains the routing attribute without the card number.
    EXPECT_FALSE(usage.contains(QStringLiteral("\"CreditcardNum\"")));
    // Schema numbers start at 0, so found means zero or more.
    EXPECT_GE(driver.PmsIn()->GetSchemaNum(QStringLiteral("NightauditStartSchema_O")), 0);
    EXPECT_GE(driver.PmsIn()->GetSchemaNum(QStringLiteral("NightauditEndSchema_O")), 0);
}

TEST_F(EftTest, CardAuthorisationReachesTheDeviceAndOnlyItsWorkstationGetsTheReply)
{
    start();
    ASSERT_NE(driver.PmsServer(), nullptr);
    Workstation one = connect(40001);
    Workstation two = connect(40002);
    agreeKey(one, QStringLiteral("7"));
    agreeKey(two, QStringLiteral("8"));
    // Row 0 is the program's own entry, and the two workstations take rows 1 and 2.
    ASSERT_EQ(driver.PmsCommTab().size(), 3);
    EXPECT_EQ(driver.PmsCommTab()[1].CryptParam.CryptKind, CryptKind_Des3);
    // The key pair between our own ends is 2048 bits with OAEP.
    EXPECT_EQ(driver.KeyPair().PrivKey.PadMode, CryptPad_Oaep);

    // Records passed on during the key exchange are dropped, so the count below is that of the
    // card request.
    sink.received.clear();
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("1")));
    settle();
    ASSERT_EQ(sink.received.size(), 1) << sink.errors.size();
    // The card number left the workstation enciphered under its session key and arrives at the
    // device side in the clear.
    EXPECT_EQ(AttrOf(sink.received[0], QStringLiteral("CreditcardNum")), Card);

    // Moves the read marks of both workstations past the key exchange, so that what follows is the
    // reply alone.
    one.records();
    two.records();
    reply(QStringLiteral("AnswerStat=\"OK\" WSNum=\"7\" SequenceNum=\"1\""));
    const QStringList toOne = one.records();
    ASSERT_EQ(toOne.size(), 1);
    EXPECT_TRUE(two.records().isEmpty());
    // Completed from the request, the card number enciphered for workstation 7.
    const QString enciphered = AttrOf(toOne[0], QStringLiteral("CreditcardNum"));
    EXPECT_NE(enciphered, Card);
    EXPECT_EQ(DecryptText(enciphered, one.session), Card);
    // The reply did not carry an amount; 1000 can only come from the request kept under the
    // reference.
    EXPECT_EQ(AttrOf(toOne[0], QStringLiteral("TotalAmount")), QStringLiteral("1000"));
    // The reference is gone with the answer: a second reply finds none and
    // is not broadcast.
    EXPECT_EQ(driver.LastQorOut().size(), 1);
    // Sequence 1 has been answered and no workstation has number 9, so neither attribute leads to
    // a connection.
    reply(QStringLiteral("AnswerStat=\"OK\" WSNum=\"9\" SequenceNum=\"1\""));
    EXPECT_TRUE(one.records().isEmpty());
    EXPECT_TRUE(two.records().isEmpty());

    for (const QString &text : monitorTexts())
        EXPECT_FALSE(text.contains(Card)) << text.toStdString();
}

TEST_F(EftTest, TwoRequestsOfOneWorkstationKeepTheirOwnReferences)
{
    start();
    Workstation one = connect(40001);
    agreeKey(one, QStringLiteral("7"));
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("1")));
    // Sent before the clock moves, so both requests are open at the same time.
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("2")));
    settle();
    // The standing first row and one reference for each of the two requests.
    EXPECT_EQ(driver.LastQorOut().size(), 3);
    one.records();
    // These replies carry no WSNum; the sequence number alone has to lead to the right reference.
    reply(QStringLiteral("AnswerStat=\"OK\" SequenceNum=\"1\""));
    reply(QStringLiteral("AnswerStat=\"OK\" SequenceNum=\"2\""));
    EXPECT_EQ(one.records().size(), 2);

    // An unanswered reference expires.
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("3")));
    settle();
    // One millisecond beyond the life of a reference. The late reply that follows must leave no
    // more than the standing first row.
    rig.loop.advance(int(ParseSvrEftClass::ReferenceLifeMs) + 1);
    reply(QStringLiteral("AnswerStat=\"OK\" SequenceNum=\"3\""));
    EXPECT_EQ(driver.LastQorOut().size(), 1);
}

TEST_F(EftTest, CardRequestsWithoutASessionKeyAreRefused)
{
    start();
    Workstation one = connect(40001);
    sink.received.clear();
    // No agreeKey came before this, and the card number is in the clear. The request must stop at
    // the gateway with the error for a missing key.
    one.send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"7\" SequenceNum=\"1\" "
                            "CreditcardNum=\"%1\" TotalAmount=\"1000\"/>")
                 .arg(Card));
    settle();
    EXPECT_TRUE(sink.received.isEmpty());
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().number, Parse_QorAuthKey);
}

// A card field that carries a tag but does not decipher under the
// workstation's key (its payload cut short of one block) refuses the request
// with the cipher's error, the field named and none of its value: the request
// does not reach the device side with that field emptied. The workstation's
// next request is taken.
TEST_F(EftTest, ACardRequestWhoseCardFieldDoesNotDecipherIsRefusedAndTheNextIsTaken)
{
    start();
    Workstation one = connect(40001);
    agreeKey(one, QStringLiteral("7"));
    sink.received.clear();
    sink.errors.clear();
    // The first 11 characters are the tag. The request below keeps these and 8 characters of
    // Base64, which hold 6 bytes, while a DES block needs 8.
    const QString cipher = EncryptText(Card, one.session, CryptForm_Base64);
    one.send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"7\" SequenceNum=\"1\" "
                            "CreditcardNum=\"%1\" TotalAmount=\"1000\"/>")
                 .arg(cipher.left(11 + 8)));
    settle();
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received.front().toStdString();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/PmsCommRead/"))) << sink.errors[0].source.toStdString();
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("CreditcardNum"))) << sink.errors[0].descr.toStdString();
    // The 8 payload characters that were sent must not turn up in the error text, which names the
    // field only.
    EXPECT_FALSE(sink.errors[0].descr.contains(cipher.mid(11, 8)));

    // The refusal costs neither the connection nor the key: the same session goes on without a new
    // exchange.
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("2")));
    settle();
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(AttrOf(sink.received[0], QStringLiteral("CreditcardNum")), Card);
}

TEST_F(EftTest, APlainOrBadKeyInTheCryptogramEndsTheWorkstationsLink)
{
    start();
    Workstation one = connect(40001);
    one.send(QStringLiteral("<LinkStart Date=\"261219\" Time=\"080000\"/>"));
    settle();
    // Opens the offer as a workstation would, with the shared key, to get the public key the bad
    // answers are enciphered under.
    const QString offered = DecryptText(AttrOf(one.records().first(), QStringLiteral("Cryptogram")),
                                        CryptParamRec{authKey, CryptKind_Des3, CryptPad_None});
    CryptParamRec pub{ImportRsaKey(offered), CryptKind_RsaPub, CryptPad_Oaep};
    // A 192-bit key has 24 bytes, so the first candidate has the right length and the second is
    // one byte short. Both are enciphered correctly under the offered key, which leaves their
    // content as the reason for the refusal.
    for (const QString &key : {QString(24, u'k'), QString(23, u'k')}) {
        sink.received.clear();
        // The version is one the gateway accepts, so that no version error mixes with the refusal
        // of the key.
        one.send(QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"080000\" DefRef2=\"8.0.72\" Cryptogram=\"%1\"/>")
                     .arg(EncryptText(key, pub, CryptForm_Base64)));
        settle();
        EXPECT_TRUE(sink.received.isEmpty()) << key.size();
        const QStringList sent = one.records();
        ASSERT_FALSE(sent.isEmpty());
        // Only the last record is compared, as others may be written before the link is ended.
        EXPECT_TRUE(sent.last().startsWith(QStringLiteral("<LinkEnd"))) << sent.last().toStdString();
        EXPECT_EQ(driver.PmsCommTab()[1].CryptParam.CryptKind, CryptKind_None);
    }
}

TEST_F(EftTest, AMissingKeyIsReportedAndHoldsTheLinkDown)
{
    // Set before start, so the LinkCommOff found afterwards comes from the gateway.
    rig.host.linkAllow = 0;
    start(false);
    EXPECT_EQ(driver.PmsServer(), nullptr);
    EXPECT_EQ(rig.host.linkAllow.value_or(0), LinkCommOff);
    bool reported = false;
    // The flag collects over the whole list, so the error may stand at any position among others.
    for (const ErrorLine &e : sink.errors)
        reported |= e.number == Parse_QorAuthKey && e.descr == QStringLiteral("QorAuthKey not found");
    EXPECT_TRUE(reported);
    // Nothing is written into the configuration in its place.
    EXPECT_EQ(ReadConf(TypePath, QStringLiteral("QorAuthKey"), true), QString());
}

TEST_F(EftTest, APortThatCannotBeListenedOnAsksTheMainWindowAndHoldsTheLinkDown)
{
    // Takes the port named by the configuration, and has to happen before start, because the first
    // LinkAlive is what tries to listen.
    FakeNet::get().taken.insert(5601);
    rig.host.linkAllow = 0;
    start();
    bool reported = false;
    for (const ErrorLine &e : sink.errors)
        reported |= e.number == qint32(0x800400A1u)
                    && e.descr == QStringLiteral("The workstation server cannot listen on Port=\"5601\"");
    EXPECT_TRUE(reported);
    // One entry made of the configuration path, the error number and the word wait. The number is
    // written as a signed value, so 0x800400A1 appears as -2147221343.
    EXPECT_EQ(rig.host.notOpened, QStringList{QStringLiteral("./QOR5/PMS1/COMM|%1|wait").arg(qint32(0x800400A1u))});
    EXPECT_EQ(rig.host.linkAllow.value_or(0), LinkCommOff);

    // Once the port is free, the next LinkAlive listens.
    FakeNet::get().taken.clear();
    rig.host.linkState = qint16(LinkAliveReq);
    qint32 result = 0;
    driver.Send(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"080100\"/>"), result);
    // Still the one entry from the first attempt: the second LinkAlive did not ask again.
    EXPECT_EQ(rig.host.notOpened.size(), 1);
}

TEST_F(EftTest, UnsupportedActionsAreReported)
{
    start();
    sink.errors.clear();
    qint32 result = 0;
    driver.Send(QStringLiteral("<DataThrough xmlns=\"x-schema:DataThroughSchema_I\" Cryptogram=\"x\"/>"), result);
    driver.Send(QStringLiteral("<PostSimple RoomNum=\"1\"/>"), result);
    // Two records were sent and one error came back, so one of them passes without a report.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvRecType);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Unsupported Action:")));
}

TEST_F(EftTest, ThirdPartyWorkstationsMayAskForShorterKeys)
{
    // 1024 is taken as it stands, while 512 is reported and replaced by 2048 bits.
    const struct
    {
        const char *setting;
        qint16 bits;
        bool reported;
    } cases[] = {{"", 2048, false}, {"1024", 1024, false}, {"512", 2048, true}};
    for (const auto &c : cases) {
        // Init reads the setting, so it is written first and each case gets a new gateway; the
        // fixture's own driver is not started here.
        WriteConf(TypePath, QStringLiteral("RsaKeyBits"), false, QLatin1String(c.setting));
        sink.errors.clear();
        ParseSvrEftClass gateway;
        gateway.SetParseEvt(&sink);
        ASSERT_TRUE(gateway.Init(rig.col));
        EXPECT_EQ(gateway.rsaKeyBits(), c.bits) << c.setting;
        EXPECT_EQ(!sink.errors.empty(), c.reported) << c.setting;
    }
}

TEST_F(EftTest, WorkstationLinkRecords)
{
    start();
    Workstation one = connect(40001);
    one.send(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"080000\"/>"));
    settle();
    const QStringList alive = one.records();
    ASSERT_EQ(alive.size(), 1);
    EXPECT_TRUE(alive[0].startsWith(QStringLiteral("<LinkAlive")));

    // Versions below 8.0.72, or none, are reported with a message box.
    const struct
    {
        const char *version;
        bool reported;
    } versions[] = {{"8.0.71", true}, {"8.0.72", false}, {"8.0.72.000", false}, {"", true}};
    // 8.0.72 is itself accepted and a fourth part of 000 does not lower it, while 8.0.71 is just
    // below the limit.
    for (const auto &v : versions) {
        sink.errors.clear();
        one.send(QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"080000\" DefRef2=\"%1\"/>")
                     .arg(QLatin1String(v.version)));
        settle();
        bool boxed = false;
        // Other errors are passed over; what counts is this number together with the message box
        // value 50.
        for (const ErrorLine &e : sink.errors)
            boxed |= e.number == Parse_NotSupported && e.msgBox == 50;
        EXPECT_EQ(boxed, v.reported) << v.version;
    }

    // LinkEnd closes the connection; only shutdown and restart go on.
    const struct
    {
        int requestType;
        bool passedOn;
    } ends[] = {{1, true}, {2, true}, {4, false}, {8, false}};
    // Counts up with each case, 40010 to 40013, because connect finds a connection by its port.
    // LinkEnd closes the connection, so none can be used twice.
    quint16 from = 40010;
    for (const auto &e : ends) {
        Workstation ws = connect(from++);
        sink.received.clear();
        ws.send(QStringLiteral("<LinkEnd Date=\"261219\" Time=\"080000\" RequestType=\"%1\"/>").arg(e.requestType));
        settle();
        // Request types 1 and 2 reach the device side, 4 and 8 end at the gateway; the connection
        // is closed in each case.
        EXPECT_EQ(sink.received.size(), e.passedOn ? 1 : 0) << e.requestType;
        EXPECT_GE(ws.port->closes, 1) << e.requestType;
    }
}

TEST_F(EftTest, ARefNumOverflowIsReported)
{
    // Lowers the limit from the kit's 20 to 2, and must be written before start for the gateway to
    // work with it.
    WriteConf(QStringLiteral("./QOR5/PMS1"), QStringLiteral("RefNum"), false, QStringLiteral("2"));
    start();
    Workstation one = connect(40001);
    sink.errors.clear();
    // Three records in one piece: all queued before the first is worked off.
    QByteArray three;
    for (int i = 0; i < 3; ++i)
        three
            += (QString(u'\x02') + QStringLiteral("<LinkAlive Date=\"261219\" Time=\"080000\"/>") + u'\x03').toLatin1();
    // There is no settle after this: the error is expected while the data is being taken in. The
    // first two records fill the limit of 2, and the third is reported with its number, 3.
    one.port->peerSends(three);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("RefNum overflow, RefNum=\"3\""));
}

// The simulation entries of the object window: a workstation's card request
// offered in the workstation set goes to the device side as the program's
// own (row 0, whose records are plain); a device's reply offered with its
// simulation values takes the gateway's Send to the workstation that asked.
TEST_F(EftTest, TheSimulationEntriesTakeTheRoadsOfAWorkstationAndOfTheDevice)
{
    start();
    // The simulation entries count from 1, so the first schema, number 0, is chosen with 1. A
    // schema not found gives -1 and so 0, which the checks below catch.
    const qint16 request = qint16(driver.XmlIn()->GetSchemaNum(QStringLiteral("CcAuthorSchema_O")) + 1);
    const qint16 reply = qint16(driver.XmlOut()->GetSchemaNum(QStringLiteral("CcAuthorSchema_I")) + 1);
    ASSERT_GT(request, 0);
    ASSERT_GT(reply, 0);
    // The form is not handed to the driver; it answers by being in existence, so it has to be
    // created before the first simulation call.
    ScriptedRecordEntry form;
    // Plays the user by filling empty attributes of the sample. A pattern that does not occur
    // changes nothing, so the sample has to offer these fields empty.
    form.edit = [](const QString &text) {
        QString edited = text;
        return edited.replace(QStringLiteral("CreditcardNum=\"\""), QStringLiteral("CreditcardNum=\"%1\"").arg(Card))
            .replace(QStringLiteral("SequenceNum=\"\""), QStringLiteral("SequenceNum=\"5\""));
    };
    sink.received.clear();
    sink.errors.clear();
    qint16 number = request;
    driver.ReadSimRec(number);
    ASSERT_EQ(form.shown.size(), 1);
    // The sample is of the workstation set, which routes by the sequence.
    EXPECT_TRUE(form.shown[0].contains(QStringLiteral("SequenceNum="))) << form.shown[0].toStdString();
    ASSERT_EQ(sink.received.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(AttrOf(sink.received[0], QStringLiteral("CreditcardNum")), Card);
    // The standing first row and the simulated request, whose index 0 makes the program itself the
    // one to be answered.
    ASSERT_EQ(driver.LastQorOut().size(), 2);
    EXPECT_EQ(driver.LastQorOut()[1].PmsCommIdx, 0);

    // A workstation's request, then the device's reply through the form.
    Workstation one = connect(40001);
    agreeKey(one, QStringLiteral("7"));
    one.send(cardRequest(one, QStringLiteral("7"), QStringLiteral("1")));
    settle();
    one.records();
    // A device whose reply carries the routing keys.
    driver.XmlOut()->AddSchemaCache(
        qortest::XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"),
                           {QStringLiteral("AnswerStat"), QStringLiteral("WSNum"), QStringLiteral("SequenceNum")}));
    form.edit = [](const QString &text) {
        QString edited = text;
        return edited.replace(QStringLiteral("WSNum=\"\""), QStringLiteral("WSNum=\"7\""))
            .replace(QStringLiteral("SequenceNum=\"\""), QStringLiteral("SequenceNum=\"1\""))
            .replace(QStringLiteral("AnswerStat=\"\""), QStringLiteral("AnswerStat=\"OK\""));
    };
    number = reply;
    driver.WriteSimRec(number);
    ASSERT_EQ(form.shown.size(), 2);
    // The form keeps what it has shown, so the reply sample is the second entry. AnswerStat is
    // still empty because the text is recorded before the edit.
    EXPECT_TRUE(form.shown[1].contains(QStringLiteral("AnswerStat=\"\""))) << form.shown[1].toStdString();
    // The reply is written during WriteSimRec itself, so the clock need not be advanced.
    const QStringList toOne = one.records();
    ASSERT_EQ(toOne.size(), 1);
    EXPECT_TRUE(toOne[0].startsWith(QStringLiteral("<CcAuthor"))) << toOne[0].toStdString();
    EXPECT_EQ(AttrOf(toOne[0], QStringLiteral("AnswerStat")), QStringLiteral("OK"));

    // Cancel sends nothing either way.
    form.edit = [](const QString &) { return QString(); };
    sink.received.clear();
    for (bool outgoing : {false, true}) {
        number = outgoing ? reply : request;
        outgoing ? driver.WriteSimRec(number) : driver.ReadSimRec(number);
    }
    // Two samples from before and two cancelled ones: the form did open both times, so the silence
    // checked below comes from the cancel.
    EXPECT_EQ(form.shown.size(), 4);
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(one.records().isEmpty());
}
